/*
 * Case folding and search over UTF-8 byte strings. Fold works on a copy and swaps single bytes
 * only, so every result has the input's byte length. PosFrom, LastPos and ReplaceText rely on
 * this: they search folded copies and use the hit positions in the original text. Positions
 * returned are 1-based, with 0 for no hit.
 */
#include "util/text_search.h"

#include <array>

namespace qm {
namespace {

// The accented letters that fold, as the second byte of their two-byte UTF-8 form (lead byte C3).
constexpr std::array<std::pair<unsigned char, unsigned char>, 4> kUpperLower = {{
    {0x85, 0xA5},  // Å å
    {0x84, 0xA4},  // Ä ä
    {0x96, 0xB6},  // Ö ö
    {0x9C, 0xBC},  // Ü ü
}};

// ASCII letters shift between the 'a' and 'A' ranges. A C3 byte followed by a continuation byte is
// one two-byte character: its second byte is swapped through kUpperLower when it has the other
// case, and the loop steps over both bytes.
std::string Fold(std::string_view text, bool toUpper) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (toUpper && c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        } else if (!toUpper && c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < out.size() && (static_cast<unsigned char>(out[i + 1]) & 0xC0) == 0x80) {
            // Only a real two-byte character is passed over; after a stray C3 the next byte folds as usual.
            const unsigned char next = static_cast<unsigned char>(out[i + 1]);
            for (const auto& [upper, lower] : kUpperLower) {
                if (toUpper && next == lower) out[i + 1] = static_cast<char>(upper);
                if (!toUpper && next == upper) out[i + 1] = static_cast<char>(lower);
            }
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string LowerCaseText(std::string_view text) { return Fold(text, false); }

std::string UpperCaseText(std::string_view text) { return Fold(text, true); }

std::string LowerAsciiText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool HasControlCharacter(std::string_view text) {
    // Bytes are read as unsigned, so UTF-8 bytes from 0x80 up are never taken for control
    // characters.
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

int64_t PosFrom(std::string_view sub, std::string_view text, bool ignoreCase, int64_t start) {
    if (sub.empty()) return 0;
    // start is 1-based: PosFrom("b", "abcb", false, 3) searches from index 2, finds index 3 and
    // returns 4.
    if (start < 2) start = 1;
    if (start > static_cast<int64_t>(text.size())) return 0;
    size_t hit;
    if (ignoreCase) {
        // The whole text is lowercased, which keeps byte positions, so a hit in the folded copy is
        // a position in text.
        hit = LowerCaseText(text).find(LowerCaseText(sub), static_cast<size_t>(start - 1));
    } else {
        hit = text.find(sub, static_cast<size_t>(start - 1));
    }
    return hit == std::string_view::npos ? 0 : static_cast<int64_t>(hit) + 1;
}

int64_t LastPos(std::string_view sub, std::string_view text, bool ignoreCase) {
    if (sub.empty()) return 0;
    size_t hit;
    if (ignoreCase) {
        // rfind returns the rightmost start, even one overlapping an earlier match: "aa" in "aaa"
        // gives 2.
        hit = LowerCaseText(text).rfind(LowerCaseText(sub));
    } else {
        hit = text.rfind(sub);
    }
    return hit == std::string_view::npos ? 0 : static_cast<int64_t>(hit) + 1;
}

void ReplaceText(std::string& text, std::string_view oldText, std::string_view newText, bool ignoreCase) {
    if (oldText.empty() || oldText == newText) return;
    // Folding keeps byte lengths, so hits in the folded copy are hits in the original.
    const std::string haystack = ignoreCase ? LowerCaseText(text) : text;
    const std::string needle = ignoreCase ? LowerCaseText(oldText) : std::string(oldText);
    std::string out;
    size_t from = 0;
    // The search resumes after each whole match, so replacing "aa" in "aaa" matches once, at the
    // start. Unmatched parts are copied from text, so they keep their case.
    for (size_t hit = haystack.find(needle); hit != std::string::npos; hit = haystack.find(needle, from)) {
        out.append(text, from, hit - from);
        out.append(newText);
        from = hit + needle.size();
    }
    // The needle is non-empty, so from stays 0 only when nothing matched; text is then left as it
    // was.
    if (from == 0) return;
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

}  // namespace qm
