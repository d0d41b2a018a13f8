#pragma once

#include "display/ChangeResolutionDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <vector>

// What the user sees of a Change Resolution dialog while it is up.
struct DialogView {
    QStringList current;   // width, height, depth, refresh
    QStringList suggested; // the same, for the suggestion
    QString sentence;
    QStringList items;
    std::vector<platform::DisplayMode> itemModes;
    int selected = -1;
    bool okEnabled = false;
    QString focus; // id of the control with the focus
};

inline QString controlText(QWidget* dialog, int id)
{
    const auto* label = dialog->findChild<QLabel*>(QString::number(id));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(id);
}

inline QStringList fieldTexts(QWidget* dialog, int firstId)
{
    QStringList texts;
    for (int id = firstId; id < firstId + 4; ++id)
        texts << controlText(dialog, id);
    return texts;
}

inline QComboBox* modeList(QWidget* dialog) { return dialog->findChild<QComboBox*>(QStringLiteral("1051")); }
inline QPushButton* okButton(QWidget* dialog) { return dialog->findChild<QPushButton*>(QStringLiteral("1")); }
inline QPushButton* cancelButton(QWidget* dialog) { return dialog->findChild<QPushButton*>(QStringLiteral("2")); }

inline DialogView look(QWidget* modal)
{
    auto* dialog = qobject_cast<CChangeResolutionDialog*>(modal);
    DialogView view;
    if (!dialog)
        return view;
    view.current = fieldTexts(dialog, 1043);
    view.suggested = fieldTexts(dialog, 1047);
    view.sentence = controlText(dialog, 1052);
    QComboBox* list = modeList(dialog);
    for (int i = 0; i < list->count(); ++i) {
        view.items << list->itemText(i);
        view.itemModes.push_back(dialog->itemMode(i));
    }
    view.selected = list->currentIndex();
    view.okEnabled = okButton(dialog)->isEnabled();
    view.focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
    return view;
}

inline void pressKey(QWidget* dialog, int key)
{
    // Sent where the user's key goes: the focus, whose parents see it if it is ignored.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// The ways out of the dialog.
inline void clickOk(QWidget* dialog) { okButton(dialog)->click(); }
inline void clickCancel(QWidget* dialog) { cancelButton(dialog)->click(); }
inline void pressEscape(QWidget* dialog) { pressKey(dialog, Qt::Key_Escape); }
inline void closeBox(QWidget* dialog) { dialog->close(); }
