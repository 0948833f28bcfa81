/*
 * Answers two questions about a name from the mask lists in Settings, each under Settings.Lock; a
 * match in allowedfiles wins over any match in deniedfiles.
 */
#include "settings/file_filters.h"

#include "settings/mask_list.h"
#include "settings/settings.h"

namespace qm {

bool IsFileAllowed(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  if (MatchesMaskList(Settings.allowedfiles, fileName)) return true;
  return !MatchesMaskList(Settings.deniedfiles, fileName);
}

bool IsLogSuppressed(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  return MatchesMaskList(Settings.dontlog, fileName);
}

}  // namespace qm
