/*
 * Drives the server fixture with raw socket clients to check how a handler's answer goes out. A
 * content stream is sent from its current position with a Content-Length the layer sets itself,
 * and a file-backed stream is moved chunk by chunk through TFileSink.ReadInto instead of Read. The
 * tests also check that streams are freed when the client leaves or stalls or the server stops.
 * The two test streams report through state that outlives them: TProbeStream through a caller's
 * flag and two static flags, and TFileBackedStream through a TPullRecord. Further tests cover CR
 * and LF removal in custom headers, a 304 without a body, a single write per answer, and handler
 * exceptions turned into 500.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/http/file_stream.h"
#include "platform/http/http_date.h"
#include "platform/http/memory_stream.h"
#include "raw_client.h"
#include "server_fixture.h"

namespace qm::test {
namespace {

// An endless stream of "x" that tells when it is freed and may sleep in Read
// until the server stops, as a paced download does.
class TProbeStream : public TStream {
 public:
  // fFreed is a reference because the stream is destroyed on the server's side, and the test reads
  // the flag afterwards.
  TProbeStream(std::atomic<bool>& freed, bool sleepUntilStop) : fFreed(freed), fSleep(sleepUntilStop) {}
  ~TProbeStream() override { fFreed = true; }
  // When sleeping, polls every 10 ms for at most 1000 rounds (about 10 s) and records whether the
  // stop flag was seen. Either way it then fills the whole buffer and returns count, so the stream
  // never ends.
  int64_t Read(void* buffer, int64_t count) override {
    if (fSleep) {
      fReading = true;
      for (int i = 0; i < 1000 && !(fStop && fStop->load()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      fSawStop = fStop && fStop->load();
    }
    std::memset(buffer, 'x', static_cast<size_t>(count));
    fPosition += count;
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return -1; }
  int64_t Position() const override { return fPosition; }
  int64_t Size() const override { return -1; }
  // If the layer never calls this, fStop stays null and a sleeping Read waits the full 10 s.
  void SetStopFlag(const std::atomic<bool>* stop) override { fStop = stop; }
  // Static, so the values carry over from one test to the next; StopCutsPacedDownload resets them
  // before it starts.
  static inline std::atomic<bool> fReading{false};
  static inline std::atomic<bool> fSawStop{false};

 private:
  std::atomic<bool>& fFreed;
  bool fSleep;
  const std::atomic<bool>* fStop = nullptr;
  int64_t fPosition = 0;
};

// How a TFileBackedStream was pulled; it outlives the stream.
struct TPullRecord {
  std::atomic<bool> freed{false};
  std::atomic<int> reads{0};
  std::atomic<int> moves{0};
  std::vector<int64_t> counts;  // asked of each ReadInto, on the connection's thread
  // When set, the second ReadInto waits for the server's stop and for Stop to
  // shut the socket down, and notes what the sink moved then.
  bool moveAfterStop = false;
  // Stays -1 unless the delayed second ReadInto actually ran.
  std::atomic<int64_t> movedAfterStop{-1};
};

// A stream over a temporary file that offers the file to the layer.
class TFileBackedStream : public TStream {
 public:
  // Writes content to a temporary file. A positive sparseSize then extends the file with
  // ftruncate, and the part past the content reads as zeros. If that fails, fFile is reset, so
  // Ok() reports false. The final rewind makes sending start at the content.
  TFileBackedStream(const std::string& content, int64_t sparseSize, TPullRecord& record)
      : fFile(TFileStream::CreateTemporary()), fRecord(record) {
    if (!fFile) return;
    fFile->Write(content.data(), static_cast<int64_t>(content.size()));
    if (sparseSize > 0 && ::ftruncate(fFile->Handle(), sparseSize) != 0) fFile.reset();
    if (fFile) fFile->Seek(0, TSeekOrigin::Beginning);
  }
  ~TFileBackedStream() override { fRecord.freed = true; }
  bool Ok() const { return fFile != nullptr; }
  // Counted so that tests can show the layer never fell back to reading through a buffer.
  int64_t Read(void* buffer, int64_t count) override {
    ++fRecord.reads;
    return fFile->Read(buffer, count);
  }
  // Passes the descriptor and the current position to the sink, then seeks forward by the amount
  // returned, so the next call continues where this one stopped.
  int64_t ReadInto(TFileSink& sink, int64_t count) override {
    fRecord.counts.push_back(count);
    ++fRecord.moves;
    // The delay applies only on the second call, and only once the layer has set a stop flag.
    const bool afterStop = fRecord.moveAfterStop && fRecord.counts.size() == 2 && fStop != nullptr;
    if (afterStop) {
      // Waits up to 5 s for the stop flag, then another 300 ms, so that Stop has shut the socket
      // down before the move is tried.
      for (int i = 0; i < 500 && !fStop->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    int64_t n = sink.MoveFromFile(fFile->Handle(), fFile->Position(), count);
    if (afterStop) fRecord.movedAfterStop = n;
    fFile->Seek(n, TSeekOrigin::Current);
    return n;
  }
  void SetStopFlag(const std::atomic<bool>* stop) override { fStop = stop; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return fFile->Seek(offset, origin); }
  int64_t Position() const override { return fFile->Position(); }
  int64_t Size() const override { return fFile->Size(); }

 private:
  std::unique_ptr<TFileStream> fFile;
  TPullRecord& fRecord;
  const std::atomic<bool>* fStop = nullptr;
};

class AnswerTest : public THttpServerTest {};

TEST_F(AnswerTest, FileBackedStreamGoesOutThroughItsFileChunkByChunk) {
  fConfig.StreamChunkBytes = 64 * 1024;
  std::string content;
  for (int i = 0; i < 300000; ++i) content += static_cast<char>('a' + i % 23);
  TPullRecord record;
  fHandler = [&](THttpRequest&, THttpResponse& response) {
    auto stream = std::make_unique<TFileBackedStream>(content, 0, record);
    ASSERT_TRUE(stream->Ok());
    // The answer starts from this position, so 300000 - 1000 = 299000 bytes are expected.
    stream->Seek(1000, TSeekOrigin::Beginning);  // from the position on
    response.ContentStream = std::move(stream);
    EXPECT_TRUE(response.WriteContent());
    EXPECT_EQ(response.ContentBytesWritten(), 299000);
  };
  StartServer();
  TRawAnswer answer = Exchange(Port(), "GET /file HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(answer.Header("content-length"), "299000");
  EXPECT_TRUE(answer.Body == content.substr(1000)) << "body of " << answer.Body.size() << " bytes differs";
  // One call per chunk, none through a buffer.
  EXPECT_TRUE(record.freed.load());
  // 299000 = 4 x 65536 + 36856, so the last call asks only for what is left.
  EXPECT_EQ(record.counts, (std::vector<int64_t>{65536, 65536, 65536, 65536, 36856}));
  EXPECT_EQ(record.reads.load(), 0);
}

TEST_F(AnswerTest, FileBackedStreamIsFreedWhenClientLeavesOrStalls) {
  fConfig.StallTimeoutMs = 300;
  for (bool leaves : {true, false}) {
    SCOPED_TRACE(leaves ? "client leaves" : "client stalls");
    TPullRecord record;
    std::atomic<bool> writeResult{true};
    fHandler = [&](THttpRequest&, THttpResponse& response) {
      // Far more than the socket buffers hold; sparse, so it takes no disk.
      auto stream = std::make_unique<TFileBackedStream>("start", int64_t{256} << 20, record);
      ASSERT_TRUE(stream->Ok());
      response.ContentStream = std::move(stream);
      writeResult = response.WriteContent();
    };
    StartServer();
    {
      TRawClient client(Port());
      ASSERT_TRUE(client.Send("GET /big HTTP/1.1\r\nHost: x\r\n\r\n"));
      EXPECT_FALSE(client.ReadSome(4096).empty());
      // When the client stays, it reads 4096 bytes and then stops reading. The server's sends back
      // up until the 300 ms stall limit drops the connection.
      if (leaves) client.Close();
      ASSERT_TRUE(WaitFor([&] { return record.freed.load(); }, 10000));
    }
    // WriteContent reports failure both when the client leaves and when it stalls.
    EXPECT_FALSE(writeResult.load());
    EXPECT_EQ(record.reads.load(), 0);
    EXPECT_TRUE(WaitFor([&] { return fServer.ConnectionCount() == 0; }));
    // Stopped so that StartServer can start a fresh server for the next case.
    fServer.Stop();
  }
}

TEST_F(AnswerTest, ContentStreamGoesOutWithItsLength) {
  fHandler = [](THttpRequest&, THttpResponse& response) {
    auto stream = std::make_unique<TMemoryStream>(std::string(300000, 'a') + "end");
    // Ten 'a' bytes remain before "end", giving a 13-byte body.
    stream->Seek(299990, TSeekOrigin::Beginning);  // sent from its position
    response.ContentStream = std::move(stream);
    response.ContentType = "application/octet-stream";
    response.LastModified = 1.5;  // 1899-12-31 12:00 local time
    // The CR and LF are removed from the value, so the text after them cannot become a header line
    // of its own.
    response.CustomHeaders.Add("Content-Disposition", "attachment\r\nX-Injected: 1");
    // Ignored: exactly one Content-Length goes out, with the real value 13.
    response.CustomHeaders.Add("Content-Length", "1");  // the layer frames the answer
  };
  StartServer();
  TRawAnswer answer = Exchange(Port(), "GET /f HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(answer.Status, 200);
  EXPECT_EQ(answer.Body, "aaaaaaaaaaend");
  EXPECT_EQ(answer.Header("content-length"), "13");
  EXPECT_EQ(answer.HeaderCount("content-length"), 1u);
  EXPECT_EQ(answer.Header("content-type"), "application/octet-stream");
  EXPECT_EQ(answer.Header("last-modified"), FormatHttpDate(TimeTFromDateTime(1.5)));
  EXPECT_EQ(answer.Header("content-disposition"), "attachmentX-Injected: 1");
  EXPECT_EQ(answer.HeaderCount("x-injected"), 0u);
}

TEST_F(AnswerTest, StatusWithoutContentAndExplicitWrite) {
  std::atomic<bool> secondWrite{true};
  std::atomic<int64_t> counted{-1};
  fHandler = [&](THttpRequest& request, THttpResponse& response) {
    // A 304 goes out with no body and no Content-Length.
    if (request.Document == "/304") {
      response.ResponseNo = 304;
      return;
    }
    response.ContentText = "first";
    ASSERT_TRUE(response.WriteContent());
    counted = response.ContentBytesWritten();
    response.ContentText = "second";
    // After a successful write, a second WriteContent returns false and does not change the body
    // or the count.
    secondWrite = response.WriteContent();
  };
  StartServer();
  TRawAnswer notModified = Exchange(Port(), "GET /304 HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(notModified.Status, 304);
  EXPECT_EQ(notModified.Body, "");
  EXPECT_EQ(notModified.HeaderCount("content-length"), 0u);

  TRawAnswer written = Exchange(Port(), "GET /page HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(written.Status, 200);
  EXPECT_EQ(written.Body, "first");
  EXPECT_EQ(counted.load(), 5);
  EXPECT_FALSE(secondWrite.load());
}

TEST_F(AnswerTest, HandlerExceptionAnswers500AndIsReported) {
  fHandler = [](THttpRequest&, THttpResponse& response) {
    response.ContentText = "half done";
    // Thrown after ContentText was set. The check below shows the partial text is not sent with
    // the 500.
    throw std::runtime_error("disk on fire");
  };
  StartServer();
  TRawAnswer answer = Exchange(Port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(answer.Status, 500);
  EXPECT_EQ(answer.Body.find("half done"), std::string::npos);
  // The server goes on serving.
  fHandler = [](THttpRequest&, THttpResponse& response) { response.ContentText = "fine"; };
  EXPECT_EQ(Exchange(Port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n").Body, "fine");
  // Exactly one report, which carries the exception's message.
  auto reports = Recorded(fExceptions);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("disk on fire"), std::string::npos);
}

TEST_F(AnswerTest, ContentStreamIsFreedWhenClientLeaves) {
  std::atomic<bool> freed{false};
  std::atomic<bool> writeResult{true};
  fHandler = [&](THttpRequest&, THttpResponse& response) {
    response.ContentStream = std::make_unique<TProbeStream>(freed, false);
    writeResult = response.WriteContent();
  };
  StartServer();
  {
    TRawClient client(Port());
    ASSERT_TRUE(client.Send("GET /endless HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Receiving data shows the body had started before the client is destroyed at the end of the
    // block.
    EXPECT_FALSE(client.ReadSome(4096).empty());
  }
  ASSERT_TRUE(WaitFor([&] { return freed.load(); }, 10000));
  EXPECT_FALSE(writeResult.load());
  EXPECT_TRUE(WaitFor([&] { return fServer.ConnectionCount() == 0; }));
}

TEST_F(AnswerTest, StopDuringAFileBackedAnswerRaisesNoSignal) {
  // sendfile on the socket that Stop has shut down fails with EPIPE, which
  // would raise SIGPIPE and end this process if the layer let it.
  TPullRecord record;
  record.moveAfterStop = true;
  fConfig.StreamChunkBytes = 4096;
  fHandler = [&](THttpRequest&, THttpResponse& response) {
    response.ContentStream = std::make_unique<TFileBackedStream>(std::string(100000, 'x'), 0, record);
  };
  StartServer();
  TRawClient client(Port());
  ASSERT_TRUE(client.Send("GET /stopping HTTP/1.1\r\nHost: x\r\n\r\n"));
  // After two moves, the second ReadInto is waiting for the stop flag, so Stop arrives while a
  // move is under way.
  ASSERT_TRUE(WaitFor([&] { return record.moves.load() == 2; }));
  fServer.Stop();
  // Checked right after Stop returns, so Stop has already released the connection's stream by
  // then.
  EXPECT_TRUE(record.freed.load());
  // The move attempted on the shut socket transferred nothing.
  EXPECT_EQ(record.movedAfterStop.load(), 0);
}

TEST_F(AnswerTest, StopCutsPacedDownload) {
  std::atomic<bool> freed{false};
  // Reset because the flags are static and keep their values from earlier tests.
  TProbeStream::fReading = false;
  TProbeStream::fSawStop = false;
  fHandler = [&](THttpRequest&, THttpResponse& response) {
    response.ContentStream = std::make_unique<TProbeStream>(freed, true);
  };
  StartServer();
  TRawClient client(Port());
  ASSERT_TRUE(client.Send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"));
  // Waits until Read is inside its sleep loop, so that Stop lands during a read.
  ASSERT_TRUE(WaitFor([&] { return TProbeStream::fReading.load(); }));
  fServer.Stop();
  EXPECT_TRUE(freed.load());
  // Shows that the layer handed its stop flag to the stream and that Read saw it set.
  EXPECT_TRUE(TProbeStream::fSawStop.load());
  EXPECT_TRUE(client.ClosedWithin(2000));
  EXPECT_TRUE(Recorded(fExceptions).empty());
}

}  // namespace
}  // namespace qm::test
