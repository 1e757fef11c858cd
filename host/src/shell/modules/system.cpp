// Built-in modules "Shell", "Http", "Process" and "Notification": what the page asks of the
// desktop beyond its windows.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QCoreApplication>

#include <unistd.h>

#include "config.h"
#include "services/autostart.h"
#include "shell/app.h"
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
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(*path))))
        return call.reject("no program opened " + *path);
    call.resolve(nullptr);
}

QNetworkAccessManager& network() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager();
    return *manager;
}

void http_module(App&, Call call) {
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

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60000);
    if (const Json* headers = m->find("headers", "options"); headers && headers->is_object())
        for (const auto& [name, value] : headers->items())
            if (value.is_string())
                request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value.get<std::string>()));

    QNetworkReply* reply = network().get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, call = std::move(call)]() {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) return call.reject(reply->errorString().toStdString());
        QByteArray body = reply->readAll();
        Json data = Json::array();
        for (unsigned char c : body) data.push_back(c);
        Json headers = Json::object();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            headers[valid_text(name.toLower().toStdString())] = valid_text(value.toStdString());
        call.resolve({{"url", reply->url().toString().toStdString()},
                      {"status", status},
                      {"ok", status >= 200 && status < 300},
                      {"headers", std::move(headers)},
                      {"data", std::move(data)}});
    });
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
    QStringList args;
    const auto& argv = app.arguments();
    for (std::size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
    QProcess next;
    next.setProgram(QString::fromStdString(program));
    next.setArguments(args);
    auto env = QProcessEnvironment::systemEnvironment();
    // The new process must not hand over to this one, which is on its way out.
    env.insert(kRelaunchEnv, QString::number(::getpid()));
    next.setProcessEnvironment(env);
    qint64 pid = 0;
    if (!next.startDetached(&pid)) return call.reject("could not start the program again: " + next.errorString().toStdString());
    call.resolve(pid);
    // Leave in the orderly way, so the services save their state, once the answer has had time
    // to reach the page.
    QTimer::singleShot(300, qApp, [&app]() { app.exit(0); });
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
    QDBusMessage notify = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "Notify");
    notify << QString("Tolvek") << 0u << QString("") << QString::fromStdString(title) << QString::fromStdString(body)
           << QStringList() << QVariantMap() << -1;
    QDBusConnection::sessionBus().call(notify, QDBus::NoBlock);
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
