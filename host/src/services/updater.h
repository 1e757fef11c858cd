#pragma once
// The update service. Pages drive it with the app-wide events "host://update" (check) and
// "host://update-install"; it answers every window with "host://update-available",
// "host://update-status" {status, request ("check" or "install"), error} and
// "host://update-download-progress".
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "update_release.h"

namespace tolvek::shell {
class HttpTransfer;
}

namespace tolvek::services {

struct UpdaterSettings {
    std::vector<std::string> endpoints;  // filled in, in the order they are asked
    std::string current_version;
    std::string public_key;  // minisign key (key line, key file, or the file in base64)
    std::string installer;   // a command given the package path as its one argument
    std::string download_folder;
    bool debug = false;  // a development build: plain http servers are used too
};

// Main thread only.
class Updater {
public:
    using Emit = std::function<void(const std::string& event, nlohmann::json payload)>;
    using ExitNow = std::function<void(int code)>;

    Updater(UpdaterSettings settings, Emit send, ExitNow exit_now);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // A check while one runs is folded into it: its answer goes to every window anyway.
    void check();
    // Installs the release announced last, on a copy of it: a check meanwhile changes nothing of
    // what is downloaded and verified. A second install request while one runs is ignored.
    void install();

    bool checking() const { return check_ != nullptr; }
    bool installing() const { return installing_; }

private:
    void ask(const std::string& url);
    void step(const update::Check::Step& step);
    // `request`: "check" or "install", the kind of request the status answers.
    void status(const char* request, const char* status, const std::string& error = {});
    void install_failed(const std::string& error);
    void downloaded();

    UpdaterSettings settings_;
    Emit emit_;
    ExitNow exit_now_;
    std::unique_ptr<update::Check> check_;
    std::optional<update::Release> announced_;
    std::optional<update::Release> installing_release_;
    bool installing_ = false;
    // Cut off when this object goes, so no answer of the network reaches it afterwards.
    std::shared_ptr<Updater*> self_;
    std::shared_ptr<shell::HttpTransfer> download_;
    std::ofstream package_;
    std::string package_path_;  // empty: no package file
    std::uint64_t received_ = 0;
};

}  // namespace tolvek::services

#include "services/updater_service.h"
