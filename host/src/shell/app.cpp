/*
 * Serves the embedded web files to a Qt WebEngine view through the custom "tolvek" scheme.
 * register_schemes marks the scheme as secure with local access allowed; Qt requires this before
 * the web engine starts, so it must be called before run_main_window. run_main_window sets up a
 * named profile with WebFilesHandler, loads the index page in an 800 by 600 view and runs the
 * event loop.
 */
#include "shell/app.h"

#include <QApplication>
#include <QBuffer>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include "web_files.h"

namespace tolvek::shell {

static constexpr char kScheme[] = "tolvek";

namespace {
class WebFilesHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        QString path = job->requestUrl().path();
        // An empty path or the root maps to "/index.html".
        if (path.isEmpty() || path == "/") path = "/index.html";
        auto bytes = web_files::lookup(web_files::embedded(), path.toStdString());
        // Any path missing from the table gets the bytes of "/index.html"; only if that is missing
        // too does the request fail.
        if (!bytes) bytes = web_files::lookup(web_files::embedded(), "/index.html");
        if (!bytes) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // Parented to the job, so the buffer is freed along with it.
        auto* buffer = new QBuffer(job);
        buffer->setData(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
        QByteArray type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
        // A path with no extension, such as "/settings", is always sent as HTML, whatever the
        // extension lookup returned.
        if (!path.contains('.')) type = "text/html";
        job->reply(type, buffer);
    }
};
}  // namespace

void register_schemes() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

int run_main_window(QApplication& app) {
    // The profile and the handler are parented to the app and the profile, so Qt frees them along
    // with those parents.
    auto* profile = new QWebEngineProfile("tolvek", &app);
    profile->installUrlSchemeHandler(kScheme, new WebFilesHandler(profile));
    QWebEngineView view;
    auto* page = new QWebEnginePage(profile, &view);
    view.setPage(page);
    view.setWindowTitle("Tolvek");
    view.resize(800, 600);
    view.setMinimumSize(450, 470);
    view.setUrl(QUrl("tolvek://localhost/index.html"));
    view.show();
    return app.exec();
}

}  // namespace tolvek::shell
