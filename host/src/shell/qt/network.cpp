/*
 * One network manager, made on first call as a child of the application object. end_network aborts
 * each running reply with its connections cut, then deletes the manager, and the QPointer goes
 * null so network() would make another.
 */
#include "shell/qt/network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace tolvek::shell::qt {

namespace {
QPointer<QNetworkAccessManager> g_network;
}  // namespace

QNetworkAccessManager& network() {
    if (!g_network) g_network = new QNetworkAccessManager(QCoreApplication::instance());
    return *g_network;
}

void end_network() {
    if (!g_network) return;
    QNetworkAccessManager* manager = g_network.data();
    for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>()) {
        // abort() reports "finished" at once: nobody may hear it now
        reply->disconnect();
        reply->abort();
    }
    delete manager;
}

}  // namespace tolvek::shell::qt
