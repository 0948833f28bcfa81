/*
 * Holds the live sessions in a map by id under one mutex. Create draws a fresh random id and Find
 * touches the session it returns. TakeExpired and Close take sessions out of the map and return
 * them, so their end events can run outside the lock.
 */
#include "platform/http/session_list.h"

#include <chrono>
#include <sodium.h>

namespace qm {

std::string NewSessionId() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::shared_ptr<THttpSession> THttpSessionList::Find(const std::string& id) {
  std::lock_guard<std::mutex> guard(fLock);
  auto it = fSessions.find(id);
  if (it == fSessions.end()) return nullptr;
  // Touched while the list's lock is held, so TakeExpired cannot drop a session between this
  // lookup and its new time.
  it->second->Touch();
  return it->second;
}

std::shared_ptr<THttpSession> THttpSessionList::Create(const std::string& remoteHost) {
  std::lock_guard<std::mutex> guard(fLock);
  // Once Close has run, no new session can appear.
  if (fClosed) return nullptr;
  std::string id = NewSessionId();
  while (fSessions.count(id) != 0) id = NewSessionId();
  auto session = std::make_shared<THttpSession>(id, remoteHost);
  fSessions.emplace(id, session);
  return session;
}

std::vector<std::shared_ptr<THttpSession>> THttpSessionList::TakeExpired(int64_t nowTick) {
  std::vector<std::shared_ptr<THttpSession>> expired;
  // A time-out of zero or less means sessions never expire.
  if (fTimeoutMs <= 0) return expired;
  std::lock_guard<std::mutex> guard(fLock);
  for (auto it = fSessions.begin(); it != fSessions.end();) {
    // With a time-out of 1000, a last tick of 5000 and now 6000, the difference is 1000, which is
    // at least 1000, so the session expires.
    if (nowTick - it->second->LastAccessTick() >= fTimeoutMs) {
      expired.push_back(it->second);
      it = fSessions.erase(it);
    } else {
      ++it;
    }
  }
  return expired;
}

std::vector<std::shared_ptr<THttpSession>> THttpSessionList::Close() {
  std::lock_guard<std::mutex> guard(fLock);
  fClosed = true;
  std::vector<std::shared_ptr<THttpSession>> all;
  for (auto& entry : fSessions) all.push_back(entry.second);
  fSessions.clear();
  return all;
}

int THttpSessionList::Count() const {
  std::lock_guard<std::mutex> guard(fLock);
  return static_cast<int>(fSessions.size());
}

}  // namespace qm
