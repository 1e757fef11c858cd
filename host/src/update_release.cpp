#include "update_release.h"

namespace tolvek::update {
namespace {

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

void replace_all(std::string& s, std::string_view what, std::string_view with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

bool http_address(std::string_view url) {
    return url.substr(0, 7) == "http://" || url.substr(0, 8) == "https://";
}

}  // namespace

std::string endpoint_url(std::string_view stored_template, std::string_view target, std::string_view current_version) {
    std::string url = percent_decode(stored_template);
    replace_all(url, "{{current_version}}", current_version);
    replace_all(url, "{{target}}", target);
    return url;
}

std::optional<Release> parse_release(std::string_view body, std::string* error) {
    auto bad = [&](std::string why) -> std::optional<Release> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return bad("the release description is not a JSON object");
    auto text = [&](const char* name, bool required, std::string& out) {
        auto it = json.find(name);
        if (it == json.end() || it->is_null()) return !required;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return !required || !out.empty();
    };
    Release r;
    if (!text("version", true, r.version) || !parse_version(r.version))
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

Check::Check(std::vector<std::string> urls, std::string current_version)
    : urls_(std::move(urls)), current_(std::move(current_version)) {}

Check::Step Check::start() {
    at_ = 0;
    errors_.clear();
    if (urls_.empty()) return Failed{"no update endpoint is configured"};
    return Next{urls_[0]};
}

Check::Step Check::advance(std::string why) {
    errors_.push_back(urls_[at_] + ": " + why);
    if (++at_ < urls_.size()) return Next{urls_[at_]};
    std::string all = "no update endpoint answered";
    for (const auto& e : errors_) all += "; " + e;
    return Failed{all};
}

Check::Step Check::answered(int status, std::string_view body) {
    if (at_ >= urls_.size()) return Failed{"no update check is running"};
    if (status < 200 || status > 299) return advance("status " + std::to_string(status));
    if (status == 204) return UpToDate{};
    std::string why;
    auto release = parse_release(body, &why);
    if (!release) return advance(why);
    auto offered = parse_version(release->version);
    auto running = parse_version(current_);
    if (running && compare(*offered, *running) > 0) return Available{*release};
    return UpToDate{};
}

Check::Step Check::failed(std::string_view error) {
    if (at_ >= urls_.size()) return Failed{"no update check is running"};
    return advance(std::string(error));
}

}  // namespace tolvek::update
