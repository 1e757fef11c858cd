#pragma once
// What the update check asks and how it reads the answers; no network here.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>


namespace tolvek::update {

// A release as the update servers describe it, in our JSON form:
// {"version": "0.0.149", "notes": "...", "date": "2026-12-01T10:00:00Z",
//  "url": "https://.../tolvek-0.0.149.tar.gz", "signature": "<.minisig text, or it in base64>"}
struct Release {
    std::string version;
    std::string notes;
    std::string date;
    std::string url;
    std::string signature;
};

// May the update service use this address, an endpoint or a package? "https://" always; plain
// "http://" only in a development build (`debug`), whose servers run on loopback.
bool address_allowed(std::string_view url, bool debug);

// The file a signature's trusted comment names (its tab-separated "file:NAME" field), if any.
std::optional<std::string> signed_file_name(std::string_view trusted_comment);
// The version a signature's trusted comment names (its tab-separated "version:X.Y.Z" field), if any.
// The release description is not signed: only this says which version a package is.
std::optional<std::string> signed_version(std::string_view trusted_comment);
// The file name of a package address: its last path segment, percent-decoded.
std::string package_file_name(std::string_view url);

// Why a package signed with this trusted comment may not replace the running version, or empty
// when it may: the signed version is required, must be the announced one and newer than `running`.
std::string signed_version_refusal(std::string_view trusted_comment, std::string_view announced,
                                   std::string_view running);

// A release's version; a leading "v" is allowed.
bool newer_than(std::string_view offered, std::string_view running);

std::optional<Release> parse_release(std::string_view body, std::string* error);

// The manifest the pages receive with "host://update-available".
nlohmann::json manifest(const Release& release, std::string_view current_version);

// The endpoints are asked one after another; the first usable 2xx answer decides.
class Check {
public:
    struct UpToDate {};
    struct Available {
        Release release;
    };
    struct Failed {
        std::string error;
    };
    struct Next {
        std::string url;
    };
    using Step = std::variant<Next, UpToDate, Available, Failed>;

    // `debug`: a development build, which may ask plain http endpoints (see address_allowed).
    Check(std::vector<std::string> urls, std::string current_version, bool debug = false);

    Step start();
    // An HTTP answer of the endpoint asked last.
    Step answered(int status, std::string_view body);
    // The endpoint asked last could not be reached.
    Step failed(std::string_view error);

private:
    Step advance(std::string why);
    // From at_ on, the first endpoint that may be asked; the others are passed over as failed.
    Step ask_from_here();

    std::vector<std::string> urls_;
    std::string current_;
    bool debug_ = false;
    size_t at_ = 0;
    std::vector<std::string> errors_;
};

}  // namespace tolvek::update
