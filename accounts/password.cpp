#include "accounts/password.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <semaphore>
#include <thread>

namespace qm {
namespace {

// argon2id with t=2 and m=19 MiB: the cost the security baseline sets for every stored password.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;
constexpr int kMaxSlots = 256;

void EnsureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) std::abort();  // no usable random source: nothing here can be made safe
    });
}

// Each run holds 19 MiB for its whole length; the slots bound how many may hold it at once.
std::counting_semaphore<kMaxSlots>& HashSlots() {
    static std::counting_semaphore<kMaxSlots> slots(
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxSlots));
    return slots;
}

std::atomic<int64_t> gVerifyRuns{0};

class TSlotGuard {
  public:
    TSlotGuard() { HashSlots().acquire(); }
    ~TSlotGuard() { HashSlots().release(); }
    TSlotGuard(const TSlotGuard&) = delete;
    TSlotGuard& operator=(const TSlotGuard&) = delete;
};

}  // namespace

std::string HashPassword(const std::string& password) {
    EnsureSodium();
    char out[crypto_pwhash_STRBYTES];
    int rc;
    {
        TSlotGuard slot;
        rc = crypto_pwhash_str_alg(out, password.data(), password.size(), kOpsLimit, kMemLimit,
                                   crypto_pwhash_ALG_ARGON2ID13);
    }
    if (rc != 0) return {};
    return std::string(out);
}

int64_t VerifyRunCount() { return gVerifyRuns.load(std::memory_order_relaxed); }

bool IsPasswordHash(const std::string& stored) {
    static const std::string kPrefix = crypto_pwhash_argon2id_STRPREFIX;
    return stored.size() < crypto_pwhash_STRBYTES && stored.compare(0, kPrefix.size(), kPrefix) == 0 &&
           stored.find('\0') == std::string::npos;
}

bool VerifyPassword(const std::string& password, const std::string& stored) {
    if (!IsPasswordHash(stored)) return false;
    EnsureSodium();
    char buf[crypto_pwhash_STRBYTES] = {};
    std::copy(stored.begin(), stored.end(), buf);
    TSlotGuard slot;
    gVerifyRuns.fetch_add(1, std::memory_order_relaxed);
    return crypto_pwhash_str_verify(buf, password.data(), password.size()) == 0;
}

}  // namespace qm
