// The window the batch mode shows: the progress texts and the messages go to the error
// stream, the check boxes are fixed by the command line, and nothing ever asks for a shutdown.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "job/MakingWindow.h"

namespace velora {

class ConsoleWindow : public MakingWindow {
public:
    ConsoleWindow(std::ostream& err, bool openOutputFolder) : err_(err), openOutputFolder_(openOutputFolder) {}

    void EnableEditingControls(bool) override {}
    bool OpenOutputFolderChecked() override { return openOutputFolder_; }
    bool ShutdownChecked() override { return false; }
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void SetProgressPosition(int) override {}
    // Each stage text once, when it changes; the bar's position says nothing on a console.
    void SetProgressText(const std::string& text) override;

    // The messages shown so far, in order.
    std::vector<std::string> Messages() const;

private:
    std::ostream& err_;
    const bool openOutputFolder_;
    mutable std::mutex lock_;
    std::string lastText_;
    std::vector<std::string> messages_;
};

}  // namespace velora
