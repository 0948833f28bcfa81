#pragma once

#include <string>

#include "util/text_list.h"

namespace qm {

// How a list file is encoded on disk. Files without a byte-order mark are UTF-8.
enum class TTextEncoding { kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };

// Reads a text file into list, one item per line (lines may end in CR LF, LF or CR; a final line
// end adds no empty item). A byte-order mark selects UTF-8 or UTF-16 LE/BE; the text is returned
// as UTF-8. False, list untouched, when fileName is not an existing regular file. Otherwise the
// list is cleared and reading is attempted in batches of up to 10 tries (5 ms apart with retry,
// a batch ending at the first failure without it). After a failed batch a timeoutMs of 0 or more
// ends with false once that many ms have passed; a negative timeoutMs still gives up after a
// bounded number of batches (about a second), so an unreadable file never hangs the caller.
// When encoding is given it receives the encoding the file was read with.
bool LoadListFromFile(const std::string& fileName, TStringList& list, bool retry, int timeoutMs,
                      TTextEncoding* encoding = nullptr);

// Writes list, every item followed by CR LF, in the given encoding (pass what LoadListFromFile
// reported to keep a file's encoding). The file is replaced crash-safely (WriteFileAtomically).
// With retry up to 10 attempts are made, 2 ms apart; without it one. True when a write succeeded.
bool SaveListToFile(const std::string& fileName, const TStringList& list, bool retry,
                    TTextEncoding encoding = TTextEncoding::kUtf8);

}  // namespace qm
