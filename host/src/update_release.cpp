/*
 * Checks a list of update endpoints in turn and vets what they answer. Check is a step machine the
 * caller drives: start returns Next with an address to fetch, or Failed, and the caller feeds the
 * outcome back through answered or failed, each returning the next step. An unusable endpoint is
 * recorded and the next one tried, until one gives Available or UpToDate or all have failed. The
 * free functions read release descriptions and the tab-separated comment of an update signature,
 * and compare versions, tolerating a leading v.
 */
#include "update_release.h"

#include "config.h"

#include <cctype>

namespace tolvek::update {
namespace {

std::optional<config::Semver> version(std::string_view text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
    return config::Semver::parse(text);
}

bool http_address(std::string_view url) {
    return url.substr(0, 7) == "http://" || url.substr(0, 8) == "https://";
}

// Fields are separated by tabs and look like key:value, and the first whose key matches exactly
// wins: for "file:app.zip\tversion:1.4.0" and key "version", the first field fails and the one
// after the tab yields "1.4.0".
std::optional<std::string> comment_field(std::string_view comment, std::string_view key) {
    while (!comment.empty()) {
        const auto tab = comment.find('\t');
        std::string_view field = comment.substr(0, tab);
        if (field.size() > key.size() && field.substr(0, key.size()) == key && field[key.size()] == ':')
            return std::string(field.substr(key.size() + 1));
        if (tab == std::string_view::npos) break;
        comment.remove_prefix(tab + 1);
    }
    return std::nullopt;
}

}  // namespace

bool address_allowed(std::string_view url, bool debug) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return url.size() > prefix.size();
    };
    return starts("https://") || (debug && starts("http://"));
}

std::optional<std::string> signed_file_name(std::string_view comment) { return comment_field(comment, "file"); }

// The value must also parse as a version, otherwise the result is empty as if the field were
// missing.
std::optional<std::string> signed_version(std::string_view comment) {
    auto v = comment_field(comment, "version");
    if (!v || !version(*v)) return std::nullopt;
    return v;
}

std::string package_file_name(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const auto scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
        const auto path = url.find('/');
        url = path == std::string_view::npos ? std::string_view() : url.substr(path);
    }
    return config::percent_decode(url.substr(url.rfind('/') == std::string_view::npos ? 0 : url.rfind('/') + 1));
}

bool newer_than(std::string_view offered, std::string_view running) {
    auto a = version(offered), b = version(running);
    // False when either side is not a version, so an unreadable offer is never taken as newer.
    return a && b && *b < *a;
}

// Returns an empty string when the signed version equals the announced one and is newer than the
// running one, otherwise the reason; a is always set because signed_version only returns versions
// that parse.
std::string signed_version_refusal(std::string_view comment, std::string_view announced, std::string_view running) {
    auto signed_as = signed_version(comment);
    if (!signed_as) return "the update signature names no version";
    auto a = version(*signed_as), b = version(announced);
    if (!b || !(*a == *b))
        return "the update signature is for version " + *signed_as + ", not for " + std::string(announced);
    if (!newer_than(*signed_as, running))
        return "the update's signed version " + *signed_as + " is not newer than the running " + std::string(running);
    return {};
}

std::optional<Release> parse_release(std::string_view body, std::string* error) {
    auto bad = [&](std::string why) -> std::optional<Release> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return bad("the release description is not a JSON object");
    // A missing or null field passes only when optional; a non-string never passes, and a required
    // field must also be non-empty.
    auto text = [&](const char* name, bool required, std::string& out) {
        auto it = json.find(name);
        if (it == json.end() || it->is_null()) return !required;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return !required || !out.empty();
    };
    Release r;
    if (!text("version", true, r.version) || !version(r.version))
        return bad("the release description has no valid version");
    if (!text("url", true, r.url) || !http_address(r.url)) return bad("the release description has no package address");
    if (!text("signature", true, r.signature)) return bad("the release description has no signature");
    if (!text("notes", false, r.notes) || !text("date", false, r.date))
        return bad("the release description has a field of the wrong type");
    return r;
}

nlohmann::json manifest(const Release& release, std::string_view current_version) {
    return {{"version", release.version}, {"currentVersion", std::string(current_version)},
            {"notes", release.notes},     {"date", release.date},
            {"url", release.url},         {"signature", release.signature}};
}

Check::Check(std::vector<std::string> urls, std::string current_version, bool debug)
    : urls_(std::move(urls)), current_(std::move(current_version)), debug_(debug) {}

Check::Step Check::start() {
    at_ = 0;
    errors_.clear();
    if (urls_.empty()) return Failed{"no update endpoint is configured"};
    return ask_from_here();
}

Check::Step Check::ask_from_here() {
    if (address_allowed(urls_[at_], debug_)) return Next{urls_[at_]};
    return advance("not asked: only https addresses are used for updates");
}

Check::Step Check::advance(std::string why) {
    errors_.push_back(urls_[at_] + ": " + why);
    if (++at_ < urls_.size()) return ask_from_here();
    std::string all = "no update endpoint answered";
    for (const auto& e : errors_) all += "; " + e;
    return Failed{all};
}

Check::Step Check::answered(int status, std::string_view body) {
    // Once advance has run out of endpoints, at_ equals their count, so an outcome reported after
    // that lands here.
    if (at_ >= urls_.size()) return Failed{"no update check is running"};
    if (status < 200 || status > 299) return advance("status " + std::to_string(status));
    // A 204 ends the check as up to date without reading the body; other 2xx bodies must parse and
    // name an allowed package address before versions are compared.
    if (status == 204) return UpToDate{};
    std::string why;
    auto release = parse_release(body, &why);
    if (!release) return advance(why);
    if (!address_allowed(release->url, debug_))
        return advance("the package address " + release->url + " is refused: only https addresses are used for updates");
    if (newer_than(release->version, current_)) return Available{*release};
    return UpToDate{};
}

Check::Step Check::failed(std::string_view error) {
    if (at_ >= urls_.size()) return Failed{"no update check is running"};
    return advance(std::string(error));
}

}  // namespace tolvek::update
