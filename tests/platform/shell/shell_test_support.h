/*
 * Test helpers: a temporary folder that deletes itself, a scoped environment variable that
 * restores its old value, and binary whole-file write and read. Both classes are non-copyable,
 * since a copy would remove the folder or restore the variable a second time.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace qm::test {

// A fresh folder under $TMPDIR (else /tmp) for one test, removed with everything in it.
class TShellTempFolder {
  public:
    TShellTempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp fills in the XXXXXX in place, which is why the pattern is passed as a writable
        // buffer. An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/qm-shell-XXXXXX";
        // If mkdtemp fails, fPath stays empty and the destructor removes nothing.
        if (mkdtemp(pattern.data()) != nullptr) fPath = pattern;
    }
    ~TShellTempFolder() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
    }
    TShellTempFolder(const TShellTempFolder&) = delete;
    TShellTempFolder& operator=(const TShellTempFolder&) = delete;

    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }

  private:
    std::string fPath;
};

// Sets an environment variable for one scope and puts the old value back afterwards.
class TShellScopedEnv {
  public:
    // A nullopt value unsets the variable for the scope instead of setting it.
    TShellScopedEnv(const char* name, const std::optional<std::string>& value) : fName(name) {
        // The old value is copied now because the pointer from getenv may no longer be valid after
        // setenv or unsetenv.
        if (const char* old = std::getenv(name)) fOld = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~TShellScopedEnv() {
        if (fOld) {
            setenv(fName, fOld->c_str(), 1);
        } else {
            unsetenv(fName);
        }
    }
    TShellScopedEnv(const TShellScopedEnv&) = delete;
    TShellScopedEnv& operator=(const TShellScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name passed in must outlive this object.
    const char* fName;
    std::optional<std::string> fOld;
};

inline void WriteText(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, and write failures
    // are not reported.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qm::test
