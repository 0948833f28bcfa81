#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "icons/icon_source.h"
#include "platform/bitmap/bitmap.h"

namespace qm {

// A full disk path that the caller has checked lies inside the requesting
// user's own folders. Icon addresses carry paths chosen by the browser; the
// icon cache touches the disk for them, so it takes only paths that went
// through that check (a visitor has no folders and gets no icon at all).
class TConfinedPath {
  public:
    explicit TConfinedPath(std::string path) : fPath(std::move(path)) {}
    const std::string& Path() const { return fPath; }

  private:
    std::string fPath;
};

// Small per-type icons, filled on demand: one source query per distinct key
// (IconKeyFor), later requests for the key are answered from memory. Nothing
// is ever removed. Not thread-safe by itself; the process-wide functions
// below serialise every use.
class TFileIconCache {
  public:
    explicit TFileIconCache(std::unique_ptr<TIconSource> source);

    // Index of the path's image, asking the source when its key is new (the
    // new image goes first, shifting the others); -1 when the source has none,
    // and then nothing is cached.
    int32_t FindOrAddIcon(const TConfinedPath& path);

    // A copy of the path's 16 x 16 image; false when there is none.
    bool GetFileIconBitmap(const TConfinedPath& path, TBitmap& bitmap);

    // Cached keys, in image order.
    const std::vector<std::string>& Keys() const { return fKeys; }

  private:
    std::unique_ptr<TIconSource> fSource;
    std::vector<std::string> fKeys;
    std::vector<TBitmap> fImages;
};

// Start-up, before the server starts: an empty cache over the desktop's MIME
// database and icon theme, with transparency blended onto background.
void InitFileIcons(TRgb background = TRgb{255, 255, 255});
// The same over another source (for example a fixed set of pictures).
void InitFileIcons(std::unique_ptr<TIconSource> source);
// Shutdown, after the server has stopped: frees the cache.
void DoneFileIcons();

// The process-wide cache's image for path (see TFileIconCache), under the
// cache's lock; any thread. False when there is none or the cache is not set
// up.
bool GetFileIconBitmap(const TConfinedPath& path, TBitmap& bitmap);

}  // namespace qm
