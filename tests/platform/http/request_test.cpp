/*
 * Checks how the HTTP server parses requests by sending hand-built raw bytes over Exchange and
 * comparing the answers. The fixture's handler counts its calls and echoes the command, the
 * decoded document, each parameter tagged as query or body, and the full content of any spooled
 * post stream. Rows with a non-200 status instead check that the handler never ran. Separate tests
 * cover the form-size limit, HEAD answers, and the spool file that backs PostStream.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/http/memory_stream.h"
#include "raw_client.h"
#include "server_fixture.h"

namespace qm::test {
namespace {

// Builds exactly count header lines: Host plus count-1 "X-n" lines. For example, 3 gives Host, X-1
// and X-2. That is why 2048 passes and 2049 gets 431.
std::string WithHeaderLines(int count) {
  std::string request = "GET / HTTP/1.1\r\nHost: x\r\n";
  for (int i = 1; i < count; ++i) request += "X-" + std::to_string(i) + ": v\r\n";
  return request + "\r\n";
}

// Content-Length comes from body.size(), so a body with NUL bytes such as kMultipart is counted in
// full.
std::string Post(const std::string& contentType, const std::string& body, const std::string& target = "/") {
  return "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A chunked POST up to its first chunk.
std::string ChunkedHead(const std::string& contentType) {
  return "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: " + contentType + "\r\nTransfer-Encoding: chunked\r\n\r\n";
}

// Cuts the body into 100000-byte chunks with hex sizes. 250000 bytes go out as 186a0, 186a0 and
// c350, then the closing "0" chunk.
std::string Chunked(const std::string& contentType, const std::string& body) {
  std::string request = ChunkedHead(contentType);
  const size_t piece = 100000;
  for (size_t at = 0; at < body.size(); at += piece) {
    std::string part = body.substr(at, piece);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    request += size + part + "\r\n";
  }
  return request + "0\r\n\r\n";
}

using namespace std::string_literals;

// The s literal keeps the embedded NUL byte; a plain char array would end the string at "hello".
const std::string kMultipart =
    "--XyZ\r\nContent-Disposition: form-data; name=\"filename\"; filename=\"a.txt\"\r\n\r\nhello\0world\r\n--XyZ--\r\n"s;

class RequestTest : public THttpServerTest {
 protected:
  void SetUp() override {
    // The echo shows what the handler received.
    fHandler = [this](THttpRequest& request, THttpResponse& response) {
      // The counter lets refused rows prove that the handler was never called.
      ++fCalls;
      std::string echo = request.Command + " doc=" + request.Document + "\n";
      for (size_t i = 0; i < request.Params.Count(); ++i) {
        const TParam& p = request.Params[i];
        echo += (p.FromBody ? "body " : "query ") + p.Name + "=" + p.Value + "\n";
      }
      // In the table below, form bodies appear as body params, while multipart, chunked and
      // octet-stream bodies arrive as this stream and are echoed as post=.
      if (request.PostStream) {
        // Size gives the byte count, so the whole spool is read into one string.
        std::string data(static_cast<size_t>(request.PostStream->Size()), '\0');
        request.PostStream->Read(data.data(), static_cast<int64_t>(data.size()));
        echo += "post=" + data + "\n";
      }
      response.ContentText = echo;
    };
    StartServer();
  }
  std::atomic<int> fCalls{0};
};

TEST_F(RequestTest, AnswersTableOfRawRequests) {
  struct TRow {
    const char* name;
    std::string request;
    int status;
    // Expected echo; empty: refused before the handler.
    std::string echo;
  };
  // "a=" plus 1048576 bytes is 1048578 bytes, two over the 1048576-byte body that
  // FormBodyAtLimitIsDecoded shows is accepted.
  const std::string bigForm = "a=" + std::string(1024 * 1024, 'x');
  const TRow rows[] = {
      {"plain get", "GET /docs/a.txt HTTP/1.1\r\nHost: x\r\n\r\n", 200, "GET doc=/docs/a.txt\n"},
      {"http/1.0", "GET / HTTP/1.0\r\n\r\n", 200, "GET doc=/\n"},
      {"utf-8 escapes", "GET /M%C3%BCsik/a%20b.txt HTTP/1.1\r\nHost: x\r\n\r\n", 200,
       "GET doc=/M\xC3\xBCsik/a b.txt\n"},
      {"bad escapes kept", "GET /a%zz/b%4/c% HTTP/1.1\r\nHost: x\r\n\r\n", 200, "GET doc=/a%zz/b%4/c%\n"},
      {"plus in path", "GET /a+b HTTP/1.1\r\nHost: x\r\n\r\n", 200, "GET doc=/a+b\n"},
      {"query left out", "GET /d/?x=1#frag HTTP/1.1\r\nHost: x\r\n\r\n", 200, "GET doc=/d/\nquery x=1\n"},
      {"absolute target", "GET http://example.test/a?b=1 HTTP/1.1\r\nHost: x\r\n\r\n", 200,
       "GET doc=/a\nquery b=1\n"},
      {"params order and case", "GET /?b=2&B=3&a=%41+x&flag&&=e HTTP/1.1\r\nHost: x\r\n\r\n", 200,
       "GET doc=/\nquery b=2\nquery B=3\nquery a=A x\nquery flag=\nquery =e\n"},
      {"form body after query", Post("application/x-www-form-urlencoded; charset=UTF-8", "user=x+y&pw=%26", "/?q=1"),
       200, "POST doc=/\nquery q=1\nbody user=x y\nbody pw=&\n"},
      {"multipart spooled", Post("multipart/form-data; boundary=XyZ", kMultipart), 200,
       "POST doc=/\npost=" + kMultipart + "\n"},
      {"chunked body spooled", Chunked("application/octet-stream", std::string(250000, 'z')), 200,
       "POST doc=/\npost=" + std::string(250000, 'z') + "\n"},
      // Attacks and malformed requests.
      {"2048 header lines", WithHeaderLines(2048), 200, "GET doc=/\n"},
      {"2049 header lines", WithHeaderLines(2049), 431, ""},
      {"huge header", "GET / HTTP/1.1\r\nX-Big: " + std::string(70000, 'a') + "\r\n\r\n", 431, ""},
      {"form body over limit", Post("application/x-www-form-urlencoded", bigForm), 413, ""},
      {"chunked form over limit", Chunked("application/x-www-form-urlencoded", bigForm), 413, ""},
      {"bad request line", "GARBAGE\r\n\r\n", 400, ""},
      {"bad version", "GET / HTTP/9\r\n\r\n", 400, ""},
      {"target without slash", "GET a/b HTTP/1.1\r\nHost: x\r\n\r\n", 400, ""},
      {"unsupported method", "PUT /a HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 501, ""},
      {"bad content length", "POST / HTTP/1.1\r\nContent-Length: x1\r\n\r\n", 400, ""},
      {"endless chunk extension", ChunkedHead("text/plain") + "1;" + std::string(200000, 'e'), 400, ""},
      {"endless trailer", ChunkedHead("text/plain") + "0\r\nX-T: " + std::string(200000, 't'), 400, ""},
  };
  // Each row opens its own connection through Exchange, so one row cannot affect the next.
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    int callsBefore = fCalls.load();
    TRawAnswer answer = Exchange(Port(), row.request);
    EXPECT_EQ(answer.Status, row.status);
    // Every answer, refused or not, must carry Connection: close and the ServerName set in the
    // fixture.
    EXPECT_EQ(answer.Header("connection"), "close");
    EXPECT_EQ(answer.Header("server"), "Quillmoor test");
    // Refused rows compare only the call count; their bodies are not checked.
    if (row.status != 200) {
      EXPECT_EQ(fCalls.load(), callsBefore) << "the handler must not see a refused request";
    } else if (!row.echo.empty()) {
      EXPECT_EQ(answer.Body, row.echo);
      // Content-Length must match the echo byte for byte.
      EXPECT_EQ(answer.Header("content-length"), std::to_string(row.echo.size()));
    }
  }
}

// 1048574 'x' plus "a=" makes exactly 1048576 bytes, the largest form body that is still decoded.
TEST_F(RequestTest, FormBodyAtLimitIsDecoded) {
  std::string value(1024 * 1024 - 2, 'x');
  TRawAnswer answer = Exchange(Port(), Post("application/x-www-form-urlencoded", "a=" + value));
  EXPECT_EQ(answer.Status, 200);
  EXPECT_EQ(answer.Body, "POST doc=/\nbody a=" + value + "\n");
}

// The handler still builds "HEAD doc=/x\n" (12 bytes). The answer must report that length but send
// no body, and ReadAll returns once the server closes.
TEST_F(RequestTest, HeadAnswerHasHeadersOnly) {
  TRawClient client(Port());
  ASSERT_TRUE(client.Send("HEAD /x HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string raw = client.ReadAll();
  TRawAnswer answer = ParseAnswer(raw);
  EXPECT_EQ(answer.Status, 200);
  EXPECT_EQ(answer.Header("content-length"), std::to_string(std::string("HEAD doc=/x\n").size()));
  EXPECT_EQ(answer.Header("content-type"), "text/html; charset=UTF-8");
  EXPECT_EQ(answer.Body, "");
}

// TMPDIR points at a fresh, empty folder. While the handler runs, that folder must still be empty,
// which shows the spool has no name in it.
TEST_F(RequestTest, PostStreamIsSeekableAndNameless) {
  // A folder of its own, so that other files cannot disturb the check.
  const std::filesystem::path spool = std::filesystem::current_path() / "spool-test";
  std::filesystem::remove_all(spool);
  std::filesystem::create_directories(spool);
  // The old value, or its absence, is kept so it can be put back at the end.
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string saved = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", spool.c_str(), 1);
  std::string seen;
  bool namedFile = true;
  fHandler = [&](THttpRequest& request, THttpResponse& response) {
    ASSERT_TRUE(request.PostStream);
    // The spool never shows in the temporary folder, so nothing is left
    // behind whatever happens to the process.
    namedFile = !std::filesystem::is_empty(spool);
    TStream& s = *request.PostStream;
    char buffer[6] = {};
    // Ten bytes with Seek(-5, End) gives position 5. Reading 5 bytes yields "56789" and leaves the
    // position at 10.
    s.Seek(-5, TSeekOrigin::End);
    s.Read(buffer, 5);
    seen = std::string(buffer) + "|" + std::to_string(s.Size()) + "|" + std::to_string(s.Position());
    response.ContentText = "ok";
  };
  // An octet-stream body is spooled, so the handler sees it as PostStream.
  TRawAnswer answer = Exchange(Port(), Post("application/octet-stream", "0123456789"));
  EXPECT_EQ(answer.Status, 200);
  EXPECT_EQ(seen, "56789|10|10");
  EXPECT_FALSE(namedFile);
  if (oldTmp) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace qm::test
