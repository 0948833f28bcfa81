#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/http/header_list.h"
#include "platform/http/param_list.h"
#include "platform/http/session.h"
#include "platform/http/stream.h"

namespace qm {

// One parsed request, handed to the command event on the connection's thread.
// It lives until the connection ends; everything in it comes from the client
// and is untrusted.
struct THttpRequest {
  // "GET", "POST" or "HEAD".
  std::string Command;
  // "HTTP/1.0" or "HTTP/1.1".
  std::string Version;
  // The request target as sent, undecoded.
  std::string Uri;
  // The URL path without query, percent-decoded (escapes read as bytes, so
  // UTF-8 escapes give UTF-8). Bad escapes are kept as they are; the path may
  // hold NUL bytes and ".." segments.
  std::string Document;
  // The text after "?" in the target, undecoded.
  std::string QueryString;
  // Query-string fields, then the fields of a URL-encoded body.
  TParamList Params;
  // Any body that is not URL-encoded (a multipart upload), spooled to a nameless
  // temporary file as it arrived and positioned at its start; null when the
  // request had no such body. Freed, and the file with it, when the request ends.
  std::unique_ptr<TStream> PostStream;
  // The header lines as received.
  THeaderList RawHeaders;
  // The Content-Type header; empty when absent.
  std::string ContentType;
  // Body length in bytes as received (0 without a body).
  int64_t ContentLength = 0;
  // The peer's IPv4 address as text ("192.0.2.7").
  std::string RemoteIP;
  // The request's session; null only while the server is stopping.
  std::shared_ptr<THttpSession> Session;
};

}  // namespace qm
