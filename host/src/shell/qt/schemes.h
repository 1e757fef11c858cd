#pragma once
// The application origin (embedded web files) and the local-file origin (files from disk).
#include <QString>
#include <QWebEngineUrlSchemeHandler>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "web_files.h"

namespace tolvek::shell::qt {

// Both schemes must be registered before the application object exists.
void register_schemes(const std::string& app_origin, const std::string& file_origin);

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    // Serves the application origin, and the call frame's origin (same scheme, another host) with the
    // frame's files alone; every other host of the scheme gets nothing.
    AppSchemeHandler(const web_files::Table& table, std::string origin, std::string frame_origin, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const web_files::Table& table_;
    std::string origin_;
    std::string frame_origin_;
};

// Bytes handed to a page as a file it reads once through the local-file origin: each file lives
// in a private folder under a random name and is removed as soon as it is served, when it is
// dropped unread, or with the folder. Any thread.
class HandedFiles {
public:
    explicit HandedFiles(QString folder) : folder_(std::move(folder)) {}
    // The full path of a new file holding `bytes`, or empty when it could not be written.
    std::string add(std::string_view bytes);
    // True once for a path that add() made and nobody took or dropped since.
    bool take(const std::string& path);
    // Removes the file if it is still waiting to be read.
    void drop(const std::string& path);
    // Removes every file and the folder itself (also what an earlier run left behind).
    void clear();

private:
    std::mutex mutex_;
    const QString folder_;
    std::set<std::string> waiting_;
};

// Readable by the application origin only: every other initiator is refused.
class FileSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    FileSchemeHandler(std::string origin, std::string allowed_initiator, std::shared_ptr<HandedFiles> handed,
                      QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    std::string origin_;
    std::string allowed_initiator_;
    std::shared_ptr<HandedFiles> handed_;
};

// "tolvek://localhost" -> "tolvek"
std::string scheme_of(const std::string& origin);
// The origin of an address as "scheme://host[:port]".
std::string origin_of(const QUrl& url);

}  // namespace tolvek::shell::qt
