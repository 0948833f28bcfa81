#pragma once

#include <string>

namespace qm {

// May this file be transferred (uploaded or served)? True when a mask of
// TSettings.allowedfiles matches fileName; otherwise true unless a mask of
// TSettings.deniedfiles matches it. Masks are compared ignoring case against
// the whole name as given (a full path or a bare name). Takes Settings.Lock.
bool IsFileAllowed(const std::string& fileName);

// Is the serving of this file kept out of the log? True when a mask of
// TSettings.dontlog matches fileName, ignoring case. Takes Settings.Lock.
bool IsLogSuppressed(const std::string& fileName);

}  // namespace qm
