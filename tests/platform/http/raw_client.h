#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qm::test {

// A loopback TCP client for tests: every call is bounded by its time-out.
class TRawClient {
 public:
  // Connects to 127.0.0.1:port; Ok() tells whether it worked.
  explicit TRawClient(uint16_t port, int timeoutMs = 5000);
  ~TRawClient();
  TRawClient(const TRawClient&) = delete;
  TRawClient& operator=(const TRawClient&) = delete;

  bool Ok() const { return fFd >= 0; }
  // Sends all bytes; false when the server has closed the connection.
  bool Send(const std::string& data);
  // Reads until the server closes the connection (or the time-out).
  std::string ReadAll();
  // Reads at most max bytes, waiting up to the time-out; empty at EOF.
  std::string ReadSome(size_t max);
  // True when the server has closed its side (EOF or reset) within waitMs.
  bool ClosedWithin(int waitMs);
  void Close();

 private:
  int fFd = -1;
  int fTimeoutMs;
};

// One answer split into its parts.
struct TRawAnswer {
  int Status = 0;
  std::multimap<std::string, std::string> Headers;  // names in lower case
  std::string Body;
  std::string Header(const std::string& lowerName) const;
  size_t HeaderCount(const std::string& lowerName) const { return Headers.count(lowerName); }
};

TRawAnswer ParseAnswer(const std::string& raw);

// Connects, sends the request and reads the whole answer.
TRawAnswer Exchange(uint16_t port, const std::string& request);

}  // namespace qm::test
