#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;

// The Open dialog's filter: the old "description|patterns|..." text turned
// into Qt's "description (pattern pattern ...)" entries, thirteen in all.
QStringList openDialogNameFilters();

// Prepares a dialog to choose one existing picture file, with the filters,
// the first one selected, and initialFolder when it is not empty; its focus
// shows from the start.
void configureOpenDialog(QFileDialog& dialog, const QString& initialFolder);

// Asks the user for a picture file; a seam so tests can answer instead.
class PictureFileChooser {
public:
    virtual ~PictureFileChooser() = default;
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseFile(QWidget* owner, const QString& initialFolder) = 0;
};

// The real chooser: Qt's own file dialog, which matches patterns regardless
// of letter case (a native dialog might not).
class DialogPictureFileChooser : public PictureFileChooser {
public:
    std::optional<QString> chooseFile(QWidget* owner, const QString& initialFolder) override;
};
