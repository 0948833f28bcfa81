#pragma once

#include <string>

namespace qm {

// Extension of the logo file's name, "." included ("/pics/brand.png" ->
// ".png"); empty when the final name part has no ".".
std::string LogoExtension(const std::string& logoFile);

// Copies source to target unless target already exists; an existing copy is
// never replaced, even by a copy running at the same moment on another
// thread (the bytes go to a temporary file that is then linked into place,
// so a browser never sees a half-written logo either). Creates target's
// folder when it is missing (one level). True when target exists afterwards.
bool CopyLogoOnce(const std::string& source, const std::string& target);

}  // namespace qm
