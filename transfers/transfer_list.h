#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace qm {

// One running transfer as the administration window shows it.
struct Tcustomtransferdata {
    int32_t id = 0;        // the stream's id
    std::string username;  // the user the transfer belongs to
    std::string filename;  // full path the stream was opened with
    int64_t size = 0;      // file size at the stream's last read or write
    int64_t pos = 0;       // stream position after its last read or write
    int32_t elapsed = 0;   // ms from the stream's creation to its last read or write
};

// The list of running transfers, one entry per listed stream, in the order in
// which the streams first read or wrote. Every operation takes the list's own
// lock for its whole run (a leaf lock) and copies data in or out, so any
// thread may call any operation.
class Tcustomtransferlist {
  public:
    // Draws a candidate id in 0..99,999,999. Called with the list's lock held.
    using TIdDraw = std::function<int32_t()>;

    // An empty draw uses the list's own pseudo-random generator.
    explicit Tcustomtransferlist(TIdDraw draw = {});

    // Empties the list.
    void Clear();

    // Seeds the list's pseudo-random generator.
    void Seed(uint32_t seed);

    // A pseudo-random id in 0..99,999,999 that no listed entry holds; 0 when
    // drawing fails. Unlisted streams may hold the same id.
    int32_t NewStreamId();

    // Refreshes size, pos and elapsed of the entry with this id (its user and
    // file name stay as first recorded), or appends a new entry.
    void Update(const std::string& username, const std::string& filename, int32_t elapsed, int32_t id, int64_t size,
                int64_t pos);

    // Removes the entry with this id, keeping the order of the others. False
    // when no entry has it.
    bool Remove(int32_t id);

    // Index of the entry with this id, or -1.
    int32_t IndexOf(int32_t id) const;

    // Copies of all entries, in list order.
    std::vector<Tcustomtransferdata> Entries() const;

    // Replaces lines with one row per entry: user, file name, position, size
    // and average speed since the stream was created, each followed by
    // separator.
    void Snapshot(std::vector<std::string>& lines, const std::string& separator) const;

  private:
    int32_t IndexOfLocked(int32_t id) const;

    mutable std::mutex fLock;
    std::vector<Tcustomtransferdata> fData;
    std::mt19937 fRandom;
    TIdDraw fDraw;
};

// The one transfer list of the process, between TransferListInit and
// TransferListDone.
extern Tcustomtransferlist TransferList;

// Start-up: empties the list and seeds its generator from the clock. Called
// before the server can start.
void TransferListInit();

// Shutdown: empties the list. Called after the server has stopped.
void TransferListDone();

// The main window's rows of running transfers (see Tcustomtransferlist::Snapshot).
void TransferListSnapshot(std::vector<std::string>& lines, const std::string& separator);

// Operations of the process's list used by the file stream.
void TransferListClear();
int32_t TransferIndexOf(int32_t id);
void UpdateTransfer(const std::string& username, const std::string& filename, int32_t elapsed, int32_t id, int64_t size,
                    int64_t pos);
bool RemoveTransfer(int32_t id);
int32_t NewStreamId();

}  // namespace qm
