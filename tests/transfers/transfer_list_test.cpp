/*
 * Checks the transfer list, which keeps one progress entry per stream id, and TickDiff for 32-bit
 * tick counters that wrap. The list draws stream ids from a function given at construction:
 * Scripted feeds fixed ids so NewStreamId's skipping of listed ids can be traced, while a default
 * list seeded through Seed uses its own generator. Update adds or refreshes entries, and Snapshot
 * renders them as text lines.
 */
#include "transfers/transfer_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "transfers/clock.h"

namespace qm {
namespace {

// Hands out the given ids in turn, then repeats the last one.
Tcustomtransferlist::TIdDraw Scripted(std::vector<int32_t> ids) {
    // The position is held through a shared_ptr because the lambda is not mutable, so it can still
    // advance, and every copy of the callable shares the one position.
    auto next = std::make_shared<size_t>(0);
    return [ids = std::move(ids), next]() {
        // Clamping to the last index repeats the final id once the script runs out, so at least
        // one id must be given.
        const int32_t id = ids[std::min(*next, ids.size() - 1)];
        ++*next;
        return id;
    };
}

TEST(TickDiff, CountsAcrossOneWrap) {
    // When now is below start the counter wrapped: {0xFFFFFFC0, 68} gives (4,294,967,295 -
    // 4,294,967,232) + 68 = 63 + 68 = 131, and {UINT32_MAX, 0} gives 0 + 0 = 0.
    struct Row {
        uint32_t start, now, expected;
    } rows[] = {
        {1000, 1000, 0},
        {1000, 4500, 3500},
        {0, UINT32_MAX, UINT32_MAX},
        // After a wrap: (4,294,967,295 - start) + now.
        {0xFFFFFFC0u, 68, 131},
        {UINT32_MAX, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start << " -> " << row.now);
        EXPECT_EQ(TickDiff(row.start, row.now), row.expected);
    }
}

TEST(NewStreamId, SkipsIdsOfListedEntriesOnly) {
    // Draws 5, 9 and 5 are refused because the Updates below list ids 5 and 9, so the fourth draw,
    // 7, is returned.
    Tcustomtransferlist list(Scripted({5, 9, 5, 7, 9}));
    list.Update("ann", "/a", 0, 5, 10, 1);
    list.Update("bob", "/b", 0, 9, 10, 1);
    EXPECT_EQ(list.NewStreamId(), 7);
    // 7 is not listed until its stream reads or writes, so it may be drawn again.
    Tcustomtransferlist again(Scripted({7}));
    EXPECT_EQ(again.NewStreamId(), 7);
    EXPECT_EQ(again.NewStreamId(), 7);
}

TEST(NewStreamId, FailedDrawGivesZero) {
    // A draw that throws is caught and reported as id 0.
    Tcustomtransferlist list([]() -> int32_t { throw std::runtime_error("no randomness"); });
    EXPECT_EQ(list.NewStreamId(), 0);
}

TEST(NewStreamId, OwnGeneratorStaysInRange) {
    Tcustomtransferlist list;
    list.Seed(12345);
    bool above16Bits = false;
    for (int i = 0; i < 500; ++i) {
        const int32_t id = list.NewStreamId();
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 99'999'999);
        // At least one id above 65,535 shows the range is wider than 16 bits.
        above16Bits |= id > 0xFFFF;
    }
    EXPECT_TRUE(above16Bits);
}

TEST(TransferList, UpdatesInPlaceAndRemovesKeepingOrder) {
    Tcustomtransferlist list;
    // Arguments are user, file, elapsed, id, size and pos.
    list.Update("ann", "/a", 10, 1, 100, 10);
    list.Update("bob", "/b", 20, 2, 200, 20);
    list.Update("cat", "/c", 30, 3, 300, 30);
    // Id 1 is already listed, so ann's entry is refreshed in place: elapsed, size and pos change
    // while user and file stay as first given.
    list.Update("someone else", "/elsewhere", 15, 1, 150, 50);

    std::vector<Tcustomtransferdata> entries = list.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].username, "ann");
    EXPECT_EQ(entries[0].filename, "/a");
    EXPECT_EQ(entries[0].size, 150);
    EXPECT_EQ(entries[0].pos, 50);
    EXPECT_EQ(entries[0].elapsed, 15);

    EXPECT_TRUE(list.Remove(2));
    EXPECT_FALSE(list.Remove(2));
    entries = list.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 1);
    EXPECT_EQ(entries[1].id, 3);
    // Removing id 2 shifts id 3 from index 2 to 1; an id that is not listed gives -1.
    EXPECT_EQ(list.IndexOf(3), 1);
    EXPECT_EQ(list.IndexOf(2), -1);
}

TEST(TransferList, SnapshotRowsShowAverageSpeed) {
    // Each line is user, file, pos, size and speed, each followed by the separator, with
    // 1024-based units; speed is pos per elapsed milliseconds scaled to seconds: 1,572,864 bytes
    // in 3000 ms is 524,288 B/s, shown as 512.00 KB/s, and 1000 bytes in 1500 ms truncates to 666.
    // Zero elapsed or zero pos shows 0.
    struct Row {
        int32_t elapsed;
        int64_t pos, size;
        const char* expected;
    } rows[] = {
        {3000, 1572864, 2000000, "bob||/srv/a.bin||1.50 MB||1.91 MB||512.00 KB/s||"},
        {0, 1572864, 2000000, "bob||/srv/a.bin||1.50 MB||1.91 MB||0 Byte(s)/s||"},
        {3000, 0, 2000000, "bob||/srv/a.bin||0 Byte(s)||1.91 MB||0 Byte(s)/s||"},
        {1500, 1000, 1000, "bob||/srv/a.bin||1000 Byte(s)||1000 Byte(s)||666 Byte(s)/s||"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        Tcustomtransferlist list;
        list.Update("bob", "/srv/a.bin", row.elapsed, 42, row.size, row.pos);
        // The leftover line shows Snapshot replaces the vector's contents rather than appending to
        // them.
        std::vector<std::string> lines = {"left over"};
        list.Snapshot(lines, "||");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], row.expected);
    }
}

TEST(TransferList, SnapshotOfEmptyListClearsLines) {
    Tcustomtransferlist list;
    list.Update("ann", "/a", 10, 1, 100, 10);
    list.Remove(1);
    std::vector<std::string> lines = {"stale"};
    list.Snapshot(lines, "||");
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace qm
