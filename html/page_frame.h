#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "html/page_look.h"

namespace qm {

struct TUserData;

// The 15 lines of the built-in style sheet, without line ends.
extern const std::array<std::string_view, 15> kBuiltInStyleSheet;

// Page head: document start, style sheet, script, outer table and title
// bar, ending with a line break after the opened content cell. Line breaks
// are CR; the style sheet's lines end in CR LF. title is HTML-escaped.
//
// styleFile may be empty. When it names a readable file with lines, those
// lines are the style sheet, else the built-in one. When it names a file that
// does not exist, the sheet used is written to it afterwards, so choosing a
// new style file starts it off with the built-in sheet. Errors are ignored.
void AppendPageHead(std::string& out, const TPageLook& look, std::string_view title, const std::string& styleFile);
std::string BuildPageHead(const TPageLook& look, std::string_view title, const std::string& styleFile);
// As above with the current settings.
std::string BuildPageHead(std::string_view title, const std::string& styleFile);

// Page foot, beginning with a line break: the bar with look.NowText and the
// closing tags. Line breaks are CR.
void AppendPageFoot(std::string& out, const TPageLook& look);
std::string BuildPageFoot(const TPageLook& look);
std::string BuildPageFoot();

// The page every refusal and failure is answered with: a Back button that
// posts act=REFRESH with curr, the directory shown, and the message in red.
// message, curr and shown are HTML-escaped.
std::string BuildMessagePage(const TPageLook& look, std::string_view message, std::string_view curr,
                             std::string_view shown);
// As above with the current settings and the account's curr.
std::string BuildMessagePage(std::string_view message, const TUserData& account, std::string_view shown);

}  // namespace qm
