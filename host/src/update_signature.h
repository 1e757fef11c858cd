#pragma once
// Verification of minisign signatures (plain Ed25519 "Ed" and BLAKE2b-prehashed "ED"),
// including the global signature that binds the trusted comment.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvek::update {

struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct Signature {
    bool prehashed = false;
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature{};
};

// The key as minisign prints it (the base64 key line), the two-line key file, or that file
// base64-encoded as one line (the form the build setting stores).
std::optional<PublicKey> parse_public_key(std::string_view text, std::string* error = nullptr);

// The four-line .minisig text, or that text base64-encoded as one line.
std::optional<Signature> parse_signature(std::string_view text, std::string* error = nullptr);

// Empty on success, else why the signature does not verify.
std::string verify(const PublicKey& key, const Signature& sig, std::string_view message);
std::string verify_file(const PublicKey& key, const Signature& sig, const std::filesystem::path& file);

// Standard base64 with padding; nullopt on any other character.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tolvek::update
