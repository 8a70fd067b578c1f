// The paint, colour, mosaic and eraser brushes: their pixel rules, their controls
// and what they keep in the settings.
#include "EditorTabDoubles.h"

#include "CoBrush.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorBrushColor.h"
#include "EditorBrushEraser.h"
#include "EditorBrushMosaic.h"
#include "EditorBrushPaint.h"
#include "FilterWorkerController.h"
#include "LvTest.h"

#include <QPainter>
#include <QRadioButton>
#include <QSet>
#include <QRandomGenerator>

namespace {

// The value goes into the image as it stands, so a translucent pixel has to be passed already
// premultiplied: qRgba(100, 60, 10, 100) is fine, as no channel exceeds the alpha, and 0 gives a
// fully transparent image.
QImage pixelImage(const QSize &size, QRgb pixel)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(pixel);
    return image;
}

// Premultiplied pixels of every alpha and colour, the same each run.
QImage noisyImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The fixed seed makes the noise repeat from run to run, so tests that expect two averaged
    // cells to differ don't depend on chance.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qPremultiply(qRgba(int(random.bounded(256)), int(random.bounded(256)),
                                                    int(random.bounded(256)), int(random.bounded(256)))));
    return image;
}

// In a premultiplied image no channel may exceed the pixel's alpha. Averaging or blending that
// rounds colour and alpha differently can break this, and a single such pixel is enough to return
// false.
bool staysPremultiplied(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p))
                return false;
        }
    return true;
}

// Finds a method's radio button by its exact caption, searching nested children too. It returns
// null when no caption matches, and the tests click the result directly, so the caption passed
// must be one the controls really show.
QRadioButton *methodButton(QWidget *controls, const QString &caption)
{
    for (QRadioButton *button : controls->findChildren<QRadioButton *>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies a table. Tests build their own brush, because a brush takes its starting values
// from the settings when it is constructed.
class TstPixelBrushes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs none of the test functions once initTestCase has failed, so missing texts
        // stop the class here.
        QVERIFY(EditorTest::loadTexts());
        CoBrush::useShippedLibraries();
    }
    // Runs before every test function and every table row. Emptying the three maps keeps a
    // strength or fill saved by one test from becoming the starting value of a brush in the next.
    void init()
    {
        for (const char *name : {"Paint", "ColorBlends", "Mosaic"})
            CoConfig::setValue(QStringLiteral("Editor/Brush.") + QLatin1String(name), QVariantMap());
    }

    void colourTables_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QRgb>("in");
        // Divisions drop the fraction. Brighten on 200: 55 * 55 / 256 is 11, and 255 - 11 gives
        // 244. Darken on 200: 40000 / 256 gives 156. In the half-covered row, red 100 and green 60
        // would become 162 and 107 and are both cut to the alpha of 100, while blue 10 reaches
        // only 21 and stays.
        QTest::addColumn<QRgb>("out");
        // Screen of a value with itself: 255 - (255 - v)^2 / 256.
        QTest::newRow("brighten") << 0 << qRgb(200, 100, 50) << qRgb(244, 162, 91);
        // Multiply of a value with itself: v^2 / 256.
        QTest::newRow("darken") << 1 << qRgb(200, 100, 50) << qRgb(156, 39, 9);
        // Brightening a half-covered pixel stays within its alpha.
        QTest::newRow("brighten, alpha 100") << 0 << qRgba(100, 60, 10, 100) << qRgba(100, 100, 21, 100);
    }
    void colourTables()
    {
        QFETCH(int, method);
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        EditorBrushColor brush;
        // The block starts at x = 1 of a picture 3 wide, so the result must have the block's size,
        // not the picture's, and its pixels count from the block's own corner: result pixel (1, 1)
        // stands for picture pixel (2, 1).
        const QImage result = brush.processImage(pixelImage(QSize(3, 2), in), QRect(1, 0, 2, 2),
                                                 {{"method", method}, {"strength", 100}}, 0, 100);
        QCOMPARE(result.size(), QSize(2, 2));
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(result.pixel(1, 1), out);
    }

    // A job works with the method of its own parameters, whatever the brush shows.
    void colourJobsUseTheirOwnMethod()
    {
        EditorBrushColor brush;
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        // The brush now holds Darken, which would turn the source into (156, 39, 9). The job below
        // asks for method 0 and has to come out brightened, so processImage must read the map and
        // not the brush's current state.
        methodButton(controls, QStringLiteral("Darken"))->click();
        QCOMPARE(brush.method(), int(EditorBrushColor::Darken));
        const QImage source = pixelImage(QSize(1, 1), qRgb(200, 100, 50));
        QCOMPARE(brush.processImage(source, QRect(0, 0, 1, 1), {{"method", 0}}, 0, 100).pixel(0, 0),
                 qRgb(244, 162, 91));
    }

    void colourMethodsKeepTheirStrengths()
    {
        // Must be stored before the brush is built, since the constructor reads it. Only Brighten
        // gets an entry, so Dodge has to fall back to its default of 50 below.
        CoConfig::setValue(QStringLiteral("Editor/Brush.ColorBlends"), QVariantMap{{"Brighten.strength", 40}});
        EditorBrushColor brush;
        QCOMPARE(brush.strength(), 40);
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        auto *slider = controls->findChild<CoSliderBox *>();
        QVERIFY(slider);
        // Attached after the controls exist, so it counts only what the clicks cause. Each click
        // may emit once: moving the slider to the new method's strength must not add a second
        // signal, or the count would be 4 and not 2.
        QSignalSpy changed(&brush, &EditorBrush::parameterChanged);
        methodButton(controls, QStringLiteral("Dodge"))->click();
        QCOMPARE(brush.strength(), 50);
        QCOMPARE(slider->value(), 50.0);
        methodButton(controls, QStringLiteral("Brighten"))->click();
        QCOMPARE(brush.strength(), 40);
        QCOMPARE(slider->value(), 40.0);
        QCOMPARE(changed.count(), 2);
        // Choosing a method saves nothing.
        QCOMPARE(CoConfig::mapValue(QStringLiteral("Editor/Brush.ColorBlends")),
                 (QVariantMap{{"Brighten.strength", "40"}}));
        // Unlike a click on a method, a slider change is saved at once, under the key of the
        // method now chosen. The settings hand the number back as text, hence the string in the
        // comparison.
        slider->setValue(70);
        QCOMPARE(CoConfig::mapValue(QStringLiteral("Editor/Brush.ColorBlends")).value("Brighten.strength"),
                 QVariant(QStringLiteral("70")));
    }

    void colourVibranceWorksInsideTheWorker()
    {
        EditorBrushColor brush;
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        // For Vibrance the slider's value travels as the strength parameter and the opacity stays
        // at 100. For Darken, further down, the same slider sets the opacity instead. A value must
        // not land in both, or it would weaken the result twice.
        methodButton(controls, QStringLiteral("Vibrance"))->click();
        controls->findChild<CoSliderBox *>()->setValue(30);
        QCOMPARE(brush.opacity(), 100);
        QCOMPARE(brush.parameters().value("strength").toInt(), 30);
        QCOMPARE(brush.parameters().value("opacity").toInt(), 100);
        methodButton(controls, QStringLiteral("Darken"))->click();
        controls->findChild<CoSliderBox *>()->setValue(30);
        QCOMPARE(brush.opacity(), 30);
    }

    void strengthsReadFromSettingsStayInRange_data()
    {
        QTest::addColumn<QString>("configName");
        QTest::addColumn<QVariantMap>("stored");
        // Colour strengths are held to 1 .. 100 and mosaic strengths to 20 .. 100. Text that is no
        // number gives 100; were it read as 0 and then clamped, it would give 1.
        QTest::addColumn<int>("strength");
        QTest::newRow("colour above") << "ColorBlends" << QVariantMap{{"Brighten.strength", 500}} << 100;
        QTest::newRow("colour below") << "ColorBlends" << QVariantMap{{"Brighten.strength", 0}} << 1;
        QTest::newRow("colour text") << "ColorBlends" << QVariantMap{{"Brighten.strength", "lots"}} << 100;
        QTest::newRow("mosaic below") << "Mosaic" << QVariantMap{{"strength", 5}} << 20;
        QTest::newRow("mosaic above") << "Mosaic" << QVariantMap{{"strength", 1000}} << 100;
    }
    void strengthsReadFromSettingsStayInRange()
    {
        QFETCH(QString, configName);
        QFETCH(QVariantMap, stored);
        QFETCH(int, strength);
        // Written before the temporary brush below is constructed, as that is when the stored
        // value is read and brought into range.
        CoConfig::setValue(QStringLiteral("Editor/Brush.") + configName, stored);
        if (configName == QLatin1String("Mosaic"))
            QCOMPARE(EditorBrushMosaic().strength(), strength);
        else
            QCOMPARE(EditorBrushColor().strength(), strength);
    }

    void mosaicCells()
    {
        // The cell size follows from the picture's size and the strength, not from the block, so
        // every block of a picture works on the same grid. The numbers 64, 192 and 4096 below rest
        // on this result.
        QCOMPARE(EditorBrushMosaic::cellSize(QSize(1000, 800), 100), 64);
        EditorBrushMosaic brush;
        // 1 pixel cells: nothing changes.
        const QImage small = noisyImage(QSize(100, 100));
        QCOMPARE(brush.processImage(small, QRect(0, 0, 100, 100), {{"strength", 20}}, 0, 100), small);

        const QImage photo = noisyImage(QSize(1000, 800));
        // Two neighbouring blocks whose border (x = 200) cuts the cell 192 .. 255.
        const QImage left = brush.processImage(photo, QRect(0, 0, 200, 100), {{"strength", 100}}, 0, 100);
        // Pixel 0 of this block is picture column 200, the right neighbour of column 199 in the
        // left block. Both lie in the cell that starts at 3 * 64 = 192, so they must match
        // although they come from separate calls.
        const QImage right = brush.processImage(photo, QRect(200, 0, 100, 100), {{"strength", 100}}, 0, 100);
        QCOMPARE(left.pixel(199, 10), right.pixel(0, 10));
        QCOMPARE(left.pixel(192, 63), left.pixel(199, 0));
        // Columns 191 and 192, like rows 63 and 64 on the next line, sit on either side of a cell
        // border, which shows that the cells are no larger than 64 and start at the picture's
        // corner.
        QVERIFY(left.pixel(191, 10) != left.pixel(192, 10));
        QVERIFY(left.pixel(10, 63) != left.pixel(10, 64));
        QVERIFY(staysPremultiplied(left));
        // The cell's colour is the mean of its pixels.
        qint64 red = 0;
        qint64 alpha = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                red += qRed(photo.pixel(x, y));
                alpha += qAlpha(photo.pixel(x, y));
            }
        // 4096 is 64 * 64, the pixels of one whole cell, and the mean is rounded down. Red is also
        // capped at the mean alpha to keep the result premultiplied.
        QCOMPARE(qAlpha(left.pixel(5, 5)), int(alpha / 4096));
        QCOMPARE(qRed(left.pixel(5, 5)), int(qMin(red / 4096, alpha / 4096)));
    }

    // Blocks of odd sizes filtered one after another on the filter threads, the
    // cells they share kept from one block to the next, tile the picture's mosaic
    // worked out cell by cell; a changed picture gets its own cells.
    void mosaicBlocksTileThePictureMosaic()
    {
        const QSize size(1013, 777);
        const int n = EditorBrushMosaic::cellSize(size, 100);
        // A slow reference that goes pixel by pixel over the whole picture and knows nothing of
        // blocks, threads or kept cells, so it can't share a mistake with the brush over block
        // borders.
        auto mosaicOf = [n](const QImage &picture) {
            QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
            for (int cy = 0; cy < picture.height(); cy += n) {
                for (int cx = 0; cx < picture.width(); cx += n) {
                    // Cells at the right and bottom edges are cut to the picture. The sums below
                    // are therefore divided by the pixels really inside, not by n * n, which would
                    // darken the edges.
                    const QRect cell = QRect(cx, cy, n, n) & picture.rect();
                    qint64 sum[4] = {0, 0, 0, 0};
                    for (int y = cell.top(); y <= cell.bottom(); ++y)
                        for (int x = cell.left(); x <= cell.right(); ++x) {
                            const QRgb p = picture.pixel(x, y);
                            sum[0] += qAlpha(p);
                            sum[1] += qRed(p);
                            sum[2] += qGreen(p);
                            sum[3] += qBlue(p);
                        }
                    const qint64 count = qint64(cell.width()) * cell.height();
                    const int a = int(sum[0] / count);
                    const QRgb colour = qRgba(qMin(a, int(sum[1] / count)), qMin(a, int(sum[2] / count)),
                                              qMin(a, int(sum[3] / count)), a);
                    for (int y = cell.top(); y <= cell.bottom(); ++y)
                        for (int x = cell.left(); x <= cell.right(); ++x)
                            out.setPixel(x, y, colour);
                }
            }
            return out;
        };
        EditorBrushMosaic brush;
        FilterWorkerController controller(3);
        brush.setWorkerController(&controller);
        const QVariantMap parameters{{"strength", 100}};
        QImage photo = noisyImage(size);
        // Both rounds use the same brush, size and strength. Only the picture's content differs in
        // the second, so cells kept from the first round would show up as a mismatch.
        for (int round = 0; round < 2; ++round) {
            const QImage want = mosaicOf(photo);
            for (int y = 0; y < size.height(); y += 301) {
                for (int x = 0; x < size.width(); x += 257) {
                    // Four columns by three rows of blocks. The last ones are cut to the picture:
                    // 1013 - 771 leaves 242 columns and 777 - 602 leaves 175 rows.
                    const QRect block = QRect(x, y, 257, 301) & photo.rect();
                    QCOMPARE(brush.processImage(photo, block, parameters, 0, 100), want.copy(block));
                }
            }
            // The picture changes under the same size: its cells are averaged anew.
            QPainter painter(&photo);
            // The rectangle reaches over x = 257 and y = 301, so it changes four blocks while the
            // rest of the picture stays as it was. The painter ends with the round, before the
            // picture is read again.
            painter.fillRect(QRect(100, 50, 400, 300), QColor(10, 200, 30));
        }
    }

    void mosaicSliderSavesItsStrength()
    {
        EditorBrushMosaic brush;
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        QSignalSpy changed(&brush, &EditorBrush::parameterChanged);
        // One move of the slider has to do three things: emit a single signal, change the
        // parameters a job receives, and write the settings.
        controls->findChild<CoSliderBox *>()->setValue(35);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(brush.parameters().value("strength").toInt(), 35);
        QCOMPARE(CoConfig::mapValue(QStringLiteral("Editor/Brush.Mosaic")).value("strength").toInt(), 35);
    }

    void paintColourFills_data()
    {
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("blend");
        // The source is opaque grey 100. Half: 200 * 128 / 255 gives 100 and 100 * 127 / 255 gives
        // 49, so red is 149. Multiply: 100 * 200 / 256 gives 78, and the fill's zero green and
        // blue wipe out those channels.
        QTest::addColumn<QRgb>("out");
        QTest::newRow("opaque") << 255 << 0 << qRgb(200, 0, 0);
        // 128 of red over grey: red 200 * 128 / 255 premultiplied, plus grey * 127 / 255.
        QTest::newRow("half") << 128 << 0 << qRgb(100 + 49, 49, 49);
        // Multiply by an opaque colour: each channel times the colour's over 256.
        QTest::newRow("multiply") << 255 << 2 << qRgb(78, 0, 0);
    }
    void paintColourFills()
    {
        QFETCH(int, opacity);
        QFETCH(int, blend);
        QFETCH(QRgb, out);
        EditorBrushPaint brush;
        const CoBrush fill(QColor(200, 0, 0), QString(), opacity);
        // The fill travels in the parameters in its saved form, so the job doesn't depend on the
        // fill the brush itself holds.
        const QImage result = brush.processImage(pixelImage(QSize(4, 4), qRgb(100, 100, 100)), QRect(2, 2, 2, 2),
                                                 {{"brush", fill.save()}, {"blend", blend}}, 0, 100);
        QCOMPARE(result.size(), QSize(2, 2));
        QCOMPARE(result.pixel(1, 0), out);
    }

    void paintPatternRunsOnAcrossBlocks()
    {
        EditorBrushPaint brush;
        CoBrush fill(QColor(0, 0, 0), QString(), 255);
        fill.setType(CoBrush::Texture);
        fill.setTexture(CoBrush::defaultTexture());
        const QVariantMap parameters{{"brush", fill.save()}, {"blend", 0}};
        const QImage source = pixelImage(QSize(300, 200), qRgb(30, 60, 90));
        // One pass over the whole picture is the yardstick for two halves split at x = 150. The
        // texture has to be laid out from the picture's corner; if it began anew in each block,
        // the right half would differ and a seam would show.
        const QImage whole = brush.processImage(source, QRect(0, 0, 300, 200), parameters, 0, 100);
        const QImage left = brush.processImage(source, QRect(0, 0, 150, 200), parameters, 0, 100);
        const QImage right = brush.processImage(source, QRect(150, 0, 150, 200), parameters, 0, 100);
        QCOMPARE(left, whole.copy(0, 0, 150, 200));
        QCOMPARE(right, whole.copy(150, 0, 150, 200));
        // A plain fill would also pass both comparisons above. More than one colour along row 100
        // proves that a pattern was drawn at all.
        QSet<QRgb> colours;
        for (int x = 0; x < whole.width(); ++x)
            colours.insert(whole.pixel(x, 100));
        QVERIFY(colours.size() > 1);
    }

    void paintOpacitySlider()
    {
        EditorBrushPaint brush;
        QCOMPARE(brush.fill().opacity(), 255);
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        QSignalSpy changed(&brush, &EditorBrush::parameterChanged);
        // The slider counts in percent and the fill in 0 .. 255: 50 * 255 / 100 is 127.5, rounded
        // up to 128.
        controls->findChild<CoSliderBox *>()->setValue(50);
        QCOMPARE(brush.fill().opacity(), 128);
        QCOMPARE(changed.count(), 1);
        // A second brush sees the new opacity only through the settings, so this checks that the
        // slider's move was saved.
        QCOMPARE(EditorBrushPaint().fill().opacity(), 128);
    }

    void paintOpacityFromSettingsStaysInRange()
    {
        CoBrush fill(QColor(10, 20, 30), QString(), 255);
        // Out-of-range opacities are sent through the same saved form the settings use. Whatever
        // is stored, a new brush must end up within 0 .. 255: 999 becomes 255 and -40 becomes 0.
        fill.setOpacity(999);
        CoConfig::setValue(QStringLiteral("Editor/Brush.Paint"), QVariantMap{{"brush", fill.save()}});
        QCOMPARE(EditorBrushPaint().fill().opacity(), 255);
        fill.setOpacity(-40);
        CoConfig::setValue(QStringLiteral("Editor/Brush.Paint"), QVariantMap{{"brush", fill.save()}});
        QCOMPARE(EditorBrushPaint().fill().opacity(), 0);
    }

    void eraserLeavesNothing()
    {
        EditorBrushEraser brush;
        const QImage result = brush.processImage(noisyImage(QSize(20, 20)), QRect(3, 4, 10, 12), {}, 0, 100);
        QCOMPARE(result.size(), QSize(10, 12));
        // Erased pixels must be 0 in every channel, not just in alpha, since a colour left under
        // zero alpha would not be valid premultiplied data. The parameter map is empty, so the
        // eraser has to work without any settings of its own.
        QCOMPARE(result, pixelImage(QSize(10, 12), 0));
        QCOMPARE(brush.parameters().value("opacity").toInt(), 100);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output is included here, and it has
// to come after the class because it needs the full definition.
LV_TEST_CLASS(TstPixelBrushes)
#include "tst_pixelbrushes.moc"
