/*
 * Starts xdg-open through runForVerdict() and folds its verdict into a yes or no for the caller.
 */
#include "platform/ShellOpen.h"

#include "platform/ProgramVerdict.h"

namespace platform {

bool shellOpen(const QString& address, int waitMs)
{
    const ProgramVerdict verdict = runForVerdict(QStringLiteral("xdg-open"), {address}, waitMs);
    return verdict == ProgramVerdict::Succeeded || verdict == ProgramVerdict::StillRunning;
}

}  // namespace platform
