#include "util/web_address.h"

#include <string>

#include "util/desktop_handler.h"

namespace qm {

bool OpenWebAddress(std::string_view address) {
    if (address.empty()) return false;
    // The "http://" in front keeps the address from being read as an option.
    return StartDesktopHandler("http://" + std::string(address));
}

}  // namespace qm
