#pragma once

#include <cstdint>
#include <string>

#include "accounts/user_data.h"
#include "platform/http/stream.h"

namespace qm {

// Receives a multipart/form-data upload of one file from `body` into
// `targetFolder` for `account` (the peer address `ip` starts the log lines).
// Returns the size written (0 for an empty file) or -1 on every failure, after
// one log line. `targetPath` receives the bare file name once it is found and
// the full target path once it is formed; it is left alone before that.
int64_t ReceiveUpload(TStream& body, const std::string& targetFolder, const TUserData& account,
                      const std::string& ip, std::string& targetPath);

}  // namespace qm
