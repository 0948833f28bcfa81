/*
 * Drives the server's upload handling end to end. Each case posts a hand-built multipart body
 * through libcurl, then checks three things: the reply page, the line the server logs for the
 * requester, and what ends up in the share folder. PostRawUpload sends the bytes exactly as built,
 * so zero bytes, missing boundaries and oversized part headers reach the server unchanged. The
 * tests follow the TServerTest fixture's order: add users, start the server, log in, then browse
 * the folder before posting to it.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "multipart_body.h"
#include "server_fixture.h"
#include "settings/settings.h"

namespace qm::test {
namespace {

// libcurl write callback. It appends each received chunk to the std::string given as WRITEDATA and
// reports all size * count bytes as handled, since returning fewer makes curl abort the transfer.
size_t AppendTo(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Posts body exactly as given, as multipart/form-data with the test boundary.
THttpReply PostRawUpload(int port, const std::string& sessionId, const std::string& path, const std::string& body) {
    THttpReply reply;
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    const std::string cookie = "IDHTTPSESSIONID=" + sessionId;
    curl_slist* headers =
        curl_slist_append(nullptr, ("Content-Type: multipart/form-data; boundary=" + kUploadBoundary).c_str());
    // An empty Expect header stops curl from sending Expect: 100-continue and waiting on the
    // server before it sends the body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // An empty proxy string makes curl ignore proxy environment variables, so the request goes
    // straight to the local server.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
    curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    // Giving the size explicitly sends bodies with embedded zero bytes whole. Without it curl
    // treats the data as a C string and stops at the first zero.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.Body);
    const CURLcode code = curl_easy_perform(curl);
    // Status is read only when the transfer completed. On a transport error only Error is filled,
    // and the tests print it beside the status check.
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
    } else {
        reply.Error = curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

class UploadTest : public TServerTest {
  protected:
    // Lists only the top level of the share, by file name, so any file a failed upload leaves
    // behind shows up in the final comparison.
    std::set<std::string> ShareNames() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(ShareFolder))
            names.insert(entry.path().filename());
        return names;
    }
};

TEST_F(UploadTest, BodiesBuiltByteByByte) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    // The upload goes into the folder listed last.
    ASSERT_EQ(client.Get("/files/").Status, 200);
    WriteFile(ShareFolder + "keep.txt", "precious");

    // Cut to exactly 1000 bytes, this body ends right after its part header, with no content and
    // no closing boundary after it.
    std::string thousand = BodyWithHeaderEndingAt(1000, "");
    thousand.resize(1000);  // its blank line ends on the body's last byte
    struct TRow {
        const char* label;
        std::string body;
        std::string stored;   // the name written, empty when the upload fails
        std::string content;  // what it holds
        std::string failure;  // the page's message when it fails
        std::string log;      // the receiver's line
    };
    // Rows run in order against the same folder. The keep.txt row must fail without touching the
    // file written before the loop. The 1024 and 1025 rows bracket the furthest point at which the
    // part header may end and still be accepted.
    const std::vector<TRow> rows = {
        {"ten bytes", UploadBody("ten.bin", "0123456789"), "ten.bin", "0123456789", "",
         "File ten.bin received (10 Byte(s))."},
        {"empty file", UploadBody("empty.txt", ""), "empty.txt", "", "", "File empty.txt received (0 Byte(s))."},
        {"header ends at byte 1024", BodyWithHeaderEndingAt(1024, "pad"), "pad.txt", "pad", "",
         "File pad.txt received (3 Byte(s))."},
        {"header past byte 1024", BodyWithHeaderEndingAt(1025, "pad"), "", "", "Failed to upload pad.txt.",
         "Failed to locate content start"},
        {"1000-byte body read with a 999-byte header", thousand, "", "", "Failed to upload pad.txt.",
         "Failed to locate content start"},
        {"zero byte in the part header", UploadBody("z.bin", "x", true, std::string("X-Zero: \0\r\n", 11)), "", "",
         "Failed to upload z.bin.", "Failed to locate content start"},
        {"zero byte in the content", UploadBody("zero.bin", std::string("a\0b", 3)), "zero.bin", std::string("a\0b", 3),
         "", "File zero.bin received (3 Byte(s))."},
        {"missing closing boundary", UploadBody("keep.txt", "half a file", false), "", "",
         "Failed to upload " + ShareFolder + "keep.txt.", "File keep.txt received, but invalid size (-1 Byte(s))."},
        {"no file chosen", UploadBody("", "x"), "", "", "Failed to upload .", "Not allowed to upload "},
        {"folders in the name", UploadBody("C:\\Users\\x\\report.pdf", "%PDF"), "report.pdf", "%PDF", "",
         "File report.pdf received (4 Byte(s))."},
        {"parent as the name", UploadBody("../..", "x"), "", "", "Failed to upload ...", "Not allowed to upload .."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.label);
        // Clearing before each post means WaitForLog can only match lines this row produced.
        ClearLog();
        THttpReply reply = PostRawUpload(Port(), client.SessionId(), "/files/", row.body);
        EXPECT_EQ(reply.Status, 200) << reply.Error;
        EXPECT_TRUE(WaitForLog("127.0.0.1, bob> " + row.log));
        if (row.failure.empty()) {
            EXPECT_EQ(ReadFile(ShareFolder + row.stored), row.content);
            EXPECT_TRUE(WaitForLog("127.0.0.1, bob> Browse /files/."));  // the request goes on to the listing
        } else {
            EXPECT_NE(reply.Body.find(row.failure), std::string::npos) << reply.Body;
            EXPECT_TRUE(WaitForLog("127.0.0.1, bob> " + row.failure));
        }
    }
    // The failed keep.txt upload must leave the earlier content in place. The expected names show
    // that no failing row left a file; a.txt and sub are not written by this test.
    EXPECT_EQ(ReadFile(ShareFolder + "keep.txt"), "precious");
    EXPECT_EQ(ShareNames(), (std::set<std::string>{"a.txt", "sub", "keep.txt", "ten.bin", "empty.txt", "pad.txt",
                                                   "zero.bin", "report.pdf"}));
}

TEST_F(UploadTest, DeniedNamesAndRequestersWithoutTheRight) {
    TUserData noUpload;
    AddUser("reader", "pw", "files=" + ShareFolder + ";", noUpload);
    AddBob();
    StartServer();
    // The pattern is written after the server has started, and the test still expects the upload
    // below to be refused.
    WriteSetting(&TSettingsValues::deniedfiles, std::string("*.exe"));

    THttpClient bob = Client();
    LogInBob(bob);
    ASSERT_EQ(bob.Get("/files/sub/").Status, 200);
    ClearLog();
    THttpReply reply = PostRawUpload(Port(), bob.SessionId(), "/files/sub/", UploadBody("tool.exe", "MZ"));
    EXPECT_NE(reply.Body.find("Failed to upload tool.exe."), std::string::npos) << reply.Body;
    EXPECT_TRUE(WaitForLog("127.0.0.1, bob> Not allowed to upload tool.exe"));

    // Without the right, or without an account, the body is ignored.
    THttpClient reader = Client();
    // reader logs in through the form posted to /, with the default-constructed TUserData given
    // when it was added.
    ASSERT_EQ(reader.Post("/", {{"username", "reader"}, {"password", "pw"}}).Status, 200);
    ASSERT_EQ(reader.Get("/files/sub/").Status, 200);
    reply = PostRawUpload(Port(), reader.SessionId(), "/files/sub/", UploadBody("r.txt", "r"));
    // Only the status is checked here; the emptiness check at the end shows r.txt was not stored.
    EXPECT_EQ(reply.Status, 200);
    THttpClient visitor = Client();
    ASSERT_EQ(visitor.Get("/").Status, 200);
    reply = PostRawUpload(Port(), visitor.SessionId(), "/files/sub/", UploadBody("v.txt", "v"));
    // A session that never logged in gets the login form back instead of an upload result.
    EXPECT_NE(reply.Body.find("name=\"password\""), std::string::npos);
    // sub must be empty: tool.exe was refused by pattern, and neither the reader's file nor the
    // visitor's was written.
    EXPECT_TRUE(std::filesystem::is_empty(ShareFolder + "sub"));
}

}  // namespace
}  // namespace qm::test
