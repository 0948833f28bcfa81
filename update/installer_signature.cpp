/*
 * Checks that an installer file carries a valid detached Ed25519 signature made with a given
 * publisher key, using libsodium. The key text and the signature file are decoded into fixed-size
 * arrays from hex or base64, and the signature file may also hold raw bytes. The installer is
 * memory-mapped and checked in one call. Each failing step returns its own TSignatureCheck value,
 * so a caller can tell a missing key, a bad key, a missing signature, an unreadable installer and
 * a wrong signature apart.
 */
#include "update/installer_signature.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "util/atomic_file.h"
#include "util/file_system.h"

namespace qm {
namespace {

// A signature file larger than this is refused before it is read.
constexpr int64_t kMaxSignatureFileBytes = 1024;

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Decodes hex or base64 text into exactly out.size() bytes.
template <size_t N>
bool DecodeText(std::string_view text, std::array<unsigned char, N>& out) {
    // Hex is tried first, then the four base64 variants. A decoding counts only if it consumed the
    // whole trimmed text and produced exactly N bytes.
    text = Trimmed(text);
    if (text.empty()) return false;
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end) == 0 &&
        end == text.data() + text.size() && length == N) {
        return true;
    }
    for (const int variant : {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING,
                              sodium_base64_VARIANT_URLSAFE, sodium_base64_VARIANT_URLSAFE_NO_PADDING}) {
        if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end, variant) == 0 &&
            end == text.data() + text.size() && length == N) {
            return true;
        }
    }
    return false;
}

// A read-only view of a whole file, unmapped on destruction.
class TMappedFile {
  public:
    // Only regular files are mapped. An empty file counts as Ok without a mapping, because mmap
    // refuses a length of zero. The descriptor can be closed once the mapping exists.
    explicit TMappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            fsize = static_cast<size_t>(info.st_size);
            if (fsize == 0) {
                fok = true;
            } else {
                void* data = ::mmap(nullptr, fsize, PROT_READ, MAP_PRIVATE, fd, 0);
                if (data != MAP_FAILED) {
                    fdata = static_cast<const unsigned char*>(data);
                    fok = true;
                }
            }
        }
        ::close(fd);
    }
    ~TMappedFile() {
        if (fdata != nullptr) ::munmap(const_cast<unsigned char*>(fdata), fsize);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    bool Ok() const { return fok; }
    // An empty file still yields a non-null pointer, so the verify call always gets a valid
    // address.
    const unsigned char* Data() const { return fdata != nullptr ? fdata : &kEmpty; }
    size_t Size() const { return fsize; }

  private:
    static constexpr unsigned char kEmpty = 0;
    const unsigned char* fdata = nullptr;
    size_t fsize = 0;
    bool fok = false;
};

}  // namespace

bool DecodePublisherKey(std::string_view text, TPublisherKey& key) {
    // sodium_init may be called more than once, and a negative result means libsodium is unusable.
    if (sodium_init() < 0) return false;
    return DecodeText(text, key);
}

bool ReadSignatureFile(const std::string& path, TInstallerSignature& signature) {
    if (sodium_init() < 0) return false;
    const int64_t size = FileSizeOf(path);
    // A zero-byte file, a missing file and an oversized file are all refused here.
    if (size <= 0 || size > kMaxSignatureFileBytes) return false;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    // A file of exactly the signature's length is taken as raw bytes and is not decoded as text.
    if (bytes.size() == signature.size()) {
        std::copy(bytes.begin(), bytes.end(), signature.begin());
        return true;
    }
    return DecodeText(bytes, signature);
}

TSignatureCheck VerifyInstallerSignature(const std::string& installerPath, const std::string& signaturePath,
                                         std::string_view publisherKey) {
    if (Trimmed(publisherKey).empty()) return TSignatureCheck::kNoKey;
    TPublisherKey key{};
    if (!DecodePublisherKey(publisherKey, key)) return TSignatureCheck::kBadKey;
    TInstallerSignature signature{};
    if (!ReadSignatureFile(signaturePath, signature)) return TSignatureCheck::kNoSignature;
    const TMappedFile installer(installerPath);
    if (!installer.Ok()) return TSignatureCheck::kUnreadable;
    // A return of 0 means the signature matches the whole mapped installer under this key.
    if (crypto_sign_verify_detached(signature.data(), installer.Data(), installer.Size(), key.data()) != 0) {
        return TSignatureCheck::kBadSignature;
    }
    return TSignatureCheck::kVerified;
}

}  // namespace qm
