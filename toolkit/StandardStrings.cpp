/*
 * Looks up the idle text and the status prompts by command id; an id outside the three handled
 * here gets a null QString, which tests as empty.
 */
#include "toolkit/StandardStrings.h"

#include "toolkit/StandardCommandIds.h"

namespace standard_strings {

QString idleMessage() { return QStringLiteral("Ready"); }

QString commandPrompt(std::uint16_t id)
{
    switch (id) {
    case cmd::AppExit:
        return QStringLiteral("Quit the application; prompts to save documents");
    case cmd::ViewToolbar:
        return QStringLiteral("Show or hide the toolbar");
    case cmd::ViewStatusBar:
        return QStringLiteral("Show or hide the status bar");
    default:
        return {};
    }
}

} // namespace standard_strings
