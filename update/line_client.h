#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

// One TCP connection (IPv4) that speaks in lines: every line sent is followed by CR LF; a line
// received ends at LF, and a CR before the LF is dropped. Not thread-safe: one owner at a time.
class TLineClient {
  public:
    // Longest line accepted. A longer one reads as empty and breaks the connection, so that a
    // peer can never make the client buffer without bound.
    static constexpr size_t kMaxLineBytes = 8192;

    TLineClient() = default;
    ~TLineClient();
    TLineClient(const TLineClient&) = delete;
    TLineClient& operator=(const TLineClient&) = delete;

    // Time-outs in milliseconds: the whole connect, and every single read or write.
    void SetTimeouts(int connectTimeoutMs, int readTimeoutMs);

    // Resolves host as IPv4 and connects within the connect time-out. A connection that is still
    // open is closed first. False when no address answers in time.
    bool Connect(const std::string& host, int port);
    bool Connected() const { return fsocket >= 0; }
    // Closes the connection and forgets any unread bytes; harmless when not connected.
    void Disconnect();

    // Sends text followed by CR LF. False when not connected or the peer does not take it in time.
    bool WriteLine(std::string_view text);

    // The next line without its end. A line that does not arrive within the read time-out, a
    // closed or broken connection and an overlong line all read as empty. At the end of the stream
    // a final piece without a line end counts as a line.
    std::string ReadLine();

    // Hands up to count bytes, as they arrive, to sink (bytes first buffered by ReadLine come
    // first). Stops early when the peer closes, a read times out or sink returns false. Gives the
    // number of bytes handed over.
    int64_t ReadBytes(int64_t count, const std::function<bool(const char* data, size_t size)>& sink);

  private:
    // Waits at most the read time-out for more bytes and appends them to fbuffer. False when none
    // came (time-out, end of stream or error); fatEnd is set at the end of the stream.
    bool ReceiveMore();

    int fsocket = -1;
    int fconnectTimeoutMs = 15000;
    int freadTimeoutMs = 30000;
    bool fatEnd = false;
    std::string fbuffer;  // received, not yet consumed
};

}  // namespace qm
