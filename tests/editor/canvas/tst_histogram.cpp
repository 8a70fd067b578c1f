/*
 * Tests the histogram widget through its bar heights and through rendered images, and the frame
 * around it through its signals and child widgets. The widget tests feed in histograms with one
 * filled bin per channel, so the place of each bar is known in advance. Rendered images are judged
 * by colour: the helpers look for pixels that are not grey, or compare two renderings column by
 * column. The frame tests show the frame first, because a child widget only reports itself visible
 * when its parents are shown.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "HistogramFrame.h"
#include "Histogram.h"

#include <QCheckBox>
#include <QSignalSpy>

namespace {

// count pixels of value red, green and blue in their channels.
Histogram single(unsigned int count, int redValue, int greenValue, int blueValue)
{
    Histogram h;
    h.bins(0)[redValue] = count;
    h.bins(1)[greenValue] = count;
    h.bins(2)[blueValue] = count;
    return h;
}

// The widget painted over white at 258 x 102: the grid's x origin is 1, its y 1.
QImage render(HistogramFrame_Widget &widget)
{
    // A width of 258 leaves 256 columns for the bins and one pixel at either side, so bin b is
    // drawn at x = 1 + b; the helpers and tests below rely on this.
    widget.resize(258, 102);
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it needs a fill before two renderings can be
    // compared. White also counts as untinted.
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// Grey, white and black have three equal channels, so a grey line or the white background does not
// count as colour.
bool tinted(QRgb pixel)
{
    return qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel);
}

// Whether the column of histogram bin x holds colour in its upper rows (above the
// first grid line, which a full bar crosses).
bool columnTinted(const QImage &image, int bin)
{
    for (int y = 2; y < 20; ++y) {
        if (tinted(image.pixel(1 + bin, y)))
            return true;
    }
    return false;
}

// Takes an image column, not a bin, so callers add the 1 themselves. Both images must have the
// same size, which render() ensures.
bool columnDiffers(const QImage &a, const QImage &b, int x)
{
    for (int y = 0; y < a.height(); ++y) {
        if (a.pixel(x, y) != b.pixel(x, y))
            return true;
    }
    return false;
}

int colouredPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += tinted(image.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

class TstHistogram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void singleColourSmoothsIntoTheGaussianProfile()
    {
        HistogramFrame_Widget widget;
        // The three colours lie so far from each other and from bins 0 and 255 that no profile, 8
        // bins wide to each side, meets another or an end.
        widget.setHistogram(single(1000000, 100, 30, 225), false);
        const int centres[3] = {100, 30, 225};
        // Percent of full height at distance 0..8 from the colour.
        const int profile[9] = {100, 100, 100, 100, 100, 83, 38, 15, 5};
        for (int c = 0; c < 3; ++c) {
            for (int bin = 0; bin < 256; ++bin) {
                // Bin 105 of channel 0 is 5 away from 100 and must reach 83 %; bin 109 is 9 away
                // and must be empty.
                const int distance = qAbs(bin - centres[c]);
                const int expected = distance <= 8 ? profile[distance] : 0;
                QVERIFY2(qRound(widget.barFraction(c, bin) * 100) == expected,
                         qPrintable(QStringLiteral("channel %1 bin %2: %3").arg(c).arg(bin).arg(widget.barFraction(c, bin))));
            }
        }
        const QImage image = render(widget);
        QVERIFY(columnTinted(image, 100));
        // Bin 60 lies between the green profile, which ends at 38, and the red one, which starts
        // at 92.
        QVERIFY(!columnTinted(image, 60));
    }

    void smoothingRepeatsTheEndBins()
    {
        unsigned int bins[256] = {};
        bins[0] = 1000;
        HistogramFrame_Widget::smoothChannel(bins);
        // Everything left of bin 0 counts as bin 0: bin 0 gathers the centre and
        // the whole left half of the kernel (57 %), bin 1 the left half less the
        // centre (43 %); without the repetition they would keep 15 % and 14 %.
        QVERIFY2(bins[0] >= 570 && bins[0] <= 580, qPrintable(QString::number(bins[0])));
        QVERIFY2(bins[1] >= 420 && bins[1] <= 430, qPrintable(QString::number(bins[1])));
        // Bin 8 is the last one the kernel carries bin 0 into, with one count of the 1000 left;
        // bin 9 gets nothing.
        QCOMPARE(bins[8], 1u);
        QCOMPARE(bins[9], 0u);
    }

    void firstHistogramBecomesTheReference()
    {
        HistogramFrame_Widget widget;
        // Passing false does not mark this histogram as the reference, yet as the first one it is
        // taken for that too. The second call with false replaces only the current histogram, so
        // mode true still shows bin 50 below.
        widget.setHistogram(single(1000, 50, 50, 50), false);
        widget.setHistogram(single(1000, 200, 200, 200), false);
        QCOMPARE(widget.barFraction(0, 200), 1.0f);
        QCOMPARE(widget.barFraction(0, 50), 0.0f);
        widget.setMode(true);
        QCOMPARE(widget.barFraction(0, 50), 1.0f);
        QCOMPARE(widget.barFraction(0, 200), 0.0f);
        // Passing true replaces the reference and the current histogram alike, so bin 120 is full
        // in both modes.
        widget.setHistogram(single(1000, 120, 120, 120), true);
        QCOMPARE(widget.barFraction(0, 120), 1.0f);
        widget.setMode(false);
        QCOMPARE(widget.barFraction(0, 120), 1.0f);
    }

    void nothingIsDrawnWithoutAScale_data()
    {
        QTest::addColumn<unsigned int>("pixels");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("none") << 0u << false;
        QTest::newRow("31 pixels") << 31u << false;
        QTest::newRow("32 pixels") << 32u << true;
    }
    void nothingIsDrawnWithoutAScale()
    {
        QFETCH(unsigned int, pixels);
        QFETCH(bool, drawn);
        HistogramFrame_Widget empty;
        HistogramFrame_Widget widget;
        // Level lines are set even when too few pixels are given: the image must then equal that
        // of an untouched widget, so the lines have to stay away together with the bars.
        widget.setLevelLines(60, 190);
        if (pixels > 0)
            widget.setHistogram(single(pixels, 128, 128, 128), false);
        const QImage image = render(widget);
        QCOMPARE(image == render(empty), !drawn);
        QCOMPARE(colouredPixels(image) > 0, drawn);
    }

    void levelLines()
    {
        HistogramFrame_Widget widget;
        widget.setHistogram(single(1000, 128, 128, 128), false);
        const QImage plain = render(widget);
        // Values outside 0 to 255 are clamped to the ends, where the lines leave the picture as it
        // was.
        widget.setLevelLines(-5, 300);
        QCOMPARE(widget.lowLevelLine(), 0);
        QCOMPARE(widget.highLevelLine(), 255);
        QCOMPARE(render(widget), plain);
        // The bars around bin 128 cover 120 to 136 at most, so columns 60, 100 and 190 can change
        // through the level lines alone.
        widget.setLevelLines(60, 190);
        const QImage lines = render(widget);
        QVERIFY(columnDiffers(lines, plain, 1 + 60));
        QVERIFY(columnDiffers(lines, plain, 1 + 190));
        QVERIFY(!columnDiffers(lines, plain, 1 + 100));
    }

    void disabledChannelsAreLeftOutOrFaint()
    {
        HistogramFrame_Widget widget;
        // With bins 40, 128 and 220 the bars cannot overlap, so any tint in column 128 comes from
        // green, channel 1.
        widget.setHistogram(single(1000, 40, 128, 220), false);
        widget.setChannelEnabled(1, false);
        QVERIFY(!columnTinted(render(widget), 128));
        QVERIFY(columnTinted(render(widget), 40));
        widget.setHiddenChannelAlpha(40);
        const QImage faint = render(widget);
        QVERIFY(columnTinted(faint, 128));
        widget.setChannelEnabled(1, true);
        const QImage full = render(widget);
        // Green at alpha 40 lies closer to white than at 128.
        QVERIFY(qRed(faint.pixel(1 + 128, 10)) > qRed(full.pixel(1 + 128, 10)));
    }

    void minimizeHidesTheDrawing()
    {
        HistogramFrame frame;
        frame.show();
        QSignalSpy spy(&frame, &HistogramFrame::stateChanged);
        auto *button = LvTest::child<CoIconButton>(&frame, "minimizeButton");
        // A click emits stateChanged once, while the call to setMinimized further down emits twice
        // for a real change.
        button->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().first().toBool(), true);
        QVERIFY(frame.histogramWidget()->isHidden());
        button->click();
        QVERIFY(frame.histogramWidget()->isVisible());
        // Drops the signal of the second click, so that the counts below belong to setMinimized
        // alone.
        spy.clear();

        // A change by call emits twice with the same value; no change once.
        frame.setMinimized(true);
        QCOMPARE(spy.count(), 2);
        QVERIFY(spy.at(0).first().toBool() && spy.at(1).first().toBool());
        spy.clear();
        frame.setMinimized(true);
        QCOMPARE(spy.count(), 1);
        QVERIFY(frame.isMinimized());
        QVERIFY(frame.histogramWidget()->isHidden());
    }

    void channelSelector()
    {
        HistogramFrame frame;
        frame.show();
        auto *selector = LvTest::child<QWidget>(&frame, "channelSelector");
        QVERIFY(selector->isHidden());
        // The selector follows its own switch and not the minimized state: it appears in a
        // minimized frame and stays when the frame opens again.
        frame.setMinimized(true);
        frame.setChannelSelectorEnabled(true);
        QVERIFY(selector->isVisible());
        frame.setMinimized(false);
        QVERIFY(selector->isVisible());

        const QList<QCheckBox *> boxes = selector->findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 3);
        // The box index is also the channel index, so the second box must be green; its text is
        // checked before it is used.
        QCheckBox *green = boxes.at(1);
        QCOMPARE(green->text(), QStringLiteral("G"));
        green->click();
        QVERIFY(!frame.histogramWidget()->isChannelEnabled(1));
        QVERIFY(frame.histogramWidget()->isChannelEnabled(0));

        frame.setHiddenChannelAlpha(40);
        frame.setLevelLines(10, 20);
        // The reset hides the selector and enables all that was checked here, channel 1 included,
        // but leaves the level lines alone. The box is not updated either: it stays unchecked
        // although its channel is on again.
        frame.reset();
        QVERIFY(selector->isHidden());
        QVERIFY(!frame.isChannelSelectorEnabled());
        QVERIFY(frame.histogramWidget()->isChannelEnabled(1));
        QCOMPARE(frame.histogramWidget()->lowLevelLine(), 10);
        QVERIFY(!green->isChecked());
    }
};

LV_TEST_CLASS(TstHistogram)
#include "tst_histogram.moc"
