#include "transfers/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "log/log_list.h"
#include "transfers/transfer_list.h"

namespace qm {

namespace {

const char kReadPaceFailure[] = "Exception on calculating wait time for file stream rate limiter (read).";

int OpenFlags(uint16_t mode) {
    // The create word fills the high byte; share bits may be or-ed into it like into any other mode.
    if ((mode & kFileCreate) == kFileCreate) return O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
    switch (mode & 0x0003) {
        case kFileOpenWrite:
            return O_WRONLY | O_CLOEXEC;
        case kFileOpenReadWrite:
            return O_RDWR | O_CLOEXEC;
        default:
            return O_RDONLY | O_CLOEXEC;
    }
}

}  // namespace

std::unique_ptr<tcustomfilestream> tcustomfilestream::Create(const std::string& Username, const std::string& FileName,
                                                             uint16_t Mode, uint32_t Rights, int32_t LimitBaudrate,
                                                             TClock& clock) {
    int fd;
    do {
        fd = ::open(FileName.c_str(), OpenFlags(Mode), static_cast<mode_t>(Rights & 07777));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    return std::unique_ptr<tcustomfilestream>(new tcustomfilestream(fd, Username, FileName, LimitBaudrate, clock));
}

tcustomfilestream::tcustomfilestream(int fd, const std::string& Username, const std::string& FileName,
                                     int32_t LimitBaudrate, TClock& clock)
    : fHandle(fd),
      fClock(clock),
      fbytespersecond(LimitBaudrate),
      fusername(Username),
      ffilename(FileName),
      fstarttime(clock.Tick()),
      fid(NewStreamId()) {
    DebugTrace("File stream created for " + ffilename + " (id: " + std::to_string(fid) + ").");
}

tcustomfilestream::~tcustomfilestream() {
    if (RemoveTransfer(fid)) {
        DebugTrace("File stream stopped: " + ffilename + ".");
    } else {
        DebugTrace("Couldn't locate " + ffilename + " from transfer list to stop it.");
    }
    ::close(fHandle);
}

int64_t tcustomfilestream::Read(void* buffer, int64_t count) {
    const uint32_t t0 = fClock.Tick();
    int64_t n = 0;
    auto* out = static_cast<char*>(buffer);
    while (n < count) {
        const ssize_t got = ::pread(fHandle, out + n, static_cast<size_t>(count - n), fPosition + n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (n == 0) n = -1;
            break;
        }
        if (got == 0) break;
        n += got;
    }
    if (n > 0) fPosition += n;
    fbytesread += n;
    if (fbytespersecond > 0 && fbytesread > 0) Pace(n, t0, kReadPaceFailure);
    Publish();
    return n;
}

int64_t tcustomfilestream::ReadInto(TFileSink& sink, int64_t count) {
    const uint32_t t0 = fClock.Tick();
    // The bytes leave inside this call, so the share is slept before they
    // do: they then reach the client no sooner than a Read's bytes, which go
    // out after Read has slept. Paced is what the file still holds of count.
    if (fbytespersecond > 0 && count > 0) {
        const int64_t size = Size();
        const int64_t planned = size < 0 ? count : std::clamp<int64_t>(size - fPosition, 0, count);
        if (planned > 0) Pace(planned, t0, kReadPaceFailure);
    }
    const int64_t n = count > 0 ? sink.MoveFromFile(fHandle, fPosition, count) : 0;
    if (n > 0) fPosition += n;
    fbytesread += n;
    Publish();
    return n;
}

int64_t tcustomfilestream::Write(const void* buffer, int64_t count) {
    const uint32_t t0 = fClock.Tick();
    int64_t n = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (n < count) {
        const ssize_t put = ::pwrite(fHandle, in + n, static_cast<size_t>(count - n), fPosition + n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (n == 0 && put < 0) n = -1;
            break;
        }
        n += put;
    }
    if (n > 0) fPosition += n;
    fbyteswritten += n;
    if (fbytespersecond > 0 && fbyteswritten > 0) {
        Pace(n, t0, "Exception on calculating wait time for file stream rate limiter (write).");
    }
    Publish();
    return n;
}

void tcustomfilestream::Pace(int64_t n, uint32_t t0, const char* failureTrace) {
    try {
        // The call's own time, read modulo 2^32 as signed, so a wrap of the
        // counter between the two readings still gives a small positive figure.
        const auto spent = static_cast<int32_t>(fClock.Tick() - t0);
        // Rounded up: a truncated share would let every call run a fraction
        // of a millisecond short, and the rate would creep above the limit.
        const int64_t share = n > 0 ? (n * 1000 + fbytespersecond - 1) / fbytespersecond : 0;
        const int64_t wait = share - spent;
        if (wait > 0) fClock.Sleep(static_cast<uint32_t>(wait > UINT32_MAX ? UINT32_MAX : wait), fStop);
    } catch (...) {
        DebugTrace(failureTrace);
    }
}

void tcustomfilestream::Publish() {
    const auto elapsed = static_cast<int32_t>(TickDiff(fstarttime, fClock.Tick()));
    UpdateTransfer(fusername, ffilename, elapsed, fid, Size(), fPosition);
}

int64_t tcustomfilestream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    switch (origin) {
        case TSeekOrigin::Beginning:
            base = 0;
            break;
        case TSeekOrigin::Current:
            base = fPosition;
            break;
        case TSeekOrigin::End:
            base = Size();
            if (base < 0) return -1;
            break;
    }
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    fPosition = base + offset;
    return fPosition;
}

int64_t tcustomfilestream::Size() const {
    struct stat info {};
    if (::fstat(fHandle, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

}  // namespace qm
