#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include "qt_test_app.h"
#include "services/single_instance.h"
#include "shell/modules/modules.h"

using namespace tolvek::services;
using Start = SingleInstance::Start;

TEST(HandOverMessage, EncodesAndDecodes) {
    struct Case {
        QString cwd;
        QStringList args;
        QByteArray text;
    } cases[] = {
        {"/home/u", {"/usr/bin/tolvek", "a", "b"}, QByteArray("/home/u|/usr/bin/tolvek|a|b\0", 28)},
        {"", {"tolvek"}, QByteArray("|tolvek\0", 8)},
        {"/tmp/папка", {"x", ""}, QByteArray("/tmp/папка|x|\0", int(sizeof("/tmp/папка|x|")))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_hand_over(c.cwd, c.args), c.text);
        HandOver h = decode_hand_over(c.text);
        EXPECT_EQ(h.cwd, c.cwd);
        EXPECT_EQ(h.args, c.args);
    }
}

TEST(HandOverMessage, DecodesWhatOthersMightSend) {
    struct Case {
        QByteArray data;
        QString cwd;
        QStringList args;
    } cases[] = {
        {QByteArray("/w|a\0junk|z", 11), "/w", {"a"}},  // nothing after the NUL counts
        {"/w|a|b", "/w", {"a", "b"}},                    // a missing NUL loses nothing
        {"/w|\xff\xfe|b", "/w", {QString(2, QChar(0xFFFD)), "b"}},
        {"/\xc3|b", QString("/") + QChar(0xFFFD), {"b"}},  // a cut sequence
        {"", "", {}},
    };
    for (const auto& c : cases) {
        HandOver h = decode_hand_over(c.data);
        EXPECT_EQ(h.cwd, c.cwd) << c.data.toStdString();
        EXPECT_EQ(h.args, c.args) << c.data.toStdString();
    }
}

namespace {

struct Guard : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override { qt_test_app(); }

    // Runs a second start on its own thread while this thread serves the first one.
    Start second_start(const QStringList& args, const QString& cwd, std::function<void()> while_waiting = {}) {
        std::atomic<bool> done{false};
        Start result{};
        std::thread t([&] {
            SingleInstance other(dir.path(), "org.tolvek.test", nullptr);
            result = other.start(args, cwd);
            done = true;
        });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (while_waiting) while_waiting();
        }
        t.join();
        return result;
    }
};

}  // namespace

TEST_F(Guard, SecondStartHandsOverAndWaitsForTheCallback) {
    QStringList got_args;
    QString got_cwd;
    SingleInstance first(dir.path(), "org.tolvek.test", [&](const QStringList& args, const QString& cwd) {
        got_args = args;
        got_cwd = cwd;
    });
    ASSERT_EQ(first.start({"tolvek"}, "/"), Start::First);
    EXPECT_TRUE(QFile::exists(dir.filePath("org.tolvek.test-sim")));
    EXPECT_TRUE(QFile::exists(dir.filePath("org.tolvek.test-sic")));

    // the second start returns only after the callback ran: check from its own thread
    std::atomic<bool> done{false}, seen_before_return{false};
    std::thread t([&] {
        SingleInstance other(dir.path(), "org.tolvek.test", nullptr);
        auto r = other.start({"/opt/tolvek", "a", "b"}, "/home/someone");
        seen_before_return = r == Start::HandedOver && got_cwd == "/home/someone";
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.join();
    EXPECT_TRUE(seen_before_return);
    EXPECT_EQ(got_args, (QStringList{"/opt/tolvek", "a", "b"}));
}

TEST_F(Guard, AStaleLockLetsTheNextStartRun) {
    // an instance that died without unlocking
    pid_t child = fork();
    if (child == 0) {
        QLockFile lock(dir.filePath("org.tolvek.test-sim"));
        lock.setStaleLockTime(0);
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFile::exists(dir.filePath("org.tolvek.test-sim")));
    QFile(dir.filePath("org.tolvek.test-sic")).open(QIODevice::WriteOnly);  // its socket file, dead too

    int calls = 0;
    SingleInstance next(dir.path(), "org.tolvek.test", [&](auto&&...) { ++calls; });
    EXPECT_EQ(next.start({"tolvek"}, "/"), Start::First);
    // and it really listens in place of the dead one
    EXPECT_EQ(second_start({"tolvek", "x"}, "/"), Start::HandedOver);
    EXPECT_EQ(calls, 1);
}

TEST_F(Guard, ALiveLockWithNobodyListeningIsAnOrdinaryStart) {
    QLockFile held(dir.filePath("org.tolvek.test-sim"));
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    int calls = 0;
    SingleInstance start(dir.path(), "org.tolvek.test", [&](auto&&...) { ++calls; });
    EXPECT_EQ(start.start({"tolvek"}, "/"), Start::Ordinary);
    // the ordinary start answers later starts, so they do not open a third window
    EXPECT_EQ(second_start({"tolvek"}, "/"), Start::HandedOver);
    EXPECT_EQ(calls, 1);
}

TEST_F(Guard, OtherMessagesAreAnsweredAndIgnored) {
    int calls = 0;
    SingleInstance first(dir.path(), "org.tolvek.test", [&](auto&&...) { ++calls; });
    ASSERT_EQ(first.start({"tolvek"}, "/"), Start::First);
    std::atomic<int> answered{-1};
    std::thread t([&] {
        QLocalSocket s;
        s.connectToServer(first.socket_path());
        s.waitForConnected(2000);
        s.write(frame(7, "x|y"));
        s.waitForBytesWritten(2000);
        answered = s.waitForReadyRead(10000) ? int(s.read(1).size()) : 0;
    });
    while (answered < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(Guard, ARelaunchWaitsForItsPredecessorInsteadOfHandingOver) {
    int calls = 0;
    auto first = std::make_unique<SingleInstance>(dir.path(), "org.tolvek.test", [&](auto&&...) { ++calls; });
    ASSERT_EQ(first->start({"tolvek"}, "/"), Start::First);
    qputenv(tolvek::shell::modules::kRelaunchEnv, QByteArray::number(qint64(::getpid())));
    Start r = Start::Ordinary;
    std::atomic<bool> started{false}, done{false};
    std::thread t([&] {
        SingleInstance next(dir.path(), "org.tolvek.test", nullptr);
        started = true;
        r = next.start({"tolvek"}, "/");
        done = true;
    });
    while (!started) std::this_thread::yield();
    // while the predecessor still runs and serves, the replacement neither hands over nor starts
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(done);
    EXPECT_EQ(calls, 0);
    first.reset();  // the predecessor exits
    t.join();
    EXPECT_EQ(r, Start::First);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(qEnvironmentVariableIsSet(tolvek::shell::modules::kRelaunchEnv));
}
