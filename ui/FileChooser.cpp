/*
 * Turns classic pipe-separated filter text into Qt name filters and opens the platform's standard
 * file and folder dialogs through QFileDialog. Picture, music and folder choosers take the
 * caller's filter or title, while both project choosers share one fixed filter. Every method is
 * virtual and returns whatever the dialog returns, so a replacement chooser can answer without
 * showing anything.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>

namespace velora {

QString QtNameFilters(const QString& classicFilter) {
    const QStringList pieces = classicFilter.split('|');
    QStringList filters;
    // Pieces are taken in label/pattern pairs, and an unpaired last piece is dropped. For example,
    // "Pictures|*.jpg||" splits into four pieces, and the second pair has an empty label, so it is
    // skipped.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        const QString label = pieces[i].trimmed();
        QString pattern = pieces[i + 1].trimmed();
        if (label.isEmpty()) continue;
        // Qt's "*.*" would miss names without a dot, so it is widened to "*".
        if (pattern == "*.*") pattern = "*";
        // Qt reads the patterns from the parentheses of the label; a label that shows a
        // different pattern (or none) gets the real one appended.
        const bool labelShowsPattern = label.endsWith('(' + pattern + ')');
        // For example, label "Images (*.png)" with pattern "*.jpg" becomes "Images (*.jpg)", and
        // "All (*.*)" with "*.*" becomes "All (*)".
        filters << (labelShowsPattern ? label : label.section('(', 0, 0).trimmed() + " (" + pattern + ')');
    }
    return filters.join(";;");
}

QStringList FileChooser::ChoosePictures(QWidget* parent, const QString& classicFilter) {
    return QFileDialog::getOpenFileNames(parent, QString(), QString(), QtNameFilters(classicFilter));
}

QString FileChooser::ChooseMusic(QWidget* parent, const QString& classicFilter) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QtNameFilters(classicFilter));
}

QString FileChooser::ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

namespace {
// This is already in Qt form, so it bypasses QtNameFilters.
constexpr const char* kProjectFilter = "Velora projects (*.velora);;All Files (*)";
}

QString FileChooser::ChooseProjectToOpen(QWidget* parent, const QString& start) {
    return QFileDialog::getOpenFileName(parent, "Open Project", start, kProjectFilter);
}

QString FileChooser::ChooseProjectToSave(QWidget* parent, const QString& start) {
    return QFileDialog::getSaveFileName(parent, "Save Project As", start, kProjectFilter);
}

}  // namespace velora
