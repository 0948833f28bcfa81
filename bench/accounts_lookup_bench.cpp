// What one account look-up costs: answered from the remembered password (every look-up of a request after the
// first) against a full argon2 verification (the first look-up, or any password not yet seen).

#include <benchmark/benchmark.h>

#include <string>

#include "accounts/accounts.h"
#include "accounts/password.h"

namespace qm {
namespace {

constexpr const char* kName = "listener";
constexpr const char* kPassword = "a reasonably long pass phrase";

// A list of a few accounts with the measured one last, so that the scan passes the others.
void FillList() {
    InitAccounts();
    for (const char* other : {"alice", "bob", "carol", "dave"}) {
        TUserData account;
        account.user = other;
        account.pass = HashPassword(other);
        AddAccount(account);
    }
    TUserData account;
    account.user = kName;
    account.pass = HashPassword(kPassword);
    account.virtualdir = "Music=/srv/Music;Docs=/srv/Docs;";
    AddAccount(account);
}

void BM_RememberedLookup(benchmark::State& state) {
    FillList();
    if (GetAccount(kName, kPassword).user != kName) state.SkipWithError("account not found");
    for (auto _ : state) benchmark::DoNotOptimize(GetAccount(kName, kPassword));
    DoneAccounts();
}
BENCHMARK(BM_RememberedLookup);

void BM_RememberedMapVirtualPath(benchmark::State& state) {
    FillList();
    if (MapVirtualPath(kName, kPassword, "/Music/a.mp3") != "/srv/Music/a.mp3") state.SkipWithError("no mapping");
    for (auto _ : state) benchmark::DoNotOptimize(MapVirtualPath(kName, kPassword, "/Music/a.mp3"));
    DoneAccounts();
}
BENCHMARK(BM_RememberedMapVirtualPath);

void BM_Argon2Verify(benchmark::State& state) {
    const std::string stored = HashPassword(kPassword);
    for (auto _ : state) {
        if (!VerifyPassword(kPassword, stored)) state.SkipWithError("did not verify");
    }
}
BENCHMARK(BM_Argon2Verify)->Unit(benchmark::kMillisecond);

// A look-up whose remembered password was forgotten (the stored form changed), so that it runs argon2.
void BM_FirstLookup(benchmark::State& state) {
    FillList();
    const int32_t index = AccountCount() - 1;
    const TUserData account = GetAccountByIndex(index);
    TUserData changed = account;
    changed.pass.clear();
    for (auto _ : state) {
        state.PauseTiming();
        // Another stored form forgets what verified against the old one; then the old form comes back unverified.
        SetAccountByIndex(index, changed);
        SetAccountByIndex(index, account);
        state.ResumeTiming();
        if (GetAccount(kName, kPassword).user != kName) state.SkipWithError("account not found");
    }
    DoneAccounts();
}
BENCHMARK(BM_FirstLookup)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
