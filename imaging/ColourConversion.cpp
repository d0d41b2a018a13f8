// Conversion to the display's colours with Little CMS 2. Transforms are
// built once per distinct source profile and kept, so a folder of pictures
// from one camera pays for its profile once; a source that changes no
// sample by more than rounding is remembered as "nothing to do".
#include "imaging/ColourConversion.h"

#include "imaging/DecodeStop.h"
#include "imaging/MatrixShaper.h"
#include "imaging/RowBands.h"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace imaging {

namespace {

struct ProfileDeleter {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileDeleter>;
using Transform = std::unique_ptr<void, TransformDeleter>;

// Grey samples are read from the first byte; the other three are skipped.
constexpr cmsUInt32Number kGreyFirst = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

// The two orders of QImage's 32-bit formats in memory.
enum class ByteOrder { Bgra, Rgba };

// The fourth byte is never written, so alpha survives the in-place
// conversion.
cmsUInt32Number displayFormat(ByteOrder order)
{
    return order == ByteOrder::Bgra ? TYPE_BGRA_8 : TYPE_RGBA_8;
}

cmsUInt32Number sampleFormat(SampleModel model, ByteOrder order)
{
    switch (model) {
    case SampleModel::Colour:
        return displayFormat(order);
    case SampleModel::Grey:
        return kGreyFirst;
    case SampleModel::Cmyk:
        return TYPE_CMYK_8;
    case SampleModel::InvertedCmyk:
        return TYPE_CMYK_8_REV;
    }
    return displayFormat(order);
}

cmsColorSpaceSignature spaceOf(SampleModel model)
{
    switch (model) {
    case SampleModel::Colour:
        return cmsSigRgbData;
    case SampleModel::Grey:
        return cmsSigGrayData;
    case SampleModel::Cmyk:
    case SampleModel::InvertedCmyk:
        return cmsSigCmykData;
    }
    return cmsSigRgbData;
}

bool isInks(SampleModel model)
{
    return model == SampleModel::Cmyk || model == SampleModel::InvertedCmyk;
}

Profile openSource(const ColourProfile& source)
{
    if (source.kind != ColourProfile::Kind::Icc)
        return Profile(cmsCreate_sRGBProfile());
    return Profile(cmsOpenProfileFromMem(source.icc.data(), static_cast<cmsUInt32Number>(source.icc.size())));
}

// Perceptual where the profile has tables made for it, which is where it
// differs from colorimetric; matrix profiles hold only the colorimetric.
cmsUInt32Number intentFor(cmsHPROFILE source)
{
    return cmsIsCLUT(source, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
}

// No transform ever runs from two threads at once on its own cache, so
// one transform can serve all the bands of a picture.
Transform buildTransform(cmsHPROFILE source, SampleModel model, ByteOrder order, cmsHPROFILE display)
{
    return Transform(cmsCreateTransform(source, sampleFormat(model, order), display, displayFormat(order),
                                        intentFor(source), cmsFLAGS_NOCACHE));
}

bool within1(std::uint8_t a, std::uint8_t b)
{
    return std::abs(int{a} - int{b}) <= 1;
}

// True when the transform moves no channel of any sample by more than one
// step: an sRGB profile of another maker, or a display that is sRGB. The
// samples are the same in either byte order.
bool changesNothing(cmsHTRANSFORM transform, SampleModel model)
{
    if (isInks(model))
        return false;
    std::vector<std::uint8_t> samples;
    if (model == SampleModel::Grey) {
        for (int v = 0; v < 256; ++v)
            samples.insert(samples.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255});
    } else {
        for (int b = 0; b < 256; b += 15)
            for (int g = 0; g < 256; g += 15)
                for (int r = 0; r < 256; r += 15)
                    samples.insert(samples.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255});
    }
    std::vector<std::uint8_t> converted(samples.size());
    cmsDoTransform(transform, samples.data(), converted.data(), static_cast<cmsUInt32Number>(samples.size() / 4));
    for (std::size_t i = 0; i < samples.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (!within1(samples[i + c], converted[i + c]))
                return false;
        }
    }
    return true;
}

// The way from one source to the display: our own loop where both are
// matrix profiles, else Little CMS's transform. Neither means the samples
// are already right.
struct Conversion {
    Transform transform;
    std::optional<MatrixShaper> matrixShaper;

    bool changesSamples() const { return transform || matrixShaper; }

    void convertRows(std::uint8_t* first, int rows, int width, qsizetype stride, ByteOrder order) const
    {
        if (!matrixShaper) {
            cmsDoTransformLineStride(transform.get(), first, first, static_cast<cmsUInt32Number>(width),
                                     static_cast<cmsUInt32Number>(rows), static_cast<cmsUInt32Number>(stride),
                                     static_cast<cmsUInt32Number>(stride), 0, 0);
            return;
        }
        for (int y = 0; y < rows; ++y)
            matrixShaper->convert(first + y * stride, static_cast<std::size_t>(width), order == ByteOrder::Rgba ? 0 : 2);
    }
};
using SharedConversion = std::shared_ptr<const Conversion>;

struct CacheEntry {
    ColourProfile source;
    SampleModel model;
    ByteOrder order;
    SharedConversion conversion;  // null: the source cannot be used
};

bool sameSource(const CacheEntry& entry, const ColourProfile& source, SampleModel model, ByteOrder order)
{
    return entry.model == model && entry.order == order && entry.source.kind == source.kind
        && entry.source.icc == source.icc;
}

// A folder usually holds pictures of a few profiles at most.
constexpr std::size_t kCachedConversions = 8;

class DisplayConverter {
public:
    static DisplayConverter& instance()
    {
        static DisplayConverter converter;
        return converter;
    }

    bool displayIsSrgb() const { return m_displayIsSrgb.load(std::memory_order_acquire); }

    void setDisplay(std::span<const std::uint8_t> icc)
    {
        Profile display = openDisplay(icc);
        bool srgb = !display;
        if (display) {
            const Profile srgbSource(cmsCreate_sRGBProfile());
            const Transform probe = buildTransform(srgbSource.get(), SampleModel::Colour, ByteOrder::Bgra, display.get());
            srgb = !probe || changesNothing(probe.get(), SampleModel::Colour);
        }
        const std::lock_guard lock(m_mutex);
        m_display = srgb ? Profile() : std::move(display);
        m_displayIsSrgb.store(srgb, std::memory_order_release);
        m_entries.clear();
    }

    SharedConversion conversionFor(const ColourProfile& source, SampleModel model, ByteOrder order)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const CacheEntry& entry) {
            return sameSource(entry, source, model, order);
        });
        if (found != m_entries.end())
            return found->conversion;
        SharedConversion conversion = build(source, model, order);
        m_entries.push_front({source, model, order, conversion});
        if (m_entries.size() > kCachedConversions)
            m_entries.pop_back();
        return conversion;
    }

private:
    // The display must take RGB; anything else leaves us on sRGB.
    static Profile openDisplay(std::span<const std::uint8_t> icc)
    {
        const ColourProfile checked = ColourProfile::fromIcc(icc);
        if (checked.kind != ColourProfile::Kind::Icc)
            return {};
        Profile display(cmsOpenProfileFromMem(checked.icc.data(), static_cast<cmsUInt32Number>(checked.icc.size())));
        if (!display || cmsGetColorSpace(display.get()) != cmsSigRgbData
            || !cmsIsIntentSupported(display.get(), INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_OUTPUT))
            return {};
        return display;
    }

    SharedConversion build(const ColourProfile& source, SampleModel model, ByteOrder order) const
    {
        const Profile opened = openSource(source);
        if (!opened || cmsGetColorSpace(opened.get()) != spaceOf(model))
            return nullptr;
        const Profile srgbDisplay(m_display ? nullptr : cmsCreate_sRGBProfile());
        Transform transform =
            buildTransform(opened.get(), model, order, m_display ? m_display.get() : srgbDisplay.get());
        if (!transform)
            return nullptr;
        auto conversion = std::make_shared<Conversion>();
        if (changesNothing(transform.get(), model))
            return conversion;
        if (model == SampleModel::Colour)
            conversion->matrixShaper = MatrixShaper::between(opened.get(), m_display ? m_display.get() : srgbDisplay.get());
        if (!conversion->matrixShaper)
            conversion->transform = std::move(transform);
        return conversion;
    }

    std::mutex m_mutex;
    Profile m_display;  // null: sRGB
    std::atomic<bool> m_displayIsSrgb{true};
    std::deque<CacheEntry> m_entries;
};

// Rows go through in short runs so the ink pictures' alpha fix-up touches
// memory the transform has just written.
constexpr int kRowsPerRun = 16;

// A band stops between runs once its decode is asked to stop: the picture
// is then dropped, converted or not.
void convertBand(const Conversion& conversion, std::uint8_t* first, int rows, int width, qsizetype stride,
                 ByteOrder order, bool inks, const StopFlag* stop)
{
    for (int done = 0; done < rows && !stopRaised(stop); done += kRowsPerRun) {
        const int run = std::min(kRowsPerRun, rows - done);
        std::uint8_t* block = first + done * stride;
        conversion.convertRows(block, run, width, stride, order);
        if (!inks)
            continue;
        // The black ink stood where alpha goes; the picture is opaque.
        for (int y = 0; y < run; ++y) {
            std::uint8_t* row = block + y * stride;
            for (int x = 0; x < width; ++x)
                row[4 * x + 3] = 0xFF;
        }
    }
}

// The rows are split into one band per core.
void convertPicture(const Conversion& conversion, QImage& picture, ByteOrder order, bool inks)
{
    std::uint8_t* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int width = picture.width();
    // The bands run on other threads too, which see the flag only through this.
    const StopFlag* stop = decodeStopFlag();
    forEachRowBand(width, picture.height(), [&](int first, int rows) {
        convertBand(conversion, bits + first * stride, rows, width, stride, order, inks, stop);
    });
}

std::optional<ByteOrder> byteOrderOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return ByteOrder::Bgra;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return ByteOrder::Rgba;
    default:
        return std::nullopt;
    }
}

// Colours are converted on straight samples; a premultiplied picture is
// first made straight, in place.
void makeStraight(QImage& picture)
{
    if (picture.format() == QImage::Format_ARGB32_Premultiplied)
        picture.convertTo(QImage::Format_ARGB32);
    else if (picture.format() == QImage::Format_RGBA8888_Premultiplied)
        picture.convertTo(QImage::Format_RGBA8888);
}

bool applyConversion(const Conversion& conversion, QImage& picture, SampleModel model, ByteOrder order)
{
    if (conversion.changesSamples()) {
        makeStraight(picture);
        convertPicture(conversion, picture, order, isInks(model));
    }
    return true;
}

} // namespace

bool convertToDisplay(QImage& picture, const ColourProfile& profile, SampleModel model)
{
    const std::optional<ByteOrder> order = byteOrderOf(picture.format());
    if (picture.isNull() || !order)
        return false;
    DisplayConverter& converter = DisplayConverter::instance();
    const bool inks = isInks(model);
    if (!inks && profile.kind != ColourProfile::Kind::Icc && converter.displayIsSrgb())
        return true;
    if (const SharedConversion conversion = converter.conversionFor(profile, model, *order))
        return applyConversion(*conversion, picture, model, *order);
    if (inks)
        return false;
    // A profile that does not fit is ignored: the samples count as sRGB.
    return convertToDisplay(picture, ColourProfile{}, SampleModel::Colour);
}

void setDisplayProfile(std::span<const std::uint8_t> icc)
{
    DisplayConverter::instance().setDisplay(icc);
}

} // namespace imaging
