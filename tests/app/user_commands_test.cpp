/*
 * Drives the user subcommands through RunServerProgram against a fresh temporary data folder and
 * checks their effect by loading the saved accounts file back through the accounts module. Run
 * prepends --data-dir, feeds the given text as standard input and keeps stdout and stderr for the
 * assertions. The tests cover the add, list, passwd and remove cycle, refusals that must leave the
 * stored list unchanged, a data folder held by a lock, and accounts files that cannot be read,
 * which must be neither replaced nor backed up.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/accounts.h"
#include "accounts/accounts_file.h"
#include "app/server_program.h"
#include "server/data_folder_lock.h"
#include "tests/support/temp_folder.h"

namespace qm {
namespace {

class TUserCommandTest : public ::testing::Test {
protected:
    // Share is created because --dir targets must be existing folders, as the "not a folder" row
    // shows; Data is left uncreated, and the first add still succeeds.
    void SetUp() override {
        ASSERT_FALSE(fTemp.Path().empty());
        Root = fTemp.Path() + "/";
        Data = Root + "data";
        Share = Root + "share";
        std::filesystem::create_directories(Share);
    }

    // Runs the program with --data-dir Data and the given arguments.
    int Run(std::vector<std::string> args, const std::string& input = "") {
        // --data-dir is placed before the subcommand, a position the parser accepts for global
        // options.
        args.insert(args.begin(), {"--data-dir", Data});
        std::istringstream in(input);
        std::ostringstream out, err;
        const int status = RunServerProgram(args, in, out, err);
        Out = out.str();
        Err = err.str();
        return status;
    }

    // Whether the saved accounts file lets name log in with password.
    bool CanLogIn(const std::string& name, const std::string& password) {
        // Init, Load and Done around each check make the global account table hold only what is on
        // disk now, not what an earlier check loaded; IndexOfAccount gives a negative index when
        // the name and password do not match.
        InitAccounts();
        LoadAccounts(Data + "/");
        const bool found = IndexOfAccount(name, password) >= 0;
        DoneAccounts();
        return found;
    }

    test::TTempFolder fTemp;
    std::string Root, Data, Share, Out, Err;
};

TEST_F(TUserCommandTest, AddListPasswdRemove) {
    // The password line "first pw\n" logs in as "first pw", so the trailing newline is not part of
    // the password.
    ASSERT_EQ(Run({"user", "add", "ann", "--password-stdin", "--nick", "Ann", "--dir", "music=" + Share, "--allow",
                   "upload,mkdir", "--speed", "4096"},
                  "first pw\n"),
              0)
        << Err;
    EXPECT_TRUE(CanLogIn("ann", "first pw"));

    ASSERT_EQ(Run({"user", "list"}), 0);
    // One tab-separated line per account: name, nick, each alias=path pair ended by ';', the
    // rights joined by commas, and the speed.
    EXPECT_EQ(Out, "ann\tAnn\tmusic=" + Share + ";\tupload,mkdir\t4096\n");

    // A generated password is printed once and is the one that works.
    ASSERT_EQ(Run({"user", "passwd", "ann"}), 0);
    const std::string prefix = "Password for ann: ";
    ASSERT_EQ(Out.compare(0, prefix.size(), prefix), 0) << Out;
    // Drops the prefix and the final newline; what remains is the generated password, which must
    // be 16 characters long.
    const std::string generated = Out.substr(prefix.size(), Out.size() - prefix.size() - 1);
    EXPECT_EQ(generated.size(), 16u);
    EXPECT_TRUE(CanLogIn("ann", generated));
    // The old password must stop working once passwd has run.
    EXPECT_FALSE(CanLogIn("ann", "first pw"));

    ASSERT_EQ(Run({"user", "remove", "ann"}), 0);
    ASSERT_EQ(Run({"user", "list"}), 0);
    // With no accounts left, list prints nothing at all, not even a header.
    EXPECT_EQ(Out, "");
}

TEST_F(TUserCommandTest, RefusalsChangeNothing) {
    // The account ann, with alias m and no nick, rights or speed, is the state every refusal below
    // must leave behind.
    ASSERT_EQ(Run({"user", "add", "ann", "--password-stdin", "--dir", "m=" + Share}, "pw\n"), 0);
    struct TRow {
        std::vector<std::string> args;
        std::string input;
        std::string reason;
    };
    // Refusals cover a duplicate name, the reserved name Anonymous, a leading space, an alias
    // holding ';' or left empty, a missing folder, an empty password line against no input at all,
    // and remove or passwd on an unknown account.
    const std::vector<TRow> rows = {
        {{"user", "add", "ann", "--password-stdin"}, "pw\n", "exists"},
        {{"user", "add", "Anonymous", "--password-stdin"}, "pw\n", "Anonymous"},
        {{"user", "add", " ann", "--password-stdin"}, "pw\n", "space"},
        {{"user", "add", "bob", "--password-stdin", "--dir", "m=" + Root + "missing"}, "pw\n", "not a folder"},
        {{"user", "add", "bob", "--password-stdin", "--dir", "a;b=" + Share}, "pw\n", "alias"},
        {{"user", "add", "bob", "--password-stdin", "--dir", "=" + Share}, "pw\n", "alias"},
        {{"user", "add", "bob", "--password-stdin"}, "\n", "empty"},
        {{"user", "add", "bob", "--password-stdin"}, "", "no password"},
        {{"user", "remove", "bob"}, "", "no account"},
        {{"user", "passwd", "bob", "--password-stdin"}, "pw\n", "no account"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.args[2] + " " + row.reason);
        EXPECT_EQ(Run(row.args, row.input), 1);
        EXPECT_NE(Err.find(row.reason), std::string::npos) << Err;
    }
    ASSERT_EQ(Run({"user", "list"}), 0);
    // An empty nick field, "-" for no rights and 0 for speed show the baseline account unchanged.
    EXPECT_EQ(Out, "ann\t\tm=" + Share + ";\t-\t0\n");
}

TEST_F(TUserCommandTest, LockedDataFolderIsRefused) {
    std::filesystem::create_directories(Data);
    // The lock held here plays the part of a running server on the same data folder.
    TDataFolderLock running;
    std::string error;
    ASSERT_TRUE(running.Acquire(Data, error)) << error;
    EXPECT_EQ(Run({"user", "add", "ann", "--password-stdin"}, "pw\n"), 1);
    EXPECT_NE(Err.find("in use by a running Quillmoor"), std::string::npos) << Err;
    // The refusal comes before anything is written, so no accounts file appears.
    EXPECT_FALSE(std::filesystem::exists(Data + "/" + kAccountsFileName));
    // After release the same folder works again, so the lock alone caused the refusal.
    running.Release();
    EXPECT_EQ(Run({"user", "list"}), 0);
}

TEST_F(TUserCommandTest, UnreadableAccountsFileIsNotReplaced) {
    // The command must fail rather than remove the folder and write a new file in its place.
    std::filesystem::create_directories(Data + "/" + kAccountsFileName);  // a folder where the file belongs
    EXPECT_EQ(Run({"user", "add", "ann", "--password-stdin"}, "pw\n"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Data + "/" + kAccountsFileName));
}

TEST_F(TUserCommandTest, AccountsFileThatFailsToReadIsNotReplaced) {
    // A file that is there but whose every read fails (as one owned by another user would).
    std::filesystem::create_directories(Data);
    const std::string list = Data + "/" + kAccountsFileName;
    // The symlink keeps the path present while every read through it fails, so the test can check
    // that the link is left in place and that no backup copy is written.
    std::filesystem::create_symlink("/proc/self/mem", list);
    EXPECT_EQ(Run({"user", "add", "ann", "--password-stdin"}, "pw\n"), 1);
    EXPECT_NE(Err.find("cannot read"), std::string::npos) << Err;
    EXPECT_TRUE(std::filesystem::is_symlink(list));
    EXPECT_FALSE(std::filesystem::exists(Data + "/" + kAccountsBackupName));
}

}  // namespace
}  // namespace qm
