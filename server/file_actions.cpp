#include "server/file_actions.h"

#include <unistd.h>

#include <string>

#include "server/client_path.h"
#include "server/request_helpers.h"
#include "util/file_operations.h"
#include "util/file_system.h"
#include "util/path_text.h"

namespace qm {

namespace {

// A path field of the form, with "/" for every backslash, so that a folder
// name typed with backslashes makes several levels. Taken from the POST body
// only, never from the address. The HTTP layer has already decoded the value
// once, and once is all: decoding again would turn a "+" or a "%41" that
// belongs to a file name into something else, so that such files could
// never be deleted.
std::string FormPath(const TRequestContext& context, const char* name) {
    return ClientDiskPath(context.Request.Params.BodyValue(name));
}

// Refuses or fails an action: the message page, which also logs it.
bool Stop(TRequestContext& context, const std::string& message) {
    SendMessagePage(context, message);
    return false;
}

}  // namespace

bool DeleteFileAction(TRequestContext& context) {
    const std::string path = FormPath(context, "filename");
    // The path comes from the client: confined before any file-system call.
    if (!context.Account.allow_deletefile || !IsInsideVirtualDirs(context.Account, path))
        return Stop(context, "Not allowed to delete " + path + ".");
    if (!IsRegularFile(path)) return Stop(context, "File not found " + path + ".");
    if (!DeleteFiles(path, false, false, true)) return Stop(context, "Failed to delete " + path + ".");
    LogRequest(context, "File " + path + " deleted.");
    return true;
}

bool MakeFolderAction(TRequestContext& context) {
    std::string path = FormPath(context, "curr");
    if (path.empty() || path.back() != kPathDelimiter) path += kPathDelimiter;
    path += FormPath(context, "dir");
    // Checked after the name is joined on, so a name with ".." levels is refused.
    if (!context.Account.allow_makedirectory || !IsInsideVirtualDirs(context.Account, path))
        return Stop(context, "Not allowed to make " + path + ".");
    if (!CreateFolderPath(path)) return Stop(context, "Failed to make " + path + ".");
    LogRequest(context, "Directory " + path + " created.");
    return true;
}

bool RemoveFolderAction(TRequestContext& context) {
    const std::string path = FormPath(context, "dir");
    if (!context.Account.allow_deletedirectory || !IsInsideVirtualDirs(context.Account, path))
        return Stop(context, "Not allowed to remove " + path + ".");
    // Nothing to remove: the request goes on to its ordinary answer.
    if (!IsFolder(path)) return true;
    // rmdir removes only an empty folder.
    if (::rmdir(path.c_str()) != 0) return Stop(context, "Failed to remove directory " + path + ".");
    LogRequest(context, "Directory " + path + " removed.");
    return true;
}

}  // namespace qm
