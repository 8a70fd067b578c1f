// The margin tool: its worker's frames (outside and inside margins, rounded
// corners, transparent margins, bounds on sizes from outside) and the panel
// opened from the property box: slider ranges, percent margins, the objects moved
// with the photo and moved back on every close but Apply.
#include "FrameToolEditor.h"
#include "../kernels/KernelHarness.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorPropertyMargin.h"
#include "FilterMarginWorker.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

using namespace FrameToolTest;

namespace {

const QRgb kMarginPhoto = qRgb(20, 200, 30);
const QRgb kMarginFill = qRgb(255, 0, 0);

QString marginFill(int opacity)
{
    CoBrush fill;
    fill.setColor(QColor(kMarginFill));
    fill.setOpacity(opacity);
    return fill.save();
}

QImage framed(const QVariantMap &parameters, const QSize &size = QSize(100, 80))
{
    QImage photo(size, QImage::Format_ARGB32_Premultiplied);
    photo.fill(kMarginPhoto);
    QVariantMap all = parameters;
    if (!all.contains("backgroundBrush"))
        all.insert("backgroundBrush", marginFill(255));
    FilterMarginWorker worker;
    return KernelHarness::runWorker(worker, photo, worker.parameterSpec().bounded(all));
}

// A click where a check box draws its box.
void clickMarginBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// A mouse event on a slider at x, the left button held from press to release.
void dragMarginSlider(CoSlider *slider, QEvent::Type type, int x)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, slider->height() / 2), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(slider, &event);
}

} // namespace

class TstMargin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // What each kind of frame puts where: (x, y) of the result, and whether it
    // shows the photo, the fill or nothing.
    void frames_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QPoint>>("photo");
        QTest::addColumn<QList<QPoint>>("fill");
        QTest::addColumn<QList<QPoint>>("clear");
        QTest::newRow("round alone") << QVariantMap{{"round", 20}} << QSize(100, 80)
                                     << QList<QPoint>{{50, 40}, {0, 40}, {50, 0}} << QList<QPoint>{{0, 0}, {99, 79}}
                                     << QList<QPoint>();
        QTest::newRow("inside 10, radius 20")
            << QVariantMap{{"inside", true}, {"marginTop", 10}, {"marginBottom", 10}, {"marginLeft", 10},
                           {"marginRight", 10}, {"round", 20}}
            << QSize(100, 80) << QList<QPoint>{{50, 40}, {10, 40}, {50, 69}}
            << QList<QPoint>{{5, 40}, {9, 40}, {50, 75}, {11, 11}, {88, 68}} << QList<QPoint>();
        QTest::newRow("outside, left 40 and top 5")
            << QVariantMap{{"marginTop", 5}, {"marginLeft", 40}} << QSize(140, 85)
            << QList<QPoint>{{40, 5}, {139, 84}} << QList<QPoint>{{39, 50}, {100, 4}, {0, 0}} << QList<QPoint>();
        QTest::newRow("transparent margin")
            << QVariantMap{{"marginRight", 8}, {"marginBottom", 8}, {"backgroundBrush", marginFill(0)}}
            << QSize(108, 88) << QList<QPoint>{{0, 0}, {99, 79}} << QList<QPoint>()
            << QList<QPoint>{{100, 40}, {50, 80}, {107, 87}};
    }
    void frames()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QSize, size);
        QFETCH(QList<QPoint>, photo);
        QFETCH(QList<QPoint>, fill);
        QFETCH(QList<QPoint>, clear);
        const QImage out = framed(parameters);
        QCOMPARE(out.size(), size);
        for (const QPoint &p : photo)
            QCOMPARE(out.pixel(p), kMarginPhoto);
        for (const QPoint &p : fill)
            QCOMPARE(out.pixel(p), kMarginFill);
        for (const QPoint &p : clear)
            QCOMPARE(qAlpha(out.pixel(p)), 0);
    }

    // No margin and no radius give the input; margins from outside are bounded,
    // and a canvas past the pixel limit is a failure, not an allocation.
    void unchangedAndBounded()
    {
        const QImage photo = KernelHarness::randomPremultiplied(30, 20, 9);
        FilterMarginWorker worker;
        QCOMPARE(KernelHarness::runWorker(worker, photo, {{"inside", true}}).cacheKey(), photo.cacheKey());
        const QVariantMap huge{{"marginTop", 1e12}, {"marginLeft", -5}, {"round", 1 << 30}};
        const QVariantMap bounded = worker.parameterSpec().bounded(huge);
        QCOMPARE(bounded.value("marginTop").toInt(), FilterMarginWorker::kMaxMargin);
        QCOMPARE(bounded.value("marginLeft").toInt(), 0);
        QCOMPARE(bounded.value("round").toInt(), FilterMarginWorker::kMaxMargin);
        QVERIFY(framed({{"marginTop", 65535}, {"marginBottom", 65535}, {"marginLeft", 65535}, {"marginRight", 65535}})
                    .isNull());
        QVERIFY(framed({{"marginTop", 1 << 30}, {"marginLeft", 1 << 30}}).isNull());
        QCOMPARE(framed({{"marginTop", 1 << 30}, {"inside", true}}).size(), QSize(100, 80));
    }

    // Pixel margins reach half the shorter side, or 100 for photos under 200
    // pixels while outside; 100 % is half the shorter side.
    void sliderRangesAndPercent()
    {
        FrameToolEditor e(QStringLiteral("Margin"), EditorTest::picture(60, QSize(150, 100)));
        auto *panel = e.open<EditorPropertyMargin>();
        QVERIFY(panel);
        QVERIFY(!panel->applyButton()->isEnabled());
        QCOMPARE(panel->currentImage().size(), QSize(150, 100));
        QCOMPARE(panel->pixelBox(EditorPropertyMargin::Left)->maximum(), 100.0);
        clickMarginBox(panel->insideBox());
        QVERIFY(e.finished(panel));
        QVERIFY(panel->insideBox()->isChecked());
        for (int side = EditorPropertyMargin::All; side < EditorPropertyMargin::SideCount; ++side)
            QCOMPARE(panel->pixelBox(EditorPropertyMargin::Side(side))->maximum(), 50.0);
        clickMarginBox(panel->insideBox());
        QVERIFY(e.finished(panel));
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));

        FrameToolEditor big(QStringLiteral("Margin"), EditorTest::picture(60, QSize(400, 300)));
        panel = big.open<EditorPropertyMargin>();
        QVERIFY(panel);
        QVERIFY(panel->percentBox(EditorPropertyMargin::All)->isVisible());
        panel->percentBox(EditorPropertyMargin::All)->setValue(100);
        QVERIFY(big.finished(panel));
        QCOMPARE(panel->percentBox(EditorPropertyMargin::Right)->value(), 100.0);
        for (const char *key : {"marginTop", "marginBottom", "marginLeft", "marginRight"})
            QCOMPARE(big.lastParameters.value(key).toInt(), 150);
        QCOMPARE(panel->currentImage().size(), QSize(700, 600));
        QVERIFY(panel->applyButton()->isEnabled());
    }

    // Dragging the all-sides slider moves the four sides with it and runs nothing
    // until the release, which runs once with those margins.
    void allSidesFollowTheDrag()
    {
        FrameToolEditor e(QStringLiteral("Margin"), EditorTest::picture(60, QSize(400, 300)));
        auto *panel = e.open<EditorPropertyMargin>();
        QVERIFY(panel);
        CoSlider *slider = panel->percentBox(EditorPropertyMargin::All)->sliderWidget();
        dragMarginSlider(slider, QEvent::MouseButtonPress, 4);
        dragMarginSlider(slider, QEvent::MouseMove, slider->width() / 3);
        dragMarginSlider(slider, QEvent::MouseMove, slider->width() / 2);
        const double all = panel->percentBox(EditorPropertyMargin::All)->value();
        QVERIFY(all > 10);
        for (int side = EditorPropertyMargin::Top; side < EditorPropertyMargin::SideCount; ++side)
            QCOMPARE(panel->percentBox(EditorPropertyMargin::Side(side))->value(), all);
        QVERIFY(e.quiet());
        dragMarginSlider(slider, QEvent::MouseButtonRelease, slider->width() / 2);
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("marginLeft").toInt(), qRound(all * 150 / 100));
        QCOMPARE(e.lastParameters.value("marginBottom").toInt(), qRound(all * 150 / 100));
        QVERIFY(e.quiet());
    }

    // An outside margin of 40 on the left of a 400-wide photo moves the objects 20
    // to the right (40 + 199 - 219); Cancel, Escape and another tool move them back,
    // Apply keeps them with one object snapshot and one step.
    void objectsFollowThePhoto()
    {
        FrameToolEditor e(QStringLiteral("Margin"), EditorTest::picture(60, QSize(400, 300)));
        QVERIFY(e.layers.objects);
        auto *panel = e.open<EditorPropertyMargin>();
        QVERIFY(panel);
        QTest::mouseClick(panel->marginUnitSwitch(), Qt::LeftButton);
        QVERIFY(e.finished(panel));
        QVERIFY(panel->pixelBox(EditorPropertyMargin::Left)->isVisible());
        QList<QPointF> &moves = e.layers.objects->translations;
        const QList<std::function<void()>> closes{
            [&] { QTest::mouseClick(panel->cancelButton(), Qt::LeftButton); },
            [&] { QTest::keyClick(e.window.tab, Qt::Key_Escape); },
            [&] { e.box()->showPropertyWidget(QStringLiteral("Offset")); },
        };
        for (const auto &close : closes) {
            moves.clear();
            panel->pixelBox(EditorPropertyMargin::Left)->setValue(40);
            QVERIFY(e.finished(panel));
            QCOMPARE(moves, QList<QPointF>{QPointF(20, 0)});
            QCOMPARE(panel->currentImage().size(), QSize(440, 300));
            close();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
            QCOMPARE(moves, (QList<QPointF>{QPointF(20, 0), QPointF(-20, 0)}));
            QVERIFY(e.open<EditorPropertyMargin>());
            QVERIFY(panel->pixelBox(EditorPropertyMargin::Left)->isVisible());
        }

        moves.clear();
        panel->pixelBox(EditorPropertyMargin::Left)->setValue(40);
        QVERIFY(e.finished(panel));
        const int steps = e.undoCount();
        const int snapshot = e.layers.objects->stateIndex();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(moves, QList<QPointF>{QPointF(20, 0)});
        QCOMPARE(e.layers.objects->stateIndex(), snapshot + 1);
        QCOMPARE(e.undoCount(), steps + 1);
        QCOMPARE(e.window.area()->qImage().size(), QSize(440, 300));
    }

    // The transparent choice leaves the margin clear and is kept in the settings.
    void transparentMarginKept()
    {
        FrameToolEditor e(QStringLiteral("Margin"), EditorTest::picture(60, QSize(200, 100)));
        auto *panel = e.open<EditorPropertyMargin>();
        QVERIFY(panel);
        panel->backgroundButton()->transparentButton()->click();
        QVERIFY(e.finished(panel));
        panel->percentBox(EditorPropertyMargin::Top)->setValue(20);
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->currentImage().size(), QSize(200, 110));
        QCOMPARE(qAlpha(panel->currentImage().pixel(100, 2)), 0);
        QCOMPARE(qAlpha(panel->currentImage().pixel(100, 50)), 255);
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QVERIFY(CoConfig::mapValue(QStringLiteral("Editor/Filter.MarginBack")).value("transparent").toBool());
    }
};

LV_TEST_CLASS(TstMargin)
#include "tst_margin.moc"
