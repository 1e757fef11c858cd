// "plugin:upload|download": streams an address into a file, telling the calling window how far
// it has got. The file appears under its name only when every byte has arrived.
#include <memory>

#include "commands.h"
#include "save_file.h"
#include "shell/app.h"
#include "shell/network.h"
#include "wiring.h"

namespace tolvek::services {

namespace {

// State of one download, shared by its three HTTP handlers; it lives as long as the last handler
// that holds it.
struct Download {
    shell::Json id;
    std::string window;
    shell::Call call;
    std::unique_ptr<SaveFile> file;
    std::uint64_t total = 0;
};

// Cancelling the SaveFile before rejecting means a failed download leaves the target file as it
// was.
void fail(Download& d, const std::string& why) {
    d.file->cancel();  // the target is left as it was
    d.call.reject(why);
}

std::string cannot_write(const Download& d) { return "cannot write " + d.file->path() + ": " + d.file->error(); }

// Validates the arguments in order (url, filePath, scheme, headers), rejecting on the first bad
// one. It then opens the file and starts the GET, and the handlers later resolve or reject the
// call exactly once.
void start(shell::App& app, shell::Call call) {
    std::string error;
    const auto& args = call.args;
    auto url = commands::read_string_arg(args, call.cmd, "url", error);
    if (!url) return call.reject(error);
    auto target = commands::read_path_arg(args, call.cmd, "filePath", error);
    if (!target) return call.reject(error);
    auto address = shell::parse_url(*url, true);
    // Any address that does not parse, or whose scheme is not http or https, is refused before any
    // file is touched.
    if (!address || (address->scheme != "http" && address->scheme != "https"))
        return call.reject("cannot download " + *url + ": only http and https addresses can be downloaded");

    shell::HttpRequest request;
    request.url = address->encoded;
    // A missing or non-object `headers` argument is ignored; inside an object, any non-string
    // value rejects the whole call.
    if (auto headers = args.find("headers"); headers != args.end() && headers->is_object()) {
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string())
                return call.reject("invalid args `headers` for command `" + call.cmd + "`: header " + name + " is not a string");
            request.headers.emplace_back(name, value.get<std::string>());
        }
    }

    auto d = std::make_shared<Download>();
    // The caller's `id` is copied into every progress event so the page can match events to its
    // request; without one it is null.
    d->id = args.contains("id") ? args["id"] : shell::Json(nullptr);
    d->window = call.window_label;
    d->file = std::make_unique<SaveFile>(*target);
    // The file is opened while `call` is still a local, so a failure can still reject it; the call
    // is moved into `d` only afterwards.
    if (!d->file->open()) return call.reject(cannot_write(*d));
    d->call = std::move(call);

    shell::HttpHandlers handlers;
    handlers.on_head = [d](const shell::HttpHead& head) {
        // Zero when the server gives no length, so the page sees a total of 0 as unknown.
        d->total = head.content_length.value_or(0);
        return true;
    };
    handlers.on_data = [&app, d](std::string_view chunk, const shell::HttpHead& head) {
        // Error-page bytes are skipped, but the transfer continues so that on_done can report the
        // status.
        if (head.status >= 300) return true;  // an error page is not the file; told at the end
        // Once the call has been answered, after a failed write, the transfer is stopped.
        if (d->call.responder.answered()) return false;
        if (!d->file->write(chunk)) {
            fail(*d, cannot_write(*d));
            return false;
        }
        shell::Event progress{"download://progress", d->window,
                              {{"id", d->id}, {"progress", chunk.size()}, {"total", d->total}}};
        app.emit_event_to(d->window, progress);
        return true;
    };
    handlers.on_done = [d](const shell::HttpHead& head, const std::string& error) {
        if (d->call.responder.answered()) return;
        const int status = head.status;
        // A transport error before any error status is reported as it stands.
        if (!error.empty() && status < 300) return fail(*d, error);
        // Status 0 means no answer arrived; like any status of 300 or above, it fails the download
        // with the status and its reason text.
        if (status >= 300 || status == 0)
            return fail(*d, "download failed with status " + std::to_string(status) + (head.reason.empty() ? "" : " " + head.reason));
        // On a failed commit the call is rejected without cancel, leaving SaveFile as commit left
        // it.
        if (!d->file->commit()) return d->call.reject(cannot_write(*d));
        d->call.resolve(nullptr);
    };
    shell::http_get(std::move(request), std::move(handlers));
}

}  // namespace

shell::Service upload() {
    shell::Service service;
    service.name = "upload";
    service.handle = [](shell::App& app, const std::string& operation, shell::Call call) {
        // "download" is the only operation; any other name is rejected with its name in the
        // message.
        if (operation != "download") return call.reject("upload has no operation " + operation);
        start(app, std::move(call));
    };
    return service;
}

}  // namespace tolvek::services
