#include "platform/http/connection.h"

#include <algorithm>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/asio/buffer.hpp>
#include <cerrno>
#include <ctime>
#include <limits>
#include <poll.h>
#include <strings.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/http/file_stream.h"
#include "platform/http/http_date.h"
#include "platform/http/server_core.h"
#include "platform/http/session_list.h"
#include "platform/http/status_text.h"
#include "platform/http/url_decode.h"

namespace qm {

namespace http = boost::beast::http;

namespace {

const char kSessionCookie[] = "IDHTTPSESSIONID";
const char kDefaultContentType[] = "text/html; charset=UTF-8";
constexpr size_t kReadBytes = 16 * 1024;
constexpr size_t kBodyPieceBytes = 64 * 1024;
// What DrainInput reads and drops at most, and for how long.
constexpr int64_t kDrainBytes = 4 * 1024 * 1024;
constexpr int64_t kDrainMs = 2000;
// The most one sendfile call is asked to move, and the buffer of the copying
// fallback.
constexpr int64_t kSendfileBytes = 1 << 30;
constexpr int64_t kCopyBytes = 64 * 1024;

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameText(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

bool IsUrlEncodedForm(const std::string& contentType) {
  return SameText(Trim(contentType.substr(0, contentType.find(';'))), "application/x-www-form-urlencoded");
}

// The path and query of a request target in origin form ("/a?b") or absolute
// form ("http://host/a?b"); false for anything else.
bool SplitTarget(const std::string& target, std::string& path, std::string& query) {
  std::string rest = target;
  for (const char* scheme : {"http://", "https://"}) {
    size_t n = std::char_traits<char>::length(scheme);
    if (rest.size() >= n && ::strncasecmp(rest.c_str(), scheme, n) == 0) {
      size_t slash = rest.find_first_of("/?#", n);
      rest = slash == std::string::npos ? "/" : rest.substr(slash);
      if (rest[0] != '/') rest = "/" + rest;
      break;
    }
  }
  if (rest.empty() || rest[0] != '/') return false;
  size_t hash = rest.find('#');
  if (hash != std::string::npos) rest.resize(hash);
  size_t mark = rest.find('?');
  path = rest.substr(0, mark);
  query = mark == std::string::npos ? std::string() : rest.substr(mark + 1);
  return true;
}

// The ids of the session cookies a request carries, in the order sent.
std::vector<std::string> SessionCookieIds(const THeaderList& headers) {
  std::vector<std::string> ids;
  for (const std::string& cookies : headers.Values("Cookie")) {
    size_t start = 0;
    while (start <= cookies.size()) {
      size_t end = cookies.find(';', start);
      if (end == std::string::npos) end = cookies.size();
      std::string cookie = Trim(cookies.substr(start, end - start));
      size_t eq = cookie.find('=');
      if (eq == sizeof kSessionCookie - 1 && cookie.compare(0, eq, kSessionCookie) == 0)
        ids.push_back(cookie.substr(eq + 1));
      start = end + 1;
    }
  }
  return ids;
}

// Marks the session as used when a good part of its time-out has passed
// since it last was: a request whose body takes longer than the time-out (a
// large upload on a slow line) must still find its session at the end.
void KeepAlive(THttpSession* session, int64_t timeoutMs) {
  if (session == nullptr || timeoutMs <= 0) return;
  if (MonotonicMs() - session->LastAccessTick() >= std::clamp<int64_t>(timeoutMs / 4, 1, 1000)) session->Touch();
}

}  // namespace

THttpConnection::THttpConnection(THttpServerCore& core, int fd, std::string peer)
    : fCore(core), fFd(fd), fPeer(std::move(peer)), fStartTick(MonotonicMs()) {}

void THttpConnection::Run() noexcept {
  std::string failure;
  try {
    THttpRequest request;
    int status = 0;
    if (!ReadRequest(request, status)) {
      if (status != 0) {
        SendStatus(status);
        // A client too slow for the time limits is dropped at once.
        if (!fRequestComplete && status != 408) DrainInput();
      }
      return;
    }
    if (fCore.Stopping()) return;
    SettleSession(request);
    Dispatch(request);
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  // The catch-all: whatever escaped the events or the layer is reported, and
  // the client gets a 500 unless part of an answer has already gone out.
  fCore.Report("Request from " + fPeer + " failed: " + failure);
  if (fAnswerStarted) return;
  try {
    SendStatus(500);
  } catch (...) {
    // Nothing more can be told to this client.
  }
}

THttpConnection::TWait THttpConnection::ReadMore(int64_t deadline) {
  for (;;) {
    int64_t left = std::min(deadline - MonotonicMs(), fCore.Config().StallTimeoutMs);
    if (left <= 0) return TWait::TimedOut;
    pollfd waits[2] = {{fFd, POLLIN, 0}, {fCore.StopFd(), POLLIN, 0}};
    int ready = ::poll(waits, 2, static_cast<int>(std::min<int64_t>(left, 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return TWait::Failed;
    if (waits[1].revents != 0) return TWait::Stopped;
    if (ready == 0) return TWait::TimedOut;
    char buffer[kReadBytes];
    ssize_t n = ::recv(fFd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return TWait::Failed;
    if (n == 0) return TWait::Closed;
    fPending.append(buffer, static_cast<size_t>(n));
    return TWait::Ready;
  }
}

bool THttpConnection::SendAll(const char* data, size_t size, bool more) {
  while (size > 0) {
    ssize_t n = ::send(fFd, data, size, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitWritable()) return false;
  }
  return true;
}

bool THttpConnection::WaitWritable() {
  for (;;) {
    pollfd waits[2] = {{fFd, POLLOUT, 0}, {fCore.StopFd(), POLLIN, 0}};
    int ready = ::poll(waits, 2, static_cast<int>(std::min<int64_t>(fCore.Config().StallTimeoutMs, 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    // A client that stops reading for the stall time-out, a stop, or an error.
    return ready > 0 && waits[1].revents == 0;
  }
}

int64_t THttpConnection::MoveFromFile(int fd, int64_t offset, int64_t count) {
  if (fCopyFiles) return CopyFromFile(fd, offset, count);
  int64_t moved = 0;
  while (moved < count) {
    off_t at = static_cast<off_t>(offset + moved);
    ssize_t n = ::sendfile(fFd, fd, &at, static_cast<size_t>(std::min<int64_t>(count - moved, kSendfileBytes)));
    if (n > 0) {
      moved += n;
      continue;
    }
    if (n == 0) break;  // the file ended before count
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (WaitWritable()) continue;
    } else if (errno == EINVAL || errno == ENOSYS) {
      // A file system without sendfile support: copy from now on.
      fCopyFiles = true;
      return moved + CopyFromFile(fd, offset + moved, count - moved);
    }
    fSinkFailed = true;
    break;
  }
  return moved;
}

int64_t THttpConnection::CopyFromFile(int fd, int64_t offset, int64_t count) {
  if (fCopyBuffer.empty()) fCopyBuffer.resize(kCopyBytes);
  int64_t moved = 0;
  while (moved < count) {
    ssize_t n = ::pread(fd, fCopyBuffer.data(),
                        static_cast<size_t>(std::min<int64_t>(count - moved, kCopyBytes)), offset + moved);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!SendAll(fCopyBuffer.data(), static_cast<size_t>(n))) {
      fSinkFailed = true;
      break;
    }
    moved += n;
  }
  return moved;
}

bool THttpConnection::ReadRequest(THttpRequest& request, int& status) {
  const THttpServerConfig& config = fCore.Config();
  http::request_parser<http::buffer_body> parser;
  parser.header_limit(static_cast<std::uint32_t>(std::clamp<int64_t>(config.MaxHeaderBytes, 1, UINT32_MAX)));
  // No limit here: form bodies are counted below and other bodies go to disk.
  // (An empty optional is not "unlimited" in every Boost release.)
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  boost::beast::error_code ec;

  // The header: all of it within the header time-out.
  const int64_t headerDeadline = fStartTick + config.HeaderTimeoutMs;
  while (!parser.is_header_done()) {
    if (!fPending.empty()) {
      size_t used = parser.put(boost::asio::buffer(fPending.data(), fPending.size()), ec);
      fPending.erase(0, used);
      // need_buffer: the header is done and the body waits for a buffer.
      if (ec == http::error::need_more || ec == http::error::need_buffer) {
        ec = {};
      } else if (ec) {
        status = ec == http::error::header_limit ? 431 : 400;
        return false;
      }
      if (parser.is_header_done()) break;
    }
    TWait wait = ReadMore(headerDeadline);
    if (wait == TWait::TimedOut) status = 408;
    if (wait != TWait::Ready) return false;
  }

  auto& header = parser.get();
  // Counted after parsing: the byte limit already bounds how many there can be.
  if (std::distance(header.begin(), header.end()) > config.MaxHeaderLines) {
    status = 431;
    return false;
  }
  for (const auto& field : header) request.RawHeaders.Add(std::string(field.name_string()), std::string(field.value()));
  switch (header.method()) {
    case http::verb::get: request.Command = "GET"; break;
    case http::verb::post: request.Command = "POST"; break;
    case http::verb::head: request.Command = "HEAD"; break;
    default: status = 501; return false;
  }
  fHead = header.method() == http::verb::head;
  request.Version = header.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
  request.Uri = std::string(header.target());
  std::string path;
  if (!SplitTarget(request.Uri, path, request.QueryString)) {
    status = 400;
    return false;
  }
  request.Document = DecodeUrlPath(path);
  request.Params.AddUrlEncoded(request.QueryString, false);
  request.ContentType = request.RawHeaders.Value("Content-Type");
  request.RemoteIP = fPeer;

  if (parser.is_done()) {
    fRequestComplete = true;
    return true;
  }

  // The body: a URL-encoded form is read into memory up to its limit, anything
  // else is spooled to a temporary file so that memory stays flat.
  const bool form = IsUrlEncodedForm(request.ContentType);
  if (form && parser.content_length() && *parser.content_length() > static_cast<uint64_t>(config.MaxFormBodyBytes)) {
    status = 413;
    return false;
  }
  std::unique_ptr<TFileStream> spool;
  if (!form) {
    spool = TFileStream::CreateTemporary();
    if (!spool) {
      fCore.Report("Cannot create a temporary file for a request body.");
      status = 500;
      return false;
    }
  }
  if (header.version() >= 11 && SameText(request.RawHeaders.Value("Expect"), "100-continue")) {
    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    if (!SendAll(kContinue, sizeof kContinue - 1)) return false;
  }
  // The session the request names is kept alive while the body arrives.
  std::shared_ptr<THttpSession> bodySession;
  for (const std::string& id : SessionCookieIds(request.RawHeaders)) {
    bodySession = fCore.Sessions().Find(id);
    if (bodySession) break;
  }
  const int64_t sessionTimeoutMs = fCore.Sessions().TimeoutMs();
  std::string formText;
  int64_t received = 0;
  std::vector<char> piece(kBodyPieceBytes);
  parser.eager(true);
  while (!parser.is_done()) {
    size_t used = 0;
    if (!fPending.empty()) {
      parser.get().body().data = piece.data();
      parser.get().body().size = piece.size();
      used = parser.put(boost::asio::buffer(fPending.data(), fPending.size()), ec);
      fPending.erase(0, used);
      size_t got = piece.size() - parser.get().body().size;
      received += static_cast<int64_t>(got);
      if (form) {
        formText.append(piece.data(), got);
        if (received > config.MaxFormBodyBytes) {
          status = 413;
          return false;
        }
      } else if (got > 0 && spool->Write(piece.data(), static_cast<int64_t>(got)) < 0) {
        fCore.Report("Cannot write a request body to its temporary file.");
        status = 500;
        return false;
      }
      if (ec == http::error::need_buffer) {
        ec = {};
        continue;
      }
      if (ec && ec != http::error::need_more) {
        status = 400;
        return false;
      }
      ec = {};
      if (parser.is_done()) break;
      if (used > 0 && !fPending.empty()) continue;
    }
    // What is still pending here is a chunk's header line or the trailer,
    // which the parser takes only whole and does not limit itself: an endless
    // one would grow without bound.
    if (static_cast<int64_t>(fPending.size()) > config.MaxHeaderBytes) {
      status = 400;
      return false;
    }
    TWait wait = ReadMore(MonotonicMs() + config.StallTimeoutMs);
    if (wait == TWait::TimedOut) status = 408;
    if (wait != TWait::Ready) return false;
    KeepAlive(bodySession.get(), sessionTimeoutMs);
  }
  fRequestComplete = true;
  request.ContentLength = received;
  if (form) {
    request.Params.AddUrlEncoded(formText, true);
  } else if (received > 0) {
    spool->Seek(0, TSeekOrigin::Beginning);
    request.PostStream = std::move(spool);
  }
  return true;
}

void THttpConnection::SettleSession(THttpRequest& request) {
  THttpSessionList& sessions = fCore.Sessions();
  const THttpServerEvents& events = fCore.Events();
  const std::vector<std::string> ids = SessionCookieIds(request.RawHeaders);
  for (const std::string& id : ids) {
    request.Session = sessions.Find(id);
    if (request.Session) return;
  }
  if (!ids.empty() && events.OnInvalidSession) events.OnInvalidSession(fPeer, ids.front());
  request.Session = sessions.Create(fPeer);
  if (!request.Session) return;
  // The id is a bearer secret: scripts may not read it, and other sites'
  // pages may not make the browser send it with a form post.
  fSetCookie = std::string(kSessionCookie) + "=" + request.Session->SessionID() + "; HttpOnly; SameSite=Lax; Path=/";
  if (events.OnSessionStart) events.OnSessionStart(*request.Session);
}

void THttpConnection::Dispatch(THttpRequest& request) {
  THttpResponse response;
  response.fConnection = this;
  {
    TRunSlot slot(fCore.RunGate());
    fRunSlot = &slot;
    try {
      if (fCore.Events().OnCommand) fCore.Events().OnCommand(request, response);
    } catch (...) {
      fRunSlot = nullptr;
      throw;
    }
    fRunSlot = nullptr;
  }
  if (!response.fWritten) WriteResponse(response);
  // The stream goes now, before the connection closes; on an exception the
  // answer's destructor frees it.
  response.ContentStream.reset();
}

void THttpConnection::SendStatus(int status) {
  THttpResponse response;
  response.fConnection = this;
  response.ResponseNo = status;
  response.ContentText = StatusPage(status);
  WriteResponse(response);
  response.fConnection = nullptr;
}

bool THttpConnection::WriteResponse(THttpResponse& response) {
  if (response.fWritten) return false;
  response.fWritten = true;
  fAnswerStarted = true;
  // Sending waits on the client, and a paced body sleeps: the turn goes to
  // the next command.
  if (fRunSlot != nullptr) fRunSlot->Leave();
  std::unique_ptr<TStream> stream = std::move(response.ContentStream);
  const int status = response.ResponseNo;
  const bool bodyAllowed = status >= 200 && status != 204 && status != 304;
  const bool sendBody = bodyAllowed && !fHead;

  int64_t length = static_cast<int64_t>(response.ContentText.size());
  if (stream) {
    length = response.ContentLength;
    if (length < 0 && stream->Size() >= 0) length = std::max<int64_t>(0, stream->Size() - stream->Position());
  }

  std::string head = "HTTP/1.1 " + std::to_string(status) + " " +
                     HeaderSafe(response.ResponseText.empty() ? ReasonPhrase(status) : response.ResponseText) +
                     "\r\nConnection: close\r\nDate: " + FormatHttpDate(::time(nullptr)) + "\r\n";
  if (!fCore.Config().ServerName.empty()) head += "Server: " + HeaderSafe(fCore.Config().ServerName) + "\r\n";
  if (bodyAllowed) {
    head += "Content-Type: " + HeaderSafe(response.ContentType.empty() ? kDefaultContentType : response.ContentType) +
            "\r\n";
    if (length >= 0) head += "Content-Length: " + std::to_string(length) + "\r\n";
  }
  if (response.LastModified != 0)
    head += "Last-Modified: " + FormatHttpDate(TimeTFromDateTime(response.LastModified)) + "\r\n";
  if (!fSetCookie.empty()) head += "Set-Cookie: " + fSetCookie + "\r\n";
  for (size_t i = 0; i < response.CustomHeaders.Count(); ++i) {
    const auto& [name, value] = response.CustomHeaders[i];
    std::string safeName = HeaderSafe(name);
    // The layer alone frames the message.
    if (safeName.empty() || SameText(safeName, "Content-Length") || SameText(safeName, "Transfer-Encoding") ||
        SameText(safeName, "Connection"))
      continue;
    head += safeName + ": " + HeaderSafe(value) + "\r\n";
  }
  head += "\r\n";

  if (!stream) {
    const bool withBody = sendBody && length > 0;
    // Two sends rather than one copy of a page that may be large.
    if (!SendAll(head.data(), head.size(), withBody)) return false;
    if (withBody && !SendAll(response.ContentText.data(), response.ContentText.size())) return false;
    if (sendBody) response.fBodyBytes = length;
    return true;
  }

  if (!SendAll(head.data(), head.size())) return false;
  if (!sendBody) return true;
  return SendStream(*stream, length, response);
}

bool THttpConnection::SendStream(TStream& stream, int64_t length, THttpResponse& response) {
  stream.SetStopFlag(&fCore.StopFlag());
  const int64_t chunk = std::max<int64_t>(1, fCore.Config().StreamChunkBytes);
  // Each chunk is one call of the stream's, so that pacing and its transfer
  // entry advance per chunk on either path.
  bool direct = true;
  std::vector<char> buffer;
  int64_t left = length;
  while (left != 0) {
    if (fCore.Stopping()) return false;
    int64_t want = left < 0 ? chunk : std::min(chunk, left);
    int64_t n = TStream::kNoFileSource;
    if (direct) {
      n = stream.ReadInto(*this, want);
      if (fSinkFailed) return false;
      direct = n != TStream::kNoFileSource;
    }
    if (!direct) {
      if (buffer.empty()) buffer.resize(static_cast<size_t>(chunk));
      n = stream.Read(buffer.data(), want);
      if (n > 0 && !SendAll(buffer.data(), static_cast<size_t>(std::min(n, want)))) return false;
    }
    if (n <= 0) break;
    n = std::min(n, want);
    response.fBodyBytes += n;
    if (left > 0) left -= n;
  }
  // A stream that ended before the announced length leaves the answer short;
  // the closed connection tells the client.
  return left <= 0;
}

void THttpConnection::DrainInput() {
  ::shutdown(fFd, SHUT_WR);
  const int64_t deadline = MonotonicMs() + kDrainMs;
  int64_t dropped = 0;
  while (dropped < kDrainBytes) {
    fPending.clear();
    if (ReadMore(deadline) != TWait::Ready) return;
    dropped += static_cast<int64_t>(fPending.size());
  }
}

}  // namespace qm
