#include "server/request_context.h"

#include "log/log_list.h"

namespace qm {

std::string RequestLogLine(const TRequestContext& context, const std::string& text) {
    std::string line = context.Ip;
    if (!context.Account.user.empty()) line += ", " + context.Account.user;
    return line + "> " + text;
}

void LogRequest(const TRequestContext& context, const std::string& text) {
    // AddLogLine escapes control characters, so a user name or document taken
    // from the request cannot start a forged line of its own.
    AddLogLine(RequestLogLine(context, text));
}

}  // namespace qm
