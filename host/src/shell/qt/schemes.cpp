/*
 * Registers the application and local-file schemes and serves both. AppSchemeHandler answers the
 * application origin and the call frame's origin from the embedded file table, decompressing each
 * file into a buffer owned by the job. HandedFiles keeps, under one mutex, the set of one-time
 * files in a private folder. FileSchemeHandler answers only its allowed initiator: it serves such
 * a file once by taking it from that set, and otherwise any regular file on disk the address
 * names.
 */
#include "shell/qt/schemes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <cstdio>

#include "assets.h"

namespace tolvek::shell::qt {

// Everything before the first colon; without one, find gives npos and substr returns the whole
// string, so "abc" stays "abc".
std::string scheme_of(const std::string& origin) {
    size_t colon = origin.find(':');
    return origin.substr(0, colon);
}

std::string origin_of(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) return {};
    std::string o = url.scheme().toStdString() + "://" + url.host().toStdString();
    if (url.port() != -1) o += ":" + std::to_string(url.port());
    return o;
}

void register_schemes(const std::string& app_origin, const std::string& file_origin) {
    QWebEngineUrlScheme app(QByteArray::fromStdString(scheme_of(app_origin)));
    app.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    app.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // No local access: the local-file origin is the pages' only way to disk.
    app.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(app);

    // CORS lets the application origin read these answers; the initiator check below keeps
    // every other origin out.
    QWebEngineUrlScheme file(QByteArray::fromStdString(scheme_of(file_origin)));
    file.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    file.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    file.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(file);
}

AppSchemeHandler::AppSchemeHandler(const web_files::Table& table, std::string origin, std::string frame_origin, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), table_(table), origin_(std::move(origin)), frame_origin_(std::move(frame_origin)) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QByteArray url = job->requestUrl().toEncoded();
    const std::string_view requested(url.constData(), url.size());
    const std::string origin = origin_of(job->requestUrl());
    // With no frame origin configured nothing counts as the frame, so only the application origin
    // is served.
    const bool frame = !frame_origin_.empty() && origin == frame_origin_;
    if (frame) {
        const std::string initiator = origin_of(job->initiator());
        if (!assets::call_frame_request_allowed(origin_, frame_origin_, initiator, assets::detail::decoded_path(frame_origin_, requested))) {
            std::fprintf(stderr, "call frame file refused to %s: %s\n", initiator.empty() ? "a request without an origin" : initiator.c_str(),
                         url.constData());
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
    } else if (origin != origin_) {
        std::fprintf(stderr, "no such origin: %s\n", origin.c_str());
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Decompressed straight into the answer's buffer, which lives only as long as the answer.
    QByteArray bytes;
    std::string error;
    auto type = assets::serve_into(
        table_, frame ? frame_origin_ : origin_, requested,
        [&](size_t size) {
            // The allocator hands serve_into a buffer of the size it asks for; bytes then holds
            // the answer.
            bytes = QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized);
            return bytes.data();
        },
        error, !frame);
    if (!type) {
        std::fprintf(stderr, "%s\n", error.c_str());
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Parented to the job, so the buffer and its bytes go when the job does.
    auto* buffer = new QBuffer(job);
    buffer->setData(std::move(bytes));
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArray::fromStdString(*type), buffer);
}

std::string HandedFiles::add(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // Only this user may enter the folder; the file itself is made readable by its owner alone.
    if (!QDir().mkpath(folder_)) return {};
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QTemporaryFile file(folder_ + QStringLiteral("/XXXXXXXXXXXXXXXX"));
    // Kept on disk after this object goes; it now lives until taken, dropped or cleared.
    file.setAutoRemove(false);
    if (!file.open()) return {};
    const std::string path = QFileInfo(file.fileName()).absoluteFilePath().toStdString();
    const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    // A short write leaves no partial file and never enters waiting_, so the caller gets empty.
    if (written != static_cast<qint64>(bytes.size())) {
        QFile::remove(QString::fromStdString(path));
        return {};
    }
    waiting_.insert(path);
    return path;
}

bool HandedFiles::take(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Erasing makes it one-time: a second take of the same path finds nothing and returns false.
    return waiting_.erase(path) > 0;
}

void HandedFiles::drop(const std::string& path) {
    std::lock_guard lock(mutex_);
    // A path already taken is left alone: the handler that took it removes the file itself.
    if (waiting_.erase(path)) QFile::remove(QString::fromStdString(path));
}

void HandedFiles::clear() {
    std::lock_guard lock(mutex_);
    waiting_.clear();
    QDir(folder_).removeRecursively();
}

FileSchemeHandler::FileSchemeHandler(std::string origin, std::string allowed_initiator, std::shared_ptr<HandedFiles> handed,
                                     QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      origin_(std::move(origin)),
      allowed_initiator_(std::move(allowed_initiator)),
      handed_(std::move(handed)) {}

void FileSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const std::string initiator = origin_of(job->initiator());
    // An exact string match on the initiator's origin; a request without an initiator yields empty
    // here.
    if (initiator != allowed_initiator_) {
        std::fprintf(stderr, "local file refused to %s\n", initiator.empty() ? "a request without an origin" : initiator.c_str());
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QByteArray url = job->requestUrl().toEncoded();
    const std::string path = assets::local_file_path(origin_, std::string_view(url.constData(), url.size()));
    const QString qpath = QString::fromStdString(path);
    // Handed files are looked up before disk, and a path already taken skips this branch on later
    // requests.
    if (!path.empty() && handed_ && handed_->take(path)) {
        // Read once: the open file stays readable for this answer after its name is gone.
        auto* file = new QFile(qpath, job);
        const bool opened = file->open(QIODevice::ReadOnly);
        QFile::remove(qpath);
        // On failure the file is already taken and removed, so a retry falls through to the disk
        // branch and finds no file.
        if (!opened) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(QByteArrayLiteral("application/octet-stream"), file);
        return;
    }
    if (path.empty() || !QFileInfo(qpath).isFile()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // A seekable file: the engine answers "range" requests from it with 206 and the asked bytes.
    auto* file = new QFile(qpath, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // peek reads without moving the position, so the answer still starts at byte zero; the first
    // 64 bytes help pick the content type.
    const QByteArray head = file->peek(64);
    const std::string type = assets::content_type(path, std::string_view(head.constData(), head.size()));
    job->reply(QByteArray::fromStdString(type), file);
}

}  // namespace tolvek::shell::qt
