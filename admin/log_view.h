#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <vector>

#include "util/date_time.h"

class QTextCursor;
class QTextEdit;

namespace qm {

// The log view keeps this many old lines besides the one being added.
inline constexpr int kMaxLogViewLines = 512;

// One run of a log view line in its colour.
struct TColouredPiece {
    std::string Text;
    QColor Colour;
    bool operator==(const TColouredPiece&) const = default;
};

// The colour runs of one log line: the time (teal) and "> ", then for a text
// holding "> " its source before the first "> " (the address in blue and,
// after ", ", the user name in green), "> " and the rest; a text without
// "> " follows whole. Separators and messages are black.
std::vector<TColouredPiece> LogLinePieces(const std::string& timeText, const std::string& text);

// Inserts text in colour at the cursor; nothing for an empty text.
void InsertColoured(QTextCursor& cursor, const QString& text, const QColor& colour);

// Appends one line to the view: first drops leading lines while the view
// holds more than kMaxLogViewLines, starts a new line unless the view is
// empty, appends the coloured runs and scrolls to the end. Main thread.
void AppendLogLine(QTextEdit* view, TDateTime time, const std::string& text);

// The colour runs of a view's line (block) as they stand in the document:
// adjacent runs of one colour are merged. For tests and checks.
std::vector<TColouredPiece> ViewLinePieces(const QTextEdit* view, int line);

}  // namespace qm
