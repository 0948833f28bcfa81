/*
 * Checks that TMemoryStream and the temporary TFileStream give the same results for seeking and
 * reading over ten bytes, that a temporary file leaves no name in its folder, and that HTTP dates
 * are formatted in GMT.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/http/file_stream.h"
#include "platform/http/http_date.h"
#include "platform/http/memory_stream.h"

namespace qm::test {
namespace {

// Both streams must agree on reading and seeking over the same bytes.
void CheckSeekAndRead(TStream& s, const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(s.Size(), 10);
  struct {
    int64_t offset;
    TSeekOrigin origin;
    int64_t position;
  } const rows[] = {
      {3, TSeekOrigin::Beginning, 3}, {2, TSeekOrigin::Current, 5},  {-1, TSeekOrigin::End, 9},
      {-20, TSeekOrigin::End, -1},    {4, TSeekOrigin::End, 14},     {0, TSeekOrigin::Beginning, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.offset);
    int64_t before = s.Position();
    // Seek returns the new position. Going before the start returns -1 and leaves the position as
    // it was, while going past the end (14) is allowed.
    EXPECT_EQ(s.Seek(row.offset, row.origin), row.position);
    EXPECT_EQ(s.Position(), row.position < 0 ? before : row.position);
  }
  char buffer[16] = {};
  // After the last row the position is 0, so the reads get 4 bytes, then the 6 that remain, then 0
  // at the end.
  EXPECT_EQ(s.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(s.Read(buffer, 16), 6);
  EXPECT_EQ(s.Read(buffer, 16), 0);
  s.Seek(14, TSeekOrigin::Beginning);
  EXPECT_EQ(s.Read(buffer, 4), 0);  // past the end reads nothing
}

TEST(Streams, MemoryAndFileStreamsReadAndSeekAlike) {
  TMemoryStream memory("0123456789");
  CheckSeekAndRead(memory, "memory");

  // The file stream starts empty and is filled here, then checked with the same rows as the memory
  // stream.
  auto file = TFileStream::CreateTemporary();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Write("0123456789", 10), 10);
  CheckSeekAndRead(*file, "file");
}

TEST(Streams, TemporaryFileHasNoNameAndGrows) {
  const std::filesystem::path folder = std::filesystem::current_path() / "temporary-test";
  std::filesystem::create_directories(folder);
  auto spool = TFileStream::CreateTemporary(folder.string());
  ASSERT_TRUE(spool);
  // The folder stays empty after creation, so the temporary file has no name there.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(spool->Write("abc", 3), 3);
  EXPECT_EQ(spool->Size(), 3);
  // A folder that does not exist makes creation fail.
  EXPECT_FALSE(TFileStream::CreateTemporary((folder / "missing").string()));
}

TEST(HttpDate, FormatsInGmt) {
  // The input is in seconds since the epoch; 0 gives the epoch itself.
  EXPECT_EQ(FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(FormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

}  // namespace
}  // namespace qm::test
