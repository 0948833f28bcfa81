/*
 * Runs user add, list, remove and passwd against the accounts file in the data folder.
 * RunUserCommand sets up libsodium, resolves and locks the folder, initialises the log list and
 * accounts, loads the accounts file and hands over to RunLocked; the lock stays held until it
 * returns, and each path after InitAccounts undoes the set-up in reverse order. RunLocked checks
 * the input, changes the in-memory accounts and saves the whole file once, while list only prints
 * and saves nothing.
 */
#include "app/user_commands.h"

#include <sodium.h>

#include <filesystem>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>

#include "accounts/accounts.h"
#include "accounts/accounts_file.h"
#include "accounts/password.h"
#include "app/data_folder.h"
#include "log/log_list.h"
#include "server/data_folder_lock.h"
#include "util/file_system.h"
#include "util/path_text.h"
#include "util/text_list.h"
#include "util/text_search.h"

namespace qm {

namespace {

// The accounts file keeps values on lines of their own and trims spaces
// around them, so such names would not read back as written.
bool CheckUserName(const std::string& name, std::string& error) {
    if (name.empty() || HasControlCharacter(name) || name.front() == ' ' || name.back() == ' ') {
        error = "a user name must not be empty, hold control characters or begin or end with a space";
        return false;
    }
    if (name == "Anonymous") {
        error = "the name Anonymous is the web pages' logout and can never log in";
        return false;
    }
    return true;
}

// alias=folder entries stored in a ";"-list: neither part may hold ";", and
// the folder must exist; it is stored as an absolute path.
bool MakeVirtualDirs(const TCommandLine& line, std::string& virtualdir, std::string& error) {
    TStringList entries;
    for (const auto& [alias, folder] : line.Dirs) {
        // An alias holding "=" would not split back at the right place from its alias=folder
        // entry.
        if (alias.empty() || alias.find_first_of(";/\\=") != std::string::npos || HasControlCharacter(alias)) {
            error = "alias \"" + alias + "\" must not be empty or hold ; / \\ = or control characters";
            return false;
        }
        std::error_code code;
        // A relative folder is taken from the working directory; an empty one is refused even if
        // it resolves to a folder.
        std::string absolute = std::filesystem::absolute(folder, code).lexically_normal().string();
        if (code || folder.empty() || !IsFolder(absolute)) {
            error = "\"" + folder + "\" is not a folder";
            return false;
        }
        // The size guard keeps the root "/" whole.
        if (absolute.size() > 1) absolute = RemoveTrailingSeparator(absolute);
        if (absolute.find(';') != std::string::npos || HasControlCharacter(absolute)) {
            error = "folder \"" + absolute + "\" holds ; or control characters, which an account cannot store";
            return false;
        }
        entries.push_back(alias + "=" + absolute);
    }
    virtualdir = ListToText(entries);
    return true;
}

// The new password: read from in, or generated and printed once.
bool TakePassword(const TCommandLine& line, std::istream& in, std::ostream& out, std::string& password,
                  std::string& error) {
    // Without --password-stdin the generated password is written to out and kept nowhere else in
    // clear.
    if (!line.PasswordStdin) {
        password = GeneratePassword();
        out << "Password for " << line.UserName << ": " << password << "\n";
        return true;
    }
    // Only the first line is read; a CRLF ending loses its "\r", and an empty line is refused, so
    // an account never gets an empty password here.
    if (!std::getline(in, password)) {
        error = "no password on standard input";
        return false;
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
        error = "the password must not be empty";
        return false;
    }
    return true;
}

// Looks the name up under AccountsLock; the callers treat a negative index as no such account.
int32_t IndexOfName(const std::string& name) {
    std::lock_guard<std::mutex> guard(AccountsLock);
    return FindAccount(name, "", true);
}

// Names the rights as --allow spells them, for example upload and delete give "upload,delete";
// none gives "-" so the list's tab-separated column is never empty.
std::string RightsText(const TUserData& account) {
    std::string rights;
    auto add = [&rights](bool on, const char* name) {
        if (!on) return;
        if (!rights.empty()) rights += ",";
        rights += name;
    };
    add(account.allow_upload, "upload");
    add(account.allow_makedirectory, "mkdir");
    add(account.allow_deletefile, "delete");
    add(account.allow_deletedirectory, "rmdir");
    return rights.empty() ? "-" : rights;
}

int Refuse(std::ostream& err, const std::string& reason) {
    err << "quillmoor-server: " << reason << "\n";
    return 1;
}

int RunLocked(const TCommandLine& line, const std::string& folder, std::istream& in, std::ostream& out,
              std::ostream& err) {
    const std::string mainpath = AddTrailingSeparator(folder, kPathDelimiter);
    std::string error;
    switch (line.Command) {
        case TServerCommand::UserList: {
            // One tab-separated line per account: name, nick, virtual directories, rights and
            // download speed; nothing is saved.
            for (int32_t i = 0; i < AccountCount(); ++i) {
                const TUserData account = GetAccountByIndex(i);
                out << account.user << "\t" << account.nick << "\t" << account.virtualdir << "\t" << RightsText(account)
                    << "\t" << account.downloadspeed << "\n";
            }
            return 0;
        }
        case TServerCommand::UserAdd: {
            TUserData account;
            account.user = line.UserName;
            account.nick = line.Nick;
            if (!CheckUserName(line.UserName, error) || !MakeVirtualDirs(line, account.virtualdir, error)) {
                return Refuse(err, error);
            }
            if (HasControlCharacter(line.Nick)) return Refuse(err, "the nick must not hold control characters");
            // The lookup catches a duplicate name before the password step; AddAccount refuses one
            // again below.
            if (IndexOfName(line.UserName) >= 0) return Refuse(err, "an account named " + line.UserName + " exists");
            account.allow_upload = line.AllowUpload;
            account.allow_makedirectory = line.AllowMakeDirectory;
            account.allow_deletefile = line.AllowDeleteFile;
            account.allow_deletedirectory = line.AllowDeleteDirectory;
            // One --speed value limits both directions; 0 stands for no limit in the usage
            // message.
            account.uploadspeed = line.Speed;
            account.downloadspeed = line.Speed;
            std::string password;
            // Taken only after every check, so a refused add never prints a generated password.
            if (!TakePassword(line, in, out, password, error)) return Refuse(err, error);
            account.pass = HashPassword(password);
            if (account.pass.empty()) return Refuse(err, "the password could not be hashed");
            if (!AddAccount(account)) return Refuse(err, "an account named " + line.UserName + " exists");
            break;
        }
        case TServerCommand::UserRemove: {
            const int32_t index = IndexOfName(line.UserName);
            if (index < 0 || !DeleteAccountByIndex(index)) return Refuse(err, "no account named " + line.UserName);
            break;
        }
        case TServerCommand::UserPasswd: {
            const int32_t index = IndexOfName(line.UserName);
            if (index < 0) return Refuse(err, "no account named " + line.UserName);
            std::string password;
            if (!TakePassword(line, in, out, password, error)) return Refuse(err, error);
            // The account is copied out, given the new hash and written back at the same index;
            // its other fields stay as they were.
            TUserData account = GetAccountByIndex(index);
            account.pass = HashPassword(password);
            if (account.pass.empty()) return Refuse(err, "the password could not be hashed");
            SetAccountByIndex(index, account);
            break;
        }
        default:
            return Refuse(err, "not an account command");
    }
    // Reached only after add, remove or passwd changed the accounts; the file is rewritten in
    // full.
    if (!SaveAccounts(mainpath)) return Refuse(err, "cannot write " + mainpath + kAccountsFileName);
    return 0;
}

}  // namespace

// Sixteen characters drawn uniformly by libsodium from a 57-character alphabet that leaves out l,
// I, O, 0 and 1; kCount drops the terminating NUL, so randombytes_uniform returns 0..56. Needs
// sodium_init first.
std::string GeneratePassword() {
    static constexpr char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr uint32_t kCount = sizeof kAlphabet - 1;
    std::string password;
    for (int i = 0; i < 16; ++i) password += kAlphabet[randombytes_uniform(kCount)];
    return password;
}

int RunUserCommand(const TCommandLine& line, std::istream& in, std::ostream& out, std::ostream& err) {
    // Must come first, since GeneratePassword draws from libsodium's generator.
    if (sodium_init() < 0) return Refuse(err, "the random generator cannot be set up");
    const std::string folder = ResolveDataFolder(line.DataDir);
    if (folder.empty()) return Refuse(err, "the data folder cannot be found or made");
    TDataFolderLock lock;
    std::string error;
    if (!lock.Acquire(folder, error)) return Refuse(err, error);

    const std::string mainpath = AddTrailingSeparator(folder, kPathDelimiter);
    InitLogList();
    InitAccounts();
    // A file that is there but cannot be read must not be replaced by a list
    // holding only the change made here.
    if (!LoadAccounts(mainpath) && (FileSizeOf(mainpath + kAccountsFileName) >= 0 ||
                                    FileSizeOf(mainpath + kAccountsBackupName) >= 0)) {
        // Reached when loading failed although the file or its backup is there; with neither
        // present the accounts start empty and a first user add writes a new file. Accounts and
        // log list are undone before refusing, as at the end.
        DoneAccounts();
        DoneLogList();
        return Refuse(err, "cannot read " + mainpath + kAccountsFileName);
    }
    const int status = RunLocked(line, folder, in, out, err);
    DoneAccounts();
    DoneLogList();
    return status;
}

}  // namespace qm
