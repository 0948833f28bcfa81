/*
 * Test helpers: a scratch folder that deletes itself, an environment variable set for one scope,
 * and whole-file byte write and read. TTempFolder and TScopedEnv undo their change in the
 * destructor and can't be copied, so each cleanup runs exactly once.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace qm::test {

// A fresh folder under $TMPDIR (else /tmp) for one test, removed with everything in it.
class TTempFolder {
  public:
    TTempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the six X's in place; if it fails, fPath stays empty and the destructor
        // deletes nothing.
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/qm-util-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) fPath = pattern;
    }
    ~TTempFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }

  private:
    std::string fPath;
};

// Sets an environment variable for one scope and puts the old value back afterwards.
class TScopedEnv {
  public:
    TScopedEnv(const char* name, const std::optional<std::string>& value) : fName(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) fOld = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~TScopedEnv() {
        if (fOld) {
            setenv(fName, fOld->c_str(), 1);
        } else {
            unsetenv(fName);
        }
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object, as string literals do.
    const char* fName;
    std::optional<std::string> fOld;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream writes and closes at the end of the statement, so the file is complete
    // before the next line runs.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator copies bytes unformatted, keeping NUL and CR; a file that can't be
    // opened gives "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qm::test
