// Built-in modules "Shell", "Http", "Process" and "Notification": what the page asks of the
// desktop beyond its windows.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>

#include "bridge_message.h"
#include "config.h"
#include "net_policy.h"
#include "services/autostart.h"
#include "shell/app.h"
#include "shell/desktop.h"
#include "shell/network.h"
#include "shell/modules/message.h"
#include "shell/modules/modules.h"
#include "wiring.h"

namespace tolvek::shell::modules {

namespace {

void shell_module(App&, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    if (m->op != "open") return call.reject("Shell has no operation " + m->op);
    auto path = m->text("path", error);
    if (!path) return call.reject(error);
    if (!config::shell_open_allowed(*path)) return call.reject("refused to open " + *path + ": not an address the program opens");
    if (!open_address(*path)) return call.reject("no program opened " + *path);
    call.resolve(nullptr);
}

// The Http module fetches for the page from where the page itself may not read. It reaches only
// global unicast addresses, never this machine or a private network: every name is resolved
// first and the request goes to the checked address itself, so a name that resolves differently
// the second time gains nothing; each redirect is checked the same way. Development builds may reach the configured
// backend (on loopback there) and, for tests, the origins of TOLVEK_DEBUG_HTTP_ORIGINS.
const net::Policy& http_policy(const App& app) {
    static const net::Policy policy = [&app] {
        net::Policy p;
        const config::Config& c = app.context().config;
        if (c.debug) {
            p.trusted_origins = c.backend_origins;
            const char* extra = std::getenv("TOLVEK_DEBUG_HTTP_ORIGINS");
            for (auto& o : net::parse_origins(extra ? extra : "")) p.trusted_origins.push_back(std::move(o));
        }
        return p;
    }();
    return policy;
}

// Larger bodies reach the page as a file of their own (App::hand_over).
constexpr std::size_t kInlineAnswerBytes = 256 * 1024;

struct HttpFetch {
    App* app = nullptr;
    Call call;
    net::Policy policy;
    std::map<std::string, std::string> headers;
    std::size_t max_bytes = 0;
    int redirects = 0;
};

void http_get(std::shared_ptr<HttpFetch> f, const Url& address);

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Sends the request to `ip` (checked) for `address`, whose host stays the name the server sees.
void http_send(std::shared_ptr<HttpFetch> f, const Url& address, const std::string& ip) {
    HttpRequest request;
    request.url = address.encoded;
    request.connect_to = ip;
    request.follow_redirects = false;
    request.timeout_ms = 60000;
    for (const auto& [name, value] : f->headers) {
        if (lower(name) == "host") continue;
        request.headers.emplace_back(name, value);
    }
    const std::size_t cap = f->max_bytes;
    struct Answer {
        bool too_big = false;
        std::string body;
    };
    auto answer = std::make_shared<Answer>();
    HttpHandlers handlers;
    handlers.on_head = [answer, cap](const HttpHead& head) {
        answer->too_big = answer->too_big || (head.content_length && *head.content_length > cap);
        return !answer->too_big;
    };
    handlers.on_data = [answer, cap](std::string_view chunk, const HttpHead&) {
        if (answer->body.size() + chunk.size() > cap) answer->too_big = true;
        if (answer->too_big) return false;
        answer->body.append(chunk);
        return true;
    };
    handlers.on_done = [f, address, answer, cap](const HttpHead& head, const std::string& error) {
        const Call& call = f->call;
        if (answer->too_big)
            return call.reject("refused to fetch " + address.text + ": the answer is larger than " + std::to_string(cap) + " bytes");
        const int status = head.status;
        if (status == 0) return call.reject(error);
        std::optional<std::string> location;
        for (const auto& [name, value] : head.headers)
            if (lower(name) == "location") location = value;
        if (status >= 300 && status < 400 && location) {
            if (++f->redirects > f->policy.max_redirects) return call.reject("too many redirects from " + address.text);
            const std::optional<Url> next = resolve_url(address, *location);
            if (!next) return call.reject("refused to follow a redirect from " + address.text + " to " + *location);
            if (address.scheme == "https" && next->scheme != "https")
                return call.reject("refused to follow a redirect from https to " + next->text);
            return http_get(f, *next);
        }
        Json headers = Json::object();
        for (const auto& [name, value] : head.headers) headers[valid_text(lower(name))] = valid_text(value);
        Json reply = {{"url", address.text}, {"status", status}, {"ok", status >= 200 && status < 300}, {"headers", std::move(headers)}};
        // Made on a worker, so the main thread only hands the answer on. Small bodies go as
        // base64 in one string; a large one as a file the page reads once: inside the answer it
        // would hold up every later answer to that page while the page takes it in.
        f->app->spawn([app = f->app, call = f->call, reply = std::move(reply), answer]() mutable {
            // (the page reads no body of a failed answer: that one never waits on disk)
            if (answer->body.size() > kInlineAnswerBytes && reply["ok"].get<bool>()) {
                if (std::optional<std::string> url = app->hand_over(answer->body)) {
                    reply["encoding"] = "file";
                    reply["url"] = *url;
                    reply["size"] = answer->body.size();
                    std::string().swap(answer->body);
                    return call.resolve(std::move(reply));
                }
            }
            reply["encoding"] = "base64";
            reply["data"] = bridge::base64(answer->body);
            std::string().swap(answer->body);
            call.resolve(std::move(reply));
        });
    };
    shell::http_get(std::move(request), std::move(handlers));
}

constexpr char kNotPublic[] =
    " is not a public address (this machine, a private network or another special-purpose range)";

void http_get(std::shared_ptr<HttpFetch> f, const Url& address) {
    const std::string& url = address.text;
    if ((address.scheme != "http" && address.scheme != "https") || address.host.empty())
        return f->call.reject("refused to fetch " + url + ": only http and https addresses");
    if (f->policy.trusted(url)) return http_send(f, address, {});
    auto refuse = [f, url](const std::string& why) { f->call.reject("refused to fetch " + url + ": " + why); };
    if (!address.ip.empty()) {
        if (net::refused_address(address.ip)) return refuse(address.ip + kNotPublic);
        return http_send(f, address, address.ip);
    }
    look_up_host(address.host, [f, address, refuse](std::vector<std::string> addresses, std::string error) {
        if (!error.empty() || addresses.empty())
            return refuse("the name " + address.host + " does not resolve: " + (error.empty() ? "no address" : error));
        const std::string* chosen = nullptr;
        for (const std::string& a : addresses) {
            // one such answer among public ones is enough to refuse: the name is not trusted
            if (net::refused_address(a)) return refuse(address.host + " resolves to " + a + ", which" + kNotPublic);
            const bool v4 = a.find(':') == std::string::npos;
            if (!chosen || (chosen->find(':') != std::string::npos && v4)) chosen = &a;
        }
        http_send(f, address, *chosen);
    });
}

void http_module(App& app, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    if (m->op != "fetch" && m->op != "request" && m->op != "httpRequest") return call.reject("Http has no operation " + m->op);
    auto url = m->text("url", error);
    if (!url) return call.reject(error);
    std::string method = "GET";
    if (const Json* v = m->find("method", "options"); v && v->is_string()) method = v->get<std::string>();
    for (auto& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (method != "GET") return call.reject("Http allows GET requests only, not " + method);
    if (!config::http_allowed(*url)) return call.reject("refused to fetch " + *url + ": only http and https addresses");
    std::optional<Url> address = parse_url(*url);
    if (!address) return call.reject("invalid address " + *url);

    auto f = std::make_shared<HttpFetch>();
    f->app = &app;
    f->policy = http_policy(app);
    // A caller may ask for less than the policy's cap (a link card's picture): the answer is
    // refused as soon as it is known to be larger, without reading the rest.
    f->max_bytes = f->policy.max_answer_bytes;
    if (const Json* cap = m->find("maxBytes", "options"); cap && cap->is_number_integer() && cap->get<std::int64_t>() > 0)
        f->max_bytes = std::min<std::uint64_t>(f->max_bytes, cap->get<std::uint64_t>());
    if (const Json* headers = m->find("headers", "options"); headers && headers->is_object())
        for (const auto& [name, value] : headers->items())
            if (value.is_string()) f->headers[name] = value.get<std::string>();
    f->call = std::move(call);
    http_get(std::move(f), *address);
}

void process_module(App& app, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    if (m->op == "exit") {
        int code = 0;
        if (const Json* c = m->find("exitCode"); c && c->is_number_integer()) code = c->get<int>();
        call.resolve(nullptr);
        return app.post([&app, code]() { app.exit(code); });
    }
    if (m->op != "relaunch") return call.reject("Process has no operation " + m->op);
    const std::string program = services::executable_path();
    if (program.empty()) return call.reject("the program's own path is unknown");
    const auto& argv = app.arguments();
    const std::vector<std::string> args(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
    // The new process must not hand over to this one, which is on its way out.
    Started next = start_detached(program, args, {{kRelaunchEnv, std::to_string(::getpid())}});
    if (!next) return call.reject("could not start the program again: " + next.error);
    call.resolve(next.pid);
    // Leave in the orderly way, so the services save their state, once the answer has had time
    // to reach the page.
    run_after(300, [&app]() { app.exit(0); });
}

void notification_module(App&, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    if (m->op == "isPermissionGranted") return call.resolve(true);
    if (m->op == "requestPermission") return call.resolve("granted");
    if (m->op != "notify") return call.reject("Notification has no operation " + m->op);
    std::string title, body;
    if (const Json* t = m->find("title", "options"); t && t->is_string()) title = t->get<std::string>();
    if (const Json* b = m->find("body", "options"); b && b->is_string()) body = b->get<std::string>();
    // The desktop's notification server; without one the notice is dropped, as a silenced
    // desktop would.
    notify("Tolvek", title, markup_escaped(body));
    call.resolve(nullptr);
}

}  // namespace

void install_system_modules(Builder& builder) {
    builder.module("Shell", shell_module);
    builder.module("Http", http_module);
    builder.module("Process", process_module);
    builder.module("Notification", notification_module);
}

}  // namespace tolvek::shell::modules

namespace tolvek::shell {

void install_builtin_modules(Builder& builder) {
    modules::install_file_modules(builder);
    modules::install_window_modules(builder);
    modules::install_system_modules(builder);
    modules::install_page_features();
}

}  // namespace tolvek::shell
