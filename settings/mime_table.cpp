/*
 * Maps file extensions to content types from Settings.mimelist, and builds, loads and saves the
 * table behind it. GetMimeType keeps a parsed map together with the exact text it came from, and
 * rebuilds it under Settings.Lock whenever that text differs. The built-in table comes from the
 * shared-mime-info globs files under XDG_DATA_DIRS, with a compiled-in list as a fallback.
 * LoadMimeTable uses the built-in table when the table file cannot be loaded.
 */
#include "settings/mime_table.h"

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "settings/settings.h"
#include "util/atomic_file.h"
#include "util/list_file.h"
#include "util/text_list.h"
#include "util/text_search.h"

namespace qm {

namespace {

// The prepared form of Settings.mimelist and the text it was built from. Both
// are guarded by Settings.Lock.
std::string gMimeSource;
bool gMimeBuilt = false;
// Keys are the lower-cased text before "=" and values the text after it, so ".JPG=image/jpeg" maps
// ".jpg" to "image/jpeg".
std::unordered_map<std::string, std::string> gMimeMap;

void RebuildMimeMap() {
  gMimeMap.clear();
  for (const std::string& entry : TextToList(Settings.mimelist)) {
    // Splits at the first "=", so a type that contains "=" stays whole, and "=text/plain" gives
    // the key "" for names without an extension.
    size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    // emplace keeps the first entry of an extension.
    gMimeMap.emplace(LowerCaseText(entry.substr(0, eq)), entry.substr(eq + 1));
  }
  gMimeSource = Settings.mimelist;
  gMimeBuilt = true;
}

// Used only where no shared-mime-info database is installed.
constexpr const char* kCommonTypes[] = {
    ".html=text/html", ".htm=text/html", ".txt=text/plain", ".css=text/css", ".csv=text/csv",
    ".js=text/javascript", ".json=application/json", ".xml=application/xml", ".pdf=application/pdf",
    ".rtf=application/rtf", ".jpg=image/jpeg", ".jpeg=image/jpeg", ".png=image/png", ".gif=image/gif",
    ".bmp=image/bmp", ".ico=image/vnd.microsoft.icon", ".svg=image/svg+xml", ".webp=image/webp",
    ".tif=image/tiff", ".tiff=image/tiff", ".mp3=audio/mpeg", ".ogg=audio/ogg", ".wav=audio/x-wav",
    ".flac=audio/flac", ".m4a=audio/mp4", ".mp4=video/mp4", ".m4v=video/mp4", ".webm=video/webm",
    ".avi=video/x-msvideo", ".mkv=video/x-matroska", ".mpg=video/mpeg", ".mpeg=video/mpeg",
    ".mov=video/quicktime", ".zip=application/zip", ".gz=application/gzip", ".tar=application/x-tar",
    ".7z=application/x-7z-compressed", ".rar=application/vnd.rar", ".doc=application/msword",
    ".docx=application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    ".xls=application/vnd.ms-excel", ".xlsx=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    ".ppt=application/vnd.ms-powerpoint",
    ".pptx=application/vnd.openxmlformats-officedocument.presentationml.presentation",
    ".odt=application/vnd.oasis.opendocument.text", ".ods=application/vnd.oasis.opendocument.spreadsheet",
    ".odp=application/vnd.oasis.opendocument.presentation", ".exe=application/x-msdownload",
    ".woff=font/woff", ".woff2=font/woff2", ".ttf=font/ttf", ".wasm=application/wasm",
};

// Globs with wildcards or brackets, such as "*.[ch]", cannot become a single map key, so they are
// dropped.
bool IsSimpleExtension(const std::string& ext) {
  return !ext.empty() && ext.find_first_of("*?[]") == std::string::npos;
}

bool HasUpperAscii(const std::string& text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// Splits on every ":" and keeps empty fields: "50:text/plain:*.txt" gives three fields, "a::b"
// gives "a", "" and "b", and text without ":" gives one field.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t colon = line.find(':', start);
    fields.push_back(line.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) return fields;
    start = colon + 1;
  }
}

}  // namespace

std::string GetMimeType(const std::string& extension) {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  // Compared in full so that any change of mimelist, through whatever write,
  // rebuilds the map.
  if (!gMimeBuilt || gMimeSource != Settings.mimelist) RebuildMimeMap();
  auto found = gMimeMap.find(LowerCaseText(extension));
  return found == gMimeMap.end() ? std::string() : found->second;
}

std::vector<std::string> ReadMimeGlobs(const std::string& fileName, bool weighted) {
  std::vector<std::string> entries;
  std::string content;
  if (!ReadWholeFile(fileName, content)) return entries;

  struct TGlob {
    std::string ext;  // as written, without "*."
    std::string type;
  };
  std::vector<TGlob> globs;
  std::unordered_set<std::string> lowerCaseGlobs;
  TStringList lines;
  SplitAtSeparator(content + "\n", lines, '\n');
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields = SplitFields(line);
    // globs2 lines read weight:type:glob[:flags] and old globs lines read type:glob, so the type
    // is field 1 or field 0, with the glob right after it.
    size_t typeField = weighted ? 1 : 0;
    if (fields.size() < typeField + 2) continue;
    // A flags field containing "cs" marks a case-sensitive glob, which a map that ignores case
    // cannot honour; "50:text/x-c++src:*.C:cs" is skipped.
    if (weighted && fields.size() > 3 && fields[3].find("cs") != std::string::npos) continue;
    const std::string& type = fields[typeField];
    const std::string& glob = fields[typeField + 1];
    if (type.empty() || glob.size() < 3 || glob.compare(0, 2, "*.") != 0) continue;
    std::string ext = glob.substr(2);
    // Strips a carriage return left by CRLF line ends before the wildcard test and the case check.
    if (!ext.empty() && ext.back() == '\r') ext.pop_back();
    if (!IsSimpleExtension(ext)) continue;
    // Records extensions written all in lower case so that an upper- or mixed-case glob can yield
    // to its lower-case twin below.
    if (!HasUpperAscii(ext)) lowerCaseGlobs.insert(ext);
    globs.push_back({ext, type});
  }

  std::unordered_set<std::string> seen;
  for (const TGlob& glob : globs) {
    std::string lower = LowerCaseText(glob.ext);
    // "*.C" (C++ source) must not take ".c" from "*.c" when both are listed.
    if (lower != glob.ext && lowerCaseGlobs.count(lower) != 0) continue;
    // In file order, the first type for each lower-cased extension wins.
    if (seen.insert(lower).second) entries.push_back("." + lower + "=" + glob.type);
  }
  return entries;
}

std::vector<std::string> BuiltInMimeTable() {
  std::vector<std::string> entries;
  std::unordered_set<std::string> seen;
  std::string dirs = "/usr/local/share:/usr/share";
  if (const char* env = std::getenv("XDG_DATA_DIRS"); env != nullptr && *env != '\0') dirs = env;
  // Earlier folders take precedence, as shared-mime-info has it.
  for (const std::string& dir : SplitFields(dirs)) {
    if (dir.empty()) continue;
    std::string base = dir.back() == '/' ? dir + "mime/" : dir + "/mime/";
    // The old globs file is read only when globs2 yields no entries.
    std::vector<std::string> found = ReadMimeGlobs(base + "globs2", true);
    if (found.empty()) found = ReadMimeGlobs(base + "globs", false);
    for (std::string& entry : found) {
      // Keyed on the ".ext" part, so an extension found in an earlier folder keeps its type over a
      // later folder's.
      if (seen.insert(entry.substr(0, entry.find('='))).second) entries.push_back(std::move(entry));
    }
  }
  if (entries.empty()) entries.assign(std::begin(kCommonTypes), std::end(kCommonTypes));
  return entries;
}

std::vector<std::string> LoadMimeTable(const std::string& fileName, bool* fromFile) {
  TStringList entries;
  bool loaded = LoadListFromFile(fileName, entries, true, -1);
  if (fromFile != nullptr) *fromFile = loaded;
  // A file that loads is used as it is, even when empty; only a failed load falls back to the
  // built-in table.
  return loaded ? entries : BuiltInMimeTable();
}

bool SaveMimeTable(const std::string& fileName, const std::vector<std::string>& entries) {
  return SaveListToFile(fileName, entries, true);
}

}  // namespace qm
