#include "server/request_helpers.h"

#include <string_view>

#include "html/form_pages.h"
#include "html/page_frame.h"
#include "statistics/statistics.h"
#include "util/path_text.h"
#include "util/text_list.h"
#include "util/url_path.h"

namespace qm {

namespace {

// The folder of an alias=folder entry; empty for an entry without "=".
std::string FolderOfEntry(const std::string& entry) {
    size_t eq = entry.find('=');
    return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
}

}  // namespace

void SendPage(TRequestContext& context, std::string page, const std::string& logText) {
    THttpResponse& response = context.Response;
    response.ContentText = std::move(page);
    const int64_t length = static_cast<int64_t>(response.ContentText.size());
    response.WriteContent();
    AddBytesWritten(length);
    // Cleared, so that nothing is written twice.
    response.ContentText.clear();
    LogRequest(context, logText);
}

void SendMessagePage(TRequestContext& context, const std::string& message, int status) {
    context.Response.ResponseNo = status;
    context.Response.ContentType = "text/html; charset=UTF-8";
    SendPage(context, BuildMessagePage(message, context.Account, context.Request.Document), message);
}

void SendLoginPage(TRequestContext& context) { SendPage(context, BuildLoginPage(), "Login page served."); }

bool IsInsideVirtualDirs(const TUserData& account, const std::string& path) {
    // The path may come from a client: a NUL byte would cut it short at the
    // system call, and a ".." segment could climb out of the folder.
    if (path.find('\0') != std::string::npos || HasParentSegment(path)) return false;
    for (const std::string& entry : TextToList(account.virtualdir)) {
        const std::string stored = FolderOfEntry(entry);
        if (stored.empty()) continue;
        const std::string folder = RemoveTrailingSeparator(stored);
        // A share of the root folder holds every absolute path.
        if (folder.empty()) return !path.empty() && IsPathSeparator(path[0]);
        // Compared with regard to case: /srv/Share and /srv/share are two
        // different folders here.
        if (path.compare(0, folder.size(), folder) != 0) continue;
        if (path.size() == folder.size()) return true;
        if (IsPathSeparator(path[folder.size()])) return true;
    }
    return false;
}

std::string DocumentToVirtualPath(const std::string& document) {
    // Backslashes are collapsed before slashes become backslashes, so "//"
    // in the document stays two backslashes.
    return UrlPathToRelative(CollapseBackslashes("/" + document));
}

}  // namespace qm
