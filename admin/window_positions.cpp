/*
 * Keeps each window's left, top, width and height as integers under its own section of
 * WindowPositions.List in the program's config folder. Both directions look up the file first and
 * do nothing when no path comes back; reading falls back to the window's current values, and
 * writing touches only the four keys.
 */
#include "admin/window_positions.h"

#include <QWidget>

#include "platform/ini/ini_file.h"
#include "platform/shell/config_folder.h"

namespace qm {

std::string WindowPositionsFile() {
    const std::string folder = ProgramConfigFolder("Quillmoor", true);
    return folder.empty() ? std::string() : folder + kWindowPositionsFileName;
}

void ReadWindowPlace(QWidget* window, const std::string& section, const TPlaceKeys& keys) {
    const std::string fileName = WindowPositionsFile();
    if (fileName.empty()) return;
    const TIniFile ini(fileName);
    const int left = ini.ReadInteger(section, keys.Left, window->x());
    const int top = ini.ReadInteger(section, keys.Top, window->y());
    // A stored size below the window's minimum is raised to it by Qt.
    const int width = ini.ReadInteger(section, keys.Width, window->width());
    const int height = ini.ReadInteger(section, keys.Height, window->height());
    window->move(left, top);
    window->resize(width, height);
}

void WriteWindowPlace(const QWidget* window, const std::string& section, bool skipWhenMaximised,
                      const TPlaceKeys& keys) {
    // Tested before the file lookup, so a maximised window leaves the stored normal place
    // untouched.
    if (skipWhenMaximised && window->isMaximized()) return;
    const std::string fileName = WindowPositionsFile();
    if (fileName.empty()) return;
    TIniFile ini(fileName);
    ini.WriteInteger(section, keys.Left, window->x());
    ini.WriteInteger(section, keys.Top, window->y());
    ini.WriteInteger(section, keys.Height, window->height());
    ini.WriteInteger(section, keys.Width, window->width());
    ini.UpdateFile();
}

}  // namespace qm
