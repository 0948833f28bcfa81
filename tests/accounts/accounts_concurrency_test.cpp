#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "accounts/accounts.h"
#include "log/log_list.h"
#include "tests/accounts/accounts_fixture.h"

namespace qm {
namespace {

// Request threads look accounts up, note activity and log while the admin side adds and deletes accounts, so the
// list under them keeps changing length and order. Run under the sanitizers this catches unguarded access and
// references kept into the list across a released lock.
TEST_F(AccountsTest, RequestThreadsRunWhileAccountsAreAddedAndDeleted) {
    InitLogList();
    ASSERT_TRUE(AddAccount(Account("stable", "pw", "Share=/srv/share;")));
    const std::string tempStored = Stored("temp");
    // Warm the remembered password so that readers do not all start with an argon2 run.
    ASSERT_EQ(IndexOfAccount("stable", "pw"), 0);

    constexpr int kReaders = 4;
    constexpr int kRounds = 200;
    std::atomic<int> failures{0};
    std::atomic<bool> writerDone{false};

    std::vector<std::thread> threads;
    for (int t = 0; t < kReaders; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const TUserData account = GetAccount("stable", "pw");
                if (account.user != "stable" || account.pass != "pw") ++failures;
                const std::string ip = "10.0.0." + std::to_string(t);
                NoteAccountActivity("stable", "pw", ip, "", "/Share/" + std::to_string(round));
                if (MapVirtualPath("stable", "pw", "/Share/a") != "/srv/share/a") ++failures;
                AddLogLine(ip + ", stable> round " + std::to_string(round));
                std::vector<std::string> rows;
                if (t == 0) FillAccountList(rows, false);
            }
        });
    }
    threads.emplace_back([&] {
        for (int round = 0; round < kRounds; ++round) {
            TUserData temp;
            temp.user = "temp" + std::to_string(round % 3);
            temp.pass = tempStored;
            AddAccount(temp);
            if (round % 5 == 0) SortAccounts(round % 4);
            if (round % 2 == 1) continue;
            // Only this thread changes the list, so the index found here still holds at the delete.
            std::vector<std::string> names;
            FillAccountList(names, true);
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] != "stable") {
                    DeleteAccountByIndex(static_cast<int32_t>(i));
                    break;
                }
            }
        }
        writerDone = true;
    });
    for (auto& thread : threads) thread.join();

    EXPECT_TRUE(writerDone);
    EXPECT_EQ(failures.load(), 0);
    const int32_t index = IndexOfAccount("stable", "pw");
    ASSERT_GE(index, 0);
    EXPECT_EQ(GetAccountByIndex(index).action.rfind("/Share/", 0), 0u);
    EXPECT_LE(AccountCount(), 4);

    std::string text;
    TDateTime time = 0;
    int lines = 0;
    while (TakeLogLine(text, time)) ++lines;
    EXPECT_EQ(lines, Tftploglist::kCapacity);
    DoneLogList();
}

}  // namespace
}  // namespace qm
