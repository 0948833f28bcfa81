/*
 * Remembers which plain password last verified against each stored form without keeping the
 * password itself. A password is reduced to a BLAKE2b digest keyed with a random per-process
 * secret. Callers check IsKnownMatch before argon2, call Remember after a success and call Prune
 * after list edits.
 */
#include "accounts/verified_passwords.h"

#include <mutex>
#include <unordered_set>

#include "accounts/user_data.h"

namespace qm {
namespace {

// Made lazily on first use and never stored, so digests from one process cannot be compared with
// those of another.
const std::array<unsigned char, crypto_generichash_KEYBYTES>& ProcessKey() {
    static std::array<unsigned char, crypto_generichash_KEYBYTES> key;
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) std::abort();  // no usable random source
        randombytes_buf(key.data(), key.size());
    });
    return key;
}

}  // namespace

TPasswordDigest DigestPassword(const std::string& password) {
    const auto& key = ProcessKey();
    TPasswordDigest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(password.data()),
                       password.size(), key.data(), key.size());
    return digest;
}

bool TVerifiedPasswords::IsKnownMatch(const std::string& stored, const TPasswordDigest& digest) const {
    auto it = fEntries.find(stored);
    // sodium_memcmp compares the digests in constant time.
    return it != fEntries.end() && sodium_memcmp(it->second.data(), digest.data(), digest.size()) == 0;
}

void TVerifiedPasswords::Remember(const std::string& stored, const TPasswordDigest& digest) {
    // Overwrites any earlier digest, so only the latest verified password matches that form.
    fEntries[stored] = digest;
}

void TVerifiedPasswords::Prune(const std::vector<TUserData>& accounts) {
    if (fEntries.empty()) return;
    std::unordered_set<std::string> live;
    for (const auto& account : accounts) live.insert(account.pass);
    std::erase_if(fEntries, [&](const auto& entry) { return !live.contains(entry.first); });
}

}  // namespace qm
