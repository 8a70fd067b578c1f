// The red-eye, clone stamp and spot removal brushes: their pixel rules, their
// controls, and how the engine runs them.
#include "BrushDoubles.h"
#include "EditorTabDoubles.h"

#include "CoSettings.h"
#include "EditorBrushCloneStamp.h"
#include "EditorBrushEngineContext.h"
#include "EditorBrushRedEye.h"
#include "EditorBrushSpotRemove.h"
#include "LvTest.h"

#include <QRadioButton>

using namespace BrushTest;

namespace {

// Checks three retouching brushes at two levels. The pixel rules are tested by calling
// processImage directly on small hand-made images, so that each expected colour is known
// beforehand. The last two tests send strokes through EditorBrushEngine instead, wait for its jobs
// and read the image it delivers. The testing mode in CoSettings is shared by the whole run, so it
// is put back after each test.
QImage onePixel(QRgb pixel)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    // A number given to fill() is stored as it is, so the caller passes a premultiplied value: red
    // 120 at alpha 128 is valid because no channel exceeds the alpha.
    image.fill(pixel);
    return image;
}

// A photo whose every pixel tells its own column: red x.
QImage columns(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Red is x % 256, so a column is unmistakable only in pictures up to 256 pixels wide; the
    // tests use 250 and 240.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x % 256, 50, 60, 255));
    return image;
}

} // namespace

class TstRetouchBrushes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }
    // Runs after a failed test too, so a test that stops early with testing mode on cannot change
    // the next one.
    void cleanup() { CoSettings::setTesting(false); }

    void redEyeMethods_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        QTest::newRow("A red") << 0 << qRgb(255, 0, 0) << qRgb(0, 0, 0);
        QTest::newRow("A grey") << 0 << qRgb(128, 128, 128) << qRgb(128, 128, 128);
        QTest::newRow("A black") << 0 << qRgb(0, 0, 0) << qRgb(0, 0, 0);
        QTest::newRow("A dark red") << 0 << qRgb(150, 40, 30) << qRgb(35, 37, 32);
        // Method 1 lowers red alone, 200 to 65, and leaves green and blue; method 0 on the dark
        // red above moves all three channels.
        QTest::newRow("B red-brown") << 1 << qRgb(200, 60, 40) << qRgb(65, 60, 40);
        QTest::newRow("B green") << 1 << qRgb(100, 90, 40) << qRgb(100, 90, 40);
        QTest::newRow("A half transparent") << 0 << qRgba(120, 0, 0, 128) << qRgba(0, 0, 0, 128);
    }
    void redEyeMethods()
    {
        QFETCH(int, method);
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        EditorBrushRedEye brush;
        const QImage result = brush.processImage(onePixel(in), QRect(0, 0, 1, 1), {{"method", method}}, 0, 100);
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(result.pixel(0, 0), out);
    }

    void redEyeChoiceOnlyInTestingMode()
    {
        EditorBrushRedEye brush;
        QWidget parent;
        QVERIFY(!brush.createControlWidget(&parent));
        CoSettings::setTesting(true);
        // The spy starts before the controls are built, so the count of 1 below also shows that
        // building them emits nothing.
        QSignalSpy changed(&brush, &EditorBrush::parameterChanged);
        QWidget *controls = brush.createControlWidget(&parent);
        QVERIFY(controls);
        const QList<QRadioButton *> buttons = controls->findChildren<QRadioButton *>();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("A"));
        QVERIFY(buttons.at(0)->isChecked());
        showInWindow(parent, controls);
        // A radio button reacts only over its circle and label, so the click lands 4 pixels from
        // the left edge, not in the middle of a button that may be wide.
        QTest::mouseClick(buttons.at(1), Qt::LeftButton, {}, QPoint(4, buttons.at(1)->height() / 2));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(brush.parameters().value("method").toInt(), 1);
        QTest::mouseClick(buttons.at(1), Qt::LeftButton, {}, QPoint(4, buttons.at(1)->height() / 2));
        QCOMPARE(changed.count(), 1);
    }

    void cloneStampCopiesTheDisplacedSource_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("transparentColumns");
        QTest::newRow("right 100") << QPoint(100, 0) << 0;
        // Result column x reads source column x - 50, so columns 0 to 49 fall left of the picture
        // and must be transparent; column 50 reads column 0.
        QTest::newRow("left 50") << QPoint(-50, 0) << 50;
    }
    void cloneStampCopiesTheDisplacedSource()
    {
        QFETCH(QPoint, offset);
        QFETCH(int, transparentColumns);
        EditorBrushCloneStamp brush;
        const QImage source = columns(QSize(250, 40));
        const QRect rect(0, 10, 100, 20);
        const QImage result = brush.processImage(source, rect, {{"offset", offset}}, 0, 100);
        QCOMPARE(result.size(), rect.size());
        for (int x = 0; x < rect.width(); ++x) {
            const QRgb got = result.pixel(x, 5);
            if (x < transparentColumns)
                QCOMPARE(qAlpha(got), 0);
            else
                QCOMPARE(got, source.pixel(x + offset.x(), 15));
        }
    }

    void spotRemovalFillsTheDarkSpotWithSkin()
    {
        // Light skin, a darker rim and a dark spot inside it, all under the mask.
        QImage source(40, 40, QImage::Format_ARGB32_Premultiplied);
        source.fill(qRgb(220, 170, 150));
        // The order matters: this square covers 14 x 14 pixels, and the 10 x 10 spot drawn next
        // overwrites its middle, leaving a rim 2 pixels wide.
        for (int y = 13; y < 27; ++y)
            for (int x = 13; x < 27; ++x)
                source.setPixel(x, y, qRgb(170, 120, 100));
        for (int y = 15; y < 25; ++y)
            for (int x = 15; x < 25; ++x)
                source.setPixel(x, y, qRgb(60, 30, 20));
        // A few brighter highlights, fewer than 3 in 100.
        source.setPixel(2, 2, qRgb(250, 250, 250));
        QImage mask(40, 40, QImage::Format_Alpha8);
        mask.fill(255);
        EditorBrushSpotRemove brush;
        // The brush keeps the pointer: the test refills the mask later without setting it again.
        // The mask must therefore live until the pointer is cleared.
        brush.setMaskImage(&mask);
        const QImage result = brush.processImage(source, QRect(0, 0, 40, 40), {}, 0, 100);
        // The spot takes the mean colour of the tones between it and the skin.
        QCOMPARE(result.pixel(20, 20), qRgb(170, 120, 100));
        QCOMPARE(result.pixel(13, 13), qRgb(170, 120, 100));
        QCOMPARE(result.pixel(5, 5), qRgb(220, 170, 150));
        QCOMPARE(result.pixel(2, 2), qRgb(250, 250, 250));

        // Outside the mask nothing changes.
        mask.fill(0);
        QCOMPARE(brush.processImage(source, QRect(0, 0, 40, 40), {}, 0, 100), source);

        // One luma under the mask: nothing to tell a spot from skin.
        QImage flat(20, 20, QImage::Format_ARGB32_Premultiplied);
        flat.fill(qRgb(90, 90, 90));
        mask.fill(255);
        QCOMPARE(brush.processImage(flat, QRect(2, 2, 10, 10), {}, 0, 100), flat.copy(2, 2, 10, 10));
        brush.setMaskImage(nullptr);
    }

    void redEyeIsAppliedAtEachRelease()
    {
        EditorBrushEngine engine(nullptr);
        QImage eye(120, 80, QImage::Format_ARGB32_Premultiplied);
        eye.fill(qRgb(230, 20, 20));
        engine.setSourceImage(eye);
        engine.setBrushType(12);
        engine.setBrushRadius(10);
        engine.setBrushHardness(100);
        QSignalSpy changed(&engine, &EditorBrushEngine::brushChanged);
        stroke(engine, {QPoint(60, 40), QPoint(61, 40)});
        QVERIFY(waitIdle(engine));
        QCOMPARE(changed.count(), 1);
        const QImage result = changed.first().at(0).value<QImage>();
        // Red drops from 230 to 20, the level of green and blue; (5, 5) is far beyond the radius
        // of 10 and keeps its colour.
        QCOMPARE(qRed(result.pixel(60, 40)), 20);
        QCOMPARE(result.pixel(5, 5), qRgb(230, 20, 20));
        QVERIFY(!engine.isModified());
    }

    void cloneStampPaintsDuringTheStrokeWithoutFiltering()
    {
        EditorBrushEngine engine(nullptr);
        engine.setSourceImage(columns(QSize(240, 100)));
        engine.setBrushType(17);
        engine.setBrushRadius(8);
        engine.setBrushHardness(100);
        // Must follow setBrushType(): the cast is unchecked and relies on type 17 having made a
        // clone stamp.
        static_cast<EditorBrushCloneStamp *>(engine.brush())->setSourceOffset(QPoint(100, 0));
        JobLog log(engine);
        engine.mousePressed(QPoint(40, 50));
        engine.mouseMoved(QPoint(60, 50));
        // Waits before the release, which proves that painting happens during the stroke. Column
        // 50 lies between the two mouse points and takes red 150 from column 50 + 100.
        QVERIFY(QTest::qWaitFor([&] { return qRed(engine.context()->resultImage().pixel(50, 50)) == 150; }));
        engine.mouseReleased(QPoint(60, 50));
        QVERIFY(waitIdle(engine));
        QCOMPARE(log.jobs("Filter").size(), 0);
        QCOMPARE(qRed(engine.context()->resultImage().pixel(45, 50)), 145);
        // This pixel is 40 rows above a stroke of radius 8, so it keeps its own red of 45.
        QCOMPARE(qRed(engine.context()->resultImage().pixel(45, 10)), 45);
        QCOMPARE(engine.context()->strokeCount(), 1);
    }
};

LV_TEST_CLASS(TstRetouchBrushes)
#include "tst_retouchbrushes.moc"
