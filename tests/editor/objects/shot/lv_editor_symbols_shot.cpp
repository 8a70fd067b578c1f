// Shows the symbol picker on a real display (the test runs it under Xvfb on a
// 1280 x 860 screen) over the editor tab with a photo, under a panel of text
// outlines bent by the Arch, Flag and Circular warp styles, with a symbol picked.
// Saves one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorObjectDistortion.h"
#include "SymbolSelectDialog.h"
#include "SymbolViewFrame.h"

#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_symbols_shot";

// A text outline in the rectangle (0, 0, width, height), bent by a style and fitted
// back into that rectangle, as text objects draw theirs.
QPainterPath warpedText(const QString &text, const QString &style, int amount, QRectF *box)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    QPainterPath outline;
    outline.addText(0, 0, font, text);
    const QRectF bounds = outline.boundingRect();
    outline.translate(-bounds.topLeft());
    *box = QRectF(QPointF(0, 0), bounds.size());
    EditorObjectDistortion distortion;
    distortion.setEnabled(true);
    distortion.setTextWarpFilter(style);
    distortion.setTextWarpAmount(amount);
    const QPainterPath warped = distortion.warpText(outline, *box, 100);
    return EditorObjectDistortion::warpFitPath(warped.boundingRect(), *box, warped);
}

// Whether some point of a lies more than 2 units from its counterpart in b.
bool movesApart(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount())
        return true;
    for (int i = 0; i < a.elementCount(); ++i) {
        if (std::abs(a.elementAt(i).x - b.elementAt(i).x) > 2 || std::abs(a.elementAt(i).y - b.elementAt(i).y) > 2)
            return true;
    }
    return false;
}

// A panel with the three bent texts, each above its style's name.
class WarpSamples : public QWidget
{
public:
    explicit WarpSamples(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool bent = true;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(255, 255, 255, 215));
        struct Sample
        {
            const char *style;
            int amount;
            QColor colour;
        };
        const Sample samples[] = {{"Arch", 60, QColor(200, 40, 40)},
                                  {"Flag", 25, QColor(30, 110, 200)},
                                  {"Circular", 10, QColor(40, 140, 60)}};
        int x = 20;
        for (const Sample &sample : samples) {
            QRectF box;
            const QPainterPath path = warpedText(QStringLiteral("Summer"), QString::fromLatin1(sample.style),
                                                 sample.amount, &box);
            // The same style at amount 0 leaves the outline as it was (Circular
            // still rounds it, so its reference is Flag's).
            QRectF flatBox;
            const QPainterPath flat = warpedText(QStringLiteral("Summer"), QStringLiteral("Flag"), 0, &flatBox);
            if (!movesApart(path, flat))
                bent = false;
            // Each sample drawn in a square cell of 150.
            const double scale = std::min(150.0 / box.width(), 110.0 / box.height());
            painter.save();
            painter.translate(x, 20);
            painter.scale(scale, scale);
            painter.fillPath(path, sample.colour);
            painter.restore();
            painter.setPen(Qt::black);
            painter.drawText(QRect(x, 140, 150, 20), Qt::AlignCenter, QString::fromLatin1(sample.style));
            x += 170;
        }
    }
};

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    int failures = 0;

    auto *samples = new WarpSamples(&editor.window);
    samples->setGeometry(40, 90, 530, 170);
    samples->show();
    samples->raise();
    settle(200);
    if (!samples->bent) {
        std::fprintf(stderr, "%s: a warp style left its text straight\n", kProgram);
        ++failures;
    }

    SymbolSelectDialog dialog(samples);
    dialog.show();
    settle(400);
    SymbolViewFrame *view = dialog.symbolView();
    const QPoint cell(4, 2);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->cellRect(cell).center());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->cellRect(QPoint(1, 0)).center());
    QMouseEvent hover(QEvent::MouseMove, view->cellRect(QPoint(6, 3)).center(),
                      view->mapToGlobal(view->cellRect(QPoint(6, 3)).center()), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &hover);
    settle(400);
    if (dialog.getString().size() != 2 || view->selectedCell() != QPoint(1, 0)) {
        std::fprintf(stderr, "%s: the clicks picked no symbols\n", kProgram);
        ++failures;
    }
    const QRect dialogFrame = dialog.frameGeometry();
    if (dialogFrame.top() < samples->mapToGlobal(QPoint(0, samples->height())).y()) {
        std::fprintf(stderr, "%s: the picker does not open under its parent\n", kProgram);
        ++failures;
    }
    if (!Gallery::shootArea(editor.window.frameGeometry().united(dialogFrame),
                            out + QStringLiteral("/editor-symbols-%1.png").arg(theme), kProgram))
        ++failures;
    dialog.reject();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
