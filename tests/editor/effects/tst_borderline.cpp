// The border line tool: its worker's line (position, rounding, caps, joins,
// dashes, opacity) and the panel's ranges from the photo's size, opened from the
// property box.
#include "FrameToolEditor.h"
#include "../kernels/KernelHarness.h"

#include "CoBrush.h"
#include "CoSliderBox.h"
#include "EditorPropertyBorderLine.h"
#include "FilterBorderLineWorker.h"
#include "HistoryManager.h"
#include "LinePatternComboBox.h"

#include <QAbstractButton>

using namespace FrameToolTest;

namespace {

const QRgb kBorderPhoto = qRgb(0, 0, 0);

QString redFill(int opacity = 255)
{
    CoBrush fill;
    fill.setColor(QColor(255, 0, 0));
    fill.setOpacity(opacity);
    return fill.save();
}

QImage borderLine(const QSize &size, const QVariantMap &extra)
{
    QImage photo(size, QImage::Format_ARGB32_Premultiplied);
    photo.fill(kBorderPhoto);
    QVariantMap parameters{{"thickness", 4}, {"inside", 0}, {"round", 0}, {"opacity", 100},
                           {"brush", redFill()}, {"pattern", QString()}, {"cap", "square"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        parameters.insert(it.key(), it.value());
    FilterBorderLineWorker worker;
    return KernelHarness::runWorker(worker, photo, parameters);
}

bool lined(const QImage &image, int x, int y)
{
    return qRed(image.pixel(x, y)) > 200;
}

int linedCount(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qRed(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

class TstBorderLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // At inside 0 the line is centred on the border: a 4-pixel line covers the
    // outer 2 pixels; further in it moves in by that distance.
    void lineSitsOnTheInsideDistance_data()
    {
        QTest::addColumn<int>("inside");
        QTest::addColumn<QList<int>>("covered");
        QTest::addColumn<QList<int>>("clear");
        QTest::newRow("on the edge") << 0 << QList<int>{0, 1} << QList<int>{2, 3, 50};
        QTest::newRow("10 inside") << 10 << QList<int>{8, 9, 10, 11} << QList<int>{0, 6, 13, 50};
    }
    void lineSitsOnTheInsideDistance()
    {
        QFETCH(int, inside);
        QFETCH(QList<int>, covered);
        QFETCH(QList<int>, clear);
        const QImage out = borderLine(QSize(200, 150), {{"inside", inside}});
        QCOMPARE(out.size(), QSize(200, 150));
        for (int x : covered)
            QVERIFY2(lined(out, x, 75) && lined(out, 100, x) && lined(out, 199 - x, 75), qPrintable(QString::number(x)));
        for (int x : clear)
            QVERIFY2(out.pixel(x, 75) == kBorderPhoto && out.pixel(100, x) == kBorderPhoto,
                     qPrintable(QString::number(x)));
    }

    // Rounding is a percent of half the shorter side: 100 % on 400 x 300 is a radius
    // of 150, whose arc passes (44, 44) and leaves the left edge at y 60 clear; at
    // 50 % (44, 44) lies inside the line.
    void roundingRadius_data()
    {
        QTest::addColumn<int>("round");
        QTest::addColumn<bool>("onArc");
        QTest::addColumn<bool>("leftAt60");
        QTest::newRow("100 %") << 100 << true << false;
        QTest::newRow("50 %") << 50 << false << true;
        QTest::newRow("none") << 0 << false << true;
    }
    void roundingRadius()
    {
        QFETCH(int, round);
        QFETCH(bool, onArc);
        QFETCH(bool, leftAt60);
        const QImage out = borderLine(QSize(400, 300), {{"round", round}});
        QCOMPARE(lined(out, 44, 44), onArc);
        QCOMPARE(lined(out, 0, 150), true);
        QCOMPARE(lined(out, 0, 60), leftAt60);
    }

    // Square caps mitre the corners and square the dash ends; round ones round
    // both, covering less; "1:2" leaves gaps along the line.
    void capsJoinsAndDashes()
    {
        const QVariantMap thick{{"thickness", 10}, {"inside", 20}};
        QVariantMap square = thick;
        square.insert("cap", "square");
        QVariantMap round = thick;
        round.insert("cap", "round");
        QVERIFY(lined(borderLine(QSize(200, 150), square), 15, 15));
        QVERIFY(!lined(borderLine(QSize(200, 150), round), 15, 15));

        square.insert("pattern", "1:2");
        round.insert("pattern", "1:2");
        const QImage squareDashes = borderLine(QSize(200, 150), square);
        const QImage roundDashes = borderLine(QSize(200, 150), round);
        int gaps = 0;
        for (int x = 40; x < 160; ++x)
            gaps += !lined(squareDashes, x, 20) && !lined(roundDashes, x, 20);
        QVERIFY(gaps > 10);
        QVERIFY(linedCount(roundDashes) < linedCount(squareDashes));
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (qRed(roundDashes.pixel(x, y)) > 0)
                    QVERIFY2(qRed(squareDashes.pixel(x, y)) > 0, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
    }

    // Opacity 0 (of the line or of its fill) changes nothing; 50 % is half over the photo.
    void opacity_data()
    {
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("fillOpacity");
        QTest::addColumn<int>("red");
        QTest::newRow("line at 0") << 0 << 255 << 0;
        QTest::newRow("fill at 0") << 100 << 0 << 0;
        QTest::newRow("half") << 50 << 255 << 128;
        QTest::newRow("whole") << 100 << 255 << 255;
    }
    void opacity()
    {
        QFETCH(int, opacity);
        QFETCH(int, fillOpacity);
        QFETCH(int, red);
        const QImage out = borderLine(QSize(80, 60), {{"opacity", opacity}, {"brush", redFill(fillOpacity)}});
        QVERIFY(qAbs(qRed(out.pixel(0, 30)) - red) <= 1);
        QCOMPARE(qAlpha(out.pixel(0, 30)), 255);
        QCOMPARE(out.pixel(40, 30), kBorderPhoto);
    }

    // The ranges follow the photo's size on opening: an eighth and a quarter of
    // the shorter side, rounded up, with the values at a thirtieth (at least 2)
    // and a tenth of them.
    void rangesOnOpening_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("thicknessMax");
        QTest::addColumn<int>("thickness");
        QTest::addColumn<int>("insideMax");
        QTest::addColumn<int>("inside");
        QTest::newRow("1000 x 800") << QSize(1000, 800) << 100 << 3 << 200 << 20;
        QTest::newRow("50 x 40") << QSize(50, 40) << 5 << 2 << 10 << 1;
    }
    void rangesOnOpening()
    {
        QFETCH(QSize, size);
        QFETCH(int, thicknessMax);
        QFETCH(int, thickness);
        QFETCH(int, insideMax);
        QFETCH(int, inside);
        FrameToolEditor e(QStringLiteral("BorderLine"), EditorTest::picture(40, size));
        auto *panel = e.open<EditorPropertyBorderLine>();
        QVERIFY(panel);
        QCOMPARE(panel->thicknessBox()->minimum(), 0.0);
        QCOMPARE(panel->thicknessBox()->maximum(), double(thicknessMax));
        QCOMPARE(panel->thicknessBox()->value(), double(thickness));
        QCOMPARE(panel->insideBox()->maximum(), double(insideMax));
        QCOMPARE(panel->insideBox()->value(), double(inside));
        QCOMPARE(e.lastParameters.value("thickness").toInt(), thickness);
        QCOMPARE(e.lastParameters.value("inside").toInt(), inside);
        QCOMPARE(panel->currentImage().size(), size);
    }

    // The dash list and cap list keep their choices to the next opening, the
    // sliders start again; Apply records one step.
    void choicesKeptAndApply()
    {
        FrameToolEditor e(QStringLiteral("BorderLine"), EditorTest::picture(40, QSize(300, 200)));
        auto *panel = e.open<EditorPropertyBorderLine>();
        QVERIFY(panel);
        QCOMPARE(e.lastParameters.value("cap").toString(), QStringLiteral("square"));
        QCOMPARE(e.lastParameters.value("pattern").toString(), QString());
        panel->patternBox()->setFocus();
        QTest::keyClick(panel->patternBox(), Qt::Key_Down);
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("pattern").toString(), QStringLiteral("1:2"));
        panel->roundBox()->setValue(40);
        QVERIFY(e.finished(panel));
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));

        QVERIFY(e.open<EditorPropertyBorderLine>());
        QCOMPARE(e.lastParameters.value("pattern").toString(), QStringLiteral("1:2"));
        QCOMPARE(panel->roundBox()->value(), 0.0);
        const int steps = e.undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(e.undoCount(), steps + 1);
        QVERIFY(e.window.area()->qImage() != EditorTest::picture(40, QSize(300, 200)));
    }
};

LV_TEST_CLASS(TstBorderLine)
#include "tst_borderline.moc"
