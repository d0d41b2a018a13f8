#pragma once

#include <QString>

#include <optional>

// The running program's product version as "%u,%u,%u,%u", read from its own
// file's version block; nothing when that block cannot be read.
std::optional<QString> ProgramProductVersion();
