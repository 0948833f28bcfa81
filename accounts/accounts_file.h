#pragma once

#include <string>

namespace qm {

// File names of the account list and its one backup, in the data folder.
inline constexpr const char* kAccountsFileName = "accounts.list";
inline constexpr const char* kAccountsBackupName = "accounts.list.old";

// Reads folder/accounts.list into the account list, first putting accounts.list.old back when the list file is
// missing. True when the file existed and was read; false leaves an empty list. Sets modified either way.
// Passwords found in the clear (a "pass" key without "passhash") are hashed and both files rewritten at once, so
// that neither keeps a readable password. Main thread; takes AccountsLock to install the list and write.
bool LoadAccounts(const std::string& folder);

// Writes the whole list to folder/accounts.list, replacing it in one step (a failure leaves the old file as it
// was). The first save that finds no accounts.list.old first copies the current file there; an existing backup is
// never replaced. An accounts.list that is there but cannot be read is left alone (false): it may hold accounts
// this run never loaded. True when the file was written. Main thread; holds AccountsLock while it writes.
bool SaveAccounts(const std::string& folder);

}  // namespace qm
