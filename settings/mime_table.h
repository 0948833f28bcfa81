#pragma once

#include <string>
#include <vector>

namespace qm {

// The content type for an extension given with its leading dot (".jpg"), or
// an empty text when TSettings.mimelist has no entry for it. Extensions are
// compared ignoring case; the first entry for an extension counts; an entry
// "=type" gives the type of names without an extension (extension ""). Entries
// without "=" are skipped. Looks up a map that is rebuilt whenever mimelist has
// changed. Takes Settings.Lock; any thread.
std::string GetMimeType(const std::string& extension);

// The MIME table file's entries ("ext=type", one per line), or the built-in
// table when the file does not exist or cannot be read; fromFile, when given,
// says which.
std::vector<std::string> LoadMimeTable(const std::string& fileName, bool* fromFile = nullptr);
// Writes the entries one per line through a temporary file; false on failure,
// the old file then untouched.
bool SaveMimeTable(const std::string& fileName, const std::vector<std::string>& entries);

// The built-in table: the system's shared-mime-info database when installed,
// else a compiled-in list of common types. Entries ".ext=type", extensions in
// lower case, one entry per extension.
std::vector<std::string> BuiltInMimeTable();

// The simple "*.ext" globs of a shared-mime-info globs file in file order, as
// ".ext=type" entries with the first type per extension. weighted: the globs2
// form (weight:type:glob[:flags], case-sensitive globs skipped), else the old
// globs form (type:glob). Empty when the file cannot be read.
std::vector<std::string> ReadMimeGlobs(const std::string& fileName, bool weighted);

}  // namespace qm
