#pragma once

#include <string>

namespace qm {

// Hands argument to the desktop's default handler: starts xdg-open with it as its one argument,
// without a shell. The caller makes sure it cannot be taken for an option (it must not begin
// with "-"). Does not wait for the handler; its process is reaped on a background thread.
// False when no handler could be started.
bool StartDesktopHandler(std::string argument);

}  // namespace qm
