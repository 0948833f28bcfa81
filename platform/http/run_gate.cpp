#include "platform/http/run_gate.h"

#include <algorithm>
#include <chrono>

#include "platform/http/session_list.h"

namespace qm {

TRunGate::TRunGate(int slots, int64_t longMs) : fSlots(slots), fLongMs(std::max<int64_t>(1, longMs)) {}

uint64_t TRunGate::Enter() {
  if (fSlots <= 0) return 0;
  std::unique_lock<std::mutex> lock(fLock);
  TWaiter me;
  fWaiting.push_back(&me);
  for (;;) {
    const int64_t now = MonotonicMs();
    DropLong(now);
    const bool free = static_cast<int>(fRunning.size()) < fSlots;
    if (free && fWaiting.front() == &me) {
      fWaiting.pop_front();
      const uint64_t ticket = ++fNextTicket;
      fRunning.emplace_back(ticket, now);
      // The next in line takes a slot that is still free, or starts
      // watching the clock for commands that turn long.
      if (!fWaiting.empty() && (static_cast<int>(fRunning.size()) < fSlots || fWaiting.front()->Untimed))
        fWaiting.front()->Wake.notify_one();
      return ticket;
    }
    if (fRunning.empty()) {
      // Only the ones ahead are in the way; they pass the turn on.
      me.Untimed = true;
      me.Wake.wait(lock);
      me.Untimed = false;
      continue;
    }
    // Woken by a Leave, the one ahead, or when the oldest command turns
    // long and stops counting.
    int64_t oldest = fRunning.front().second;
    for (const auto& running : fRunning) oldest = std::min(oldest, running.second);
    me.Wake.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(1, oldest + fLongMs - now)));
  }
}

void TRunGate::Leave(uint64_t ticket) {
  if (ticket == 0) return;
  std::lock_guard<std::mutex> guard(fLock);
  auto it = std::find_if(fRunning.begin(), fRunning.end(), [&](const auto& r) { return r.first == ticket; });
  if (it == fRunning.end()) return;
  fRunning.erase(it);
  if (!fWaiting.empty()) fWaiting.front()->Wake.notify_one();
}

int TRunGate::Running() const {
  std::lock_guard<std::mutex> guard(fLock);
  return static_cast<int>(fRunning.size());
}

int TRunGate::Waiting() const {
  std::lock_guard<std::mutex> guard(fLock);
  return static_cast<int>(fWaiting.size());
}

void TRunGate::DropLong(int64_t now) {
  std::erase_if(fRunning, [&](const auto& r) { return now - r.second >= fLongMs; });
}

void TRunSlot::Leave() {
  if (fGate == nullptr) return;
  fGate->Leave(fTicket);
  fGate = nullptr;
}

}  // namespace qm
