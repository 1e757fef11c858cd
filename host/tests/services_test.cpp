/*
 * Drives three host services through a FakeApp the way a page would call them: the upload
 * service's download command against a small HTTP server on loopback, the autostart service's
 * desktop entry, and file-meta's metadata answer. Each call goes through make_call into a shared
 * Outcome and is awaited with wait_for. The test then checks the answer, the events the FakeApp
 * recorded and the files on disk. Autostart entries are checked by running their Exec line through
 * /bin/sh and comparing the arguments it really yields.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fake_app.h"
#include "services/autostart.h"
#include "services/file_meta.h"
#include "wiring.h"

namespace fs = std::filesystem;
using namespace tolvek;
using tolvek::test::FakeApp;
using tolvek::test::make_call;
using tolvek::test::Outcome;
using tolvek::test::wait_for;
using Json = shell::Json;

namespace {

// A fresh mkdtemp folder removed on destruction; names() lists it sorted, so expected vectors
// compare exactly.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "tolvek-services-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Byte i is (i*7 + i/251) mod 256, so bytes 0, 1 and 2 are 0, 7 and 14. The i/251 term keeps the
// pattern from repeating every 256 bytes, so a shifted or lost chunk shows up in a comparison.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return s;
}

// A small HTTP server on loopback, in the test's own event loop. Paths:
//   /file/N       200 with Content-Length and N bytes, written in pieces
//   /stream/N     200 with N bytes and no length, ended by closing
//   /missing      404
//   /cut/N        announces N bytes, sends half, then hangs up
class TestServer {
public:
    // Listens on a port the system picks (port 0 asks for one). Each connection's data goes to
    // on_data, and its socket is deleted once it disconnects.
    TestServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s]() { on_data(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    // After close nothing listens on the port, so a URL built before becomes unreachable.
    void close() { server_.close(); }
    std::vector<std::string> requests;  // the head of each request, as received

private:
    // Buffers per socket until the blank line that ends the request head; any request body is
    // never read. The path is the text between the first and second spaces of the request line.
    void on_data(QTcpSocket* s) {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        int end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        std::string head = buf.left(end).toStdString();
        buffers_.erase(s);
        requests.push_back(head);
        std::string path = head.substr(head.find(' ') + 1);
        path = path.substr(0, path.find(' '));
        // Parses the number after the route prefix, e.g. "/cut/400000" gives 400000.
        auto size_after = [&](const char* prefix) { return std::stoul(path.substr(std::strlen(prefix))); };
        if (path.rfind("/file/", 0) == 0) {
            std::string body = pattern(size_after("/file/"));
            s->write(("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n").c_str());
            // The body goes out in pieces of 65536 bytes with a flush after each, so it may reach
            // the client in several reads: 700000 bytes go as ten full pieces and one of 44640.
            for (std::size_t at = 0; at < body.size(); at += 65536) {
                s->write(body.data() + at, static_cast<qint64>(std::min<std::size_t>(65536, body.size() - at)));
                s->flush();
            }
            s->disconnectFromHost();
        } else if (path.rfind("/stream/", 0) == 0) {
            std::string body = pattern(size_after("/stream/"));
            // HTTP/1.0 without Content-Length, so the client can only learn where the body ends
            // when the connection closes.
            s->write("HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n");
            s->write(body.data(), static_cast<qint64>(body.size()));
            s->disconnectFromHost();
        } else if (path.rfind("/cut/", 0) == 0) {
            std::size_t n = size_after("/cut/");
            // Announces n bytes but sends only n/2, e.g. 200000 of 400000, then disconnects, so
            // the client receives a body that is cut short.
            std::string body = pattern(n / 2);
            s->write(("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\n\r\n").c_str());
            s->write(body.data(), static_cast<qint64>(body.size()));
            s->flush();
            s->disconnectFromHost();
        } else {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            s->disconnectFromHost();
        }
    }
    QTcpServer server_;
    // Partial request heads, kept per socket until the head is complete.
    std::map<QTcpSocket*, QByteArray> buffers_;
};

// Runs one download call from the window "room-7" and waits for its answer; the events it emitted
// are read afterwards from app.
Outcome download(FakeApp& app, shell::Service& service, Json args) {
    auto out = std::make_shared<Outcome>();
    service.handle(app, "download", make_call("plugin:upload|download", std::move(args), out, "room-7"));
    wait_for(*out);
    return *out;
}

}  // namespace

// ---- download ------------------------------------------------------------------------------

TEST(Download, StreamsToTheFileReportingEachChunkAndSendsTheHeaders) {
    // Called first so the Qt objects below have an application.
    test::qt_app();
    TestServer server;
    TempDir dir;
    FakeApp app;
    auto service = services::upload();
    ASSERT_EQ(service.name, "upload");
    // 700000 bytes are more than ten of the server's 65536-byte pieces, so the body arrives in
    // parts.
    const std::size_t size = 700000;
    auto target = dir.path / "photo.jpg";
    auto out = download(app, service,
                        {{"id", 3735928559u},
                         {"url", server.url("/file/" + std::to_string(size))},
                         {"filePath", target.string()},
                         {"headers", {{"Authorization", "Bearer token-1"}, {"X-Client", "tolvek"}}}});
    ASSERT_TRUE(out.answered);
    ASSERT_TRUE(out.ok) << out.value.dump();
    // A successful download answers null; the content itself is checked on disk.
    EXPECT_EQ(out.value, nullptr);
    EXPECT_EQ(read_file(target), pattern(size));
    // Only the target remains, so no temporary file is left beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"photo.jpg"});

    std::uint64_t sum = 0;
    auto events = app.events();
    ASSERT_FALSE(events.empty());
    // Each progress event carries the bytes of one chunk, not a running count, so their sum must
    // equal the size; total is the announced length.
    for (const auto& r : events) {
        EXPECT_EQ(r.window, "room-7");  // the calling window only
        EXPECT_EQ(r.event.name, "download://progress");
        EXPECT_EQ(r.event.payload["id"], 3735928559u);
        EXPECT_EQ(r.event.payload["total"], size);
        EXPECT_GT(r.event.payload["progress"].get<std::uint64_t>(), 0u);
        sum += r.event.payload["progress"].get<std::uint64_t>();
    }
    EXPECT_EQ(sum, size);

    // There must be exactly one request, and the caller's headers must appear in its head as they
    // were given.
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_NE(server.requests[0].find("Authorization: Bearer token-1"), std::string::npos) << server.requests[0];
    EXPECT_NE(server.requests[0].find("X-Client: tolvek"), std::string::npos) << server.requests[0];
}

TEST(Download, WithoutALengthTheTotalIsZero) {
    test::qt_app();
    TestServer server;
    TempDir dir;
    FakeApp app;
    auto service = services::upload();
    auto out = download(app, service,
                        {{"id", 1}, {"url", server.url("/stream/150000")}, {"filePath", (dir.path / "a.bin").string()}, {"headers", Json::object()}});
    ASSERT_TRUE(out.ok) << out.value.dump();
    std::uint64_t sum = 0;
    for (const auto& r : app.events()) {
        // With no Content-Length the reported total is 0, yet the chunks still add up to the whole
        // body.
        EXPECT_EQ(r.event.payload["total"], 0);
        sum += r.event.payload["progress"].get<std::uint64_t>();
    }
    EXPECT_EQ(sum, 150000u);
    EXPECT_EQ(fs::file_size(dir.path / "a.bin"), 150000u);
}

TEST(Download, AFailureLeavesNoPartialFileAndKeepsAnOlderOne) {
    test::qt_app();
    TestServer server;
    // A server closed right after its URL is taken leaves a port that refuses connections.
    TestServer closed;
    const std::string unreachable = closed.url("/file/10");
    closed.close();
    struct Case {
        const char* what;
        std::string url;
        bool existing;
        // The text the error must contain; empty means only that some error text is required.
        std::string error_part;
    } cases[] = {
        {"not found", server.url("/missing"), false, "404"},
        {"not found over an older copy", server.url("/missing"), true, "404"},
        {"connection cut mid-body", server.url("/cut/400000"), false, ""},
        {"cut over an older copy", server.url("/cut/400000"), true, ""},
        {"nobody listening", unreachable, false, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        FakeApp app;
        auto service = services::upload();
        auto target = dir.path / "doc.pdf";
        if (c.existing) std::ofstream(target) << "older copy";
        auto out = download(app, service, {{"id", 9}, {"url", c.url}, {"filePath", target.string()}, {"headers", Json::object()}});
        ASSERT_TRUE(out.answered) << c.what;
        EXPECT_FALSE(out.ok) << c.what;
        EXPECT_TRUE(out.value.is_string()) << c.what;
        if (!c.error_part.empty()) EXPECT_NE(out.value.get<std::string>().find(c.error_part), std::string::npos) << out.value;
        // An older file at the target must come through every failure unchanged, and without one
        // no file may appear at all.
        if (c.existing) {
            EXPECT_EQ(read_file(target), "older copy") << c.what;
            EXPECT_EQ(dir.names(), std::vector<std::string>{"doc.pdf"}) << c.what;
        } else {
            EXPECT_TRUE(dir.names().empty()) << c.what << ": " << (dir.names().empty() ? "" : dir.names()[0]);
        }
    }
}

// Missing keys and URLs that are not http are refused with fixed texts, and a target in a missing
// folder fails without creating that folder; none of these may send a progress event.
TEST(Download, RefusesBadArgumentsBeforeTouchingTheNetwork) {
    test::qt_app();
    TempDir dir;
    FakeApp app;
    auto service = services::upload();
    const std::string target = (dir.path / "x").string();
    struct Case {
        Json args;
        std::string error;
    } cases[] = {
        {{{"id", 1}, {"filePath", target}}, "invalid args `url` for command `plugin:upload|download`: command plugin:upload|download missing required key url"},
        {{{"id", 1}, {"url", "http://127.0.0.1:9/"}}, "invalid args `filePath` for command `plugin:upload|download`: command plugin:upload|download missing required key filePath"},
        {{{"id", 1}, {"url", "file:///etc/passwd"}, {"filePath", target}}, "cannot download file:///etc/passwd: only http and https addresses can be downloaded"},
    };
    for (const auto& c : cases) {
        auto out = download(app, service, c.args);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.value, c.error);
    }
    // The call must fail for the missing folder and must not create it.
    auto missing_dir = download(app, service, {{"id", 1}, {"url", "http://127.0.0.1:9/"}, {"filePath", (dir.path / "no" / "x").string()}});
    EXPECT_FALSE(missing_dir.ok);
    EXPECT_FALSE(fs::exists(dir.path / "no"));
    EXPECT_TRUE(app.events().empty());
}

// ---- autostart -----------------------------------------------------------------------------

TEST(Autostart, EntryPathFollowsTheXdgConfigFolder) {
    // A relative or missing XDG_CONFIG_HOME falls back to the home's .config folder; with neither
    // a usable config folder nor a home there is no path.
    EXPECT_EQ(services::autostart_entry_path("Tolvek", "/cfg", "/home/u"), "/cfg/autostart/Tolvek.desktop");
    EXPECT_EQ(services::autostart_entry_path("Tolvek", "relative/cfg", "/home/u"), "/home/u/.config/autostart/Tolvek.desktop");
    EXPECT_EQ(services::autostart_entry_path("Tolvek", nullptr, "/home/u"), "/home/u/.config/autostart/Tolvek.desktop");
    EXPECT_EQ(services::autostart_entry_path("Tolvek", "", nullptr), std::nullopt);
}

namespace {

// The arguments a session would run for the entry's Exec line: the desktop-entry string escapes
// undone, then the quoting read by a real shell (its double-quote rules are those of Exec).
std::vector<std::string> exec_arguments(const std::string& entry) {
    // The Exec line runs up to the next newline; 6 is the length of "\nExec=".
    auto at = entry.find("\nExec=");
    std::string line = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
    std::string unescaped;
    // Undoes the desktop-entry string escapes, where \n, \t, \r and \s stand for their characters
    // and any other escaped character stands for itself, and the field-code escape %% becomes a
    // single %.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            char n = line[++i];
            unescaped += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 's' ? ' ' : n;
        } else if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') {
            unescaped += '%';
            ++i;
        } else {
            unescaped += line[i];
        }
    }
    // The unescaped line is handed to /bin/sh after "set --", which splits and unquotes it into
    // positional arguments. The child writes each argument followed by a NUL to the pipe, so
    // spaces and newlines inside an argument survive.
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        // Any quoting missing from the entry would let $HOME, backquotes or ; in the path expand
        // or run here, and the argument list would then differ.
        std::string script = "set -- " + unescaped + "; for a in \"$@\"; do printf '%s\\0' \"$a\"; done";
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    std::vector<std::string> args;
    // Each NUL ends one argument, so "a\0b\0" gives {"a", "b"}.
    for (std::size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
        args.push_back(out.substr(start, end - start));
    return args;
}

}  // namespace

TEST(Autostart, TheCommandIsTheProgramAndItsTwoFlagsWhateverThePathHolds) {
    const std::vector<std::string> flags{"--flag1", "--flag2"};
    // The paths hold a quote, $, backquotes, a backslash, %, a space, ; and &. The entry must
    // quote or escape each of them so the command reads back as the program plus exactly the two
    // flags.
    for (std::string program : {"/opt/Tolvek/tolvek", "/home/user/My Apps/tolvek", "/tmp/a\"b/$HOME/`id`/tolvek",
                                "/tmp/back\\slash/100% sure/tolvek", "/tmp/semi;colon&amp/tolvek"}) {
        std::string entry = services::autostart_entry("Tolvek", program, flags);
        EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
        EXPECT_NE(entry.find("\nName=Tolvek\n"), std::string::npos);
        EXPECT_EQ(exec_arguments(entry), (std::vector<std::string>{program, "--flag1", "--flag2"})) << entry;
    }
}

// XDG_CONFIG_HOME points at the temporary folder, so the entry goes to its autostart folder; the
// variable is unset again at the end.
TEST(Autostart, EnableWritesTheEntryAndDisableRemovesIt) {
    TempDir dir;
    ::setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    FakeApp app;
    auto service = services::autostart({"--flag1", "--flag2"});
    ASSERT_EQ(service.name, "autostart");
    auto run = [&](const char* op) {
        auto out = std::make_shared<Outcome>();
        service.handle(app, op, make_call(std::string("plugin:autostart|") + op, Json::object(), out));
        EXPECT_TRUE(out->answered);
        return *out;
    };
    const auto entry = dir.path / "autostart" / "Tolvek.desktop";
    EXPECT_TRUE(run("enable").ok);
    ASSERT_TRUE(fs::exists(entry));
    // The Exec line names services::executable_path() followed by the flags given to autostart().
    EXPECT_EQ(exec_arguments(read_file(entry)), (std::vector<std::string>{services::executable_path(), "--flag1", "--flag2"}));
    EXPECT_EQ(run("isEnabled").value, true);
    EXPECT_TRUE(run("enable").ok);  // twice is still one entry
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "autostart"), {}), 1);
    EXPECT_TRUE(run("disable").ok);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(run("disable").ok);  // already off
    EXPECT_EQ(run("isEnabled").value, false);
    // An unknown command is refused.
    EXPECT_FALSE(run("toggle").ok);
    ::unsetenv("XDG_CONFIG_HOME");
}

// ---- file metadata -------------------------------------------------------------------------

TEST(FileMeta, AnswersSizeKindTimesAndPermissions) {
    TempDir dir;
    auto file = dir.path / "video.mp4";
    std::ofstream(file) << std::string(4321, 'v');
    ::chmod(file.c_str(), 0444);
    // Access time comes first, then modification time, as utimensat expects; the nanoseconds give
    // 250 and 125 milliseconds in the ms fields.
    struct timespec times[2] = {{1700000000, 250000000}, {1600000000, 125000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    fs::create_symlink(file, dir.path / "link");
    fs::create_symlink(dir.path / "gone", dir.path / "dangling");

    FakeApp app;
    auto service = services::file_meta();
    ASSERT_EQ(service.name, "file-meta");
    auto meta = [&](const fs::path& p) {
        auto out = std::make_shared<Outcome>();
        service.handle(app, "metadata", make_call("plugin:file-meta|metadata", {{"path", p.string()}}, out));
        EXPECT_TRUE(out->answered);
        return *out;
    };
    auto f = meta(file);
    ASSERT_TRUE(f.ok) << f.value.dump();
    EXPECT_EQ(f.value["size"], 4321);
    EXPECT_EQ(f.value["isFile"], true);
    EXPECT_EQ(f.value["isDir"], false);
    EXPECT_EQ(f.value["isSymlink"], false);
    EXPECT_EQ(f.value["accessedAtMs"], 1700000000250);
    EXPECT_EQ(f.value["modifiedAtMs"], 1600000000125);
    EXPECT_EQ(f.value["readonly"], true);
    // readonly follows from the 0444 set above, and mode answers those same permission bits.
    EXPECT_EQ(f.value["mode"], 0444);

    auto d = meta(dir.path);
    EXPECT_EQ(d.value["isDir"], true);
    EXPECT_EQ(d.value["readonly"], false);

    auto l = meta(dir.path / "link");
    EXPECT_EQ(l.value["isSymlink"], true);
    EXPECT_EQ(l.value["size"], 4321);  // what the link leads to
    auto dangling = meta(dir.path / "dangling");
    EXPECT_EQ(dangling.value["isSymlink"], true);
    // A dangling link has no target to measure, so size is the link's own length, the byte count
    // of the path it stores.
    EXPECT_EQ(dangling.value["size"], (dir.path / "gone").string().size());

    auto missing = meta(dir.path / "none");
    EXPECT_FALSE(missing.ok);
    // A missing path answers the system's text for ENOENT.
    EXPECT_EQ(missing.value, std::system_category().message(ENOENT));

    auto out = std::make_shared<Outcome>();
    service.handle(app, "metadata", make_call("plugin:file-meta|metadata", {{"path", 5}}, out));
    // A path that is not a string fails with an argument-type text that names the key and the
    // command.
    EXPECT_EQ(out->value, "invalid args `path` for command `plugin:file-meta|metadata`: type must be string, but is number");
}
