#pragma once

#include <QString>
#include <QStringList>

// Starting a program that may either answer quickly (a launcher that hands the
// work on and exits) or keep running (a launcher that waits for the program it
// started). We want its answer when it gives one, but must neither block on
// it for long nor tie its life to ours.
namespace platform {

enum class ProgramVerdict {
    NotStarted,    // not found, or could not be run
    Failed,        // ended within the wait with a non-zero status or a signal
    Succeeded,     // ended within the wait with status 0
    StillRunning,  // left running on its own
};

// Runs `program` (looked up on PATH) with `arguments` as its argument vector,
// never through a shell, and waits at most `waitMs` for it to end. A program
// still running then is left to itself; it is never killed and never becomes
// our zombie.
ProgramVerdict runForVerdict(const QString& program, const QStringList& arguments, int waitMs);

}  // namespace platform
