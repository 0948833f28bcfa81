/*
 * Builds and manages an XDG autostart desktop entry. AutostartEntryPath checks the display name
 * and places the file under the user's configuration home, DesktopExecValue escapes the program
 * path for the Exec key, and the RunOnWinStartup functions write, remove or test that file. Each
 * of them first derives the entry path and gives false when it comes back empty.
 */
#include "platform/shell/autostart_entry.h"

#include <unistd.h>

#include "platform/shell/config_folder.h"
#include "util/atomic_file.h"
#include "util/file_system.h"
#include "util/text_search.h"

namespace qm {
namespace {

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           !HasControlCharacter(name);
}

std::string AutostartFolder() {
    const std::string config = UserConfigFolder();
    // With no configuration home the folder is empty, and AutostartEntryPath then gives an empty
    // path as well.
    return config.empty() ? std::string() : config + "/autostart";
}

}  // namespace

std::string AutostartEntryPath(const std::string& displayName) {
    if (!IsPlainFileName(displayName)) return {};
    const std::string folder = AutostartFolder();
    return folder.empty() ? std::string() : folder + "/" + displayName + ".desktop";
}

std::string DesktopExecValue(const std::string& program) {
    if (program.empty() || HasControlCharacter(program)) return {};
    // freedesktop.org desktop entry format, "The Exec key": inside a quoted argument
    // '"', '`', '$' and '\' are escaped with a backslash, and "%" is written
    // "%%" because field codes begin with it. The value as a whole is then a
    // string value, in which every '\' is itself written as "\\".
    std::string quoted = "\"";
    for (char c : program) {
        // For /opt/a$b this pass gives "/opt/a\$b" in quotes, and the loop below doubles the
        // backslash to "/opt/a\\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

bool RunOnWinStartupSet(const std::string& displayName, const std::string& fileName) {
    const std::string entry = AutostartEntryPath(displayName);
    const std::string exec = DesktopExecValue(fileName);
    // Every check comes before the folder is made, so a refused name or a missing program leaves
    // the disk untouched.
    if (entry.empty() || exec.empty() || !IsRegularFile(fileName)) return false;
    if (!CreateFolderPath(AutostartFolder())) return false;
    const std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Quillmoor\n"
        "Comment=Share folders over the web\n"
        "Exec=" +
        exec +
        "\n"
        "Icon=quillmoor\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    // The entry is replaced whole, so a failed write leaves any earlier entry as it was.
    return WriteFileAtomically(entry, text);
}

bool RunOnWinStartupDelete(const std::string& displayName) {
    const std::string entry = AutostartEntryPath(displayName);
    // unlink fails on a missing file, so false also covers an entry that did not exist.
    return !entry.empty() && ::unlink(entry.c_str()) == 0;
}

bool RunOnWinStartupExists(const std::string& displayName) {
    const std::string entry = AutostartEntryPath(displayName);
    return !entry.empty() && IsRegularFile(entry);
}

}  // namespace qm
