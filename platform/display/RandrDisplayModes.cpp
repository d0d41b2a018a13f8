/*
 * Reads and switches the video modes of one output through the X RandR extension, on an X
 * connection of its own. Reading or changing modes sets up an XErrorTrap, finds the output afresh
 * with readPrimaryOutput() and works with the ids in those resources. recordOf() turns a RandR
 * mode into a DisplayMode whose backendId is the mode id, and apply() uses that id to find the
 * mode again. Only the list behind mode() is kept between calls, and apply() does not consult it.
 */
#include "platform/display/RandrDisplayModes.h"

#include "platform/display/RefreshRate.h"
#include "platform/display/X11DefaultVisual.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace platform {

namespace {

// Xrandr's structures each have their own free function; these deleters let the early returns
// below release them.
struct ResourcesDeleter {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputDeleter {
    void operator()(XRROutputInfo* output) const { XRRFreeOutputInfo(output); }
};
struct CrtcDeleter {
    void operator()(XRRCrtcInfo* crtc) const { XRRFreeCrtcInfo(crtc); }
};
using Resources = std::unique_ptr<XRRScreenResources, ResourcesDeleter>;
using OutputInfo = std::unique_ptr<XRROutputInfo, OutputDeleter>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, CrtcDeleter>;

// Xlib's default error handler ends the process; a stale id or a refused
// request must only fail the one call. Remembers the first error meanwhile.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display)
        : m_display(display)
    {
        // X errors arrive late. Syncing first delivers those of earlier requests to the old
        // handler, so they are not blamed on the trapped calls.
        XSync(m_display, False);
        s_firstError = Success;
        m_previous = XSetErrorHandler(&record);
    }
    ~XErrorTrap()
    {
        // Requests sent inside the scope may still fail, so their errors are collected before the
        // old handler comes back.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    // A copy would put the old handler back a second time, perhaps in the middle of another trap.
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to answer everything sent so far.
    bool failed()
    {
        XSync(m_display, False);
        return s_firstError != Success;
    }

private:
    static int record(Display*, XErrorEvent* event)
    {
        if (s_firstError == Success)
            s_firstError = event->error_code;
        return 0;
    }

    // Xlib has one error handler per process and calls it as a plain function, so the result must
    // be static. Traps must not be nested: an inner one would reset the error the outer one has
    // recorded.
    static inline int s_firstError = Success;
    Display* m_display;
    XErrorHandler m_previous;
};

struct Extent {
    unsigned width = 0;
    unsigned height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// The output that stands for "the display", with the resources it was read from.
struct PrimaryOutput {
    Resources resources;
    OutputInfo info;
};

// A connected output without a CRTC shows nothing, so it has no current mode to report or change.
bool isLit(const XRROutputInfo* info)
{
    return info && info->connection == RR_Connected && info->crtc != None;
}

// The output marked primary; without one (or when it is dark), the first lit output.
std::optional<PrimaryOutput> readPrimaryOutput(Display* display)
{
    const Window root = DefaultRootWindow(display);
    PrimaryOutput primary;
    // The Current variant returns what the server already knows, without making it probe the
    // hardware for changes, which can be slow.
    primary.resources.reset(XRRGetScreenResourcesCurrent(display, root));
    XRRScreenResources* resources = primary.resources.get();
    if (!resources)
        return std::nullopt;
    const RROutput* begin = resources->outputs;
    const RROutput* end = resources->outputs + resources->noutput;
    std::vector<RROutput> candidates;
    const RROutput marked = XRRGetOutputPrimary(display, root);
    // The marked output goes in front of the full list, so it is tried first and the others follow
    // in the server's order. With no primary set, the mark is not in the list and is left out.
    if (std::find(begin, end, marked) != end)
        candidates.push_back(marked);
    candidates.insert(candidates.end(), begin, end);
    for (const RROutput output : candidates) {
        OutputInfo info(XRRGetOutputInfo(display, resources, output));
        if (isLit(info.get())) {
            primary.info = std::move(info);
            return primary;
        }
    }
    return std::nullopt;
}

// The result points into resources and is valid only as long as they live. Null means the id is
// unknown there.
const XRRModeInfo* findMode(const XRRScreenResources* resources, RRMode id)
{
    const XRRModeInfo* begin = resources->modes;
    const XRRModeInfo* end = resources->modes + resources->nmode;
    const XRRModeInfo* found = std::find_if(begin, end, [id](const XRRModeInfo& mode) { return mode.id == id; });
    return found == end ? nullptr : found;
}

// The resources list the modes of all outputs together, so a known mode id need not be one this
// output can show.
bool outputHolds(const XRROutputInfo& output, RRMode id)
{
    return std::find(output.modes, output.modes + output.nmode, id) != output.modes + output.nmode;
}

std::uint32_t rootDepth(Display* display)
{
    const int depth = DefaultDepth(display, DefaultScreen(display));
    return depth > 0 ? static_cast<std::uint32_t>(depth) : 0;
}

DisplayMode recordOf(const XRRModeInfo& info, std::uint32_t depth)
{
    DisplayMode mode;
    mode.fields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    mode.width = info.width;
    mode.height = info.height;
    mode.bitsPerPixel = depth;
    mode.frequency = RoundedRefreshRate(info.dotClock, info.hTotal, info.vTotal,
                                        (info.modeFlags & RR_Interlace) != 0,
                                        (info.modeFlags & RR_DoubleScan) != 0);
    mode.backendId = info.id;
    return mode;
}

// A record that names a mode by id must still describe it: the ids of a
// restarted server mean other modes, and X cannot change its depth.
bool describes(const DisplayMode& wanted, const XRRModeInfo& info, std::uint32_t depth)
{
    const DisplayMode actual = recordOf(info, depth);
    const auto differs = [&](std::uint32_t field, std::uint32_t a, std::uint32_t b) {
        // Only fields the caller marked as valid are compared. A record marked with width and
        // height alone matches at whatever refresh rate its mode id has.
        return (wanted.fields & field) != 0 && a != b;
    };
    return !differs(DM_PELSWIDTH, wanted.width, actual.width) && !differs(DM_PELSHEIGHT, wanted.height, actual.height)
        && !differs(DM_BITSPERPEL, wanted.bitsPerPixel, actual.bitsPerPixel)
        && !differs(DM_DISPLAYFREQUENCY, wanted.frequency, actual.frequency);
}

// Gives the area the mode covers on the screen: 1920x1080 turned by 90 or 270 degrees covers
// 1080x1920. A turn by 180 degrees or a reflection leaves the size alone.
Extent rotatedExtent(const XRRModeInfo& info, Rotation rotation)
{
    if (rotation & (RR_Rotate_90 | RR_Rotate_270))
        return {info.height, info.width};
    return {info.width, info.height};
}

// The screen must cover every lit CRTC once ours shows the new mode.
Extent screenExtentWith(Display* display, const XRRScreenResources* resources, RRCrtc changed, const XRRCrtcInfo& crtc,
                        Extent changedExtent)
{
    // The far edge counts, not the size alone. If ours sits at 0,0 with 1280x720 and another CRTC
    // at 1920,0 with 1920x1080, the screen needs 3840x1080.
    Extent needed{static_cast<unsigned>(crtc.x) + changedExtent.width,
                  static_cast<unsigned>(crtc.y) + changedExtent.height};
    for (int i = 0; i < resources->ncrtc; ++i) {
        if (resources->crtcs[i] == changed)
            continue;
        // The cast is there because the Xrandr call takes a non-const pointer.
        const CrtcInfo other(XRRGetCrtcInfo(display, const_cast<XRRScreenResources*>(resources), resources->crtcs[i]));
        // A CRTC without a mode is switched off and needs no room.
        if (!other || other->mode == None)
            continue;
        needed.width = std::max(needed.width, static_cast<unsigned>(other->x) + other->width);
        needed.height = std::max(needed.height, static_cast<unsigned>(other->y) + other->height);
    }
    return needed;
}

// Asks the server, because DisplayWidth() and DisplayHeight() read Xlib's own copy, which a resize
// by another client does not update by itself.
Extent rootExtent(Display* display)
{
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth);
    return {width, height};
}

bool fitsScreenLimits(Display* display, Extent extent)
{
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    if (!XRRGetScreenSizeRange(display, DefaultRootWindow(display), &minWidth, &minHeight, &maxWidth, &maxHeight))
        return false;
    return extent.width <= static_cast<unsigned>(maxWidth) && extent.height <= static_cast<unsigned>(maxHeight);
}

// Keeps the screen's physical size per pixel, so its resolution stays put.
int millimetres(unsigned pixels, int knownPixels, int knownMillimetres)
{
    // Without a known size, 254 / 960 is 25.4 mm per inch over 96 dots in whole numbers: 1920
    // pixels give 508 mm.
    if (knownPixels <= 0 || knownMillimetres <= 0)
        return static_cast<int>(pixels * 254 / 960); // 96 dots per inch
    // The product is taken in 64 bits so it cannot overflow an int. If 1920 pixels are known as
    // 508 mm, 1280 pixels give 338, rounded down.
    return static_cast<int>(static_cast<long long>(pixels) * knownMillimetres / knownPixels);
}

void setScreenExtent(Display* display, Extent extent)
{
    const int screen = DefaultScreen(display);
    // The known pixels and millimetres both come from Xlib's copy, so they belong together and
    // their ratio holds even when the real screen size has changed since.
    XRRSetScreenSize(display, DefaultRootWindow(display), static_cast<int>(extent.width), static_cast<int>(extent.height),
                     millimetres(extent.width, DisplayWidth(display, screen), DisplayWidthMM(display, screen)),
                     millimetres(extent.height, DisplayHeight(display, screen), DisplayHeightMM(display, screen)));
}

} // namespace

std::unique_ptr<RandrDisplayModes> RandrDisplayModes::open(const char* displayName)
{
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Outputs and CRTCs, on which the rest relies, came with RandR 1.2; an older server is turned
    // down here so the caller can use another backend.
    const bool hasOutputs = XRRQueryExtension(display, &eventBase, &errorBase)
        && XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 2));
    if (!hasOutputs) {
        XCloseDisplay(display);
        return nullptr;
    }
    // From here the object owns the connection and closes it in its destructor.
    return std::unique_ptr<RandrDisplayModes>(new RandrDisplayModes(display));
}

RandrDisplayModes::RandrDisplayModes(Display* display)
    : m_display(display)
{
}

RandrDisplayModes::~RandrDisplayModes() { XCloseDisplay(m_display); }

bool RandrDisplayModes::currentMode(DisplayMode& mode)
{
    XErrorTrap trap(m_display);
    const std::optional<PrimaryOutput> primary = readPrimaryOutput(m_display);
    if (!primary)
        return false;
    XRRScreenResources* resources = primary->resources.get();
    const CrtcInfo crtc(XRRGetCrtcInfo(m_display, resources, primary->info->crtc));
    if (!crtc || crtc->mode == None)
        return false;
    const XRRModeInfo* info = findMode(resources, crtc->mode);
    // The trap is asked before the record is filled, so on failure the caller's mode stays
    // untouched.
    if (!info || trap.failed())
        return false;
    mode = recordOf(*info, rootDepth(m_display));
    return true;
}

std::vector<DisplayMode> RandrDisplayModes::readOutputModes()
{
    XErrorTrap trap(m_display);
    std::vector<DisplayMode> modes;
    const std::optional<PrimaryOutput> primary = readPrimaryOutput(m_display);
    if (!primary)
        return modes;
    const std::uint32_t depth = rootDepth(m_display);
    const XRROutputInfo& output = *primary->info;
    for (int i = 0; i < output.nmode; ++i) {
        if (const XRRModeInfo* info = findMode(primary->resources.get(), output.modes[i]))
            modes.push_back(recordOf(*info, depth));
    }
    // An error part way through discards the whole list, so callers do not mistake a partial one
    // for complete.
    if (trap.failed())
        modes.clear();
    return modes;
}

bool RandrDisplayModes::mode(std::uint32_t index, DisplayMode& mode)
{
    // Index 0 reads the list again and later indices use that copy, so one pass from 0 upwards
    // sees a single consistent list even if the outputs change meanwhile. An empty result is kept
    // too, and ends the pass at once.
    if (index == 0 || !m_modes)
        m_modes = readOutputModes();
    if (index >= m_modes->size())
        return false;
    mode = (*m_modes)[index];
    return true;
}

int RandrDisplayModes::apply(const DisplayMode& wanted)
{
    XErrorTrap trap(m_display);
    const std::optional<PrimaryOutput> primary = readPrimaryOutput(m_display);
    if (!primary)
        return DISP_CHANGE_FAILED;
    XRRScreenResources* resources = primary->resources.get();
    const RRMode id = static_cast<RRMode>(wanted.backendId);
    const XRRModeInfo* target = findMode(resources, id);
    // The id must exist, belong to this output and still fit the record; a record from an earlier
    // list can fail any of these.
    if (!target || !outputHolds(*primary->info, id) || !describes(wanted, *target, rootDepth(m_display)))
        return DISP_CHANGE_BADMODE;

    const RRCrtc crtcId = primary->info->crtc;
    const CrtcInfo crtc(XRRGetCrtcInfo(m_display, resources, crtcId));
    if (!crtc || trap.failed())
        return DISP_CHANGE_FAILED;
    // The mode is already showing, so neither the CRTC nor the screen size is touched.
    if (crtc->mode == id)
        return DISP_CHANGE_SUCCESSFUL;

    const Extent needed = screenExtentWith(m_display, resources, crtcId, *crtc, rotatedExtent(*target, crtc->rotation));
    if (!fitsScreenLimits(m_display, needed))
        return DISP_CHANGE_BADMODE;
    // Grow the screen before the CRTC needs the room, shrink it only after.
    const Extent before = rootExtent(m_display);
    // Takes the larger of each side, so both the old and the new picture fit during the switch.
    // Going from 1920x1080 to 1600x1200, the screen first becomes 1920x1200 and ends at 1600x1200.
    const Extent grown{std::max(before.width, needed.width), std::max(before.height, needed.height)};
    if (grown != before)
        setScreenExtent(m_display, grown);
    // The request replaces the CRTC's whole configuration, so position, rotation and outputs are
    // passed back unchanged and only the mode differs.
    const Status status = XRRSetCrtcConfig(m_display, resources, crtcId, CurrentTime, crtc->x, crtc->y, id,
                                           crtc->rotation, crtc->outputs, crtc->noutput);
    // The server can refuse in its reply or answer with an X error, possibly from the resize
    // before, so both are checked. A screen that was grown then returns to its old size.
    if (status != RRSetConfigSuccess || trap.failed()) {
        if (grown != before)
            setScreenExtent(m_display, before);
        return DISP_CHANGE_FAILED;
    }
    if (needed != grown)
        setScreenExtent(m_display, needed);
    // The resize request has no reply, so only the sync inside failed() tells whether the
    // shrinking worked.
    return trap.failed() ? DISP_CHANGE_FAILED : DISP_CHANGE_SUCCESSFUL;
}

bool RandrDisplayModes::canDrawWindows()
{
    return defaultVisualCanDraw(m_display);
}

} // namespace platform
