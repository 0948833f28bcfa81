#pragma once

#include <optional>
#include <string>

namespace qm::test {

// A fresh folder under $TMPDIR (else /tmp) for one test, removed with everything in it. A folder
// that cannot be made fails the running test; Path() is then empty.
class TTempFolder {
  public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // No trailing "/".
    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }

  private:
    std::string fPath;
};

// Sets an environment variable (or unsets it, for std::nullopt) for one scope and puts the old
// value back afterwards. Not for tests that run threads reading the environment meanwhile.
class TScopedEnv {
  public:
    TScopedEnv(const char* name, const std::optional<std::string>& value);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

  private:
    const char* fName;
    std::optional<std::string> fOld;
};

// Replaces the file's content with bytes, as they are.
void WriteBytes(const std::string& path, const std::string& bytes);

// The file's content; empty when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace qm::test
