#pragma once
// The one UTF-8 check of the host: well-formed means the shortest form of a scalar value
// (no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequences).
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvek::utf8 {

// Length of the well-formed sequence at the start of `s` (1 to 4), or 0 when it is ill-formed;
// then `bad` is the length of its maximal ill-formed subpart (at least 1), the bytes one U+FFFD
// stands for. `s` must not be empty.
std::size_t sequence(std::string_view s, std::size_t* bad = nullptr);

bool valid(std::string_view s);

// `s` with every maximal ill-formed subpart replaced by U+FFFD, as browsers decode.
std::string sanitize(std::string_view s);

}  // namespace tolvek::utf8
