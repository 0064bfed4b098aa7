// The application: prepares the process (program folder, debug log, options, skin), runs the
// main window modally and, once it has closed, releases everything in reverse. No message loop
// runs after the window: when it closes, the program ends.
#pragma once

#include <functional>
#include <string>

#include "ui/CVeloraDlg.h"

namespace velora {

struct AppEnvironment {
    std::string programFolder;   // ends in '/'; empty: the executable's folder
    DialogEnvironment dialog;    // the window's replaceable pieces (its program folder is set here)
    // Called once the window runs modally, so tests can drive it; null in the program.
    std::function<void(CVeloraDlg&)> whenShown;
};

class CVeloraApp {
public:
    explicit CVeloraApp(AppEnvironment environment = {});

    // Start-up, then the window until it closes. Returns false: no message loop is to follow.
    bool InitInstance();
    // Releases the skin and closes the debug log. Returns the process's exit code.
    int ExitInstance();

    const std::string& ProgramFolder() const { return programFolder_; }
    // How the window ended (QDialog::Accepted after Exit), -1 before it ran.
    int DialogResult() const { return dialogResult_; }

private:
    AppEnvironment environment_;
    std::string programFolder_;
    int dialogResult_ = -1;
};

// The process-wide program folder: copied into target, result 1; 0 when the folder is still
// unknown or target is null.
int GetProgramFolder(std::string* target);

}  // namespace velora
