/*
 * Asks the compositor for its outputs over a connection that lives for one lookup. Each wl_output
 * global is bound with a listener that writes into its own Output, and one roundtrip runs those
 * callbacks before the list is read. The lookup then matches by position, so nothing is kept
 * between calls.
 */
#include "platform/display/WaylandOutputs.h"

#include "platform/wayland/WaylandConnection.h"

#include <wayland-client.h>

#include <memory>
#include <vector>

namespace platform {

namespace {

struct Output {
    QPoint position;
    QSize mode;
    bool sideways = false;
};

void takeGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                  const char*, const char*, std::int32_t transform)
{
    auto* output = static_cast<Output*>(data);
    output->position = QPoint(x, y);
    // 90 and 270 degrees, mirrored or not, are the odd transforms.
    output->sideways = (transform & 1) != 0;
}

void takeMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
{
    // A compositor may announce several modes; only the one flagged current is kept.
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output*>(data)->mode = QSize(width, height);
}

void ignoreDone(void*, wl_output*) {}
void ignoreScale(void*, wl_output*, std::int32_t) {}
void ignoreText(void*, wl_output*, const char*) {}

// The entries follow the protocol's event order: geometry, mode, done, scale, name, description.
constexpr wl_output_listener kOutputListener = {takeGeometry, takeMode, ignoreDone, ignoreScale, ignoreText,
                                                ignoreText};

struct OutputDeleter {
    void operator()(wl_output* output) const { wl_output_destroy(output); }
};

// Version 2 has all this needs, and the compositor sends it as we bind.
constexpr std::uint32_t kOutputVersion = 2;

std::vector<Output> readOutputs(WaylandConnection& connection)
{
    const std::vector<WaylandConnection::Global> globals = connection.globalsOf("wl_output");
    // Sized once up front: each listener holds a pointer to its element, which a reallocation
    // would leave dangling.
    std::vector<Output> outputs(globals.size());
    // Destroys the proxies on return, while the caller's connection is still open.
    std::vector<std::unique_ptr<wl_output, OutputDeleter>> bound;
    for (std::size_t i = 0; i < globals.size(); ++i) {
        auto* output = static_cast<wl_output*>(connection.bind(globals[i], wl_output_interface, kOutputVersion));
        wl_output_add_listener(output, &kOutputListener, &outputs[i]);
        bound.emplace_back(output);
    }
    if (!connection.roundtrip())
        return {};
    return outputs;
}

}  // namespace

std::optional<QSize> waylandOutputPixels(QPoint position)
{
    WaylandConnection connection;
    if (!connection.isOpen())
        return std::nullopt;
    const std::vector<Output> outputs = readOutputs(connection);
    for (const Output& output : outputs) {
        // An output that reported no current mode still has QSize's default of -1 by -1, which
        // isValid() rejects. A 1920x1080 mode with transform 1 (90 degrees) comes back as
        // 1080x1920.
        if ((output.position == position || outputs.size() == 1) && output.mode.isValid())
            return output.sideways ? output.mode.transposed() : output.mode;
    }
    return std::nullopt;
}

}  // namespace platform
