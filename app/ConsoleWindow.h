// The window the batch mode shows: the progress and the messages go to the error stream, the
// check boxes are fixed by the command line, and nothing ever asks for a shutdown.
//
// The making's progress is a one-line bar redrawn in place when the stream is a terminal
// ("[#########           ]  45 percent complete... 1:05 left"), and plain lines otherwise, one
// each time another tenth is done, so that a log file stays short and readable.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "job/MakingWindow.h"

namespace velora {

class ConsoleWindow : public MakingWindow {
public:
    ConsoleWindow(std::ostream& err, bool openOutputFolder, bool terminal = false)
        : err_(err), openOutputFolder_(openOutputFolder), terminal_(terminal) {}

    void EnableEditingControls(bool) override {}
    bool OpenOutputFolderChecked() override { return openOutputFolder_; }
    bool ShutdownChecked() override { return false; }
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    // The animation's moving position says nothing on a console.
    void SetProgressPosition(int) override {}
    // Each stage text once, when it changes.
    void SetProgressText(const std::string& text) override;
    void ShowMakingProgress(int position, const std::string& text) override;

    // The messages shown so far, in order.
    std::vector<std::string> Messages() const;

private:
    // Ends a bar line in progress, so that the next text starts on a line of its own.
    void EndBarLine();

    std::ostream& err_;
    const bool openOutputFolder_;
    const bool terminal_;
    mutable std::mutex lock_;
    std::string lastText_;
    std::vector<std::string> messages_;
    size_t barLength_ = 0;    // of the bar line being redrawn; 0: none
    int lastTenth_ = -1;      // of the last plain progress line
};

}  // namespace velora
