#pragma once

#include <QIcon>

namespace qm {

// The pictures of the tray icon's image list, by index: 1 clients connected,
// 2 stopped, 3 running without clients. Index 0 is the application icon.
inline constexpr int kTrayClients = 1;
inline constexpr int kTrayStopped = 2;
inline constexpr int kTrayRunning = 3;

// The application's icon, drawn at the usual sizes (the same picture as the
// shipped resources/quillmoor.svg).
QIcon ApplicationIcon();
// The image list's picture at index (0 to 3); the application icon for any
// other index.
QIcon TrayPicture(int index);

}  // namespace qm
