/*
 * Decides what a window's page may do: rights_for fixes a window's rights from the address it
 * opens, feature_allowed says which device features an origin gets, and refusal screens each
 * bridge call. A Full window passes every call; a Call window passes its two internal commands,
 * and its "host" calls go through call_window_module. That function lets through only
 * notifications, managing its own window, dropping listeners and listening for its own close
 * requests, and names anything else in the error text.
 */
#include "shell/rights.h"

#include "shell/modules/message.h"

namespace tolvek::shell {

namespace {

constexpr std::string_view kCallPath = "/call/";
constexpr std::string_view kCloseRequested = "host://close-requested";

std::string may_not(std::string_view what) { return "a call window may not use " + std::string(what); }

std::optional<std::string> call_window_module(const Call& call) {
    std::string error;
    auto m = modules::read_message(call, error);
    if (!m) return std::nullopt;  // the module answers the malformed call itself
    if (m->module == "Notification") return std::nullopt;
    if (m->module == "Window" && m->op == "manage") {
        // read the label where the module reads it
        const Json* label = m->find("label", "data");
        if (label && label->is_string() && label->get<std::string>() == call.window_label) return std::nullopt;
        return "a call window manages only its own window";
    }
    if (m->module == "Event" && m->op == "unlisten") return std::nullopt;  // only ever its own listeners
    if (m->module == "Event" && m->op == "listen") {
        const Json* event = m->find("event", "options");
        const Json* about = m->find("windowLabel");
        if (event && event->is_string() && event->get<std::string>() == kCloseRequested && about && about->is_string() &&
            about->get<std::string>() == call.window_label)
            return std::nullopt;
        return "a call window hears only its own window's close requests";
    }
    return may_not(m->module + "." + m->op);
}

}  // namespace

WindowRights rights_for(std::string_view app_origin, std::string_view origin, std::string_view path) {
    return origin == app_origin && path.substr(0, kCallPath.size()) == kCallPath ? WindowRights::Call : WindowRights::Full;
}

bool feature_allowed(std::string_view app_origin, std::string_view conference_origin, std::string_view origin, Feature feature) {
    if (origin.empty() || feature == Feature::Other) return false;
    if (origin == app_origin) return true;
    // An empty conference origin matches nothing, so with none configured only the application
    // origin gets any feature.
    if (!conference_origin.empty() && origin == conference_origin) return feature == Feature::Camera || feature == Feature::Microphone;
    return false;
}

std::optional<std::string> refusal(WindowRights rights, const Call& call) {
    if (rights == WindowRights::Full) return std::nullopt;
    if (call.cmd == "__initialized" || call.cmd == "__document") return std::nullopt;
    if (call.cmd == "host") return call_window_module(call);
    return may_not(call.cmd);
}

}  // namespace tolvek::shell
