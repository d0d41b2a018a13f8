#pragma once

#include <QLabel>
#include <QString>

// A text that shows as a link and, when clicked, opens its target with the
// desktop's handler for that kind of address.
class CXTHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CXTHyperLink(const QString& text = {}, QWidget* parent = nullptr);

    void SetURL(const QString& target);
    QString GetURL() const { return m_target; }
    // Opens the target as a click does; one that does not open shows nothing.
    void OpenTarget();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_target;
    bool m_pressed = false;
};
