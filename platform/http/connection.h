#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/http/request.h"
#include "platform/http/response.h"
#include "platform/http/run_gate.h"

namespace qm {

class THttpServerCore;

// One accepted connection: reads one request under the time limits, settles
// its session, runs the command event and writes the answer. Lives on the
// connection's thread; the socket belongs to the core, which closes it.
class THttpConnection final : private TFileSink {
 public:
  THttpConnection(THttpServerCore& core, int fd, std::string peer);

  // Serves the connection to its end. Never throws.
  void Run() noexcept;

  // Writes an answer once (THttpResponse::WriteContent).
  bool WriteResponse(THttpResponse& response);

 private:
  enum class TWait { Ready, Closed, TimedOut, Stopped, Failed };

  // Reads whatever arrives into fPending, waiting until deadline (monotonic
  // ms) at most.
  TWait ReadMore(int64_t deadline);
  // Sends all of data; false when the client went away, stalled for the
  // stall time-out, or the server is stopping. With more, the kernel holds
  // back a part-filled packet for the bytes that follow.
  bool SendAll(const char* data, size_t size, bool more = false);
  // Waits until the socket can take more bytes; false as SendAll.
  bool WaitWritable();
  // The body of a streamed answer: up to length bytes (-1: to the stream's
  // end), through the stream's file when it has one.
  bool SendStream(TStream& stream, int64_t length, THttpResponse& response);
  // TFileSink: sendfile(2) to the socket; a failure sets fSinkFailed.
  int64_t MoveFromFile(int fd, int64_t offset, int64_t count) override;
  // MoveFromFile for files that sendfile refuses: read and send.
  int64_t CopyFromFile(int fd, int64_t offset, int64_t count);
  // Reads and checks the request; on refusal sets status (0: just close).
  bool ReadRequest(THttpRequest& request, int& status);
  void SettleSession(THttpRequest& request);
  void Dispatch(THttpRequest& request);
  // A short answer of the layer's own (400, 408, 413, 431, 500, 501).
  void SendStatus(int status);
  // After an answer sent before the request was read to its end: stop
  // sending, then read and drop what the client still sends for a short
  // while, so that the answer is not lost to a reset.
  void DrainInput();

  THttpServerCore& fCore;
  const int fFd;
  const std::string fPeer;
  const int64_t fStartTick;
  std::string fPending;
  bool fHead = false;
  bool fRequestComplete = false;
  // Set once any answer has begun to go out.
  bool fAnswerStarted = false;
  std::string fSetCookie;
  // The command's turn at the run gate, while it holds one: given back as
  // soon as the answer begins to go out.
  TRunSlot* fRunSlot = nullptr;
  // Set when MoveFromFile could not deliver to the client.
  bool fSinkFailed = false;
  // Set once sendfile has refused a file; later moves copy.
  bool fCopyFiles = false;
  std::vector<char> fCopyBuffer;
};

}  // namespace qm
