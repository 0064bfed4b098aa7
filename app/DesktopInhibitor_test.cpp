// The inhibitors against a private bus that this test starts, with stand-ins for the desktop's
// screen saver and logind registered by the test itself.
#include "app/DesktopInhibitor.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include <atomic>
#include <thread>

namespace velora {
namespace {

QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "desktop_inhibitor_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// Answers Inhibit with cookie 42 (ScreenSaver) or the read end of a pipe (logind), and
// remembers the calls.
class FakeDesktop : public QDBusVirtualObject {
public:
    FakeDesktop() {
        EXPECT_EQ(pipe(pipe_), 0);
    }
    ~FakeDesktop() override {
        if (pipe_[0] >= 0) close(pipe_[0]);
        close(pipe_[1]);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls << message.interface() + "." + message.member() + " " + message.arguments().value(0).toString();
        if (message.member() == "Inhibit" && message.interface() == "org.freedesktop.ScreenSaver")
            connection.send(message.createReply(QVariant::fromValue(42u)));
        else if (message.member() == "Inhibit")
            connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(pipe_[0]))));
        else
            connection.send(message.createReply());
        return true;
    }
    // Whether anyone still holds the read end handed out: ours is closed first, so the pipe's
    // writer sees an error once the inhibitor's copy is closed too.
    bool SleepLockHeld() {
        if (pipe_[0] >= 0) close(pipe_[0]);
        pipe_[0] = -1;
        pollfd writer{pipe_[1], POLLOUT, 0};
        poll(&writer, 1, 0);
        return !(writer.revents & POLLERR);
    }
    QStringList calls;

private:
    int pipe_[2];
};

class DesktopInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application();
        signal(SIGPIPE, SIG_IGN);
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) GTEST_SKIP() << "no dbus-daemon";
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    // Runs f on a thread of its own while this thread answers the bus, as a making's worker does.
    template <typename F>
    void OnWorkerThread(F f) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            f();
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
    }

    QProcess daemon_;
    QString address_;
};

TEST_F(DesktopInhibitorTest, HoldsTheScreenSaverAndLogindUntilReleased) {
    QDBusConnection service = QDBusConnection::connectToBus(address_, "service");
    ASSERT_TRUE(service.isConnected());
    FakeDesktop desktop;
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/ScreenSaver", &desktop));
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/login1", &desktop));
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(service.registerService("org.freedesktop.login1"));
    // One private bus serves as both the session and the system bus.
    QDBusConnection client = QDBusConnection::connectToBus(address_, "client");

    DesktopInhibitor inhibitor(client, client);
    bool held = false;
    OnWorkerThread([&] { held = inhibitor.Hold("Making a slideshow video"); });
    EXPECT_TRUE(held);
    EXPECT_TRUE(inhibitor.HoldsScreenSaver());
    EXPECT_TRUE(inhibitor.HoldsSleep());
    EXPECT_TRUE(desktop.calls.contains("org.freedesktop.ScreenSaver.Inhibit Velora")) << desktop.calls.join(", ").toStdString();
    EXPECT_TRUE(desktop.calls.contains("org.freedesktop.login1.Manager.Inhibit idle:sleep"))
        << desktop.calls.join(", ").toStdString();
    EXPECT_TRUE(desktop.SleepLockHeld());

    OnWorkerThread([&] { inhibitor.Release(); });
    EXPECT_TRUE(desktop.calls.contains("org.freedesktop.ScreenSaver.UnInhibit 42")) << desktop.calls.join(", ").toStdString();
    EXPECT_FALSE(inhibitor.HoldsScreenSaver());
    EXPECT_FALSE(inhibitor.HoldsSleep());
    EXPECT_FALSE(desktop.SleepLockHeld());
}

TEST_F(DesktopInhibitorTest, ABusWithoutTheServicesOrNoBusAtAllIsQuietlySkipped) {
    QDBusConnection client = QDBusConnection::connectToBus(address_, "client");
    DesktopInhibitor onEmptyBus(client, client);
    EXPECT_FALSE(onEmptyBus.Hold("test"));
    onEmptyBus.Release();

    DesktopInhibitor noBus(QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "none"),
                           QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "none"));
    EXPECT_FALSE(noBus.Hold("test"));
    noBus.Release();
    QDBusConnection::disconnectFromBus("none");
}

}  // namespace
}  // namespace velora
