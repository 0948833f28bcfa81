#include "accounts/account_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

TEST(CompareUtf16Order, OrdersByUtf16CodeUnits) {
    struct Row {
        std::string a, b;
        int sign;
    };
    const Row rows[] = {
        {"a", "b", -1},
        {"B", "a", -1},     // case-sensitive: upper case first
        {"ab", "abc", -1},  // a proper prefix first
        {"", "a", -1},
        {"same", "same", 0},
        {"z", "\xC3\xA4", -1},  // ASCII before U+00E4
        // U+1F600 is the surrogate pair D83D DE00 in UTF-16 and so sorts before U+FF21, although its code point
        // and its UTF-8 bytes are higher.
        {"\xF0\x9F\x98\x80", "\xEF\xBC\xA1", -1},
        {"\xED\x9F\xBF", "\xF0\x9F\x98\x80", -1},  // U+D7FF before the surrogates
        {"\xFF", "a", 1},                          // a stray byte counts as its own value
        {"\xED\xA0\x80", "\xEE", -1},              // an encoded surrogate is three stray bytes, not U+D800
        {"\xE0\x81\x81", "B", 1},                  // so is an overlong form, not "A"
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.a + " vs " + row.b);
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(CompareUtf16Order(row.a, row.b)), row.sign);
        EXPECT_EQ(sign(CompareUtf16Order(row.b, row.a)), -row.sign);
    }
}

std::vector<std::string> Users(const std::vector<TUserData>& list) {
    std::vector<std::string> names;
    for (const auto& account : list) names.push_back(account.user);
    return names;
}

TEST(SortUserList, LastAccessPutsMostRecentFirstAndUnseenLast) {
    std::vector<TUserData> list(4);
    list[0].user = "never";
    list[1].user = "old";
    list[1].lastaccess = 45000.25;
    list[2].user = "new";
    list[2].lastaccess = 45100.5;
    list[3].user = "mid";
    list[3].lastaccess = 45050.0;
    SortUserList(list, 3);
    EXPECT_EQ(Users(list), (std::vector<std::string>{"new", "mid", "old", "never"}));
}

TEST(SortUserList, TextColumnsAscendAndOtherColumnsChangeNothing) {
    std::vector<TUserData> list(3);
    list[0].user = "carol";
    list[0].addr = "10.0.0.2";
    list[0].nick = "Zed";
    list[1].user = "Bob";
    list[1].addr = "10.0.0.10";
    list[1].nick = "amy";
    list[2].user = "alice";
    list[2].addr = "10.0.0.1";
    list[2].nick = "Amy";

    struct Row {
        int column;
        std::vector<std::string> users;
    };
    const Row rows[] = {
        {0, {"alice", "Bob", "carol"}},  // "10.0.0.1" < "10.0.0.10" < "10.0.0.2": text order, not numeric
        {1, {"alice", "carol", "Bob"}},  // "Amy" < "Zed" < "amy"
        {2, {"Bob", "alice", "carol"}}, {4, {"carol", "Bob", "alice"}}, {-1, {"carol", "Bob", "alice"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.column);
        std::vector<TUserData> sorted = list;
        SortUserList(sorted, row.column);
        EXPECT_EQ(Users(sorted), row.users);
    }
}

TEST(SortUserList, EqualKeysEndInTheExchangeProcedureOrder) {
    // Equal keys end where the fixed exchanges leave them, which is not the order a stable sort gives.
    std::vector<TUserData> list(4);
    list[0].user = "b";
    list[0].nick = "first b";
    list[1].user = "a";
    list[1].nick = "first a";
    list[2].user = "b";
    list[2].nick = "second b";
    list[3].user = "a";
    list[3].nick = "second a";
    SortUserList(list, 2);
    std::vector<std::string> nicks;
    for (const auto& account : list) nicks.push_back(account.nick);
    // Traced by hand: i=0: j=3 swaps (b>a) -> a2 a1 b2 b1; j=2,1 no swap. i=1: j=3 no, j=2 no. i=2: j=3 no.
    EXPECT_EQ(nicks, (std::vector<std::string>{"second a", "first a", "second b", "first b"}));
}

}  // namespace
}  // namespace qm
