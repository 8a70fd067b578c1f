// The sharpen, blur, smart blur and bloom brushes: what their workers receive, how a
// block is cut out of its filtered margin, their pages and settings, and a blur
// stroke in the brush mode.
#include "BrushDoubles.h"
#include "BrushEditor.h"
#include "BrushWorkerDoubles.h"

#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorBrushBloom.h"
#include "EditorBrushBlur.h"
#include "EditorBrushEngineContext.h"
#include "EditorBrushSharpen.h"
#include "EditorBrushSmartBlur.h"
#include "LvTest.h"

#include "CoIconButton.h"

#include <QRadioButton>
#include <QRandomGenerator>

using namespace BrushTest;

namespace {

// A grey photo of a size, kept for the rows that share it.
const QImage &filterBrushPhoto(const QSize &size)
{
    // A later call with another size replaces the image behind references handed out earlier. The
    // tests use the reference within one call expression, so none of them sees that change.
    static QImage photo;
    if (photo.size() != size) {
        photo = QImage(size, QImage::Format_ARGB32_Premultiplied);
        photo.fill(0xff808080u);
    }
    return photo;
}

// Opaque noise, the same each run, with a bright lower right quarter from corner.
QImage filterBrushNoise(const QSize &size, const QPoint &corner = QPoint(-1, -1))
{
    // The fixed seed makes the noise repeatable, so a failure can be reproduced. bounded(60) gives
    // 0 to 59, which puts the dark part at 40 to 99 and the bright quarter at 180 to 239 in each
    // channel; the two never overlap.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The test for corner.x() >= 0 is what makes the default corner mean no bright
            // quarter. Without it, (-1, -1) would lie up and left of every pixel and the whole
            // photo would be bright.
            const int base = corner.x() >= 0 && x >= corner.x() && y >= corner.y() ? 180 : 40;
            image.setPixel(x, y, qRgb(base + int(random.bounded(60)), base + int(random.bounded(60)),
                                      base + int(random.bounded(60))));
        }
    return image;
}

// Returns null when no radio button under controls has exactly this caption. The tests use the
// result without a check, so their captions must match the page's. Hidden buttons are found too,
// which the visibility test needs.
QRadioButton *filterBrushMethod(QWidget *controls, const QString &caption)
{
    for (QRadioButton *button : controls->findChildren<QRadioButton *>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. QFETCH looks a column up by the variable's name and needs the same type
// as addColumn gave it.
class TstFilterBrushes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the tests below.
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }
    // Runs before each test and each data row. Several tests store brush strengths and others
    // expect the starting values, so without this their results would depend on the order in which
    // they run.
    void init() { CoConfig::deleteCategory(QStringLiteral("Editor")); }

    void sharpenParameters_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("strength");
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("amount");
        // The radius follows the strength: 18.75 at 100 is halved to 9.375 at 50. The margin is
        // the radius rounded up, 19 and 10. In the 100 x 100 row the scaled radius would be far
        // below 1, so it shows the lower limit of 1.
        QTest::newRow("4000 x 3000 at 100") << QSize(4000, 3000) << 100 << 18.75 << 19 << 10 << 100;
        QTest::newRow("4000 x 3000 at 50") << QSize(4000, 3000) << 50 << 9.375 << 10 << 0 << 50;
        QTest::newRow("100 x 100 at 1") << QSize(100, 100) << 1 << 1.0 << 1 << 0 << 1;
        // A stored stroke set cannot ask for more than the slider offers.
        QTest::newRow("stored 10^6") << QSize(4000, 3000) << 1000000 << 18.75 << 19 << 10 << 100;
    }
    void sharpenParameters()
    {
        QFETCH(QSize, size);
        QFETCH(int, strength);
        QFETCH(double, radius);
        QFETCH(int, margin);
        QFETCH(int, threshold);
        QFETCH(int, amount);
        // Declared ahead of the brush, so it is in place before the brush exists and outlives it.
        // Its record holds what the brush last sent, which is what the checks read.
        ScopedWorker worker(QStringLiteral("FilterSharpenWorker"));
        EditorBrushSharpen brush;
        // At 40 pixels from the top and left, the block has room for the largest margin here, 19,
        // on all four sides. The region is therefore the block plus twice the margin in each
        // direction.
        const QRect rect(40, 40, 16, 16);
        const QImage result = brush.processImage(filterBrushPhoto(size), rect, {{"strength", strength}}, 0, 100);
        QCOMPARE(result.size(), rect.size());
        QCOMPARE(worker.record->imageSize, rect.size() + QSize(2 * margin, 2 * margin));
        QCOMPARE(worker.record->parameters,
                 (QVariantMap{{"radius", radius}, {"threshold", threshold}, {"amount", amount}}));
    }

    void sharpenThresholdRisesAbove80()
    {
        ScopedWorker worker(QStringLiteral("FilterSharpenWorker"));
        EditorBrushSharpen brush;
        // The expected values fit half of what the strength has above 80, rounded down: 81 gives
        // 0, 82 gives 1 and 100 gives 10. One recorder serves all five runs, each check reading
        // the run just before it.
        const QList<QPair<int, int>> cases{{79, 0}, {80, 0}, {81, 0}, {82, 1}, {100, 10}};
        for (const auto &c : cases) {
            brush.processImage(filterBrushPhoto(QSize(100, 100)), QRect(0, 0, 8, 8), {{"strength", c.first}}, 0, 100);
            QCOMPARE(worker.record->parameters.value("threshold").toInt(), c.second);
        }
    }

    void blurParameters_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("strength");
        QTest::addColumn<QVariantMap>("sent");
        QTest::addColumn<int>("margin");
        const QSize large(4000, 3000);
        const QRect inner(1000, 1000, 16, 16);
        // The full-strength radius fits the photo's short side divided by 25: 3000 / 25 = 120. The
        // median gets a fifth of that as its amount, 24, and the bilateral five times it, 600, yet
        // the margin stays at 120 for each method.
        QTest::newRow("blur") << large << inner << 0 << 100 << QVariantMap{{"blurtype", 0}, {"radius", 120.0}} << 120;
        QTest::newRow("lens") << large << inner << 1 << 100 << QVariantMap{{"blurtype", 1}, {"radius", 120.0}} << 120;
        QTest::newRow("median") << large << inner << 2 << 100
                                << QVariantMap{{"blurtype", 2}, {"amount", 24.0}, {"type", 6}} << 120;
        QTest::newRow("bilateral") << large << inner << 3 << 100
                                   << QVariantMap{{"blurtype", 3}, {"amount", 600.0}, {"type", 1}} << 120;
        // A method number without parameters of its own is passed on as blurtype alone, and the
        // block still gets the full margin.
        QTest::newRow("unknown method") << large << inner << 9 << 100 << QVariantMap{{"blurtype", 9}} << 120;
        // Here 40 / 25 x 10 / 100 would be 0.16, so the radius is raised to 1 and the margin with
        // it.
        QTest::newRow("40 x 40 at 10") << QSize(40, 40) << QRect(10, 10, 16, 16) << 0 << 10
                                       << QVariantMap{{"blurtype", 0}, {"radius", 1.0}} << 1;
        QTest::newRow("stored 10^6") << large << inner << 0 << 1000000
                                     << QVariantMap{{"blurtype", 0}, {"radius", 120.0}} << 120;
    }
    void blurParameters()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, rect);
        QFETCH(int, method);
        QFETCH(int, strength);
        QFETCH(QVariantMap, sent);
        QFETCH(int, margin);
        ScopedWorker worker(QStringLiteral("FilterMultiBlursWorker"));
        EditorBrushBlur brush;
        brush.processImage(filterBrushPhoto(size), rect, {{"method", method}, {"strength", strength}}, 0, 100);
        QCOMPARE(worker.record->parameters, sent);
        QCOMPARE(worker.record->imageSize, rect.size() + QSize(2 * margin, 2 * margin));
    }

    void smartBlurParameters_data()
    {
        QTest::addColumn<int>("strength");
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("margin");
        QTest::newRow("100") << 100 << 10.0 << 10;
        // The radius is a tenth of the strength, 3.5, and the margin is rounded up to 4 so that it
        // covers the last partial pixel. The threshold does not depend on the strength: it is 20
        // in each row.
        QTest::newRow("35") << 35 << 3.5 << 4;
        QTest::newRow("stored 10^6") << 1000000 << 10.0 << 10;
    }
    void smartBlurParameters()
    {
        QFETCH(int, strength);
        QFETCH(double, radius);
        QFETCH(int, margin);
        ScopedWorker worker(QStringLiteral("FilterSmartBlurWorker"));
        EditorBrushSmartBlur brush;
        const QRect rect(100, 100, 16, 16);
        brush.processImage(filterBrushPhoto(QSize(300, 300)), rect, {{"strength", strength}}, 0, 100);
        QCOMPARE(worker.record->parameters, (QVariantMap{{"radius", radius}, {"threshold", 20}}));
        QCOMPARE(worker.record->imageSize, rect.size() + QSize(2 * margin, 2 * margin));
    }

    void bloomSendsItsWholeMap()
    {
        ScopedWorker worker(QStringLiteral("FilterBloomWorker"));
        EditorBrushBloom brush;
        const QVariantMap parameters = brush.parameters();
        QCOMPARE(parameters.value("blendMode").toString(), QStringLiteral("screen"));
        const QRect rect(500, 500, 16, 16);
        brush.processImage(filterBrushPhoto(QSize(1920, 1080)), rect, parameters, 0, 100);
        QCOMPARE(worker.record->parameters, parameters);
        // 1080 / 960 x 36 x 50 / 100 = 20.25.
        QCOMPARE(worker.record->imageSize, rect.size() + QSize(40, 40));
        // Values of a stored stroke set are held to the sliders' range.
        QVariantMap stored = parameters;
        // The map goes straight to processImage, past the sliders, so the limit has to be applied
        // there. The radius is sent as 100, and the margin follows the limited value: 1080 / 960 x
        // 36 = 40.5, cut to 40.
        stored.insert("radius", 100000);
        brush.processImage(filterBrushPhoto(QSize(1920, 1080)), rect, stored, 0, 100);
        QCOMPARE(worker.record->parameters.value("radius").toInt(), 100);
        QCOMPARE(worker.record->imageSize, rect.size() + QSize(80, 80));
    }

    // The result of a block is its own part of the filtered region, also where the
    // region is cut short by the photo's edges.
    void blocksComeFromTheirPlaceInTheMargin_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QSize>("region");
        // Blur on 300 x 200 at 100: radius and margin 8.
        QTest::newRow("top-left corner") << QRect(0, 0, 64, 64) << QSize(72, 72);
        // A side with room adds 8 pixels: 64 + 8 + 8 = 80. A side lying on the photo's edge adds
        // none, which leaves 64 + 8 = 72 in the corner rows.
        QTest::newRow("inside") << QRect(100, 50, 64, 64) << QSize(80, 80);
        QTest::newRow("left edge") << QRect(0, 70, 64, 64) << QSize(72, 80);
        // The block ends exactly at the photo's far corner, 236 + 64 = 300 and 136 + 64 = 200, so
        // the margin is there on the left and top only.
        QTest::newRow("bottom-right corner") << QRect(236, 136, 64, 64) << QSize(72, 72);
        QTest::newRow("whole photo") << QRect(0, 0, 300, 200) << QSize(300, 200);
    }
    void blocksComeFromTheirPlaceInTheMargin()
    {
        QFETCH(QRect, rect);
        QFETCH(QSize, region);
        ScopedWorker worker(QStringLiteral("FilterMultiBlursWorker"));
        EditorBrushBlur brush;
        const QImage source = filterBrushNoise(QSize(300, 200));
        const QImage result = brush.processImage(source, rect, {{"method", 0}, {"strength", 100}}, 0, 100);
        QCOMPARE(worker.record->imageSize, region);
        // The recording worker gives its image back unfiltered, so the block can differ from the
        // source only through a wrong cut. The noise makes a cut that is one pixel off show up,
        // which a plain photo would hide.
        QCOMPARE(result, source.copy(rect));
    }

    void aCancelledWorkerGivesNothing()
    {
        ScopedWorker worker(QStringLiteral("FilterSharpenWorker"), ScopedWorker::GivingNothing);
        EditorBrushSharpen brush;
        QVERIFY(brush.processImage(filterBrushNoise(QSize(50, 50)), QRect(0, 0, 20, 20), {{"strength", 50}}, 0, 100)
                    .isNull());
        // One run shows that the null image comes from the worker's empty result: the brush
        // neither returned before asking the worker nor asked it again.
        QCOMPARE(worker.record->runs, 1);
    }

    // Sharpened block by block, a photo with edges across the block borders is the
    // photo sharpened whole.
    void sharpenedBlocksShowNoSeam()
    {
        // The bright quarter starts at (509, 515), three pixels left of the block border at x =
        // 512 and three below the one at y = 512. Sharpening near those borders therefore needs
        // pixels from the neighbouring block, which a block gets only through its margin.
        const QImage source = filterBrushNoise(QSize(1100, 960), QPoint(509, 515));
        EditorBrushSharpen brush;
        FilterWorkerController controller(3);
        brush.setWorkerController(&controller);
        const QVariantMap parameters{{"strength", 100}};
        const QImage whole = brush.processImage(source, source.rect(), parameters, 0, 100);
        // If the filter changed nothing, the blocks would match the whole photo whatever their
        // margins were, and the comparison below would prove nothing.
        QVERIFY(whole != source);
        // These blocks lie on a grid of 512, with the last column and row cut to the photo: 1100 -
        // 1024 = 76 wide and 960 - 512 = 448 high.
        for (const QRect &block : {QRect(0, 0, 512, 512), QRect(512, 0, 512, 512), QRect(0, 512, 512, 448),
                                   QRect(512, 512, 512, 448), QRect(1024, 512, 76, 448)})
            QCOMPARE(brush.processImage(source, block, parameters, 0, 100), whole.copy(block));
    }

    void brushesNeedTheirWorkers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("worker");
        QTest::newRow("sharpen") << 7 << "FilterSharpenWorker";
        QTest::newRow("blur") << 8 << "FilterMultiBlursWorker";
        QTest::newRow("smart blur") << 9 << "FilterSmartBlurWorker";
        QTest::newRow("bloom") << 10 << "FilterBloomWorker";
    }
    void brushesNeedTheirWorkers()
    {
        QFETCH(int, type);
        QFETCH(QString, worker);
        {
            // With the worker present the factory must know the type; otherwise the null result
            // below could come from a wrong type number. The inner scope ends this factory before
            // the worker is taken away.
            EditorBrushFactory factory;
            QVERIFY(factory.brushOfType(type));
        }
        ScopedWorker absent(worker, ScopedWorker::Absent);
        // A new factory, made while the worker is absent, so the result does not depend on whether
        // a factory looks for workers when it is built or when it is asked.
        EditorBrushFactory factory;
        QVERIFY(!factory.brushOfType(type));
    }

    void blurHidesMethodsWithoutNoiseReduction()
    {
        // The brush and its page are built anew in each turn, after the denoise worker has been
        // set absent or present. The two noise reduction methods keep their buttons either way and
        // are merely hidden.
        for (const bool denoise : {false, true}) {
            ScopedWorker worker(QStringLiteral("FilterDenoiseWorker"),
                                denoise ? ScopedWorker::Recording : ScopedWorker::Absent);
            EditorBrushBlur brush;
            QWidget parent;
            QWidget *controls = brush.createControlWidget(&parent);
            // isVisible() is true only when all the parents are shown as well, so the page has to
            // be in a shown window before the checks.
            showInWindow(parent, controls);
            QVERIFY(filterBrushMethod(controls, QStringLiteral("Blur"))->isVisible());
            QVERIFY(filterBrushMethod(controls, QStringLiteral("Lens Blur"))->isVisible());
            QCOMPARE(filterBrushMethod(controls, QStringLiteral("Median"))->isVisible(), denoise);
            QCOMPARE(filterBrushMethod(controls, QStringLiteral("Bilateral"))->isVisible(), denoise);
        }
    }

    void blurMethodsKeepTheirStrengths()
    {
        // Stored before the brush is made, under a key that joins the method's name and
        // "strength". The denoise worker below is needed too: without it the Median and Bilateral
        // buttons would be hidden and could not be clicked.
        CoConfig::setValue(QStringLiteral("Editor/Brush.Blur"), QVariantMap{{"Median.strength", 30}});
        ScopedWorker denoise(QStringLiteral("FilterDenoiseWorker"));
        EditorBrushBlur brush;
        QCOMPARE(brush.strength(), 100);
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        showInWindow(parent, controls);
        auto *slider = controls->findChild<CoSliderBox *>();
        QSignalSpy changed(&brush, &EditorBrush::parameterChanged);
        const auto click = [&](const char *caption) {
            QRadioButton *button = filterBrushMethod(controls, QString::fromLatin1(caption));
            // On the round mark: a radio button takes clicks on its mark and caption only.
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
        };
        click("Median");
        QCOMPARE(brush.method(), int(EditorBrushBlur::Median));
        QCOMPARE(brush.strength(), 30);
        QCOMPARE(slider->value(), 30.0);
        // Choosing the method also moved the slider from 100 to 30, yet the change is reported
        // once. A slider set by the brush itself must not send a second signal.
        QCOMPARE(changed.count(), 1);
        click("Median");
        QCOMPARE(changed.count(), 1);
        click("Bilateral");
        // Bilateral has nothing stored, so it starts at 100 and does not take over Median's 30.
        // This click is the second signal and the slider move below the third.
        QCOMPARE(brush.strength(), 100);
        slider->setValue(45);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(brush.parameters().value("strength").toInt(), 45);
        QCOMPARE(brush.parameters().value("method").toInt(), int(EditorBrushBlur::Bilateral));
        click("Median");
        QCOMPARE(slider->value(), 30.0);
        // Values come back from the settings as strings, also the 30 that was stored as a number.
        // The plain blur has no entry, because its strength was never changed.
        QCOMPARE(CoConfig::mapValue(QStringLiteral("Editor/Brush.Blur")),
                 (QVariantMap{{"Median.strength", "30"}, {"Bilateral.strength", "45"}}));
        // The method starts at the blur each time; its strength comes from the settings.
        EditorBrushBlur again;
        QCOMPARE(again.method(), int(EditorBrushBlur::GaussianBlur));
        QCOMPARE(again.strength(), 100);
    }

    void strengthSlidersSaveTheirValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("sharpen") << 7;
        QTest::newRow("smart blur") << 9;
    }
    void strengthSlidersSaveTheirValue()
    {
        QFETCH(int, type);
        // Both branches are cast to the base class because the conditional operator finds no
        // common type for pointers to two sibling classes.
        const auto make = [type]() -> EditorBrush * {
            return type == 7 ? static_cast<EditorBrush *>(new EditorBrushSharpen)
                             : static_cast<EditorBrush *>(new EditorBrushSmartBlur);
        };
        std::unique_ptr<EditorBrush> brush(make());
        QWidget parent;
        QWidget *controls = brush->createControlWidget(&parent);
        // The spy starts after the page is built, so signals sent while the slider gets its first
        // value are not counted.
        QSignalSpy changed(brush.get(), &EditorBrush::parameterChanged);
        controls->findChild<CoSliderBox *>()->setValue(35);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(brush->parameters().value("strength").toInt(), 35);
        QCOMPARE(CoConfig::mapValue(brush->configKey()).value("strength"), QVariant(QStringLiteral("35")));
        // The first brush is still alive here, so the value must have been saved when the slider
        // moved, not when the brush is destroyed.
        std::unique_ptr<EditorBrush> next(make());
        QCOMPARE(next->parameters().value("strength").toInt(), 35);
    }

    void strengthsReadFromSettingsStayInRange_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("strength");
        QTest::newRow("sharpen 10^6") << 7 << QVariantMap{{"strength", "1000000"}} << 100;
        QTest::newRow("sharpen 0") << 7 << QVariantMap{{"strength", "0"}} << 1;
        QTest::newRow("smart blur 10^6") << 9 << QVariantMap{{"strength", "1000000"}} << 100;
        // Text that is no number gives the starting value of 100. Read as 0 and then limited, it
        // would have become 1, as in the row with a stored 0.
        QTest::newRow("smart blur text") << 9 << QVariantMap{{"strength", "lots"}} << 100;
        // The blur brush keeps a strength for each method, so its key carries the method's name. A
        // new blur brush starts at the plain blur, which makes this the entry that parameters()
        // reports.
        QTest::newRow("blur 10^6") << 8 << QVariantMap{{"Blur.strength", "1000000"}} << 100;
        QTest::newRow("blur -5") << 8 << QVariantMap{{"Blur.strength", "-5"}} << 1;
    }
    void strengthsReadFromSettingsStayInRange()
    {
        QFETCH(int, type);
        QFETCH(QVariantMap, stored);
        QFETCH(int, strength);
        const QString name = type == 7 ? "Sharpen" : type == 8 ? "Blur" : "SmartBlur";
        // Written before the factory exists, so the value is in the settings whenever the brush
        // comes to read them.
        CoConfig::setValue(QStringLiteral("Editor/Brush.") + name, stored);
        EditorBrushFactory factory;
        QCOMPARE(factory.brushOfType(type)->parameters().value("strength").toInt(), strength);
    }

    void bloomSlidersChangeItsMap()
    {
        EditorBrushBloom brush;
        QCOMPARE(brush.parameters().value("radius").toDouble(), 50.0);
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        const QList<CoSliderBox *> sliders = controls->findChildren<CoSliderBox *>();
        QCOMPARE(sliders.size(), 3);
        QSignalSpy changed(&brush, &EditorBrush::parameterChanged);
        // The sliders are told apart by their order on the page: alpha, radius, contrast. Three
        // different values make an exchanged pair show up in the map.
        sliders.at(0)->setValue(20);
        sliders.at(1)->setValue(80);
        sliders.at(2)->setValue(0);
        QCOMPARE(changed.count(), 3);
        const QVariantMap map = brush.parameters();
        QCOMPARE(map.value("alpha").toDouble(), 20.0);
        QCOMPARE(map.value("radius").toDouble(), 80.0);
        QCOMPARE(map.value("contrast").toDouble(), 0.0);
        // Nothing is kept: the next start is at 50 again.
        QCOMPARE(CoConfig::mapValue(brush.configKey()), QVariantMap());
        QCOMPARE(EditorBrushBloom().parameters().value("alpha").toDouble(), 50.0);
    }

    // Chosen in the brush list and stroked across an edge, the blur brush softens the
    // edge under the stroke and leaves the rest.
    void blurStrokeInTheBrushMode()
    {
        // Dark grey 0x20 on the left and light grey 0xe0 from x = 200 on, so any value in between
        // in the result can only come from blurring.
        QImage photo(QSize(400, 300), QImage::Format_ARGB32_Premultiplied);
        photo.fill(0xff202020u);
        for (int y = 0; y < 300; ++y)
            for (int x = 200; x < 400; ++x)
                photo.setPixel(x, y, 0xffe0e0e0u);
        BrushEditor editor(photo);
        editor.enter();
        EditorBrushPropertyDialog *dialog = editor.dialog();
        QVERIFY(dialog);
        CoIconButton *button = dialog->brushButton(8);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        // The click must have made the blur brush the layer's current one; the cast gives null for
        // a brush of another class.
        QVERIFY(qobject_cast<EditorBrushBlur *>(editor.layer()->brush()));
        QVERIFY(editor.stroke({QPoint(150, 150), QPoint(200, 150), QPoint(250, 150)}));
        const QImage result = editor.engine()->context()->resultImage();
        // This pixel is two columns left of the edge, on the stroke's row, and starts at 0x20. The
        // limits 0x40 and 0xc0 ask for a clear mix of both sides without tying the test to an
        // exact value.
        const int nearEdge = qRed(result.pixel(198, 150));
        QVERIFY2(nearEdge > 0x40 && nearEdge < 0xc0, qPrintable(QString::number(nearEdge)));
        // The same column, 130 rows above the stroke. It is just as close to the edge, so it would
        // have changed too if the blur had spread beyond the brush.
        QCOMPARE(result.pixel(198, 20), photo.pixel(198, 20));
        QCOMPARE(result.pixel(20, 150), photo.pixel(20, 150));
        QVERIFY(editor.engine()->isModified());
    }
};

// Because the class is declared in a source file, its moc output is included at the end of that
// file. Without it the class would have no meta-object, and Qt Test finds the slots through that.
LV_TEST_CLASS(TstFilterBrushes)
#include "tst_filterbrushes.moc"
