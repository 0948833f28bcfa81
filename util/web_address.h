#pragma once

#include <string_view>

namespace qm {

// Opens "http://" + address in the desktop's default handler (xdg-open, started without a shell;
// the address is passed as one argument). False for an empty address or when no handler could
// be started. Does not wait for the handler; its process is reaped in the background.
bool OpenWebAddress(std::string_view address);

}  // namespace qm
