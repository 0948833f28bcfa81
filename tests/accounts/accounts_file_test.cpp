/*
 * Tests saving and loading the process-wide account list through a list file in a temporary
 * folder, and the backup copy kept beside it. Each test starts from the empty list that the
 * AccountsTest fixture makes. It fills the list through AddAccount or by writing the file's bytes
 * directly, then calls SaveAccounts or LoadAccounts with the folder. It then checks both the list
 * in memory and the file's sections and keys, read through TIniFile. Calling InitAccounts between
 * a save and a load empties memory, so the load alone must bring the accounts back. FolderEntries
 * checks that a save or load leaves nothing in the folder but the list and its backup.
 */
#include "accounts/accounts_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/accounts.h"
#include "platform/ini/ini_file.h"
#include "tests/accounts/accounts_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder, plus the paths of the list file and its backup inside
// it.
class AccountsFileTest : public AccountsTest {
  protected:
    std::string Folder() const { return fDir.string(); }
    // SaveAccounts and LoadAccounts use these exact names inside the folder they are given, as the
    // FolderEntries checks below require.
    std::string ListFile() const { return (fDir / "accounts.list").string(); }
    std::string BackupFile() const { return (fDir / "accounts.list.old").string(); }

    // With true, FillAccountList gives only the names, in list order. This shows which accounts a
    // load produced.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        FillAccountList(names, true);
        return names;
    }
    // Names of the files in the folder, to see that no scratch or temporary file is left behind.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fDir)) names.push_back(entry.path().filename().string());
        // directory_iterator has no fixed order, so the names are sorted before they are compared
        // with a fixed vector.
        std::sort(names.begin(), names.end());
        return names;
    }

    // fDir is initialised after fTemp because members are built in declaration order. Swapping
    // these two lines would read the path of a folder that does not exist yet.
    test::TTempFolder fTemp;
    const fs::path fDir = fTemp.Path();
};

// Sets every field, saves, and checks the layout: a users section, then one userN section per
// account, with the keys in a fixed order and the password only under passhash.
TEST_F(AccountsFileTest, SaveThenLoadKeepsEveryStoredField) {
    // Many folders make a value of several thousand bytes.
    std::string folders = "Music=/srv/Music;Docs=/srv/Docs/;";
    // 100 entries of about 40 bytes each push the value well past 3000 bytes, so a writer that
    // cuts long values would fail the final comparison.
    for (int i = 0; i < 100; ++i) {
        folders += "Share" + std::to_string(i) + "=/srv/shared/projects/by-year/" + std::to_string(i) + ";";
    }
    ASSERT_GT(folders.size(), 3000u);
    TUserData full = Account("Anonymous", "pw", folders);
    full.addr = "192.168.1.20";
    full.curr = "/srv/Music/sub/";
    full.action = "/Music/sub";
    full.filecontrol = "kept as it is";
    full.allow_upload = true;
    full.allow_deletefile = true;
    full.uploadspeed = 1000;
    // A negative speed survives the round trip, so neither save nor load limits its range.
    full.downloadspeed = -5;
    full.lastaccess = 45000.5;
    full.started = 44000;
    // AddAccount resets addr, lastaccess and started, so SetAccountByIndex puts the full record
    // back in place before the save.
    ASSERT_TRUE(AddAccount(Account("first", "one")));
    ASSERT_TRUE(AddAccount(full));
    SetAccountByIndex(1, full);
    ASSERT_TRUE(SaveAccounts(Folder()));

    const TIniFile ini(ListFile());
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"users", "user0", "user1"}));
    // lastaccess and started have no key, which is why the reload below expects both to be zero.
    EXPECT_EQ(
        ini.ReadSectionKeys("user1"),
        (std::vector<std::string>{"user", "passhash", "nick", "addr", "curr", "acti", "virt", "file", "allowupload",
                                  "allowmakedir", "allowdel", "allowremdir", "uploadspeed", "downloadspeed"}));
    // The plain pass key must appear nowhere in the file, not even in another section.
    EXPECT_EQ(test::ReadBytes(ListFile()).find("pass="), std::string::npos);

    InitAccounts();
    ASSERT_TRUE(LoadAccounts(Folder()));
    // A successful load leaves the list marked modified, even right after InitAccounts.
    EXPECT_TRUE(AccountsModified());
    ASSERT_EQ(AccountCount(), 2);
    TUserData expected = full;
    expected.lastaccess = 0;  // activity times live in memory only
    expected.started = 0;
    EXPECT_EQ(GetAccountByIndex(1), expected);
    // The real password still verifies against the reloaded passhash, so the stored form was
    // written unchanged.
    EXPECT_EQ(IndexOfAccount("Anonymous", "pw"), 1);
    EXPECT_EQ(IndexOfAccount("first", "one"), 0);
}

TEST_F(AccountsFileTest, TextsWithBlanksAtTheirEndsOrInQuotesReadBackAsWritten) {
    // Reading drops blanks around a value and one pair of quotes around it; the writer must keep both.
    struct Row {
        std::string user;
        std::string nick;
        std::string virtualdir;
    };
    // Each row has a blank at one end, quotes around the value, a lone quote or a tab as the
    // alias. These are the cases a reader trims or unquotes.
    const Row rows[] = {
        {"bob ", " Bob", " Music=/srv/music;"},
        {"\"quoted\"", "'Boss'", "Docs=/srv/docs;"},
        {"  two  ", "\"", "\t=/srv/tab;"},
    };
    for (const Row& row : rows) {
        TUserData account = Account(row.user, "pw", row.virtualdir);
        account.nick = row.nick;
        ASSERT_TRUE(AddAccount(account));
    }
    ASSERT_TRUE(SaveAccounts(Folder()));

    InitAccounts();
    ASSERT_TRUE(LoadAccounts(Folder()));
    ASSERT_EQ(AccountCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TUserData loaded = GetAccountByIndex(i);
        EXPECT_EQ(loaded.user, rows[i].user);
        EXPECT_EQ(loaded.nick, rows[i].nick);
        EXPECT_EQ(loaded.virtualdir, rows[i].virtualdir);
        // The name, blanks included, is the lookup key, so trimming it on load would also break
        // the login.
        EXPECT_EQ(IndexOfAccount(rows[i].user, "pw"), i);
    }
}

TEST_F(AccountsFileTest, FileThatCannotBeReadIsNotTakenForAnEmptyList) {
    // Stands for a file the program may not read (say, owned by another user): there, but every read fails.
    fs::create_symlink("/proc/self/mem", ListFile());
    ASSERT_TRUE(AddAccount(Account("left", "over")));
    // The load fails and empties memory, but it must neither delete nor replace the link.
    EXPECT_FALSE(LoadAccounts(Folder()));
    EXPECT_EQ(AccountCount(), 0);
    EXPECT_TRUE(fs::is_symlink(ListFile()));

    // Nor does a save put the list in memory in its place (a server stopping after such a start would).
    ASSERT_TRUE(AddAccount(Account("new", "one")));
    // The save fails instead of writing over the link or through it.
    EXPECT_FALSE(SaveAccounts(Folder()));
    EXPECT_TRUE(fs::is_symlink(ListFile()));
}

// Sections beyond users=N are skipped on load. The next save drops them, since it writes only what
// is in memory.
TEST_F(AccountsFileTest, UsersCountDecidesHowManySectionsAreRead) {
    test::WriteBytes(ListFile(),
                     "[users]\nusers=2\n[user0]\nuser=a\n[user1]\nuser=b\n[user2]\nuser=c\n[user3]\nuser=d\n"
                     "[user4]\nuser=e\n");
    ASSERT_TRUE(LoadAccounts(Folder()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(SaveAccounts(Folder()));
    EXPECT_EQ(TIniFile(ListFile()).ReadSections(), (std::vector<std::string>{"users", "user0", "user1"}));
}

// A missing, negative, non-numeric, empty or too large count loads nothing but still counts as
// success. A count above the sections present gives empty records for the missing ones. The "$2"
// row loads two names, so that form is read as 2.
TEST_F(AccountsFileTest, BadCountsGiveNoAccountsAndMissingSectionsGiveEmptyOnes) {
    struct Row {
        std::string usersSection;
        std::vector<std::string> names;
    };
    const std::string sections = "[user0]\nuser=a\n[user1]\nuser=b\n";
    const Row rows[] = {
        {"", {}},
        {"[users]\n", {}},
        {"[users]\nusers=-3\n", {}},
        {"[users]\nusers=two\n", {}},
        {"[users]\nusers=\n", {}},
        {"[users]\nusers=99999999999\n", {}},
        {"[users]\nusers=$2\n", {"a", "b"}},
        {"[users]\nusers=4\n", {"a", "b", "", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.usersSection);
        test::WriteBytes(ListFile(), row.usersSection + sections);
        InitAccounts();
        // Every row loads successfully; only the resulting names differ.
        EXPECT_TRUE(LoadAccounts(Folder()));
        EXPECT_EQ(Names(), row.names);
    }

    // A count far beyond the sections must neither crash nor lose the accounts that are there.
    test::WriteBytes(ListFile(), "[users]\nusers=2147483647\n" + sections);
    InitAccounts();
    EXPECT_TRUE(LoadAccounts(Folder()));
    // GE because the count may or may not produce placeholder records. In both cases index 2 is a
    // default record, either as an empty placeholder or as the result of an out-of-range read.
    EXPECT_GE(AccountCount(), 2);
    EXPECT_EQ(GetAccountByIndex(1).user, "b");
    EXPECT_EQ(GetAccountByIndex(2), TUserData{});
}

// With neither passhash nor pass, the account gets the stored form of the empty password: logging
// in with "" succeeds and any other password fails.
TEST_F(AccountsFileTest, SectionWithOnlyANameLoadsWithDefaultsAndTheEmptyPassword) {
    test::WriteBytes(ListFile(), "[users]\nusers=1\n[user0]\nuser=alice\n");
    ASSERT_TRUE(LoadAccounts(Folder()));
    TUserData account = GetAccountByIndex(0);
    EXPECT_EQ(account.user, "alice");
    EXPECT_EQ(IndexOfAccount("alice", ""), 0);
    EXPECT_EQ(IndexOfAccount("alice", "x"), -1);
    // pass is cleared because each stored form carries a fresh salt and cannot be compared. Every
    // other field must equal a default record.
    account.pass.clear();
    TUserData expected;
    expected.user = "alice";
    EXPECT_EQ(account, expected);
}

// With no list and no backup, the load fails, memory is emptied and marked modified, and no file
// is created.
TEST_F(AccountsFileTest, MissingFileWithoutBackupGivesAnEmptyList) {
    ASSERT_TRUE(AddAccount(Account("left", "over")));
    EXPECT_FALSE(LoadAccounts(Folder()));
    EXPECT_EQ(AccountCount(), 0);
    EXPECT_TRUE(AccountsModified());
    EXPECT_TRUE(FolderEntries().empty());
}

// The first save that finds a list already there copies it to the backup. After that the backup is
// left alone.
TEST_F(AccountsFileTest, BackupIsTakenOnceAndRestoredWhenTheFileIsGone) {
    ASSERT_TRUE(AddAccount(Account("one", "pw")));
    ASSERT_TRUE(SaveAccounts(Folder()));  // nothing to back up yet
    EXPECT_FALSE(fs::exists(BackupFile()));
    const std::string firstSave = test::ReadBytes(ListFile());

    ASSERT_TRUE(AddAccount(Account("two", "pw")));
    ASSERT_TRUE(SaveAccounts(Folder()));
    EXPECT_EQ(test::ReadBytes(BackupFile()), firstSave);
    ASSERT_TRUE(AddAccount(Account("three", "pw")));
    ASSERT_TRUE(SaveAccounts(Folder()));
    EXPECT_EQ(test::ReadBytes(BackupFile()), firstSave);  // an existing backup is never replaced
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"accounts.list", "accounts.list.old"}));

    // With the list removed, the load falls back to the backup, takes its accounts and writes it
    // back as the list, byte for byte.
    fs::remove(ListFile());
    InitAccounts();
    ASSERT_TRUE(LoadAccounts(Folder()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"one"}));
    EXPECT_EQ(test::ReadBytes(ListFile()), firstSave);
    EXPECT_EQ(IndexOfAccount("one", "pw"), 0);
}

TEST_F(AccountsFileTest, PlainPasswordsAreHashedAndNeitherFileKeepsThem) {
    // The sections cover pass alone, pass with an empty passhash, and pass next to a real
    // passhash.
    const std::string text =
        "[users]\nusers=3\n"
        "[user0]\nuser=ann\npass=first secret\nnick=Ann\n"
        "[user1]\nuser=bob\npasshash=\npass=second secret\n"
        "[user2]\nuser=cat\npasshash=" +
        Stored("cat's") + "\npass=third secret\n";
    test::WriteBytes(ListFile(), text);
    // The backup holds the same plain text, so the conversion must rewrite both files.
    test::WriteBytes(BackupFile(), text);

    ASSERT_TRUE(LoadAccounts(Folder()));
    EXPECT_EQ(IndexOfAccount("ann", "first secret"), 0);
    EXPECT_EQ(IndexOfAccount("bob", "second secret"), 1);
    EXPECT_EQ(IndexOfAccount("cat", "cat's"), 2);
    EXPECT_EQ(IndexOfAccount("cat", "third secret"), -1);  // a passhash wins over pass
    EXPECT_EQ(GetAccountByIndex(0).nick, "Ann");

    for (const std::string& file : {ListFile(), BackupFile()}) {
        SCOPED_TRACE(file);
        const std::string written = test::ReadBytes(file);
        EXPECT_EQ(written.find("secret"), std::string::npos) << written;
        const TIniFile ini(file);
        for (const std::string section : {"user0", "user1", "user2"}) {
            SCOPED_TRACE(section);
            EXPECT_FALSE(ini.ValueExists(section, "pass"));
            // rfind with position 0 checks that passhash starts with the argon2id prefix.
            EXPECT_EQ(ini.ReadString(section, "passhash", "").rfind("$argon2id$", 0), 0u);
        }
    }
    EXPECT_EQ(test::ReadBytes(BackupFile()), test::ReadBytes(ListFile()));

    // The converted file loads again with the same logins and is not rewritten a second time.
    const std::string converted = test::ReadBytes(ListFile());
    InitAccounts();
    ASSERT_TRUE(LoadAccounts(Folder()));
    EXPECT_EQ(IndexOfAccount("ann", "first secret"), 0);
    // Unchanged bytes mean there was no second rewrite. A rewrite would hash with a new salt and
    // change the file.
    EXPECT_EQ(test::ReadBytes(ListFile()), converted);
}

// Conversion rewrites only the files that exist; with no backup before, none appears after.
TEST_F(AccountsFileTest, ConversionCreatesNoBackupWhereThereWasNone) {
    test::WriteBytes(ListFile(), "[users]\nusers=1\n[user0]\nuser=ann\npass=secret\n");
    ASSERT_TRUE(LoadAccounts(Folder()));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"accounts.list"}));
    EXPECT_EQ(test::ReadBytes(ListFile()).find("secret"), std::string::npos);
}

TEST_F(AccountsFileTest, FailedSaveLeavesThePreviousFileIntact) {
    ASSERT_TRUE(AddAccount(Account("one", "pw")));
    ASSERT_TRUE(SaveAccounts(Folder()));
    ASSERT_TRUE(SaveAccounts(Folder()));  // the backup now exists, so the next save only writes the list
    const std::string before = test::ReadBytes(ListFile());
    // Twenty more accounts with long folder values make the next list far larger than 256 bytes.
    for (int i = 0; i < 20; ++i) {
        TUserData more = Account("user number " + std::to_string(i), "pw", "Share=/srv/a/long/enough/folder;");
        ASSERT_TRUE(AddAccount(more));
    }

    bool saved = true;
    {
        test::TFileSizeLimit limit(256);  // any write beyond 256 bytes fails (EFBIG) while it stands
        saved = SaveAccounts(Folder());
    }

    EXPECT_FALSE(saved);
    // The old list is byte for byte the same, so the failed save never wrote over it in place, and
    // no scratch file is left behind.
    EXPECT_EQ(test::ReadBytes(ListFile()), before);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"accounts.list", "accounts.list.old"}));
    // Once the limit is lifted, the same save succeeds, so the failure above came from the limit
    // alone.
    EXPECT_TRUE(SaveAccounts(Folder()));
    EXPECT_NE(test::ReadBytes(ListFile()), before);
}

}  // namespace
}  // namespace qm
