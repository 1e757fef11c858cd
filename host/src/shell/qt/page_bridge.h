#pragma once
// The object a page's `__HOST_IPC__` posts to over QWebChannel.
#include <QObject>
#include <QString>

namespace tolvek::shell::qt {

class AppImpl;
class WebWindow;

class BridgeObject : public QObject {
    Q_OBJECT
public:
    // One for each page of the window; a page the window has replaced is no longer heard.
    BridgeObject(AppImpl& app, WebWindow& window, QObject* page);
    Q_INVOKABLE void post(const QString& message);

private:
    AppImpl& app_;
    WebWindow& window_;
    QObject* page_;
};

}  // namespace tolvek::shell::qt
