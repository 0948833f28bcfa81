#include "server/document_serving.h"

#include <string_view>

#include "icons/file_icons.h"
#include "log/log_list.h"
#include "platform/bitmap/bmp_file.h"
#include "platform/bitmap/preview.h"
#include "platform/http/status_text.h"
#include "server/client_path.h"
#include "server/request_helpers.h"
#include "settings/file_filters.h"
#include "settings/mime_table.h"
#include "settings/settings.h"
#include "statistics/statistics.h"
#include "transfers/file_stream.h"
#include "util/file_system.h"
#include "util/url_text.h"

namespace qm {

namespace {

const char kPreviewMarker[] = "\\QUILLPREVIEW\\";

// The extension of the path's last name part, from its last "." on ("" when
// the name has none); a dot in a folder name does not count.
std::string FileExtensionOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return std::string(path.substr(dot));
}

// True when the request names the file's last-write time to the second, so
// the copy the browser holds is current. The header's zone is ignored and read
// as local time; a file written at a fraction of a second never matches.
bool IsNotModifiedSince(const THttpRequest& request, const std::string& diskPath) {
    const TDateTime since = ParseHttpDate(request.RawHeaders.Value("If-Modified-Since"));
    const TDateTime written = FileDateOf(diskPath);
    return since != 0 && written != 0 && since - written == 0;
}

// A preview address carries the picture's disk path after the marker, its
// "/" turned into backslashes on the way; they are turned back here.
std::string PreviewDiskPath(const std::string& virtualPath) {
    const size_t marker = virtualPath.find(kPreviewMarker);
    if (marker == std::string::npos) return {};
    return ClientDiskPath(std::string_view(virtualPath).substr(marker + sizeof kPreviewMarker - 1));
}

// Writes a body held in memory and counts what went out.
void WriteMemoryAnswer(THttpResponse& response, std::string contentType, std::string bytes) {
    response.ContentType = std::move(contentType);
    response.ContentText = std::move(bytes);
    response.WriteContent();
    AddBytesWritten(response.ContentBytesWritten());
    response.ContentText.clear();
}

}  // namespace

void ServeFile(TRequestContext& context, const std::string& diskPath, bool inIconFolder) {
    THttpRequest& request = context.Request;
    THttpResponse& response = context.Response;
    // Gone since the caller looked, or not a plain file (a pipe in a shared
    // folder would hold the connection's thread forever).
    if (!IsRegularFile(diskPath)) {
        SendMessagePage(context, "File not found " + request.Document, 404);
        return;
    }
    response.ContentType = GetMimeType(FileExtensionOf(diskPath));

    if (!inIconFolder) {
        if (IsNotModifiedSince(request, diskPath)) {
            response.ResponseNo = 304;
            return;
        }
        if (!IsFileAllowed(diskPath)) {
            response.ContentType = "text/html";
            SendMessagePage(context, "Not allowed to download " + request.Document);
            return;
        }
    }

    // A visitor reaches only the icon folder and its account has no limit.
    const int32_t limit = context.IsUser ? context.Account.downloadspeed : 0;
    std::unique_ptr<tcustomfilestream> stream = tcustomfilestream::Create(
        context.Account.user, diskPath, kFileOpenRead | kFileShareDenyNone, kDefaultFileRights, limit);
    if (!stream) {
        // The file was seen a moment ago but cannot be opened (vanished or
        // unreadable): the server's own error answer, nothing counted.
        DebugTrace("Cannot open " + diskPath + " for serving.");
        response.ResponseNo = 500;
        response.ContentType.clear();
        response.ContentText = StatusPage(500);
        response.WriteContent();
        response.ContentText.clear();
        return;
    }
    const int64_t size = stream->Size();
    response.ContentLength = size;
    response.LastModified = FileDateOf(diskPath);
    response.ContentStream = std::move(stream);
    response.WriteContent();
    // The answer frees a stream once written, also when the client went away;
    // this makes sure of it on every way out.
    response.ContentStream.reset();

    // What actually went out: a download the client broke off counts only its
    // part, a HEAD request nothing.
    AddBytesWritten(response.ContentBytesWritten());
    if (!inIconFolder && !IsLogSuppressed(diskPath)) {
        LogRequest(context, "Served " + request.Document + " (" + response.ContentType + ").");
    }
}

void ServeFileIcon(TRequestContext& context, const std::string& iconName) {
    // Icon addresses carry full disk paths chosen by the browser. Only a user's
    // own folders are looked up, so nobody can probe the disk through them; any
    // other request gets the empty answer of an unknown icon.
    const std::string path = ClientDiskPath(iconName);
    if (!context.IsUser || !IsInsideVirtualDirs(context.Account, path)) return;
    TBitmap bitmap;
    if (!GetFileIconBitmap(TConfinedPath(path), bitmap)) return;
    std::string bytes;
    if (!SaveBmpBytes(bitmap, bytes)) return;
    WriteMemoryAnswer(context.Response, GetMimeType(".ico"), std::move(bytes));
}

void ServePreview(TRequestContext& context, const std::string& virtualPath) {
    if (!context.IsUser) {
        SendLoginPage(context);
        return;
    }
    const std::string& document = context.Request.Document;
    const std::string diskPath = PreviewDiskPath(virtualPath);
    // The path comes from the address: confined before the disk is touched.
    if (!IsInsideVirtualDirs(context.Account, diskPath) || !IsRegularFile(diskPath)) {
        SendMessagePage(context, "File not found " + document + ".");
        return;
    }
    const TPreviewKind kind = PreviewKindOf(diskPath);
    const int maxWidth = ReadSetting(&TSettings::thumbwidth);
    const int maxHeight = ReadSetting(&TSettings::thumbheight);
    if (kind == TPreviewKind::kNone || maxWidth < 1 || maxHeight < 1) {
        SendMessagePage(context, "Not able to create preview of " + document + ".");
        return;
    }
    std::string bytes;
    if (!MakePreview(diskPath, maxWidth, maxHeight, bytes)) {
        SendMessagePage(context, "Exception on creating preview of " + document + ".");
        return;
    }
    WriteMemoryAnswer(context.Response, GetMimeType(PreviewExtension(kind)), std::move(bytes));
}

}  // namespace qm
