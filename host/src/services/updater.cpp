#include "services/updater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "shell/qt/network.h"
#include "update_signature.h"

namespace tolvek::services {
namespace {

constexpr qint64 kMaxDescription = 1 << 20;
constexpr int kCheckTimeoutMs = 30000;
constexpr int kDownloadIdleTimeoutMs = 60000;

QNetworkRequest request(const std::string& url, int timeout_ms) {
    QNetworkRequest r(QUrl(QString::fromStdString(url)));
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setTransferTimeout(timeout_ms);
    r.setRawHeader("Accept", "application/json");
    return r;
}

}  // namespace

Updater::Updater(UpdaterSettings settings, Emit send, ExitNow exit_now, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), emit_(std::move(send)), exit_now_(std::move(exit_now)) {}

Updater::~Updater() {
    // Nothing of this object may hear the aborted download's last signals.
    if (download_) {
        download_->disconnect(this);
        download_->abort();
    }
}

void Updater::status(const char* status, const std::string& error) {
    nlohmann::json payload = {{"status", status}};
    if (!error.empty()) payload["error"] = error;
    emit_("host://update-status", std::move(payload));
}

// ---- check ----

void Updater::check() {
    if (check_) return;
    check_ = std::make_unique<update::Check>(settings_.endpoints, settings_.current_version, settings_.debug);
    step(check_->start());
}

void Updater::step(const update::Check::Step& s) {
    using C = update::Check;
    if (auto* next = std::get_if<C::Next>(&s)) return ask(next->url);
    check_.reset();
    if (std::holds_alternative<C::UpToDate>(s)) {
        status("UPTODATE");
    } else if (auto* available = std::get_if<C::Available>(&s)) {
        announced_ = available->release;
        emit_("host://update-available", update::manifest(available->release, settings_.current_version));
    } else if (auto* failed = std::get_if<C::Failed>(&s)) {
        status("ERROR", failed->error);
    }
}

void Updater::ask(const std::string& url) {
    QNetworkReply* reply = shell::qt::network().get(request(url, kCheckTimeoutMs));
    connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > kMaxDescription) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (!check_) return;
        QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid()) return step(check_->failed(reply->errorString().toStdString()));
        QByteArray body = reply->read(kMaxDescription);
        step(check_->answered(code.toInt(), std::string_view(body.constData(), size_t(body.size()))));
    });
}

// ---- install ----

void Updater::install_failed(const std::string& error) {
    installing_ = false;
    installing_release_.reset();
    if (package_) {
        package_->remove();
        package_.reset();
    }
    status("ERROR", error);
}

void Updater::install() {
    if (installing_) return;
    if (!announced_) return status("ERROR", "no update has been announced; check for updates first");
    installing_ = true;
    installing_release_ = announced_;
    const update::Release& release = *installing_release_;
    status("PENDING");
    if (!update::address_allowed(release.url, settings_.debug))
        return install_failed("the package address " + release.url + " is refused: only https addresses are used for updates");

    QString folder = QString::fromStdString(settings_.download_folder);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/updates";
    QDir().mkpath(folder);
    // packages of earlier updates are of no use once a new one is on its way
    for (const QFileInfo& old : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) QFile::remove(old.filePath());
    QString name = QString::fromStdString(update::package_file_name(release.url));
    if (name.contains('/')) name = "package";
    if (name.isEmpty() || name.startsWith('.')) name = "package";
    package_ = std::make_unique<QFile>(QDir(folder).filePath(QString::fromStdString(release.version) + "-" + name));
    if (!package_->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return install_failed("the update cannot be saved: " + package_->errorString().toStdString());

    received_ = 0;
    download_ = shell::qt::network().get(request(release.url, kDownloadIdleTimeoutMs));
    QNetworkReply* reply = download_;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        QByteArray chunk = reply->readAll();
        if (!package_ || package_->write(chunk) != chunk.size()) {
            reply->abort();
            return;
        }
        received_ += chunk.size();
        qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        nlohmann::json progress = {{"chunkLength", chunk.size()}};
        progress["contentLength"] = total > 0 ? nlohmann::json(total) : nlohmann::json(nullptr);
        emit_("host://update-download-progress", std::move(progress));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || code < 200 || code > 299) {
            std::string why = code ? "the update download answered status " + std::to_string(code)
                                   : "the update download failed: " + reply->errorString().toStdString();
            return install_failed(why);
        }
        QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && package_->write(rest) != rest.size())
            return install_failed("the update cannot be saved: " + package_->errorString().toStdString());
        if (!package_->flush()) return install_failed("the update cannot be saved");
        package_->close();
        downloaded();
    });
}

void Updater::downloaded() {
    status("DOWNLOADED");
    std::string error;
    auto key = update::parse_public_key(settings_.public_key, &error);
    if (!key) return install_failed("the update key of this build is unusable: " + error);
    const update::Release& release = *installing_release_;
    auto sig = update::parse_signature(release.signature, &error);
    if (!sig) return install_failed("the update signature is unusable: " + error);
    // The signed comment names the file that was signed: it must be this package, not another
    // file signed with the same key.
    if (auto signed_name = update::signed_file_name(sig->trusted_comment)) {
        const std::string package = update::package_file_name(release.url);
        if (*signed_name != package)
            return install_failed("the update signature is for the file " + *signed_name + ", not for " + package);
    }
    error = update::verify_file(*key, *sig, package_->fileName().toStdString());
    if (!error.empty()) return install_failed(error);

    if (settings_.installer.empty()) return install_failed("this build has no installer step for updates");
    QStringList command = QProcess::splitCommand(QString::fromStdString(settings_.installer));
    QString program = command.isEmpty() ? QString() : command.takeFirst();
    command << package_->fileName();
    if (program.isEmpty() || !QProcess::startDetached(program, command))
        return install_failed("the installer could not be started: " + settings_.installer);
    status("DONE");
    exit_now_(0);  // the installer starts the program again when it is done
}

}  // namespace tolvek::services

// ---- the service as the shell registers it ----

#include <QCoreApplication>

#include "config.h"
#include "shell/app.h"

#ifndef TOLVEK_UPDATE_INSTALLER
#define TOLVEK_UPDATE_INSTALLER ""
#endif

namespace tolvek::services {

shell::Service updater() {
    shell::Service service;
    service.name = "updater";
    service.setup = [](shell::App& app) {
        const config::Config& c = app.context().config;
        if (!c.update.active) return;
        UpdaterSettings s;
        s.endpoints = config::update_endpoints(c, config::update_target());
        s.current_version = c.version.to_string();
        s.public_key = c.update.public_key;
        s.installer = TOLVEK_UPDATE_INSTALLER;
        s.debug = c.debug;
        auto* u = new Updater(
            std::move(s),
            [&app](const std::string& event, nlohmann::json payload) {
                app.emit_event(shell::Event{event, std::nullopt, std::move(payload)});
            },
            // it goes with the application, not after it
            [&app](int code) { app.exit_now(code); }, dynamic_cast<QObject*>(&app));
        app.listen("host://update", [u](shell::App&, const shell::Event&) { u->check(); });
        app.listen("host://update-install", [u](shell::App&, const shell::Event&) { u->install(); });
    };
    return service;
}

}  // namespace tolvek::services
