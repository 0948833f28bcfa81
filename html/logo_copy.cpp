/*
 * Copies the login logo into place at most once. The bytes go to a temporary file that is then
 * hard-linked to the target name, and the temporary is unlinked afterwards. TFd closes each
 * descriptor on every return path, and CopyBytes moves the data in 64 KiB reads.
 */
#include "html/logo_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qm {

namespace {

class TFd {
 public:
  explicit TFd(int fd) : fFd(fd) {}
  ~TFd() {
    if (fFd >= 0) ::close(fFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fFd; }

 private:
  int fFd;
};

// Retries reads and writes cut short by EINTR and continues partial writes from done. A write
// returning 0 counts as failure, so the loop cannot spin forever.
bool CopyBytes(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

}  // namespace

std::string LogoExtension(const std::string& logoFile) {
  const auto nameStart = logoFile.find_last_of("/\\");
  const auto dot = logoFile.rfind('.');
  // "/pics.d/brand" gives empty, because its only dot lies before the last separator.
  if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) return {};
  return logoFile.substr(dot);
}

bool CopyLogoOnce(const std::string& source, const std::string& target) {
  struct stat info;
  // lstat counts any existing name, even a dangling symbolic link, as an existing copy.
  if (::lstat(target.c_str(), &info) == 0) return true;

  const auto slash = target.rfind('/');
  // The result is not checked: an existing folder is fine, and any other failure shows up at
  // mkostemp. slash > 0 skips an empty folder name for "/logo".
  if (slash != std::string::npos && slash > 0) ::mkdir(target.substr(0, slash).c_str(), 0755);

  TFd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  // The regular-file check is made on the opened descriptor, so it applies to the file actually
  // read.
  if (from.Get() < 0 || ::fstat(from.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

  std::string temporary = target + ".XXXXXX";
  // mkostemp replaces the XXXXXX and creates the file readable only by its owner, hence the fchmod
  // that follows.
  TFd to(::mkostemp(temporary.data(), O_CLOEXEC));
  if (to.Get() < 0) return false;
  // The logo is served to every visitor: readable by all, like the shipped pictures.
  ::fchmod(to.Get(), 0644);
  bool copied = CopyBytes(from.Get(), to.Get());
  // link() refuses to replace an existing name, which is what keeps a copy
  // made meanwhile by another login.
  if (copied && ::link(temporary.c_str(), target.c_str()) != 0) copied = errno == EEXIST;
  ::unlink(temporary.c_str());
  return copied;
}

}  // namespace qm
