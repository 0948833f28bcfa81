/*
 * Flattens text onto one line by replacing each CR and LF byte, then shortens it with "..",
 * cutting only between UTF-8 characters.
 */
#include "util/text_clip.h"

namespace qm {

std::string ClipOneLine(std::string_view text, int maxLength, std::string_view crReplacement,
                        std::string_view lfReplacement) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r') {
            out.append(crReplacement);
        } else if (c == '\n') {
            out.append(lfReplacement);
        } else {
            out.push_back(c);
        }
    }
    if (maxLength >= 4 && out.size() > static_cast<size_t>(maxLength)) {
        // Two bytes are kept for "..": with maxLength 10 and 14 ASCII bytes, the cut is at 8 and
        // the result is 10 bytes. If out[cut] is a continuation byte, the cut moves back to that
        // character's lead byte and drops the whole character.
        size_t cut = static_cast<size_t>(maxLength) - 2;
        // Back off over UTF-8 continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
        out.append("..");
    }
    return out;
}

}  // namespace qm
