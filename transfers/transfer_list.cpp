/*
 * Holds the process-wide table of running transfers behind one mutex. Streams draw an id, then add
 * or refresh their row on each read or write and drop it when they are destroyed. The
 * administration view reads formatted rows through Snapshot. TransferListInit must run before any
 * stream draws an id, so that the generator is seeded.
 */
#include "transfers/transfer_list.h"

#include <chrono>
#include <cmath>

#include "log/log_list.h"
#include "util/number_text.h"

namespace qm {

namespace {
// The upper bound for drawn ids, which keeps every id to at most eight decimal digits.
constexpr int32_t kMaxStreamId = 99'999'999;
}  // namespace

Tcustomtransferlist TransferList;

Tcustomtransferlist::Tcustomtransferlist(TIdDraw draw) : fDraw(std::move(draw)) {}

void Tcustomtransferlist::Clear() {
    std::lock_guard<std::mutex> guard(fLock);
    fData.clear();
}

void Tcustomtransferlist::Seed(uint32_t seed) {
    std::lock_guard<std::mutex> guard(fLock);
    fRandom.seed(seed);
}

// Draws until it finds an id that no listed entry holds. The injected fDraw, when set, replaces
// the generator, and any exception gives 0.
int32_t Tcustomtransferlist::NewStreamId() {
    std::lock_guard<std::mutex> guard(fLock);
    try {
        std::uniform_int_distribution<int32_t> range(0, kMaxStreamId);
        for (;;) {
            // The lock is already held, so the draw function must not call back into the list.
            const int32_t id = fDraw ? fDraw() : range(fRandom);
            if (IndexOfLocked(id) < 0) return id;
        }
    } catch (...) {
        DebugTrace("Exception on generating stream id.");
        return 0;
    }
}

// Only size, pos and elapsed change for a known id. User and file name are taken only when the
// entry is first appended.
void Tcustomtransferlist::Update(const std::string& username, const std::string& filename, int32_t elapsed, int32_t id,
                                 int64_t size, int64_t pos) {
    std::lock_guard<std::mutex> guard(fLock);
    const int32_t index = IndexOfLocked(id);
    if (index >= 0) {
        Tcustomtransferdata& entry = fData[static_cast<size_t>(index)];
        entry.size = size;
        entry.pos = pos;
        entry.elapsed = elapsed;
        return;
    }
    fData.push_back(Tcustomtransferdata{id, username, filename, size, pos, elapsed});
}

bool Tcustomtransferlist::Remove(int32_t id) {
    std::lock_guard<std::mutex> guard(fLock);
    const int32_t index = IndexOfLocked(id);
    if (index < 0) return false;
    // erase shifts the later entries down, which keeps their order but changes their indexes.
    fData.erase(fData.begin() + index);
    return true;
}

int32_t Tcustomtransferlist::IndexOf(int32_t id) const {
    std::lock_guard<std::mutex> guard(fLock);
    return IndexOfLocked(id);
}

std::vector<Tcustomtransferdata> Tcustomtransferlist::Entries() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fData;
}

// Each row ends with a trailing separator after the speed field as well.
void Tcustomtransferlist::Snapshot(std::vector<std::string>& lines, const std::string& separator) const {
    std::lock_guard<std::mutex> guard(fLock);
    lines.clear();
    for (const Tcustomtransferdata& entry : fData) {
        // The average rate since the stream was created, not the current one.
        double speed = 0;
        // Skipping a zero elapsed time or a zero position avoids dividing by zero. For example,
        // pos 2,000,000 bytes over 4000 ms gives 500,000 bytes per second, which is truncated
        // before formatting.
        if (entry.elapsed != 0 && entry.pos != 0) {
            speed = static_cast<double>(entry.pos) / (static_cast<double>(entry.elapsed) / 1000.0);
            if (!std::isfinite(speed)) speed = 0;
        }
        lines.push_back(entry.username + separator + entry.filename + separator + FormatByteSize(entry.pos) +
                        separator + FormatByteSize(entry.size) + separator +
                        FormatByteSize(static_cast<int64_t>(std::trunc(speed))) + "/s" + separator);
    }
}

// A linear scan that the caller must run while holding fLock.
int32_t Tcustomtransferlist::IndexOfLocked(int32_t id) const {
    for (size_t i = 0; i < fData.size(); ++i) {
        if (fData[i].id == id) return static_cast<int32_t>(i);
    }
    return -1;
}

void TransferListInit() {
    TransferList.Clear();
    // The system clock's tick count, cut to 32 bits, seeds the generator, so each start gets a
    // different id sequence.
    TransferList.Seed(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void TransferListDone() { TransferList.Clear(); }

void TransferListSnapshot(std::vector<std::string>& lines, const std::string& separator) {
    TransferList.Snapshot(lines, separator);
}

void TransferListClear() { TransferList.Clear(); }

int32_t TransferIndexOf(int32_t id) { return TransferList.IndexOf(id); }

void UpdateTransfer(const std::string& username, const std::string& filename, int32_t elapsed, int32_t id, int64_t size,
                    int64_t pos) {
    TransferList.Update(username, filename, elapsed, id, size, pos);
}

bool RemoveTransfer(int32_t id) { return TransferList.Remove(id); }

int32_t NewStreamId() { return TransferList.NewStreamId(); }

}  // namespace qm
