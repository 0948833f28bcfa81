#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// One answer as the client saw it. Status 0 means no answer (refused, reset
// or timed out); Error then says why.
struct THttpReply {
    long Status = 0;
    std::vector<std::pair<std::string, std::string>> Headers;  // in order, names as sent
    std::string Body;
    std::string Error;

    // The first header of this name (ignoring case); empty when absent.
    std::string Header(const std::string& name) const;
};

// A browser stand-in over libcurl for one server on 127.0.0.1: keeps the
// session cookie it was given, sends paths exactly as written (no ".."
// folding) and gives up after a few seconds.
class THttpClient {
public:
    explicit THttpClient(int port) : fPort(port) {}

    THttpReply Get(const std::string& path, const std::vector<std::string>& extraHeaders = {});
    THttpReply Head(const std::string& path);
    // A URL-encoded form post of name/value fields (encoded here).
    THttpReply Post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields);
    // A multipart/form-data post of one file part named "filename".
    THttpReply PostFile(const std::string& path, const std::string& fileName, const std::string& content);

    // The IDHTTPSESSIONID value the client sends; empty before the first answer.
    const std::string& SessionId() const { return fSessionId; }
    void SetSessionId(std::string id) { fSessionId = std::move(id); }

private:
    enum class TBody { None, Form, File };
    THttpReply Perform(const std::string& method, const std::string& path, TBody kind, const std::string& form,
                       const std::string& fileName, const std::string& content,
                       const std::vector<std::string>& extraHeaders);

    int fPort;
    std::string fSessionId;
};

// Percent-encodes a form value or path segment (RFC 3986 unreserved kept).
std::string UrlEncode(const std::string& text);

}  // namespace qm::test
