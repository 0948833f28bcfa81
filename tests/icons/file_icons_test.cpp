/*
 * Checks how file paths turn into icon keys and how the icon cache asks its source for a picture
 * only once per key. The cache tests use a counting source, whose picture's red value records
 * which query made it. Each lookup through GetFileIconBitmap or FindOrAddIcon is checked against
 * the running query count. The process-wide functions are checked before InitFileIcons, between it
 * and DoneFileIcons, and after DoneFileIcons.
 */
#include "icons/file_icons.h"

#include <gtest/gtest.h>

#include <map>

#include "icons/icon_key.h"

namespace qm {
namespace {

// The rows expect these keys. A normal file gives the lowered extension from the last dot of the
// final name, dot included. For .exe and .ico files the key is the whole lowered final name. A
// final name with no dot gives an empty key, and a trailing dot gives just ".". Only the final
// name counts, so the dot in "v1.2" is ignored.
TEST(IconKeyFor, KeysByExtensionOrProgramName) {
    struct Row {
        const char* path;
        const char* key;
    } rows[] = {
        {"/srv/music/Song.MP3", ".mp3"},
        {"/srv/archive.tar.gz", ".gz"},
        {"/srv/Tools/SETUP.EXE", "setup.exe"},
        {"/srv/App.Ico", "app.ico"},
        {"/srv/README", ""},
        {"/srv/v1.2/LICENSE", ""},  // a dotted folder does not give an extension
        {"/srv/.profile", ".profile"},
        {"/srv/x.ÄB", ".Äb"},  // only A-Z are lowered
        {"/srv/trailing.", "."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(IconKeyFor(row.path), row.key);
    }
}

// Answers with a plain picture whose red value tells which path was asked
// first; paths containing "missing" have no file.
class TCountingSource final : public TIconSource {
  public:
    explicit TCountingSource(int* queries) : fQueries(queries) {}
    // The count rises before the path is checked, so a refused path also counts as a query. The
    // picture's red value is the count after this call: the third query fills its picture with red
    // 3.
    bool SmallIcon(const std::string& path, TBitmap& icon) override {
        ++*fQueries;
        if (path.find("missing") != std::string::npos) return false;
        icon.SetSize(kSmallIconSize, kSmallIconSize);
        icon.Fill(TRgb{static_cast<uint8_t>(*fQueries), 0, 0});
        return true;
    }

  private:
    int* fQueries;
};

uint8_t RedOf(const TBitmap& bitmap) { return bitmap.Pixel(0, 0).r; }

// The rows run in order, so each row's numbers depend on the rows before it. other.TXT shares the
// .txt key with notes.txt and gets red 1 without a new query. install.exe is a new key and becomes
// query 3. README and LICENSE both have the empty key, so LICENSE reuses query 4.
TEST(FileIconCache, OneSourceQueryPerKey) {
    int queries = 0;
    TFileIconCache cache(std::make_unique<TCountingSource>(&queries));
    struct Row {
        const char* path;
        int queriesAfter;
        uint8_t red;  // which query's picture the path gets
    } rows[] = {
        {"/srv/a/notes.txt", 1, 1},   {"/srv/b/other.TXT", 1, 1}, {"/srv/a/setup.exe", 2, 2},
        {"/srv/b/Setup.exe", 2, 2},  // same name: the first one's picture
        {"/srv/b/install.exe", 3, 3}, {"/srv/README", 4, 4},      {"/srv/LICENSE", 4, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        TBitmap bitmap;
        ASSERT_TRUE(cache.GetFileIconBitmap(TConfinedPath(row.path), bitmap));
        EXPECT_EQ(bitmap.Width(), 16);
        EXPECT_EQ(bitmap.Height(), 16);
        EXPECT_EQ(queries, row.queriesAfter);
        EXPECT_EQ(RedOf(bitmap), row.red);
    }
}

// The newest key takes index 0 and pushes the older keys back. After .png is added, .txt moves
// from index 0 to index 1, as the order in Keys() shows.
TEST(FileIconCache, NewKeysGoFirst) {
    int queries = 0;
    TFileIconCache cache(std::make_unique<TCountingSource>(&queries));
    EXPECT_EQ(cache.FindOrAddIcon(TConfinedPath("/srv/a.txt")), 0);
    EXPECT_EQ(cache.FindOrAddIcon(TConfinedPath("/srv/b.png")), 0);
    EXPECT_EQ(cache.FindOrAddIcon(TConfinedPath("/srv/c.txt")), 1);
    EXPECT_EQ(cache.Keys(), (std::vector<std::string>{".png", ".txt"}));
}

// A failed query leaves the bitmap empty and adds no key. Asking again for the same path therefore
// goes to the source a second time, and a path that does exist still works afterwards.
TEST(FileIconCache, NoPictureIsNotCached) {
    int queries = 0;
    TFileIconCache cache(std::make_unique<TCountingSource>(&queries));
    TBitmap bitmap;
    EXPECT_FALSE(cache.GetFileIconBitmap(TConfinedPath("/srv/missing.txt"), bitmap));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_TRUE(cache.Keys().empty());
    EXPECT_FALSE(cache.GetFileIconBitmap(TConfinedPath("/srv/missing.txt"), bitmap));
    EXPECT_EQ(queries, 2);  // asked again, since nothing was kept
    EXPECT_TRUE(cache.GetFileIconBitmap(TConfinedPath("/srv/there.txt"), bitmap));
}

// This test uses the process-wide cache. Before InitFileIcons and after DoneFileIcons the lookup
// fails. In between, b.txt reuses the .txt picture, so the source is asked only once.
TEST(FileIcons, ProcessCacheLivesFromInitToDone) {
    TBitmap bitmap;
    EXPECT_FALSE(GetFileIconBitmap(TConfinedPath("/srv/a.txt"), bitmap));
    int queries = 0;
    InitFileIcons(std::make_unique<TCountingSource>(&queries));
    EXPECT_TRUE(GetFileIconBitmap(TConfinedPath("/srv/a.txt"), bitmap));
    EXPECT_TRUE(GetFileIconBitmap(TConfinedPath("/srv/b.txt"), bitmap));
    EXPECT_EQ(queries, 1);
    DoneFileIcons();
    EXPECT_FALSE(GetFileIconBitmap(TConfinedPath("/srv/a.txt"), bitmap));
}

}  // namespace
}  // namespace qm
