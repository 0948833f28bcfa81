#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm {

struct TUserData;

// A keyed digest of a plain password (BLAKE2b keyed with a random secret made once per process), so that a
// password that has verified can be recognised again without keeping the password itself.
using TPasswordDigest = std::array<unsigned char, crypto_generichash_BYTES>;

// Any thread.
TPasswordDigest DigestPassword(const std::string& password);

// Remembers, for each stored password form, the digest of the plain password that last verified against it, so
// that the several look-ups of one request run argon2 once. Keyed by the stored form itself: a changed stored form
// never finds the old entry, and Prune drops entries whose form no account holds any more.
// Not locked: the account list owns the one instance and guards it with AccountsLock.
class TVerifiedPasswords {
  public:
    // True when digest is the one that last verified against stored.
    bool IsKnownMatch(const std::string& stored, const TPasswordDigest& digest) const;
    void Remember(const std::string& stored, const TPasswordDigest& digest);
    // Keeps only the entries whose stored form one of the accounts still holds.
    void Prune(const std::vector<TUserData>& accounts);
    void Clear() { fEntries.clear(); }

  private:
    std::unordered_map<std::string, TPasswordDigest> fEntries;
};

}  // namespace qm
