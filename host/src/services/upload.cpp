// "plugin:upload|download": streams an address into a file, telling the calling window how far
// it has got. The file appears under its name only when every byte has arrived.
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <memory>

#include "commands.h"
#include "shell/app.h"
#include "shell/qt/network.h"
#include "wiring.h"

namespace tolvek::services {

namespace {

struct Download {
    shell::Json id;
    std::string window;
    shell::Call call;
    std::unique_ptr<QSaveFile> file;
    std::uint64_t total = 0;
};

void fail(Download& d, const std::string& why) {
    d.file->cancelWriting();
    d.file->commit();  // drops the temporary file; the target is left as it was
    d.call.reject(why);
}

void start(shell::App& app, QNetworkAccessManager& network, shell::Call call) {
    std::string error;
    const auto& args = call.args;
    auto url = commands::read_string_arg(args, call.cmd, "url", error);
    if (!url) return call.reject(error);
    auto target = commands::read_string_arg(args, call.cmd, "filePath", error);
    if (!target) return call.reject(error);
    QUrl address(QString::fromStdString(*url), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https"))
        return call.reject("cannot download " + *url + ": only http and https addresses can be downloaded");

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (auto headers = args.find("headers"); headers != args.end() && headers->is_object()) {
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string())
                return call.reject("invalid args `headers` for command `" + call.cmd + "`: header " + name + " is not a string");
            request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value.get<std::string>()));
        }
    }

    auto d = std::make_shared<Download>();
    d->id = args.contains("id") ? args["id"] : shell::Json(nullptr);
    d->window = call.window_label;
    d->file = std::make_unique<QSaveFile>(QString::fromStdString(*target));
    d->file->setDirectWriteFallback(false);
    if (!d->file->open(QIODevice::WriteOnly)) {
        return call.reject("cannot write " + *target + ": " + d->file->errorString().toStdString());
    }
    d->call = std::move(call);

    QNetworkReply* reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [d, reply]() {
        bool ok = false;
        auto length = reply->header(QNetworkRequest::ContentLengthHeader).toULongLong(&ok);
        d->total = ok ? length : 0;
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&app, d, reply]() {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300) return;  // an error page is not the file; read at the end
        QByteArray chunk = reply->readAll();
        if (chunk.isEmpty()) return;
        if (d->file->write(chunk) != chunk.size()) {
            fail(*d, "cannot write " + d->file->fileName().toStdString() + ": " + d->file->errorString().toStdString());
            reply->abort();
            return;
        }
        shell::Event progress{"download://progress", d->window,
                              {{"id", d->id}, {"progress", chunk.size()}, {"total", d->total}}};
        app.emit_event_to(d->window, progress);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [d, reply]() {
        reply->deleteLater();
        if (d->call.responder.answered()) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && status < 300) return fail(*d, reply->errorString().toStdString());
        if (status >= 300 || status == 0) {
            std::string reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
            return fail(*d, "download failed with status " + std::to_string(status) + (reason.empty() ? "" : " " + reason));
        }
        QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && d->file->write(rest) != rest.size())
            return fail(*d, "cannot write " + d->file->fileName().toStdString() + ": " + d->file->errorString().toStdString());
        if (!d->file->commit())
            return d->call.reject("cannot write " + d->file->fileName().toStdString() + ": " +
                                  d->file->errorString().toStdString());
        d->call.resolve(nullptr);
    });
}

}  // namespace

shell::Service upload() {
    shell::Service service;
    service.name = "upload";
    service.handle = [](shell::App& app, const std::string& operation, shell::Call call) {
        if (operation != "download") return call.reject("upload has no operation " + operation);
        start(app, shell::qt::network(), std::move(call));
    };
    return service;
}

}  // namespace tolvek::services
