/*
 * Turns log lines into coloured text in a QTextEdit and reads that text back. LogLinePieces splits
 * a line into coloured runs. AppendLogLine first trims the oldest lines, then inserts each run
 * through InsertColoured and scrolls to the end. ViewLinePieces reads one line's runs back out of
 * the document, so a check can compare what was written with what the view holds.
 */
#include "admin/log_view.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace qm {
namespace {

const QColor kTimeColour(0, 128, 128);
const QColor kAddressColour(0, 0, 255);
const QColor kUserColour(0, 128, 0);
const QColor kTextColour(0, 0, 0);

}  // namespace

void InsertColoured(QTextCursor& cursor, const QString& text, const QColor& colour) {
    // An empty run, such as the empty source of a text that starts with "> ", adds no fragment to
    // the document.
    if (text.isEmpty()) return;
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.insertText(text, format);
}

std::vector<TColouredPiece> LogLinePieces(const std::string& timeText, const std::string& text) {
    std::vector<TColouredPiece> pieces{{timeText, kTimeColour}, {"> ", kTextColour}};
    const size_t mark = text.find("> ");
    if (mark == std::string::npos) {
        pieces.push_back({text, kTextColour});
        return pieces;
    }
    const std::string source = text.substr(0, mark);
    const size_t comma = source.find(", ");
    if (comma == std::string::npos) {
        pieces.push_back({source, kAddressColour});
    } else {
        pieces.push_back({source.substr(0, comma), kAddressColour});
        pieces.push_back({", ", kTextColour});
        pieces.push_back({source.substr(comma + 2), kUserColour});
    }
    pieces.push_back({"> ", kTextColour});
    pieces.push_back({text.substr(mark + 2), kTextColour});
    return pieces;
}

void AppendLogLine(QTextEdit* view, TDateTime time, const std::string& text) {
    QTextDocument* document = view->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Each pass selects from the document's start to the start of the second block, removing the
    // first line with its break, until at most kMaxLogViewLines lines remain.
    while (document->blockCount() > kMaxLogViewLines) {
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    // An empty document still holds one empty block, so the first line goes into it and each later
    // line gets a new block.
    if (!document->isEmpty()) cursor.insertBlock();
    for (const TColouredPiece& piece : LogLinePieces(DateTimeToText(time), text)) {
        InsertColoured(cursor, QString::fromStdString(piece.Text), piece.Colour);
    }
    cursor.endEditBlock();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

std::vector<TColouredPiece> ViewLinePieces(const QTextEdit* view, int line) {
    std::vector<TColouredPiece> pieces;
    const QTextBlock block = view->document()->findBlockByNumber(line);
    if (!block.isValid()) return pieces;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        const QColor colour = fragment.charFormat().foreground().color();
        const std::string text = fragment.text().toStdString();
        // Qt may keep one colour in several fragments, and runs of one colour cannot be told
        // apart, so they are joined; a text without "> " reads back as the time plus one black run
        // "> " followed by the text.
        if (!pieces.empty() && pieces.back().Colour == colour) {
            pieces.back().Text += text;
        } else {
            pieces.push_back({text, colour});
        }
    }
    return pieces;
}

}  // namespace qm
