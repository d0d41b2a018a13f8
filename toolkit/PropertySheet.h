#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QTabWidget;

// One page of a PropertySheet: a tab laid out from its template, initialised
// the first time it is shown rather than when the sheet is built.
class PropertyPage : public QWidget {
    Q_OBJECT
public:
    PropertyPage(const QString& caption, int widthUnits, int heightUnits);

    QString caption() const { return m_caption; }
    bool initialized() const { return m_initialized; }
    // Runs OnInitDialog once; later calls do nothing.
    void initializeOnce();

protected:
    // The page's initialisation; the answer is the old focus flag and unused here.
    virtual bool OnInitDialog() { return true; }

private:
    QString m_caption;
    bool m_initialized = false;
};

// A modal tabbed dialog with OK and Cancel and no Apply. Ctrl+Tab and
// Ctrl+PageDown go to the next page, Ctrl+Shift+Tab and Ctrl+PageUp to the
// previous one, wherever the focus is; the focus shows from the start.
class PropertySheet : public QDialog {
    Q_OBJECT
public:
    PropertySheet(const QString& caption, QWidget* owner);

    void AddPage(PropertyPage* page);
    PropertyPage* page(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    QTabWidget* tabs() const { return m_tabs; }
    // Opens on the first page.
    int DoModal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addPageKeys();
    // Moves step pages on, round the end, and gives the tabs the focus so
    // the new page is announced.
    void stepPage(int step);
    void initializeCurrentPage();

    QTabWidget* m_tabs;
    std::vector<PropertyPage*> m_pages;
};
