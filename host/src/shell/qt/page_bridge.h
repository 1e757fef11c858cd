#pragma once
// The object a page's `__HOST_IPC__` writes its messages to over QWebChannel.
#include <QObject>
#include <QString>

namespace tolvek::shell::qt {

class AppImpl;
class WebWindow;

class BridgeObject : public QObject {
    Q_OBJECT
    // The page writes each message here; nothing is ever read back or announced.
    Q_PROPERTY(QString message READ message WRITE post NOTIFY messageChanged)
public:
    // One for each page of the window; a page the window has replaced is no longer heard.
    BridgeObject(AppImpl& app, WebWindow& window, QObject* page);
    QString message() const { return {}; }
    void post(const QString& message);

signals:
    void messageChanged();

private:
    AppImpl& app_;
    WebWindow& window_;
    QObject* page_;
};

}  // namespace tolvek::shell::qt
