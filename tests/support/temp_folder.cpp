/*
 * Makes and removes per-test folders with mkdtemp and remove_all, swaps an environment variable
 * for one scope, and reads and writes whole files as raw bytes.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qm::test {

TTempFolder::TTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/qm-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the name of the folder it
    // made.
    if (::mkdtemp(pattern.data()) != nullptr) {
        fPath = pattern;
    } else {
        ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
    }
}

TTempFolder::~TTempFolder() {
    std::error_code ec;
    // The error_code overload keeps removal failures from throwing out of a destructor. An empty
    // path, left by a failed mkdtemp, removes nothing.
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
}

TScopedEnv::TScopedEnv(const char* name, const std::optional<std::string>& value) : fName(name) {
    // The old value is copied now, because the setenv that follows may change the memory getenv
    // pointed to.
    if (const char* old = std::getenv(name)) fOld = old;
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

TScopedEnv::~TScopedEnv() {
    if (fOld) {
        ::setenv(fName, fOld->c_str(), 1);
    } else {
        ::unsetenv(fName);
    }
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
    // disk when the call returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qm::test
