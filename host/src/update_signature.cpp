/*
 * Reads minisign public keys and signatures from text and checks them with libsodium.
 * parse_public_key and parse_signature both pass their input through unwrap, so the text may be
 * the file itself or that file base64-encoded on one line, then split it into lines and decode the
 * base64 fields into fixed-size arrays. verify and verify_file share check, which tests the key
 * id, the Ed25519 signature over the message (or its BLAKE2b hash for "ED" signatures) and then
 * the global signature over the trusted comment. base64_decode, verify and verify_file each go
 * through sodium_ready before any libsodium call.
 */
#include "update_signature.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace tolvek::update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init runs once, on the first call, through the function-local static; later calls return
// the saved outcome.
bool sodium_ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Splits on LF and drops one CR before it; a final newline adds no empty line, so "a\nb\n" gives
// two lines while "a\n\nb" gives three, the middle one empty. The views point into `s`, so that
// text must outlive them.
std::vector<std::string_view> lines(std::string_view s) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        auto nl = s.find('\n');
        auto line = s.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        s.remove_prefix(nl + 1);
    }
    return out;
}

// Returns nothing so that callers can write fail(...), std::nullopt as one return expression; a
// null error pointer just drops the text.
void fail(std::string* error, const char* text) {
    if (error) *error = text;
}

// A one-line setting may hold the whole key or signature file in base64.
std::string unwrap(std::string_view text) {
    text = trim(text);
    // Only a single line that is not itself the comment line is tried as base64, and the decoded
    // text is taken only when it holds an untrusted comment; otherwise, as for a bare base64 key
    // line, the trimmed text is returned unchanged.
    if (text.find('\n') == std::string_view::npos && text.substr(0, kUntrusted.size()) != kUntrusted) {
        if (auto decoded = base64_decode(text); decoded && decoded->find(kUntrusted) != std::string::npos)
            return *decoded;
    }
    return std::string(text);
}

}  // namespace

std::optional<std::string> base64_decode(std::string_view text) {
    if (!sodium_ready()) return std::nullopt;
    text = trim(text);
    // Three bytes per four characters plus three spare covers the decoded length; `end` must reach
    // the end of the text, so characters after valid base64 fail the decode rather than being
    // dropped.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}

std::optional<PublicKey> parse_public_key(std::string_view text, std::string* error) {
    std::string whole = unwrap(text);
    std::string_view line;
    // Keeps the last non-empty line that is not the untrusted comment, so the two-line key file
    // and the bare key line both end up at the base64 key line; empty input leaves `line` empty
    // and fails the size test below.
    for (auto l : lines(whole)) {
        l = trim(l);
        if (!l.empty() && l.substr(0, kUntrusted.size()) != kUntrusted) line = l;
    }
    auto raw = base64_decode(line);
    // The decoded key is 42 bytes: two algorithm bytes that must be "Ed", an 8-byte key id at
    // offset 2 and the 32-byte Ed25519 key at offset 10.
    if (!raw || raw->size() != 42) return fail(error, "the public key is not a minisign key"), std::nullopt;
    if ((*raw)[0] != 'E' || (*raw)[1] != 'd') return fail(error, "the public key has an unknown algorithm"), std::nullopt;
    PublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

std::optional<Signature> parse_signature(std::string_view text, std::string* error) {
    std::string whole = unwrap(text);
    auto ls = lines(whole);
    while (!ls.empty() && trim(ls.back()).empty()) ls.pop_back();
    if (ls.size() != 4 || ls[0].substr(0, kUntrusted.size()) != kUntrusted ||
        ls[2].substr(0, kTrusted.size()) != kTrusted)
        return fail(error, "the signature is not in minisign form"), std::nullopt;
    auto raw = base64_decode(ls[1]);
    // 74 bytes: the algorithm at 0, the key id at 2 and the 64-byte signature at 10. "Ed" signs
    // the message itself, "ED" signs its BLAKE2b hash.
    if (!raw || raw->size() != 74) return fail(error, "the signature is not in minisign form"), std::nullopt;
    Signature sig;
    if ((*raw)[0] == 'E' && (*raw)[1] == 'd')
        sig.prehashed = false;
    else if ((*raw)[0] == 'E' && (*raw)[1] == 'D')
        sig.prehashed = true;
    else
        return fail(error, "the signature has an unknown algorithm"), std::nullopt;
    std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
    std::memcpy(sig.signature.data(), raw->data() + 10, 64);
    // Copied because `ls` views into `whole`, which ends with this function; only the text after
    // the prefix is kept, and that is what the global signature covers.
    sig.trusted_comment = std::string(ls[2].substr(kTrusted.size()));
    auto global = base64_decode(ls[3]);
    if (!global || global->size() != 64)
        return fail(error, "the signature's trusted comment is not signed"), std::nullopt;
    std::memcpy(sig.global_signature.data(), global->data(), 64);
    return sig;
}

namespace {

// The first failure is returned: key id, then the signature over `msg`, then the global signature
// over the 64 signature bytes followed by the trusted comment, which ties the comment to this
// signature.
std::string check(const PublicKey& key, const Signature& sig, const unsigned char* msg, size_t len) {
    if (sig.key_id != key.key_id) return "the package was signed with another key";
    if (crypto_sign_verify_detached(sig.signature.data(), msg, len, key.key.data()) != 0)
        return "the package signature does not verify";
    std::vector<unsigned char> global(sig.signature.begin(), sig.signature.end());
    global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
        return "the signature's trusted comment does not verify";
    return {};
}

}  // namespace

std::string verify(const PublicKey& key, const Signature& sig, std::string_view message) {
    if (!sodium_ready()) return "the signature library failed to start";
    auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    // For "ED" the message is first hashed with unkeyed BLAKE2b to crypto_generichash_BYTES_MAX
    // bytes, and that hash is what check verifies.
    if (!sig.prehashed) return check(key, sig, bytes, message.size());
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, bytes, message.size(), nullptr, 0);
    return check(key, sig, hash, sizeof hash);
}

std::string verify_file(const PublicKey& key, const Signature& sig, const std::filesystem::path& file) {
    if (!sodium_ready()) return "the signature library failed to start";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "the package cannot be read";
    // Plain signatures need the whole file in memory; prehashed ones are hashed in 64 KiB pieces
    // instead.
    if (!sig.prehashed) {
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return "the package cannot be read";
        return verify(key, sig, all);
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> buf(1 << 16);
    // A short last read sets eof and fail, which ends the loop, but its gcount bytes are hashed
    // first; only bad() below marks a real read error.
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (in.gcount() > 0)
            crypto_generichash_update(&state, reinterpret_cast<unsigned char*>(buf.data()),
                                      static_cast<unsigned long long>(in.gcount()));
    }
    if (in.bad()) return "the package cannot be read";
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state, hash, sizeof hash);
    return check(key, sig, hash, sizeof hash);
}

}  // namespace tolvek::update
