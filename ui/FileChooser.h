// The platform's standard file and folder dialogs, as the window asks for them. Tests replace
// the whole chooser, so every command can be driven without a dialog on screen.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace velora {

// A filter text of the classic form "Label|pattern|Label|pattern||" as Qt's name filters
// "Label;;Label": each label keeps its own text, and "*.*" means every file, whether or not
// its name has a dot.
QString QtNameFilters(const QString& classicFilter);

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Several existing files; empty when the user cancelled.
    virtual QStringList ChoosePictures(QWidget* parent, const QString& classicFilter);
    // One existing file; empty when the user cancelled.
    virtual QString ChooseMusic(QWidget* parent, const QString& classicFilter);
    // A folder, starting at `start`; empty when the user cancelled.
    virtual QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);
    // A project file to open, or the name to save one under (starting at `start`); empty when
    // the user cancelled.
    virtual QString ChooseProjectToOpen(QWidget* parent, const QString& start);
    virtual QString ChooseProjectToSave(QWidget* parent, const QString& start);
};

}  // namespace velora
