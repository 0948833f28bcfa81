#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "util/date_time.h"

namespace qm {

// One waiting log line.
struct Tftplogdata {
  TDateTime time = 0;  // when the line was added, local time
  std::string text;    // the line without its time
};

// A bounded first-in, first-out list of log lines. Any thread adds; the main
// window's timer (or the headless server's output loop) takes. Every operation
// takes lock for its whole run and copies lines in or out; the lock is a leaf.
class Tftploglist {
public:
  static constexpr int32_t kCapacity = 64;

  // Empties the list and sets the capacity to kCapacity.
  void Init();
  // Empties the list.
  void Done();

  // Appends a line stamped with time; a full list first drops its oldest line.
  void Add(const std::string& text, TDateTime time);
  // False (with text empty and time 0) when the list is empty; otherwise gives
  // the oldest line and removes it.
  bool Take(std::string& text, TDateTime& time);
  void Clear();
  int32_t Count() const;

private:
  mutable std::mutex lock;
  int32_t maxcount = kCapacity;
  std::deque<Tftplogdata> data;  // oldest first, never longer than maxcount
};

// The process-wide list of waiting log lines.
extern Tftploglist LogList;

void InitLogList();
void DoneLogList();

// How every part of the program reports an event. Any thread. The text is
// stamped with the current local time; control characters (CR, LF, tabs, ...)
// in it are written as \xNN, so text that came from a request can never start
// a line of its own in the log view or the log file.
void AddLogLine(const std::string& text);
// Oldest waiting line of LogList; false when none waits. Main thread.
bool TakeLogLine(std::string& text, TDateTime& time);
void ClearLogList();

// Control characters (bytes below 0x20 and 0x7F) of text written as \xNN.
std::string EscapeLogText(const std::string& text);

// The debug-trace sink: accepts detailed diagnostics and keeps nothing.
void DebugTrace(const std::string& text);

}  // namespace qm
