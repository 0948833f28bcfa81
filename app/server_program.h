#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qm {

// The whole headless program for the arguments after the program name.
// Returns the exit status: 0 done, 1 refused or failed, 2 usage error.
int RunServerProgram(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace qm
