#pragma once

#include <cstdint>
#include <string>

namespace qm {

// Stored password form: libsodium's encoded argon2id text ("$argon2id$v=19$m=...,t=2,p=1$salt$digest"), made with
// a fresh random salt on every call. Gives an empty text only when hashing itself fails (out of memory).
// Any thread. At most as many hash or verify runs go at once as the machine has cores; further callers wait, so
// that a flood of logins cannot take more than cores x 19 MiB.
std::string HashPassword(const std::string& password);

// True when password matches the stored form. A malformed or empty stored form never matches. Any thread; the
// same concurrency bound as HashPassword applies.
bool VerifyPassword(const std::string& password, const std::string& stored);

// How many argon2 verifications have run in this process (successful or not); a diagnostic figure that shows
// whether repeated look-ups are answered from memory.
int64_t VerifyRunCount();

// True when stored looks like a form that VerifyPassword can check (an argon2id text from HashPassword).
bool IsPasswordHash(const std::string& stored);

}  // namespace qm
