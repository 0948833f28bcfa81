/*
 * Holds the process-wide icon cache behind one mutex and implements its lookup. A request turns
 * the path into a key and searches the keys linearly. Only on a miss is the source asked, and its
 * image is inserted at the front of two parallel vectors, so fKeys[i] and fImages[i] belong
 * together.
 */
#include "icons/file_icons.h"

#include <mutex>

#include "icons/freedesktop_icon_source.h"
#include "icons/icon_key.h"
#include "icons/mime_database.h"

namespace qm {

namespace {

// Guards gIcons and everything in it; a leaf lock.
std::mutex gIconLock;
// Null before InitFileIcons and after DoneFileIcons; the process-wide lookup then answers false.
std::unique_ptr<TFileIconCache> gIcons;

}  // namespace

TFileIconCache::TFileIconCache(std::unique_ptr<TIconSource> source) : fSource(std::move(source)) {}

// A failed or wrong-sized image is not cached, so the source is asked again on every later request
// for that key.
int32_t TFileIconCache::FindOrAddIcon(const TConfinedPath& path) {
    // Keys hold no upper-case A-Z, so comparing them exactly ignores case.
    const std::string key = IconKeyFor(path.Path());
    for (size_t i = 0; i < fKeys.size(); ++i) {
        if (fKeys[i] == key) return static_cast<int32_t>(i);
    }
    TBitmap icon;
    if (!fSource || !fSource->SmallIcon(path.Path(), icon)) return -1;
    if (icon.Width() != kSmallIconSize || icon.Height() != kSmallIconSize) return -1;
    // Inserting at the front shifts every earlier index by one, so an index from an earlier call
    // must not be kept across a miss.
    fKeys.insert(fKeys.begin(), key);
    fImages.insert(fImages.begin(), std::move(icon));
    return 0;
}

bool TFileIconCache::GetFileIconBitmap(const TConfinedPath& path, TBitmap& bitmap) {
    const int32_t index = FindOrAddIcon(path);
    if (index < 0) return false;
    bitmap = fImages[static_cast<size_t>(index)];
    return true;
}

void InitFileIcons(TRgb background) {
    InitFileIcons(std::make_unique<TFreedesktopIconSource>(XdgDataDirs(), background));
}

void InitFileIcons(std::unique_ptr<TIconSource> source) {
    // The cache is built before the lock is taken, so the lock covers only the assignment, which
    // also frees any earlier cache.
    auto cache = std::make_unique<TFileIconCache>(std::move(source));
    std::lock_guard<std::mutex> guard(gIconLock);
    gIcons = std::move(cache);
}

void DoneFileIcons() {
    // old is declared before guard, so it is destroyed after the lock is released; the cache and
    // its source are freed outside the lock.
    std::unique_ptr<TFileIconCache> old;
    std::lock_guard<std::mutex> guard(gIconLock);
    old.swap(gIcons);
}

bool GetFileIconBitmap(const TConfinedPath& path, TBitmap& bitmap) {
    std::lock_guard<std::mutex> guard(gIconLock);
    return gIcons && gIcons->GetFileIconBitmap(path, bitmap);
}

}  // namespace qm
