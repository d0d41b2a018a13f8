#include "display/ColourDepthGate.h"

#include "display/ChangeResolutionDialog.h"

#include <QMessageBox>

#include <cstdio>

using namespace platform;

namespace {

// What start-up does after a mode change answered result.
struct ModeChangeOutcome {
    QString message; // empty: no message box
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool startupGoesOn = true;
};

ModeChangeOutcome outcomeOf(int result)
{
    switch (result) {
    case DISP_CHANGE_RESTART:
        return {QStringLiteral("The computer must be restarted in order for the graphics mode to work."),
                QMessageBox::Information, false};
    case DISP_CHANGE_FAILED:
        return {QStringLiteral("The display driver failed the specified graphics mode."), QMessageBox::Critical,
                false};
    case DISP_CHANGE_BADMODE:
        return {QStringLiteral("The graphics mode is not supported."), QMessageBox::Critical, false};
    case DISP_CHANGE_BADFLAGS:
        return {QStringLiteral("An invalid set of flags was passed in."), QMessageBox::Critical, false};
    case DISP_CHANGE_BADPARAM:
        // Nothing changed, so the viewer still runs, in the old mode.
        return {QStringLiteral("An invalid parameter was passed in. "
                               "This can include an invalid flag or combination of flags."),
                QMessageBox::Critical, true};
    default: // successful, not updated, or an answer we do not know
        return {};
    }
}

// No owner: start-up has no window yet.
void showMessage(const ModeChangeOutcome& outcome)
{
    QMessageBox box(outcome.icon, QStringLiteral("Change Resolution"), outcome.message, QMessageBox::Ok);
    box.exec();
}

// The record taken with OK; empty when the dialog ended any other way.
std::optional<DisplayMode> askForMode(DisplayModes& modes)
{
    CChangeResolutionDialog dialog(modes);
    if (dialog.DoModal() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenMode();
}

} // namespace

bool RunColourDepthGate(DisplayModes& modes)
{
    DisplayMode current;
    // A mode that cannot be read is no reason to stop the viewer.
    if (!modes.currentMode(current) || current.bitsPerPixel > 8)
        return true;
    if (!modes.canDrawWindows()) {
        // Not even the dialog can be drawn, and no deeper mode can be set
        // from here: say its sentence where the program was started and end
        // as Cancel does.
        std::fprintf(stderr, "%s\n", qPrintable(CChangeResolutionDialog::DepthSentence(current.bitsPerPixel)));
        return false;
    }
    const std::optional<DisplayMode> chosen = askForMode(modes);
    if (!chosen)
        return false;
    const ModeChangeOutcome outcome = outcomeOf(modes.apply(*chosen));
    if (!outcome.message.isEmpty())
        showMessage(outcome);
    return outcome.startupGoesOn;
}
