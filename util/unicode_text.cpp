/*
 * Converts text between UTF-8 and UTF-16 byte strings. NextCodePoint decodes one UTF-8 character
 * at a time, and Utf8ToUtf16 walks its input with it, replacing each rejected byte by U+FFFD and
 * splitting code points above U+FFFF into surrogate pairs written through AppendUnit. Utf16ToUtf8
 * reads two-byte units in the chosen order, joins valid surrogate pairs and writes each code point
 * through AppendUtf8.
 */
#include "util/unicode_text.h"

#include <cstdint>

namespace qm {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The byte count follows the value's range; for example, 0xE4 is below 0x800, so it gives 0xC0 | 3
// = 0xC3, then 0x80 | 0x24 = 0xA4.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUnit(std::string& out, uint16_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out.push_back(high);
        out.push_back(low);
    } else {
        out.push_back(low);
        out.push_back(high);
    }
}

}  // namespace

std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    // A lead byte of 0x80 to 0xBF or 0xF8 to 0xFF leaves length at 0, and a sequence running past
    // the end is rejected before any byte beyond it is read.
    bool valid = length != 0 && at + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
        valid = (byte(at + k) & 0xC0) == 0x80;
        value = (value << 6) | (byte(at + k) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    valid = valid && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    if (!valid) {
        // Only one byte is skipped, so the next call resynchronises on the following byte.
        ++at;
        return std::nullopt;
    }
    at += length;
    return value;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unitAt = [&](size_t i) -> uint16_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<uint16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    size_t i = 0;
    while (i + 1 < bytes.size()) {
        const uint16_t unit = unitAt(i);
        i += 2;
        // A pair combines into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
            const uint16_t next = unitAt(i);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 2;
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
                continue;
            }
        }
        // A lone high or low surrogate becomes U+FFFD.
        AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    // A final odd byte cannot form a unit.
    if (i < bytes.size()) AppendUtf8(out, kReplacement);
    return out;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = NextCodePoint(text, i).value_or(kReplacement);
        if (cp >= 0x10000) {
            // For 0x1F600, 0xF600 >> 10 = 0x3D gives D83D and 0xF600 & 0x3FF = 0x200 gives DE00.
            AppendUnit(out, static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)), bigEndian);
            AppendUnit(out, static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)), bigEndian);
        } else {
            AppendUnit(out, static_cast<uint16_t>(cp), bigEndian);
        }
    }
    return out;
}

}  // namespace qm
