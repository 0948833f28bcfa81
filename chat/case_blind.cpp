#include "chat/case_blind.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <cstring>

namespace qm {

namespace {

// Created once and never freed: a locale_t is immutable and safe to share between threads.
locale_t CaseLocale() {
    static const locale_t locale = [] {
        locale_t fromEnvironment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        if (fromEnvironment != static_cast<locale_t>(0)) {
            const char* codeset = nl_langinfo_l(CODESET, fromEnvironment);
            if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return fromEnvironment;
            freelocale(fromEnvironment);
        }
        return newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    }();
    return locale;
}

// Invalid bytes come back as 0xDC00 + byte: a value no valid sequence decodes to.
char32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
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
    bool valid = length != 0 && at + length <= text.size();
    for (size_t i = 1; valid && i < length; ++i) {
        valid = (byte(at + i) & 0xC0) == 0x80;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    valid = valid && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    if (!valid) {
        ++at;
        return 0xDC00 + lead;
    }
    at += length;
    return value;
}

char32_t Fold(char32_t c, locale_t locale) {
    if (c >= 0xDC00 && c <= 0xDCFF) return c;  // an invalid byte stays itself
    if (locale == static_cast<locale_t>(0)) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

}  // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    const locale_t locale = CaseLocale();
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (Fold(NextCodePoint(a, i), locale) != Fold(NextCodePoint(b, j), locale)) return false;
    }
    return i == a.size() && j == b.size();
}

}  // namespace qm
