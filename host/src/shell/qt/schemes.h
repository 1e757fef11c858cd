#pragma once
// The application origin (embedded web files) and the local-file origin (files from disk).
#include <QWebEngineUrlSchemeHandler>
#include <string>

#include "web_files.h"

namespace tolvek::shell::qt {

// Both schemes must be registered before the application object exists.
void register_schemes(const std::string& app_origin, const std::string& file_origin);

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    AppSchemeHandler(const web_files::Table& table, std::string origin, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const web_files::Table& table_;
    std::string origin_;
};

// Readable by the application origin only: every other initiator is refused.
class FileSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    FileSchemeHandler(std::string origin, std::string allowed_initiator, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    std::string origin_;
    std::string allowed_initiator_;
};

// "tolvek://localhost" -> "tolvek"
std::string scheme_of(const std::string& origin);
// The origin of an address as "scheme://host[:port]".
std::string origin_of(const QUrl& url);

}  // namespace tolvek::shell::qt
