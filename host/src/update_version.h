#pragma once
// Semantic versions as the update service compares them (build metadata is ignored).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvek::update {

struct Version {
    unsigned long long major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;  // dot-separated pre-release identifiers
};

// Accepts "1.2.3", "v1.2.3", "1.2.3-rc.1+build"; anything else is nullopt.
std::optional<Version> parse_version(std::string_view text);

// <0, 0, >0 by semantic-version precedence.
int compare(const Version& a, const Version& b);

}  // namespace tolvek::update
