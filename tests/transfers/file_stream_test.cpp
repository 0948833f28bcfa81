/*
 * Tests tcustomfilestream, a file stream that paces reads and writes to a bytes-per-second limit
 * through a TClock and lists each transfer in the global TransferList. TFakeClock makes the pacing
 * exact: each case checks the sleeps the stream asked for, the bytes moved, and the list entry's
 * position and size. The fixture sets up the list and a temporary folder for each test and tears
 * both down. TRecordingSink stands in for a socket for ReadInto.
 */
#include "transfers/file_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/transfers/fake_clock.h"
#include "transfers/transfer_list.h"

namespace qm {
namespace {

class FileStreamTest : public testing::Test {
  protected:
    // The list is set up first so every stream made in the test registers with a fresh one. The
    // streams are locals of each test body, so they are gone before TearDown ends the list.
    void SetUp() override {
        TransferListInit();
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/streamXXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
    }

    void TearDown() override {
        TransferListDone();
        std::filesystem::remove_all(fFolder);
    }

    std::string MakeFile(const std::string& name, size_t size) {
        const std::string path = fFolder + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }

    // Reads the stream to its end in chunks; returns the bytes read.
    static int64_t Drain(tcustomfilestream& stream, int64_t chunk) {
        std::vector<char> buffer(static_cast<size_t>(chunk));
        int64_t total = 0;
        // The 10000-round cap keeps a stream that never reports its end from looping forever. A
        // read returning 0 or less ends the drain.
        for (int i = 0; i < 10000; ++i) {
            const int64_t n = stream.Read(buffer.data(), chunk);
            if (n <= 0) break;
            total += n;
        }
        return total;
    }

    std::string fFolder;
};

// Each chunk sleeps for its own share, bytes × 1000 / limit ms rounded up, minus the time the read
// itself took by the clock. So 32768 B at 10000 B/s is 3276.8, giving 3277, and 65536 B at 200000
// B/s gives 328. With 30 ms per clock reading, 100 B at 1000 B/s sleeps 100 − 30 = 70. With 150 ms
// the read outlasts its share and sleeps nothing. A zero or negative limit never sleeps.
TEST_F(FileStreamTest, PacesEachReadByItself) {
    struct Row {
        const char* name;
        int32_t limit;
        size_t fileSize;
        int64_t chunk;
        uint32_t step;  // ms every clock reading takes
        std::vector<uint32_t> sleeps;
    } rows[] = {
        {"one chunk at 10,000 B/s, its share rounded up", 10000, 32768, 32768, 0, {3277}},
        {"64 KiB pieces at 200,000 B/s", 200000, 3 * 65536, 65536, 0, {328, 328, 328}},
        {"no limit", 0, 32768, 4096, 0, {}},
        {"negative limit", -5, 32768, 4096, 0, {}},
        {"last short chunk, no sleep at the end", 1000, 250, 100, 0, {100, 100, 50}},
        {"the read's own time counts", 1000, 100, 100, 30, {70}},
        {"a slow read sleeps nothing", 1000, 250, 100, 150, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = MakeFile("paced.bin", row.fileSize);
        TFakeClock clock(1000, row.step);
        // Create takes the user name, path, mode bits, file rights, limit and clock, and returns
        // null when the file cannot be opened.
        auto stream = tcustomfilestream::Create("ann", path, kFileOpenRead | kFileShareDenyNone, 0, row.limit, clock);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(Drain(*stream, row.chunk), static_cast<int64_t>(row.fileSize));
        EXPECT_EQ(clock.Sleeps(), row.sleeps);

        // Unlimited or not, the transfer is listed with its progress.
        const std::vector<Tcustomtransferdata> entries = TransferList.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].id, stream->Id());
        EXPECT_EQ(entries[0].username, "ann");
        EXPECT_EQ(entries[0].filename, path);
        EXPECT_EQ(entries[0].pos, static_cast<int64_t>(row.fileSize));
        EXPECT_EQ(entries[0].size, static_cast<int64_t>(row.fileSize));
        // Destroying the stream removes its entry from the list.
        stream.reset();
        EXPECT_TRUE(TransferList.Entries().empty());
    }
}

// Moves bytes by reading the file itself, as sendfile would, up to a budget
// (a client that leaves); notes each call and what the transfer list showed.
class TRecordingSink final : public TFileSink {
  public:
    TRecordingSink(TFakeClock& clock, uint32_t msPerCall, int64_t budget)
        : fClock(clock), fMsPerCall(msPerCall), fBudget(budget) {}

    // The offset and the listed position are recorded before anything moves, so fListed shows what
    // the list held as each chunk began.
    int64_t MoveFromFile(int fd, int64_t offset, int64_t count) override {
        fOffsets.push_back(offset);
        const std::vector<Tcustomtransferdata> entries = TransferList.Entries();
        fListed.push_back(entries.empty() ? -1 : entries[0].pos);
        // The budget caps each piece. Once it is spent the piece is empty and the call returns 0,
        // as a departed client would.
        std::string piece(static_cast<size_t>(std::min(count, fBudget)), '\0');
        const ssize_t n = ::pread(fd, piece.data(), piece.size(), offset);
        if (n < 0) return 0;
        fMoved.append(piece, 0, static_cast<size_t>(n));
        fBudget -= n;
        // Sending time is added only after the bytes move. The slow-client row shows it does not
        // shorten the next chunk's sleep, which stays 100, 100, 50.
        fClock.Advance(fMsPerCall);
        return n;
    }

    TFakeClock& fClock;
    uint32_t fMsPerCall;
    int64_t fBudget;
    std::string fMoved;
    std::vector<int64_t> fOffsets;
    std::vector<int64_t> fListed;  // the entry's pos at each call; -1 before it is listed
    std::vector<int64_t> fSleptBefore;  // bytes moved when each pacing sleep began
};

// ReadInto hands the sink up to 100 bytes per call from the stream's position. Its result is what
// the sink moved, and the position, bytes read and list entry all advance by that amount.
TEST_F(FileStreamTest, ReadIntoIsPacedCountedAndListedPerChunkLikeRead) {
    const std::string path = fFolder + "/direct.bin";
    std::string content;
    for (int i = 0; i < 250; ++i) content += static_cast<char>('a' + i % 26);
    std::ofstream(path, std::ios::binary) << content;

    struct Row {
        const char* name;
        uint32_t msPerCall;  // sending, which is not the call's own time (as after a Read)
        int64_t budget;      // bytes the client takes before it leaves
        std::vector<uint32_t> sleeps;
        std::vector<int64_t> results;
    } rows[] = {
        {"whole file", 0, 1000, {100, 100, 50}, {100, 100, 50, 0}},
        {"slow client", 30, 1000, {100, 100, 50}, {100, 100, 50, 0}},
        {"client leaves after 150 bytes", 0, 150, {100, 100}, {100, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TFakeClock clock;
        auto stream = tcustomfilestream::Create("ann", path, kFileOpenRead, 0, 1000, clock);
        ASSERT_NE(stream, nullptr);
        TRecordingSink sink(clock, row.msPerCall, row.budget);
        clock.fOnSleep = [&] { sink.fSleptBefore.push_back(static_cast<int64_t>(sink.fMoved.size())); };
        std::vector<int64_t> results;
        // The fourth call in the full-file rows finds the end and returns 0. In the leaving-client
        // row the second sleep is still 100 though only 50 bytes move, so the sleep is sized by
        // the requested count.
        for (size_t i = 0; i < row.results.size(); ++i) results.push_back(stream->ReadInto(sink, 100));
        EXPECT_EQ(results, row.results);
        EXPECT_EQ(clock.Sleeps(), row.sleeps);

        // With a budget of 150 the client takes 150 bytes; otherwise it takes the whole 250-byte
        // file.
        const int64_t moved = std::min<int64_t>(row.budget, 250);
        EXPECT_EQ(sink.fMoved, content.substr(0, static_cast<size_t>(moved)));
        EXPECT_EQ(stream->Position(), moved);
        EXPECT_EQ(stream->BytesRead(), moved);
        // Each call starts where the last one ended, and the list follows
        // chunk by chunk: listed from the first call on.
        ASSERT_GE(sink.fOffsets.size(), 2u);
        EXPECT_EQ(sink.fOffsets[1], 100);
        EXPECT_EQ(sink.fListed[0], -1);
        EXPECT_EQ(sink.fListed[1], 100);
        EXPECT_EQ(TransferList.Entries().at(0).pos, moved);
        // Each chunk's sleep comes before its bytes leave, as with Read and send.
        std::vector<int64_t> before;
        // The i-th sleep begins when i × 100 bytes have moved, so the first sleep comes before any
        // byte leaves.
        for (size_t i = 0; i < row.sleeps.size(); ++i) before.push_back(static_cast<int64_t>(i) * 100);
        EXPECT_EQ(sink.fSleptBefore, before);
        stream.reset();
        EXPECT_TRUE(TransferList.Entries().empty());
    }
}

TEST_F(FileStreamTest, WrapOfTheTickDuringAReadStillPaces) {
    const std::string path = MakeFile("wrap.bin", 100);
    // Created at 0xFFFFFFC0; the read starts at 0xFFFFFFE0 and ends at 0 (wrapped).
    TFakeClock clock(0xFFFFFFC0u, 0x20);
    auto stream = tcustomfilestream::Create("ann", path, kFileOpenRead, 0, 1000, clock);
    ASSERT_NE(stream, nullptr);
    char buffer[100];
    // The read starts at 0xFFFFFFE0 and ends at 0 after the wrap, so the unsigned difference is
    // 0x20 = 32 ms. 100 B at 1000 B/s is a 100 ms share, so the sleep is 100 − 32 = 68.
    ASSERT_EQ(stream->Read(buffer, sizeof buffer), 100);
    EXPECT_EQ(clock.Sleeps(), std::vector<uint32_t>{68});
    const std::vector<Tcustomtransferdata> entries = TransferList.Entries();
    ASSERT_EQ(entries.size(), 1u);
    // The update is read at 0x20 + 68 = 100 after the wrap.
    EXPECT_EQ(entries[0].elapsed, static_cast<int32_t>(TickDiff(0xFFFFFFC0u, 100)));
    // The elapsed time spans the wrap: 64 ms up to it plus 100 after it, 164 ms.
    EXPECT_GT(entries[0].elapsed, 100);
}

// A stream joins the list on its first read, not at Create. Entries keep the order of first reads
// (bob before ann), and removing a stream takes only its own entry.
TEST_F(FileStreamTest, ListedFromFirstReadUntilDestroyed) {
    const std::string a = MakeFile("a.bin", 10);
    const std::string b = MakeFile("b.bin", 10);
    TFakeClock clock;
    auto first = tcustomfilestream::Create("ann", a, kFileOpenRead, 0, 0, clock);
    auto second = tcustomfilestream::Create("bob", b, kFileOpenRead, 0, 0, clock);
    auto idle = tcustomfilestream::Create("cat", b, kFileOpenRead, 0, 0, clock);
    ASSERT_TRUE(first && second && idle);
    EXPECT_TRUE(TransferList.Entries().empty());

    char buffer[4];
    ASSERT_EQ(second->Read(buffer, 4), 4);
    ASSERT_EQ(first->Read(buffer, 4), 4);
    std::vector<Tcustomtransferdata> entries = TransferList.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].username, "bob");
    EXPECT_EQ(entries[1].username, "ann");
    EXPECT_EQ(entries[1].pos, 4);

    idle.reset();  // never read: never listed, and removing it takes nobody else's entry
    EXPECT_EQ(TransferList.Entries().size(), 2u);
    second.reset();
    entries = TransferList.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].username, "ann");
    first.reset();
    // The preset "stale" line must be gone afterwards: the snapshot replaces the vector's content,
    // and with no streams left there is nothing to list.
    std::vector<std::string> lines = {"stale"};
    TransferListSnapshot(lines, "||");
    EXPECT_TRUE(lines.empty());
}

// This Create overload takes no clock, so the pacing runs in real time. The stop flag, already
// true, ends the 1000-second sleep at once, and the read still returns all 1000 bytes and updates
// the list.
TEST_F(FileStreamTest, StopFlagCutsThePacingSleepShort) {
    const std::string path = MakeFile("slow.bin", 1000);
    // At 1 byte per second this read would sleep for 1000 s.
    auto stream = tcustomfilestream::Create("ann", path, kFileOpenRead, 0, 1);
    ASSERT_NE(stream, nullptr);
    const std::atomic<bool> stop{true};
    stream->SetStopFlag(&stop);
    char buffer[1000];
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 1000);
    EXPECT_EQ(TransferList.Entries().at(0).pos, 1000);
}

TEST_F(FileStreamTest, MissingFileGivesNoStreamAndNoEntry) {
    // errno is cleared first, so ENOENT afterwards must come from the failed open inside Create.
    errno = 0;
    EXPECT_EQ(tcustomfilestream::Create("ann", fFolder + "/missing.bin", kFileOpenRead, 0, 100), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(TransferList.Entries().empty());
}

// 200 bytes at 1000 B/s is a 200 ms share. The write is counted in BytesWritten and listed with
// pos and size 200, the file's size after the write.
TEST_F(FileStreamTest, WritesArePacedAndListedLikeReads) {
    const std::string path = fFolder + "/made.bin";
    TFakeClock clock;
    auto stream = tcustomfilestream::Create("ann", path, kFileCreate, kDefaultFileRights, 1000, clock);
    ASSERT_NE(stream, nullptr);
    const std::string data(200, 'w');
    EXPECT_EQ(stream->Write(data.data(), 200), 200);
    EXPECT_EQ(clock.Sleeps(), std::vector<uint32_t>{200});
    EXPECT_EQ(stream->BytesWritten(), 200);
    const std::vector<Tcustomtransferdata> entries = TransferList.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].pos, 200);
    EXPECT_EQ(entries[0].size, 200);
    stream.reset();
    EXPECT_EQ(std::filesystem::file_size(path), 200u);
}

// kFileCreate empties an existing file even with kFileShareDenyNone set: the 50-byte file reports
// size 0 and afterwards holds only the 3 new bytes.
TEST_F(FileStreamTest, CreateModeMakesOrEmptiesTheFileWhateverShareBitsItCarries) {
    struct Row {
        const char* name;
        uint16_t mode;
        size_t existing;  // bytes of a file already there; 0 for none
    } rows[] = {
        {"create", kFileCreate, 0},
        {"create, shared", kFileCreate | kFileShareDenyNone, 0},
        {"create over a file, shared", kFileCreate | kFileShareDenyNone, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = fFolder + "/created.bin";
        // Each row starts without the file, except the one that makes a 50-byte file first.
        std::filesystem::remove(path);
        if (row.existing > 0) MakeFile("created.bin", row.existing);
        TFakeClock clock;
        auto stream = tcustomfilestream::Create("ann", path, row.mode, kDefaultFileRights, 0, clock);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->Size(), 0);
        EXPECT_EQ(stream->Write("new", 3), 3);
        stream.reset();
        EXPECT_EQ(std::filesystem::file_size(path), 3u);
    }
}

// Offsets past 4 GiB must survive as 64-bit values through Size, Seek, Read, Write and the list
// entry.
TEST_F(FileStreamTest, ReadsAndWritesBeyondFourGibibytes) {
    const std::string path = fFolder + "/sparse.bin";
    const int64_t size = (int64_t{5} << 30) + 7;
    const std::string tail = "the end";
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // ftruncate extends the file with a hole to 5 GiB + 7, so only the 7-byte tail needs
        // writing.
        ASSERT_EQ(::ftruncate(fd, size), 0);  // sparse: no real space taken
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<int64_t>(tail.size())), 7);
        ::close(fd);
    }
    TFakeClock clock;
    auto stream = tcustomfilestream::Create("ann", path, kFileOpenReadWrite, 0, 0, clock);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Size(), size);
    // Seeking −7 from End lands on the tail, so a 64-byte read returns just the 7 bytes left.
    EXPECT_EQ(stream->Seek(-7, TSeekOrigin::End), size - 7);
    char buffer[64] = {};
    ASSERT_EQ(stream->Read(buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer, 7), tail);
    EXPECT_EQ(stream->Position(), size);
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(TransferList.Entries().at(0).pos, size);

    const int64_t past4G = (int64_t{4} << 30) + 3;
    EXPECT_EQ(stream->Seek(past4G, TSeekOrigin::Beginning), past4G);
    ASSERT_EQ(stream->Write("mark", 4), 4);
    EXPECT_EQ(stream->Seek(-4, TSeekOrigin::Current), past4G);
    ASSERT_EQ(stream->Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "mark");
    // A seek before the start returns -1 and leaves the position where the last read left it,
    // past4G + 4.
    EXPECT_EQ(stream->Seek(-1, TSeekOrigin::Beginning), -1);
    EXPECT_EQ(stream->Position(), past4G + 4);
}

// With no limit there is no pacing. Each 256 KiB read comes back whole, and the last returns the
// 88 KiB left of the 600 KiB file (600 − 2 × 256).
TEST_F(FileStreamTest, LargeReadsComeBackWhole) {
    const std::string path = MakeFile("big.bin", 600 * 1024);
    auto stream = tcustomfilestream::Create("ann", path, kFileOpenRead, 0, 0);
    ASSERT_NE(stream, nullptr);
    std::vector<char> buffer(256 * 1024);
    EXPECT_EQ(stream->Read(buffer.data(), 256 * 1024), 256 * 1024);
    EXPECT_EQ(stream->Read(buffer.data(), 256 * 1024), 256 * 1024);
    EXPECT_EQ(stream->Read(buffer.data(), 256 * 1024), 88 * 1024);
    EXPECT_EQ(stream->BytesRead(), 600 * 1024);
}

}  // namespace
}  // namespace qm
