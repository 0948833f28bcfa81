#pragma once

#include <functional>

namespace qm {

struct TPictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const TPictureSize&) const = default;
};

// Chooses the size a picture is reduced to while it is read, given its declared
// size. The result must lie between 1 and the declared size on each side;
// returning false stops the reading (the read then fails).
using TSizeChooser = std::function<bool(TPictureSize declared, TPictureSize& target)>;

}  // namespace qm
