#include "platform/instances/WaylandAttention.h"

#include "platform/wayland/WaylandConnection.h"

#include <QGuiApplication>
#include <QWindow>

#include <wayland-client.h>
#include <xdg-activation-v1-client-protocol.h>

#include <vector>

namespace platform {

namespace {

void takeToken(void* data, xdg_activation_token_v1*, const char* token)
{
    *static_cast<QByteArray*>(data) = token;
}

constexpr xdg_activation_token_v1_listener kTokenListener = {takeToken};

// A token for this program, asked without a user's action. Tokens are the
// compositor's, so one asked on our connection serves Qt's window too.
QByteArray unbackedActivationToken()
{
    WaylandConnection connection;
    if (!connection.isOpen())
        return {};
    const std::vector<WaylandConnection::Global> globals = connection.globalsOf("xdg_activation_v1");
    if (globals.empty())
        return {};
    auto* activation = static_cast<xdg_activation_v1*>(connection.bind(globals.front(), xdg_activation_v1_interface, 1));
    xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation);
    QByteArray token;
    xdg_activation_token_v1_add_listener(request, &kTokenListener, &token);
    const QString appId = QGuiApplication::desktopFileName();
    if (!appId.isEmpty())
        xdg_activation_token_v1_set_app_id(request, appId.toUtf8().constData());
    xdg_activation_token_v1_commit(request);
    connection.roundtrip();
    // The token outlives the objects that asked for it.
    xdg_activation_token_v1_destroy(request);
    xdg_activation_v1_destroy(activation);
    connection.roundtrip();
    return token;
}

}  // namespace

bool requestWaylandAttention(QWindow& window)
{
    const QByteArray token = unbackedActivationToken();
    if (token.isEmpty())
        return false;
    // Qt's Wayland window takes the token from the environment when it asks
    // the compositor for the focus.
    qputenv("XDG_ACTIVATION_TOKEN", token);
    window.requestActivate();
    return true;
}

}  // namespace platform
