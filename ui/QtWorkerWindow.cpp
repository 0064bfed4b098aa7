/*
 * Forwards each MakingWindow call to gui_ on the thread that owns context_. Wait blocks until the
 * call has run there, so answers written through references and arguments passed by reference stay
 * valid. Post queues the call and returns at once. A call made on that thread runs inline, and a
 * destroyed context drops the call.
 */
#include "ui/QtWorkerWindow.h"

#include <QMetaObject>
#include <QThread>

namespace velora {

bool QtWorkerWindow::OnGuiThread() const { return context_ && QThread::currentThread() == context_->thread(); }

template <typename Call>
void QtWorkerWindow::Wait(Call call) {
    if (!context_) return;
    if (OnGuiThread()) {
        call();
        return;
    }
    // A BlockingQueuedConnection made from the receiver's own thread would deadlock, which is why
    // the same-thread case has already returned above.
    QMetaObject::invokeMethod(context_.data(), call, Qt::BlockingQueuedConnection);
}

template <typename Call>
void QtWorkerWindow::Post(Call call) {
    if (!context_) return;
    if (OnGuiThread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(context_.data(), call, Qt::QueuedConnection);
}

void QtWorkerWindow::EnableEditingControls(bool enable) {
    Wait([this, enable] { gui_.EnableEditingControls(enable); });
}

bool QtWorkerWindow::OpenOutputFolderChecked() {
    bool checked = false;
    Wait([this, &checked] { checked = gui_.OpenOutputFolderChecked(); });
    return checked;
}

bool QtWorkerWindow::ShutdownChecked() {
    bool checked = false;
    Wait([this, &checked] { checked = gui_.ShutdownChecked(); });
    return checked;
}

void QtWorkerWindow::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    Wait([this, &text, &caption, icon] { gui_.ShowMessage(text, caption, icon); });
}

void QtWorkerWindow::SetProgressPosition(int position) {
    Post([this, position] { gui_.SetProgressPosition(position); });
}

void QtWorkerWindow::SetProgressText(const std::string& text) {
    // text is captured by value because Post returns before the call runs, so a reference to the
    // caller's string could dangle.
    Post([this, text] { gui_.SetProgressText(text); });
}

}  // namespace velora
