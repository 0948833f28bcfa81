#include "http_client.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace qm::test {

namespace {

// 10 s, applied both to connecting and to the whole transfer.
constexpr long kTimeoutMs = 10000;
// Used both to send the session and to recognise it in Set-Cookie.
constexpr char kSessionCookie[] = "IDHTTPSESSIONID";

// libcurl wants curl_global_init once per process before other calls; call_once gives that even
// when tests create clients from several threads.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl may deliver one body in several chunks, so each call appends. Returning the full byte count
// tells curl everything was taken; any other value aborts the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Called once per header line, including the status line and the final empty line; these have no
// colon and are skipped. "Content-Type: text/html\r\n" becomes ("Content-Type", "text/html") once
// CR, LF and the spaces after the colon are dropped.
size_t CollectHeader(char* data, size_t size, size_t count, void* target) {
    auto* reply = static_cast<THttpReply*>(target);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
        size_t start = line.find_first_not_of(' ', colon + 1);
        reply->Headers.emplace_back(line.substr(0, colon), start == std::string::npos ? "" : line.substr(start));
    }
    return size * count;
}

// ASCII case-insensitive equality; the unsigned char cast keeps tolower defined for bytes above
// 127.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns the first match in arrival order. An absent header and an empty value both give "".
std::string THttpReply::Header(const std::string& name) const {
    for (const auto& [key, value] : Headers) {
        if (SameName(key, name)) return value;
    }
    return {};
}

// Everything outside the unreserved set becomes %XX with uppercase hex: '+' (0x2B) gives "%2B", a
// space "%20" and '/' "%2F".
std::string UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

THttpReply THttpClient::Get(const std::string& path, const std::vector<std::string>& extraHeaders) {
    return Perform("GET", path, TBody::None, "", "", "", extraHeaders);
}

THttpReply THttpClient::Head(const std::string& path) { return Perform("HEAD", path, TBody::None, "", "", "", {}); }

THttpReply THttpClient::Post(const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& fields) {
    // Fields are joined with '&' in the given order, names and values both encoded; no fields
    // sends an empty body.
    std::string form;
    for (const auto& [name, value] : fields) {
        if (!form.empty()) form += '&';
        form += UrlEncode(name) + "=" + UrlEncode(value);
    }
    return Perform("POST", path, TBody::Form, form, "", "", {});
}

THttpReply THttpClient::PostFile(const std::string& path, const std::string& fileName, const std::string& content) {
    return Perform("POST", path, TBody::File, "", fileName, content, {});
}

THttpReply THttpClient::Perform(const std::string& method, const std::string& path, TBody kind,
                                const std::string& form, const std::string& fileName, const std::string& content,
                                const std::vector<std::string>& extraHeaders) {
    InitCurlOnce();
    THttpReply reply;
    CURL* curl = curl_easy_init();
    // Without a handle nothing is sent, and Status stays 0 with Error set.
    if (curl == nullptr) {
        reply.Error = "curl_easy_init failed";
        return reply;
    }
    // The path is appended as given, so it must begin with '/'.
    const std::string url = "http://127.0.0.1:" + std::to_string(fPort) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps "/../" and similar segments as written, so the server sees them unresolved.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
    // Lets the timeouts work without signals, which libcurl needs when several threads make
    // requests.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy turns off any proxy taken from the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.Body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    const std::string cookie = std::string(kSessionCookie) + "=" + fSessionId;
    // The cookie header is only sent once an id is known.
    if (!fSessionId.empty()) curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str());

    curl_slist* headers = nullptr;
    for (const std::string& line : extraHeaders) headers = curl_slist_append(headers, line.c_str());
    curl_mime* mime = nullptr;
    if (method == "HEAD") {
        // NOBODY makes curl send HEAD and not wait for a body.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (kind == TBody::Form) {
        // libcurl does not copy POSTFIELDS, so form must stay alive until curl_easy_perform
        // returns; as a caller's reference, it does. The explicit size spares curl a strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    } else if (kind == TBody::File) {
        // The single multipart part is named "filename" and carries the given file name and bytes.
        mime = curl_mime_init(curl);
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, "filename");
        curl_mime_filename(part, fileName.c_str());
        curl_mime_data(part, content.data(), content.size());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    }
    if (headers != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode code = curl_easy_perform(curl);
    // Status is read only after a completed exchange; otherwise it stays 0 and Error holds curl's
    // message.
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
    } else {
        reply.Error = curl_easy_strerror(code);
    }
    // Both free functions accept null, so requests without a multipart body or extra headers need
    // no checks.
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // Keep the session the server handed out, as a browser would.
    const std::string setCookie = reply.Header("Set-Cookie");
    const std::string prefix = std::string(kSessionCookie) + "=";
    if (setCookie.compare(0, prefix.size(), prefix) == 0) {
        // For "IDHTTPSESSIONID=abc; Path=/", the prefix is 16 characters and ';' sits at 19,
        // giving "abc". Without ';', find yields npos and the rest of the value is taken. Replies
        // without the cookie keep the old id.
        fSessionId = setCookie.substr(prefix.size(), setCookie.find(';') - prefix.size());
    }
    return reply;
}

}  // namespace qm::test
