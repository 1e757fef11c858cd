#pragma once
// The program's HTTP requests, name look-ups and address parsing, as the page modules, downloads
// and the update service use them. Qt-free; the Qt forms (one network manager for the whole
// program, ended with it) are in shell/qt/http.cpp.
//
// Main thread only. Handlers run on the main thread; none runs once the application has ended.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvek::shell {

using Headers = std::vector<std::pair<std::string, std::string>>;

// An absolute address as the network layer reads it.
struct Url {
    std::string text;          // the whole address, normalised, for people to read
    std::string encoded;       // the same, every character encoded, for the network
    std::string scheme;        // lower-case
    std::string host;          // decoded
    std::string host_encoded;  // as it goes into a Host header
    int port = -1;             // -1: the scheme's own
    std::string ip;            // the host as an IP address, normalised; empty for a name
};
// Nothing for text that is no valid address. `strict` refuses what a lenient reader would mend.
std::optional<Url> parse_url(const std::string& text, bool strict = false);
// `reference` (an encoded address, as in a Location header) read against `base`.
std::optional<Url> resolve_url(const Url& base, const std::string& reference);

struct HttpRequest {
    std::string url;
    Headers headers;
    // Follow redirects that stay as safe as the address (https never to http); else none is
    // followed and the redirect is the answer.
    bool follow_redirects = true;
    int timeout_ms = 0;  // the longest pause in the transfer; 0: none
    // An IP address to connect to in place of looking the host up; the host's name still goes
    // into the Host header and the TLS check.
    std::string connect_to;
};

struct HttpHead {
    int status = 0;  // 0: no answer yet (or none came)
    std::string reason;
    Headers headers;  // as sent
    std::optional<std::uint64_t> content_length;
};

struct HttpHandlers {
    // The status and headers, once they are known (again after each redirect followed);
    // returning false stops the transfer (on_done follows).
    std::function<bool(const HttpHead&)> on_head;
    // A piece of the body; returning false stops the transfer (on_done follows).
    std::function<bool(std::string_view chunk, const HttpHead&)> on_data;
    // The end: `error` is empty when the transfer itself succeeded (whatever the status).
    std::function<void(const HttpHead&, const std::string& error)> on_done;
};

// A running request; dropping the handle changes nothing, cancel() ends it without its handlers.
class HttpTransfer {
public:
    virtual ~HttpTransfer() = default;
    virtual void cancel() = 0;
};
std::shared_ptr<HttpTransfer> http_get(HttpRequest request, HttpHandlers handlers);

// The addresses of a name, or the error text; not answered once the application has ended.
void look_up_host(const std::string& name,
                  std::function<void(std::vector<std::string> addresses, std::string error)> done);

}  // namespace tolvek::shell
