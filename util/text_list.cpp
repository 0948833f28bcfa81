/*
 * Converts between lists and separator-terminated text, used with ";" for stored lists, and splits
 * text into lines at any of the three line-end forms.
 */
#include "util/text_list.h"

namespace qm {

std::string JoinWithSeparator(const TStringList& list, char separator) {
    std::string out;
    for (const std::string& item : list) {
        out.append(item);
        out.push_back(separator);
    }
    return out;
}

void SplitAtSeparator(std::string_view text, TStringList& list, char separator) {
    list.clear();
    size_t from = 0;
    // Each item ends at a separator and from moves just past it, so adjacent separators give empty
    // items: "a;;" gives {"a", ""}.
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        list.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    // Whatever follows the last separator is not a complete item and is dropped.
}

std::string ListToText(const TStringList& list) { return JoinWithSeparator(list, ';'); }

void TextToList(std::string_view text, TStringList& list) { SplitAtSeparator(text, list, ';'); }

TStringList TextToList(std::string_view text) {
    TStringList list;
    SplitAtSeparator(text, list, ';');
    return list;
}

TStringList SplitLines(std::string_view text) {
    TStringList lines;
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(from, i - from));
        // A CR directly followed by LF is one line end: "a\r\nb\n" gives {"a", "b"}, while
        // "a\n\nb" gives {"a", "", "b"}.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        from = i + 1;
    }
    // Only a non-empty rest becomes a line, which is why a final line end adds no empty line.
    if (from < text.size()) lines.emplace_back(text.substr(from));
    return lines;
}

}  // namespace qm
