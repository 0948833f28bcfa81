/*
 * Tests file downloads through the running server. It covers exact bytes and headers, HEAD,
 * If-Modified-Since, the allowed, denied and do-not-log masks, paced and unpaced sending,
 * cancelled downloads, and files over 4 GiB. Besides the fixture's client, a bare curl request
 * reads only the first bytes of an answer and then drops the connection, acting as a cancelled
 * download. Bytes sent are checked through the statistics counter. The tests poll with WaitUntil
 * or WaitForLog because log lines and counts show up after the answer.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_date.h"
#include "server_fixture.h"
#include "settings/mime_table.h"
#include "settings/settings.h"
#include "statistics/statistics.h"
#include "transfers/transfer_list.h"
#include "util/date_time.h"
#include "util/file_system.h"

namespace qm::test {
namespace {

// A file of every byte value in a shifting pattern.
std::string PatternBytes(size_t size) {
    std::string data(size, '\0');
    // Byte i is (7i + i/251) mod 256, and the i/251 term shifts the pattern every 251 bytes. For
    // example, i = 251 gives 1757 + 1 = 1758, and 1758 & 255 = 222.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

struct TPartialGet {
    long Status = 0;
    std::string ContentLength;
    std::string Body;
};

// curl calls this once per header line, with CRLF included. Only Content-Length is kept, in either
// of two spellings. The 15-character name is cut off, then leading spaces and the trailing CR and
// LF are removed. Returning the full size lets curl go on.
size_t KeepHeader(char* data, size_t size, size_t count, void* target) {
    std::string line(data, size * count);
    if (line.rfind("Content-Length:", 0) == 0 || line.rfind("content-length:", 0) == 0) {
        std::string value = line.substr(15);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n") + 1);
        static_cast<TPartialGet*>(target)->ContentLength = value;
    }
    return size * count;
}

size_t KeepUpTo(char* data, size_t size, size_t count, void* target) {
    auto* reply = static_cast<std::pair<TPartialGet*, size_t>*>(target);
    // The whole chunk is appended before the check, so the body can end up somewhat longer than
    // keep.
    reply->first->Body.append(data, size * count);
    // Returning less than given makes curl break the connection off.
    return reply->first->Body.size() >= reply->second ? 0 : size * count;
}

// Reads the first `keep` bytes of an answer and then breaks the connection
// off, as a browser does when a download is cancelled.
TPartialGet GetFirstBytes(int port, const std::string& sessionId, const std::string& path, size_t keep) {
    TPartialGet reply;
    std::pair<TPartialGet*, size_t> sink{&reply, keep};
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    const std::string cookie = "IDHTTPSESSIONID=" + sessionId;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // An empty proxy makes curl ignore any proxy from the environment. NOSIGNAL keeps curl's
    // timeout from using signals.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
    // The session cookie makes this bare request part of the client's logged-in session.
    curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, KeepHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepUpTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // The result is ignored because the deliberate break makes the transfer fail. The status code
    // read next is still the one that was received.
    curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
    curl_easy_cleanup(curl);
    return reply;
}

// Polls until pred holds, for at most about five seconds.
template <class TPred>
bool WaitUntil(TPred pred) {
    // 500 rounds of 10 ms give the five seconds, and one last check follows the loop.
    for (int i = 0; i < 500; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

class DownloadTest : public TServerTest {
  protected:
    // Logs a fresh client in as name/password.
    THttpClient LogIn(const std::string& name, const std::string& password) {
        THttpClient client = Client();
        EXPECT_EQ(client.Post("/", {{"username", name}, {"password", password}}).Status, 200);
        return client;
    }
    // A user sharing ShareFolder as "files" with this download limit.
    void AddPacedUser(const std::string& name, int32_t limit) {
        TUserData rights;
        // downloadspeed is the pace limit this user's downloads get.
        rights.downloadspeed = limit;
        AddUser(name, "pw", "files=" + ShareFolder + ";", rights);
    }
};

TEST_F(DownloadTest, SendsTheExactBytesWithTheirHeadersAndCountsThem) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    // An odd size of 300001 bytes, so a short or padded body shows in the comparison.
    const std::string data = PatternBytes(300001);
    WriteFile(ShareFolder + "data.txt", data);
    const std::string type = GetMimeType(".txt");
    ASSERT_FALSE(type.empty());
    // The listing answering the login is counted once it has gone out.
    ASSERT_TRUE(WaitForLog("127.0.0.1, bob> Browse /."));
    ClearLog();
    // Read after the login listing has been counted, so the difference below covers this download
    // alone.
    const int64_t before = GetBytesWrittenSinceStart();

    THttpReply reply = client.Get("/files/data.txt");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_TRUE(reply.Body == data) << "body of " << reply.Body.size() << " bytes differs";
    EXPECT_EQ(reply.Header("Content-Length"), "300001");
    EXPECT_EQ(reply.Header("Content-Type"), type);
    // Last-Modified is the file's local date, turned into a time_t and formatted as an HTTP date.
    EXPECT_EQ(reply.Header("Last-Modified"),
              FormatHttpDate(TimeTFromLocalDateTime(FileDateOf(ShareFolder + "data.txt"))));
    ASSERT_TRUE(WaitForLog("127.0.0.1, bob> Served /files/data.txt (" + type + ")."));
    EXPECT_EQ(GetBytesWrittenSinceStart() - before, 300001);

    // A HEAD request gets the header and nothing is counted for it.
    const int64_t beforeHead = GetBytesWrittenSinceStart();
    reply = client.Head("/files/data.txt");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Header("Content-Length"), "300001");
    EXPECT_TRUE(reply.Body.empty());
    // The HEAD request still logs a Served line, making two, but it adds no bytes to the counter.
    ASSERT_TRUE(WaitUntil([&] { return CountLog("127.0.0.1, bob> Served /files/data.txt (" + type + ").") == 2; }));
    EXPECT_EQ(GetBytesWrittenSinceStart(), beforeHead);
}

TEST_F(DownloadTest, AnswersNotModifiedOnlyForTheFilesExactSecond) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    TDateTime written = 0;
    // Sets the file date to a whole second, so only a header naming that exact second can match.
    ASSERT_TRUE(TryEncodeDateTime(2021, 3, 4, 5, 6, 7, 0, written));
    ASSERT_TRUE(SetFileDate(ShareFolder + "a.txt", written));
    ASSERT_TRUE(WaitForLog("127.0.0.1, bob> Browse /."));
    ClearLog();
    struct TRow {
        const char* header;
        long status;
    };
    // The header's zone is ignored: the time is read as local time.
    const std::vector<TRow> rows = {
        {"If-Modified-Since: Thu, 04 Mar 2021 05:06:07 GMT", 304},
        {"If-Modified-Since: Thu, 04 Mar 2021 05:06:08 GMT", 200},
        {"If-Modified-Since: Thu, 04 Mar 2021 05:06:06 GMT", 200},
        {"If-Modified-Since: yesterday", 200},
        {"If-Modified-Since:", 200},
    };
    // Counts the 200 answers so far. Each one must add one Served line, while a 304 answer adds no
    // bytes.
    int served = 0;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.header);
        const int64_t before = GetBytesWrittenSinceStart();
        THttpReply reply = client.Get("/files/a.txt", {row.header});
        EXPECT_EQ(reply.Status, row.status);
        EXPECT_EQ(reply.Body, row.status == 200 ? "hello" : "");
        if (row.status == 200) {
            ++served;
            EXPECT_TRUE(WaitUntil([&] {
                return CountLog("127.0.0.1, bob> Served /files/a.txt (" + GetMimeType(".txt") + ").") == served;
            }));
        } else {
            EXPECT_EQ(GetBytesWrittenSinceStart(), before);
        }
    }
    // Four of the five rows get a 200, so there are four Served lines.
    EXPECT_EQ(CountLog("127.0.0.1, bob> Served /files/a.txt (" + GetMimeType(".txt") + ")."), 4);
}

TEST_F(DownloadTest, TransferMasksDecideAndTheAllowedListWins) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    struct TRow {
        const char* allowed;
        const char* denied;
        bool sent;
    };
    const std::vector<TRow> rows = {
        {"", "*.txt", false},          {"*.TXT", "*.txt", true},  // both match: allowed wins
        {"", "*.exe;*.bat", true},                                // neither matches
        {"*/share/a.*", "*", true},                               // masks see the whole disk path
        {"*.exe", "*/share/*", false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.allowed) + " | " + row.denied);
        WriteSetting(&TSettingsValues::allowedfiles, std::string(row.allowed));
        WriteSetting(&TSettingsValues::deniedfiles, std::string(row.denied));
        ClearLog();
        THttpReply reply = client.Get("/files/a.txt");
        // A refused download still answers 200, with a message in the body.
        EXPECT_EQ(reply.Status, 200);
        if (row.sent) {
            EXPECT_EQ(reply.Body, "hello");
        } else {
            EXPECT_NE(reply.Body.find("Not allowed to download /files/a.txt"), std::string::npos) << reply.Body;
            EXPECT_TRUE(WaitForLog("127.0.0.1, bob> Not allowed to download /files/a.txt"));
        }
    }

    // The icon folder is sent to anybody, whatever the masks say, and its
    // serving is never logged.
    WriteSetting(&TSettingsValues::allowedfiles, std::string());
    // Bitmaps are denied, yet FolderExt.bmp from the icon folder must still reach a visitor.
    WriteSetting(&TSettingsValues::deniedfiles, std::string("*.bmp;*.jpg"));
    const std::string picture = ReadFile(DataFolder + "icon-cache/FolderExt.bmp");
    ASSERT_FALSE(picture.empty());
    THttpClient visitor = Client();
    ClearLog();
    THttpReply reply = visitor.Get("/icon-cache/FolderExt.bmp");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_TRUE(reply.Body == picture);
    EXPECT_EQ(reply.Header("Content-Type"), GetMimeType(".bmp"));
    // A logged listing after the icon request gives a later line to wait for. The log has then
    // caught up past the icon request before it is searched.
    client.Get("/files/");
    ASSERT_TRUE(WaitForLog("127.0.0.1, bob> Browse /files/."));
    for (const std::string& line : Log()) EXPECT_EQ(line.find("FolderExt"), std::string::npos) << line;
}

TEST_F(DownloadTest, DoNotLogMasksKeepTheLineButCountTheBytes) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    // The listing answering the login is counted once it has gone out.
    ASSERT_TRUE(WaitForLog("127.0.0.1, bob> Browse /."));
    // These masks cover every .gif and any path under a share folder that starts with "quiet".
    WriteSetting(&TSettingsValues::dontlog, std::string("*.gif;*/share/quiet*"));
    WriteFile(ShareFolder + "quiet.txt", "shh");
    WriteFile(ShareFolder + "p.gif", "GIF89a");
    for (const std::string name : {"quiet.txt", "p.gif"}) {
        SCOPED_TRACE(name);
        ClearLog();
        const int64_t before = GetBytesWrittenSinceStart();
        THttpReply reply = client.Get("/files/" + name);
        EXPECT_EQ(reply.Status, 200);
        EXPECT_EQ(reply.Body, ReadFile(ShareFolder + name));
        // Bytes are still counted for files that are left out of the log.
        EXPECT_TRUE(WaitUntil([&] { return GetBytesWrittenSinceStart() - before == int64_t(reply.Body.size()); }));
    }
    // a.txt is logged normally, so its line shows the log is current before the quiet files are
    // checked to be absent.
    client.Get("/files/a.txt");
    ASSERT_TRUE(WaitForLog("127.0.0.1, bob> Served /files/a.txt (" + GetMimeType(".txt") + ")."));
    for (const std::string& line : Log()) EXPECT_EQ(line.find("Served /files/quiet"), std::string::npos) << line;
    EXPECT_EQ(CountLog("127.0.0.1, bob> Served /files/p.gif (" + GetMimeType(".gif") + ")."), 0);
}

TEST_F(DownloadTest, ZeroOrNegativeLimitSendsUnpaced) {
    // User names come from the negated limit: u0, u1 and u200000.
    for (int32_t limit : {0, -1, -200000}) AddPacedUser("u" + std::to_string(-limit), limit);
    StartServer();
    // Just over 3 MiB must arrive whole and correct for each limit of zero or below.
    const std::string data = PatternBytes(3 * 1024 * 1024 + 17);
    WriteFile(ShareFolder + "big.bin", data);
    for (int32_t limit : {0, -1, -200000}) {
        SCOPED_TRACE(limit);
        THttpClient client = LogIn("u" + std::to_string(-limit), "pw");
        THttpReply reply = client.Get("/files/big.bin");
        EXPECT_EQ(reply.Status, 200) << reply.Error;
        EXPECT_TRUE(reply.Body == data) << "got " << reply.Body.size() << " bytes";
    }
}

TEST_F(DownloadTest, PacedDownloadIsListedWhileItRunsAndFreedAfterwards) {
    AddPacedUser("pat", 200000);
    StartServer();
    const std::string data = PatternBytes(500000);
    WriteFile(ShareFolder + "slow.bin", data);
    THttpClient client = LogIn("pat", "pw");

    THttpReply reply;
    // The download runs on its own thread while the main thread polls the transfer list.
    std::thread download([&] { reply = client.Get("/files/slow.bin"); });
    Tcustomtransferdata seen;
    const bool listed = WaitUntil([&] {
        for (const Tcustomtransferdata& entry : TransferList.Entries()) {
            // Keeps only an entry caught part way, with pos strictly between 0 and size. That
            // proves the transfer was listed while it ran.
            if (entry.pos > 0 && entry.pos < entry.size) seen = entry;
        }
        return seen.pos > 0;
    });
    // Joined before any assert, so the thread never outlives the reply and client it captured.
    download.join();
    ASSERT_TRUE(listed);
    EXPECT_EQ(seen.username, "pat");
    EXPECT_EQ(seen.filename, ShareFolder + "slow.bin");
    EXPECT_EQ(seen.size, 500000);
    EXPECT_TRUE(reply.Body == data) << reply.Error;
    // Once the download finishes, its entry is removed from the list.
    EXPECT_TRUE(WaitUntil([] { return TransferList.Entries().empty(); }));
}

TEST_F(DownloadTest, CancelledDownloadFreesItsStreamAndCountsWhatWentOut) {
    AddPacedUser("pat", 400000);
    StartServer();
    WriteFile(ShareFolder + "long.bin", PatternBytes(4 * 1024 * 1024));
    THttpClient client = LogIn("pat", "pw");
    ASSERT_TRUE(WaitForLog("127.0.0.1, pat> Browse /."));
    ClearLog();
    const int64_t before = GetBytesWrittenSinceStart();
    // Drops the connection after about 100000 of the 4 MiB.
    TPartialGet reply = GetFirstBytes(Port(), client.SessionId(), "/files/long.bin", 100000);
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.ContentLength, std::to_string(4 * 1024 * 1024));
    // The server notices the closed connection at its next write.
    ASSERT_TRUE(WaitForLog("127.0.0.1, pat> Served /files/long.bin (" + GetMimeType(".bin") + ")."));
    EXPECT_TRUE(TransferList.Entries().empty());
    const int64_t counted = GetBytesWrittenSinceStart() - before;
    // At least the bytes received are counted, and less than the whole file, because sending
    // stopped.
    EXPECT_GE(counted, 100000);
    EXPECT_LT(counted, 4 * 1024 * 1024);
}

TEST_F(DownloadTest, ServesFilesBeyondFourGibibytes) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    // 4 GiB + 5 = 4294967301 bytes, which is more than 32 bits can hold.
    const int64_t size = (int64_t{4} << 30) + 5;
    std::error_code ec;
    WriteFile(ShareFolder + "huge.bin", "head");
    // resize_file pads the file with zero bytes after "head", so the test never writes 4 GiB
    // itself.
    std::filesystem::resize_file(ShareFolder + "huge.bin", static_cast<uintmax_t>(size), ec);
    ASSERT_FALSE(ec) << ec.message();

    THttpReply head = client.Head("/files/huge.bin");
    EXPECT_EQ(head.Status, 200);
    EXPECT_EQ(head.Header("Content-Length"), "4294967301");
    // Reads only the first MiB and then drops the connection.
    TPartialGet reply = GetFirstBytes(Port(), client.SessionId(), "/files/huge.bin", 1 << 20);
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.ContentLength, "4294967301");
    ASSERT_GE(reply.Body.size(), 4u);
    EXPECT_EQ(reply.Body.substr(0, 4), "head");
}

}  // namespace
}  // namespace qm::test
