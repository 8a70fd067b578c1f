// The symbol picker as a user drives it: the lists it shows, clicks, keys, the
// automatic scrolling of a drag, the character remembered for the next opening,
// its place under the opener, and fonts that hold every symbol.
#include "LvTest.h"

#include "CoLanguage.h"
#include "CoScrollArea.h"
#include "SymbolSelectDialog.h"
#include "SymbolViewFrame.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

QString symbol(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

// Returns the place as QPoint(column, row), for the first match at or after fromRow. A separator
// has no cells and so matches nothing, not even an empty text. An empty text finds the first empty
// cell; with no match the result is (-1, -1), which cellText() cannot take.
QPoint findCell(const SymbolViewFrame *view, const QString &text, int fromRow = 0)
{
    const auto &rows = view->rows();
    for (int r = fromRow; r < rows.size(); ++r) {
        const int c = rows.at(r).cells.indexOf(text);
        if (c >= 0)
            return QPoint(c, r);
    }
    return QPoint(-1, -1);
}

QPoint centreOf(const SymbolViewFrame *view, const QPoint &cell)
{
    return view->cellRect(cell).center();
}

// The pointer moved there; the cursor goes along, as a scroll under a still pointer
// makes Qt repeat the move at the cursor's place.
void hover(SymbolViewFrame *view, const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QCursor::setPos(view->mapToGlobal(pos));
    // A move names no button of its own; a drag shows in the buttons held. sendEvent() delivers at
    // once, so the view has handled the move when hover() returns. It also goes straight to the
    // view, which lets a test reach cells that are scrolled out of sight.
    QMouseEvent move(QEvent::MouseMove, pos, view->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

QString cellText(const SymbolViewFrame *view, const QPoint &cell)
{
    return view->rows().at(cell.y()).cells.at(cell.x());
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and the dialogs share one thing, the
// last symbol picked in the process. The first test needs that still empty, so a test that picks
// something must stay below it. The later ones open wherever the previous pick left them and
// therefore set the scroll bar or the current cell themselves when they depend on it.
class TstSymbolPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nothing has been picked in this process yet.
    void firstOpeningSelectsTheFirstSymbol()
    {
        SymbolSelectDialog dialog;
        SymbolViewFrame *view = dialog.symbolView();
        int symbolRows = 0;
        int separators = 0;
        for (const SymbolViewFrame::Row &row : view->rows()) {
            QVERIFY(row.cells.size() <= 10);
            if (row.kind == 1)
                ++symbolRows;
            else if (row.kind == 0 && row.cells.isEmpty())
                ++separators;
        }
        QCOMPARE(symbolRows, 74);
        QCOMPARE(separators, 7);
        // Ten columns of 34 after a left margin of 12 end at 352, which leaves 12 on the right. In
        // height the 74 rows take 2516, and the other 148 go to the separators and margins.
        QCOMPARE(view->sizeHint(), QSize(364, 2664));
        QCOMPARE(view->size(), QSize(364, 2664));
        QCOMPARE(dialog.size(), QSize(364, 500));

        QCOMPARE(view->selectedCell(), QPoint(0, 0));
        QCOMPARE(view->currentCell(), QPoint(0, 0));
        QCOMPARE(cellText(view, QPoint(0, 0)), symbol(0x2776));
        QVERIFY(dialog.getString().isEmpty());
        QVERIFY(SymbolViewFrame::lastSymbol().isEmpty());
    }

    void listsAreLaidOutInRows()
    {
        SymbolSelectDialog dialog;
        const auto &rows = dialog.symbolView()->rows();
        // The last row of the numbers, the separator, the first of the letters.
        QCOMPARE(rows.at(11).cells.size(), 10);
        QCOMPARE(rows.at(12).cells, QStringList({symbol(0x24EA), symbol(0x24FF), symbol(0x1F100)}));
        QCOMPARE(rows.at(13).kind, 0);
        QCOMPARE(rows.at(14).cells.first(), symbol(0x24B6));
        // A group of 26 takes rows of 10, 10 and 6.
        QCOMPARE(rows.at(16).cells.size(), 6);
        // U+24B6 plus 25 is U+24CF, the 26th letter: rows 14 and 15 take 20 and row 16 the other
        // 6. The next group starts on a fresh row with no separator between.
        QCOMPARE(rows.at(16).cells.last(), symbol(0x24CF));
        QCOMPARE(rows.at(17).cells.first(), symbol(0x24D0));
        // Code points above U+FFFF are one cell each.
        QCOMPARE(rows.at(20).cells.first(), symbol(0x1F130));
        // The empty cells that end the punctuation and the first group of signs.
        const QPoint punctuation = findCell(dialog.symbolView(), symbol(0x00AA));
        // The column counts from 0, so a row that ended with the symbol would have x + 1 cells.
        // One more means exactly one cell behind it, and that one is empty.
        QCOMPARE(rows.at(punctuation.y()).cells.size(), punctuation.x() + 2);
        QCOMPARE(rows.at(punctuation.y()).cells.last(), QString());
        const QPoint spades = findCell(dialog.symbolView(), symbol(0x2662));
        QCOMPARE(rows.at(spades.y()).cells.size(), 9);
        QCOMPARE(rows.at(spades.y()).cells.last(), QString());
        QCOMPARE(rows.last().cells, QStringList({symbol(0x2669), symbol(0x266A), symbol(0x266B), symbol(0x266C),
                                                 symbol(0x266F), symbol(0x266D)}));
    }

    void clicksAppendPickedSymbols()
    {
        SymbolSelectDialog dialog;
        dialog.show();
        SymbolViewFrame *view = dialog.symbolView();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(view, QPoint(2, 0)));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(view, QPoint(0, 2)));
        // Each click adds to the string, in the order of the clicks. The list starts at U+2776, so
        // column 2 holds U+2778; the selection follows only the latest click.
        QCOMPARE(dialog.getString(), symbol(0x2778) + symbol(0x2460));
        QCOMPARE(view->selectedCell(), QPoint(0, 2));

        // The right button, a point beside the cells and an empty cell add nothing.
        QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, centreOf(view, QPoint(4, 0)));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(view, QPoint(5, 12)));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(362, centreOf(view, QPoint(0, 0)).y()));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, view->rowTop(13) + 5));
        QCOMPARE(view->selectedCell(), QPoint(0, 2));
        // Unlike the blank ground clicked above, an empty cell is a real cell: the click moves the
        // selection there, yet no text is added.
        const QPoint empty = findCell(view, QString());
        QVERIFY(empty.x() >= 0);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(view, empty));
        QCOMPARE(view->selectedCell(), empty);
        QCOMPARE(dialog.getString(), symbol(0x2778) + symbol(0x2460));
    }

    void hitTest_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QPoint>("cell");
        // Rows start at 4 and are 34 high; columns begin at 12 and are 34 wide.
        QTest::newRow("first cell") << QPoint(29, 21) << QPoint(0, 0);
        QTest::newRow("left margin") << QPoint(2, 21) << QPoint(0, 0);
        QTest::newRow("above the rows") << QPoint(29, 3) << QPoint(-1, -1);
        // The cell covers 12 to 45 across and 4 to 37 down, so one pixel further both ways is
        // already (1, 1).
        QTest::newRow("last pixel of the first row") << QPoint(45, 37) << QPoint(0, 0);
        QTest::newRow("second row") << QPoint(46, 38) << QPoint(1, 1);
        QTest::newRow("tenth column") << QPoint(12 + 9 * 34, 21) << QPoint(9, 0);
        QTest::newRow("beyond ten columns") << QPoint(12 + 10 * 34, 21) << QPoint(-1, -1);
        QTest::newRow("past a short row") << QPoint(12 + 3 * 34, 4 + 12 * 34 + 5) << QPoint(-1, -1);
        // The separator starts at 446 and is less high than a row of 34: 10 pixels down is still
        // inside it, 20 pixels down is row 14.
        QTest::newRow("separator") << QPoint(29, 4 + 13 * 34 + 10) << QPoint(-1, -1);
        QTest::newRow("after the separator") << QPoint(29, 4 + 13 * 34 + 20) << QPoint(0, 14);
    }

    void hitTest()
    {
        QFETCH(QPoint, pos);
        QFETCH(QPoint, cell);
        SymbolSelectDialog dialog;
        QCOMPARE(dialog.symbolView()->cursorToPoint(pos), cell);
    }

    void keysMoveAcrossRowsAndLists_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("end");
        // Left and Right run through the cells like text: past the end of a row comes the start of
        // the next one that has cells, so row 13 is passed over. Going left is the mirror of this.
        QTest::newRow("right over the separator") << QPoint(2, 12) << int(Qt::Key_Right) << QPoint(0, 14);
        QTest::newRow("right in a row") << QPoint(4, 3) << int(Qt::Key_Right) << QPoint(5, 3);
        QTest::newRow("right to the next row") << QPoint(9, 0) << int(Qt::Key_Right) << QPoint(0, 1);
        QTest::newRow("left over the separator") << QPoint(0, 14) << int(Qt::Key_Left) << QPoint(2, 12);
        QTest::newRow("left from the first cell") << QPoint(0, 0) << int(Qt::Key_Left) << QPoint(0, 0);
        // Up and Down keep the column if the target row has it, and otherwise take its last cell:
        // column 7 becomes 2 on the row of three.
        QTest::newRow("down onto a short row") << QPoint(7, 11) << int(Qt::Key_Down) << QPoint(2, 12);
        QTest::newRow("down over the separator") << QPoint(2, 12) << int(Qt::Key_Down) << QPoint(2, 14);
        QTest::newRow("up onto a short row") << QPoint(8, 14) << int(Qt::Key_Up) << QPoint(2, 12);
        QTest::newRow("up from the first row") << QPoint(3, 0) << int(Qt::Key_Up) << QPoint(3, 0);
        QTest::newRow("down from the last row") << QPoint(5, 80) << int(Qt::Key_Down) << QPoint(5, 80);
        QTest::newRow("right from the last cell") << QPoint(5, 80) << int(Qt::Key_Right) << QPoint(5, 80);
    }

    void keysMoveAcrossRowsAndLists()
    {
        QFETCH(QPoint, start);
        QFETCH(int, key);
        QFETCH(QPoint, end);
        SymbolSelectDialog dialog;
        dialog.show();
        SymbolViewFrame *view = dialog.symbolView();
        QCOMPARE(view->rows().size(), 81);
        // The view opens on whatever the previous data row picked, so the start is set by a hover,
        // which makes a cell current without picking it.
        hover(view, centreOf(view, start));
        QCOMPARE(view->currentCell(), start);
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(view->currentCell(), end);
        // Moving picks nothing; Space picks the current cell.
        QVERIFY(dialog.getString().isEmpty());
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(view->selectedCell(), end);
        QCOMPARE(dialog.getString(), cellText(view, end));
    }

    void keysScrollTheCurrentRowIntoView()
    {
        SymbolSelectDialog dialog;
        dialog.show();
        SymbolViewFrame *view = dialog.symbolView();
        auto *area = LvTest::child<CoScrollArea>(&dialog, "middle");
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(0);
        hover(view, centreOf(view, QPoint(0, 0)));
        QCOMPARE(view->currentCell(), QPoint(0, 0));
        // Twenty steps down jump over the separator at row 13 and end beyond row 14. A row that
        // far has its bottom past the 500 pixels of the dialog, so the bar must have moved.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        const int row = view->currentCell().y();
        QVERIFY(row > 14);
        QVERIFY(view->rowTop(row) >= bar->value());
        QVERIFY(view->rowTop(row) + 34 <= bar->value() + area->height());
        QVERIFY(bar->value() > 0);
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(view->currentCell().y(), 0);
        // Row 0 starts at 4, so the bar may rest anywhere from 0 to 4 and still show it whole.
        QVERIFY(bar->value() <= view->rowTop(0));
    }

    void draggingBeyondTheAreaScrolls()
    {
        SymbolSelectDialog dialog;
        dialog.show();
        SymbolViewFrame *view = dialog.symbolView();
        auto *area = LvTest::child<CoScrollArea>(&dialog, "middle");
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(1000);
        auto *timer = view->findChild<QTimer *>();
        QVERIFY(timer);
        // The view is shifted up by 1000 pixels under the area, so a point of the area is taken to
        // the screen and back into view coordinates.
        const QPoint inside = view->mapFromGlobal(area->mapToGlobal(QPoint(40, 100)));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, inside);
        QVERIFY(timer->isActive());
        // 30 pixels above the area: every tick scrolls up by 30.
        hover(view, view->mapFromGlobal(area->mapToGlobal(QPoint(40, -30))), Qt::LeftButton);
        QVERIFY(LvTest::fireTimer(timer));
        QCOMPARE(bar->value(), 970);
        // No move comes between the two ticks: a pointer held still outside goes on scrolling.
        QVERIFY(LvTest::fireTimer(timer));
        QCOMPARE(bar->value(), 940);
        // 12 below the last row of the area: down by 12; never past the end.
        const QPoint below = area->mapToGlobal(QPoint(40, area->height() - 1 + 12));
        // The point is fixed on the screen but the view has moved by then, so it is mapped afresh
        // for each hover. From 940 the step of 12 gives 952.
        hover(view, view->mapFromGlobal(below), Qt::LeftButton);
        QVERIFY(LvTest::fireTimer(timer));
        QCOMPARE(bar->value(), 952);
        bar->setValue(bar->maximum() - 5);
        hover(view, view->mapFromGlobal(below), Qt::LeftButton);
        QVERIFY(LvTest::fireTimer(timer));
        QCOMPARE(bar->value(), bar->maximum());
        // Back inside: no scrolling.
        hover(view, view->mapFromGlobal(area->mapToGlobal(QPoint(40, 100))), Qt::LeftButton);
        // The timer still runs while the button is held, but a tick inside the area moves nothing;
        // the release below stops it.
        QVERIFY(LvTest::fireTimer(timer));
        QCOMPARE(bar->value(), bar->maximum());
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, view->mapFromGlobal(area->mapToGlobal(QPoint(40, 100))));
        QVERIFY(!timer->isActive());
    }

    void doubleClickPicksAndCloses()
    {
        SymbolSelectDialog dialog;
        dialog.show();
        SymbolViewFrame *view = dialog.symbolView();
        const QPoint cell(1, 20);
        LvTest::child<CoScrollArea>(&dialog, "middle")->verticalScrollBar()->setValue(view->rowTop(20) - 10);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(view, cell));
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(view, cell));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // Row 20 starts at U+1F130, so column 1 is U+1F131. It is there once, although a click and
        // a double click both hit the cell.
        QCOMPARE(dialog.getString(), symbol(0x1F131));
    }

    void reopeningSelectsTheFirstOccurrence()
    {
        QPoint inAlphabet;
        {
            SymbolSelectDialog dialog;
            dialog.show();
            SymbolViewFrame *view = dialog.symbolView();
            inAlphabet = findCell(view, symbol(0x1F130));
            // The symbol stands in two lists. Searching on from the row after the first hit finds
            // the second one, and that is the one clicked.
            const QPoint onKeyboard = findCell(view, symbol(0x1F130), inAlphabet.y() + 1);
            QVERIFY(onKeyboard.y() > inAlphabet.y());
            LvTest::child<CoScrollArea>(&dialog, "middle")->verticalScrollBar()->setValue(view->rowTop(onKeyboard.y()));
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(view, onKeyboard));
            QCOMPARE(view->selectedCell(), onKeyboard);
            QCOMPARE(dialog.getString(), symbol(0x1F130));
        }
        SymbolSelectDialog again;
        SymbolViewFrame *view = again.symbolView();
        // The character is remembered, not the cell, so the selection comes back on the first
        // place that holds it.
        QCOMPARE(view->selectedCell(), inAlphabet);
        QCOMPARE(view->currentCell(), inAlphabet);
        QVERIFY(again.getString().isEmpty());
        again.show();
        QCOMPARE(LvTest::child<CoScrollArea>(&again, "middle")->verticalScrollBar()->value(), view->rowTop(inAlphabet.y()));
    }

    void selectedAndCurrentCellsArePainted()
    {
        SymbolSelectDialog dialog;
        dialog.show();
        SymbolViewFrame *view = dialog.symbolView();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(view, QPoint(3, 1)));
        hover(view, centreOf(view, QPoint(6, 1)));
        // The grab covers the whole view, including what is scrolled away, so cellRect() gives
        // places in the image directly.
        const QImage image = view->grab().toImage();
        const QColor highlight = view->palette().color(QPalette::Highlight);
        const QRect selected = view->cellRect(QPoint(3, 1));
        const QRect current = view->cellRect(QPoint(6, 1));
        const QRect plain = view->cellRect(QPoint(8, 1));
        // Filled inside, away from the glyph; outlined only on the current cell.
        QCOMPARE(image.pixelColor(selected.left() + 4, selected.top() + 4), highlight);
        QCOMPARE(image.pixelColor(current.left(), current.center().y()), highlight);
        QVERIFY(image.pixelColor(current.left() + 3, current.center().y()) != highlight);
        QVERIFY(image.pixelColor(plain.left(), plain.center().y()) != highlight);
    }

    void placedUnderTheParent_data()
    {
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        const QRect large(0, 0, 1920, 1080);
        // The middle of a parent from 100 to 299 is 199 in whole pixels; half of 364 less gives
        // 17. Row 133 leaves three free rows under the parent, and 133 + 500 still fits the
        // screen.
        QTest::newRow("below, centred") << QRect(100, 100, 200, 30) << large << QPoint(17, 133);
        // Below would need 733 + 500 = 1233 of 1080. Above, the dialog covers 196 to 695 and
        // leaves four rows free before the parent at 700.
        QTest::newRow("above when no room below") << QRect(100, 700, 200, 30) << large << QPoint(17, 196);
        // Below it would end at 833 of 700, and above it would start at -204. It is moved up just
        // enough instead, to 199, covering the parent.
        QTest::newRow("no room either way") << QRect(100, 300, 200, 30) << QRect(0, 0, 1920, 700) << QPoint(17, 199);
        QTest::newRow("kept off the left edge") << QRect(0, 100, 100, 30) << large << QPoint(0, 133);
        QTest::newRow("kept off the right edge") << QRect(1800, 100, 100, 30) << large << QPoint(1555, 133);
        QTest::newRow("second screen") << QRect(2020, 100, 200, 30) << QRect(1920, 0, 1920, 1080) << QPoint(1937, 133);
    }

    void placedUnderTheParent()
    {
        QFETCH(QRect, parent);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QCOMPARE(SymbolSelectDialog::placement(parent, QSize(364, 500), available), expected);
    }

    void opensUnderItsParentOnScreen()
    {
        QWidget window;
        window.setGeometry(100, 60, 400, 200);
        auto *button = new QWidget(&window);
        button->setGeometry(20, 10, 200, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SymbolSelectDialog dialog(button);
        const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
        // The place is already set by the constructor; the dialog is not shown in this test.
        QCOMPARE(dialog.pos(), SymbolSelectDialog::placement(global, QSize(364, 500),
                                                              button->screen()->availableGeometry()));
        // The title is the text of its key in the language loaded, if any (the key itself
        // when none is).
        QCOMPARE(dialog.windowTitle(), CoLanguage::value(QStringLiteral("object/symbols")));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    }

    void installedFontsHoldEverySymbol()
    {
        // The packaged fonts the program relies on for these lists.
        const QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("Symbola"),
                                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")};
        const QStringList installed = QFontDatabase().families();
        QList<QFontMetrics> metrics;
        for (const QString &family : families) {
            // Checked before the font is used: Qt quietly puts another family in place of a
            // missing one, and the metrics would then speak for that one.
            QVERIFY2(installed.contains(family), qPrintable(family));
            metrics.append(QFontMetrics(QFont(family)));
        }
        SymbolSelectDialog dialog;
        QStringList missing;
        for (const SymbolViewFrame::Row &row : dialog.symbolView()->rows()) {
            for (const QString &cell : row.cells) {
                if (cell.isEmpty())
                    continue;
                // toUcs4() joins a surrogate pair into the one code point that the metrics ask
                // for.
                const uint codePoint = cell.toUcs4().value(0);
                const bool held = std::any_of(metrics.cbegin(), metrics.cend(),
                                              [&](const QFontMetrics &m) { return m.inFontUcs4(codePoint); });
                if (!held)
                    missing << QString::number(codePoint, 16);
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }
};

LV_TEST_CLASS(TstSymbolPicker)
#include "tst_symbolpicker.moc"
