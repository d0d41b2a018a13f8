#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Opens a web page in the user's browser: first with the desktop's default
// handler for the address, else with the program registered for HTML
// documents. True when a program was started for the address; it never
// waits for that program, so the window keeps answering whatever the opener
// does. An opener that fails after it started hands over to the registered
// program from the event loop. Shows no message on failure. The show command has no counterpart for a program
// started here and is accepted for the callers' sake only.
bool OpenWebPage(const QString& address, int showCommand);

// The longest command line put together for the registered program.
inline constexpr qsizetype kMaxWebCommandLength = 519;

// The registered command cut before its address placeholder: a quoted field
// code ("%u", "%U", "%f" or "%F" in double quotes) first, else a bare one;
// everything from there on is dropped. Without a placeholder the command
// stays whole.
QString CutAtAddressPlaceholder(const QString& registeredCommand);

// The argument vector that opens the address with the registered command:
// the cut command split by the desktop-entry quoting rules, then the address
// as one argument of its own. Nothing when the command does not split, is
// empty, or the whole would exceed kMaxWebCommandLength.
std::optional<QStringList> BuildWebCommand(const QString& registeredCommand, const QString& address);
