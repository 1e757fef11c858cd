#pragma once
// One running instance per user session. The first start holds the lock file
// "{identifier}-sim" and listens on the local socket "{identifier}-sic", both in the
// user's runtime folder; a later start hands its working folder and arguments over that
// socket, waits until the first instance has handled them, and then ends.
//
// Relaunch: a process started by Process.relaunch carries TOLVEK_RELAUNCH_PID (the id of the
// instance it replaces, which is on its way out). It waits for that instance to release the
// lock instead of handing over to it, and clears the variable so its own children do not
// inherit it.
#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tolvek::services {

inline constexpr quint32 kHandOverTag = 1542;

struct HandOver {
    QString cwd;
    QStringList args;
};

// The hand-over text: working folder, then each argument, joined by "|", then one NUL.
QByteArray encode_hand_over(const QString& cwd, const QStringList& args);
// Reads the text up to its NUL; bytes that are not UTF-8 become U+FFFD.
HandOver decode_hand_over(const QByteArray& data);

// The message on the socket: tag and length (each 32-bit little-endian), then the text.
QByteArray frame(quint32 tag, const QByteArray& text);

// The working folder as the hand-over carries it: empty when unreadable or not UTF-8.
QString working_folder();
// The folder of the lock and the socket: the runtime folder when it is private to the user,
// else a private folder of our own (0700, ours). Empty when there is none.
QString private_runtime_folder(const QString& identifier);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,       // this process holds the lock and listens for later starts
        HandedOver,  // a running instance took our arguments: end this process with 0
        Ordinary,    // the lock is held but nobody answered: run as a normal start
    };
    using Callback = std::function<void(const QStringList& args, const QString& cwd)>;

    SingleInstance(QString folder, QString identifier, Callback on_second_instance, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks while handing over; call before any window is shown.
    Start start(const QStringList& args, const QString& cwd);

    QString lock_path() const;
    QString socket_path() const;

    // How long a second start waits for the running instance to handle the hand-over,
    // and how long a relaunched process waits for its predecessor to let go of the lock.
    int hand_over_timeout_ms = 60000;
    int relaunch_timeout_ms = 20000;
    // How long a start waits for a lock owner that has not begun to listen yet.
    int listener_wait_ms = 10000;

private:
    bool listen();
    void serve(class QLocalSocket* socket);
    enum class Sent { Handled, Gone, NoAnswer, NoListener };
    Sent send(const QByteArray& message);

    QString folder_, identifier_;
    Callback callback_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

}  // namespace tolvek::services
