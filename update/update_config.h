#pragma once

#include <cstdint>
#include <string>

#include "update/update_protocol.h"

namespace qm {

// Everything an update check is set up with; TUpdateClient copies it when it is made.
struct TUpdateConfig {
    std::string updatehost;
    int32_t updateport = 4995;
    std::string headername{kUpdateHeaderName};
    std::string installerfile = "QuillmoorInstall.exe";
    std::string appnotesfile = "QuillmoorInstall.txt";
    bool runinstaller = true;     // offer to run the installer after the download
    bool runconfirmation = true;  // ask before running it
    int32_t build = 0;            // build number of the running program
    std::string mainpath;         // the data folder, ending in "/": the installer goes there
    std::string tempfolder;       // ending in "/": the change notes go there
    std::string publisherkey;     // Ed25519 public key of the publisher, hex or base64
    int connectTimeoutMs = 15000;
    int readTimeoutMs = 30000;
};

// The configuration of this program: host, port, file names and publisher key from the settings
// (read under their lock), the data folder, the system's temporary folder and the build number
// (the fourth part of the program's version). Main thread, after the settings are loaded.
TUpdateConfig UpdateConfigFromSettings();

}  // namespace qm
