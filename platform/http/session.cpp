/*
 * Stores a session's values as "name=value" strings that are searched by prefix. It also stamps
 * each session with the wall-clock time and the monotonic time of its last use.
 */
#include "platform/http/session.h"

#include <chrono>


namespace qm {

void TSessionContent::Add(const std::string& name, const std::string& value) { fLines.push_back(name + "=" + value); }

int TSessionContent::IndexOfName(const std::string& name) const {
  for (size_t i = 0; i < fLines.size(); ++i) {
    const std::string& line = fLines[i];
    // The "=" must follow the name directly, so "user" matches "user=x" (size 6 > 4, and line[4]
    // is "=") but not "username=x".
    if (line.size() > name.size() && line[name.size()] == '=' && line.compare(0, name.size(), name) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

std::string TSessionContent::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : fLines[static_cast<size_t>(i)].substr(name.size() + 1);
}

void TSessionContent::SetValues(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  // An empty value removes the line instead of storing "name=". Only the first line of the name is
  // affected; duplicates added with Add stay.
  if (value.empty()) {
    if (i >= 0) fLines.erase(fLines.begin() + i);
  } else if (i < 0) {
    Add(name, value);
  } else {
    fLines[static_cast<size_t>(i)] = name + "=" + value;
  }
}

void TSessionContent::Remove(const std::string& name) {
  // Searches again from the start after each erase, so every line of the name goes.
  for (int i = IndexOfName(name); i >= 0; i = IndexOfName(name)) fLines.erase(fLines.begin() + i);
}

THttpSession::THttpSession(std::string sessionId, std::string remoteHost)
    : fSessionID(std::move(sessionId)), fRemoteHost(std::move(remoteHost)) {
  Touch();
}

void THttpSession::Touch() {
  auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The monotonic tick is what expiry compares, so changes to the wall clock do not shorten or
  // lengthen a session.
  fLastAccessTick.store(tick.count());
  fLastAccess.store(Now());
}

}  // namespace qm
