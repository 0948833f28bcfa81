#pragma once

#include <string>

class QWidget;

namespace qm {

inline constexpr const char* kWindowPositionsFileName = "WindowPositions.List";

// ${XDG_CONFIG_HOME:-$HOME/.config}/Quillmoor/WindowPositions.List; the folder
// is made when missing. Empty when no home can be found.
std::string WindowPositionsFile();

// The four keys of a window's place, as each section spells them.
struct TPlaceKeys {
    const char* Left = "Left";
    const char* Top = "Top";
    const char* Width = "Width";
    const char* Height = "Height";
};

// Moves and sizes window from its section; every key missing from the file
// keeps the window's current value. Main thread.
void ReadWindowPlace(QWidget* window, const std::string& section, const TPlaceKeys& keys = {});
// Writes the window's place into its section, keeping the rest of the file.
// With skipWhenMaximised a maximised window writes nothing. Main thread.
void WriteWindowPlace(const QWidget* window, const std::string& section, bool skipWhenMaximised,
                      const TPlaceKeys& keys = {});

}  // namespace qm
