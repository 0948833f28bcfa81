#pragma once

#include "platform/http/request.h"
#include "platform/http/response.h"

namespace qm {

// The one handler of every GET, POST and HEAD request, on the connection's
// thread. Resolves the session's user (logging in and out on the way), runs
// the disk-changing actions and the upload, and answers with a file, icon,
// preview or page. Whatever it leaves unwritten is written by the server.
//
// Locks: takes the request's session lock, and inside it the accounts' or the
// log's own lock; never the other way round.
void IdHTTPServer1CommandGet(THttpRequest& request, THttpResponse& response);

}  // namespace qm
