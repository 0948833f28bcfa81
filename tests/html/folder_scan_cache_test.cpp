/*
 * Tests for TFolderScanCache, which hands out shared scans of a folder from Get and is expected to
 * replace them when an entry changes, when the maximum age passes, when too many folders are
 * cached, or when a scan is too big. Each test starts from a fixture folder holding two files and
 * a subfolder. The cache reads time through a clock the test controls via fNowMs. Tests compare
 * the returned pointers to tell a reused scan from a fresh one. Describe flattens a scan into text
 * so a cached result can be checked against a direct ScanFolder of the same path.
 */
#include "html/folder_scan_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/temp_folder.h"

namespace qm {
namespace {

// Names, sizes and dates of a scan, in its order.
std::string Describe(const TFolderScan& scan) {
  std::string text;
  // Looping over pointers to both lists writes folders first, then files, each list closed by "|
  // ", so an entry moving between lists also changes the text.
  for (const auto* part : {&scan.folders, &scan.files}) {
    for (const TScannedEntry& entry : *part) {
      text += entry.name + ":" + std::to_string(entry.info.size) + ":" + std::to_string(entry.info.mtime) + " ";
    }
    text += "| ";
  }
  return text + std::to_string(scan.byteTotal);
}

// The default trunc mode replaces the file, while std::ios::app appends, which the change table
// uses to grow a.txt; the stream is a temporary, so it is flushed and closed before the call
// returns.
void WriteFile(const std::string& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream(path, std::ios::binary | std::ios::out | mode) << bytes;
}

// Sets both access and modification time to whole seconds since the epoch; on failure the ASSERT
// only leaves this helper, not the calling test.
void SetTime(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class FolderScanCacheTest : public ::testing::Test {
 protected:
  // Builds share/ with a.txt (3 bytes), b.txt (5 bytes) and an empty Sub; fFolder keeps its
  // trailing slash so names can be appended with +.
  void SetUp() override {
    ASSERT_FALSE(fTemp.Path().empty());
    fFolder = fTemp / "share/";
    ASSERT_EQ(::mkdir(fFolder.c_str(), 0755), 0);
    WriteFile(fFolder + "a.txt", "aaa");
    WriteFile(fFolder + "b.txt", "bbbbb");
    ASSERT_EQ(::mkdir((fFolder + "Sub").c_str(), 0755), 0);
  }

  // A maxAgeMs of 1000 is the window the age test steps through; maxFolders defaults to 64 so only
  // the eviction test reaches the limit.
  TFolderScanCache::TLimits Limits(size_t maxFolders = 64) {
    TFolderScanCache::TLimits limits;
    limits.maxAgeMs = 1000;
    limits.maxFolders = maxFolders;
    return limits;
  }
  // The cache reads time only through this lambda, so tests move time by changing fNowMs; it
  // captures this, so a cache must not outlive the fixture.
  TFolderScanCache::TClock Clock() {
    return [this] { return fNowMs; };
  }

  test::TTempFolder fTemp;
  std::string fFolder;
  int64_t fNowMs = 5000;
};

TEST_F(FolderScanCacheTest, HandsOutOneScanUntilAnEntryChanges) {
  // Touch times of one and two days after the epoch lie far from the creation time, so each touch
  // changes the date Describe prints.
  const struct {
    const char* change;
    std::function<void(const std::string&)> apply;
  } kChanges[] = {
      {"file created", [](const std::string& f) { WriteFile(f + "new.txt", "n"); }},
      {"file written", [](const std::string& f) { WriteFile(f + "a.txt", "more", std::ios::app); }},
      {"file removed", [](const std::string& f) { ::unlink((f + "b.txt").c_str()); }},
      {"file touched", [](const std::string& f) { SetTime(f + "a.txt", 86400); }},
      {"file renamed", [](const std::string& f) { std::rename((f + "a.txt").c_str(), (f + "c.txt").c_str()); }},
      {"folder made", [](const std::string& f) { ::mkdir((f + "Other").c_str(), 0755); }},
      {"folder touched", [](const std::string& f) { SetTime(f + "Sub", 86400 * 2); }},
  };
  // The clock never moves in this test, so every new scan has to come from the change itself, not
  // from the maximum age.
  TFolderScanCache cache(Limits(), Clock());
  // One cache serves every row, so each row starts from the scan the previous change left behind.
  for (const auto& row : kChanges) {
    SCOPED_TRACE(row.change);
    const auto before = cache.Get(fFolder);
    EXPECT_EQ(cache.Get(fFolder), before);
    row.apply(fFolder);
    const auto after = cache.Get(fFolder);
    EXPECT_NE(after, before);
    EXPECT_EQ(Describe(*after), Describe(*ScanFolder(fFolder)));
    EXPECT_NE(Describe(*after), Describe(*before));
  }
}

TEST_F(FolderScanCacheTest, WhatNoWatchSeesLastsOnlyUntilTheMaximumAge) {
  // A folder's own date moves when its contents change, with no event in
  // the folder above it.
  SetTime(fFolder + "Sub", 86400);
  TFolderScanCache cache(Limits(), Clock());
  const auto before = cache.Get(fFolder);
  WriteFile(fFolder + "Sub/inner.txt", "x");

  // With maxAgeMs at 1000, the old scan is still handed out 999 ms after it was made; at exactly
  // 1000 ms it is read again, so the age bound is inclusive.
  fNowMs += 999;
  EXPECT_EQ(cache.Get(fFolder), before);
  fNowMs += 1;
  const auto after = cache.Get(fFolder);
  EXPECT_NE(after, before);
  EXPECT_EQ(Describe(*after), Describe(*ScanFolder(fFolder)));
  EXPECT_NE(Describe(*after), Describe(*before));
}

TEST_F(FolderScanCacheTest, KeepsTheMostRecentlyUsedFolders) {
  const std::string second = fTemp / "second/";
  const std::string third = fTemp / "third/";
  ASSERT_EQ(::mkdir(second.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(third.c_str(), 0755), 0);
  // Room for two folders: after share and second are cached, reading share again makes second the
  // least recently used.
  TFolderScanCache cache(Limits(2), Clock());
  const auto first = cache.Get(fFolder);
  const auto secondScan = cache.Get(second);
  EXPECT_EQ(cache.Get(fFolder), first);
  cache.Get(third);  // pushes out the least recently used: second
  EXPECT_EQ(cache.Get(fFolder), first);
  // A new pointer for second shows it was scanned again rather than kept.
  EXPECT_NE(cache.Get(second), secondScan);
}

TEST_F(FolderScanCacheTest, MissingRecreatedAndOversizedFoldersAreReadAfresh) {
  TFolderScanCache cache(Limits(), Clock());
  const std::string later = fTemp / "later/";
  // A folder that does not exist yet gives a scan with no files rather than an error, and that
  // empty result is not reused once the folder appears.
  EXPECT_TRUE(cache.Get(later)->files.empty());
  ASSERT_EQ(::mkdir(later.c_str(), 0755), 0);
  WriteFile(later + "x.txt", "x");
  EXPECT_EQ(cache.Get(later)->files.size(), 1u);

  cache.Get(fFolder);
  // The folder is replaced with different contents at the same path, and the earlier scan of share
  // must not come back.
  std::filesystem::remove_all(fFolder);
  ASSERT_EQ(::mkdir(fFolder.c_str(), 0755), 0);
  WriteFile(fFolder + "only.txt", "o");
  const auto recreated = cache.Get(fFolder);
  ASSERT_EQ(recreated->files.size(), 1u);
  EXPECT_EQ(recreated->files[0].name, "only.txt");

  TFolderScanCache::TLimits tiny = Limits();
  // With maxBytes of 1 no scan of share fits, so two Gets in a row each return a new scan.
  tiny.maxBytes = 1;
  TFolderScanCache small(tiny, Clock());
  EXPECT_NE(small.Get(fFolder), small.Get(fFolder));
}

}  // namespace
}  // namespace qm
