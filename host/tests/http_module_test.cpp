// The page's Http module against servers in a network of the test's own: a private network
// namespace with a global unicast address (100.63.255.254, the last before the shared range) on
// its loopback, and names given by a hosts file of its own. Shows that a checked name's request reaches the checked address
// under its own name, and that a name with one private address, or a redirect to this machine,
// is refused without a request.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <map>

#include "fake_app.h"
#include "qt_test_app.h"
#include "shell/app.h"

using namespace tolvek;
using shell::Json;

namespace {

constexpr const char* kPublic = "100.63.255.254";

// Answers "/pic" with five bytes, "/big" with more than the module takes, "/away?to=X" with a
// redirect to X; remembers each request's Host header.
class Server {
public:
    explicit Server(const QHostAddress& at) {
        listening = server_.listen(at, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    buffers_[s] += s->readAll();
                    const QByteArray head = buffers_[s];
                    if (!head.contains("\r\n\r\n")) return;
                    buffers_.erase(s);
                    const QByteArray path = head.split(' ').value(1);
                    QByteArray host;
                    for (const QByteArray& line : head.split('\n'))
                        if (line.toLower().startsWith("host:")) host = line.mid(5).trimmed();
                    asked.emplace_back(path.toStdString(), host.toStdString());
                    if (path.startsWith("/away?to=")) {
                        s->write("HTTP/1.0 302 Found\r\nLocation: " + QByteArray::fromPercentEncoding(path.mid(9)) +
                                 "\r\nContent-Length: 0\r\n\r\n");
                    } else if (path == "/big") {
                        s->write("HTTP/1.0 200 OK\r\nContent-Length: 20000000\r\n\r\n" + QByteArray(65536, 'b'));
                    } else {
                        s->write("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
                    }
                    s->disconnectFromHost();
                });
            }
        });
    }
    std::string port() const { return std::to_string(server_.serverPort()); }
    bool listening = false;
    std::vector<std::pair<std::string, std::string>> asked;  // path, Host header

private:
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

// A network and a hosts file of this process's own; false where the machine does not allow it.
bool own_network(const std::string& hosts_file) {
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::mount(hosts_file.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) return false;
    const std::string up = std::string("ip link set lo up && ip addr add ") + kPublic + "/32 dev lo";
    return std::system(up.c_str()) == 0;
}

test::Outcome fetch(shell::App& app, const shell::ModuleHandler& http, const std::string& url) {
    auto out = std::make_shared<test::Outcome>();
    http(app, test::make_call("host", {{"__hostModule", "Http"}, {"message", {{"cmd", "fetch"}, {"url", url}}}}, out));
    test::wait_for(*out);
    return *out;
}

}  // namespace

TEST(HttpModule, ReachesACheckedNameAtItsAddressAndNothingOfThisMachine) {
    QTemporaryDir dir;
    const std::string hosts = dir.filePath("hosts").toStdString();
    std::ofstream(hosts) << "127.0.0.1 localhost\n"
                         << kPublic << " pictures.example\n"
                         << kPublic << " mixed.example\n127.0.0.1 mixed.example\n"
                         // names of the special ranges: judged after the name is resolved
                         << "100.64.0.1 shared.example\n198.18.0.1 bench.example\n192.0.0.8 ietf.example\n"
                         << "203.0.113.5 docs.example\n" << kPublic << " docs.example\n";
    if (!own_network(hosts)) GTEST_SKIP() << "no network namespace of our own here (needs root)";
    qt_test_app();
    Server outside{QHostAddress(QString(kPublic))};
    Server local{QHostAddress::LocalHost};  // what must never be asked
    ASSERT_TRUE(outside.listening && local.listening);

    test::FakeApp app;  // a release build: no origin is trusted
    shell::Builder builder;
    const shell::ModuleHandler http = builder.settings().modules.at("Http");
    const std::string p = outside.port(), lp = local.port();

    struct Case {
        std::string url;
        bool ok;
        std::string host_header_or_error;  // the Host the server saw, or a part of the error
    } cases[] = {
        {"http://pictures.example:" + p + "/pic", true, "pictures.example:" + p},
        {"http://" + std::string(kPublic) + ":" + p + "/pic", true, std::string(kPublic) + ":" + p},
        {"http://pictures.example:" + p + "/away?to=%2Fpic", true, "pictures.example:" + p},
        {"http://mixed.example:" + p + "/pic", false, "not a public address"},
        {"http://localhost:" + lp + "/pic", false, "not a public address"},
        {"http://pictures.example:" + p + "/away?to=http%3A%2F%2Flocalhost%3A" + lp + "%2Fpic", false, "not a public address"},
        {"http://shared.example:" + p + "/pic", false, "resolves to 100.64.0.1, which is not a public address"},
        {"http://bench.example:" + p + "/pic", false, "resolves to 198.18.0.1"},
        {"http://ietf.example:" + p + "/pic", false, "resolves to 192.0.0.8"},
        {"http://docs.example:" + p + "/pic", false, "resolves to 203.0.113.5"},
        {"http://pictures.example:" + p + "/away?to=http%3A%2F%2F100.64.0.1%3A" + p + "%2Fpic", false, "not a public address"},
        {"http://[64:ff9b::7f00:1]:" + lp + "/pic", false, "not a public address"},
        {"http://pictures.example:" + p + "/big", false, "larger than"},
        {"http://nowhere.invalid:" + p + "/pic", false, "does not resolve"},
    };
    for (const auto& c : cases) {
        outside.asked.clear();
        const test::Outcome r = fetch(app, http, c.url);
        ASSERT_TRUE(r.answered) << c.url;
        EXPECT_EQ(r.ok, c.ok) << c.url << ": " << r.value.dump();
        if (c.ok) {
            // the bytes as base64 in one string
            EXPECT_EQ(r.value["data"], "aGVsbG8=") << c.url;
            EXPECT_EQ(r.value["encoding"], "base64") << c.url;
            ASSERT_FALSE(outside.asked.empty()) << c.url;
            EXPECT_EQ(outside.asked.back().second, c.host_header_or_error) << c.url;
        } else {
            EXPECT_NE(r.value.get<std::string>().find(c.host_header_or_error), std::string::npos) << c.url << ": " << r.value;
        }
    }
    EXPECT_TRUE(local.asked.empty()) << local.asked.front().first;

    // a caller's own, lower cap (a link card's picture): refused once the length is known
    auto capped = std::make_shared<test::Outcome>();
    http(app, test::make_call("host", {{"__hostModule", "Http"}, {"message", {{"cmd", "httpRequest"}, {"options", {{"url", "http://pictures.example:" + p + "/pic"}, {"maxBytes", 4}}}}}}, capped));
    test::wait_for(*capped);
    EXPECT_FALSE(capped->ok);
    EXPECT_NE(capped->value.dump().find("larger than 4 bytes"), std::string::npos) << capped->value;
    auto roomy = std::make_shared<test::Outcome>();
    http(app, test::make_call("host", {{"__hostModule", "Http"}, {"message", {{"cmd", "httpRequest"}, {"options", {{"url", "http://pictures.example:" + p + "/pic"}, {"maxBytes", 5}}}}}}, roomy));
    test::wait_for(*roomy);
    EXPECT_TRUE(roomy->ok) << roomy->value;
}
