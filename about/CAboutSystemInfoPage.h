#pragma once

#include "about/SystemInfoSources.h"
#include "toolkit/PropertySheet.h"

class QPushButton;
class QTreeWidget;
class RUVAzaDuvo;

// The About sheet's "System Info" page: a two-column list of facts about the
// machine, gathered once when the page is first shown, and a button that
// copies them as plain text.
class CAboutSystemInfoPage : public PropertyPage {
    Q_OBJECT
public:
    explicit CAboutSystemInfoPage(SystemInfoSources sources);

protected:
    bool OnInitDialog() override;

private:
    void OnCopyToClipboard();

    void buildColumns();
    void addRow(const QString& label, const QString& value);
    void addWindowsRows();
    void addFolderRows(RUVAzaDuvo& questions);
    void addDisplayRows(RUVAzaDuvo& questions);
    void addMemoryRows(RUVAzaDuvo& questions);
    void addDiskRows();
    void addProcessorRow();
    void addInternetExplorerRow();
    void addProgramVersionRow();
    QString clipboardText() const;

    SystemInfoSources m_sources;
    QTreeWidget* m_list;
    QPushButton* m_copyButton;
};
