// Built-in modules "Shell", "Http", "Process" and "Notification": what the page asks of the
// desktop beyond its windows.
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>

#include "config.h"
#include "net_policy.h"
#include "services/autostart.h"
#include "shell/qt/network.h"
#include "shell/app.h"
#include "shell/desktop.h"
#include "shell/modules/message.h"
#include "shell/modules/modules.h"
#include "wiring.h"

namespace tolvek::shell::modules {

namespace {

void shell_module(App&, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    if (m->op != "open") return call.reject("Shell has no operation " + m->op);
    auto path = m->text("path", error);
    if (!path) return call.reject(error);
    if (!config::shell_open_allowed(*path)) return call.reject("refused to open " + *path + ": not an address the program opens");
    if (!open_address(*path)) return call.reject("no program opened " + *path);
    call.resolve(nullptr);
}

// The Http module fetches for the page from where the page itself may not read. It never
// reaches this machine or a private network: every name is resolved first and the request goes
// to the checked address itself, so a name that resolves differently the second time gains
// nothing; each redirect is checked the same way. Development builds may reach the configured
// backend (on loopback there) and, for tests, the origins of TOLVEK_DEBUG_HTTP_ORIGINS.
const net::Policy& http_policy(const App& app) {
    static const net::Policy policy = [&app] {
        net::Policy p;
        const config::Config& c = app.context().config;
        if (c.debug) {
            p.trusted_origins = c.backend_origins;
            for (auto& o : net::parse_origins(qEnvironmentVariable("TOLVEK_DEBUG_HTTP_ORIGINS").toStdString()))
                p.trusted_origins.push_back(std::move(o));
        }
        return p;
    }();
    return policy;
}

struct HttpFetch {
    Call call;
    net::Policy policy;
    std::map<std::string, std::string> headers;
    int redirects = 0;
};

void http_get(std::shared_ptr<HttpFetch> f, QUrl address);

// Sends the request to `ip` (checked) for `address`, whose host stays the name the server sees.
void http_send(std::shared_ptr<HttpFetch> f, const QUrl& address, const QHostAddress* ip) {
    QUrl target = address;
    QNetworkRequest request;
    if (ip) {
        target.setHost(ip->toString());
        const int port = address.port();
        QString host = address.host(QUrl::FullyEncoded);
        if (host.contains(':')) host = '[' + host + ']';  // an IPv6 literal
        request.setRawHeader("Host", (host + (port >= 0 ? ":" + QString::number(port) : QString())).toUtf8());
        if (address.scheme() == "https") request.setPeerVerifyName(address.host());
    }
    request.setUrl(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(60000);
    for (const auto& [name, value] : f->headers) {
        if (QByteArray::fromStdString(name).toLower() == "host") continue;
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }

    QNetworkReply* reply = qt::network().get(request);
    const std::size_t cap = f->policy.max_answer_bytes;
    auto too_big = std::make_shared<bool>(false);
    auto check_size = [reply, cap, too_big](qint64 received, qint64 total) {
        if (*too_big) return;
        if (static_cast<std::size_t>(std::max(received, total)) > cap) {
            *too_big = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, check_size);
    QObject::connect(reply, &QNetworkReply::finished, reply, [f, reply, address, too_big, cap]() {
        reply->deleteLater();
        const Call& call = f->call;
        if (*too_big) return call.reject("refused to fetch " + address.toString().toStdString() + ": the answer is larger than " + std::to_string(cap) + " bytes");
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) return call.reject(reply->errorString().toStdString());
        if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
            if (++f->redirects > f->policy.max_redirects) return call.reject("too many redirects from " + address.toString().toStdString());
            const QUrl next = address.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            if (address.scheme() == "https" && next.scheme() != "https")
                return call.reject("refused to follow a redirect from https to " + next.toString().toStdString());
            return http_get(f, next);
        }
        QByteArray body = reply->readAll();
        if (static_cast<std::size_t>(body.size()) > cap) return call.reject("refused to fetch " + address.toString().toStdString() + ": the answer is larger than " + std::to_string(cap) + " bytes");
        Json data = Json::array();
        for (unsigned char c : body) data.push_back(c);
        Json headers = Json::object();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            headers[valid_text(name.toLower().toStdString())] = valid_text(value.toStdString());
        call.resolve({{"url", address.toString().toStdString()},
                      {"status", status},
                      {"ok", status >= 200 && status < 300},
                      {"headers", std::move(headers)},
                      {"data", std::move(data)}});
    });
}

void http_get(std::shared_ptr<HttpFetch> f, QUrl address) {
    const std::string url = address.toString().toStdString();
    const QString scheme = address.scheme();
    if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty())
        return f->call.reject("refused to fetch " + url + ": only http and https addresses");
    if (f->policy.trusted(url)) return http_send(f, address, nullptr);
    auto refuse = [f, url](const std::string& why) { f->call.reject("refused to fetch " + url + ": " + why); };
    const QHostAddress literal(address.host());
    if (!literal.isNull()) {
        if (net::private_address(literal.toString().toStdString())) return refuse("an address of this machine or of a private network");
        return http_send(f, address, &literal);
    }
    // answered only while the network lives: the application's end cancels it
    QHostInfo::lookupHost(address.host(), &qt::network(), [f, address, refuse](const QHostInfo& info) {
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            return refuse("the name " + address.host().toStdString() + " does not resolve: " + info.errorString().toStdString());
        const QHostAddress* chosen = nullptr;
        for (const QHostAddress& a : info.addresses()) {
            // one private answer among public ones is enough to refuse: the name is not trusted
            if (net::private_address(a.toString().toStdString()))
                return refuse(address.host().toStdString() + " is an address of this machine or of a private network");
            if (!chosen || (chosen->protocol() != QAbstractSocket::IPv4Protocol && a.protocol() == QAbstractSocket::IPv4Protocol))
                chosen = &a;
        }
        const QHostAddress ip = *chosen;
        http_send(f, address, &ip);
    });
}

void http_module(App& app, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    if (m->op != "fetch" && m->op != "request" && m->op != "httpRequest") return call.reject("Http has no operation " + m->op);
    auto url = m->text("url", error);
    if (!url) return call.reject(error);
    std::string method = "GET";
    if (const Json* v = m->find("method", "options"); v && v->is_string()) method = v->get<std::string>();
    for (auto& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (method != "GET") return call.reject("Http allows GET requests only, not " + method);
    if (!config::http_allowed(*url)) return call.reject("refused to fetch " + *url + ": only http and https addresses");
    QUrl address(QString::fromStdString(*url));
    if (!address.isValid()) return call.reject("invalid address " + *url);

    auto f = std::make_shared<HttpFetch>();
    f->policy = http_policy(app);
    if (const Json* headers = m->find("headers", "options"); headers && headers->is_object())
        for (const auto& [name, value] : headers->items())
            if (value.is_string()) f->headers[name] = value.get<std::string>();
    f->call = std::move(call);
    http_get(std::move(f), std::move(address));
}

void process_module(App& app, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    if (m->op == "exit") {
        int code = 0;
        if (const Json* c = m->find("exitCode"); c && c->is_number_integer()) code = c->get<int>();
        call.resolve(nullptr);
        return app.post([&app, code]() { app.exit(code); });
    }
    if (m->op != "relaunch") return call.reject("Process has no operation " + m->op);
    const std::string program = services::executable_path();
    if (program.empty()) return call.reject("the program's own path is unknown");
    const auto& argv = app.arguments();
    const std::vector<std::string> args(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
    // The new process must not hand over to this one, which is on its way out.
    Started next = start_detached(program, args, {{kRelaunchEnv, std::to_string(::getpid())}});
    if (!next) return call.reject("could not start the program again: " + next.error);
    call.resolve(next.pid);
    // Leave in the orderly way, so the services save their state, once the answer has had time
    // to reach the page.
    run_after(300, [&app]() { app.exit(0); });
}

void notification_module(App&, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    if (m->op == "isPermissionGranted") return call.resolve(true);
    if (m->op == "requestPermission") return call.resolve("granted");
    if (m->op != "notify") return call.reject("Notification has no operation " + m->op);
    std::string title, body;
    if (const Json* t = m->find("title", "options"); t && t->is_string()) title = t->get<std::string>();
    if (const Json* b = m->find("body", "options"); b && b->is_string()) body = b->get<std::string>();
    // The desktop's notification server; without one the notice is dropped, as a silenced
    // desktop would.
    notify("Tolvek", title, body);
    call.resolve(nullptr);
}

}  // namespace

void install_system_modules(Builder& builder) {
    builder.module("Shell", shell_module);
    builder.module("Http", http_module);
    builder.module("Process", process_module);
    builder.module("Notification", notification_module);
}

}  // namespace tolvek::shell::modules

namespace tolvek::shell {

void install_builtin_modules(Builder& builder) {
    modules::install_file_modules(builder);
    modules::install_window_modules(builder);
    modules::install_system_modules(builder);
    modules::install_page_features();
}

}  // namespace tolvek::shell
