/*
 * Tests a single-instance guard and its wire format: a hand-over message is the working directory
 * and each argument joined by '|' and ended by a NUL, and each message is framed by a tag and a
 * length. The Guard cases put a lock file ("-sim") and a socket ("-sic") in a fresh temporary
 * directory. The test thread serves the first instance by pumping the Qt event loop, while a
 * second instance or a raw socket peer runs on another thread, because a second start blocks until
 * it is answered. Stale locks, a held lock with no listener, unknown or oversized frames and a
 * relaunch that waits for its predecessor are each covered.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "qt_test_app.h"
#include "services/single_instance.h"
#include "shell/modules/modules.h"

using namespace tolvek::services;
using Start = SingleInstance::Start;
using Args = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Takes an explicit length, so embedded NULs are kept where a plain C string would end.
std::string bytes(const char* s, std::size_t n) { return std::string(s, n); }

struct TempDir {
    fs::path path;
    // mkdtemp fills in the XXXXXX part with a unique name and creates the directory; the
    // destructor removes it with its contents.
    TempDir() {
        std::string t = (fs::temp_directory_path() / "tolvek-guard-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// A peer that speaks to the guard's socket by hand: sends `data`, then returns what came back
// before the guard closed the connection (or after 10 s).
std::string talk(const std::string& socket_path, const std::string& data) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy stops one byte short, so the zeroed last byte of sun_path always ends the path.
    std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
    std::string got;
    // MSG_NOSIGNAL makes a peer that already closed return an error, not raise SIGPIPE.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, data.data(), data.size(), MSG_NOSIGNAL) == ssize_t(data.size())) {
        // The receive timeout bounds each recv call, so a guard that never closes still lets talk
        // return.
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char c;
        while (::recv(fd, &c, 1, 0) == 1) got += c;
    }
    ::close(fd);
    return got;
}

}  // namespace

// Each case encodes and then decodes back to its input. "/home/u|/usr/bin/tolvek|a|b" is 27 bytes
// plus the final NUL, giving 28; an empty cwd still leaves its '|', and an empty last argument
// leaves a trailing '|'.
TEST(HandOverMessage, EncodesAndDecodes) {
    struct Case {
        std::string cwd;
        Args args;
        std::string text;
    } cases[] = {
        {"/home/u", {"/usr/bin/tolvek", "a", "b"}, bytes("/home/u|/usr/bin/tolvek|a|b\0", 28)},
        {"", {"tolvek"}, bytes("|tolvek\0", 8)},
        {"/tmp/папка", {"x", ""}, bytes("/tmp/папка|x|\0", sizeof("/tmp/папка|x|"))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_hand_over(c.cwd, c.args), c.text);
        HandOver h = decode_hand_over(c.text);
        EXPECT_EQ(h.cwd, c.cwd);
        EXPECT_EQ(h.args, c.args);
    }
}

// Decoding stops at the first NUL and also works without one. Each invalid byte becomes U+FFFD, a
// cut-off multi-byte sequence becomes a single U+FFFD, and empty input gives an empty cwd and no
// arguments.
TEST(HandOverMessage, DecodesWhatOthersMightSend) {
    struct Case {
        std::string data;
        std::string cwd;
        Args args;
    } cases[] = {
        {bytes("/w|a\0junk|z", 11), "/w", {"a"}},  // nothing after the NUL counts
        {"/w|a|b", "/w", {"a", "b"}},               // a missing NUL loses nothing
        {"/w|\xff\xfe|b", "/w", {"\uFFFD\uFFFD", "b"}},
        {"/\xc3|b", "/\uFFFD", {"b"}},  // a cut sequence
        {"", "", {}},
    };
    for (const auto& c : cases) {
        HandOver h = decode_hand_over(c.data);
        EXPECT_EQ(h.cwd, c.cwd) << c.data;
        EXPECT_EQ(h.args, c.args) << c.data;
    }
    // what we send is UTF-8 whatever the arguments held
    EXPECT_EQ(encode_hand_over("/w", {"a\xff"}), bytes("/w|a\uFFFD\0", sizeof("/w|a\uFFFD")));
}

// The tag comes first, then the payload length, each as four little-endian bytes: tag 0x01020304
// gives 04 03 02 01, and the two-byte payload "ab" gives 02 00 00 00.
TEST(HandOverMessage, FramesTagAndLengthLittleEndian) {
    EXPECT_EQ(frame(kHandOverTag, "ab"), bytes("\x06\x06\0\0\x02\0\0\0ab", 10));
    EXPECT_EQ(frame(0x01020304, ""), bytes("\x04\x03\x02\x01\0\0\0\0", 8));
}

namespace {

struct Guard : ::testing::Test {
    TempDir dir;
    // Makes sure a Qt application exists, so the processEvents calls below can run the guard's
    // socket handling.
    void SetUp() override { qt_test_app(); }

    // Runs a second start on its own thread while this thread serves the first one.
    Start second_start(const Args& args, const std::string& cwd, std::function<void()> while_waiting = {}) {
        // The flag is atomic because the worker thread sets it while this thread polls it.
        std::atomic<bool> done{false};
        Start result{};
        std::thread t([&] {
            // The second instance has no callback; only the first one's callback counts
            // hand-overs.
            SingleInstance other(dir.path, "org.tolvek.test", nullptr);
            result = other.start(args, cwd);
            done = true;
        });
        // The first instance only accepts and answers while events are pumped here, so the second
        // start on the other thread can return.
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
    Args got_args;
    std::string got_cwd;
    SingleInstance first(dir.path, "org.tolvek.test", [&](const Args& args, const std::string& cwd) {
        got_args = args;
        got_cwd = cwd;
    });
    // The first start creates both the lock file and a listening socket in the directory.
    ASSERT_EQ(first.start({"tolvek"}, "/"), Start::First);
    EXPECT_TRUE(fs::exists(dir.file("org.tolvek.test-sim")));
    EXPECT_TRUE(fs::is_socket(dir.file("org.tolvek.test-sic")));

    // the second start returns only after the callback ran: check from its own thread
    std::atomic<bool> done{false}, seen_before_return{false};
    // The callback runs on this thread while it pumps events, so seeing the new cwd before start
    // returns shows that the answer comes after the callback.
    std::thread t([&] {
        SingleInstance other(dir.path, "org.tolvek.test", nullptr);
        auto r = other.start({"/opt/tolvek", "a", "b"}, "/home/someone");
        seen_before_return = r == Start::HandedOver && got_cwd == "/home/someone";
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.join();
    EXPECT_TRUE(seen_before_return);
    EXPECT_EQ(got_args, (Args{"/opt/tolvek", "a", "b"}));
}

TEST_F(Guard, AStaleLockLetsTheNextStartRun) {
    // an instance that died without unlocking
    pid_t child = fork();
    // The child takes the lock and exits without unlocking, which leaves the lock file on disk
    // (checked below).
    if (child == 0) {
        LockFile lock(dir.file("org.tolvek.test-sim"));
        _exit(lock.try_lock(0) ? 0 : 1);  // no unlock: the process just ends
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Exit status 0 means the child did get the lock.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(fs::exists(dir.file("org.tolvek.test-sim")));
    std::ofstream(dir.file("org.tolvek.test-sic")) << "";  // its socket file, dead too

    int calls = 0;
    SingleInstance next(dir.path, "org.tolvek.test", [&](auto&&...) { ++calls; });
    // Despite the leftover lock and socket files, the next start becomes the first instance.
    EXPECT_EQ(next.start({"tolvek"}, "/"), Start::First);
    // and it really listens in place of the dead one
    EXPECT_EQ(second_start({"tolvek", "x"}, "/"), Start::HandedOver);
    EXPECT_EQ(calls, 1);
}

TEST_F(Guard, ALiveLockWithNobodyListeningIsAnOrdinaryStart) {
    // This process holds the lock, but nothing listens on the socket path.
    LockFile held(dir.file("org.tolvek.test-sim"));
    ASSERT_TRUE(held.try_lock(0));
    int calls = 0;
    SingleInstance start(dir.path, "org.tolvek.test", [&](auto&&...) { ++calls; });
    // Without a listener to hand over to, the start is Ordinary, not First.
    EXPECT_EQ(start.start({"tolvek"}, "/"), Start::Ordinary);
    // the ordinary start answers later starts, so they do not open a third window
    EXPECT_EQ(second_start({"tolvek"}, "/"), Start::HandedOver);
    EXPECT_EQ(calls, 1);
}

TEST_F(Guard, OtherMessagesAreAnsweredAndBrokenOnesDropped) {
    int calls = 0;
    SingleInstance first(dir.path, "org.tolvek.test", [&](auto&&...) { ++calls; });
    ASSERT_EQ(first.start({"tolvek"}, "/"), Start::First);
    std::string too_long = frame(kHandOverTag, "");
    // Bytes 4 to 6 set to 0x7f with byte 7 still zero give an announced length of 0x007f7f7f, or
    // 8355711.
    too_long[4] = too_long[5] = too_long[6] = '\x7f';  // a length far above any command line
    struct Case {
        const char* what;
        std::string data;
        std::string answer;
    } cases[] = {
        {"another tag", frame(7, "x|y"), "\x06"},
        {"an announced length above the cap", too_long, ""},
        {"the hand-over itself", frame(kHandOverTag, "/w|tolvek|z"), "\x06"},
    };
    // Each case uses its own connection on a thread, while this thread pumps events so the guard
    // can reply.
    for (const auto& c : cases) {
        std::atomic<bool> done{false};
        std::string got;
        std::thread t([&] {
            got = talk(first.socket_path(), c.data);
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        t.join();
        EXPECT_EQ(got, c.answer) << c.what;
    }
    // The other tag and the oversized frame never reached the callback.
    EXPECT_EQ(calls, 1);  // the hand-over only
    // and the guard still serves
    EXPECT_EQ(second_start({"tolvek"}, "/"), Start::HandedOver);
    EXPECT_EQ(calls, 2);
}

TEST_F(Guard, ARelaunchWaitsForItsPredecessorInsteadOfHandingOver) {
    int calls = 0;
    auto first = std::make_unique<SingleInstance>(dir.path, "org.tolvek.test", [&](auto&&...) { ++calls; });
    ASSERT_EQ(first->start({"tolvek"}, "/"), Start::First);
    ::setenv(tolvek::shell::modules::kRelaunchEnv, std::to_string(::getpid()).c_str(), 1);
    Start r = Start::Ordinary;
    std::atomic<bool> started{false}, done{false};
    std::thread t([&] {
        SingleInstance next(dir.path, "org.tolvek.test", nullptr);
        started = true;
        r = next.start({"tolvek"}, "/");
        done = true;
    });
    while (!started) std::this_thread::yield();
    // while the predecessor still runs and serves, the replacement neither hands over nor starts
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(done);
    EXPECT_EQ(calls, 0);
    // Destroying the first instance lets the waiting start finish as First, without any hand-over.
    first.reset();  // the predecessor exits
    t.join();
    EXPECT_EQ(r, Start::First);
    EXPECT_EQ(calls, 0);
    // The relaunch start removes the variable from the environment.
    EXPECT_EQ(std::getenv(tolvek::shell::modules::kRelaunchEnv), nullptr);
}
