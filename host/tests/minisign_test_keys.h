#pragma once
// Minisign key pairs and signatures made in the test with libsodium, so tests need no key files.
#include <sodium.h>

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

std::string b64(const unsigned char* p, size_t n) {
    std::string out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), p, n, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}
std::string b64(std::string_view s) { return b64(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }

// A minisign key pair made here, so the test needs no key material on disk.
struct KeyPair {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES], id[8];
    KeyPair() {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk, sk);
        randombytes_buf(id, sizeof id);
    }
    std::string key_line() const {
        std::string raw = "Ed";
        raw.append(reinterpret_cast<const char*>(id), 8).append(reinterpret_cast<const char*>(pk), 32);
        return b64(raw);
    }
    std::string key_file() const { return "untrusted comment: minisign public key\n" + key_line() + "\n"; }

    // The .minisig text for message, signed plainly or over its BLAKE2b-512 hash.
    std::string sign(std::string_view message, bool prehashed, std::string trusted = "timestamp:1 file:pkg") const {
        unsigned char hash[crypto_generichash_BYTES_MAX];
        const unsigned char* m = reinterpret_cast<const unsigned char*>(message.data());
        size_t len = message.size();
        if (prehashed) {
            crypto_generichash(hash, sizeof hash, m, len, nullptr, 0);
            m = hash, len = sizeof hash;
        }
        unsigned char sig[64];
        crypto_sign_detached(sig, nullptr, m, len, sk);
        std::string raw = prehashed ? "ED" : "Ed";
        raw.append(reinterpret_cast<const char*>(id), 8).append(reinterpret_cast<const char*>(sig), 64);
        std::string global(reinterpret_cast<const char*>(sig), 64);
        global += trusted;
        unsigned char gsig[64];
        crypto_sign_detached(gsig, nullptr, reinterpret_cast<const unsigned char*>(global.data()), global.size(), sk);
        return "untrusted comment: signature from tolvek test key\n" + b64(raw) + "\ntrusted comment: " + trusted +
               "\n" + b64(gsig, 64) + "\n";
    }
};

}  // namespace
