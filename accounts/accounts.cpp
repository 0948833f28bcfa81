/*
 * Holds the process-wide account list and answers name-and-password look-ups and admin edits
 * against it. Each public operation except FindAccount takes AccountsLock itself. Look-ups by name
 * and password go through LocateAccount, which consults VerifiedPasswords before running argon2
 * and records each success there. Edits that replace or remove entries prune VerifiedPasswords so
 * that only forms still held can match. The modified flag is set by edits and cleared only by
 * FillAccountList.
 */
#include "accounts/accounts.h"

#include <optional>
#include <unordered_map>
#include <utility>

#include "accounts/account_order.h"
#include "accounts/password.h"
#include "accounts/virtual_path.h"
#include "util/date_time.h"
#include "util/text_list.h"

namespace qm {

TUser Accounts;
std::mutex AccountsLock;
TVerifiedPasswords VerifiedPasswords;

namespace {

// Linear scan of the whole list; the caller holds AccountsLock.
bool HoldsStoredForm(const std::string& stored) {
    for (const auto& account : Accounts.item)
        if (account.pass == stored) return true;
    return false;
}

// The index of the first account named name whose password verifies, or -1. lock holds AccountsLock on entry and
// on return, but is released while argon2 runs: the stored form is copied out, verified unlocked, and the scan
// starts over, because the list may have changed meanwhile. Forms verified during this call are not verified
// again, so the loop ends once every account of that name has been decided.
int32_t LocateAccount(std::unique_lock<std::mutex>& lock, const std::string& name, const std::string& password) {
    if (name.empty()) return -1;
    const TPasswordDigest digest = DigestPassword(password);
    // Verdicts reached during this call, keyed by stored form, so accounts of the same name that
    // share one form cost a single argon2 run.
    std::unordered_map<std::string, bool> decided;
    for (;;) {
        const std::string* pending = nullptr;
        for (int32_t i = 0; i < Accounts.count(); ++i) {
            const TUserData& account = Accounts.item[i];
            if (account.user != name) continue;
            // A remembered match answers without argon2 and without touching decided.
            if (VerifiedPasswords.IsKnownMatch(account.pass, digest)) return i;
            const auto it = decided.find(account.pass);
            if (it == decided.end()) {
                pending = &account.pass;
                // Forms are verified one at a time in list order, so every earlier account of that
                // name is already decided as a non-match and the index returned is the first in
                // list order that verifies.
                break;
            }
            if (it->second) return i;
        }
        // No undecided account of that name is left and none matched.
        if (pending == nullptr) return -1;

        // Copied because pending points into Accounts.item, which other threads may change or
        // reallocate once the lock is released.
        const std::string stored = *pending;
        lock.unlock();
        const bool ok = VerifyPassword(password, stored);
        lock.lock();
        decided.emplace(stored, ok);
        // Remembered only while some account still holds this form; a form replaced meanwhile is forgotten.
        if (ok && HoldsStoredForm(stored)) VerifiedPasswords.Remember(stored, digest);
    }
}

// "-" for an account not seen since the start; otherwise date and time in the locale's formats.
std::string LastAccessText(TDateTime lastaccess) {
    if (lastaccess < 1.0) return "-";
    return DateTimeToText(lastaccess);
}

}  // namespace

void InitAccounts() {
    std::lock_guard guard(AccountsLock);
    Accounts = TUser{};
    VerifiedPasswords.Clear();
}

void DoneAccounts() {
    std::lock_guard guard(AccountsLock);
    Accounts = TUser{};
    VerifiedPasswords.Clear();
}

int32_t AccountCount() {
    std::lock_guard guard(AccountsLock);
    return Accounts.count();
}

bool AccountsModified() {
    std::lock_guard guard(AccountsLock);
    return Accounts.modified;
}

// Takes no lock itself; with nameOnly no digest or argon2 is computed. Otherwise each same-named
// account is tried in list order, and any argon2 run happens while the caller's lock is held.
int32_t FindAccount(const std::string& name, const std::string& password, bool nameOnly) {
    if (name.empty()) return -1;
    std::optional<TPasswordDigest> digest;
    for (int32_t i = 0; i < Accounts.count(); ++i) {
        const TUserData& account = Accounts.item[i];
        if (account.user != name) continue;
        if (nameOnly) return i;
        // The digest is made lazily, only once a name matches, and at most once per call.
        if (!digest) digest = DigestPassword(password);
        if (VerifiedPasswords.IsKnownMatch(account.pass, *digest)) return i;
        if (VerifyPassword(password, account.pass)) {
            VerifiedPasswords.Remember(account.pass, *digest);
            return i;
        }
    }
    return -1;
}

int32_t IndexOfAccount(const std::string& name, const std::string& password) {
    std::unique_lock lock(AccountsLock);
    return LocateAccount(lock, name, password);
}

TUserData GetAccount(const std::string& name, const std::string& password) {
    std::unique_lock lock(AccountsLock);
    const int32_t i = LocateAccount(lock, name, password);
    if (i < 0) return {};
    TUserData copy = Accounts.item[i];
    copy.pass = password;
    return copy;
}

void NoteAccountActivity(const std::string& name, const std::string& password, const std::string& addr,
                         const std::string& curr, const std::string& action) {
    std::unique_lock lock(AccountsLock);
    const int32_t i = LocateAccount(lock, name, password);
    // LocateAccount has retaken the lock before returning and it is held to the end, so i still
    // indexes the same entry.
    if (i < 0) return;
    TUserData& account = Accounts.item[i];
    if (!addr.empty()) account.addr = addr;
    if (!curr.empty()) account.curr = curr;
    if (!action.empty()) account.action = action;
    account.lastaccess = Now();
    Accounts.modified = true;
}

void TouchAccount(const std::string& name, const std::string& password) {
    std::unique_lock lock(AccountsLock);
    const int32_t i = LocateAccount(lock, name, password);
    if (i >= 0) Accounts.item[i].lastaccess = Now();
}

void GetVirtualDirectories(const std::string& name, const std::string& password, std::vector<std::string>& list) {
    list.clear();
    std::unique_lock lock(AccountsLock);
    const int32_t i = LocateAccount(lock, name, password);
    if (i >= 0) TextToList(Accounts.item[i].virtualdir, list);
}

std::string MapVirtualPath(const std::string& name, const std::string& password, const std::string& path) {
    std::unique_lock lock(AccountsLock);
    const int32_t i = LocateAccount(lock, name, password);
    if (i < 0) return {};
    // Copied so that the mapping can run after the lock is released.
    const std::string virtualdir = Accounts.item[i].virtualdir;
    lock.unlock();
    return MapThroughVirtualDirs(virtualdir, path);
}

TUserData GetAccountByIndex(int32_t index) {
    std::lock_guard guard(AccountsLock);
    if (index < 0 || index >= Accounts.count()) return {};
    return Accounts.item[index];
}

void SetAccountByIndex(int32_t index, const TUserData& record) {
    std::lock_guard guard(AccountsLock);
    if (index < 0 || index >= Accounts.count()) return;
    Accounts.item[index] = record;
    Accounts.modified = true;
    // The replaced entry's old stored form may now be held by no account; pruning stops its
    // remembered password from matching.
    VerifiedPasswords.Prune(Accounts.item);
}

bool AddAccount(const TUserData& record) {
    std::lock_guard guard(AccountsLock);
    // Runs under the guard already held; an empty record.user never counts as existing, so several
    // empty-named accounts can be added.
    if (FindAccount(record.user, {}, true) >= 0) return false;
    TUserData& added = Accounts.item.emplace_back(record);
    added.lastaccess = 0;
    added.started = 0;
    added.addr = "0.0.0.0";
    Accounts.modified = true;
    return true;
}

bool DeleteAccountByIndex(int32_t index) {
    std::lock_guard guard(AccountsLock);
    if (index < 0 || index >= Accounts.count()) return false;
    Accounts.item.erase(Accounts.item.begin() + index);
    Accounts.modified = true;
    VerifiedPasswords.Prune(Accounts.item);
    return true;
}

void FillAccountList(std::vector<std::string>& list, bool namesOnly) {
    list.clear();
    std::lock_guard guard(AccountsLock);
    list.reserve(Accounts.item.size());
    for (const TUserData& account : Accounts.item) {
        if (namesOnly) {
            list.push_back(account.user);
        } else {
            list.push_back(account.addr + "||" + account.nick + "||" + account.user + "||" +
                           LastAccessText(account.lastaccess) + "||");
        }
    }
    // The rows now reflect the list, so the flag is cleared.
    Accounts.modified = false;
}

void SortAccounts(int column) {
    std::lock_guard guard(AccountsLock);
    SortUserList(Accounts.item, column);
    // Set even when the column is out of range and nothing moved.
    Accounts.modified = true;
}

}  // namespace qm
