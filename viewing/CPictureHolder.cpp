/*
 * Loads one picture at a time and hands it to the view. A load either finds its picture held ready
 * or waits for the decoding thread, whose result is queued back to the interface thread. Both ways
 * end in showPicture, which ends the loading state, fills m_image, gives the view its address and
 * runs the callback.
 */
#include "viewing/CPictureHolder.h"

#include <utility>

CPictureHolder::CPictureHolder(imaging::NeighbourCache::Decoder decoder)
    : m_neighbours(std::move(decoder))
{
    // The static edge: one sunken pixel all round.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    m_busyCursorDelay.setSingleShot(true);
    m_busyCursorDelay.setInterval(BusyCursorDelayMs);
    QObject::connect(&m_busyCursorDelay, &QTimer::timeout, this, [this] { setCursor(Qt::BusyCursor); });
}

bool CPictureHolder::Create(QWidget* parent, int id)
{
    if (parent != parentWidget())
        setParent(parent);
    setObjectName(QString::number(id));
    m_created = true;
    show();
    // show() can send a resize before the view exists, and resizeEvent then skips it, so the view
    // gets its first geometry here.
    if (m_view.Create(this, ViewId))
        m_view.setGeometry(contentsRect());
    return true;
}

bool CPictureHolder::LoadPictureFile(const QString& path, std::function<void()> loaded)
{
    m_image.Destroy();
    m_view.BeginLoading(path);
    m_loading = true;
    m_loadingPath = path;
    m_loaded = std::move(loaded);
    const std::uint64_t load = ++m_load;
    // Called on the decoding thread; the holder outlives every delivery,
    // since its cache delivers nothing once it is gone.
    auto deliver = [this, load](imaging::DecodedPicture picture) {
        QMetaObject::invokeMethod(
            this, [this, load, picture = std::move(picture)]() mutable { pictureDecoded(load, std::move(picture)); },
            Qt::QueuedConnection);
    };
    if (std::optional<imaging::DecodedPicture> ready = m_neighbours.decodeShown(path, std::move(deliver)))
        showPicture(std::move(*ready));
    else
        m_busyCursorDelay.start();
    return true;
}

void CPictureHolder::pictureDecoded(std::uint64_t load, imaging::DecodedPicture picture)
{
    // The number alone is not enough: UnloadPicture leaves m_load as it is, so a delivery already
    // queued is stopped by m_loading. If load 2 has begun since, a late delivery of load 1 fails
    // on 1 != 2.
    if (m_loading && load == m_load)
        showPicture(std::move(picture));
}

void CPictureHolder::showPicture(imaging::DecodedPicture picture)
{
    // Moved to a local first, so the callback may start another load, which assigns m_loaded,
    // without destroying the function that is running.
    std::function<void()> loaded = std::exchange(m_loaded, {});
    endLoading();
    m_image.Adopt(std::move(picture));
    m_view.SetPicture(&m_image);
    if (loaded)
        loaded();
}

void CPictureHolder::endLoading()
{
    m_loading = false;
    m_loadingPath.clear();
    m_busyCursorDelay.stop();
    // Unsetting costs a walk over the children even when nothing was set.
    if (testAttribute(Qt::WA_SetCursor))
        unsetCursor();
}

void CPictureHolder::UnloadPicture()
{
    if (m_loading) {
        m_neighbours.cancelShown();
        m_loaded = {};
        endLoading();
    }
    m_neighbours.keepLeft(m_image.Release());
    // The view still points at m_image, whose picture has just been given to the cache, until this
    // call resets that pointer.
    m_view.ClearPicture();
}

void CPictureHolder::DecodeAhead(const QString& path)
{
    m_neighbours.decodeAhead(path);
}

void CPictureHolder::DropDecodedAhead()
{
    m_neighbours.clear();
}

void CPictureHolder::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    if (m_view.IsCreated())
        m_view.setGeometry(contentsRect());
}
