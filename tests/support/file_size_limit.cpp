/*
 * Applies a scoped RLIMIT_FSIZE soft limit with getrlimit and setrlimit, and the destructor puts
 * back the saved limit and SIGXFSZ handler.
 */
#include "tests/support/file_size_limit.h"

namespace qm::test {

TFileSizeLimit::TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &fOld);
    fOldHandler = ::signal(SIGXFSZ, SIG_IGN);
    // Copying the old struct changes only the soft limit and keeps the hard limit as it was.
    rlimit limit = fOld;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &fOld);
    ::signal(SIGXFSZ, fOldHandler);
}

}  // namespace qm::test
