#pragma once

#include <QRect>
#include <QString>

class DialogUnits;
class QLabel;
class QPixmap;
class QWidget;

// Controls of a dialog template, laid out in dialog units and found by
// their template id, which is their object name.

// The object name of the control with template id `id`.
QString ControlName(int id);

// A static text, left-aligned, wrapped at word boundaries when its box has
// room for more than one line; id 0 leaves it unnamed, as templates leave
// captions without an id.
QLabel* AddStaticText(QWidget* parent, const DialogUnits& units, int id, const QString& text, const QRect& box);

// An icon control at its template place. Like the old platform's icon
// statics it takes the size of the icon it shows, not the template's.
QLabel* AddIconControl(QWidget* parent, const DialogUnits& units, int id, const QRect& box);
void SetIcon(QLabel* control, const QPixmap& icon);

// Dialogs are mostly worked with keys: the control that has the focus shows
// it from the start, not only after the first Tab, each time it shows.
void ShowFocusFromStart(QWidget* dialog);
