/*
 * Draws the fallback 16 x 16 icons from text pictures, where each string is a row of pixels and
 * each letter a palette colour. A file icon is the page picture painted over a background fill;
 * when the MIME type maps to a kind, an 8-row mark is then painted inside the page at column 4,
 * row 6. The folder icon is a single picture. Paint and PaletteColour serve both, and since the
 * art and the palette are constants, the functions keep no state.
 */
#include "icons/drawn_icons.h"

#include <array>
#include <string_view>

#include "icons/icon_source.h"

namespace qm {

namespace {

// A picture as rows of palette letters; ' ' leaves the background showing.
using TPixelArt = std::array<std::string_view, kSmallIconSize>;

struct TPaletteEntry {
    char letter;
    TRgb colour;
};

constexpr TPaletteEntry kPalette[] = {
    {'#', {96, 96, 96}},     // outline
    {'w', {255, 255, 255}},  // paper
    {'f', {216, 216, 216}},  // folded corner
    {'g', {150, 150, 150}},  // text lines
    {'s', {120, 170, 230}},  // sky
    {'h', {80, 160, 70}},    // hill
    {'o', {230, 130, 30}},   // note
    {'k', {50, 50, 60}},     // film, prompt
    {'b', {170, 120, 60}},   // box
    {'p', {70, 110, 200}},   // program window
    {'Y', {200, 150, 40}},   // folder back and outline
    {'y', {250, 205, 90}},   // folder front
};

// A letter that is missing from the palette paints the background colour, so a stray letter in the
// art shows as a hole.
TRgb PaletteColour(char letter, TRgb background) {
    for (const TPaletteEntry& entry : kPalette) {
        if (entry.letter == letter) return entry.colour;
    }
    return background;
}

// Row widths come from the strings themselves, so a short row leaves the rest of its line
// untouched. Spaces are skipped, so the fill beneath shows through. rows must hold count entries.
void Paint(TBitmap& bitmap, int left, int top, const std::string_view* rows, int count, TRgb background) {
    for (int y = 0; y < count; ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            if (rows[y][x] != ' ') bitmap.SetPixel(left + x, top + y, PaletteColour(rows[y][x], background));
        }
    }
}

// clang-format off
constexpr TPixelArt kPage = {
    "  #########     ",
    "  #wwwwwww##    ",
    "  #wwwwwww#f#   ",
    "  #wwwwwww#ff#  ",
    "  #wwwwwww####  ",
    "  #wwwwwwwwww#  ",
    "  #wwwwwwwwww#  ",
    "  #wwwwwwwwww#  ",
    "  #wwwwwwwwww#  ",
    "  #wwwwwwwwww#  ",
    "  #wwwwwwwwww#  ",
    "  #wwwwwwwwww#  ",
    "  #wwwwwwwwww#  ",
    "  #wwwwwwwwww#  ",
    "  #wwwwwwwwww#  ",
    "  ############  ",
};

// Marks of a kind, drawn on the page at column 4, row 6.
constexpr int kMarkRows = 8;
using TMark = std::array<std::string_view, kMarkRows>;

// Each mark is 8 columns wide; painted at column 4 it covers x 4 to 11 and rows 6 to 13, inside
// the page's white area (x 3 to 12, rows 5 to 14).
constexpr TMark kTextMark = {
    "gggggggg", "        ", "gggggg  ", "        ", "gggggggg", "        ", "ggggg   ", "        ",
};
constexpr TMark kImageMark = {
    "ssssssss", "ssssssss", "sssssshs", "ssshsshh", "sshhhhhh", "shhhhhhh", "hhhhhhhh", "        ",
};
constexpr TMark kAudioMark = {
    "     oo ", "     ooo", "     o o", "     o  ", "     o  ", "  oooo  ", " ooooo  ", "  ooo   ",
};
constexpr TMark kVideoMark = {
    "kkkkkkkk", "k k k k ", "kkkkkkkk", "kwwwwwwk", "kwwwwwwk", "kkkkkkkk", "k k k k ", "kkkkkkkk",
};
constexpr TMark kArchiveMark = {
    "bbbbbbbb", "b  gg  b", "bbbggbbb", "b  gg  b", "b  gg  b", "b  gg  b", "bbbbbbbb", "        ",
};
constexpr TMark kProgramMark = {
    "pppppppp", "pwwwwwwp", "pwkwwwwp", "pwwkwwwp", "pwkwkkwp", "pwwwwwwp", "pppppppp", "        ",
};

// clang-format on

const TMark* MarkFor(const std::string& mimeType) {
    const std::string_view type = mimeType;
    // The media part is everything before the first '/'. A type with no '/' is compared whole, so
    // a bare "text" also gets the text mark.
    const std::string_view media = type.substr(0, type.find('/'));
    if (media == "text") return &kTextMark;
    if (media == "image") return &kImageMark;
    if (media == "audio") return &kAudioMark;
    if (media == "video") return &kVideoMark;
    // Archive and program kinds are found as substrings anywhere in the type and are checked after
    // the media names, so "text/x-sh" gets the text mark while "application/x-sh" gets the program
    // mark. Archives come before programs, so a type containing words from both lists is drawn as
    // an archive.
    for (std::string_view archive : {"zip", "tar", "compressed", "archive", "rar", "7z", "bzip", "gzip", "xz"}) {
        if (type.find(archive) != std::string_view::npos) return &kArchiveMark;
    }
    for (std::string_view program : {"executable", "sharedlib", "msdownload", "x-sh", "script"}) {
        if (type.find(program) != std::string_view::npos) return &kProgramMark;
    }
    // No kind matched; the caller draws the plain page without a mark.
    return nullptr;
}

// clang-format off
constexpr TPixelArt kFolder = {
    "                ",
    "                ",
    " YYYYY          ",
    "YyyyyyY         ",
    "YyyyyyyYYYYYYYY ",
    "YyyyyyyyyyyyyyyY",
    "YyyyyyyyyyyyyyyY",
    "YyyyyyyyyyyyyyyY",
    "YyyyyyyyyyyyyyyY",
    "YyyyyyyyyyyyyyyY",
    "YyyyyyyyyyyyyyyY",
    "YyyyyyyyyyyyyyyY",
    "YyyyyyyyyyyyyyyY",
    "YyyyyyyyyyyyyyyY",
    " YYYYYYYYYYYYYY ",
    "                ",
};

// clang-format on

}  // namespace

// Filling first makes every pixel the art skips show the background; the mark is painted after the
// page so that it covers the white paper.
TBitmap DrawnFileIcon(const std::string& mimeType, TRgb background) {
    TBitmap icon(kSmallIconSize, kSmallIconSize);
    icon.Fill(background);
    Paint(icon, 0, 0, kPage.data(), kSmallIconSize, background);
    if (const TMark* mark = MarkFor(mimeType)) Paint(icon, 4, 6, mark->data(), kMarkRows, background);
    return icon;
}

// The same fill-then-paint order as the file icon, without a mark.
TBitmap DrawnFolderIcon(TRgb background) {
    TBitmap icon(kSmallIconSize, kSmallIconSize);
    icon.Fill(background);
    Paint(icon, 0, 0, kFolder.data(), kSmallIconSize, background);
    return icon;
}

}  // namespace qm
