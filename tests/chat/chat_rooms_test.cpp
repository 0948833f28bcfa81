/*
 * Tests the chat room module's global store through its free functions: rooms, their member lists
 * and message lines, the case-insensitive active-user set, the updated flag, and saving and
 * loading the INI-style rooms file. Each test starts with ChatInit and a clock installed through
 * SetChatClock that returns fNow, so message stamps are whatever the test puts in fNow; TearDown
 * calls ChatDone and removes the clock. Files go into a temporary folder of their own, written by
 * SaveChatRooms or by hand, and are read back with TIniFile or by reloading after ChatDone and
 * ChatInit.
 */
#include "chat/chat_rooms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ini/ini_file.h"
#include "tests/support/temp_folder.h"
#include "util/date_time.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using TList = std::vector<std::string>;

// A data folder of its own and a clock that stands still until the test moves it.
class ChatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(TryEncodeDateTime(2014, 1, 2, 19, 30, 5, 0, fNow));
        // The lambda captures this, so later assignments to fNow reach the module without
        // installing the clock again.
        SetChatClock([this] { return fNow; });
        ChatInit();
    }
    void TearDown() override {
        ChatDone();
        // The lambda points into this fixture, so it is replaced by an empty function before the
        // fixture is destroyed.
        SetChatClock({});
    }

    std::string Folder() const { return fFolder.string(); }
    fs::path FilePath() const { return fFolder / kChatRoomsFileName; }
    void WriteChatFile(const std::string& text) const { test::WriteBytes(FilePath(), text); }
    std::string ReadChatFile() const { return test::ReadBytes(FilePath()); }
    // Each row is the name, the separator, the member count, the separator and a last field that
    // is empty in every test here, as in "Family||2||".
    static TList Snapshot() {
        TList rows;
        ChatRoomsSnapshot(rows, "||");
        return rows;
    }
    static TList Users(const std::string& room) {
        // Users and Messages start from a "stale" entry, so the tests also prove that each call
        // clears its output list, even for an unknown room.
        TList users{"stale"};
        ChatUsersGet(room, users);
        return users;
    }
    static TList Messages(const std::string& room) {
        TList lines{"stale"};
        GetChatMessages(room, lines);
        return lines;
    }

    TDateTime fNow = 0;
    test::TTempFolder fTemp;
    const fs::path fFolder = fTemp.Path();
};

TEST_F(ChatTest, RoomNamesDifferingOnlyInCaseAreDifferentRooms) {
    // Adding, setting members and removing all match names case-sensitively; only the exact
    // duplicate "Family" is refused.
    EXPECT_TRUE(AddChatRoom("Family"));
    EXPECT_TRUE(AddChatRoom("family"));
    EXPECT_FALSE(AddChatRoom("Family"));
    EXPECT_TRUE(ChatUsersSet("family", {"anna", "ben"}));
    EXPECT_FALSE(ChatUsersSet("FAMILY", {"carl"}));

    EXPECT_EQ(Users("Family"), TList{});
    EXPECT_EQ(Users("family"), (TList{"anna", "ben"}));
    // Snapshot rows come in the order the rooms were added.
    EXPECT_EQ(Snapshot(), (TList{"Family||0||", "family||2||"}));

    EXPECT_FALSE(RemoveChatRoom("FAMILY"));
    EXPECT_TRUE(RemoveChatRoom("Family"));
    EXPECT_EQ(Snapshot(), (TList{"family||2||"}));
}

TEST_F(ChatTest, RemovingARoomKeepsTheOrderOfTheOthers) {
    for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(AddChatRoom(name));
    // An empty name is accepted and listed like any other room.
    EXPECT_TRUE(AddChatRoom(""));
    ASSERT_TRUE(RemoveChatRoom("b"));
    TList rows;
    ChatRoomsSnapshot(rows, "|");
    // Removing "b" moves the later rooms up without reordering them; the last row belongs to the
    // empty-named room.
    EXPECT_EQ(rows, (TList{"a|0|", "c|0|", "d|0|", "|0|"}));
}

TEST_F(ChatTest, UnknownRoomsAreRefusedAndGiveEmptyLists) {
    ASSERT_TRUE(AddChatRoom("Family"));
    // Clears the flag left by ChatInit and the add, so the final check sees only the failed calls.
    TakeChatRoomsUpdated();
    TList users{"stale"};
    EXPECT_FALSE(ChatUsersGet("Nobody", users));
    EXPECT_EQ(users, TList{});
    EXPECT_EQ(Messages("Nobody"), TList{});
    EXPECT_FALSE(ChatUsersSet("Nobody", {"anna"}));
    EXPECT_FALSE(AddChatMessage("Nobody", "admin", "hi", "| "));
    EXPECT_FALSE(RemoveChatRoom("Nobody"));
    EXPECT_FALSE(TakeChatRoomsUpdated()) << "failed operations change nothing";
}

TEST_F(ChatTest, UpdatedFlagTellsOfChangesAndMemberReads) {
    // ChatInit leaves the flag set; TakeChatRoomsUpdated returns it and clears it.
    EXPECT_TRUE(TakeChatRoomsUpdated()) << "set by ChatInit";
    EXPECT_FALSE(TakeChatRoomsUpdated()) << "taking clears it";

    struct Row {
        const char* name;
        std::function<void()> step;
        bool updated;
    };
    // The steps run in order on one room, each followed by a take. Reading members counts as an
    // update, while adding or reading messages, snapshots and active users do not.
    const Row rows[] = {
        {"add room", [] { AddChatRoom("r"); }, true},
        {"set members", [] { ChatUsersSet("r", {"anna"}); }, true},
        {"read members", [] { Users("r"); }, true},
        {"add message", [] { AddChatMessage("r", "admin", "hi", "| "); }, false},
        {"read messages", [] { Messages("r"); }, false},
        {"snapshot", [] { Snapshot(); }, false},
        {"active user", [] { AddActiveChatUser("anna"); }, false},
        {"remove room", [] { RemoveChatRoom("r"); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.step();
        EXPECT_EQ(TakeChatRoomsUpdated(), row.updated);
    }
}

TEST_F(ChatTest, ActiveUsersAreComparedIgnoringCase) {
    AddActiveChatUser("anna");
    AddActiveChatUser("Anna");
    // "Åsa" and "ÅSA" differ outside ASCII, so the case folding must also cover non-ASCII letters.
    AddActiveChatUser("Åsa");
    AddActiveChatUser("ÅSA");
    EXPECT_TRUE(IsActiveChatUser("ANNA"));
    EXPECT_TRUE(IsActiveChatUser("åsa"));
    // "ann" is only a prefix of "anna" and must not match.
    EXPECT_FALSE(IsActiveChatUser("ann"));
    EXPECT_FALSE(IsActiveChatUser(""));

    RemoveActiveChatUser("ANNA");
    EXPECT_FALSE(IsActiveChatUser("anna")) << "the only entry was removed";
    RemoveActiveChatUser("nobody");
    EXPECT_TRUE(IsActiveChatUser("Åsa"));
    RemoveActiveChatUser("åSA");
    EXPECT_FALSE(IsActiveChatUser("Åsa"));
}

TEST_F(ChatTest, MessageLineHoldsTimeSenderAndText) {
    ASSERT_TRUE(AddChatRoom("r"));
    // A line is date, space, time, then the separator after the time, the sender and the text,
    // with the separator given by each call.
    const TDateTime evening = fNow;
    ASSERT_TRUE(AddChatMessage("r", "admin", "hello there", "| "));
    TDateTime midnight = 0;
    ASSERT_TRUE(TryEncodeDate(2014, 1, 3, midnight));
    // Moving fNow changes the stamp of the next message only; the evening line keeps its time.
    fNow = midnight;
    ASSERT_TRUE(AddChatMessage("r", "anna", "", "| "));
    // The time shows even at midnight.
    EXPECT_EQ(Messages("r"), (TList{DateToText(evening) + " " + TimeToText(evening) + "| admin| hello there| ",
                                    DateToText(midnight) + " " + TimeToText(midnight) + "| anna| | "}));
}

TEST_F(ChatTest, AddingToAFullRoomDropsTheOldestLinesDownTo512) {
    ASSERT_TRUE(AddChatRoom("r"));
    // 513 lines fit without trimming, so the cap is only applied when a line is added to a room
    // that already holds 513.
    for (int i = 1; i <= 513; ++i) ASSERT_TRUE(AddChatMessage("r", "admin", std::to_string(i), "|"));
    TList lines = Messages("r");
    ASSERT_EQ(lines.size(), 513u);
    EXPECT_NE(lines.front().find("|admin|1|"), std::string::npos);

    // The 514th add trims to 512 lines and then appends, so the count stays at 513 and only line
    // "1" is dropped.
    ASSERT_TRUE(AddChatMessage("r", "admin", "514", "|"));
    lines = Messages("r");
    ASSERT_EQ(lines.size(), 513u);
    EXPECT_NE(lines.front().find("|admin|2|"), std::string::npos);
    EXPECT_NE(lines.back().find("|admin|514|"), std::string::npos);
}

TEST_F(ChatTest, AddingToAnOverfullRoomFromTheFileTrimsItFirst) {
    std::string file = "[common]\ncount=1\n[room0]\nname=big\nusers=0\nmessages=600\n";
    for (int k = 0; k < 600; ++k) file += "message" + std::to_string(k) + "=line " + std::to_string(k) + "\n";
    WriteChatFile(file);
    // Loading does not trim, so all 600 lines from the file stay until the next add.
    LoadChatRooms(Folder());
    ASSERT_EQ(Messages("big").size(), 600u);
    ASSERT_TRUE(AddChatMessage("big", "admin", "new", "| "));
    const TList lines = Messages("big");
    ASSERT_EQ(lines.size(), 513u);
    EXPECT_EQ(lines.front(), "line 88");
    EXPECT_NE(lines.back().find("| admin| new| "), std::string::npos);
}

TEST_F(ChatTest, SavedRoomsLoadBackAsTheyWere) {
    fNow = 41641.5;  // 2 January 2014, noon
    ASSERT_TRUE(AddChatRoom("Family"));
    ASSERT_TRUE(ChatUsersSet("Family", {"anna", "ben"}));
    // TDateTime counts days, so 1/24 moves the clock one hour on.
    fNow += 1.0 / 24;
    ASSERT_TRUE(AddChatRoom("Work room"));
    // Duplicates and non-ASCII names are stored as given.
    ASSERT_TRUE(ChatUsersSet("Work room", {"Åsa", "carl", "carl"}));
    ASSERT_TRUE(AddChatMessage("Work room", "admin", "first", "|"));
    // A 3000-character message checks that long values survive saving and loading.
    ASSERT_TRUE(AddChatMessage("Work room", "carl", std::string(3000, 'x'), "|"));
    ASSERT_TRUE(AddChatRoom("Empty"));
    ASSERT_TRUE(SaveChatRooms(Folder()));

    // The documented layout of the first room.
    const TIniFile ini(FilePath().string());
    // The file has a [common] section with count, then one [roomN] section per room with name,
    // subject, created, users with userK, and messages with messageK.
    EXPECT_EQ(ini.ReadInteger("common", "count", -1), 3);
    EXPECT_EQ(ini.ReadString("room0", "name", "?"), "Family");
    EXPECT_TRUE(ini.ValueExists("room0", "subject"));
    EXPECT_EQ(ini.ReadString("room0", "created", ""), DateTimeToText(41641.5));
    EXPECT_EQ(ini.ReadInteger("room0", "users", -1), 2);
    EXPECT_EQ(ini.ReadString("room0", "user0", ""), "anna");
    EXPECT_EQ(ini.ReadString("room0", "user1", ""), "ben");
    EXPECT_EQ(ini.ReadInteger("room0", "messages", -1), 0);

    const TList workMessages = Messages("Work room");
    // ChatDone and ChatInit empty the store, so only LoadChatRooms can bring the rooms back.
    ChatDone();
    ChatInit();
    LoadChatRooms(Folder());
    EXPECT_EQ(Snapshot(), (TList{"Family||2||", "Work room||3||", "Empty||0||"}));
    EXPECT_EQ(Users("Work room"), (TList{"Åsa", "carl", "carl"}));
    const TList loaded = Messages("Work room");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], workMessages[0]);
    EXPECT_EQ(loaded[1], workMessages[1]);
}

TEST_F(ChatTest, SavingErasesNothingAndTheCountsGovernLoading) {
    // A hand comment and a foreign section must survive saves, so saving updates the file's keys
    // rather than writing it anew.
    WriteChatFile("; kept by hand\n[other]\nkey=value\n");
    ASSERT_TRUE(AddChatRoom("a"));
    ASSERT_TRUE(AddChatRoom("b"));
    ASSERT_TRUE(ChatUsersSet("a", {"u0", "u1", "u2"}));
    ASSERT_TRUE(AddChatMessage("a", "admin", "m0", "|"));
    ASSERT_TRUE(AddChatMessage("a", "admin", "m1", "|"));
    ASSERT_TRUE(SaveChatRooms(Folder()));

    ASSERT_TRUE(RemoveChatRoom("b"));
    ASSERT_TRUE(ChatUsersSet("a", {"v0"}));
    // The second save has one room and one member; it rewrites the counts and current entries and
    // leaves the older keys.
    ASSERT_TRUE(SaveChatRooms(Folder()));

    const TIniFile ini(FilePath().string());
    EXPECT_EQ(ini.ReadInteger("common", "count", -1), 1);
    EXPECT_EQ(ini.ReadString("room1", "name", ""), "b") << "the removed room's section stays";
    EXPECT_EQ(ini.ReadInteger("room0", "users", -1), 1);
    EXPECT_EQ(ini.ReadString("room0", "user0", ""), "v0");
    EXPECT_EQ(ini.ReadString("room0", "user2", ""), "u2") << "members beyond the count stay";
    EXPECT_EQ(ini.ReadString("other", "key", ""), "value");
    EXPECT_NE(ReadChatFile().find("; kept by hand"), std::string::npos);

    ChatDone();
    ChatInit();
    LoadChatRooms(Folder());
    // Loading reads only as many rooms and members as the counts say, so the leftover room1 and
    // user1 and user2 are ignored.
    EXPECT_EQ(Snapshot(), (TList{"a||1||"}));
    EXPECT_EQ(Users("a"), (TList{"v0"}));
    EXPECT_EQ(Messages("a").size(), 2u);
}

TEST_F(ChatTest, BadFileContentGivesDefaults) {
    // The damaged file claims four rooms but has three sections, a non-numeric and a negative
    // count, a member left out, a blank creation time and a quoted subject with spaces.
    WriteChatFile(
        "[common]\ncount=4\n"
        "[room0]\nname=counts gone wrong\ncreated=yesterday\nusers=abc\nmessages=-3\nmessage0=ignored\n"
        "[room1]\nname=holes\nsubject=  \"Quoted subject\"  \ncreated=\nusers=3\nuser0=anna\nuser2=carl\n"
        "[room2]\nname=negative\nusers=-1\nuser0=ghost\n");
    LoadChatRooms(Folder());
    // Bad counts read as 0, the missing member of "holes" comes back as "", and room3, which has
    // no section, becomes a room with an empty name.
    EXPECT_EQ(Snapshot(), (TList{"counts gone wrong||0||", "holes||3||", "negative||0||", "||0||"}));
    EXPECT_EQ(Messages("counts gone wrong"), TList{});
    EXPECT_EQ(Users("holes"), (TList{"anna", "", "carl"}));

    // Subject and creation time are not offered by the operations; the saved file shows them.
    ASSERT_TRUE(SaveChatRooms(Folder()));
    const TIniFile ini(FilePath().string());
    // The subject is expected back without its surrounding spaces and quotes.
    EXPECT_EQ(ini.ReadString("room1", "subject", ""), "Quoted subject");
    // An unreadable creation time becomes the date-time 0.
    EXPECT_EQ(ini.ReadString("room0", "created", ""), DateTimeToText(0));
    EXPECT_EQ(ini.ReadString("room3", "name", "?"), "");
}

TEST_F(ChatTest, NegativeOrMissingRoomCountGivesNoRooms) {
    for (const char* file : {"[common]\ncount=-2\n[room0]\nname=x\n", "[room0]\nname=x\n", "[common]\ncount=many\n"}) {
        SCOPED_TRACE(file);
        // "before" is added each time, so every file must also remove rooms that existed before
        // loading.
        ASSERT_TRUE(AddChatRoom("before"));
        WriteChatFile(file);
        LoadChatRooms(Folder());
        EXPECT_EQ(Snapshot(), TList{});
    }
    fs::remove(FilePath());
    // With the file removed, loading still replaces the existing rooms with none.
    ASSERT_TRUE(AddChatRoom("before"));
    LoadChatRooms(Folder());
    EXPECT_EQ(Snapshot(), TList{}) << "a missing file reads as no rooms";
}

TEST_F(ChatTest, AbsurdCountsInADamagedFileLoadWhatItHolds) {
    // Counts near the top of the integer range must neither exhaust memory nor hang the start-up.
    WriteChatFile(
        "[common]\ncount=2147483647\n"
        "[room0]\nname=first\nusers=2147483647\nuser0=anna\nmessages=2147483647\nmessage0=hello\n"
        "[room1]\nname=second\nusers=1\nuser0=ben\n");
    // The test asks only that the entries present come first and read back correctly, leaving open
    // how many empty ones follow.
    LoadChatRooms(Folder());
    TList rows = Snapshot();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1], "second||1||");
    EXPECT_EQ(Users("second"), TList{"ben"});
    const TList users = Users("first");
    ASSERT_FALSE(users.empty());
    EXPECT_EQ(users.front(), "anna");
    const TList messages = Messages("first");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "hello");
}

TEST_F(ChatTest, FailedSaveReportsFalseAndLeavesNoFile) {
    ASSERT_TRUE(AddChatRoom("a"));
    // Saving into a folder that does not exist fails and does not create it.
    EXPECT_FALSE(SaveChatRooms((fFolder / "missing").string()));
    EXPECT_FALSE(fs::exists(fFolder / "missing"));
    // A folder at the file's path makes the save fail, and the folder is left as it was.
    fs::create_directories(FilePath());  // a folder where the file should be
    EXPECT_FALSE(SaveChatRooms(Folder()));
    EXPECT_TRUE(fs::is_directory(FilePath()));
}

}  // namespace
}  // namespace qm
