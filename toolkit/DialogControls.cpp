#include "toolkit/DialogControls.h"

#include "toolkit/DialogUnits.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

QString ControlName(int id)
{
    return QString::number(id);
}

QLabel* AddStaticText(QWidget* parent, const DialogUnits& units, int id, const QString& text, const QRect& box)
{
    auto* label = new QLabel(text, parent);
    if (id != 0)
        label->setObjectName(ControlName(id));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Eight units are one line of the font: a one-line box keeps its text
    // on that line rather than wrapping the rest out of sight.
    label->setWordWrap(box.height() > 8);
    units.place(label, box.x(), box.y(), box.width(), box.height());
    return label;
}

QLabel* AddIconControl(QWidget* parent, const DialogUnits& units, int id, const QRect& box)
{
    auto* icon = new QLabel(parent);
    if (id != 0)
        icon->setObjectName(ControlName(id));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    units.place(icon, box.x(), box.y(), box.width(), box.height());
    return icon;
}

void SetIcon(QLabel* control, const QPixmap& icon)
{
    control->setPixmap(icon);
    control->resize(icon.deviceIndependentSize().toSize());
}

namespace {

// Showing a window clears the mark that keys moved the focus, so it is set
// again each time the dialog shows.
class FocusShownOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            static_cast<QWidget*>(watched)->setAttribute(Qt::WA_KeyboardFocusChange);
        return false;
    }
};

} // namespace

void ShowFocusFromStart(QWidget* dialog)
{
    dialog->installEventFilter(new FocusShownOnShow(dialog));
}
