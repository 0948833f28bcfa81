/*
 * Tests the picture preview address end to end against a running server, with the client logged in
 * as bob. Gradient pictures are encoded as JPEG or BMP and written into the share folder, and the
 * preview bounds are written into the settings. The tests then fetch the preview and check its
 * status, headers and decoded size. The error rows check that each failure answers with a message
 * page naming the encoded address, and that the same text appears as bob's log line. A second
 * client that never logged in checks what visitors get.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "html/url_encode.h"
#include "platform/bitmap/bmp_file.h"
#include "platform/bitmap/jpeg_file.h"
#include "server_fixture.h"
#include "settings/mime_table.h"
#include "settings/settings.h"

namespace qm::test {
namespace {

// Red follows x and green follows y, each cut to 8 bits, so a 300-wide picture's column 300 would
// wrap to 44; blue stays 128.
TBitmap Gradient(int width, int height) {
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, TRgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 128});
    return bitmap;
}

// Quality 90; an encoder failure is recorded in the test but the empty string is still returned
// and written.
std::string JpegBytes(int width, int height) {
    std::string bytes;
    EXPECT_TRUE(EncodeJpeg(Gradient(width, height), 90, bytes));
    return bytes;
}

std::string BmpBytes(int width, int height) {
    std::string bytes;
    EXPECT_TRUE(SaveBmpBytes(Gradient(width, height), bytes));
    return bytes;
}

class PreviewTest : public TServerTest {
  protected:
    // The account exists before the server starts, and every test begins with fClient already
    // logged in; LogInBob fails the test otherwise.
    void SetUp() override {
        TServerTest::SetUp();
        AddBob();
        StartServer();
        fClient = Client();
        LogInBob(fClient);
    }

    // The preview address the listing writes for a picture's disk path.
    static std::string PreviewAddress(const std::string& diskPath) {
        // The disk path is encoded whole, so the server gets the absolute path rather than an
        // alias under /files.
        return "/QUILLPREVIEW/" + UrlEncodePath(diskPath);
    }

    // The size of a preview answer's picture; 0 x 0 when it does not decode.
    TPictureSize DecodedSize(const THttpReply& reply, bool jpeg) {
        // Returns the default size when decoding fails, so a broken answer shows as a size
        // mismatch rather than a crash.
        TBitmap picture;
        if (jpeg) {
            // The JPEG decoder reads from a file, so the answer is saved under Root, outside the
            // shared folder, and overwritten on each call.
            WriteFile(Root + "answer.jpg", reply.Body);
            if (!DecodeJpegFile(Root + "answer.jpg", picture)) return {};
        } else if (!LoadBmpBytes(reply.Body, picture)) {
            return {};
        }
        return {picture.Width(), picture.Height()};
    }

    // Replaced in SetUp by a client on the bound port before any test body runs.
    THttpClient fClient{0};
};

// Expected sizes follow one scale factor, the smaller of maxWidth/width and maxHeight/height, with
// each side truncated. For 1920x1080 within 180x180 the factor is 0.09375, so the height is
// 101.25, which becomes 101. For 3000x4000 the factor is 0.045, so the width is 135.
TEST_F(PreviewTest, ReducesToTheSizeOfTheFloatingPointRule) {
    struct TRow {
        int width, height, maxWidth, maxHeight;
        bool jpeg;
        TPictureSize expected;
    };
    const std::vector<TRow> rows = {
        {300, 100, 100, 100, false, {99, 33}},  // one pixel short from the binary arithmetic
        {300, 100, 100, 100, true, {99, 33}},
        {1000, 500, 180, 180, true, {180, 90}},
        {640, 480, 180, 180, false, {180, 135}},
        {1920, 1080, 180, 180, true, {180, 101}},
        {3000, 4000, 180, 180, true, {135, 180}},
        {100, 100, 180, 180, false, {100, 100}},  // never enlarged, re-encoded at its own size
        {60, 40, 180, 180, true, {60, 40}},
    };
    for (const TRow& row : rows) {
        const std::string name =
            std::to_string(row.width) + "x" + std::to_string(row.height) + (row.jpeg ? ".jpg" : ".bmp");
        SCOPED_TRACE(name + " within " + std::to_string(row.maxWidth) + "x" + std::to_string(row.maxHeight));
        // Each row gets its own file name, so earlier rows' files stay but are never fetched
        // again.
        WriteFile(ShareFolder + name, row.jpeg ? JpegBytes(row.width, row.height) : BmpBytes(row.width, row.height));
        // The bounds change while the server runs, so the preview must read them on each request.
        WriteSetting(&TSettingsValues::thumbwidth, row.maxWidth);
        WriteSetting(&TSettingsValues::thumbheight, row.maxHeight);
        THttpReply reply = fClient.Get(PreviewAddress(ShareFolder + name));
        EXPECT_EQ(reply.Status, 200);
        // The preview keeps the source's kind, so the type is looked up by the source extension.
        EXPECT_EQ(reply.Header("Content-Type"), GetMimeType(row.jpeg ? ".jpg" : ".bmp"));
        EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.Body.size()));
        EXPECT_EQ(DecodedSize(reply, row.jpeg), row.expected);
    }
}

TEST_F(PreviewTest, KindFollowsTheWholePathAndFailuresAnswerWithTheirMessage) {
    // A folder whose name ends in .jpg: pic has no extension of its own, yet it is expected to be
    // served as a JPEG.
    std::filesystem::create_directories(ShareFolder + "x.jpg");
    WriteFile(ShareFolder + "x.jpg/pic", JpegBytes(40, 30));
    // Valid BMP bytes, but under the .jpg folder they are expected to fail with the exception
    // message.
    WriteFile(ShareFolder + "x.jpg/pic.bmp", BmpBytes(40, 30));
    WriteFile(ShareFolder + "photo.jpeg", JpegBytes(40, 30));
    WriteFile(ShareFolder + "broken.jpg", "not a picture at all");
    // Only the first 100 bytes of a valid BMP, so decoding must fail partway.
    WriteFile(ShareFolder + "short.bmp", BmpBytes(40, 30).substr(0, 100));
    WriteFile(ShareFolder + "notes.txt", "text");
    // Root is outside bob's shared folder, so this file must stay unreachable both directly and
    // through "..".
    WriteFile(Root + "outside.jpg", JpegBytes(40, 30));

    // A folder named like a picture makes everything in it read as JPEG.
    THttpReply reply = fClient.Get(PreviewAddress(ShareFolder + "x.jpg/pic"));
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(DecodedSize(reply, true), (TPictureSize{40, 30}));

    struct TRow {
        std::string diskPath;
        std::string message;  // followed by the document and "."
    };
    const std::vector<TRow> rows = {
        {ShareFolder + "photo.jpeg", "Not able to create preview of "},
        {ShareFolder + "notes.txt", "Not able to create preview of "},
        {ShareFolder + "x.jpg/pic.bmp", "Exception on creating preview of "},
        {ShareFolder + "broken.jpg", "Exception on creating preview of "},
        {ShareFolder + "short.bmp", "Exception on creating preview of "},
        {ShareFolder + "missing.jpg", "File not found "},
        {ShareFolder + "x.jpg", "File not found "},  // a folder is no picture
        {Root + "outside.jpg", "File not found "},
        {ShareFolder + "../outside.jpg", "File not found "},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.diskPath);
        // Lines left over from the previous row are dropped so WaitForLog can only match this
        // request.
        ClearLog();
        const std::string address = PreviewAddress(row.diskPath);
        reply = fClient.Get(address);
        // The message quotes the encoded address as requested, not the disk path.
        const std::string message = row.message + address + ".";
        EXPECT_EQ(reply.Status, 200);
        EXPECT_NE(reply.Body.find(message), std::string::npos) << reply.Body;
        EXPECT_TRUE(WaitForLog("127.0.0.1, bob> " + message));
    }

    // Bounds below 1 are refused with the message page.
    WriteSetting(&TSettingsValues::thumbwidth, 0);
    const std::string address = PreviewAddress(ShareFolder + "x.jpg/pic");
    reply = fClient.Get(address);
    EXPECT_NE(reply.Body.find("Not able to create preview of " + address + "."), std::string::npos) << reply.Body;
}

TEST_F(PreviewTest, VisitorGetsTheLoginPage) {
    WriteFile(ShareFolder + "p.jpg", JpegBytes(40, 30));
    // A second client that never logged in, so the log prefix carries no user name.
    THttpClient visitor = Client();
    ClearLog();
    THttpReply reply = visitor.Get(PreviewAddress(ShareFolder + "p.jpg"));
    EXPECT_EQ(reply.Status, 200);
    EXPECT_NE(reply.Body.find("name=\"password\""), std::string::npos) << reply.Body;
    EXPECT_TRUE(WaitForLog("127.0.0.1> Login page served."));
}

}  // namespace
}  // namespace qm::test
