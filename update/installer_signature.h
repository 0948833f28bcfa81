#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qm {

// Ed25519 (libsodium crypto_sign) keys and detached signatures of downloaded installers.
using TPublisherKey = std::array<unsigned char, 32>;
using TInstallerSignature = std::array<unsigned char, 64>;

// A public key written as 64 hex digits or as base64 (standard or URL-safe alphabet, padding
// optional); white space around it is ignored. False for anything else.
bool DecodePublisherKey(std::string_view text, TPublisherKey& key);

// A signature file holds the 64 bytes of the signature raw, or written as hex or base64 text.
// Files over 1 KiB are refused unread.
bool ReadSignatureFile(const std::string& path, TInstallerSignature& signature);

enum class TSignatureCheck {
    kVerified,      // the signature is the publisher's, over exactly this file
    kNoKey,         // no publisher key is set
    kBadKey,        // the publisher key setting is not a key
    kNoSignature,   // the signature file is missing or not a signature
    kBadSignature,  // the signature does not verify
    kUnreadable,    // the installer cannot be read
};

// Checks the detached signature in signaturePath over the whole file installerPath against the
// publisher key text (DecodePublisherKey). Reads the installer through a read-only mapping.
TSignatureCheck VerifyInstallerSignature(const std::string& installerPath, const std::string& signaturePath,
                                         std::string_view publisherKey);

}  // namespace qm
