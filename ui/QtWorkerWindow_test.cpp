// A worker's calls on the window arrive on the GUI thread, in the order they were made, with
// the answers of the questions returned to the worker.
#include "ui/QtWorkerWindow.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velora {
namespace {

// Stands in for the real window. It logs each call with its arguments in arrival order, answers
// the two questions from its public flags, and clears allOnGuiThread if any call runs off the
// application's thread.
class RecordingGui : public MakingWindow {
public:
    void EnableEditingControls(bool enable) override { Record(enable ? "enable" : "disable"); }
    bool OpenOutputFolderChecked() override {
        Record("open?");
        return openChecked;
    }
    bool ShutdownChecked() override {
        Record("shutdown?");
        return shutdownChecked;
    }
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon) override {
        Record("message " + text + " | " + caption);
    }
    void SetProgressPosition(int position) override { Record("position " + std::to_string(position)); }
    void SetProgressText(const std::string& text) override { Record("text " + text); }

    bool openChecked = true;
    bool shutdownChecked = false;
    std::vector<std::string> calls;
    bool allOnGuiThread = true;

private:
    void Record(const std::string& call) {
        calls.push_back(call);
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
    }
};

TEST(QtWorkerWindowTest, WorkerCallsRunOnTheGuiThreadInOrder) {
    QObject context;
    RecordingGui gui;
    QtWorkerWindow window(context, gui);
    // Atomic because the worker writes it while the test thread reads it between event-processing
    // steps.
    std::atomic<bool> done{false};
    // Each starts opposite to gui's answer, so the checks below prove that the worker stored the
    // returned value.
    bool open = false, shutdown = true;
    std::thread worker([&] {
        window.EnableEditingControls(false);
        window.SetProgressPosition(10);
        window.SetProgressText("Preparing image,Please wait ...");
        window.SetProgressPosition(20);
        open = window.OpenOutputFolderChecked();
        window.ShowMessage("Making Finish!", "Info", MessageIcon::Information);
        shutdown = window.ShutdownChecked();
        window.EnableEditingControls(true);
        done = true;
    });
    // qWaitFor keeps processing events on this thread while it waits. Without that, the worker's
    // first waiting call could never run, and done would stay false until the 5000 ms timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    // Joining before the checks makes the worker's writes to open and shutdown visible here.
    worker.join();
    EXPECT_TRUE(open);
    EXPECT_FALSE(shutdown);
    EXPECT_TRUE(gui.allOnGuiThread);
    // Posted progress calls and waited calls interleave in the order they were made, because both
    // kinds pass through the event queue of context's thread.
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"disable", "position 10", "text Preparing image,Please wait ...",
                                                   "position 20", "open?", "message Making Finish! | Info",
                                                   "shutdown?", "enable"}));
}

TEST(QtWorkerWindowTest, CallsFromTheGuiThreadGoStraightThrough) {
    QObject context;
    RecordingGui gui;
    gui.shutdownChecked = true;
    QtWorkerWindow window(context, gui);
    // Made on context's own thread, so both calls run inline and are recorded without any event
    // processing.
    window.SetProgressPosition(30);
    EXPECT_TRUE(window.ShutdownChecked());
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"position 30", "shutdown?"}));
}

TEST(QtWorkerWindowTest, AGoneWindowAnswersNoAndShowsNothing) {
    auto context = std::make_unique<QObject>();
    RecordingGui gui;
    QtWorkerWindow window(*context, gui);
    // Destroying the context clears the QPointer, so Wait and Post return without calling gui.
    context.reset();
    std::thread worker([&] {
        window.ShowMessage("Making Finish!", "Info", MessageIcon::Information);
        // Nothing runs, so Wait leaves checked at its initial false.
        EXPECT_FALSE(window.OpenOutputFolderChecked());
        window.SetProgressText("ignored");
    });
    worker.join();
    // Processes events for 20 ms so that a queued call, had one been made, would reach gui before
    // the check.
    QTest::qWait(20);
    EXPECT_TRUE(gui.calls.empty());
}

}  // namespace
}  // namespace velora
