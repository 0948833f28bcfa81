#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "accounts/user_data.h"
#include "accounts/verified_passwords.h"

namespace qm {

// The process-wide account list and its lock. Accounts is read and written only while AccountsLock is held; every
// operation below except FindAccount takes the lock itself for its whole run, copies in or out, and takes no other
// lock meanwhile (a leaf). Argon2 runs happen outside the lock: a look-up copies the stored form out, verifies it
// unlocked and looks again, so request threads never queue behind one another's password checks.
extern TUser Accounts;
extern std::mutex AccountsLock;
// Which password last verified against each stored form; guarded by AccountsLock like the list itself.
extern TVerifiedPasswords VerifiedPasswords;

// Empties the list (and forgets every remembered password). Start-up, before LoadAccounts.
void InitAccounts();
// Empties the list. Shutdown, after SaveAccounts.
void DoneAccounts();

int32_t AccountCount();
bool AccountsModified();

// Index of the first account named exactly name (case-sensitive; an empty name never matches) whose password
// verifies, or whose name alone matches with nameOnly; -1 when none. The caller holds AccountsLock. A password
// not yet remembered costs an argon2 run under the caller's lock, so request paths use the operations below.
int32_t FindAccount(const std::string& name, const std::string& password, bool nameOnly);

// Look-ups by name and password: the first account in list order whose name matches exactly and whose password
// verifies. Any thread.
int32_t IndexOfAccount(const std::string& name, const std::string& password);
// Copy of the matching account with pass set to the given plain password; an empty record when none matches.
TUserData GetAccount(const std::string& name, const std::string& password);
// Non-empty addr, curr and action replace the account's; lastaccess becomes now; sets modified.
void NoteAccountActivity(const std::string& name, const std::string& password, const std::string& addr,
                         const std::string& curr, const std::string& action);
// lastaccess becomes now; modified stays as it is.
void TouchAccount(const std::string& name, const std::string& password);
// The matching account's alias=folder entries; empty when none matches.
void GetVirtualDirectories(const std::string& name, const std::string& password, std::vector<std::string>& list);
// The disk path that a request path ("/" or "\" first) names through the matching account's virtual directories;
// empty when no account or alias matches or the path leaves its folder (see MapThroughVirtualDirs).
std::string MapVirtualPath(const std::string& name, const std::string& password, const std::string& path);

// Admin side (main thread). Copies with pass in stored form; an empty record for an index out of range.
TUserData GetAccountByIndex(int32_t index);
// Replaces the whole entry (every field as it stands in record) and sets modified; out of range: no change.
void SetAccountByIndex(int32_t index, const TUserData& record);
// False when an account of that name exists (whatever its password). Otherwise appends a copy with lastaccess and
// started 0 and addr "0.0.0.0", sets modified and gives true. record.pass must be in stored form already.
bool AddAccount(const TUserData& record);
// False for an index out of range; otherwise removes the entry and sets modified.
bool DeleteAccountByIndex(int32_t index);
// Rows "addr||nick||user||last access||" (or names only) in list order; clears modified.
void FillAccountList(std::vector<std::string>& list, bool namesOnly);
// Reorders by column (see SortUserList) and sets modified.
void SortAccounts(int column);

}  // namespace qm
