/*
 * Checks the two steps before a downloaded installer runs: VerifyInstallerSignature tests a
 * separate signature file against the installer's bytes with the publisher's public key and
 * returns a TSignatureCheck verdict, and StartInstallerProcess launches the file. Keys and
 * signatures come from the fixture's TTestKeys on libsodium, and the table rewrites both files in
 * the data folder for every row.
 */
#include "update/installer_signature.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "tests/update/update_fixture.h"
#include "update/installer_start.h"

namespace qm {
namespace {

class InstallerTest : public UpdateTest {};

TEST_F(InstallerTest, SignatureVerifiesOnlyOverTheSignedFileWithThePublisherKey) {
    const TTestKeys keys;
    const TTestKeys other;
    const std::string installer = DataFolder() + "setup";
    const std::string signature = DataFolder() + "setup.sig";
    const std::string content = "setup program\n";
    // Room for the signature as hex text plus its terminator, to show the signature file may hold
    // hex as well as raw bytes.
    char signatureHex[crypto_sign_BYTES * 2 + 1];
    const std::string raw = keys.Sign(content);
    sodium_bin2hex(signatureHex, sizeof(signatureHex), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());

    struct TRow {
        std::string name;
        std::string key;
        std::string installed;      // "" with missing: no installer file
        std::string signatureFile;  // contents; "<none>" = no file
        TSignatureCheck expected;
    };
    // Keys are accepted as hex, standard base64 or unpadded URL-safe base64, with surrounding
    // whitespace ignored; a blank key is kNoKey and a key one byte short is kBadKey. A signature
    // file that is missing, empty, shorter than crypto_sign_BYTES or very large is kNoSignature,
    // while a signature over other bytes or from another key is kBadSignature.
    const TRow rows[] = {
        {"hex key, raw signature", keys.PublicHex(), content, raw, TSignatureCheck::kVerified},
        {"base64 key", keys.PublicBase64(sodium_base64_VARIANT_ORIGINAL), content, raw, TSignatureCheck::kVerified},
        {"url-safe key without padding", keys.PublicBase64(sodium_base64_VARIANT_URLSAFE_NO_PADDING), content, raw,
         TSignatureCheck::kVerified},
        {"key with spaces around", "  " + keys.PublicHex() + "\n", content, raw, TSignatureCheck::kVerified},
        {"hex signature text", keys.PublicHex(), content, std::string(signatureHex) + "\n", TSignatureCheck::kVerified},
        {"changed installer", keys.PublicHex(), content + " ", raw, TSignatureCheck::kBadSignature},
        {"empty installer", keys.PublicHex(), "", raw, TSignatureCheck::kBadSignature},
        {"other key", other.PublicHex(), content, raw, TSignatureCheck::kBadSignature},
        {"no key", " ", content, raw, TSignatureCheck::kNoKey},
        {"short key", keys.PublicHex().substr(2), content, raw, TSignatureCheck::kBadKey},
        {"no signature file", keys.PublicHex(), content, "<none>", TSignatureCheck::kNoSignature},
        {"empty signature file", keys.PublicHex(), content, "", TSignatureCheck::kNoSignature},
        {"truncated signature", keys.PublicHex(), content, raw.substr(0, 63), TSignatureCheck::kNoSignature},
        {"huge signature file", keys.PublicHex(), content, std::string(5000, 'a'), TSignatureCheck::kNoSignature},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(installer, row.installed);
        // Removed first so a row without a signature file does not see the one left by the
        // previous row.
        std::filesystem::remove(signature);
        if (row.signatureFile != "<none>") WriteFileBytes(signature, row.signatureFile);
        EXPECT_EQ(VerifyInstallerSignature(installer, signature, row.key), row.expected);
    }
    std::filesystem::remove(installer);
    // A signature with no installer file at all is kUnreadable, unlike an empty installer, which
    // is kBadSignature.
    WriteFileBytes(signature, raw);
    EXPECT_EQ(VerifyInstallerSignature(installer, signature, keys.PublicHex()), TSignatureCheck::kUnreadable);
}

TEST_F(InstallerTest, StartedInstallerIsExecutableAndRuns) {
    const std::string installer = DataFolder() + "setup.sh";
    const std::string marker = DataFolder() + "ran";
    // The script writes its own path into the marker, proving that it ran and with which path.
    WriteFileBytes(installer, "#!/bin/sh\necho \"$0\" > '" + marker + "'\n");
    ::chmod(installer.c_str(), 0600);
    ASSERT_TRUE(StartInstallerProcess(installer));
    struct stat info {};
    ASSERT_EQ(::stat(installer.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IXUSR, S_IXUSR);
    // Polls up to 100 times at 50 ms, about five seconds, because the script runs apart from the
    // test and writes the marker later.
    for (int i = 0; i < 100 && ReadFileBytes(marker).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(ReadFileBytes(marker), installer + "\n");

    // A missing file and a folder both make it return false.
    EXPECT_FALSE(StartInstallerProcess(DataFolder() + "absent"));
    EXPECT_FALSE(StartInstallerProcess(DataFolder()));
}

}  // namespace
}  // namespace qm
