#include "platform/programs/ShellOpen.h"

#include "platform/programs/WatchedProgram.h"

namespace platform {

bool shellOpen(const QString& address, QObject* context, std::function<void()> onFailure)
{
    WatchedProgram* opener = WatchedProgram::start(QStringLiteral("xdg-open"), {address}, context);
    if (!opener)
        return false;
    // The opener belongs to the context, so the callback goes with it.
    QObject::connect(opener, &WatchedProgram::ended, opener, [onFailure = std::move(onFailure)](bool succeeded) {
        if (!succeeded)
            onFailure();
    });
    return true;
}

}  // namespace platform
