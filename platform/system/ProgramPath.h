#pragma once

#include <QString>

// A path that opens the running program's own file: the kernel's link to
// it, which still opens the file that runs after an upgrade has replaced or
// removed it under its name (a name looked up again would find the new file,
// or nothing).
QString ProgramFilePath();
