// What the making and preview workers need from the window, and nothing more. The Qt window
// answers each call on its GUI thread (it posts them there); the batch mode answers them on a
// console. Every call comes from a worker or animation thread.
#pragma once

#include <string>

namespace velora {

enum class MessageIcon { Error, Information };

class MakingWindow {
public:
    virtual ~MakingWindow() = default;

    // Add, Up, Down, Clear, Remove, Settings, Exit, the two browse buttons, Make and Preview.
    virtual void EnableEditingControls(bool enable) = 0;
    // "Open Output Directory after finished".
    virtual bool OpenOutputFolderChecked() = 0;
    // "Shutdown PC after finished".
    virtual bool ShutdownChecked() = 0;
    // A message box owned by the window; returns when the user has closed it.
    virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // The progress bar: position 0..100 and the text drawn over it.
    virtual void SetProgressPosition(int position) = 0;
    virtual void SetProgressText(const std::string& text) = 0;
    // A reading of the making's real progress (not the animation): the position and the text
    // that goes with it. A console draws these as its bar; a window sets both.
    virtual void ShowMakingProgress(int position, const std::string& text) {
        SetProgressPosition(position);
        SetProgressText(text);
    }
};

}  // namespace velora
