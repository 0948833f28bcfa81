#include "accounts/accounts_file.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "accounts/accounts.h"
#include "accounts/password.h"
#include "log/log_list.h"
#include "platform/ini/ini_file.h"
#include "util/atomic_file.h"
#include "util/file_system.h"
#include "util/path_text.h"

namespace qm {
namespace {

// Accounts are few; a count beyond this in a damaged file would only fill memory with empty entries.
constexpr int32_t kMaxAccounts = 10000;

constexpr const char* kUsersSection = "users";

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Copies source to target in one step; false when source cannot be read or the write fails.
bool CopyWholeFile(const std::string& source, const std::string& target) {
    std::string bytes;
    return ReadWholeFile(source, bytes) && WriteFileAtomically(target, bytes);
}

std::string SectionName(int32_t index) { return "user" + std::to_string(index); }

// One account as its section holds it. needsHash: pass holds a password in the clear.
TUserData ReadAccount(const TIniFile& ini, const std::string& section, bool& needsHash) {
    TUserData account;
    account.user = ini.ReadString(section, "user", "");
    account.pass = ini.ReadString(section, "passhash", "");
    needsHash = false;
    if (account.pass.empty()) {
        // An empty name never logs in; only a password actually present in the file needs hashing then.
        needsHash = !account.user.empty() || ini.ValueExists(section, "pass");
        if (needsHash) account.pass = ini.ReadString(section, "pass", "");
    }
    account.nick = ini.ReadString(section, "nick", "");
    account.addr = ini.ReadString(section, "addr", "");
    account.curr = ini.ReadString(section, "curr", "");
    account.action = ini.ReadString(section, "acti", "");
    account.virtualdir = ini.ReadString(section, "virt", "");
    account.filecontrol = ini.ReadString(section, "file", "");
    account.allow_upload = ini.ReadBool(section, "allowupload", false);
    account.allow_makedirectory = ini.ReadBool(section, "allowmakedir", false);
    account.allow_deletefile = ini.ReadBool(section, "allowdel", false);
    account.allow_deletedirectory = ini.ReadBool(section, "allowremdir", false);
    account.uploadspeed = ini.ReadInteger(section, "uploadspeed", 0);
    account.downloadspeed = ini.ReadInteger(section, "downloadspeed", 0);
    return account;
}

// Written as the INI writer writes values, so that every text reads back as it was.
void AppendKey(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += '=';
    out += IniValueText(value);
    out += '\n';
}

void AppendKey(std::string& out, const char* key, int32_t value) { AppendKey(out, key, std::to_string(value)); }

void AppendKey(std::string& out, const char* key, bool value) { AppendKey(out, key, std::string(value ? "1" : "0")); }

void AppendAccount(std::string& out, const std::string& section, const TUserData& account) {
    out += "[" + section + "]\n";
    AppendKey(out, "user", account.user);
    AppendKey(out, "passhash", account.pass);
    AppendKey(out, "nick", account.nick);
    AppendKey(out, "addr", account.addr);
    AppendKey(out, "curr", account.curr);
    AppendKey(out, "acti", account.action);
    AppendKey(out, "virt", account.virtualdir);
    AppendKey(out, "file", account.filecontrol);
    AppendKey(out, "allowupload", account.allow_upload);
    AppendKey(out, "allowmakedir", account.allow_makedirectory);
    AppendKey(out, "allowdel", account.allow_deletefile);
    AppendKey(out, "allowremdir", account.allow_deletedirectory);
    AppendKey(out, "uploadspeed", account.uploadspeed);
    AppendKey(out, "downloadspeed", account.downloadspeed);
}

// Writes a complete new file, nothing of the old one surviving, and puts it in place of fileName in one step.
bool WriteAccountsFile(const std::string& fileName, const std::vector<TUserData>& accounts) {
    std::string text = std::string("[") + kUsersSection + "]\n";
    AppendKey(text, "users", static_cast<int32_t>(accounts.size()));
    for (size_t i = 0; i < accounts.size(); ++i) AppendAccount(text, SectionName(static_cast<int32_t>(i)), accounts[i]);
    return WriteFileAtomically(fileName, text);
}

}  // namespace

bool LoadAccounts(const std::string& folder) {
    const std::string dir = AddTrailingSeparator(folder, kPathDelimiter);
    const std::string fileName = dir + kAccountsFileName;
    const std::string backupName = dir + kAccountsBackupName;

    if (!FileExists(fileName) && FileExists(backupName)) {
        if (CopyWholeFile(backupName, fileName)) DebugTrace("Backup user file restored.");
    }

    // A file that is there but cannot be read is not an empty list: the caller must not save one over it.
    const bool found = FileExists(fileName) && CanReadFile(fileName);
    std::vector<TUserData> loaded;
    bool converted = false;
    bool hashFailed = false;
    if (found) {
        const TIniFile ini(fileName);
        const int32_t count = std::clamp(ini.ReadInteger(kUsersSection, "users", 0), 0, kMaxAccounts);
        loaded.resize(count);
        for (int32_t i = 0; i < count; ++i) {
            bool needsHash = false;
            loaded[i] = ReadAccount(ini, SectionName(i), needsHash);
            if (needsHash) {
                // Hashing runs before the lock is taken: request threads need not wait for it.
                loaded[i].pass = HashPassword(loaded[i].pass);
                converted = true;
                hashFailed = hashFailed || loaded[i].pass.empty();
            }
        }
    }

    std::lock_guard guard(AccountsLock);
    Accounts.item = std::move(loaded);
    Accounts.modified = true;
    VerifiedPasswords.Prune(Accounts.item);
    // After a failed hash the file keeps its clear password: written back, the account would open with an empty one.
    if (converted && !hashFailed && WriteAccountsFile(fileName, Accounts.item) && FileExists(backupName)) {
        // The backup may hold the same passwords in the clear; it becomes a copy of the file just written.
        CopyWholeFile(fileName, backupName);
    }
    return found;
}

bool SaveAccounts(const std::string& folder) {
    const std::string dir = AddTrailingSeparator(folder, kPathDelimiter);
    const std::string fileName = dir + kAccountsFileName;
    const std::string backupName = dir + kAccountsBackupName;

    if (FileExists(fileName)) {
        // A file that cannot be read may hold accounts this run never saw: it is not replaced.
        if (!CanReadFile(fileName)) return false;
        if (!FileExists(backupName)) CopyWholeFile(fileName, backupName);
    }

    std::lock_guard guard(AccountsLock);
    return WriteAccountsFile(fileName, Accounts.item);
}

}  // namespace qm
