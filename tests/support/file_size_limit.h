#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace qm::test {

// Makes every file write beyond bytes fail (EFBIG, even for root) for one scope: SIGXFSZ is
// ignored meanwhile, and the old limit and handler come back afterwards.
class TFileSizeLimit {
  public:
    explicit TFileSizeLimit(rlim_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  private:
    rlimit fOld{};
    sighandler_t fOldHandler;
};

}  // namespace qm::test
