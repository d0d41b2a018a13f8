#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct wl_display;
struct wl_interface;
struct wl_registry;

namespace platform {

// A connection of our own to the compositor named by $WAYLAND_DISPLAY, the
// one Qt shows its windows in, for what Qt keeps to itself. Knows the
// compositor's globals once open.
class WaylandConnection {
public:
    struct Global {
        std::uint32_t name = 0;
        std::string interface;
        std::uint32_t version = 0;
    };

    // Not open when $WAYLAND_DISPLAY is unset or names no compositor.
    WaylandConnection();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // Every global of that interface, in the order the compositor told them.
    std::vector<Global> globalsOf(const std::string& interface) const;
    // The global at `version`, or at the compositor's if that is older; the
    // caller destroys the object.
    void* bind(const Global& global, const wl_interface& interface, std::uint32_t version);
    // Waits until the compositor has answered every request sent so far;
    // false once the connection has broken.
    bool roundtrip();

private:
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    std::vector<Global> m_globals;
};

}  // namespace platform
