#pragma once

#include <QString>
#include <cstdint>

// The toolkit's own texts: the idle message and the status prompts of the
// commands it knows.
namespace standard_strings {

QString idleMessage();
// The prompt shown while the command's menu item is highlighted; empty when
// the command has none.
QString commandPrompt(std::uint16_t id);

} // namespace standard_strings
