/*
 * Tests the in-memory account list. It covers lookup by exact name with a password check, refusal
 * of duplicate names on add, index bounds, the recording of login activity, admin list rows and
 * sorting, virtual folder mapping, and the memory that spares repeated password checks. Each test
 * starts from the empty list the AccountsTest fixture sets up, with stored forms made through
 * Stored. AccountsModified works as a flag that adds, sorts and noted activity set and that
 * FillAccountList clears. Several tests call FillAccountList first only to clear that flag.
 */
#include "accounts/accounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/password.h"
#include "tests/accounts/accounts_fixture.h"
#include "util/date_time.h"

namespace qm {
namespace {

TEST_F(AccountsTest, LookupsMatchTheNameExactlyAndCheckThePassword) {
    ASSERT_TRUE(AddAccount(Account("Bob", "pw")));
    ASSERT_TRUE(AddAccount(Account("", "")));  // an empty name can be stored but never found
    struct Row {
        std::string name, password;
        int32_t index;
    };
    const Row rows[] = {
        {"Bob", "pw", 0},  {"bob", "pw", -1}, {"BOB", "pw", -1}, {"Bob ", "pw", -1}, {"Bo", "pw", -1},
        {"Bob", "PW", -1}, {"Bob", "", -1},   {"", "", -1},      {"", "pw", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + "/" + row.password);
        EXPECT_EQ(IndexOfAccount(row.name, row.password), row.index);
        // GetAccount returns a copy; on a miss the copy is a default record.
        const TUserData copy = GetAccount(row.name, row.password);
        if (row.index >= 0) {
            EXPECT_EQ(copy.user, row.name);
            EXPECT_EQ(copy.pass, row.password);  // the copy carries the password just proved
            EXPECT_EQ(copy.nick, "Bob nick");
        } else {
            EXPECT_EQ(copy, TUserData{});
        }
    }
    // FindAccount is called here with AccountsLock held. With true as its third argument it
    // matches the name alone, so any password finds Bob. With false it verifies the password.
    std::lock_guard guard(AccountsLock);
    // An empty name is never found, even when the password check is skipped.
    EXPECT_EQ(FindAccount("", "", true), -1);
    EXPECT_EQ(FindAccount("Bob", "anything", true), 0);
    EXPECT_EQ(FindAccount("Bob", "pw", false), 0);
    EXPECT_EQ(FindAccount("Bob", "nope", false), -1);
}

TEST_F(AccountsTest, DuplicateNamesRefusedOnAddAndFirstVerifiedWinsOnLookup) {
    ASSERT_TRUE(AddAccount(Account("sam", "one")));
    EXPECT_FALSE(AddAccount(Account("sam", "two")));  // whatever the password
    EXPECT_EQ(AccountCount(), 1);
    EXPECT_EQ(GetAccountByIndex(0).pass, Stored("one"));

    // Duplicates can still arise through SetAccountByIndex (and old files).
    ASSERT_TRUE(AddAccount(Account("other", "two")));
    ASSERT_TRUE(AddAccount(Account("third", "one")));
    TUserData second = Account("sam", "two");
    second.nick = "second sam";
    SetAccountByIndex(1, second);
    TUserData third = Account("sam", "one");
    third.nick = "third sam";
    SetAccountByIndex(2, third);

    // With three "sam" records, a lookup returns the first one whose stored form matches: "one"
    // finds index 0 before index 2, and "two" finds only index 1.
    EXPECT_EQ(IndexOfAccount("sam", "one"), 0);
    EXPECT_EQ(IndexOfAccount("sam", "two"), 1);
    EXPECT_EQ(GetAccount("sam", "two").nick, "second sam");
    // MapVirtualPath gives an empty path when no record verifies.
    EXPECT_EQ(MapVirtualPath("sam", "three", "/x"), "");
    EXPECT_EQ(IndexOfAccount("sam", "three"), -1);
}

TEST_F(AccountsTest, AnonymousIsAnOrdinaryName) {
    // The web login treats "Anonymous" as logging out; the list itself stores it like any other name.
    ASSERT_TRUE(AddAccount(Account("Anonymous", "pw")));
    EXPECT_EQ(IndexOfAccount("Anonymous", "pw"), 0);
    EXPECT_FALSE(AddAccount(Account("Anonymous", "other")));
}

TEST_F(AccountsTest, AddResetsActivityFieldsAndIndexOperationsStayInRange) {
    TUserData record = Account("ann", "pw");
    record.addr = "10.1.1.1";
    record.lastaccess = 45000;
    record.started = 44000;
    record.curr = "/srv/x/";
    EXPECT_FALSE(AccountsModified());
    ASSERT_TRUE(AddAccount(record));
    EXPECT_TRUE(AccountsModified());

    const TUserData added = GetAccountByIndex(0);
    EXPECT_EQ(added.addr, "0.0.0.0");
    EXPECT_EQ(added.lastaccess, 0);
    EXPECT_EQ(added.started, 0);
    EXPECT_EQ(added.curr, "/srv/x/");
    EXPECT_EQ(added.pass, Stored("pw"));  // stored form, never the password

    // Out of range, a get returns a default record, a delete returns false and a set is ignored,
    // as the count and first name afterwards show.
    for (int32_t index : {-1, 1, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetAccountByIndex(index), TUserData{});
        EXPECT_FALSE(DeleteAccountByIndex(index));
        SetAccountByIndex(index, Account("intruder", "pw"));
    }
    EXPECT_EQ(AccountCount(), 1);
    EXPECT_EQ(GetAccountByIndex(0).user, "ann");

    // SetAccountByIndex takes every field as given, activity included.
    record.user = "anna";
    SetAccountByIndex(0, record);
    EXPECT_EQ(GetAccountByIndex(0), record);

    ASSERT_TRUE(AddAccount(Account("ben", "pw")));
    // Deleting index 0 shifts the next account down to index 0.
    EXPECT_TRUE(DeleteAccountByIndex(0));
    EXPECT_EQ(AccountCount(), 1);
    EXPECT_EQ(GetAccountByIndex(0).user, "ben");
}

TEST_F(AccountsTest, ActivityIsNotedOnlyForTheVerifiedAccount) {
    ASSERT_TRUE(AddAccount(Account("ann", "pw")));
    std::vector<std::string> rows;
    // Clears the modified flag so the checks below see only what noting activity does.
    FillAccountList(rows, false);
    EXPECT_FALSE(AccountsModified());

    // A wrong password changes nothing and leaves the flag clear.
    NoteAccountActivity("ann", "wrong", "10.0.0.9", "/x/", "/x");
    EXPECT_EQ(GetAccountByIndex(0).addr, "0.0.0.0");
    EXPECT_FALSE(AccountsModified());

    const TDateTime before = Now();
    NoteAccountActivity("ann", "pw", "10.0.0.1", "", "/Music/a.mp3");
    TUserData account = GetAccountByIndex(0);
    EXPECT_EQ(account.addr, "10.0.0.1");
    EXPECT_EQ(account.curr, "");
    EXPECT_EQ(account.action, "/Music/a.mp3");
    EXPECT_GE(account.lastaccess, before);
    EXPECT_TRUE(AccountsModified());

    NoteAccountActivity("ann", "pw", "", "/srv/Music/", "");  // empty values leave the fields alone
    account = GetAccountByIndex(0);
    EXPECT_EQ(account.addr, "10.0.0.1");
    EXPECT_EQ(account.curr, "/srv/Music/");
    EXPECT_EQ(account.action, "/Music/a.mp3");

    // Each FillAccountList clears the flag, so the final check sees only what TouchAccount does.
    FillAccountList(rows, true);
    account.lastaccess = 0;
    SetAccountByIndex(0, account);
    FillAccountList(rows, true);
    // A wrong password leaves lastaccess at 0.
    TouchAccount("ann", "wrong");
    EXPECT_EQ(GetAccountByIndex(0).lastaccess, 0);
    TouchAccount("ann", "pw");
    EXPECT_GE(GetAccountByIndex(0).lastaccess, before);
    EXPECT_FALSE(AccountsModified());  // touching is not a change the admin list shows
}

TEST_F(AccountsTest, FillAccountListShowsRowsOrNamesAndDashForUnseen) {
    TUserData seen = Account("bob", "pw");
    ASSERT_TRUE(AddAccount(Account("ann", "pw")));
    ASSERT_TRUE(AddAccount(seen));
    TDateTime when = 0;
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 14, 7, 9, 0, when));
    seen = GetAccountByIndex(1);
    seen.lastaccess = when;
    seen.addr = "192.168.0.7";
    SetAccountByIndex(1, seen);

    // The stale entry shows that the vector is replaced, not appended to.
    std::vector<std::string> rows = {"stale"};
    FillAccountList(rows, false);
    // Each row joins addr, nick, name and last access with "||" and ends in "||". An account never
    // seen shows "-" for its time.
    EXPECT_EQ(rows, (std::vector<std::string>{"0.0.0.0||ann nick||ann||-||",
                                              "192.168.0.7||bob nick||bob||" + DateTimeToText(when) + "||"}));
    EXPECT_FALSE(AccountsModified());

    // The order stays ann, bob, but the sort alone sets the modified flag.
    SortAccounts(2);
    EXPECT_TRUE(AccountsModified());
    FillAccountList(rows, true);
    EXPECT_EQ(rows, (std::vector<std::string>{"ann", "bob"}));
    EXPECT_FALSE(AccountsModified());
}

TEST_F(AccountsTest, SortByLastAccessPutsRecentFirstAndNeverSeenLast) {
    for (const char* name : {"never", "old", "recent"}) ASSERT_TRUE(AddAccount(Account(name, "pw")));
    // old gets the current time through real activity, recent a later time, and never keeps 0.
    NoteAccountActivity("old", "pw", "1.1.1.1", "", "");
    TUserData recent = GetAccountByIndex(2);
    recent.lastaccess = Now() + 1;
    SetAccountByIndex(2, recent);

    // Column 3 sorts by last access, newest first, with 0 last.
    SortAccounts(3);
    std::vector<std::string> names;
    FillAccountList(names, true);
    EXPECT_EQ(names, (std::vector<std::string>{"recent", "old", "never"}));
    SortAccounts(7);
    FillAccountList(names, true);
    EXPECT_EQ(names, (std::vector<std::string>{"recent", "old", "never"}));
    // The fill cleared the flag. The second SortAccounts(7) shows that a sort on any column sets
    // it again.
    EXPECT_FALSE(AccountsModified());
    SortAccounts(7);
    EXPECT_TRUE(AccountsModified());  // set for any column
}

TEST_F(AccountsTest, VirtualDirectoriesAndMappingNeedTheRightPassword) {
    ASSERT_TRUE(AddAccount(Account("ann", "pw", "Music=/srv/Music;Docs=/srv/Docs/;")));
    std::vector<std::string> dirs = {"stale"};
    // Entries come back split at ";" without the separator and replace the stale content. A wrong
    // password empties the vector.
    GetVirtualDirectories("ann", "pw", dirs);
    EXPECT_EQ(dirs, (std::vector<std::string>{"Music=/srv/Music", "Docs=/srv/Docs/"}));
    GetVirtualDirectories("ann", "bad", dirs);
    EXPECT_TRUE(dirs.empty());

    // Backslashes and an alias in another case still map, but the user name must match exactly, so
    // "Ann" fails.
    EXPECT_EQ(MapVirtualPath("ann", "pw", "\\docs\\a\\b.txt"), "/srv/Docs/a/b.txt");
    EXPECT_EQ(MapVirtualPath("ann", "bad", "/Music/a"), "");
    EXPECT_EQ(MapVirtualPath("Ann", "pw", "/Music/a"), "");
}

TEST_F(AccountsTest, RepeatedLookupsVerifyOnceAndAWrongPasswordStillFails) {
    ASSERT_TRUE(AddAccount(Account("ann", "right")));
    // VerifyRunCount counts real password checks. The test uses differences from this start value
    // because other tests also run checks.
    const int64_t start = VerifyRunCount();
    EXPECT_EQ(GetAccount("ann", "right").user, "ann");
    EXPECT_EQ(VerifyRunCount(), start + 1);
    for (int i = 0; i < 6; ++i) {
        NoteAccountActivity("ann", "right", "10.0.0.1", "", "/");
        EXPECT_EQ(IndexOfAccount("ann", "right"), 0);
    }
    EXPECT_EQ(VerifyRunCount(), start + 1);  // answered from memory

    // A different password is checked for real, never taken from what was remembered.
    EXPECT_EQ(IndexOfAccount("ann", "wrong"), -1);
    EXPECT_EQ(IndexOfAccount("ann", "righ"), -1);
    EXPECT_EQ(IndexOfAccount("ann", ""), -1);
    // Three different passwords cost three real checks: start+1 plus 3 gives start+4.
    EXPECT_EQ(VerifyRunCount(), start + 4);
    EXPECT_EQ(IndexOfAccount("ann", "right"), 0);
}

TEST_F(AccountsTest, ChangedStoredFormForgetsTheRememberedPassword) {
    ASSERT_TRUE(AddAccount(Account("ann", "old")));
    ASSERT_EQ(IndexOfAccount("ann", "old"), 0);

    TUserData changed = GetAccountByIndex(0);
    changed.pass = Stored("new");
    // A new stored form drops the remembered password, so "old" is checked against the new form
    // and fails.
    SetAccountByIndex(0, changed);
    EXPECT_EQ(IndexOfAccount("ann", "old"), -1);
    EXPECT_EQ(IndexOfAccount("ann", "new"), 0);

    // A stored form that comes back (the account deleted and added again) must be verified anew.
    ASSERT_TRUE(DeleteAccountByIndex(0));
    ASSERT_TRUE(AddAccount(Account("ann", "old")));
    const int64_t start = VerifyRunCount();
    EXPECT_EQ(IndexOfAccount("ann", "old"), 0);
    // Exactly one real check proves the earlier success of "old" was not reused.
    EXPECT_EQ(VerifyRunCount(), start + 1);
}

}  // namespace
}  // namespace qm
