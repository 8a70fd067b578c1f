/*
 * Builds a fixed-size dialog with an edit line and an Ok button above a scrolling grid of symbols.
 * The constant tables are fed list by list to the grid, which is then told to lay itself out.
 * Afterwards the grid reports picks by signal, and each pick is added to the end of the edit line.
 * That line is the dialog's whole result: the opener reads it back once the dialog has closed.
 * Showing the dialog scrolls the grid to the selected symbol.
 */
#include "SymbolSelectDialog.h"

#include "CoPopup.h"
#include "CoScrollArea.h"
#include "SymbolViewFrame.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The separators are taken literally when the grid splits the text, so neither a space nor a comma
// can itself be a symbol. A space before a comma counts: the first group of "ETC" has eight
// symbols and a trailing space, which makes nine cells, the last one empty. Groups longer than ten
// cells are wrapped by the grid, so 20 cells take two rows.
struct SymbolList
{
    // Handed to addList, which leaves it unused, so changing a name has no effect on the grid.
    const char *name;
    // Cells separated by " ", groups (each starting a new row) by ","; an empty
    // part is an empty cell.
    const char *cells;
};

// The names are kept as they were first written; they are not shown.
const SymbolList kSymbolLists[] = {
    {"NUMBER",
     u8"\u2776 \u2777 \u2778 \u2779 \u277A \u277B \u277C \u277D \u277E \u277F \u24EB \u24EC \u24ED \u24EE \u24EF \u24F0 \u24F1 \u24F2 \u24F3 \u24F4,"
     u8"\u2460 \u2461 \u2462 \u2463 \u2464 \u2465 \u2466 \u2467 \u2468 \u2469 \u246A \u246B \u246C \u246D \u246E \u246F \u2470 \u2471 \u2472 \u2473,"
     u8"\u278A \u278B \u278C \u278D \u278E \u278F \u2790 \u2791 \u2792 \u2793,"
     u8"\u2780 \u2781 \u2782 \u2783 \u2784 \u2785 \u2786 \u2787 \u2788 \u2789,"
     u8"\u24F5 \u24F6 \u24F7 \u24F8 \u24F9 \u24FA \u24FB \u24FC \u24FD \u24FE,"
     u8"\u2488 \u2489 \u248A \u248B \u248C \u248D \u248E \u248F \u2490 \u2491 \u2492 \u2493 \u2494 \u2495 \u2496 \u2497 \u2498 \u2499 \u249A \u249B,"
     u8"\u2474 \u2475 \u2476 \u2477 \u2478 \u2479 \u247A \u247B \u247C \u247D \u247E \u247F \u2480 \u2481 \u2482 \u2483 \u2484 \u2485 \u2486 \u2487,"
     u8"\u2673 \u2674 \u2675 \u2676 \u2677 \u2678 \u2679 \u267A \u2672 \u267B,"
     u8"\u24EA \u24FF \U0001F100"
    },
    {"ALPAHBET",
     u8"\u24B6 \u24B7 \u24B8 \u24B9 \u24BA \u24BB \u24BC \u24BD \u24BE \u24BF \u24C0 \u24C1 \u24C2 \u24C3 \u24C4 \u24C5 \u24C6 \u24C7 \u24C8 \u24C9 \u24CA \u24CB \u24CC \u24CD \u24CE \u24CF,"
     u8"\u24D0 \u24D1 \u24D2 \u24D3 \u24D4 \u24D5 \u24D6 \u24D7 \u24D8 \u24D9 \u24DA \u24DB \u24DC \u24DD \u24DE \u24DF \u24E0 \u24E1 \u24E2 \u24E3 \u24E4 \u24E5 \u24E6 \u24E7 \u24E8 \u24E9,"
     u8"\U0001F130 \U0001F131 \U0001F132 \U0001F133 \U0001F134 \U0001F135 \U0001F136 \U0001F137 \U0001F138 \U0001F139 \U0001F13A \U0001F13B \U0001F13C \U0001F13D \U0001F13E \U0001F13F \U0001F140 \U0001F141 \U0001F142 \U0001F143 \U0001F144 \U0001F145 \U0001F146 \U0001F147 \U0001F148 \U0001F149,"
     u8"\U0001F170 \U0001F171 \U0001F172 \U0001F173 \U0001F174 \U0001F175 \U0001F176 \U0001F177 \U0001F178 \U0001F179 \U0001F17A \U0001F17B \U0001F17C \U0001F17D \U0001F17E \U0001F17F \U0001F180 \U0001F181 \U0001F182 \U0001F183 \U0001F184 \U0001F185 \U0001F186 \U0001F187 \U0001F188 \U0001F189,"
     u8"\U0001F110 \U0001F111 \U0001F112 \U0001F113 \U0001F114 \U0001F115 \U0001F116 \U0001F117 \U0001F118 \U0001F119 \U0001F11A \U0001F11B \U0001F11C \U0001F11D \U0001F11E \U0001F11F \U0001F120 \U0001F121 \U0001F122 \U0001F123 \U0001F124 \U0001F125 \U0001F126 \U0001F127 \U0001F128 \U0001F129,"
     u8"\u249C \u249D \u249E \u249F \u24A0 \u24A1 \u24A2 \u24A3 \u24A4 \u24A5 \u24A6 \u24A7 \u24A8 \u24A9 \u24AA \u24AB \u24AC \u24AD \u24AE \u24AF \u24B0 \u24B1 \u24B2 \u24B3 \u24B4 \u24B5"
    },
    {"MATH",
     u8"\u0391 \u0392 \u0393 \u0394 \u0395 \u0396 \u0397 \u0398 \u0399 \u039A \u039B \u039C \u039D \u039E \u039F \u03A0 \u03A1 \u03A3 \u03A4 \u03A5 \u03A6 \u03A7 \u03A8 \u03A9,"
     u8"\u03B1 \u03B2 \u03B3 \u03B4 \u03B5 \u03B6 \u03B7 \u03B8 \u03B9 \u03BA \u03BB \u03BC \u03BD \u03BE \u03BF \u03C0 \u03C1 \u03C2 \u03C3 \u03C4 \u03C5 \u03C6 \u03C7 \u03C8 \u03C9,"
     u8"\u2124 \u2115 \u2119 \u211A \u211D \u2102 \u210D \u212D \u210C \u2111 \u211C \u2128 \u212C \u2130 \u2131 \u210B \u2110 \u2112 \u2133 \u211B \u2118 \x25 \u2030 \u2031"
    },
    {"CHARACTER",
     u8"\x24 \u00A2 \u20AC \u00A5 \u20A0 \u00A3 \u00A4 \u20B5 \u20A1 \u20B3 \u0E3F \u20A2 \u20AB \u20AF \u20A3 \u20B2 \u20B4 \u20AD \u20A5 \u20A6 \u20A7 \u20B1 \u20B0 \u20A8 \u20AA \u20AE \u20A9,"
     u8"\x40 \u00A9 \u00AE \u2117 \u2122 \u2120"
    },
    {"PUNCTUATIONS",
     u8"\u00B7 \u2026 \u22EF \u22EE \u22F0 \u22F1 \x5F \uFE4F \x7E \u301C \x21 \u00A1 \u203C \u2762 \uFF01 \u055C \u01C3 \u2048 \u00BF \u2047 \u203D \x26 \uFF06 \u214B \uFE60 \x2F \x5C \u2044 \u00A6 \x7C,"
     u8"\u2039 \u203A \u00AB \u00BB \x28 \x29 \x7B \x7D \x5B \x5D \u3008 \u3009 \u300A \u300B \u300C \u300D \u300E \u300F \u275B \u275C \u275D \u275E \u2018 \u2019 \u201C \u201D \u2032 \u2033 \u2034 \u3003 \x27 \u02BB \u02EE \u055A \u2022 \u25E6 \u2023 \u29BF \u29BE \u2043 \u25D8 \u2765 \u204C \u204D \u2020 \u2021 \u00A7 \u00B6 \u2766 \u2761 \u22A4 \u22A5 \u25CA \u2040 \u2234 \u2235 \u203B \u2051 \x2A \u204E \u2217 \u2042 \u2317 \x5E \u00B0 \u2116 \u00BA \u00AA "
    },
    {"Keyboard",
     u8"\u2318 \u2756 \u2732 \u2388 \u2387 \u2325 \u21E7 \u21EA \U0001F130 \U0001F170 \u21B5 \u21A9 \u23CE \u2324 \u238B \u232B \u2326 \u2327 \uFFFD \u2370 \u263E \u23CF \u2302 \u21DE \u21DF \u00B7 \u2423 \u02FD \u2420 \u2422 \u00B6 \u00A7 \u2424"
    },
    {"ARROWS",
     u8"\u2190 \u2192 \u2191 \u2193 \u21E0 \u21E2 \u21E1 \u21E3,"
     u8"\u21B9 \u21C4 \u21E4 \u21E5 \u21E4 \u21E5 \u21A4 \u21A6,"
     u8"\u2B05 \u27A1 \u2B06 \u2B07 \u21E6 \u21E8 \u21E7 \u21E9,"
     u8"\u25C0 \u25B6 \u25B2 \u25BC \u25C1 \u25B7 \u25B3 \u25BD,"
     u8"\u27A9 \u27AA \u27AB \u27AC \u27AD \u27AE \u27AF \u27B1,"
     u8"\u279C \u279E \u2794 \u279D \u279F \u27A0 \u27A7 \u27A8 \u27A4 \u279B,"
     u8"\u27B2 \u27A2 \u27A3 \u27BE \u2196 \u2198 \u2197 \u2199 \u21BA \u21BB"
    },
    {"ETC",
     u8"\u2660 \u2663 \u2665 \u2666 \u2664 \u2667 \u2661 \u2662 ,"
     u8"\u271A \u2716 \u2719 \u2713 \u2718 \u2717 \u00D7 \u2715 \u2612,"
     u8"\u2605 \u2606 \u2729 \u272A \u22C6 \u235F \u2726 \u2727,"
     u8"\u2735 \u2737 \u2217 \u2736 \u2731 \u2732 \u273B \u273D,"
     u8"\u25CB \u25CF \u25A1 \u25A0 \u2219 \u22C5,"
     u8"\u260E \u260F \u2702 \u2704 \u2642 \u2640,"
     u8"\u2600 \u2601 \u2602 \u2745 \u2746 \u2603,"
     u8"\u261A \u261B \u261C \u261E \u261D \u261F,"
     u8"\u2669 \u266A \u266B \u266C \u266F \u266D"
    },
};

} // namespace

// The order matters in two places: the size is fixed before the dialog is positioned, and the grid
// gets its lists before apply() is called. The view is made without a parent because it is handed
// to the scroll area further down.
SymbolSelectDialog::SymbolSelectDialog(QWidget *parent)
    : QDialog(parent)
    , mEdit(new QLineEdit(this))
    , mView(new SymbolViewFrame)
{
    setWindowTitle(tr("object/symbols"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Must come before updatePosition(), which reads size() to centre the dialog and keep it on
    // the screen.
    setFixedSize(364, 500);
    // updatePosition() uses the parent widget without a null check, so a dialog without a parent
    // is left where the window system puts it.
    if (parent)
        updatePosition();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(10, 10, 10, 10);
    top->setSpacing(10);
    top->addWidget(mEdit, 1);
    // Ok is the sole button. Cancelling is done with Escape or by closing the window, which
    // QDialog turns into a rejection.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SymbolSelectDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &SymbolSelectDialog::reject);
    top->addWidget(buttons);
    layout->addLayout(top);

    auto *area = new CoScrollArea(Qt::Vertical, this);
    // showEvent() finds the area by this name and uses the result unchecked, so the two strings
    // have to stay equal.
    area->setObjectName(QStringLiteral("middle"));
    mView->setMinimumWidth(1);
    area->setWidget(mView);
    // Lets the view watch the area's key presses and read its scroll bar. Without it, arrow keys,
    // Space and scrolling while dragging would not work in the grid.
    mView->setScrollArea(area);
    layout->addWidget(area, 1);

    // The cells are passed on as raw UTF-8 bytes, which addList decodes; the names are plain
    // ASCII, so Latin-1 is enough for them.
    for (const SymbolList &list : kSymbolLists)
        mView->addList(QString::fromLatin1(list.name), list.cells);
    // Fixes the view's size from the rows added so far and selects the symbol picked last, so a
    // list added after this call would not be counted in the size.
    mView->apply();
    connect(mView, &SymbolViewFrame::selectChar, this, &SymbolSelectDialog::onSelectChar);
    connect(mView, &SymbolViewFrame::accepted, this, &SymbolSelectDialog::onAccepted);
    // With the focus in the edit line instead, Space and the arrow keys would edit the text there
    // rather than move and pick in the grid.
    mView->setFocus();
}

QString SymbolSelectDialog::getString() const
{
    // Returns the line as it stands, whether the dialog was accepted or cancelled, so a caller has
    // to check the dialog's result before using the text.
    return mEdit->text();
}

// Works from rectangles alone, so a position can be computed without a dialog or a screen.
QPoint SymbolSelectDialog::placement(const QRect &parentGlobal, const QSize &size, const QRect &available)
{
    // Centred 4 pixels under the parent, as the popups sit under their anchors.
    return CoPopup::placement(size, available, &parentGlobal, Qt::AlignBottom | Qt::AlignHCenter,
                              Qt::AlignTop | Qt::AlignHCenter, QPoint());
}

// Runs once, from the constructor, so a dialog that is kept and shown again does not follow a
// parent that has moved since.
void SymbolSelectDialog::updatePosition()
{
    QWidget *parent = parentWidget();
    QScreen *screen = parent->screen();
    if (!screen)
        return;
    // The parent may be a widget nested in a window, whose own position is relative to its
    // container; mapping its corner gives the screen coordinates that placement() and move() work
    // in.
    const QRect global(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    move(placement(global, size(), screen->availableGeometry()));
}

void SymbolSelectDialog::showEvent(QShowEvent *event)
{
    // Scrolling waits until the dialog is shown because the scroll bar's range depends on the
    // laid-out size of the area, which is not settled in the constructor.
    QDialog::showEvent(event);
    // The selected cell's row at the top; rows start 4 pixels down, the first at 0.
    auto *area = findChild<CoScrollArea *>(QStringLiteral("middle"));
    // The row index counts separator rows too, as rowTop() expects. If the first symbol of the
    // third "NUMBER" group is selected, two groups of two rows lie above it, so the row is 4 and
    // the bar goes to 4 + 4 * 34 = 140. Row 0 scrolls to 0 rather than 4, which keeps the top
    // margin in view. The bar itself limits values beyond its range.
    const int row = mView->selectedCell().y();
    area->verticalScrollBar()->setValue(row > 0 ? mView->rowTop(row) : 0);
}

void SymbolSelectDialog::onSelectChar(const QString &ch)
{
    // The symbol goes to the end of the text wherever the text cursor stands, and replacing the
    // text also moves the cursor to the end.
    mEdit->setText(mEdit->text() + ch);
}

void SymbolSelectDialog::onAccepted()
{
    // Serves both the Ok button and a double-click in the grid. The edit line keeps its text, so
    // getString() still works after the dialog has closed.
    accept();
}
