// The window as the making and preview workers see it. Widgets may only be touched on the GUI
// thread, so every call is handed to the thread of `context` and answered there by `gui`:
// questions (the check boxes), message boxes and the enabling of controls wait for the GUI
// thread; the progress bar's position and text are only posted, in order. A call made on the
// GUI thread itself goes straight through.
//
// Whoever waits on the GUI thread for a worker must keep processing events meanwhile (see
// CVeloraDlg::WaitForWorker), or a waiting worker and the waiting GUI thread block each other.
#pragma once

#include <QObject>
#include <QPointer>

#include "job/MakingWindow.h"

namespace velora {

class QtWorkerWindow : public MakingWindow {
public:
    // gui is called on context's thread only and must live as long as context.
    QtWorkerWindow(QObject& context, MakingWindow& gui) : context_(&context), gui_(gui) {}

    void EnableEditingControls(bool enable) override;
    bool OpenOutputFolderChecked() override;
    bool ShutdownChecked() override;
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void SetProgressPosition(int position) override;
    void SetProgressText(const std::string& text) override;

private:
    bool OnGuiThread() const;
    // Runs call on the GUI thread and returns when it has run (false when the context is gone).
    template <typename Call>
    void Wait(Call call);
    template <typename Call>
    void Post(Call call);

    QPointer<QObject> context_;
    MakingWindow& gui_;
};

}  // namespace velora
