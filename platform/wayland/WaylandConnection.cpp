/*
 * Opens a separate client connection, collects the compositor's globals through registry events
 * and binds them on request. The constructor either ends with display and registry both set or
 * with both null, and the other methods rely on that. The list changes only while events are
 * dispatched, which happens here in roundtrip().
 */
#include "platform/wayland/WaylandConnection.h"

#include <QByteArray>
#include <QtGlobal>

#include <wayland-client.h>

#include <algorithm>

namespace platform {

namespace {

void addGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version)
{
    static_cast<std::vector<WaylandConnection::Global>*>(data)->push_back({name, interface, version});
}

void removeGlobal(void* data, wl_registry*, std::uint32_t name)
{
    auto& globals = *static_cast<std::vector<WaylandConnection::Global>*>(data);
    std::erase_if(globals, [name](const WaylandConnection::Global& global) { return global.name == name; });
}

constexpr wl_registry_listener kRegistryListener = {addGlobal, removeGlobal};

}  // namespace

WaylandConnection::WaylandConnection()
{
    // Only the compositor the session names: without the name, Qt may have
    // been handed a socket that no name of ours reaches.
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return;
    m_display = wl_display_connect(name.constData());
    if (!m_display)
        return;
    m_registry = wl_display_get_registry(m_display);
    // The listener keeps the address of m_globals, so the object must stay where it is; the
    // deleted copy operations see to that.
    wl_registry_add_listener(m_registry, &kRegistryListener, &m_globals);
    // The globals arrive as events, so without this wait the list would still be empty when the
    // constructor returns.
    if (!roundtrip()) {
        wl_registry_destroy(m_registry);
        wl_display_disconnect(m_display);
        m_registry = nullptr;
        m_display = nullptr;
    }
}

WaylandConnection::~WaylandConnection()
{
    if (!m_display)
        return;
    // The registry belongs to the display's connection and has to go first.
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

std::vector<WaylandConnection::Global> WaylandConnection::globalsOf(const std::string& interface) const
{
    std::vector<Global> found;
    std::copy_if(m_globals.begin(), m_globals.end(), std::back_inserter(found),
                 [&](const Global& global) { return global.interface == interface; });
    return found;
}

void* WaylandConnection::bind(const Global& global, const wl_interface& interface, std::uint32_t version)
{
    // Asking for more than the compositor offers is a protocol error that ends the connection: a
    // wish for 4 where it has 3 binds 3. The connection must be open, as the registry is null
    // otherwise.
    return wl_registry_bind(m_registry, global.name, &interface, std::min(version, global.version));
}

bool WaylandConnection::roundtrip()
{
    return m_display && wl_display_roundtrip(m_display) >= 0;
}

}  // namespace platform
