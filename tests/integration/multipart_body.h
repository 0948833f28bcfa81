#pragma once

#include <string>

namespace qm::test {

inline const std::string kUploadBoundary = "----qmFormBoundary7MA4YWxk";

// A body as a browser sends the upload form: one part whose header lines are
// the Content-Disposition line and extraHeader, then the blank line, the
// content and, unless left out, the line break and the closing boundary.
inline std::string UploadBody(const std::string& fileName, const std::string& content, bool closed = true,
                              const std::string& extraHeader = "Content-Type: application/octet-stream\r\n") {
    std::string body = "--" + kUploadBoundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"filename\"; filename=\"" + fileName + "\"\r\n";
    body += extraHeader + "\r\n" + content;
    if (closed) body += "\r\n--" + kUploadBoundary + "--\r\n";
    return body;
}

// An upload of "pad.txt" whose blank line (the end of the part header) ends
// exactly at byte headerEnd of the body, counted from 1 (at least 200).
inline std::string BodyWithHeaderEndingAt(size_t headerEnd, const std::string& content) {
    const size_t bare = UploadBody("pad.txt", "", false, "X-Pad: \r\n").size();
    return UploadBody("pad.txt", content, true, "X-Pad: " + std::string(headerEnd - bare, 'p') + "\r\n");
}

}  // namespace qm::test
