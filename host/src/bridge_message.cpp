#include "bridge_message.h"

namespace tolvek::bridge {

using Json = nlohmann::json;

namespace {

// Keeps only the answer ids of a refused message: every other value is skipped while parsing,
// so nothing of its size or depth is ever built.
std::optional<Json> answer_ids(std::string_view text) {
    Json ids = Json::parse(
        text,
        [](int depth, Json::parse_event_t event, Json& parsed) {
            if (event == Json::parse_event_t::key) return depth == 1 && (parsed == "callback" || parsed == "error");
            return depth <= 1;
        },
        false);
    if (!ids.is_object()) return std::nullopt;
    return ids;
}

}  // namespace

std::optional<Parsed> parse_message(std::string_view text) {
    if (text.size() > kMaxMessageBytes) {
        auto ids = answer_ids(text);
        if (!ids) return std::nullopt;
        return Parsed{std::move(*ids), "the message is larger than the host accepts (" +
                                           std::to_string(kMaxMessageBytes >> 20) + " MiB)"};
    }
    bool too_deep = false;
    Json message = Json::parse(
        text,
        [&too_deep](int depth, Json::parse_event_t event, Json&) {
            if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
                depth >= kMaxDepth) {
                too_deep = true;
                return false;
            }
            return true;
        },
        false);
    if (too_deep) {
        auto ids = answer_ids(text);
        if (!ids) return std::nullopt;
        return Parsed{std::move(*ids), "the message is nested deeper than the host accepts (" +
                                           std::to_string(kMaxDepth) + " levels)"};
    }
    if (!message.is_object()) return std::nullopt;
    return Parsed{std::move(message), {}};
}

}  // namespace tolvek::bridge
