/*
 * A mutex-guarded deque of timestamped log lines held in one process-wide instance, plus free
 * functions that escape, stamp and route lines through it. Producers call AddLogLine, and the
 * consumer drains lines with TakeLogLine in arrival order.
 */
#include "log/log_list.h"

namespace qm {

Tftploglist LogList;

void Tftploglist::Init() {
  std::lock_guard<std::mutex> guard(lock);
  maxcount = kCapacity;
  data.clear();
}

void Tftploglist::Done() {
  std::lock_guard<std::mutex> guard(lock);
  data.clear();
}

void Tftploglist::Add(const std::string& text, TDateTime time) {
  std::lock_guard<std::mutex> guard(lock);
  // A full list loses its oldest line: the window shows the newest ones.
  while (static_cast<int32_t>(data.size()) >= maxcount && !data.empty()) data.pop_front();
  data.push_back(Tftplogdata{time, text});
}

bool Tftploglist::Take(std::string& text, TDateTime& time) {
  std::lock_guard<std::mutex> guard(lock);
  if (data.empty()) {
    text.clear();
    time = 0;
    return false;
  }
  // Moving the text out costs no copy, because the front entry is popped right after.
  text = std::move(data.front().text);
  time = data.front().time;
  data.pop_front();
  return true;
}

void Tftploglist::Clear() {
  std::lock_guard<std::mutex> guard(lock);
  data.clear();
}

int32_t Tftploglist::Count() const {
  std::lock_guard<std::mutex> guard(lock);
  return static_cast<int32_t>(data.size());
}

void InitLogList() { LogList.Init(); }

void DoneLogList() { LogList.Done(); }

std::string EscapeLogText(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // Only bytes below 0x20 and DEL are escaped; bytes 0x80 and above, such as UTF-8 sequences,
    // pass through unchanged.
    if (byte < 0x20 || byte == 0x7F) {
      result += "\\x";
      // High nibble, then low: LF (0x0A) becomes the four characters \x0A, so "a\nb" turns into
      // "a\x0Ab".
      result += kHex[byte >> 4];
      result += kHex[byte & 0x0F];
    } else {
      result += c;
    }
  }
  return result;
}

// Escaping and the Now() stamp happen before Add takes the lock, so the time is when the caller
// reported the event.
void AddLogLine(const std::string& text) { LogList.Add(EscapeLogText(text), Now()); }

bool TakeLogLine(std::string& text, TDateTime& time) { return LogList.Take(text, time); }

void ClearLogList() { LogList.Clear(); }

void DebugTrace(const std::string& /*text*/) {}

}  // namespace qm
