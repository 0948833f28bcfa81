/*
 * Covers the bounded in-memory log queue Tftploglist and the global AddLogLine / TakeLogLine
 * wrappers around it. The queue keeps at most 64 lines, dropping the oldest, and hands them out in
 * insertion order. It also escapes control bytes and accepts concurrent writers. The global list
 * needs InitLogList before use and DoneLogList after.
 */
#include "log/log_list.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace qm {
namespace {

TEST(LogList, SixtyFifthLineDropsTheOldest) {
  Tftploglist list;
  list.Init();
  for (int i = 1; i <= 65; ++i) list.Add("line " + std::to_string(i), i);
  EXPECT_EQ(list.Count(), 64);
  std::string text;
  TDateTime time = 0;
  for (int i = 2; i <= 65; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(list.Take(text, time));
    EXPECT_EQ(text, "line " + std::to_string(i));
    EXPECT_EQ(time, i);
  }
  text = "stale";
  time = 5;
  // On an empty list Take fails and resets both outputs, so callers never see stale values.
  EXPECT_FALSE(list.Take(text, time));
  EXPECT_EQ(text, "");
  EXPECT_EQ(time, 0);
}

TEST(LogList, ClearAndInitEmptyTheList) {
  Tftploglist list;
  list.Add("a", 1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  list.Add("b", 1);
  list.Init();
  EXPECT_EQ(list.Count(), 0);
}

TEST(LogList, AddLogLineStampsTheTimeAndEscapesControlCharacters) {
  InitLogList();
  struct Row {
    std::string text;
    std::string logged;
  };
  // Bytes below 0x20, and 0x7F, become uppercase \xHH escapes, while bytes from 0x80 up and
  // existing backslashes pass through unchanged.
  const Row rows[] = {
      {"127.0.0.1, anna> Served /a.txt", "127.0.0.1, anna> Served /a.txt"},
      {"x\r\n1.2.3.4> Login admin", "x\\x0D\\x0A1.2.3.4> Login admin"},
      {"tab\there\x7F", "tab\\x09here\\x7F"},
      {"caf\xC3\xA9 \\x41", "caf\xC3\xA9 \\x41"},  // UTF-8 and backslashes stay as they are
      {std::string("nul\0byte", 8), "nul\\x00byte"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.logged);
    const TDateTime before = Now();
    AddLogLine(row.text);
    const TDateTime after = Now();
    std::string text;
    TDateTime time = 0;
    ASSERT_TRUE(TakeLogLine(text, time));
    EXPECT_EQ(text, row.logged);
    // The stamp is taken inside AddLogLine, between the two Now calls.
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
  }
  AddLogLine("pending");
  ClearLogList();
  std::string text;
  TDateTime time = 0;
  EXPECT_FALSE(TakeLogLine(text, time));
  DoneLogList();
}

TEST(LogList, ConcurrentWritersLoseNothingBelowCapacity) {
  Tftploglist list;
  list.Init();
  std::vector<std::thread> writers;
  // 4 writers times 16 lines is 64, which exactly fills the capacity shown in the first test. Any
  // missing line therefore means a lost write rather than an eviction.
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&list, w] {
      for (int i = 0; i < 16; ++i) list.Add(std::to_string(w), 0);
    });
  }
  for (std::thread& t : writers) t.join();
  int perWriter[4] = {};
  std::string text;
  TDateTime time = 0;
  while (list.Take(text, time)) ++perWriter[std::stoi(text)];
  for (int w = 0; w < 4; ++w) EXPECT_EQ(perWriter[w], 16) << "writer " << w;
}

}  // namespace
}  // namespace qm
