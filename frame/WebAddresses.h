#pragma once

#include <QString>

// The three web pages of the Help menu. Help is a page installed with the
// program, so it reads offline; the others are the project's own site.
inline constexpr char kHomePageAddress[] = "https://www.corvane.org/lumora/";
inline constexpr char kForumsAddress[] = "https://forums.corvane.org/";

// The help page's path below a data folder.
inline constexpr char kHelpPagePath[] = "lumora/help/index.html";

// A file URL of the help page: next to the program (bin/../share, which is
// also where the build folder keeps a copy), else in the system's data
// folders. Empty when neither has it.
QString OnlineHelpAddress();
QString HomePageAddress();
QString ForumsAddress();
