/*
 * Formats a log line and appends it to a file, first renaming the file to ".old" once it has grown
 * past a size limit. Each call opens, appends in a retry loop and closes, so no descriptor is held
 * between lines.
 */
#include "log/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "log/log_list.h"

namespace qm {

std::string FormatLogFileLine(const std::string& text, TDateTime time) {
  return DateTimeToText(time) + "> " + EscapeLogText(text);
}

void WriteLogFileLine(const std::string& fileName, int64_t maxBytes, const std::string& text, TDateTime time) {
  if (fileName.empty() || text.empty()) return;

  struct stat info {};
  // A failed stat, such as for a file not yet created, or a file that is not regular, skips the
  // rotation.
  if (maxBytes > 0 && stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > maxBytes) {
    // One previous generation survives. A failed move leaves the file, and the
    // line is appended to it.
    std::string old = fileName + ".old";
    (void)std::rename(fileName.c_str(), old.c_str());
  }

  // O_APPEND puts every write at the current end, even if the file grew since it was opened.
  int fd = open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string line = FormatLogFileLine(text, time) + "\r\n";
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    // An interrupted write is retried; a zero return or any other error stops and can leave part
    // of a line in the file.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    data += written;
    left -= static_cast<size_t>(written);
  }
  close(fd);
}

}  // namespace qm
