#pragma once

#include <string>

#include "accounts/user_data.h"
#include "platform/http/request.h"
#include "platform/http/response.h"

namespace qm {

// What every step of one request shares: the HTTP records, the peer address and
// the request's account. Lives on the connection's thread for one request.
struct TRequestContext {
    THttpRequest& Request;
    THttpResponse& Response;
    // The peer address, the first part of every request-side log line.
    std::string Ip;
    // A private copy of the requester's account, taken when the request began.
    // For a visitor: empty fields, `nick` "Anonymous".
    TUserData Account;
    // True when the session's credentials matched an account.
    bool IsUser = false;
};

// "ip> text" for a visitor, "ip, user> text" once an account is known.
std::string RequestLogLine(const TRequestContext& context, const std::string& text);

// Adds RequestLogLine(context, text) to the log.
void LogRequest(const TRequestContext& context, const std::string& text);

}  // namespace qm
