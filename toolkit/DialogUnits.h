#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

// Converts a dialog template's units to pixels through the dialog font's
// average character size: 4 horizontal units are one average character
// width, 8 vertical units one character height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int x(int units) const;
    int y(int units) const;
    QSize size(int width, int height) const;
    QRect rect(int left, int top, int width, int height) const;
    // Places a control at its template position and size.
    void place(QWidget* control, int left, int top, int width, int height) const;

    int baseWidth() const { return m_baseWidth; }
    int baseHeight() const { return m_baseHeight; }

private:
    int m_baseWidth;
    int m_baseHeight;
};
