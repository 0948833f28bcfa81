#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace qm {

// Lets at most a few connection threads run their command at once, in the
// order they asked. A burst of requests is then worked off a few at a time at
// full speed instead of all at once at a fraction each: no answer waits
// behind the time slices of every other, and the clients get their share of
// the processors. A command that keeps its slot longer than the long limit
// (waiting on a slow disk, storing a large upload) stops counting, so a slow
// or stuck command holds the others up by that much at most. Thread-safe.
class TRunGate {
 public:
  // slots: commands at once, 0 or less for no limit; longMs as above.
  TRunGate(int slots, int64_t longMs);
  TRunGate(const TRunGate&) = delete;
  TRunGate& operator=(const TRunGate&) = delete;

  // Blocks until the caller may run; returns the ticket for Leave (0 when
  // the gate has no limit).
  uint64_t Enter();
  // Gives the slot back; a ticket that has stopped counting is ignored.
  void Leave(uint64_t ticket);

  // Commands counted as running now, and callers waiting in Enter.
  int Running() const;
  int Waiting() const;

 private:
  struct TWaiter {
    std::condition_variable Wake;
    // Waiting without a time limit: nothing was running to turn long.
    bool Untimed = false;
  };
  // Stops counting the commands that have run for longMs. Lock held.
  void DropLong(int64_t now);

  const int fSlots;
  const int64_t fLongMs;
  mutable std::mutex fLock;
  std::deque<TWaiter*> fWaiting;                        // in arrival order
  std::vector<std::pair<uint64_t, int64_t>> fRunning;  // ticket, start ms
  uint64_t fNextTicket = 0;
};

// Holds a slot of a gate from construction until Leave or destruction.
class TRunSlot {
 public:
  explicit TRunSlot(TRunGate& gate) : fGate(&gate), fTicket(gate.Enter()) {}
  ~TRunSlot() { Leave(); }
  TRunSlot(const TRunSlot&) = delete;
  TRunSlot& operator=(const TRunSlot&) = delete;

  void Leave();

 private:
  TRunGate* fGate;
  uint64_t fTicket;
};

}  // namespace qm
