/*
 * Runs the silent build check, or gives false unconnected when disableupdatecheck is set.
 */
#include "update/startup_check.h"

#include "settings/settings.h"

namespace qm {

bool StartupUpdateCheck(TUpdateClient& client) {
    if (ReadSetting(&TSettings::disableupdatecheck)) return false;
    return client.UpdateAvailable();
}

}  // namespace qm
