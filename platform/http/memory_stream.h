#pragma once

#include <string>
#include <utility>

#include "platform/http/stream.h"

namespace qm {

// A stream over bytes held in memory (a preview picture, an icon, a test
// body). Writing past the end grows it.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string data) : fData(std::move(data)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Position() const override { return fPosition; }
  int64_t Size() const override { return static_cast<int64_t>(fData.size()); }

  // Writes count bytes at the position, growing the data as needed; returns
  // count.
  int64_t Write(const void* buffer, int64_t count);

  const std::string& Data() const { return fData; }

 private:
  std::string fData;
  int64_t fPosition = 0;
};

}  // namespace qm
