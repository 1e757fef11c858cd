// shell/network.h on Qt Network, through the program's one network manager (network.h here).
#include "shell/network.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include "shell/qt/network.h"

namespace tolvek::shell {

namespace {

Url from_qurl(const QUrl& u) {
    Url out;
    out.text = u.toString().toStdString();
    out.encoded = u.toEncoded().toStdString();
    out.scheme = u.scheme().toStdString();
    out.host = u.host().toStdString();
    out.host_encoded = u.host(QUrl::FullyEncoded).toStdString();
    out.port = u.port();
    const QHostAddress literal(u.host());
    if (!literal.isNull()) out.ip = literal.toString().toStdString();
    return out;
}

class Transfer : public HttpTransfer {
public:
    explicit Transfer(QNetworkReply* reply) : reply_(reply) {}
    void cancel() override {
        if (!reply_) return;
        // Disconnects before aborting so no handler runs after cancel, not even on_done. A reply
        // already deleted after finishing leaves the pointer null and makes this a no-op.
        reply_->disconnect();
        reply_->abort();
        reply_->deleteLater();
    }

private:
    QPointer<QNetworkReply> reply_;
};

void read_head(QNetworkReply* reply, HttpHead& head) {
    head.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    head.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    head.headers.clear();
    for (const auto& [name, value] : reply->rawHeaderPairs()) head.headers.emplace_back(name.toStdString(), value.toStdString());
    bool ok = false;
    const auto length = reply->header(QNetworkRequest::ContentLengthHeader).toULongLong(&ok);
    // Without a readable Content-Length header the length is left unknown.
    head.content_length = ok ? std::optional<std::uint64_t>(length) : std::nullopt;
}

}  // namespace

std::optional<Url> parse_url(const std::string& text, bool strict) {
    const QUrl u(QString::fromStdString(text), strict ? QUrl::StrictMode : QUrl::TolerantMode);
    if (!u.isValid()) return std::nullopt;
    return from_qurl(u);
}

std::optional<Url> resolve_url(const Url& base, const std::string& reference) {
    // The reference is resolved in encoded form against the base's encoded text, so percent
    // escapes are not decoded on the way.
    const QUrl next = QUrl::fromEncoded(QByteArray::fromStdString(base.encoded))
                          .resolved(QUrl::fromEncoded(QByteArray::fromStdString(reference)));
    if (!next.isValid()) return std::nullopt;
    return from_qurl(next);
}

std::shared_ptr<HttpTransfer> http_get(HttpRequest r, HttpHandlers handlers) {
    const QUrl address(QString::fromStdString(r.url));
    QUrl target = address;
    QNetworkRequest request;
    if (!r.connect_to.empty()) {
        target.setHost(QString::fromStdString(r.connect_to));
        const int port = address.port();
        QString host = address.host(QUrl::FullyEncoded);
        if (host.contains(':')) host = '[' + host + ']';  // an IPv6 literal
        request.setRawHeader("Host", (host + (port >= 0 ? ":" + QString::number(port) : QString())).toUtf8());
        if (address.scheme() == "https") request.setPeerVerifyName(address.host());
    }
    request.setUrl(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         r.follow_redirects ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    // A timeout of zero or below leaves Qt's default.
    if (r.timeout_ms > 0) request.setTransferTimeout(r.timeout_ms);
    for (const auto& [name, value] : r.headers) request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));

    QNetworkReply* reply = qt::network().get(request);
    struct State {
        HttpHandlers handlers;
        HttpHead head;
    };
    // Shared by the three slots, so the head read on metadata is what readyRead passes along.
    auto state = std::make_shared<State>(State{std::move(handlers), {}});
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state] {
        read_head(reply, state->head);
        // A handler returning false aborts the reply; finished still follows, and on_done then
        // receives the abort's error.
        if (state->handlers.on_head && !state->handlers.on_head(state->head)) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || !state->handlers.on_data) return;
        if (!state->handlers.on_data(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())), state->head))
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state] {
        // Deletion is only scheduled, so the reply stays usable for the rest of this slot.
        reply->deleteLater();
        // Reads the head again so on_done has it even if metaDataChanged never fired.
        read_head(reply, state->head);
        bool stopped = false;
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && state->handlers.on_data)
            stopped = !state->handlers.on_data(std::string_view(rest.constData(), static_cast<std::size_t>(rest.size())), state->head);
        std::string error;
        if (reply->error() != QNetworkReply::NoError) error = reply->errorString().toStdString();
        else if (stopped) error = "the transfer was stopped";
        if (state->handlers.on_done) state->handlers.on_done(state->head, error);
    });
    return std::make_shared<Transfer>(reply);
}

void look_up_host(const std::string& name, std::function<void(std::vector<std::string>, std::string)> done) {
    // answered only while the network lives: the application's end cancels it
    QHostInfo::lookupHost(QString::fromStdString(name), &qt::network(), [done = std::move(done)](const QHostInfo& info) {
        std::vector<std::string> addresses;
        for (const QHostAddress& a : info.addresses()) addresses.push_back(a.toString().toStdString());
        std::string error;
        // On failure the address list may be empty while the error holds Qt's message.
        if (info.error() != QHostInfo::NoError) error = info.errorString().toStdString();
        done(std::move(addresses), std::move(error));
    });
}

}  // namespace tolvek::shell
