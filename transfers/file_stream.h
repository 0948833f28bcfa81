#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/http/stream.h"
#include "transfers/clock.h"

namespace qm {

// Open-mode words of tcustomfilestream::Create. The low bits choose the
// access; kFileCreate creates (or truncates) the file for reading and writing.
// The share bits (0x10 to 0x40, e.g. kFileShareDenyNone) are accepted and have
// no effect: files are always shared with other readers and writers.
constexpr uint16_t kFileOpenRead = 0x0000;
constexpr uint16_t kFileOpenWrite = 0x0001;
constexpr uint16_t kFileOpenReadWrite = 0x0002;
constexpr uint16_t kFileShareDenyNone = 0x0040;
constexpr uint16_t kFileCreate = 0xFF00;

// Permission bits for a created file, before the process's umask.
constexpr uint32_t kDefaultFileRights = 0666;

// A file stream that holds every Read and Write to a bytes-per-second limit by
// sleeping on the calling thread, and keeps the stream's entry in TransferList
// up to date from its first read or write until it is destroyed.
//
// Pacing is per call: a call that moved n bytes lasts at least
// n * 1000 / limit ms (read plus sleep, the sleep rounded up to whole ms so
// that the rate never exceeds the limit); nothing carries over between calls,
// so the caller's chunk size is the pacing granularity. Offsets are 64-bit.
// One thread uses a stream at a time; the clock must outlive the stream.
class tcustomfilestream final : public TStream {
  public:
    // Opens FileName with the open-mode word Mode; Rights are the permission
    // bits of a file that Mode creates. LimitBaudrate is in bytes per second,
    // 0 or less for no limit. Null when the file cannot be opened (errno tells
    // why); then no id is drawn and nothing is listed.
    static std::unique_ptr<tcustomfilestream> Create(const std::string& Username, const std::string& FileName,
                                                     uint16_t Mode, uint32_t Rights, int32_t LimitBaudrate,
                                                     TClock& clock = SystemClock());

    // Removes the stream's entry from TransferList and closes the file.
    ~tcustomfilestream() override;

    tcustomfilestream(const tcustomfilestream&) = delete;
    tcustomfilestream& operator=(const tcustomfilestream&) = delete;

    // Bytes read (0 at the end, -1 on a read error), after any pacing sleep.
    int64_t Read(void* buffer, int64_t count) override;
    // Read without the copy: sink moves the bytes straight from the file.
    // Paced, counted and listed per call like Read, except that the pacing
    // sleep comes first (for what the file holds of count): the bytes leave
    // after it, as a Read's bytes are sent after Read has slept.
    int64_t ReadInto(TFileSink& sink, int64_t count) override;
    // Bytes written (-1 on a write error), after any pacing sleep.
    int64_t Write(const void* buffer, int64_t count);

    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Position() const override { return fPosition; }
    int64_t Size() const override;

    // A pacing sleep ends early once *stop turns true; the read or write
    // still returns what it moved. stop must outlive the stream's use.
    void SetStopFlag(const std::atomic<bool>* stop) override { fStop = stop; }

    int32_t Id() const { return fid; }
    int64_t BytesRead() const { return fbytesread; }
    int64_t BytesWritten() const { return fbyteswritten; }

  private:
    tcustomfilestream(int fd, const std::string& Username, const std::string& FileName, int32_t LimitBaudrate,
                      TClock& clock);

    // Sleeps what is left of n bytes' share of the limit after the call's own
    // time since t0.
    void Pace(int64_t n, uint32_t t0, const char* failureTrace);
    void Publish();

    int fHandle;
    TClock& fClock;
    const std::atomic<bool>* fStop = nullptr;
    int64_t fPosition = 0;

    int32_t fbytespersecond;
    std::string fusername;
    std::string ffilename;
    uint32_t fstarttime;
    int64_t fbytesread = 0;
    int64_t fbyteswritten = 0;
    int32_t fid;
};

}  // namespace qm
