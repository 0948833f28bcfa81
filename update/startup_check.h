#pragma once

#include "update/update_client.h"

namespace qm {

// The update step of the main window's first activation: the silent check, unless the settings
// turn it off (disableupdatecheck), in which case no connection is made. True when the server has
// a newer build, so the update dialog should be shown.
bool StartupUpdateCheck(TUpdateClient& client);

}  // namespace qm
