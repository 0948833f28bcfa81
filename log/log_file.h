#pragma once

#include <cstdint>
#include <string>

#include "util/date_time.h"

namespace qm {

// Appends one line to the log file: the time as local date and time text
// (time left out at exactly midnight), "> ", the text (control characters as
// \xNN) and a line end. Nothing happens when fileName or text is empty.
//
// With maxBytes > 0 and a file already larger than maxBytes, the file first
// becomes fileName + ".old" (replacing an older one) and the line starts a new
// file; when that move fails the line is appended to the old file. So the file
// may pass maxBytes by one line. Failures are not reported (a report would be a
// log line itself). The file is opened and closed for every line.
//
// Single writer: only the main thread (the timer of the main window, or the
// headless server's output loop) calls it.
void WriteLogFileLine(const std::string& fileName, int64_t maxBytes, const std::string& text, TDateTime time);

// The log file's line for time and text, without its line end.
std::string FormatLogFileLine(const std::string& text, TDateTime time);

}  // namespace qm
