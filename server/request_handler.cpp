/*
 * Answers every request in a fixed order, passing one TRequestContext through each step. First the
 * session's stored credentials are settled: login and logout fields in a POST body rewrite them
 * under the session lock, and the account they name is copied into the context. A user's
 * disk-changing actions and upload then run, and only afterwards is the answer chosen: a preview,
 * a file-type icon, a file from the icon folder or the user's mapped folders, the login page, a
 * form, a folder listing or "not found". The session's Content is the one piece of state shared
 * between requests; it is touched only while its lock is held.
 */
#include "server/request_handler.h"

#include <mutex>
#include <string>
#include <string_view>

#include "accounts/accounts.h"
#include "chat/chat_rooms.h"
#include "html/dir_listing.h"
#include "html/form_pages.h"
#include "icons/icon_cache_folder.h"
#include "log/log_list.h"
#include "server/document_serving.h"
#include "server/file_actions.h"
#include "server/request_context.h"
#include "server/request_helpers.h"
#include "server/upload_receiver.h"
#include "settings/settings.h"
#include "util/file_system.h"
#include "util/path_text.h"
#include "util/text_search.h"
#include "util/url_text.h"

namespace qm {

namespace {

constexpr const char* kUserNameKey = "username";
constexpr const char* kPasswordKey = "password";
// The name that logs a session out, and also the nick a visitor's account gets.
constexpr const char* kLogoutName = "Anonymous";
constexpr std::string_view kIconUrlPrefix = "/icon-cache/";
// Matches the marker that ServePreview looks for in the virtual path.
constexpr std::string_view kPreviewMarker = "\\QUILLPREVIEW\\";

// Lines logged before the account is known carry the address only.
void LogIpOnly(const TRequestContext& context, const std::string& text) {
    // Addresses only: used for login and logout lines, which name the user in their own text when
    // needed.
    AddLogLine(context.Ip + "> " + text);
}

// The text after the last "/" or "\".
std::string FinalNamePart(std::string_view text) {
    // Either separator counts, so "a\\b/c" gives "c", text without one is returned whole, and a
    // trailing separator gives "".
    size_t slash = text.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

// The part of a virtual path after its last backslash.
std::string VirtualFileName(std::string_view virtualPath) {
    // Only the backslash counts, because DocumentToVirtualPath turns every "/" into one.
    size_t slash = virtualPath.rfind('\\');
    return std::string(slash == std::string_view::npos ? virtualPath : virtualPath.substr(slash + 1));
}

// The first segment of a virtual path ("\docs\a.txt" -> "\docs").
std::string FirstSegment(std::string_view virtualPath) {
    // Skips one leading separator. For "\docs\a.txt", start is 1 and end stops at index 5, so the
    // result is "\docs"; for an empty path it is "\".
    size_t start = virtualPath.empty() || !IsPathSeparator(virtualPath[0]) ? 0 : 1;
    size_t end = start;
    while (end < virtualPath.size() && !IsPathSeparator(virtualPath[end])) ++end;
    return "\\" + std::string(virtualPath.substr(start, end - start));
}

// Steps 2 and 3: login and logout from the POST body, then the account that
// the session's credentials name. Returns whether this request tried to log in.
bool SettleCredentials(TRequestContext& context, THttpSession* session) {
    const TParamList& params = context.Request.Params;
    bool loginAttempt = false;
    // The login fields count only in a POST body: a password in a URL would
    // stay in logs and browser histories.
    if (session != nullptr && params.HasInBody(kUserNameKey)) {
        const std::string name = params.BodyValue(kUserNameKey);
        const std::string password = params.BodyValue(kPasswordKey);
        if (name == kLogoutName) {
            std::string leaving;
            {
                // The lock covers only the session edits; the chat removal and the log line come
                // after it is dropped.
                std::lock_guard<THttpSession> guard(*session);
                // Read before removal, so the chat list drops the name that was logged in, not the
                // logout name.
                leaving = session->Content.Values(kUserNameKey);
                session->Content.Remove(kUserNameKey);
                session->Content.Remove(kPasswordKey);
            }
            if (!leaving.empty()) RemoveActiveChatUser(leaving);
            LogIpOnly(context, "Logged out.");
        } else if (!name.empty() || !password.empty()) {
            std::lock_guard<THttpSession> guard(*session);
            TSessionContent& content = session->Content;
            // Add on the first login, SetValues afterwards, so the session never holds two entries
            // under one key.
            if (content.IndexOfName(kUserNameKey) < 0) {
                content.Add(kUserNameKey, name);
                content.Add(kPasswordKey, password);
            } else {
                content.SetValues(kUserNameKey, name);
                content.SetValues(kPasswordKey, password);
            }
            LogIpOnly(context, "Trying to log in as " + content.Values(kUserNameKey) + "..");
            loginAttempt = true;
        }
    }

    std::string name;
    std::string password;
    // Read from the session even after a login, so the stored values decide the account. Without a
    // session, name and password stay empty and Account keeps the empty record the context started
    // with.
    if (session != nullptr) {
        std::lock_guard<THttpSession> guard(*session);
        name = session->Content.Values(kUserNameKey);
        password = session->Content.Values(kPasswordKey);
        context.Account = GetAccount(name, password);
    }
    // Both tests must pass: an account record with a user name, and a matching index for exactly
    // these credentials.
    context.IsUser = !context.Account.user.empty() && IndexOfAccount(name, password) >= 0;
    return loginAttempt;
}

// Step 4 for a visitor.
void SettleVisitor(TRequestContext& context, THttpSession* session, bool loginAttempt) {
    context.IsUser = false;
    // Anything GetAccount filled in is thrown away, so a visitor never carries a permission field.
    context.Account = TUserData{};
    context.Account.nick = kLogoutName;
    if (loginAttempt) {
        if (session != nullptr) {
            std::lock_guard<THttpSession> guard(*session);
            // A failed login leaves no credentials behind, so later requests in the session are
            // not tried against them again.
            session->Content.Remove(kUserNameKey);
            session->Content.Remove(kPasswordKey);
        }
        LogIpOnly(context, "Failed to log in.");
    } else {
        context.Request.Params.Remove("act");
    }
}

// Step 4 for a user.
void SettleUser(TRequestContext& context, bool loginAttempt) {
    const TUserData& account = context.Account;
    // The decoded document is recorded on every user request; the folder is recorded separately
    // once the path maps to one.
    NoteAccountActivity(account.user, account.pass, context.Ip, "", UrlDecode(context.Request.Document));
    if (loginAttempt) {
        // Added only on the request that logged in; logout and the end of the session remove the
        // name again.
        AddActiveChatUser(account.user);
        std::string line = "Logged in as " + account.user;
        // For a user "ann" with nick "Ann B" the line reads: Logged in as ann ("Ann B").
        line += account.nick.empty() ? "." : " (\"" + account.nick + "\").";
        LogIpOnly(context, line);
    }
}

// Steps 5 and 6. Returns whether the request goes on.
bool RunActionsAndUpload(TRequestContext& context) {
    THttpRequest& request = context.Request;
    // Disk-changing work happens only on POST, so that no link or image
    // address can delete a file or make a folder.
    if (request.Command != "POST") return true;
    const std::string act = request.Params.Value("act");
    // Each action answers its own refusal or failure, so a false result ends the request with
    // nothing more to write.
    if (act == "DEL" && !DeleteFileAction(context)) return false;
    if (act == "MKD" && !MakeFolderAction(context)) return false;
    if (act == "RMD" && !RemoveFolderAction(context)) return false;
    // Runs after any action that succeeded, into the account's curr folder; a negative result is a
    // failure, and target then names the file for the message.
    if (request.PostStream && context.Account.allow_upload) {
        std::string target;
        if (ReceiveUpload(*request.PostStream, context.Account.curr, context.Account, context.Ip, target) < 0) {
            SendMessagePage(context, "Failed to upload " + target + ".");
            return false;
        }
    }
    return true;
}

void SendNotFound(TRequestContext& context) {
    // Status 404, unlike most message pages, which use the default 200.
    SendMessagePage(context, "File not found " + context.Request.Document, 404);
}

}  // namespace

void IdHTTPServer1CommandGet(THttpRequest& request, THttpResponse& response) {
    // Starts as a visitor with an empty account; the session may be null, and each step checks for
    // that.
    TRequestContext context{request, response, request.RemoteIP, TUserData{}, false};
    THttpSession* session = request.Session.get();
    const std::string& document = request.Document;

    const bool loginAttempt = SettleCredentials(context, session);
    if (context.IsUser) {
        SettleUser(context, loginAttempt);
    } else {
        SettleVisitor(context, session, loginAttempt);
    }

    // Visitors skip actions and uploads entirely.
    if (context.IsUser && !RunActionsAndUpload(context)) return;

    const std::string virtualPath = DocumentToVirtualPath(document);

    // Checked first and against the virtual path, so a preview address wins even when it also
    // holds the icon prefix. ServePreview answers a visitor with the login page itself.
    if (PosFrom(kPreviewMarker, virtualPath, false, 1) > 0) {
        ServePreview(context, virtualPath);
        return;
    }

    // PosFrom gives a 1-based position, 0 when the text is absent, and the prefix may sit anywhere
    // in the document. For "/icon-cache/x.ico", iconAt is 1 and iconText is "x.ico".
    const int64_t iconAt = PosFrom(kIconUrlPrefix, document, true, 1);
    const std::string iconText = iconAt > 0 ? document.substr(static_cast<size_t>(iconAt - 1) + kIconUrlPrefix.size()) : "";
    // A name containing "logo", or a path containing the folder picture name, is not a file-type
    // icon; it falls through and is served as a file from the icon folder.
    if (iconAt > 0 && PosFrom("logo", VirtualFileName(virtualPath), false, 1) == 0 &&
        PosFrom(kFolderPictureName, virtualPath, false, 1) == 0) {
        ServeFileIcon(context, iconText);
        return;
    }

    const std::string act = request.Params.Value("act");
    std::string diskPath;
    bool inIconFolder = false;
    if (iconAt > 0) {
        // Only the final name counts, so the request stays inside the icon
        // folder whatever folder parts it holds; "." and ".." would name the
        // icon folder itself or the data folder above it.
        const std::string name = FinalNamePart(iconText);
        if (name == "." || name == ".." || name.find('\0') != std::string::npos) {
            SendNotFound(context);
            return;
        }
        // Mainpath already ends in a separator, as StartUp writes it.
        diskPath = ReadSetting(&TSettings::Mainpath) + kIconCacheFolderName + "/" + name;
        // Lets a visitor be served this file; it also skips the conditional answer, the masks and
        // the log line.
        inIconFolder = true;
    } else if (context.IsUser) {
        const TUserData& account = context.Account;
        if (virtualPath.find('\0') != std::string::npos || HasParentSegment(virtualPath)) {
            // The account's mapping refuses such a path outright; inside one of
            // the user's folders it is answered as a file that is not there.
            if (!MapVirtualPath(account.user, account.pass, FirstSegment(virtualPath)).empty()) {
                // When the first segment maps to nothing, diskPath stays empty and the request
                // goes on to the listing page like any unmapped path.
                SendNotFound(context);
                return;
            }
        } else {
            // An empty result is treated as no disk path at all.
            diskPath = MapVirtualPath(account.user, account.pass, virtualPath);
        }
        // A second confinement check, this time on the mapped disk path rather than the address.
        if (!diskPath.empty() && !IsInsideVirtualDirs(account, diskPath)) {
            SendNotFound(context);
            return;
        }
        if (!diskPath.empty() && IsFolder(diskPath)) {
            // A folder gets its trailing separator, and the folder is what is recorded as the
            // account's activity.
            diskPath = AddTrailingSeparator(diskPath, kPathDelimiter);
            NoteAccountActivity(account.user, account.pass, context.Ip, diskPath, "");
        }
        TouchAccount(account.user, account.pass);
    }

    // The separator is removed first, so the folder test sees the bare name.
    const bool isFolder = !diskPath.empty() && IsFolder(RemoveTrailingSeparator(diskPath));
    // A non-negative size means the file exists. For a user, a missing file here goes on to the
    // form checks and ends in "not found"; for a visitor it ends at the login page.
    if (!diskPath.empty() && !isFolder && FileSizeOf(diskPath) >= 0 && (context.IsUser || inIconFolder)) {
        ServeFile(context, diskPath, inIconFolder);
        return;
    }
    if (!context.IsUser) {
        SendLoginPage(context);
        return;
    }
    // Without the permission, the act is ignored and the request falls through to the listing or
    // "not found".
    if (act == "UPLOAD" && context.Account.allow_upload) {
        SendPage(context, BuildUploadPage(context.Account, document), "Upload form served.");
        return;
    }
    if (act == "MKDIR" && context.Account.allow_makedirectory) {
        SendPage(context, BuildMakeDirPage(context.Account, document), "Make directory form served.");
        return;
    }
    // The listing gets both the icon folder on disk and the URL prefix that the icon addresses
    // use.
    if (diskPath.empty() || isFolder) {
        const std::string iconFolder = ReadSetting(&TSettings::Mainpath) + kIconCacheFolderName + "/";
        SendPage(context, BuildListingPage(context.Account, document, diskPath, iconFolder, std::string(kIconUrlPrefix)),
                 "Browse " + document + ".");
        return;
    }
    SendNotFound(context);
}

}  // namespace qm
