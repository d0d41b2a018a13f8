#include "platform/display/ColordProfile.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QVariant>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ColorManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/ColorManager");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.ColorManager.Device");
const QString kProfileInterface = QStringLiteral("org.freedesktop.ColorManager.Profile");
// The name under which desktops register an output's connector.
const QString kOutputNameKey = QStringLiteral("XRANDR_name");
// colord may first have to be started by the bus; a daemon that does not
// answer by then must not hold up the program.
constexpr int kTimeoutMs = 3000;

// The call's first answer; invalid when the call failed.
QVariant firstAnswer(const QDBusMessage& call)
{
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

QVariant property(const QString& path, const QString& interface, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    return firstAnswer(get).value<QDBusVariant>().variant();
}

QString deviceOf(const QString& outputName)
{
    QDBusMessage find = QDBusMessage::createMethodCall(kService, kManagerPath, kService,
                                                       QStringLiteral("FindDeviceByProperty"));
    find << kOutputNameKey << outputName;
    return firstAnswer(find).value<QDBusObjectPath>().path();
}

// A device's profiles come default first.
QString defaultProfileOf(const QString& device)
{
    const QVariant profiles = property(device, kDeviceInterface, QStringLiteral("Profiles"));
    if (profiles.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(profiles.value<QDBusArgument>());
    return paths.isEmpty() ? QString() : paths.constFirst().path();
}

}  // namespace

QString colordDisplayProfilePath(const QString& outputName)
{
    if (outputName.isEmpty() || !QDBusConnection::systemBus().isConnected())
        return {};
    const QString device = deviceOf(outputName);
    if (device.isEmpty())
        return {};
    const QString profile = defaultProfileOf(device);
    if (profile.isEmpty())
        return {};
    return property(profile, kProfileInterface, QStringLiteral("Filename")).toString();
}

}  // namespace platform
