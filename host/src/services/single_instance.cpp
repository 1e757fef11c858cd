#include "services/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "shell/modules/modules.h"
#include "utf8.h"
#include <vector>

namespace tolvek::services {
namespace {

constexpr int kHeader = 8;
constexpr quint32 kMaxText = 1 << 20;  // far above any command line
constexpr char kAck = '\x06';

}  // namespace

QByteArray encode_hand_over(const QString& cwd, const QStringList& args) {
    QStringList parts{cwd};
    parts += args;
    QByteArray text = parts.join('|').toUtf8();
    text.append('\0');
    return text;
}

HandOver decode_hand_over(const QByteArray& data) {
    qsizetype nul = data.indexOf('\0');
    const QByteArray raw = nul < 0 ? data : data.left(nul);
    QString text = QString::fromStdString(utf8::sanitize(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size()))));
    QStringList parts = text.split('|');
    HandOver h;
    h.cwd = parts.takeFirst();
    h.args = parts;
    return h;
}

QByteArray frame(quint32 tag, const QByteArray& text) {
    QByteArray out(kHeader, '\0');
    qToLittleEndian<quint32>(tag, out.data());
    qToLittleEndian<quint32>(static_cast<quint32>(text.size()), out.data() + 4);
    return out + text;
}

QString working_folder() {
    std::vector<char> buf(PATH_MAX + 1);
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    const std::string_view raw(buf.data());
    return utf8::valid(raw) ? QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())) : QString();
}

SingleInstance::SingleInstance(QString folder, QString identifier, Callback on_second_instance, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), identifier_(std::move(identifier)),
      callback_(std::move(on_second_instance)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (auto* socket = server_.nextPendingConnection()) serve(socket);
    });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lock_path() const { return QDir(folder_).filePath(identifier_ + "-sim"); }
QString SingleInstance::socket_path() const { return QDir(folder_).filePath(identifier_ + "-sic"); }

bool SingleInstance::listen() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        QLocalServer::removeServer(socket_path());  // left over by an instance that did not exit cleanly
        if (server_.listen(socket_path())) return true;
    }
    // The program runs on; later starts then cannot hand over and run on their own.
    std::fprintf(stderr, "single instance: cannot listen on %s: %s\n", qPrintable(socket_path()),
                 qPrintable(server_.errorString()));
    return false;
}

SingleInstance::Start SingleInstance::start(const QStringList& args, const QString& cwd) {
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(lock_path());
    lock_->setStaleLockTime(0);  // held for the whole life of the instance; only a dead owner makes it stale

    int wait = 0;
    if (qEnvironmentVariableIsSet(shell::modules::kRelaunchEnv)) {
        qunsetenv(shell::modules::kRelaunchEnv);
        wait = relaunch_timeout_ms;
    }
    if (lock_->tryLock(wait)) {
        listen();
        return Start::First;
    }
    // The lock's owner may have started a moment ago and not listen yet: ask again for a while.
    const QByteArray message = frame(kHandOverTag, encode_hand_over(cwd, args));
    QElapsedTimer waiting;
    waiting.start();
    for (;;) {
        const Sent sent = send(message);
        if (sent == Sent::Handled || sent == Sent::NoAnswer) {
            return Start::HandedOver;  // NoAnswer: a live instance slow to answer; do not open a second one
        }
        // the running instance ended meanwhile: become the instance ourselves
        if (lock_->tryLock(0)) {
            listen();
            return Start::First;
        }
        if (waiting.elapsed() >= listener_wait_ms) break;
        QThread::msleep(100);
    }
    // Nobody listens for the lock's owner: run normally, and answer later starts ourselves.
    listen();
    return Start::Ordinary;
}

SingleInstance::Sent SingleInstance::send(const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(socket_path());
    if (!socket.waitForConnected(2000)) return Sent::NoListener;
    socket.write(message);
    if (!socket.waitForBytesWritten(5000)) return Sent::Gone;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < hand_over_timeout_ms) {
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(200)) {
            return socket.read(1) == QByteArray(1, kAck) ? Sent::Handled : Sent::Gone;
        }
        if (socket.state() != QLocalSocket::ConnectedState) return Sent::Gone;
    }
    return Sent::NoAnswer;
}

void SingleInstance::serve(QLocalSocket* socket) {
    socket->setParent(this);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(10000);  // a peer that stops sending half-way is dropped
    connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, idle] {
        if (socket->bytesAvailable() < kHeader) return;
        QByteArray header = socket->peek(kHeader);
        quint32 tag = qFromLittleEndian<quint32>(header.constData());
        quint32 length = qFromLittleEndian<quint32>(header.constData() + 4);
        if (length > kMaxText) {
            socket->abort();
            return;
        }
        if (socket->bytesAvailable() < kHeader + qint64(length)) {
            idle->start();
            return;
        }
        socket->read(kHeader);
        QByteArray text = socket->read(length);
        idle->stop();
        if (tag == kHandOverTag && callback_) {
            HandOver h = decode_hand_over(text);
            callback_(h.args, h.cwd);
        }
        // answered either way, so the sender never waits on a message we ignore
        socket->write(QByteArray(1, kAck));
        socket->flush();
        socket->disconnectFromServer();
    });
}

}  // namespace tolvek::services

// ---- the service as the shell registers it ----

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

#include "wiring.h"

namespace tolvek::services {

namespace {

bool private_folder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

QString private_runtime_folder(const QString& identifier) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && private_folder(runtime)) return QString::fromLocal8Bit(runtime);
    // No usable runtime folder: one of our own, private to this user. A folder of that name that
    // someone else made, or that others may enter, is never used.
    const QByteArray name = (identifier + "-" + QString::number(::getuid())).toLocal8Bit();
    QList<QByteArray> candidates{"/tmp/" + name};
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty()) {
        QDir().mkpath(cache);
        candidates.push_back(QFile::encodeName(cache) + "/" + name);
    }
    for (const QByteArray& folder : candidates) {
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) continue;
        if (private_folder(folder)) return QString::fromLocal8Bit(folder);
        std::fprintf(stderr, "single instance: %s is not a private folder of this user\n", folder.constData());
    }
    return {};
}

shell::Service single_instance(SecondInstanceCallback callback) {
    shell::Service service;
    service.name = "single-instance";
    service.setup = [callback = std::move(callback)](shell::App& app) {
        const QString folder = private_runtime_folder(QString::fromStdString(app.context().config.identifier));
        if (folder.isEmpty()) {
            std::fprintf(stderr, "single instance: no private folder for the lock; this start runs on its own\n");
            return;
        }
        auto on_second = [&app, callback](const QStringList& args, const QString& cwd) {
            std::vector<std::string> list;
            for (const auto& a : args) list.push_back(a.toStdString());
            if (callback) callback(app, std::move(list), cwd.toStdString());
        };
        // Lives as long as the application: the lock and the socket mark the running instance.
        auto* guard = new SingleInstance(folder, QString::fromStdString(app.context().config.identifier), on_second,
                                         QCoreApplication::instance());
        QStringList args;
        for (const auto& a : app.arguments()) args << QString::fromStdString(a);
        if (guard->start(args, working_folder()) == SingleInstance::Start::HandedOver) {
            std::fflush(nullptr);
            std::_Exit(0);  // before any window of ours exists
        }
    };
    return service;
}

}  // namespace tolvek::services
