#pragma once

#include <iosfwd>

#include "app/command_line.h"

namespace qm {

// Runs one of the user commands on the data folder of line.DataDir, holding
// the data folder's lock while it reads and writes the accounts file. Reads a
// password from in with --password-stdin; prints results to out and one-line
// reasons for refusals to err. Returns the exit status: 0 done, 1 refused.
int RunUserCommand(const TCommandLine& line, std::istream& in, std::ostream& out, std::ostream& err);

// A random password of 16 letters and digits (about 93 bits), without the
// look-alikes 0, O, 1, l and I.
std::string GeneratePassword();

}  // namespace qm
