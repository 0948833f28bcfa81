#pragma once

#include <string>

#include "accounts/user_data.h"
#include "server/request_context.h"

namespace qm {

// Answers the request with a finished HTML page (the answer's content type, when
// not set, is the server's UTF-8 HTML default), adds the page's length to the
// bytes sent and logs logText (ip, user and "> " first). The answer is written
// when this returns.
void SendPage(TRequestContext& context, std::string page, const std::string& logText);

// Answers the request with the message page and logs the message (ip, user and
// "> " first). The status is set before the page is written; the page's length
// is added to the bytes sent. The answer is written when this returns.
void SendMessagePage(TRequestContext& context, const std::string& message, int status = 200);

// Answers a visitor with the login page, adds its length to the bytes sent and
// logs "> Login page served.".
void SendLoginPage(TRequestContext& context);

// True when `path` holds no ".." segment and no NUL byte and lies inside one of
// the account's virtual directories (equal to its folder, with or without a
// final separator, or below it). Compared with regard to case: on Linux two
// folders differing in case are different folders.
bool IsInsideVirtualDirs(const TUserData& account, const std::string& path);

// "/docs/a.txt" -> "\docs\a.txt"; "/" -> "\".
std::string DocumentToVirtualPath(const std::string& document);

}  // namespace qm
