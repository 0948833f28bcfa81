#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/http/header_list.h"
#include "platform/http/stream.h"
#include "util/date_time.h"

namespace qm {

class THttpConnection;

// The answer to one request. The command event fills it in; whatever it has
// not written when it returns is written by the server. Every answer closes
// its connection. Used by the connection's thread only.
class THttpResponse {
 public:
  THttpResponse() = default;
  THttpResponse(const THttpResponse&) = delete;
  THttpResponse& operator=(const THttpResponse&) = delete;
  ~THttpResponse();

  int ResponseNo = 200;
  // The reason phrase; empty gives the standard one for ResponseNo.
  std::string ResponseText;
  // Empty gives "text/html; charset=UTF-8".
  std::string ContentType;
  // The body, unless ContentStream is set.
  std::string ContentText;
  // A body pulled chunk by chunk from its position on the connection's thread
  // (a paced stream may sleep in Read). Owned by the answer and freed as soon as
  // it has been written, also when the client went away.
  std::unique_ptr<TStream> ContentStream;
  // For a ContentStream: the length to announce, -1 taking what remains of the
  // stream (one of unknown size is then sent to its end without a length). The
  // stream is never sent past it. A ContentText always announces its own size.
  int64_t ContentLength = -1;
  // Local date-time for the Last-Modified header; 0 sends none.
  TDateTime LastModified = 0;
  // Extra header lines. CR and LF are removed from names and values, so no
  // value can start a header of its own.
  THeaderList CustomHeaders;

  // Writes the status line, the header and the body now, from inside the
  // command event (a HEAD request gets the header only). Runs once: later calls
  // and the server's own write at the end do nothing. Returns true when the
  // whole answer went out; false when the client went away, a time-out struck,
  // the server is stopping or the answer was already written.
  bool WriteContent();

  bool HeaderHasBeenWritten() const { return fWritten; }
  // Body bytes sent so far (0 for HEAD and for answers without a body).
  int64_t ContentBytesWritten() const { return fBodyBytes; }

 private:
  friend class THttpConnection;
  THttpConnection* fConnection = nullptr;
  bool fWritten = false;
  int64_t fBodyBytes = 0;
};

}  // namespace qm
