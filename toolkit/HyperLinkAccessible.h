#pragma once

#include <QAccessibleWidget>

class CXTHyperLink;

// A hyperlink as assistive technology knows one: a link named by its text,
// described by its address, that opens when pressed.
class HyperLinkAccessible : public QAccessibleWidget {
public:
    explicit HyperLinkAccessible(CXTHyperLink* link);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    CXTHyperLink* link() const;
};

// Has Qt describe every CXTHyperLink with HyperLinkAccessible.
void InstallHyperLinkAccessibility();
