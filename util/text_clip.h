#pragma once

#include <string>
#include <string_view>

namespace qm {

// Makes text fit on one line: every CR becomes crReplacement and every LF lfReplacement (an
// empty replacement deletes it). Then, when maxLength >= 4 and the text is longer than
// maxLength bytes, it is cut and ".." appended so that it has at most maxLength bytes; the
// cut never splits a UTF-8 character, so the result is exactly maxLength bytes long unless a
// character straddles the cut. A maxLength below 4 never clips.
std::string ClipOneLine(std::string_view text, int maxLength, std::string_view crReplacement,
                        std::string_view lfReplacement);

}  // namespace qm
