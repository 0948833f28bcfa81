/*
 * Tests the server's /icon-cache/ answers using a recording icon source that replaces the real
 * one. The recorder logs every path it is asked about and paints each picture a distinct red. From
 * the returned picture a test can tell which query produced it, and from the call list how often
 * the cache went to the source. One test checks which file names share a cache key. The other
 * checks that a visitor, or a path outside the share, gets an empty answer without the source
 * being asked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "html/url_encode.h"
#include "icons/file_icons.h"
#include "platform/bitmap/bmp_file.h"
#include "server_fixture.h"
#include "settings/mime_table.h"

namespace qm::test {
namespace {

// The paths the icon cache asked about, in order.
struct TSourceCalls {
    // Guards Paths, which the source appends to while the test reads it through Calls().
    std::mutex Lock;
    // Its size after an append is the query number that sets the picture's red.
    std::vector<std::string> Paths;
};

// Gives each query its own colour (red = 10 x query number), so an answer
// tells which query made its picture. Names holding "blank" have no icon.
class TRecordingIconSource : public TIconSource {
  public:
    // The shared pointer keeps the record alive and readable by the fixture after the source
    // itself is handed to InitFileIcons.
    explicit TRecordingIconSource(std::shared_ptr<TSourceCalls> calls) : fCalls(std::move(calls)) {}
    // The path is recorded before the blank check, so refused queries also count. Red is 10 times
    // the count: the first query gives 10, the fourth 40, and the uint8_t cast wraps past 25
    // queries.
    bool SmallIcon(const std::string& path, TBitmap& icon) override {
        std::lock_guard<std::mutex> guard(fCalls->Lock);
        fCalls->Paths.push_back(path);
        if (path.find("blank") != std::string::npos) return false;
        icon.SetSize(kSmallIconSize, kSmallIconSize);
        icon.Fill(TRgb{static_cast<uint8_t>(10 * fCalls->Paths.size()), 0, 0});
        return true;
    }

  private:
    std::shared_ptr<TSourceCalls> fCalls;
};

class FileIconTest : public TServerTest {
  protected:
    void SetUp() override {
        TServerTest::SetUp();
        DoneFileIcons();
        // The fixture keeps its own pointer to fCalls, so the calls stay readable after the source
        // is moved in.
        InitFileIcons(std::make_unique<TRecordingIconSource>(fCalls));
        AddBob();
        StartServer();
    }

    static std::string IconAddress(const std::string& diskPath) { return "/icon-cache/" + UrlEncodePath(diskPath); }

    // The red value of an icon answer's picture; -1 for an empty answer.
    static int IconRed(const THttpReply& reply) {
        // -2 separates an answer that cannot be decoded as a bitmap of icon size from an empty one
        // (-1). Pixel (0,0) is enough because the source fills the whole picture.
        if (reply.Body.empty()) return -1;
        TBitmap picture;
        if (!LoadBmpBytes(reply.Body, picture) || picture.Width() != kSmallIconSize) return -2;
        return picture.Pixel(0, 0).r;
    }

    // Returns a copy taken under the lock, so the caller can compare it while the server keeps
    // running.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> guard(fCalls->Lock);
        return fCalls->Paths;
    }

    // Created with the fixture, before SetUp passes it to the recorder.
    std::shared_ptr<TSourceCalls> fCalls = std::make_shared<TSourceCalls>();
};

TEST_F(FileIconTest, OneQueryPerKeyWithExeFilesByName) {
    THttpClient client = Client();
    LogInBob(client);
    struct TRow {
        std::string name;
        int red;  // the query that made the picture
    };
    // Traced: setup.exe is query 1 (red 10) and other.exe query 2 (20). SETUP.EXE reuses
    // setup.exe's key, so exe names also ignore case. a.txt is query 3 (30), and B.TXT and
    // sub/c.txt reuse it. README is query 4 (40), and Makefile reuses it.
    const std::vector<TRow> rows = {
        {"setup.exe", 10}, {"other.exe", 20}, {"SETUP.EXE", 10},  // ".exe": the whole name is the key
        {"a.txt", 30},     {"B.TXT", 30},                         // extensions ignore case
        {"README", 40},    {"Makefile", 40},                      // no extension: one shared key
        {"sub/c.txt", 30},                                        // folders do not matter
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        THttpReply reply = client.Get(IconAddress(ShareFolder + row.name));
        EXPECT_EQ(reply.Status, 200);
        // The type is the one the mime table gives ".ico", while IconRed decodes the body as a
        // bitmap.
        EXPECT_EQ(reply.Header("Content-Type"), GetMimeType(".ico"));
        EXPECT_EQ(IconRed(reply), row.red);
    }
    // The source sees only the first path of each key, so four queries serve eight requests.
    EXPECT_EQ(Calls(), (std::vector<std::string>{ShareFolder + "setup.exe", ShareFolder + "other.exe",
                                                 ShareFolder + "a.txt", ShareFolder + "README"}));
}

TEST_F(FileIconTest, NoLookUpOutsideTheRequestersFolders) {
    THttpClient visitor = Client();
    THttpClient user = Client();
    LogInBob(user);
    struct TRow {
        const char* label;
        THttpClient* client;
        std::string path;
    };
    // Each row must get status 200 with an empty body. Only the last row passes the checks and
    // reaches the source, which then declines to give an icon.
    const std::vector<TRow> rows = {
        {"visitor inside the share", &visitor, ShareFolder + "a.txt"},
        {"user outside the share", &user, Root + "data/Settings.List"},
        {"user climbing out with ..", &user, ShareFolder + "../x.doc"},
        {"user climbing out with backslashes", &user, ShareFolder + "sub\\..\\..\\x.doc"},
        {"no icon for the type", &user, ShareFolder + "blank.dat"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.label);
        THttpReply reply = row.client->Get(IconAddress(row.path));
        EXPECT_EQ(reply.Status, 200);
        EXPECT_TRUE(reply.Body.empty());
    }
    // The three refused rows never reached the source; the blank lookup did.
    EXPECT_EQ(Calls(), std::vector<std::string>{ShareFolder + "blank.dat"});
}

}  // namespace
}  // namespace qm::test
