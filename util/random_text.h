#pragma once

#include <string>

namespace qm {

// letters random letters from a-t and v-y ("u" and "z" never appear), each upper-cased on a fair
// coin, followed by digits random digits (capped at 9) whose first digit is never 0 when there are
// two or more; a single digit is 0..8. Both counts are clamped to 0..255. Draws come from the
// system's cryptographic random source, so any thread may call it.
std::string RandomText(int letters, int digits);

}  // namespace qm
