#include "settings/mask_list.h"

#include "util/file_mask.h"

namespace qm {

namespace {

bool IsSpaceOrControl(char c) {
  auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

std::vector<std::string> SplitMaskList(const std::string& text) {
  // The list ends at a NUL byte, as it would in the settings dialog's edit field.
  const std::string masks = text.substr(0, text.find('\0'));
  std::vector<std::string> result;
  size_t p = 0;
  const size_t n = masks.size();
  while (p < n && IsSpaceOrControl(masks[p])) ++p;
  while (p < n) {
    std::string mask;
    if (masks[p] == '"') {
      // A quoted mask runs to the next single quote character; "" stands for one.
      ++p;
      while (p < n) {
        if (masks[p] == '"') {
          if (p + 1 < n && masks[p + 1] == '"') {
            mask += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        mask += masks[p++];
      }
    } else {
      size_t start = p;
      while (p < n && !IsSpaceOrControl(masks[p]) && masks[p] != ';') ++p;
      mask = masks.substr(start, p - start);
    }
    result.push_back(std::move(mask));
    while (p < n && IsSpaceOrControl(masks[p])) ++p;
    if (p < n && masks[p] == ';') {
      if (p + 1 == n) result.emplace_back();
      ++p;
      while (p < n && IsSpaceOrControl(masks[p])) ++p;
    }
  }
  return result;
}

bool MatchesMaskList(const std::string& masks, const std::string& name) {
  for (const std::string& mask : SplitMaskList(masks)) {
    if (MatchesMask(mask, name, true)) return true;
  }
  return false;
}

}  // namespace qm
