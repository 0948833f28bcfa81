/*
 * Checks how the log view colours each line and how many lines it keeps. The first test writes
 * lines with AddLogLine and lets one Tick move them into the rich-text view, then splits each
 * block into colour runs with ViewLinePieces. The second feeds AppendLogLine directly and checks
 * the line cap and the fresh start after clear.
 */
#include "admin/log_view.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>

#include "admin/main_window.h"
#include "desktop_fixture.h"
#include "log/log_list.h"

namespace qm::test {
namespace {

// Expected colours: teal for the time, blue for the address, green for the user, black for the
// rest.
const QColor kTeal(0, 128, 128);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kBlack(0, 0, 0);

using LogView = TDesktopTest;

// Runs of equal colour merged, as ViewLinePieces gives them.
TEST_F(LogView, ColoursTimeAddressAndUserOfEachKindOfLine) {
    Open();
    // The start-up writes lines of its own; this tick shows them and the clear removes them, so
    // the view holds only the three lines below.
    Tick();  // the start-up's own lines
    fWindows.Main->ClearVisibleLog1Click();
    AddLogLine("Server stopped.");
    AddLogLine("10.0.0.7> Session started.");
    AddLogLine("10.0.0.7, alice> Served /a.txt (text/plain)> done");
    Tick();

    QTextEdit* view = fWindows.Main->Brix_richedit1;
    // Each log line is one text block.
    ASSERT_EQ(view->document()->blockCount(), 3);
    struct TRow {
        int line;
        std::vector<std::pair<std::string, QColor>> tail;  // the pieces after the time
    };
    const TRow rows[] = {
        {0, {{"> Server stopped.", kBlack}}},
        {1, {{"> ", kBlack}, {"10.0.0.7", kBlue}, {"> Session started.", kBlack}}},
        // Only the first "> " ends the source; ", " is black between address and user.
        {2,
         {{"> ", kBlack},
          {"10.0.0.7", kBlue},
          {", ", kBlack},
          {"alice", kGreen},
          {"> Served /a.txt (text/plain)> done", kBlack}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.line);
        const std::vector<TColouredPiece> pieces = ViewLinePieces(view, row.line);
        // One piece for the time plus the tail. The time's text is only checked to be non-empty,
        // since it depends on when the line was written.
        ASSERT_EQ(pieces.size(), row.tail.size() + 1);
        EXPECT_EQ(pieces[0].Colour, kTeal);
        EXPECT_FALSE(pieces[0].Text.empty());
        for (size_t i = 0; i < row.tail.size(); ++i) {
            EXPECT_EQ(pieces[i + 1].Text, row.tail[i].first);
            EXPECT_EQ(pieces[i + 1].Colour, row.tail[i].second);
        }
    }
    // The second status bar shows the newest line without its time.
    EXPECT_EQ(fWindows.Main->StatusBar2->text(), "10.0.0.7, alice> Served /a.txt (text/plain)> done");
}

TEST(LogViewLines, KeepsTheNewest513AndStartsAfreshAfterClearing) {
    QTextEdit view;
    for (int i = 1; i <= 600; ++i) AppendLogLine(&view, 45000.5, "line " + std::to_string(i));
    QTextDocument* document = view.document();
    ASSERT_EQ(document->blockCount(), kMaxLogViewLines + 1);
    EXPECT_TRUE(document->firstBlock().text().endsWith("> line 88"));
    EXPECT_TRUE(document->lastBlock().text().endsWith("> line 600"));

    view.clear();
    AppendLogLine(&view, 45000.5, "after");
    // One block after clear and append: the new line fills the emptied document rather than
    // following an empty first line.
    EXPECT_EQ(document->blockCount(), 1);
    EXPECT_TRUE(document->firstBlock().text().endsWith("> after"));
}

}  // namespace
}  // namespace qm::test
