/*
 * Reads the shared MIME-info files of each data folder into memory and answers two questions from
 * them: the type for a file name, by glob matching, and the icon names to try for a type. The
 * constructor does all the reading; the lookups only read the stored globs and maps. XdgDataDirs
 * builds the folder list in XDG order, with the user's folder first.
 */
#include "icons/mime_database.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "util/text_search.h"

namespace qm {

namespace {

// std::getline drops a final empty field, so "a:b:" yields two fields and an empty line yields
// none.
std::vector<std::string> SplitColon(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ':')) fields.push_back(field);
    return fields;
}

void AppendPathList(const char* value, std::vector<std::string>& dirs) {
    std::stringstream in(value);
    std::string dir;
    while (std::getline(in, dir, ':')) {
        // Relative entries are not valid XDG folders; skip them.
        if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
    }
}

}  // namespace

// Folders are read in the given order. Globs from every folder are kept, while for icon pairs the
// first folder that defines a type wins, because emplace ignores a key already present.
TMimeDatabase::TMimeDatabase(const std::vector<std::string>& dataDirs) {
    for (const std::string& dir : dataDirs) {
        ReadGlobs(dir + "/mime/globs2");
        ReadPairs(dir + "/mime/icons", fIcons);
        ReadPairs(dir + "/mime/generic-icons", fGenericIcons);
    }
}

void TMimeDatabase::ReadGlobs(const std::string& path) {
    // A missing or unreadable file fails to open and yields no lines, so it is skipped silently.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // weight:type:pattern[:flags[:...]]
        const std::vector<std::string> fields = SplitColon(line);
        if (fields.size() < 3 || fields[1].empty() || fields[2].empty()) continue;
        TGlob glob;
        // atoi gives 0 for a weight that is not a number rather than rejecting the line.
        glob.weight = std::atoi(fields[0].c_str());
        glob.type = fields[1];
        glob.pattern = fields[2];
        if (fields.size() > 3) {
            std::stringstream flags(fields[3]);
            std::string flag;
            while (std::getline(flags, flag, ',')) glob.caseSensitive |= flag == "cs";
        }
        // The patterns of case-blind globs are lowered once here, so TypeForName can match them
        // against the lowered name.
        if (!glob.caseSensitive) glob.pattern = LowerAsciiText(glob.pattern);
        fGlobs.push_back(std::move(glob));
    }
}

void TMimeDatabase::ReadPairs(const std::string& path, std::map<std::string, std::string>& pairs) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        // A line with nothing after its first colon is skipped; the value keeps any later colons.
        if (line.empty() || line[0] == '#' || colon == std::string::npos || colon + 1 >= line.size()) continue;
        pairs.emplace(line.substr(0, colon), line.substr(colon + 1));  // the first definition stays
    }
}

std::string TMimeDatabase::TypeForName(const std::string& name) const {
    // The name as it is first, then lowered against the case-blind globs: a
    // case-sensitive glob that matches (*.C) wins over a blind one (*.c).
    const std::string lowered = LowerAsciiText(name);
    // Case-blind globs also take part in the first pass, so a name that is already in lower case
    // is settled there.
    for (const bool blind : {false, true}) {
        const TGlob* best = nullptr;
        for (const TGlob& glob : fGlobs) {
            if (blind && glob.caseSensitive) continue;
            const std::string& subject = blind ? lowered : name;
            if (::fnmatch(glob.pattern.c_str(), subject.c_str(), 0) != 0) continue;
            // The higher weight wins; at equal weight the longer pattern wins, and at equal length
            // the glob read first.
            if (best == nullptr || glob.weight > best->weight ||
                (glob.weight == best->weight && glob.pattern.size() > best->pattern.size())) {
                best = &glob;
            }
        }
        if (best != nullptr) return best->type;
    }
    // No glob matched in either pass.
    return "application/octet-stream";
}

// The names come in trying order: the database's own icon, the type with '/' turned into '-', the
// generic icon, then the media part plus "-x-generic". Example: "text/x-csrc" gives its own icon
// if one is listed, then "text-x-csrc", then its generic icon if listed, then "text-x-generic".
std::vector<std::string> TMimeDatabase::IconNamesFor(const std::string& mimeType) const {
    std::vector<std::string> names;
    if (auto own = fIcons.find(mimeType); own != fIcons.end()) names.push_back(own->second);
    std::string dashed = mimeType;
    for (char& c : dashed) {
        if (c == '/') c = '-';
    }
    names.push_back(dashed);
    if (auto generic = fGenericIcons.find(mimeType); generic != fGenericIcons.end()) names.push_back(generic->second);
    const size_t slash = mimeType.find('/');
    // A type with no '/', or one starting with '/', adds no media fallback; only this fallback
    // name is checked for duplicates.
    if (slash != std::string::npos && slash > 0) {
        std::string media = mimeType.substr(0, slash) + "-x-generic";
        if (std::find(names.begin(), names.end(), media) == names.end()) names.push_back(std::move(media));
    }
    return names;
}

std::vector<std::string> XdgDataDirs() {
    std::vector<std::string> dirs;
    // Only absolute values are used; a relative XDG_DATA_HOME falls back to HOME plus
    // "/.local/share".
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && home[0] == '/') {
        dirs.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] == '/') {
        dirs.push_back(std::string(user) + "/.local/share");
    }
    const char* system = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS means the default system folders; a set value with only
    // relative entries yields no system folders.
    if (system != nullptr && system[0] != '\0') {
        AppendPathList(system, dirs);
    } else {
        AppendPathList("/usr/local/share:/usr/share", dirs);
    }
    return dirs;
}

}  // namespace qm
