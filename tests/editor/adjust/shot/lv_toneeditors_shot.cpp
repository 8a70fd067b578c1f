// Shows the curve editor and the levels editor side by side in a gallery-styled
// window on a real display (the test runs it under Xvfb): the curve with a composite
// S and three points on the red channel, the pointer over one of them; the levels
// over the histogram of a stand-in photo with the black point, gamma and white point
// moved. Saves one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "Curve.h"
#include "EditorCurveFrame.h"
#include "EditorLevelFrame.h"
#include "Histogram.h"
#include "HistogramFrame.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_toneeditors_shot";

Histogram histogramOf(const QImage &photo)
{
    Histogram histogram;
    const QImage image = photo.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            ++histogram.bins(0)[qRed(line[x])];
            ++histogram.bins(1)[qGreen(line[x])];
            ++histogram.bins(2)[qBlue(line[x])];
        }
    }
    return histogram;
}

int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 720, 420);
    Gallery::applyStyle(&window);
    auto *layout = new QHBoxLayout(Gallery::tabPage(&window));
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(24);

    auto *curveColumn = new QVBoxLayout;
    curveColumn->addWidget(new QLabel(QStringLiteral("Curves: composite S, red channel edited")));
    auto *curve = new EditorCurveFrame;
    curveColumn->addWidget(curve);
    curveColumn->addStretch(1);
    layout->addLayout(curveColumn);

    auto *levelColumn = new QVBoxLayout;
    levelColumn->addWidget(new QLabel(QStringLiteral("Levels over the photo's histogram")));
    auto *levels = new EditorLevelFrame;
    levelColumn->addWidget(levels);
    levelColumn->addStretch(1);
    layout->addLayout(levelColumn);
    layout->addStretch(1);

    Curve tones;
    tones.channel(0)->points = {{0, 0}, {64, 44}, {192, 212}, {255, 255}};
    tones.channel(1)->points = {{0, 0}, {60, 80}, {128, 150}, {200, 215}, {255, 255}};
    curve->setCurve(tones);
    curve->setChannel(1);

    levels->histogramFrame()->setHistogram(histogramOf(Gallery::landscape(QSize(640, 420))), true);
    levels->inputLowSpinBox()->setValue(24);
    levels->inputHighSpinBox()->setValue(232);
    levels->gammaSpinBox()->setValue(1.3);
    levels->outputLowSpinBox()->setValue(10);

    window.show();
    settle(300);
    // The pointer over the red point at 128 highlights it.
    const QPoint over(curve->contentsRect().left() + 12 + int(curve->log2phyX(128)),
                      curve->contentsRect().top() + 12 + int(curve->log2phyY(150)));
    QMouseEvent move(QEvent::MouseMove, over, curve->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(curve, &move);
    settle(300);
    if (curve->highlightedPoint() != 128) {
        std::fprintf(stderr, "%s: the hovered point is not highlighted\n", kProgram);
        return 1;
    }
    return Gallery::shoot(&window, out + QStringLiteral("/editor-toneeditors-%1.png").arg(theme), kProgram) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
