/*
 * Parses a page's message text into a JSON object within the limits from the header, and encodes
 * bytes as base64 for a page. A text over kMaxMessageBytes, or one that opens a container at
 * kMaxDepth or deeper, is read a second time by answer_ids. That pass keeps only the top-level
 * "callback" and "error" values, so the refusal can still be answered.
 */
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
            // A key event decides whether the value after it is kept: only "callback" and "error"
            // directly inside the top object survive.
            if (event == Json::parse_event_t::key) return depth == 1 && (parsed == "callback" || parsed == "error");
            return depth <= 1;
        },
        false);
    // With exceptions off, a parse error yields a discarded value, which is not an object.
    if (!ids.is_object()) return std::nullopt;
    return ids;
}

}  // namespace

std::optional<Parsed> parse_message(std::string_view text) {
    if (text.size() > kMaxMessageBytes) {
        auto ids = answer_ids(text);
        if (!ids) return std::nullopt;
        // kMaxMessageBytes >> 20 turns 32 << 20 bytes into the "32 MiB" of the text.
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
                // Returning false drops the container; the flag is what tells the caller, since
                // the partial result is not used.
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
    // Arrays, strings, numbers and text that fails to parse all end here as null.
    if (!message.is_object()) return std::nullopt;
    return Parsed{std::move(message), {}};
}

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 5 bytes give (5+2)/3*4 = 8
    // characters.
    out.resize((bytes.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0, o = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    // One leftover byte gives two characters and "==", two leftover bytes give three characters
    // and "=": "M" encodes as "TQ==".
    if (const std::size_t rest = bytes.size() - i) {
        const unsigned v = unsigned(in[i]) << 16 | (rest > 1 ? unsigned(in[i + 1]) << 8 : 0u);
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

}  // namespace tolvek::bridge
