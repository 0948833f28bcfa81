#pragma once

#include <iosfwd>

namespace qm {

// Takes every waiting log line, writes it to out in the log file's line form
// (date, time, "> ", text) and appends it to the log file when the settings
// name one. Returns how many lines it took. The headless program's stand-in
// for the main window's timer; one thread only.
int WriteWaitingLogLines(std::ostream& out);

}  // namespace qm
