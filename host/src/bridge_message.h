#pragma once
// Reading one message a page posted to the host: bounded in size and in nesting, so that no
// page value can exhaust the host's memory or stack. Qt-free.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolvek::bridge {

// Far above the largest buffer the client hands over (a cache snapshot of a few megabytes).
inline constexpr std::size_t kMaxMessageBytes = 32u << 20;
// Far deeper than any value the client sends; a deeper one is refused whole.
inline constexpr int kMaxDepth = 256;

struct Parsed {
    nlohmann::json message;   // the message when it was accepted
    // Set when the message was refused; `message` then holds only its `callback` and `error`
    // (when they could be read), so that the caller can still answer it.
    std::string error;
};

// Null when the text is not a JSON object at all.
std::optional<Parsed> parse_message(std::string_view text);

// Bytes for a page in their compact form: standard base64 with padding, in one string (a JSON
// array of one number per byte is four times the size and takes seconds to write and read).
std::string base64(std::string_view bytes);

}  // namespace tolvek::bridge
