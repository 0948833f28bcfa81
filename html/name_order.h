#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Orders names the way a listing shows them: ignoring case, in the collation
// order of the process locale (LC_COLLATE; case folding by LC_CTYPE). Names
// that collate equal fall back to their bytes, so the order is always the
// same for the same names.
//
// Each name is turned into its collation key once (wcsxfrm over the folded
// name), so sorting n names costs n transformations and plain key compares
// rather than n log n locale compares. Keys live in one shared buffer.
class TNameOrder {
 public:
  // Adds a name; returns its handle (0, 1, 2, ... in the order of adding).
  // The name is copied; name may be any UTF-8 (bad bytes still sort).
  uint32_t Add(std::string_view name);

  // Handles of all names added, in sorted order.
  std::vector<uint32_t> Sorted() const;

  // The name added under handle; valid until the next Add.
  std::string_view Name(uint32_t handle) const {
    return std::string_view(fNames).substr(fNameSpans[handle].offset, fNameSpans[handle].length);
  }
  size_t Count() const { return fNameSpans.size(); }
  size_t NameBytes() const { return fNames.size(); }

  void Reserve(size_t names, size_t keyChars);

 private:
  struct TSpan {
    uint32_t offset;
    uint32_t length;
  };
  std::string fNames;        // all names, back to back
  std::wstring fKeys;        // all collation keys, back to back
  std::vector<TSpan> fNameSpans;
  std::vector<TSpan> fKeySpans;
  std::wstring fScratch;     // folded name, reused between calls
};

}  // namespace qm
