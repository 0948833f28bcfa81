/*
 * Tests ReceiveUpload directly, without a server. Each test feeds it a multipart body from a
 * memory stream, or from a stream that fails at a chosen offset, together with a target folder and
 * the account ann, whose only share is a fresh temporary folder. Each check covers the return
 * value (content bytes written, or -1), the name left in fTarget, the files on disk and the exact
 * log line. Settings and the log list are reset around every test, so settings a test writes do
 * not reach the next one.
 */
#include "server/upload_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "log/log_list.h"
#include "multipart_body.h"
#include "platform/http/memory_stream.h"
#include "settings/settings.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using test::BodyWithHeaderEndingAt;
using test::UploadBody;
// A reference to the helper's boundary, so the bodies and the near-boundary rows agree.
const std::string& kBoundary = test::kUploadBoundary;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is flushed and closed at the end of the statement, before the next line
// reads the file.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A body stream that fails to read once `failAt` bytes have been read.
class TFailingStream : public TMemoryStream {
  public:
    TFailingStream(std::string data, int64_t failAt) : TMemoryStream(std::move(data)), fFailAt(failAt) {}
    // A read never runs past fFailAt; with failAt 10 a request for 1024 bytes returns 10, and the
    // next read returns -1.
    int64_t Read(void* buffer, int64_t count) override {
        if (Position() >= fFailAt) return -1;
        return TMemoryStream::Read(buffer, std::min(count, fFailAt - Position()));
    }

  private:
    int64_t fFailAt;
};

class UploadReceiverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Settings are reset before the test so masks written by an earlier test are gone.
        InitSettings();
        InitLogList();
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/qm-upload-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        fs::create_directories(fRoot / "share");
        fs::create_directories(fRoot / "outside");
        fAccount.user = "ann";
        // The share's folder is given without a trailing "/"; Share() adds one when used as a
        // target.
        fAccount.virtualdir = "share=" + (fRoot / "share").string() + ";";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(fRoot, ec);
        DoneLogList();
        // Settings are reset again after the test so the settings this test wrote do not stay in
        // force afterwards.
        InitSettings();
    }

    int64_t Receive(TStream& body, const std::string& folder) {
        // Cleared first because ReceiveUpload only writes the name once it has parsed one; rows
        // expecting "" depend on this.
        fTarget.clear();
        return ReceiveUpload(body, folder, fAccount, "192.0.2.7", fTarget);
    }
    int64_t Receive(const std::string& body) {
        TMemoryStream stream(body);
        return Receive(stream, Share());
    }

    std::string Share() const { return (fRoot / "share").string() + "/"; }

    // Every log line waiting, oldest first.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> lines;
        std::string text;
        // Left unset; TakeLogLine fills it in and the value is not used.
        TDateTime time;
        while (TakeLogLine(text, time)) lines.push_back(text);
        return lines;
    }

    // The names in the share folder: a failed upload leaves none of its own.
    std::set<std::string> ShareNames() const {
        std::set<std::string> names;
        // A set, so the checks ignore listing order and catch any extra leftover file.
        for (const auto& entry : fs::directory_iterator(fRoot / "share")) names.insert(entry.path().filename());
        return names;
    }

    fs::path fRoot;
    TUserData fAccount;
    std::string fTarget;
};

TEST_F(UploadReceiverTest, WritesTheContentWithoutTheLineBreakBeforeTheBoundary) {
    struct TRow {
        const char* label;
        std::string fileName;
        std::string content;
        std::string storedAs;
    };
    const std::vector<TRow> rows = {
        {"ten bytes", "ten.bin", "0123456789", "ten.bin"},
        {"empty file", "empty.txt", "", "empty.txt"},
        {"content ending in its own line break", "crlf.txt", "line\r\n", "crlf.txt"},
        {"binary content with CR LF and zero bytes", "bin.dat", std::string("\0\r\n\r\n--x\0", 9), "bin.dat"},
        {"near-boundary text inside the content", "near.txt", "\r\n--" + kBoundary + "-\r\n--" + kBoundary + "x",
         "near.txt"},
        {"Windows folders", "C:\\Users\\x\\report.pdf", "pdf", "report.pdf"},
        {"slash folders", "a/b/report.pdf", "pdf", "report.pdf"},
        {"drive letter only", "D:notes.txt", "n", "notes.txt"},
        {"UTF-8 name", "k\xc3\xa4se.txt", "cheese", "k\xc3\xa4se.txt"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.label);
        TakeLog();
        // Only the line break just before the boundary is dropped, so content ending in its own
        // CRLF keeps it.
        EXPECT_EQ(Receive(UploadBody(row.fileName, row.content)), static_cast<int64_t>(row.content.size()));
        // Folder parts up to the last '\\', '/' or ':' are dropped, so "D:notes.txt" is stored as
        // notes.txt.
        EXPECT_EQ(fTarget, Share() + row.storedAs);
        EXPECT_EQ(ReadFile(fRoot / "share" / row.storedAs), row.content);
        const std::string size = row.content.empty() ? "0 Byte(s)" : std::to_string(row.content.size()) + " Byte(s)";
        EXPECT_EQ(TakeLog(),
                  std::vector<std::string>{"192.0.2.7, ann> File " + row.storedAs + " received (" + size + ")."});
    }
}

TEST_F(UploadReceiverTest, ReplacesAnExistingFile) {
    // The old file is longer, so a receive that did not truncate would leave its tail behind.
    WriteFile(fRoot / "share" / "a.txt", "old contents, longer than the new");
    EXPECT_EQ(Receive(UploadBody("a.txt", "new")), 3);
    EXPECT_EQ(ReadFile(fRoot / "share" / "a.txt"), "new");
    // No side file is left next to the replaced one.
    EXPECT_EQ(ShareNames(), std::set<std::string>{"a.txt"});
}

TEST_F(UploadReceiverTest, FindsTheBoundaryAcrossReadBorders) {
    // The body is copied in pieces of 1 MiB from the content start; the
    // closing boundary, and the line break before it, must be found wherever
    // they fall against those borders.
    const size_t piece = 1024 * 1024;
    // 32 bytes: the line break, two dashes, the 26-character boundary and the closing two dashes.
    const size_t closing = std::string("\r\n--" + kBoundary + "--").size();
    // Lengths from 1048542 to 1048578 move the closing boundary across a 1 MiB border one byte at
    // a time.
    for (size_t length = piece - closing - 2; length <= piece + 2; ++length) {
        SCOPED_TRACE(length);
        std::string content(length, 'c');
        // A lone CR mid-content must not be taken for the start of the boundary's line break.
        content[length / 2] = '\r';
        EXPECT_EQ(Receive(UploadBody("big.bin", content)), static_cast<int64_t>(length));
        EXPECT_EQ(fs::file_size(fRoot / "share" / "big.bin"), length);
        EXPECT_EQ(ReadFile(fRoot / "share" / "big.bin"), content);
    }
}

TEST_F(UploadReceiverTest, HeaderIsSearchedInTheFirst1024BytesOnly) {
    struct TRow {
        const char* label;
        size_t headerEnd;  // byte at which the blank line ends
        bool received;
    };
    // A body shorter than 1024 bytes is searched in all but its last byte;
    // the 1000-byte bodies here end with their blank line, so it is missed.
    const std::vector<TRow> rows = {
        {"blank line ends at byte 1024", 1024, true},
        {"blank line ends at byte 1025", 1025, false},
        {"blank line ends 200 bytes in", 200, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.label);
        TakeLog();
        const std::string body = BodyWithHeaderEndingAt(row.headerEnd, "data");
        // Guards the helper: the first blank line must end exactly at the intended byte.
        ASSERT_EQ(body.find("\r\n\r\n") + 4, row.headerEnd);
        EXPECT_EQ(Receive(body), row.received ? 4 : -1);
        if (!row.received) {
            EXPECT_EQ(TakeLog(), std::vector<std::string>{"192.0.2.7, ann> Failed to locate content start"});
            // The name is parsed before the content start is searched, so it is already set on
            // this failure.
            EXPECT_EQ(fTarget, "pad.txt");
        }
    }

    // A 1000-byte body is read with a 999-byte header: a blank line ending at
    // byte 999 is found, one ending at byte 1000 (the body's last) is not.
    std::string head = BodyWithHeaderEndingAt(999, "");
    head.resize(999);
    TakeLog();
    EXPECT_EQ(Receive(head + "x"), -1);
    // The header is found here, so the failure comes later, from the missing closing boundary.
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"192.0.2.7, ann> File pad.txt received, but invalid size (-1 Byte(s))."});
    head = BodyWithHeaderEndingAt(1000, "");
    head.resize(1000);
    EXPECT_EQ(Receive(head), -1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"192.0.2.7, ann> Failed to locate content start"});
}

TEST_F(UploadReceiverTest, ZeroByteCutsTheHeaderTextAfterThePartHeader) {
    const std::string content = std::string("ab\0cd", 5);
    EXPECT_EQ(Receive(UploadBody("z.bin", content)), 5);
    EXPECT_EQ(ReadFile(fRoot / "share" / "z.bin"), content);

    // A zero byte inside the part header hides what follows it.
    TakeLog();
    // The length argument keeps the zero byte, which a plain literal would end the string at.
    EXPECT_EQ(Receive(UploadBody("z.bin", "x", true, std::string("X-Zero: \0\r\n", 11))), -1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"192.0.2.7, ann> Failed to locate content start"});
}

TEST_F(UploadReceiverTest, RefusesBrokenBodiesAndNames) {
    // *safe.php is allowed, while *.exe and *.php are denied.
    WriteSetting(&TSettingsValues::deniedfiles, std::string("*.exe;*.php"));
    WriteSetting(&TSettingsValues::allowedfiles, std::string("*safe.php"));
    struct TRow {
        const char* label;
        std::string body;
        std::string log;
        std::string target;
    };
    const std::string noBlankLine = "--" + kBoundary +
                                    "\r\nContent-Disposition: form-data; name=\"filename\"; filename=\"a.txt\"\r\n"
                                    "Content-Type: text/plain\r\n";
    const std::vector<TRow> rows = {
        {"no Content-Disposition", "--" + kBoundary + "\r\nContent-Type: text/plain\r\n\r\nx\r\n",
         "Failed to retrieve boundary string.", ""},
        {"Content-Disposition in other case", "--b\r\ncontent-disposition: form-data; filename=\"a.txt\"\r\n\r\nx",
         "Failed to retrieve boundary string.", ""},
        {"no file name field", "--b\r\nContent-Disposition: form-data; name=\"filename\"\r\n\r\nx\r\n--b--\r\n",
         "Failed to locate end of file name.", ""},
        {"no closing quote", "--b\r\nContent-Disposition: form-data; filename=\"a.txt",
         "Failed to locate end of file name.", ""},
        {"no file chosen", UploadBody("", "x"), "Not allowed to upload ", ""},
        {"dot", UploadBody(".", "x"), "Not allowed to upload .", "."},
        {"dot dot", UploadBody("..", "x"), "Not allowed to upload ..", ".."},
        {"dot dot after folders", UploadBody("a/b/..", "x"), "Not allowed to upload ..", ".."},
        {"name ending in a separator", UploadBody("dir/", "x"), "Not allowed to upload ", ""},
        {"denied mask", UploadBody("tool.EXE", "MZ"), "Not allowed to upload tool.EXE", "tool.EXE"},
        {"no blank line after the header", noBlankLine, "Failed to locate content start", "a.txt"},
        {"one byte", "x", "Failed to retrieve boundary string.", ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.label);
        TakeLog();
        EXPECT_EQ(Receive(row.body), -1);
        EXPECT_EQ(TakeLog(), std::vector<std::string>{"192.0.2.7, ann> " + row.log});
        EXPECT_EQ(fTarget, row.target);
    }
    // No refused row may leave anything in the share.
    EXPECT_TRUE(ShareNames().empty());

    // The allowed list wins over the denied one.
    EXPECT_EQ(Receive(UploadBody("very_safe.php", "<?php")), 5);
}

TEST_F(UploadReceiverTest, RefusesATargetFolderOutsideTheAccount) {
    // The cases are: an outside folder, escapes through "..", an empty folder, and share2, whose
    // path begins with the share's own path but is a different folder.
    for (const std::string& folder : {(fRoot / "outside").string() + "/", Share() + "../outside/", Share() + "..",
                                      std::string(), (fRoot / "share2").string() + "/"}) {
        SCOPED_TRACE(folder);
        TakeLog();
        TMemoryStream body(UploadBody("a.txt", "x"));
        EXPECT_EQ(Receive(body, folder), -1);
        EXPECT_EQ(TakeLog(), std::vector<std::string>{"192.0.2.7, ann> Not allowed to upload a.txt"});
        // The name is parsed before the folder is checked.
        EXPECT_EQ(fTarget, "a.txt");
    }
    // Nothing may be created outside the account either.
    EXPECT_TRUE(fs::is_empty(fRoot / "outside"));
}

TEST_F(UploadReceiverTest, FailedUploadLeavesTheOldFileAndNothingElse) {
    const std::string old = "the good old file";
    struct TRow {
        const char* label;
        std::string body;
        int64_t failAt;  // read error from this body offset on; -1 for none
        std::string log;
    };
    // 3 MiB of content, so a failure at 2 MiB comes after more than one 1 MiB piece has been
    // copied.
    const std::string big = UploadBody("keep.txt", std::string(3 * 1024 * 1024, 'n'));
    // Cutting 5 bytes off leaves the closing boundary incomplete.
    const std::string truncated = UploadBody("keep.txt", "partial");
    const std::vector<TRow> rows = {
        {"missing closing boundary", UploadBody("keep.txt", "partial data", false), -1,
         "File keep.txt received, but invalid size (-1 Byte(s))."},
        {"truncated closing boundary", truncated.substr(0, truncated.size() - 5), -1,
         "File keep.txt received, but invalid size (-1 Byte(s))."},
        {"read error in the middle", big, 2 * 1024 * 1024, "Exception on saving keep.txt"},
        {"read error in the header", big, 10, "Failed to load multipart header."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.label);
        // Rewritten each row, so every row starts from the same old file.
        WriteFile(fRoot / "share" / "keep.txt", old);
        TakeLog();
        int64_t result;
        if (row.failAt < 0) {
            result = Receive(row.body);
        } else {
            TFailingStream body(row.body, row.failAt);
            result = Receive(body, Share());
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(TakeLog(), std::vector<std::string>{"192.0.2.7, ann> " + row.log});
        // Each failure, including a read error after 2 MiB of content, must leave the old file
        // intact.
        EXPECT_EQ(ReadFile(fRoot / "share" / "keep.txt"), old);
        EXPECT_EQ(ShareNames(), std::set<std::string>{"keep.txt"});
    }
}

TEST_F(UploadReceiverTest, NameOfAFolderIsNotReplaced) {
    fs::create_directories(fRoot / "share" / "sub");
    WriteFile(fRoot / "share" / "sub" / "inner.txt", "inner");
    // A file named like an existing folder fails with the saving exception.
    EXPECT_EQ(Receive(UploadBody("sub", "file over a folder")), -1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"192.0.2.7, ann> Exception on saving sub"});
    // The folder and its contents must survive the failure.
    EXPECT_EQ(ReadFile(fRoot / "share" / "sub" / "inner.txt"), "inner");
    EXPECT_EQ(ShareNames(), std::set<std::string>{"sub"});
}

}  // namespace
}  // namespace qm
