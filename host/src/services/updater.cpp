/*
 * Runs the update service: a check walks the configured endpoints through update::Check, feeding
 * each HTTP answer back to it until it reports up to date, an available release or a failure. An
 * install takes the last announced release, downloads it to a package file, checks its minisign
 * signature and signed version, then starts the installer and exits the program. Network callbacks
 * reach the object only through weak copies of `self_`, which the destructor sets to null, so late
 * answers are dropped. `check_` is set only while a check runs; `installing_`,
 * `installing_release_`, `download_`, `package_` and `package_path_` describe the install in
 * progress, and install_failed resets them together.
 */
#include "services/updater.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "shell/desktop.h"
#include "shell/network.h"
#include "update_signature.h"

namespace fs = std::filesystem;

namespace tolvek::services {
namespace {

constexpr char kCheck[] = "check";
constexpr char kInstall[] = "install";
// Cap on a check answer's body; on_data in ask stops reading once this many bytes are held.
constexpr std::size_t kMaxDescription = 1 << 20;
constexpr int kCheckTimeoutMs = 30000;
constexpr int kDownloadIdleTimeoutMs = 60000;

// The same request shape serves both the endpoint checks and the package download: redirects are
// followed and JSON is asked for.
shell::HttpRequest request(const std::string& url, int timeout_ms) {
    shell::HttpRequest r;
    r.url = url;
    r.follow_redirects = true;
    r.timeout_ms = timeout_ms;
    r.headers = {{"Accept", "application/json"}};
    return r;
}

// An errno of zero means no cause was recorded, so it is reported as EIO rather than as the text
// for no error.
std::string system_error(int err) { return std::system_category().message(err ? err : EIO); }

}  // namespace

// `self_` holds this object's address; the handlers of ask and install keep only weak pointers to
// it.
Updater::Updater(UpdaterSettings settings, Emit send, ExitNow exit_now)
    : settings_(std::move(settings)), emit_(std::move(send)), exit_now_(std::move(exit_now)),
      self_(std::make_shared<Updater*>(this)) {}

Updater::~Updater() {
    // Nothing of this object may hear the aborted download's last signals.
    *self_ = nullptr;
    // Cancelled after `self_` is nulled, so any handler the cancel itself triggers finds no object
    // and returns at once.
    if (download_) download_->cancel();
}

void Updater::status(const char* request, const char* status, const std::string& error) {
    // Every window hears every status: `request` tells a check's outcome from an install's, so a
    // failed check in one window never ends an install that another window is waiting for.
    nlohmann::json payload = {{"status", status}, {"request", request}};
    if (!error.empty()) payload["error"] = error;
    emit_("host://update-status", std::move(payload));
}

// ---- check ----

void Updater::check() {
    // A running check absorbs the request; its result is emitted to every window anyway.
    if (check_) return;
    check_ = std::make_unique<update::Check>(settings_.endpoints, settings_.current_version, settings_.debug);
    step(check_->start());
}

void Updater::step(const update::Check::Step& s) {
    using C = update::Check;
    // Next means the Check wants another URL asked; `check_` stays alive until the answer comes
    // back through ask.
    if (auto* next = std::get_if<C::Next>(&s)) return ask(next->url);
    // Any other step ends the check, and it is reset before emitting so that a listener may start
    // a new check at once.
    check_.reset();
    if (std::holds_alternative<C::UpToDate>(s)) {
        status(kCheck, "UPTODATE");
    } else if (auto* available = std::get_if<C::Available>(&s)) {
        // Each Available replaces the remembered release; install copies whichever one was
        // announced last.
        announced_ = available->release;
        emit_("host://update-available", update::manifest(available->release, settings_.current_version));
    } else if (auto* failed = std::get_if<C::Failed>(&s)) {
        status(kCheck, "ERROR", failed->error);
    }
}

void Updater::ask(const std::string& url) {
    auto body = std::make_shared<std::string>();
    std::weak_ptr<Updater*> self = self_;
    shell::HttpHandlers handlers;
    handlers.on_data = [body](std::string_view chunk, const shell::HttpHead&) {
        // a description is small: past the cap the rest is not read
        body->append(chunk.substr(0, kMaxDescription - std::min(kMaxDescription, body->size())));
        // Returning false once the cap is reached stops the transfer.
        return body->size() < kMaxDescription;
    };
    handlers.on_done = [self, body](const shell::HttpHead& head, const std::string& error) {
        auto alive = self.lock();
        // Either the weak pointer expired or the destructor already set the address to null.
        if (!alive || !*alive) return;
        Updater& u = **alive;
        // The check may already have ended, leaving `check_` null; such a stray answer is ignored.
        if (!u.check_) return;
        // A status of zero means no HTTP answer arrived at all, so the transport's error text goes
        // to the Check as a failure.
        if (head.status == 0) return u.step(u.check_->failed(error));
        u.step(u.check_->answered(head.status, *body));
    };
    shell::http_get(request(url, kCheckTimeoutMs), std::move(handlers));
}

// ---- install ----

void Updater::install_failed(const std::string& error) {
    // Resets every piece of install state so that a later install request starts from nothing.
    installing_ = false;
    installing_release_.reset();
    download_.reset();
    if (!package_path_.empty()) {
        // Closed before removal, so the partial package is deleted rather than left open and half
        // written.
        package_.close();
        std::error_code ec;
        fs::remove(package_path_, ec);
        package_path_.clear();
    }
    status(kInstall, "ERROR", error);
}

void Updater::install() {
    if (installing_) return;
    // install only works after a check has announced a release.
    if (!announced_) return status(kInstall, "ERROR", "no update has been announced; check for updates first");
    installing_ = true;
    // A copy, so a check that finishes during the download cannot change what is verified.
    installing_release_ = announced_;
    const update::Release& release = *installing_release_;
    status(kInstall, "PENDING");
    // `debug` lets plain http addresses through as well; otherwise only https is allowed.
    if (!update::address_allowed(release.url, settings_.debug))
        return install_failed("the package address " + release.url + " is refused: only https addresses are used for updates");

    fs::path folder = settings_.download_folder;
    if (folder.empty()) folder = fs::path(shell::user_folder(shell::Folder::AppCache)) / "updates";
    std::error_code ec;
    // Errors are ignored here: if the folder is missing, the open below fails and reports why.
    fs::create_directories(folder, ec);
    // packages of earlier updates are of no use once a new one is on its way
    for (const auto& old : fs::directory_iterator(folder, ec)) {
        std::error_code ignored;
        // Only files and symlinks are removed; subfolders are left in place.
        if (old.is_regular_file(ignored) || old.is_symlink(ignored)) fs::remove(old.path(), ignored);
    }
    std::string name = update::package_file_name(release.url);
    // Any name holding a path separator, empty, or starting with a dot becomes "package", so the
    // file stays inside `folder` and is never hidden. The file is then named version, "-", name.
    if (name.find('/') != std::string::npos) name = "package";
    if (name.empty() || name.front() == '.') name = "package";
    package_path_ = (folder / (release.version + "-" + name)).string();
    // Cleared so that the errno read after a failed open belongs to this open.
    errno = 0;
    package_.open(package_path_, std::ios::binary | std::ios::trunc);
    if (!package_) {
        const int err = errno;
        // Cleared before install_failed so it does not try to close or remove a file that was
        // never created.
        package_path_.clear();
        return install_failed("the update cannot be saved: " + system_error(err));
    }

    received_ = 0;
    std::weak_ptr<Updater*> self = self_;
    // Returns null once the object is gone or being destroyed.
    auto live = [self]() -> Updater* {
        auto alive = self.lock();
        return alive ? *alive : nullptr;
    };
    shell::HttpHandlers handlers;
    handlers.on_data = [live](std::string_view chunk, const shell::HttpHead& head) {
        Updater* u = live();
        // An empty path means the install has already failed; returning false ends the transfer.
        if (!u || u->package_path_.empty()) return false;
        u->package_.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // On a failed write the transfer stops; on_done then sees the bad stream and reports it as
        // a save failure.
        if (!u->package_) return false;
        u->received_ += chunk.size();
        nlohmann::json progress = {{"chunkLength", chunk.size()}};
        // Unknown or zero length is sent as null, so pages can tell an unknown total from a real
        // one.
        progress["contentLength"] =
            head.content_length && *head.content_length > 0 ? nlohmann::json(*head.content_length) : nlohmann::json(nullptr);
        u->emit_("host://update-download-progress", std::move(progress));
        return true;
    };
    handlers.on_done = [live](const shell::HttpHead& head, const std::string& error) {
        Updater* u = live();
        if (!u || u->package_path_.empty()) return;
        const int code = head.status;
        if (!error.empty() || code < 200 || code > 299) {
            // A broken stream is reported first, since the transfer ended because of the write.
            if (!u->package_) return u->install_failed("the update cannot be saved: " + system_error(errno));
            // A nonzero status means the server answered with a non-2xx code; zero means the
            // transport failed before any answer.
            std::string why = code ? "the update download answered status " + std::to_string(code)
                                   : "the update download failed: " + error;
            return u->install_failed(why);
        }
        // Flush and close are checked separately, so a write error that surfaces only when buffers
        // are emptied still fails the install.
        u->package_.flush();
        if (!u->package_) return u->install_failed("the update cannot be saved");
        u->package_.close();
        if (!u->package_) return u->install_failed("the update cannot be saved");
        // The transfer handle is dropped before verification, so install_failed has nothing left
        // to cancel.
        u->download_.reset();
        u->downloaded();
    };
    // The handle is kept so the destructor can cancel a running download.
    download_ = shell::http_get(request(release.url, kDownloadIdleTimeoutMs), std::move(handlers));
}

// Steps run in this order: the build's key, the release signature, the file name in the signed
// comment, the signature over the bytes on disk, the version in the signed comment, and finally
// the installer. The first failure ends the install.
void Updater::downloaded() {
    status(kInstall, "DOWNLOADED");
    std::string error;
    auto key = update::parse_public_key(settings_.public_key, &error);
    if (!key) return install_failed("the update key of this build is unusable: " + error);
    const update::Release& release = *installing_release_;
    auto sig = update::parse_signature(release.signature, &error);
    if (!sig) return install_failed("the update signature is unusable: " + error);
    // The signed comment names the file that was signed: it must be this package, not another
    // file signed with the same key.
    if (auto signed_name = update::signed_file_name(sig->trusted_comment)) {
        // Compared with the name taken from the URL, not with the name it was saved under on disk.
        const std::string package = update::package_file_name(release.url);
        if (*signed_name != package)
            return install_failed("the update signature is for the file " + *signed_name + ", not for " + package);
    }
    error = update::verify_file(*key, *sig, package_path_);
    if (!error.empty()) return install_failed(error);
    // Only the verified comment says which version this is: an older package announced as newer
    // must not replace the running one.
    error = update::signed_version_refusal(sig->trusted_comment, release.version, settings_.current_version);
    if (!error.empty()) return install_failed(error);

    if (settings_.installer.empty()) return install_failed("this build has no installer step for updates");
    // The first word is the program, the rest are its arguments, and the package path is added
    // last. For example, "inst --quiet" runs "inst" with the arguments "--quiet" and the package
    // path.
    std::vector<std::string> command = shell::split_command(settings_.installer);
    const std::string program = command.empty() ? std::string() : command.front();
    if (!command.empty()) command.erase(command.begin());
    command.push_back(package_path_);
    if (program.empty() || !shell::start_detached(program, command))
        return install_failed("the installer could not be started: " + settings_.installer);
    status(kInstall, "DONE");
    exit_now_(0);  // the installer starts the program again when it is done
}

}  // namespace tolvek::services

// ---- the service as the shell registers it ----

#include "config.h"
#include "shell/app.h"

#ifndef TOLVEK_UPDATE_INSTALLER
// With no installer given at build time, every install fails at the installer step after the
// package is verified.
#define TOLVEK_UPDATE_INSTALLER ""
#endif

namespace tolvek::services {

// The service does nothing unless updates are active in the configuration; otherwise it builds the
// settings from the configuration and connects the two page events to check and install.
shell::Service updater() {
    shell::Service service;
    service.name = "updater";
    service.setup = [](shell::App& app) {
        const config::Config& c = app.context().config;
        if (!c.update.active) return;
        UpdaterSettings s;
        s.endpoints = config::update_endpoints(c, config::update_target());
        s.current_version = c.version.to_string();
        s.public_key = c.update.public_key;
        s.installer = TOLVEK_UPDATE_INSTALLER;
        s.debug = c.debug;
        // Shared so that the two listener lambdas keep the Updater alive for as long as they are
        // registered.
        auto u = std::make_shared<Updater>(
            std::move(s),
            [&app](const std::string& event, nlohmann::json payload) {
                // No window label is set, so each status and progress event goes to every window.
                app.emit_event(shell::Event{event, std::nullopt, std::move(payload)});
            },
            // it goes with the application, not after it
            [&app](int code) { app.exit_now(code); });
        app.listen("host://update", [u](shell::App&, const shell::Event&) { u->check(); });
        app.listen("host://update-install", [u](shell::App&, const shell::Event&) { u->install(); });
    };
    return service;
}

}  // namespace tolvek::services
