#include "chat/case_blind.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <cstring>

#include "util/unicode_text.h"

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
char32_t NextLetter(std::string_view text, size_t& at) {
    const size_t start = at;
    return NextCodePoint(text, at).value_or(0xDC00 + static_cast<uint8_t>(text[start]));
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
        if (Fold(NextLetter(a, i), locale) != Fold(NextLetter(b, j), locale)) return false;
    }
    return i == a.size() && j == b.size();
}

}  // namespace qm
