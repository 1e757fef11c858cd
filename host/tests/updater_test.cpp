/*
 * Runs the Qt Updater against a loopback HTTP server. A check asks the endpoints in order and
 * reports through the event callback. An install downloads the announced package, verifies its
 * signature against the configured key, runs the installer script and reports an exit code through
 * the exit callback. Events are kept as name and JSON payload pairs, and wait_until pumps the Qt
 * event loop that both updater and server work through. The server can hold a path's requests, so
 * a test can act while a download is under way.
 */
#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <map>

#include "minisign_test_keys.h"
#include "qt_test_app.h"
#include "services/updater.h"

using tolvek::services::Updater;
using tolvek::services::UpdaterSettings;
using nlohmann::json;

namespace {

// A small HTTP/1.0 server on loopback answering fixed routes; unknown paths get 404.
class Server {
public:
    struct Route {
        int status = 200;
        QByteArray body;
    };
    Server() {
        // Port 0 lets the system choose a free port, which url() reads back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (auto* s = server_.nextPendingConnection()) {
                // Each socket is deleted by Qt once it disconnects.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Bytes gather per socket until the blank line that ends the headers; the path
                    // is the second space-separated word, for example /release out of GET /release
                    // HTTP/1.1.
                    buffers_[s] += s->readAll();
                    if (!buffers_[s].contains("\r\n\r\n")) return;
                    QByteArray path = buffers_[s].split(' ').value(1);
                    // Dropped once the head is read, so buffers_ holds only requests that are
                    // still arriving.
                    buffers_.erase(s);
                    // Every request is recorded in arrival order, held ones included.
                    asked.push_back(path.toStdString());
                    if (held.count(path.toStdString())) {
                        waiting_[path.toStdString()].push_back(s);
                        return;
                    }
                    answer(s, path.toStdString());
                });
            }
        });
    }
    // Answers the requests of a held path that came meanwhile, and every later one at once.
    void let_go(const std::string& path) {
        held.erase(path);
        for (QTcpSocket* s : waiting_[path]) answer(s, path);
        waiting_.erase(path);
    }
    void answer(QTcpSocket* s, const std::string& path) {
        auto it = routes.find(path);
        // Unknown paths get 404, and a 204 is sent with Content-Length 0 and no body. The
        // connection closes after writing, so the client reads to the end.
        Route r = it == routes.end() ? Route{404, "not here"} : it->second;
        QByteArray head = "HTTP/1.0 " + QByteArray::number(r.status) + " X\r\nContent-Length: " +
                          QByteArray::number(r.status == 204 ? 0 : r.body.size()) + "\r\nConnection: close\r\n\r\n";
        s->write(head + (r.status == 204 ? QByteArray() : r.body));
        s->disconnectFromHost();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    std::map<std::string, Route> routes;
    std::vector<std::string> asked;
    std::set<std::string> held;  // paths whose requests wait for let_go

private:
    // Sockets are parked per held path until let_go answers them.
    std::map<std::string, std::vector<QTcpSocket*>> waiting_;
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

// A port nobody listens on.
std::string refused_url() {
    // The listener closes when s is destroyed on return, which leaves the port with nobody
    // listening.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return "http://127.0.0.1:" + std::to_string(s.serverPort()) + "/gone";
}

struct Events {
    std::vector<std::pair<std::string, json>> all;
    // Returns the status value of every update-status event, in the order they came.
    std::vector<std::string> statuses() const {
        std::vector<std::string> out;
        for (const auto& [name, payload] : all)
            if (name == "host://update-status") out.push_back(payload["status"]);
        return out;
    }
    // Returns the newest payload of the named event, or null when none came.
    const json* last(const std::string& name) const {
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }
};

// Polls done while processing Qt events for up to 20 ms each turn, and gives up with false after
// 20 seconds.
bool wait_until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Qt objects among the members need the application first.
struct WithQt : ::testing::Test {
    // The base is built before the members, so the application exists before the fixture's Qt
    // members are built.
    WithQt() { qt_test_app(); }
};

struct UpdaterTest : WithQt {
    QTemporaryDir dir;
    Server server;
    Events events;
    // Exit codes handed to the exit callback are recorded here instead of ending the test process.
    std::vector<int> exits;
    KeyPair key;
    std::unique_ptr<Updater> updater;

    // Builds a fresh Updater for running version 0.0.148 with the given endpoints, plus an
    // installer script and a downloads directory inside dir; an empty public_key means the test
    // key pair's key line.
    void make(std::vector<std::string> endpoints, std::string public_key = {}) {
        // the installer step: copies the package it is given next to itself
        QString script = dir.filePath("install.sh");
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        // The installer copies its first argument to a file named installed beside the script,
        // which the tests then wait for.
        f.write("#!/bin/sh\ncp \"$1\" \"$(dirname \"$0\")/installed\"\n");
        f.close();
        // Owner read, write and execute, so that the script can run.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        UpdaterSettings s{std::move(endpoints), "0.0.148", public_key.empty() ? key.key_line() : public_key,
                          script.toStdString(), dir.filePath("downloads").toStdString()};
        s.debug = true;  // the test server speaks plain http on loopback
        updater = std::make_unique<Updater>(
            s, [this](const std::string& e, json p) { events.all.emplace_back(e, std::move(p)); },
            [this](int code) { exits.push_back(code); });
    }

    // Builds a release description whose package url points at the test server.
    std::string release(const std::string& version, const std::string& package_path, const std::string& signature) {
        return json{{"version", version}, {"notes", "fixes"}, {"date", "2026-12-01"},
                    {"url", server.url(package_path)}, {"signature", signature}}
            .dump();
    }

    // Announces 0.0.149 whose package is `served` while its signature was made over `signed_bytes`.
    void announce(const std::string& served, const std::string& signed_bytes, const KeyPair& signer,
                  const std::string& trusted = "timestamp:1765843200\tversion:0.0.149\tfile:tolvek.tar.gz\thashed",
                  const std::string& version = "0.0.149") {
        // The default trusted comment signs version 0.0.149 and file tolvek.tar.gz, matching what
        // is announced and served; the signature is prehashed.
        server.routes["/pkg/tolvek.tar.gz"] = {200, QByteArray::fromStdString(served)};
        server.routes["/release"] = {200, QByteArray::fromStdString(release(version, "/pkg/tolvek.tar.gz",
                                                                            signer.sign(signed_bytes, true, trusted)))};
        updater->check();
        // The check must end and announce the release before any install can use it.
        ASSERT_TRUE(wait_until([&] { return !updater->checking(); }));
        ASSERT_TRUE(events.last("host://update-available"));
    }
};

}  // namespace

// A 204 from the first endpoint decides: /b is never asked, one UPTODATE status comes, and nothing
// is announced.
TEST_F(UpdaterTest, UpToDateWhenTheFirstEndpointAnswers204) {
    server.routes["/a"] = {204, {}};
    server.routes["/b"] = {200, QByteArray::fromStdString(release("0.0.149", "/p", "s"))};
    make({server.url("/a"), server.url("/b")});
    updater->check();
    ASSERT_TRUE(wait_until([&] { return !updater->checking(); }));
    EXPECT_EQ(server.asked, (std::vector<std::string>{"/a"}));
    EXPECT_EQ(events.statuses(), (std::vector<std::string>{"UPTODATE"}));
    EXPECT_FALSE(events.last("host://update-available"));
}

TEST_F(UpdaterTest, PassesOverFailuresUntilOneAnswers) {
    server.routes["/broken"] = {500, "oops"};
    server.routes["/html"] = {200, "<html>login</html>"};
    server.routes["/release"] = {200, QByteArray::fromStdString(release("0.0.150", "/p", "s"))};
    // A refused port, a 500 and an HTML page are each passed over, and /release decides, so /never
    // is not requested.
    make({refused_url(), server.url("/broken"), server.url("/html"), server.url("/release"), server.url("/never")});
    updater->check();
    updater->check();  // folded into the running one
    // Each path appears once in asked, so the second check started no second round.
    ASSERT_TRUE(wait_until([&] { return !updater->checking(); }));
    EXPECT_EQ(server.asked, (std::vector<std::string>{"/broken", "/html", "/release"}));
    const json* m = events.last("host://update-available");
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)["version"], "0.0.150");
    EXPECT_EQ((*m)["url"], server.url("/p"));
    // An available release is reported by update-available alone, with no status event.
    EXPECT_TRUE(events.statuses().empty());
}

TEST_F(UpdaterTest, ASameOrOlderReleaseIsUpToDate) {
    // 0.0.149-rc.1+x still ranks above 0.0.148, because its core version is higher and build
    // metadata does not count, so only it is announced.
    for (const char* version : {"0.0.148", "0.0.147", "0.0.149-rc.1+x"}) {
        events.all.clear();
        server.routes["/r"] = {200, QByteArray::fromStdString(release(version, "/p", "s"))};
        make({server.url("/r")});
        updater->check();
        ASSERT_TRUE(wait_until([&] { return !updater->checking(); }));
        bool newer = std::string(version) == "0.0.149-rc.1+x";
        EXPECT_EQ(events.last("host://update-available") != nullptr, newer) << version;
        EXPECT_EQ(events.statuses(), newer ? std::vector<std::string>{} : std::vector<std::string>{"UPTODATE"});
    }
}

TEST_F(UpdaterTest, AllFailingReportsTheErrorText) {
    server.routes["/x"] = {503, ""};
    make({refused_url(), server.url("/x")});
    updater->check();
    ASSERT_TRUE(wait_until([&] { return !updater->checking(); }));
    EXPECT_EQ(events.statuses(), (std::vector<std::string>{"ERROR"}));
    std::string error = (*events.last("host://update-status"))["error"];
    // The status carries the collected failure text, which names the 503.
    EXPECT_NE(error.find("status 503"), std::string::npos) << error;
}

TEST_F(UpdaterTest, AVerifiedPackageGoesToTheInstallerAndTheProgramEnds) {
    make({server.url("/release")});
    // The progress events must add up to exactly these 200000 bytes.
    const std::string package(200000, 'p');
    announce(package, package, key);
    updater->install();
    updater->install();  // ignored while the first runs
    // Ends as soon as the exit callback has run or the install has stopped.
    ASSERT_TRUE(wait_until([&] { return !exits.empty() || !updater->installing(); }));
    EXPECT_EQ(events.statuses(), (std::vector<std::string>{"PENDING", "DOWNLOADED", "DONE"}));
    EXPECT_EQ(exits, (std::vector<int>{0}));
    // The copy is awaited, first to exist and then to reach full size, because the test does not
    // assume it is complete when the exit callback runs.
    ASSERT_TRUE(wait_until([&] { return QFile::exists(dir.filePath("installed")); }));
    QFile installed(dir.filePath("installed"));
    ASSERT_TRUE(wait_until([&] { return installed.size() == qint64(package.size()); }));
    qint64 chunks = 0;
    // Each progress event gives one chunk's length and the full content length; the chunks must
    // add up to the package size.
    for (const auto& [name, p] : events.all)
        if (name == "host://update-download-progress") {
            chunks += p["chunkLength"].get<qint64>();
            EXPECT_EQ(p["contentLength"], package.size());
        }
    EXPECT_EQ(chunks, qint64(package.size()));
}

// Each case downloads but fails verification. Statuses end with PENDING, DOWNLOADED, ERROR and a
// reason, no exit code is reported, and the downloads directory is left empty.
TEST_F(UpdaterTest, WhatDoesNotVerifyIsNotInstalled) {
    KeyPair other;
    struct Case {
        const char* name;
        std::string served, signed_bytes;
        bool other_signer;
        std::string configured_key;
        std::string trusted = "timestamp:1765843200\tversion:0.0.149\tfile:tolvek.tar.gz\thashed";
    } cases[] = {
        {"tampered package", "package!", "package", false, ""},
        {"signed by another key", "package", "package", true, ""},
        {"no key in this build", "package", "package", false, "none"},
        // the same bytes, signed as another file of the same key (an older or another product's package)
        {"signed as another file", "package", "package", false, "", "timestamp:1765843200\tversion:0.0.149\tfile:tolvek-tools.tar.gz\thashed"},
        // an older package of the same key, announced as 0.0.149; or one whose signature names no version
        {"signed as an older version", "package", "package", false, "", "timestamp:1765843200\tversion:0.0.140\tfile:tolvek.tar.gz"},
        {"signed without a version", "package", "package", false, "", "timestamp:1765843200\tfile:tolvek.tar.gz\thashed"},
    };
    for (const auto& c : cases) {
        events.all.clear();
        exits.clear();
        QFile::remove(dir.filePath("installed"));
        // A blank key is passed as a single space, so make does not put the test key in its place.
        make({server.url("/release")}, c.configured_key == "none" ? " " : "");
        announce(c.served, c.signed_bytes, c.other_signer ? other : key, c.trusted);
        updater->install();
        ASSERT_TRUE(wait_until([&] { return !updater->installing(); })) << c.name;
        EXPECT_EQ(events.statuses(), (std::vector<std::string>{"PENDING", "DOWNLOADED", "ERROR"})) << c.name;
        EXPECT_FALSE((*events.last("host://update-status"))["error"].get<std::string>().empty()) << c.name;
        EXPECT_TRUE(exits.empty()) << c.name;
        EXPECT_TRUE(QDir(dir.filePath("downloads")).isEmpty()) << c.name << ": the refused package is removed";
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("installed")));
}

// The install keeps the release it started with. A check announcing 0.0.150, signed over other
// bytes, arrives mid-download, yet the served 0.0.149 package still verifies against its own
// signature and installs.
TEST_F(UpdaterTest, ACheckDuringAnInstallChangesNothingOfWhatItVerifies) {
    make({server.url("/release")});
    const std::string package(50000, 'p');
    announce(package, package, key);
    // The package waits on the server while a newer release, signed over other bytes, is announced.
    server.held.insert("/pkg/tolvek.tar.gz");
    updater->install();
    // Waits until the package has been requested, so the install is under way before the new check
    // starts.
    ASSERT_TRUE(wait_until([&] { return server.asked.back() == "/pkg/tolvek.tar.gz"; }));
    server.routes["/release"] = {200, QByteArray::fromStdString(release("0.0.150", "/pkg/tolvek.tar.gz",
                                                                        key.sign("another package", true, "version:0.0.150")))};
    updater->check();
    ASSERT_TRUE(wait_until([&] { return !updater->checking(); }));
    ASSERT_EQ((*events.last("host://update-available"))["version"], "0.0.150");
    server.let_go("/pkg/tolvek.tar.gz");
    ASSERT_TRUE(wait_until([&] { return !exits.empty() || !updater->installing(); }));
    EXPECT_EQ(events.statuses(), (std::vector<std::string>{"PENDING", "DOWNLOADED", "DONE"}));
    EXPECT_EQ(exits, (std::vector<int>{0}));
}

TEST_F(UpdaterTest, InstallFailuresReportErrors) {
    make({server.url("/release")});
    // With nothing announced, install reports ERROR at once, without any wait.
    updater->install();  // nothing announced yet
    EXPECT_EQ(events.statuses(), (std::vector<std::string>{"ERROR"}));

    events.all.clear();
    announce("p", "p", key);
    server.routes.erase("/pkg/tolvek.tar.gz");  // the package has gone from the server
    updater->install();
    ASSERT_TRUE(wait_until([&] { return !updater->installing(); }));
    // A 404 for the package stops the install before DOWNLOADED, and the reason names the status.
    EXPECT_EQ(events.statuses(), (std::vector<std::string>{"PENDING", "ERROR"}));
    EXPECT_NE((*events.last("host://update-status"))["error"].get<std::string>().find("404"), std::string::npos);
    EXPECT_TRUE(exits.empty());
}

// Each update-status event carries a request field naming the check or install it answers, so a
// check that fails mid-install is told apart from the install's own statuses.
TEST_F(UpdaterTest, EachStatusSaysWhetherItAnswersACheckOrAnInstall) {
    make({server.url("/release")});
    const std::string package(50000, 'p');
    announce(package, package, key);
    EXPECT_TRUE(events.statuses().empty());
    // While the package waits on the server, a check of another window fails.
    server.held.insert("/pkg/tolvek.tar.gz");
    updater->install();
    ASSERT_TRUE(wait_until([&] { return server.asked.back() == "/pkg/tolvek.tar.gz"; }));
    server.routes["/release"] = {500, "down"};
    updater->check();
    ASSERT_TRUE(wait_until([&] { return !updater->checking(); }));
    server.let_go("/pkg/tolvek.tar.gz");
    ASSERT_TRUE(wait_until([&] { return !exits.empty() || !updater->installing(); }));
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& [name, p] : events.all)
        if (name == "host://update-status") seen.emplace_back(p["request"], p["status"]);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"install", "PENDING"}, {"check", "ERROR"}, {"install", "DOWNLOADED"}, {"install", "DONE"}}));
    EXPECT_EQ(exits, (std::vector<int>{0}));

    // an install asked before any check is the install's own error
    events.all.clear();
    make({server.url("/release")});
    updater->install();
    ASSERT_EQ(events.statuses(), (std::vector<std::string>{"ERROR"}));
    EXPECT_EQ((*events.last("host://update-status"))["request"], "install");
}
