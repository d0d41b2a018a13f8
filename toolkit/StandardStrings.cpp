#include "toolkit/StandardStrings.h"

namespace standard_strings {

QString idleMessage() { return QStringLiteral("Ready"); }

QString commandPrompt(std::uint16_t id)
{
    switch (id) {
    case 57665:
        return QStringLiteral("Quit the application; prompts to save documents");
    case 59392:
        return QStringLiteral("Show or hide the toolbar");
    case 59393:
        return QStringLiteral("Show or hide the status bar");
    default:
        return {};
    }
}

} // namespace standard_strings
