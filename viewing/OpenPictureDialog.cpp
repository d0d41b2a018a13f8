/*
 * Turns one packed filter string into Qt name filters and runs the Open dialog with them.
 * openDialogNameFilters splits the text into description and pattern pairs, configureOpenDialog
 * applies the result to a dialog, and chooseFile shows that dialog modally and hands back one path
 * or nothing.
 */
#include "viewing/OpenPictureDialog.h"

#include "toolkit/DialogControls.h"

#include <QFileDialog>

namespace {

const char kFilterText[] =
    "Image Files (*.bmp;*.gif;*.jpg;*.jp2;*.jpc;*.j2k;*.pbm;*.pcx;*.pgm;*.pgx;*.png;*.pnm;*.ppm;*.ras;*.tga;*.tif)|"
    "*.bmp;*.gif;*.jpg;*.jp2;*.jpc;*.j2k;*.pbm;*.pcx;*.pgm;*.pgx;*.png;*.pnm;*.ppm;*.ras;*.tga;*.tif|"
    "Bitmap Images (*.bmp)|*.bmp|GIF Images (*.gif)|*.gif|JPEG Images (*.jpg)|*.jpg|"
    "JPEG2000 Images (*.jp2;*.jpc;*.j2k)|*.jp2;*.jpc;*.j2k|PCX Images (*.pcx)|*.pcx|PGX Images (*.pgx)|*.pgx|"
    "PNG Images (*.png)|*.png|PNM Images (*.pbm;*.pgm;*.pnm;*.ppm)|*.pbm;*.pgm;*.pnm;*.ppm|"
    "RAS Images (*.ras)|*.ras|TGA Images (*.tga)|*.tga|TIFF Images (*.tif)|*.tif|All Files (*.*)|*.*||";

// The description without its parenthesised pattern list.
QString bareDescription(const QString& description)
{
    // Searching from the end cuts only the last parenthesis: "GIF Images (*.gif)" becomes "GIF
    // Images".
    const qsizetype open = description.lastIndexOf(QStringLiteral(" ("));
    return open < 0 ? description : description.left(open);
}

// "*.*" means every file on the old platform; here it would need a dot.
QString qtPattern(const QString& pattern)
{
    return pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern;
}

} // namespace

QStringList openDialogNameFilters()
{
    const QStringList parts = QString::fromLatin1(kFilterText).split(u'|');
    QStringList filters;
    // The text ends in "||", so the split leaves empty parts at the end; the first empty
    // description stops the loop, and i + 1 keeps the pattern lookup in range.
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';'))
            patterns << qtPattern(pattern);
        filters << bareDescription(parts[i]) + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

void configureOpenDialog(QFileDialog& dialog, const QString& initialFolder)
{
    // Set before the other properties, since Qt wants this option settled before the dialog is
    // configured.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(openDialogNameFilters());
    dialog.selectNameFilter(openDialogNameFilters().constFirst());
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
    ShowFocusFromStart(&dialog);
}

std::optional<QString> DialogPictureFileChooser::chooseFile(QWidget* owner, const QString& initialFolder)
{
    QFileDialog dialog(owner);
    configureOpenDialog(dialog, initialFolder);
    // Accepting without a selection counts as cancelling, which also keeps constFirst off an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
