#include "update/update_config.h"

#include <unistd.h>

#include "settings/settings.h"
#include "util/file_system.h"
#include "util/path_text.h"

namespace qm {
namespace {

// The folder in which new temporary files are made, found by making one. The probe file is
// removed again, so that no start of the program leaves an empty file behind.
std::string TemporaryFolder() {
    const std::string probe = MakeTempFile();
    if (probe.empty()) return "/tmp/";
    ::unlink(probe.c_str());
    return probe.substr(0, probe.find_last_of('/') + 1);
}

int32_t OwnBuild() {
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    if (!FileVersionOf("/proc/self/exe", major, minor, release, build)) return 0;
    return build;
}

}  // namespace

TUpdateConfig UpdateConfigFromSettings() {
    TUpdateConfig config;
    {
        std::lock_guard<std::mutex> guard(Settings.Lock);
        config.updatehost = Settings.updatehost;
        config.updateport = Settings.updateport;
        config.installerfile = Settings.updateinstallerfile;
        config.appnotesfile = Settings.updatenotesfile;
        config.publisherkey = Settings.updatepublisherkey;
        config.mainpath = AddTrailingSeparator(Settings.Mainpath, kPathDelimiter);
    }
    config.tempfolder = TemporaryFolder();
    config.build = OwnBuild();
    return config;
}

}  // namespace qm
