/*
 * Gives assistive technology a name and description for the picture view. Qt calls the installed
 * factory with an object; a picture view gets an interface whose text() takes a fresh ShownPicture
 * from the view each time and passes it to SpokenName or SpokenDescription. No text is stored
 * here, so the answers follow the view's state.
 */
#include "viewing/PictureViewAccessible.h"

#include "viewing/CPictureView.h"

#include <QFileInfo>

namespace {

QString fileName(const ShownPicture& shown)
{
    return shown.path.isEmpty() ? QStringLiteral("Picture") : QFileInfo(shown.path).fileName();
}

// The view reports COXScrollWnd as its class, so the object itself decides.
QAccessibleInterface* pictureViewAccessible(const QString& /*className*/, QObject* object)
{
    // Null for any other object lets Qt go on to its other factories.
    auto* view = dynamic_cast<CPictureView*>(object);
    return view ? new PictureViewAccessible(view) : nullptr;
}

} // namespace

QString SpokenName(const ShownPicture& shown)
{
    switch (shown.state) {
    case ShownPicture::State::None:
        return QStringLiteral("No picture open");
    case ShownPicture::State::Loading:
        return QStringLiteral("Opening %1").arg(fileName(shown));
    case ShownPicture::State::Shown:
        return QStringLiteral("%1, %2 \u00D7 %3 pixels, %4 %")
            .arg(fileName(shown))
            .arg(shown.size.width())
            .arg(shown.size.height())
            .arg(shown.zoom);
    case ShownPicture::State::Undecodable:
        return QStringLiteral("%1, could not be read as a picture").arg(fileName(shown));
    }
    // Reached only by a value outside the enumeration; every named state returns above.
    return {};
}

QString SpokenDescription(const ShownPicture& shown)
{
    return shown.path.isEmpty() ? QString() : QFileInfo(shown.path).absolutePath();
}

PictureViewAccessible::PictureViewAccessible(CPictureView* view)
    : QAccessibleWidget(view, QAccessible::Graphic)
{
}

const CPictureView& PictureViewAccessible::view() const
{
    // The cast holds because the constructor accepts nothing but a CPictureView.
    return *static_cast<const CPictureView*>(widget());
}

QString PictureViewAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return SpokenName(view().shownPicture());
    case QAccessible::Description:
        return SpokenDescription(view().shownPicture());
    default:
        return QAccessibleWidget::text(t);
    }
}

void InstallPictureViewAccessibility()
{
    // The static initialiser runs once, so repeated calls install a single factory; the comma
    // supplies the value that installFactory, being void, lacks.
    static const bool installed = (QAccessible::installFactory(pictureViewAccessible), true);
    Q_UNUSED(installed);
}
