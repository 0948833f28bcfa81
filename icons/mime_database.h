#pragma once

#include <map>
#include <string>
#include <vector>

namespace qm {

// The name-to-type part of the shared MIME-info database (the globs2,
// icons and generic-icons files of each "mime" folder). Read once; then a
// plain value that any number of threads may query.
class TMimeDatabase {
  public:
    // Reads "<dir>/mime/..." for every dir of dataDirs; an earlier dir wins
    // where two define the same thing. Missing files are skipped.
    explicit TMimeDatabase(const std::vector<std::string>& dataDirs);

    // The type of a file name (no folders) by its globs: matches of the name
    // as it is come before case-blind matches of the lowered name; among them
    // the highest weight wins, then the longest pattern.
    // "application/octet-stream" when no glob matches.
    std::string TypeForName(const std::string& name) const;

    // Icon names to try for a type, best first: the database's own icon, the
    // type with "/" as "-", its generic icon, and "<media>-x-generic".
    std::vector<std::string> IconNamesFor(const std::string& mimeType) const;

  private:
    struct TGlob {
        int weight = 50;
        std::string type;
        std::string pattern;
        bool caseSensitive = false;
    };

    void ReadGlobs(const std::string& path);
    static void ReadPairs(const std::string& path, std::map<std::string, std::string>& pairs);

    std::vector<TGlob> fGlobs;
    std::map<std::string, std::string> fIcons;
    std::map<std::string, std::string> fGenericIcons;
};

// The XDG data folders: $XDG_DATA_HOME (or ~/.local/share), then each entry
// of $XDG_DATA_DIRS (or /usr/local/share and /usr/share).
std::vector<std::string> XdgDataDirs();

}  // namespace qm
