#pragma once

#include "platform/display/DisplayModes.h"
#include "toolkit/DialogUnits.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

// Template 140: offers the modes of the current screen size with more than
// 256 colours and remembers the one the user takes with OK.
class CChangeResolutionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CChangeResolutionDialog(platform::DisplayModes& modes, QWidget* owner = nullptr);

    // Fills the dialog and runs it modally; QDialog::Accepted or Rejected.
    int DoModal();
    // The record of the item taken with OK; empty before that.
    const std::optional<platform::DisplayMode>& chosenMode() const { return m_chosenMode; }
    // The dialog's sentence about the display's depth.
    static QString DepthSentence(std::uint32_t bitsPerPixel);
    // The record that item index of the mode list stands for.
    platform::DisplayMode itemMode(int index) const;

protected:
    void OnInitDialog();
    // OK: takes the selected item's record.
    void accept() override;

private:
    void buildControls();
    void addButtons();
    void addIcon();
    void addModeList();
    // The four caption and value texts of one group; value ids from firstId.
    void addModeFields(int captionLeft, int valueLeft, int firstId);
    void setField(int id, const QString& text);
    void showMode(int firstId, const platform::DisplayMode& mode);
    platform::DisplayMode listModes(const platform::DisplayMode& current);
    void addModeItem(const platform::DisplayMode& mode);
    void selectItem(const platform::DisplayMode& suggestion);

    platform::DisplayModes& m_modes;
    DialogUnits m_units;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QComboBox* m_modeList = nullptr;
    std::optional<platform::DisplayMode> m_chosenMode;
};
