#pragma once

#include <QString>

namespace qm {

struct TDesktopWindows;

// Pictures of every window and page for the documentation: once the event
// loop runs, starts the server, lets the timer refresh the window, then shows
// each page and dialog in turn, saves a PNG of each into folder (made when
// missing) and closes the program. windows must outlive the tour.
void StartScreenshotTour(TDesktopWindows& windows, const QString& folder);

}  // namespace qm
