/*
 * Checks minisign-format signatures: parse_public_key and parse_signature read key and signature
 * text, and verify or verify_file return an empty string when the message matches and a reason
 * otherwise. Signatures come from the KeyPair test helper, plain or prehashed, and, where the tool
 * is installed, from minisign itself.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "minisign_test_keys.h"
#include "update_signature.h"

using namespace tolvek::update;
namespace fs = std::filesystem;

namespace {

// Chains the three steps and prefixes the reason with the step that refused; the result is empty
// only when key, signature and message all pass.
std::string check(const std::string& key_text, const std::string& sig_text, std::string_view message) {
    std::string error;
    auto key = parse_public_key(key_text, &error);
    if (!key) return "key: " + error;
    auto sig = parse_signature(sig_text, &error);
    if (!sig) return "signature: " + error;
    return verify(*key, *sig, message);
}

std::string replace_line(std::string text, int index, const std::string& with) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    size_t end = text.find('\n', start);
    return text.replace(start, end - start, with);
}

}  // namespace

TEST(UpdateSignature, VerifiesAndRefuses) {
    KeyPair key, other;
    const std::string package = "package bytes \x01\x02\x03";
    std::string tampered = package;
    // Flips one bit of byte 3, so the length stays the same and one byte differs.
    tampered[3] ^= 1;
    // the other key pair under our key id: caught by the signature itself, not by the id
    KeyPair impostor;
    std::copy(std::begin(key.id), std::end(key.id), impostor.id);

    struct Case {
        const char* name;
        std::string key, sig, message;
        bool ok;
    } cases[] = {
        {"plain", key.key_line(), key.sign(package, false), package, true},
        {"prehashed", key.key_line(), key.sign(package, true), package, true},
        {"key file form", key.key_file(), key.sign(package, true), package, true},
        {"key file in base64", b64(key.key_file()), key.sign(package, true), package, true},
        {"signature in base64", key.key_line(), b64(key.sign(package, true)), package, true},
        {"empty package", key.key_line(), key.sign("", true), "", true},
        {"tampered plain", key.key_line(), key.sign(package, false), tampered, false},
        {"tampered prehashed", key.key_line(), key.sign(package, true), tampered, false},
        {"truncated", key.key_line(), key.sign(package, true), package.substr(1), false},
        {"wrong key", other.key_line(), key.sign(package, true), package, false},
        {"same id, other key", key.key_line(), impostor.sign(package, true), package, false},
        {"trusted comment changed", key.key_line(),
         replace_line(key.sign(package, true), 2, "trusted comment: timestamp:2 file:pkg"), package, false},
        {"global signature missing", key.key_line(), replace_line(key.sign(package, true), 3, ""), package, false},
        {"not a signature", key.key_line(), "hello", package, false},
        {"not a key", "RWQ", key.sign(package, true), package, false},
    };
    // Each case must verify exactly when ok is set; on a mismatch the case name and reason are
    // printed.
    for (const auto& c : cases) {
        std::string error = check(c.key, c.sig, c.message);
        EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
    }
}

TEST(UpdateSignature, ChangingTheAlgorithmByteBreaksTheSignature) {
    // a plain signature relabelled as prehashed (and back) must not verify
    KeyPair key;
    const std::string package = "x";
    for (bool prehashed : {false, true}) {
        std::string sig = key.sign(package, prehashed);
        std::string line = sig.substr(sig.find('\n') + 1);
        line = line.substr(0, line.find('\n'));
        std::string raw = *base64_decode(line);
        raw[1] = prehashed ? 'd' : 'D';
        EXPECT_FALSE(check(key.key_line(), replace_line(sig, 1, b64(raw)), package).empty());
    }
}

// Signatures made by the minisign tool itself, both its default (prehashed) and legacy forms.
TEST(UpdateSignature, AcceptsTheMinisignTool) {
    // The test is skipped, not failed, where the tool is absent.
    if (!fs::exists("/usr/bin/minisign")) GTEST_SKIP() << "minisign is not installed";
    // The process id keeps concurrent runs in separate directories.
    fs::path dir = fs::temp_directory_path() / ("tolvek-minisign-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Single-quotes paths for the shell commands below.
    auto q = [](const fs::path& p) { return "'" + p.string() + "'"; };
    {
        std::ofstream(dir / "pkg", std::ios::binary) << "the package\n";
    }
    // -W makes a key without a password, and stdin from /dev/null keeps the tool from waiting on
    // input; in the next command, -t sets the trusted comment.
    std::string gen = "minisign -G -W -p " + q(dir / "k.pub") + " -s " + q(dir / "k.key") + " </dev/null >/dev/null 2>&1";
    std::string sig = "minisign -S -s " + q(dir / "k.key") + " -m " + q(dir / "pkg") + " -x " + q(dir / "pkg.minisig") +
                      " -t 'tolvek test' </dev/null >/dev/null 2>&1";
    // -l gives the legacy, non-prehashed form.
    std::string legacy = "minisign -S -l -s " + q(dir / "k.key") + " -m " + q(dir / "pkg") + " -x " +
                         q(dir / "pkg.legacy") + " </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(gen.c_str()), 0);
    ASSERT_EQ(std::system(sig.c_str()), 0);
    ASSERT_EQ(std::system(legacy.c_str()), 0);
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The key file is base64-encoded before parsing, the form the key-file-in-base64 case accepts.
    auto key = parse_public_key(b64(slurp(dir / "k.pub")));
    ASSERT_TRUE(key);
    for (const char* name : {"pkg.minisig", "pkg.legacy"}) {
        auto s = parse_signature(slurp(dir / name));
        ASSERT_TRUE(s) << name;
        // Only the default signature is prehashed.
        EXPECT_EQ(s->prehashed, std::string(name) == "pkg.minisig");
        EXPECT_EQ(verify_file(*key, *s, dir / "pkg"), "") << name;
        EXPECT_NE(verify(*key, *s, "the package!\n"), "") << name;
    }
    // A file that does not exist yields a non-empty reason.
    EXPECT_NE(verify_file(*key, *parse_signature(slurp(dir / "pkg.minisig")), dir / "missing"), "");
    fs::remove_all(dir);
}
