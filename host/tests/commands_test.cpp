/*
 * Tests the command dispatcher and the commands it runs: name and argument checks, which work goes
 * to the pool, to long-running threads or to the main thread, file writes, folder-size walks and
 * the device-name fallback. A fake host queues every task instead of running it. Each test drains
 * the queues in the order it wants, then checks that each call was answered exactly once with the
 * expected value. Real files are made under temporary folders that are removed on destruction.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "commands.h"

namespace fs = std::filesystem;
using namespace tolvek::commands;
using json = nlohmann::json;

namespace {

// The system's message for an errno code, which is the text the commands are expected to answer
// with when a system call fails.
std::string os_error(int e) { return std::system_category().message(e); }

// A worker pool (and a main thread) that runs nothing until told, so tests decide the order of
// the answers. Long tasks queue apart, as on their own threads.
struct QueuedHost : CommandHost {
    // Pool tasks, long-running tasks and main-thread work are kept in separate queues. A test can
    // then see where the dispatcher put each piece of work and run the queues in any order.
    std::deque<std::function<void()>> tasks;
    std::deque<std::function<void()>> long_tasks;
    std::deque<std::function<void()>> main_thread;
    std::vector<std::pair<std::string, std::string>> opened;
    void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void spawn_long(std::function<void()> task) override { long_tasks.push_back(std::move(task)); }
    // Queues the window's creation as main-thread work. The label `taken` acts as a label already
    // in use: it answers with an error and records no window.
    void open_window(const std::string& label, const std::string& url, Opened done) override {
        main_thread.push_back([this, label, url, done] {
            if (label == "taken") return done(std::string("a window with label `taken` already exists"));
            opened.emplace_back(label, url);
            done(std::nullopt);
        });
    }
    // Pops each task before running it, so a task that queues more work on the same deque also
    // runs before drain returns.
    static void drain(std::deque<std::function<void()>>& q) {
        while (!q.empty()) {
            auto t = std::move(q.front());
            q.pop_front();
            t();
        }
    }
    // Main-thread work runs last, after anything the pool and long tasks have queued there.
    void run_all() {
        drain(tasks);
        drain(long_tasks);
        drain(main_thread);
    }
};

// Records every answer; count lets a test check that a call was answered exactly once.
struct Answer {
    int count = 0;
    bool ok = false;
    json value;
};

tolvek::shell::Call make_call(std::string name, json args, Answer& answer) {
    tolvek::shell::Call call;
    call.cmd = std::move(name);
    call.args = std::move(args);
    call.window_label = "main";
    // The responder captures answer by reference, so the Answer must outlive every queued task
    // that may still reply.
    call.responder = tolvek::shell::Responder([&answer](bool ok, json v) {
        ++answer.count;
        answer.ok = ok;
        answer.value = std::move(v);
    });
    return call;
}

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "tolvek-commands-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder, giving each test its own
        // unique directory.
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        // Adds owner permissions back on the folder itself in case a test changed them. Failures
        // go to ec, so the destructor never throws.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& s) const { return path_ / s; }

private:
    fs::path path_;
};

void write_file(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void sparse_file(const fs::path& p, std::uint64_t size) {
    // ftruncate sets the file's length without writing any data, so files of several gibibytes are
    // made without writing their bytes.
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << std::strerror(errno);
    ::close(fd);
}

}  // namespace

// ---- the dispatcher ------------------------------------------------------------------------

struct DispatchCase {
    const char* what;
    const char* name;
    const char* args;  // JSON text
    bool ok;
    const char* value;  // JSON text of the answer
};

// Lets gtest print a failing case as its command name and argument text.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name << " " << c.args; }

class Dispatch : public testing::TestWithParam<DispatchCase> {};

// Each case is dispatched and the fake host is fully drained. The responder must then have been
// called once, with the expected flag and JSON value.
TEST_P(Dispatch, AnswersOnceWithTheExpectedValue) {
    const auto& c = GetParam();
    auto host = std::make_shared<QueuedHost>();
    Answer answer;
    dispatch_command(host, make_call(c.name, json::parse(c.args), answer));
    host->run_all();
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.ok, c.ok);
    EXPECT_EQ(answer.value, json::parse(c.value));
}

// Names must match byte for byte: a case difference, a trailing blank, a prefix or a same-length
// near miss all fail, echoing the name as given. Arguments are read in parameter order and the
// first bad one is named. A missing key and a non-object argument give the same text, while null
// counts as a wrong type. open_window checks both argument types before it parses the address.
INSTANTIATE_TEST_SUITE_P(
    Rejections, Dispatch,
    testing::Values(
        DispatchCase{"letter case differs", "Open_window", R"({"url":"https://a.b","label":"x"})", false,
                     R"("command Open_window not found")"},
        DispatchCase{"trailing blank kept in the text", "get_device_name ", "{}", false,
                     R"("command get_device_name  not found")"},
        DispatchCase{"prefix of a command", "get_folder", "{}", false, R"("command get_folder not found")"},
        DispatchCase{"same length, other bytes", "get_folder_sizf", "{}", false, R"("command get_folder_sizf not found")"},
        DispatchCase{"empty name", "", "{}", false, R"("command  not found")"},
        DispatchCase{"plug-in names are not ours", "plugin:autostart|enable", "{}", false,
                     R"("command plugin:autostart|enable not found")"},
        DispatchCase{"missing key", "get_folder_size", "{}", false,
                     R"("invalid args `path` for command `get_folder_size`: command get_folder_size missing required key path")"},
        DispatchCase{"arguments not an object", "set_icon_counter", R"(["33"])", false,
                     R"("invalid args `count` for command `set_icon_counter`: command set_icon_counter missing required key count")"},
        DispatchCase{"number for a string", "set_icon_counter", R"({"count":33})", false,
                     R"("invalid args `count` for command `set_icon_counter`: type must be string, but is number")"},
        DispatchCase{"null is a wrong type, not an absent key", "set_icon_counter", R"({"count":null})", false,
                     R"("invalid args `count` for command `set_icon_counter`: type must be string, but is null")"},
        DispatchCase{"object for a string", "get_folder_size", R"({"path":{"p":"/"}})", false,
                     R"("invalid args `path` for command `get_folder_size`: type must be string, but is object")"},
        DispatchCase{"first parameter decides though the second is missing too", "write_data_to_file", "{}", false,
                     R"("invalid args `path` for command `write_data_to_file`: command write_data_to_file missing required key path")"},
        DispatchCase{"bad first parameter beats a missing second", "write_data_to_file", R"({"path":true})", false,
                     R"("invalid args `path` for command `write_data_to_file`: type must be string, but is boolean")"},
        DispatchCase{"url is read before label", "open_window", R"({"label":5})", false,
                     R"("invalid args `url` for command `open_window`: command open_window missing required key url")"},
        DispatchCase{"arguments are read before the address is parsed", "open_window", R"({"url":"chats","label":[]})", false,
                     R"("invalid args `label` for command `open_window`: type must be string, but is array")"},
        DispatchCase{"relative address", "open_window", R"({"url":"/chats/all","label":"x"})", false,
                     R"("relative URL without a base")"},
        DispatchCase{"empty address", "open_window", R"({"url":"","label":"x"})", false, R"("relative URL without a base")"},
        DispatchCase{"web address without a host", "open_window", R"({"url":"https://","label":"x"})", false,
                     R"("empty host")"},
        DispatchCase{"label in use", "open_window", R"({"url":"https://a.b/c","label":"taken"})", false,
                     R"("a window with label `taken` already exists")"},
        DispatchCase{"missing path of an existing-looking command", "get_folder_size", R"({"Path":"/"})", false,
                     R"("invalid args `path` for command `get_folder_size`: command get_folder_size missing required key path")"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the description becomes '_'.
        std::string n = info.param.what;
        for (auto& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Unknown extra keys are ignored. Any absolute address, including the application's own scheme,
// opens a window and is answered with null.
INSTANTIATE_TEST_SUITE_P(
    Successes, Dispatch,
    testing::Values(DispatchCase{"icon counter as text", "set_icon_counter", R"({"count":"33"})", true, "null"},
                    DispatchCase{"extra keys change nothing", "set_icon_counter", R"({"count":"","other":1,"x":null})", true,
                                 "null"},
                    DispatchCase{"open a window", "open_window", R"({"url":"https://example.org/x","label":"room-1"})", true,
                                 "null"},
                    DispatchCase{"open a custom-scheme address", "open_window",
                                 R"({"url":"tolvek://localhost/call/pre_join/%7B%7D","label":"abc"})", true, "null"}),
    [](const auto& info) {
        // Same naming rule as for the rejections.
        std::string n = info.param.what;
        for (auto& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(DispatchAsync, NeverWaitsAndEachTaskAnswersItsOwnCall) {
    TempDir dir;
    write_file(dir / "a", std::string(7, 'a'));
    write_file(dir / "b", std::string(11, 'b'));
    auto host = std::make_shared<QueuedHost>();
    Answer a, b, name, win;
    dispatch_command(host, make_call("get_folder_size", {{"path", (dir / "a").string()}}, a));
    dispatch_command(host, make_call("get_folder_size", {{"path", (dir / "b").string()}}, b));
    // get_device_name takes no arguments, so an array is accepted and ignored.
    dispatch_command(host, make_call("get_device_name", json::array({1, 2}), name));
    dispatch_command(host, make_call("open_window", {{"url", "https://x.y/"}, {"label", "w"}}, win));
    // Nothing is answered before the pool and the main thread run their tasks, and no window was made yet.
    EXPECT_EQ(a.count + b.count + name.count + win.count, 0);
    EXPECT_TRUE(host->opened.empty());
    // The walks wait on threads of their own: the other commands never queue behind them.
    ASSERT_EQ(host->long_tasks.size(), 2u);
    // The pool holds only the device-name task; the window request is not a pool task.
    ASSERT_EQ(host->tasks.size(), 1u);
    QueuedHost::drain(host->tasks);
    EXPECT_EQ(name.count, 1);
    // The window is made (and its label checked) by the main thread later, and only that answers the call.
    EXPECT_EQ(win.count, 0);
    ASSERT_EQ(host->main_thread.size(), 1u);
    // Run the walks last first.
    while (!host->long_tasks.empty()) {
        auto t = std::move(host->long_tasks.back());
        host->long_tasks.pop_back();
        t();
    }
    // Although b's walk ran first, each total reaches the call that asked for it: 7 and 11 bytes.
    EXPECT_EQ(a.value, 7);
    EXPECT_EQ(b.value, 11);
    ASSERT_TRUE(name.ok);
    EXPECT_FALSE(name.value.get<std::string>().empty());
    QueuedHost::drain(host->main_thread);
    EXPECT_EQ(win.count, 1);
    EXPECT_EQ(win.value, nullptr);
    ASSERT_EQ(host->opened.size(), 1u);
    EXPECT_EQ(host->opened[0], std::make_pair(std::string("w"), std::string("https://x.y/")));
}

// However the pool's workers happen to run, windows are made in the order they were asked for:
// of two calls for one label the first opens and the second hears that the label is taken.
TEST(DispatchAsync, WindowsAreMadeInTheOrderAsked) {
    struct LabelHost : QueuedHost {
        // Unlike QueuedHost, this refuses any label already in opened. A repeated label therefore
        // fails only when the earlier request for that label was handled first.
        void open_window(const std::string& label, const std::string& url, Opened done) override {
            main_thread.push_back([this, label, url, done] {
                for (const auto& [made, _] : opened)
                    if (made == label) return done("a window with label `" + label + "` already exists");
                opened.emplace_back(label, url);
                done(std::nullopt);
            });
        }
    };
    auto host = std::make_shared<LabelHost>();
    Answer first, second, other, name;
    dispatch_command(host, make_call("open_window", {{"url", "https://x.y/"}, {"label", "twin"}}, first));
    dispatch_command(host, make_call("get_device_name", json::array(), name));
    dispatch_command(host, make_call("open_window", {{"url", "https://x.y/2"}, {"label", "twin"}}, second));
    dispatch_command(host, make_call("open_window", {{"url", "https://x.y/3"}, {"label", "solo"}}, other));
    // the workers finish last first
    while (!host->tasks.empty()) {
        auto t = std::move(host->tasks.back());
        host->tasks.pop_back();
        t();
    }
    // Main-thread work then runs in queue order: the first twin succeeds, the second is refused,
    // and solo still opens.
    QueuedHost::drain(host->main_thread);
    EXPECT_TRUE(first.ok);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.value, "a window with label `twin` already exists");
    EXPECT_TRUE(other.ok);
    const std::vector<std::pair<std::string, std::string>> opened{{"twin", "https://x.y/"}, {"solo", "https://x.y/3"}};
    EXPECT_EQ(host->opened, opened);
}

TEST(DispatchAsync, AWalkStopsWhenTheProgramEnds) {
    TempDir dir;
    fs::create_directories(dir / "a" / "b");
    write_file(dir / "a" / "b" / "f", "xyz");
    // ending() reports that the program is shutting down, so the walk answers with an error
    // instead of a total. The nested folders give it something to walk.
    struct EndingHost : QueuedHost {
        bool ending() const override { return true; }
    };
    auto host = std::make_shared<EndingHost>();
    Answer answer;
    dispatch_command(host, make_call("get_folder_size", {{"path", dir.path().string()}}, answer));
    host->run_all();
    EXPECT_EQ(answer.count, 1);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "the program is ending");
}

TEST(DispatchAsync, ABadArgumentRunsNoBody) {
    TempDir dir;
    auto host = std::make_shared<QueuedHost>();
    Answer answer;
    dispatch_command(host, make_call("write_data_to_file", {{"path", (dir / "f").string()}, {"data", 1}}, answer));
    // The bad data type is answered during dispatch_command itself, before any queue runs, and no
    // file is created.
    EXPECT_EQ(answer.value, "invalid args `data` for command `write_data_to_file`: type must be string, but is number");
    EXPECT_FALSE(fs::exists(dir / "f"));
    // A bad label likewise keeps the window from being requested at all. The Answer is reused
    // because only opened is checked.
    dispatch_command(host, make_call("open_window", {{"url", "https://x.y/"}, {"label", 7}}, answer));
    host->run_all();
    EXPECT_TRUE(host->opened.empty());
}

// ---- write_data_to_file --------------------------------------------------------------------

TEST(WriteDataToFile, CreatesTruncatesAndWritesEveryByte) {
    TempDir dir;
    const std::string text = "{\"ключ\":\"значение\"}\n";
    auto fresh = dir / "fresh.json";
    ASSERT_TRUE(write_data_to_file(fresh.string(), text).ok);
    EXPECT_EQ(read_file(fresh), text);

    auto existing = dir / "existing.json";
    // A 4096-byte file overwritten with "short" must shrink to five bytes, which shows the file is
    // truncated rather than overwritten in place.
    write_file(existing, std::string(4096, 'x'));
    ASSERT_TRUE(write_data_to_file(existing.string(), "short").ok);
    EXPECT_EQ(read_file(existing), "short");

    // Empty data still succeeds, answers null, and leaves a zero-length file.
    Result empty = write_data_to_file(existing.string(), "");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.value, nullptr);
    EXPECT_EQ(fs::file_size(existing), 0u);

    // 3 << 20 is 3,145,728 bytes. Because 31 is odd, i * 31 cycles through all 256 byte values,
    // NUL included, so the write must not stop at a zero byte.
    std::string big(3 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    ASSERT_TRUE(write_data_to_file(existing.string(), big).ok);
    EXPECT_EQ(read_file(existing), big);
}

TEST(WriteDataToFile, RejectsWithTheSystemsTextAndCreatesNoFolder) {
    TempDir dir;
    struct Case {
        fs::path path;
        int err;
    } cases[] = {
        {dir / "json" / "state", ENOENT},
        {dir.path(), EISDIR},
        {"/dev/full", ENOSPC},
    };
    for (const auto& c : cases) {
        Result r = write_data_to_file(c.path.string(), "data");
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.value, os_error(c.err)) << c.path;
    }
    // The missing parent folder must not have been created to make the write succeed.
    EXPECT_FALSE(fs::exists(dir / "json"));
}

TEST(WriteDataToFile, RepeatsShortAndInterruptedWritesAndFailsOnAZeroWrite) {
    const std::string data = "0123456789abcdef";
    std::string written;
    int step = 0;
    // write_all receives the writer as a callback. Here the calls cycle through an interruption, a
    // 3-byte write and a 1-byte write. For 16 bytes that is four rounds of four bytes, twelve
    // calls in all, and each interrupted call is retried rather than failing.
    auto flaky = [&](const char* p, std::size_t n) -> long {
        switch (step++ % 3) {
            case 0: errno = EINTR; return -1;
            case 1: written.append(p, std::min<std::size_t>(n, 3)); return static_cast<long>(std::min<std::size_t>(n, 3));
            default: written.append(p, 1); return 1;
        }
    };
    EXPECT_EQ(detail::write_all(data, flaky), std::nullopt);
    EXPECT_EQ(written, data);

    written.clear();
    // The first call writes 8 of the 16 bytes and every later call returns 0. A zero write ends
    // with an error instead of looping, leaving only the first half written.
    auto stalls = [&](const char* p, std::size_t n) -> long {
        if (!written.empty()) return 0;
        written.append(p, n / 2);
        return static_cast<long>(n / 2);
    };
    EXPECT_EQ(detail::write_all(data, stalls), std::optional<std::string>("failed to write whole buffer"));
    EXPECT_EQ(written, data.substr(0, 8));

    // A real error's errno is turned into its system text.
    auto fails = [](const char*, std::size_t) -> long {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(detail::write_all(data, fails), std::optional<std::string>(os_error(EIO)));
}

TEST(DispatchWrite, AnswersNullAndTheFileHoldsTheText) {
    TempDir dir;
    auto host = std::make_shared<QueuedHost>();
    Answer ok, missing;
    // The write is answered during dispatch_command without draining the host, and the extra key x
    // is ignored.
    dispatch_command(host, make_call("write_data_to_file", {{"path", (dir / "f").string()}, {"data", "abc"}, {"x", 1}}, ok));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.value, nullptr);
    EXPECT_EQ(read_file(dir / "f"), "abc");
    dispatch_command(host, make_call("write_data_to_file", {{"path", (dir / "no" / "f").string()}, {"data", "abc"}}, missing));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.value, os_error(ENOENT));
}

TEST(DispatchPaths, APathWithAControlCharacterIsRefusedAndTouchesNothing) {
    TempDir dir;
    auto host = std::make_shared<QueuedHost>();
    // "a" exists: a path cut at its NUL would overwrite it, or measure it
    write_file(dir / "a", "keep me");
    const std::string base = (dir / "a").string();
    // Each path adds one control character after the existing file's name: NUL (kept by the
    // length-taking constructor), newline, 0x1f and 0x7f.
    for (const std::string& path : {base + std::string("\0b.txt", 6), base + "\nb.txt", base + "\x1f", base + "\x7f"}) {
        for (const char* command : {"write_data_to_file", "get_folder_size"}) {
            Answer answer;
            dispatch_command(host, make_call(command, {{"path", path}, {"data", "overwritten"}}, answer));
            host->run_all();
            EXPECT_EQ(answer.count, 1);
            EXPECT_FALSE(answer.ok) << command;
            EXPECT_EQ(answer.value, std::string("invalid args `path` for command `") + command +
                                        "`: the path holds a control character")
                << command;
        }
    }
    EXPECT_EQ(read_file(dir / "a"), "keep me");
    // Exactly one entry remains, so no file was made from any of the refused paths.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
    // other text is a path like any other
    Answer fine;
    // Spaces and a non-ASCII letter are not control characters, so this path passes.
    dispatch_command(host, make_call("write_data_to_file", {{"path", (dir / "a b \u00e9.txt").string()}, {"data", "x"}}, fine));
    EXPECT_TRUE(fine.ok);
}

// ---- folder_size ---------------------------------------------------------------------------

TEST(FolderSize, FileEmptyFolderAndMissingPath) {
    TempDir dir;
    write_file(dir / "f", std::string(1234, 'z'));
    fs::create_directory(dir / "empty");
    // A plain file measures as its own size.
    EXPECT_EQ(folder_size((dir / "f").string()).bytes, 1234u);
    auto empty = folder_size((dir / "empty").string());
    EXPECT_EQ(empty.bytes, 0u);
    EXPECT_FALSE(empty.error);
    // A missing path is an error with zero bytes, not a total of zero.
    auto missing = folder_size((dir / "nothing").string());
    EXPECT_EQ(missing.error, os_error(ENOENT));
    EXPECT_EQ(missing.bytes, 0u);
}

TEST(FolderSize, CountsLinksByTheirOwnSizeAndNeverEntersThem) {
    TempDir outside;
    // This 5 GiB sparse file lies outside the tree, so following the directory link would swell
    // the total far beyond the expected sum.
    sparse_file(outside / "huge", 5ull << 30);
    write_file(outside / "small", "12345");

    TempDir tree;
    fs::create_directories(tree / "a" / "b");
    write_file(tree / "top", std::string(100, '1'));
    write_file(tree / "a" / "mid", std::string(20, '2'));
    write_file(tree / "a" / "b" / "deep", std::string(3, '3'));
    fs::create_hard_link(tree / "top", tree / "a" / "top-again");  // counted once per name
    const std::string dir_target = outside.path().string();
    const std::string file_target = (outside / "small").string();
    fs::create_directory_symlink(dir_target, tree / "a" / "to-large-folder");
    fs::create_symlink(file_target, tree / "to-file");
    fs::create_symlink(tree / "a", tree / "a" / "b" / "loop");  // a cycle, never walked

    // Each symbolic link counts as the length of its target's text, which is what lstat reports on
    // Linux. The expected sum is therefore 100 + 20 + 3, the hard link's 100 again, plus these
    // three lengths.
    const std::uint64_t links = dir_target.size() + file_target.size() + (tree / "a").string().size();
    auto total = folder_size(tree.path().string());
    ASSERT_FALSE(total.error) << *total.error;
    EXPECT_EQ(total.bytes, 100u + 20u + 3u + 100u + links);

    // The measured path itself is not followed either.
    EXPECT_EQ(folder_size((tree / "a" / "to-large-folder").string()).bytes, dir_target.size());
}

TEST(FolderSize, TotalsAboveFourGibibytesAreReturnedInFull) {
    TempDir dir;
    fs::create_directory(dir / "img");
    sparse_file(dir / "img" / "one", 3ull << 30);
    // 3 << 30 is 3,221,225,472. A second file of that size plus one byte brings the total to
    // 6,442,450,945, which is above 2^32 (4,294,967,296) and so no longer fits in 32 bits.
    EXPECT_EQ(folder_size(dir.path().string()).bytes, 3221225472u);
    sparse_file(dir / "img" / "two", (3ull << 30) + 1);
    EXPECT_EQ(folder_size(dir.path().string()).bytes, 6442450945u);

    auto host = std::make_shared<QueuedHost>();
    Answer answer;
    // The dispatched command must carry the same full total through JSON as an unsigned 64-bit
    // number.
    dispatch_command(host, make_call("get_folder_size", {{"path", dir.path().string()}}, answer));
    host->run_all();
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.value.get<std::uint64_t>(), 6442450945u);
}

// An unreadable folder deep in the tree fails the whole walk. Root reads every folder, so as root
// the walk runs in a child process that has become an ordinary user.
TEST(FolderSize, OneUnreadableSubFolderFailsTheWholeCall) {
    TempDir dir;
    // Others may enter the test folder and a, so the ordinary user of the root branch reaches
    // locked and is refused only there.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(dir / "a" / "locked");
    write_file(dir / "a" / "readable", "1234");
    write_file(dir / "a" / "locked" / "secret", "5678");
    fs::permissions(dir / "a", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // With no permissions, even the owner cannot list locked, unless running as root.
    fs::permissions(dir / "a" / "locked", fs::perms::none);

    auto measure = [&]() { return folder_size(dir.path().string()); };
    if (::geteuid() != 0) {
        auto r = measure();
        EXPECT_EQ(r.error, os_error(EACCES));
        EXPECT_EQ(r.bytes, 0u);
        return;
    }
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipefd[0]);
        std::string out;
        // The group is changed first, because after setuid the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            out = "skip:cannot become an ordinary user";
        } else {
            auto r = measure();
            // The result goes back to the parent as text: error:<text> or ok:, then | and the byte
            // count.
            out = (r.error ? "error:" + *r.error : "ok:") + "|" + std::to_string(r.bytes);
        }
        // The write's result is discarded; _exit then ends the child without running exit handlers
        // or test teardown.
        ssize_t ignored = ::write(pipefd[1], out.data(), out.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipefd[1]);
    std::string out;
    char buf[256];
    // Reads until end of file, which comes once the child exits, because the parent has already
    // closed its own copy of the write end.
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // If the child could not stop being root, the test is skipped rather than judged.
    if (out.rfind("skip:", 0) == 0) GTEST_SKIP() << out.substr(5);
    EXPECT_EQ(out, "error:" + os_error(EACCES) + "|0");
}

// ---- get_device_name -----------------------------------------------------------------------

TEST(DeviceName, FallsBackThroughItsSourcesToLocalHost) {
    // Each source may give nothing, an empty string, the unusable text of broken, or a name.
    // device_name takes the first usable name unchanged, and when none is usable, or there are no
    // sources, it answers LocalHost.
    auto none = []() -> std::optional<std::string> { return std::nullopt; };
    auto empty = []() -> std::optional<std::string> { return std::string(); };
    auto broken = []() -> std::optional<std::string> { return std::string("pc-\xff\xfe"); };
    auto dns = []() -> std::optional<std::string> { return std::string("Work-PC.corp"); };
    auto netbios = []() -> std::optional<std::string> { return std::string("WORKPC"); };
    struct Case {
        std::vector<NameSource> sources;
        const char* expected;
    } cases[] = {
        {{dns, netbios}, "Work-PC.corp"},  // unchanged: no case change or trimming
        {{none, netbios}, "WORKPC"},
        {{broken, netbios}, "WORKPC"},
        {{empty, netbios}, "WORKPC"},
        {{none, none}, "LocalHost"},
        {{broken, empty}, "LocalHost"},
        {{}, "LocalHost"},
    };
    for (const auto& c : cases) EXPECT_EQ(device_name(c.sources), c.expected);
    // The default sources must produce some non-empty name on the machine running the test.
    EXPECT_FALSE(device_name().empty());
}
