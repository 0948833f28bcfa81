#pragma once

#include <iosfwd>

#include "app/command_line.h"

namespace qm {

// Serves until SIGINT or SIGTERM: locks the data folder, runs the start-up,
// starts the server and writes the log lines to out (and the log file) within
// a second; on the signal stops the server and saves everything. Returns the
// exit status: 0 after a signal, 1 when the data folder is locked or cannot be
// made, or the port cannot be bound.
//
// Blocks SIGINT and SIGTERM in the calling thread before any server thread
// starts, so that every thread inherits the mask and only the wait here takes
// them. Call it from the main thread of a program with no other threads.
int Serve(const TCommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace qm
