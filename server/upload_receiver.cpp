#include "server/upload_receiver.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "log/log_list.h"
#include "server/client_path.h"
#include "server/request_helpers.h"
#include "server/upload_file.h"
#include "settings/file_filters.h"
#include "util/number_text.h"
#include "util/path_text.h"
#include "util/text_search.h"

namespace qm {

namespace {

// The part's header lines must end within this many bytes of the body.
constexpr int64_t kHeaderBytes = 1024;
// Bytes read from the body per step of the copy; memory stays at about this
// much whatever the upload's size.
constexpr int64_t kCopyBytes = 1024 * 1024;

void LogUpload(const std::string& ip, const TUserData& account, const std::string& text) {
    std::string line = ip;
    if (!account.user.empty()) line += ", " + account.user;
    AddLogLine(line + "> " + text);
}

// Blanks and control characters trimmed from both ends.
std::string TrimControls(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return std::string(text.substr(first, last - first));
}

// Reads up to count bytes, fewer only at the end; -1 on a read error.
int64_t ReadFully(TStream& stream, char* buffer, int64_t count) {
    int64_t got = 0;
    while (got < count) {
        const int64_t n = stream.Read(buffer + got, count - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

// The text after the last "\", "/" or ":": browsers may send the name with
// the folders it was picked from.
std::string FinalNamePart(const std::string& name) {
    const size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Copies the content from the body's position into file, up to the first
// occurrence of closing (less the line break before it). Returns the content's
// length, -1 when closing never comes (everything up to the end is then
// written), or -2 on a read or write error. Holds back closing's length plus
// one bytes between reads, so a boundary split across two reads is still
// found and the line break before it is still in hand.
int64_t CopyContent(TStream& body, TUploadFile& file, const std::string& closing) {
    const size_t keep = closing.size() + 1;
    std::vector<char> buffer(keep + kCopyBytes);
    size_t held = 0;
    for (;;) {
        const int64_t n = ReadFully(body, buffer.data() + held, kCopyBytes);
        if (n < 0) return -2;
        const size_t total = held + static_cast<size_t>(n);
        const void* hit = ::memmem(buffer.data(), total, closing.data(), closing.size());
        if (hit != nullptr) {
            size_t length = static_cast<size_t>(static_cast<const char*>(hit) - buffer.data());
            // The line break before the boundary line belongs to it.
            if (length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n') length -= 2;
            if (!file.Write(buffer.data(), length)) return -2;
            return file.Written();
        }
        if (n == 0) return file.Write(buffer.data(), total) ? -1 : -2;
        if (total > keep) {
            if (!file.Write(buffer.data(), total - keep)) return -2;
            std::memmove(buffer.data(), buffer.data() + (total - keep), keep);
            held = keep;
        } else {
            held = total;
        }
    }
}

}  // namespace

int64_t ReceiveUpload(TStream& body, const std::string& targetFolder, const TUserData& account, const std::string& ip,
                      std::string& targetPath) {
    // The header: the first 1024 bytes, or all but the last byte of a shorter
    // body. Bytes are characters one to one, so positions are body offsets.
    const int64_t size = body.Size();
    const int64_t headerLength = size < kHeaderBytes ? size - 1 : kHeaderBytes;
    std::string header(static_cast<size_t>(std::max<int64_t>(headerLength, 0)), '\0');
    if (body.Seek(0, TSeekOrigin::Beginning) != 0 ||
        ReadFully(body, header.data(), static_cast<int64_t>(header.size())) != static_cast<int64_t>(header.size())) {
        LogUpload(ip, account, "Failed to load multipart header.");
        return -1;
    }
    header.resize(std::strlen(header.c_str()));  // cut at the first zero byte

    const int64_t c = PosFrom("Content-Disposition:", header, false, 1);
    if (c == 0) {
        LogUpload(ip, account, "Failed to retrieve boundary string.");
        return -1;
    }
    const std::string closing = TrimControls(std::string_view(header).substr(0, c - 1)) + "--";

    const int64_t d = PosFrom("filename=\"", header, false, c + 1);
    const int64_t e = d == 0 ? 0 : PosFrom("\"", header, false, d + 10);
    if (e == 0) {
        LogUpload(ip, account, "Failed to locate end of file name.");
        return -1;
    }
    // Only the final name part is used, so the name cannot lead out of the
    // target folder; "." and ".." would name the folder or its parent.
    const std::string name = FinalNamePart(header.substr(d + 9, e - d - 10));
    targetPath = name;
    if (name.empty() || name == "." || name == ".." || !IsFileAllowed(name)) {
        LogUpload(ip, account, "Not allowed to upload " + name);
        return -1;
    }

    const int64_t f = PosFrom("\r\n\r\n", header, false, d + 11);
    if (f == 0) {
        LogUpload(ip, account, "Failed to locate content start");
        return -1;
    }
    const int64_t contentStart = f + 3;

    const std::string folder = ClientDiskPath(targetFolder);
    if (!IsInsideVirtualDirs(account, folder)) {
        LogUpload(ip, account, "Not allowed to upload " + name);
        return -1;
    }
    targetPath = AddTrailingSeparator(folder, kPathDelimiter) + name;

    // The bytes go to a temporary file beside the target, which replaces the
    // target only once the size is right: a failed upload never destroys the
    // file it would have replaced, and leaves nothing of its own behind.
    TUploadFile file;
    if (!file.Create(folder)) {
        LogUpload(ip, account, "Exception on saving " + name);
        return -1;
    }
    int64_t length = -2;
    if (body.Seek(contentStart, TSeekOrigin::Beginning) == contentStart) length = CopyContent(body, file, closing);
    if (length == -2) {
        LogUpload(ip, account, "Exception on saving " + name);
        return -1;
    }
    if (length < 0 || file.SizeOnDisk() != length) {
        LogUpload(ip, account, "File " + name + " received, but invalid size (" + FormatByteSize(-1) + ").");
        return -1;
    }
    if (!file.Commit(targetPath)) {
        LogUpload(ip, account, "Exception on saving " + name);
        return -1;
    }
    LogUpload(ip, account, "File " + name + " received (" + FormatByteSize(length) + ").");
    return length;
}

}  // namespace qm
