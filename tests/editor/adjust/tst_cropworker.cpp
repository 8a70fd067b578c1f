// The crop worker: its ratio lists from the ratio files (as an external resource
// folder replaces them), its preset levels and their rectangles, and the
// rectangle, circular and perspective crops; the trim worker; the custom ratio
// dialog.
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "CoBrush.h"
#include "CoResource.h"
#include "CropRatioDialog.h"
#include "FilterCropWorker.h"
#include "FilterTrimWorker.h"
#include "FilterWorkerPreset.h"

#include <QGroupBox>
#include <QScreen>
#include <QSpinBox>

using KernelHarness::at;
using KernelHarness::firstDifference;
using KernelHarness::runWorker;

namespace {

// Points the resource root at a folder holding the two ratio files for the life
// of the object.
struct RatioFiles
{
    // The quick file repeats the full list when no second argument is given. The test is for a
    // null array, so an empty but non-null one does write an empty quick file. The object has to
    // be built before the workers that are meant to read these files.
    explicit RatioFiles(const QByteArray &full, const QByteArray &quick = QByteArray())
    {
        root = LvTest::newTempDir(holder);
        LvTest::writeFile(root + "/res/data/cropratio.ini", full);
        LvTest::writeFile(root + "/res/data/cropratioquick.ini", quick.isNull() ? full : quick);
        CoResource::setResourcePath(root);
    }
    // The resource path is static state shared by the whole test run. The destructor body runs
    // before the members are destroyed, so the path no longer points at the folder when holder
    // removes it, and it is put back even when a failed check leaves the test early.
    ~RatioFiles() { CoResource::setResourcePath(QString()); }
    QTemporaryDir holder;
    QString root;
};

// Parameters of a perspective crop. The corners go clockwise from the top left, in photo pixels;
// swapping two of them describes a different quad.
QVariantMap corners(QPoint tl, QPoint tr, QPoint br, QPoint bl)
{
    return {{"mode", "perspective"}, {"tl", tl}, {"tr", tr}, {"br", br}, {"bl", bl}};
}

QImage opaqueRandom(int w, int h, quint32 seed)
{
    // Setting alpha to 255 keeps the premultiplied pixels valid, because no colour part can exceed
    // 255. Opaque sources let a test tell a copied pixel from a transparent one by its alpha
    // alone.
    QImage image = KernelHarness::randomPremultiplied(w, h, seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(image, x, y, at(image, x, y) | 0xff000000u);
    return image;
}

// Finds the preset level that stands for a row of ratioList(), or -1 when the row has none. A
// level's value is its row number, and the two differ once rows are skipped: in the quick list
// below, rows 1 and 3 are levels 0 and 1.
int levelOfRow(const FilterCropWorker &worker, int row)
{
    for (int i = 0; i < worker.preset()->count(); ++i)
        if (worker.preset()->levelValue(i) == row)
            return i;
    return -1;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. The tests build their own worker, so none of them depends on
// another having run.
class TstCropWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is one line of a ratio file and what becomes of it. Sides are kept in thousandths,
    // which is how fractions fit into a QSize: 1.5 becomes 1500. Spaces around the numbers and the
    // label are dropped, and the row's text is put together anew as "width x height label".
    void ratioLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text"); // empty: no row
        QTest::addColumn<QSize>("ratio");
        QTest::newRow("labelled") << QByteArray(" 16 , 9 =  HD ") << "16 x 9 HD" << QSize(16000, 9000);
        QTest::newRow("no equals sign") << QByteArray("4,3") << QString() << QSize();
        QTest::newRow("equals first") << QByteArray("=1,1 x") << QString() << QSize();
        QTest::newRow("three parts") << QByteArray("1,2,3 = x") << QString() << QSize();
        QTest::newRow("no comma") << QByteArray("12 = x") << QString() << QSize();
        QTest::newRow("semicolon") << QByteArray("; 1,1 = x") << QString() << QSize();
        QTest::newRow("number sign") << QByteArray("# 1,1 = x") << QString() << QSize();
        QTest::newRow("decimal, no label") << QByteArray("1.5,1 =") << "1.5 x 1" << QSize(1500, 1000);
        // Text that is no number counts as 0 and the row is kept. With both sides 0 it carries the
        // same mark as the built-in row for the original size.
        QTest::newRow("not numbers") << QByteArray("a,b = odd") << "0 x 0 odd" << QSize(0, 0);
        QTest::newRow("empty part") << QByteArray(",2 = x") << "0 x 2 x" << QSize(0, 2000);
        // The largest side allowed, 100000, becomes 100000000 in thousandths and still fits an
        // int. The rows after this one are refused whole and not clamped: -3e6, for instance,
        // would become -3000000000, below the smallest int.
        QTest::newRow("largest side") << QByteArray("100000,1 = big") << "100000 x 1 big" << QSize(100000000, 1000);
        QTest::newRow("side too large") << QByteArray("100001,1 = x") << QString() << QSize();
        QTest::newRow("far too large") << QByteArray("1e300,1 = x") << QString() << QSize();
        QTest::newRow("negative too large") << QByteArray("-3e6,1 = x") << QString() << QSize();
        QTest::newRow("infinite") << QByteArray("inf,1 = x") << QString() << QSize();
        // NaN compares false with any limit, so a plain "greater than" test would let it through;
        // it needs to be refused explicitly or by a test written the other way round.
        QTest::newRow("not a number") << QByteArray("nan,1 = x") << QString() << QSize();
    }
    void ratioLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        QFETCH(QSize, ratio);
        const QList<CropRatioEntry> rows = FilterCropWorker::parseRatioText(line + "\n");
        if (text.isEmpty()) {
            QVERIFY(rows.isEmpty());
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).text, text);
        QCOMPARE(rows.at(0).ratio, ratio);
        // Straight after parsing both ratios agree. They part only when a worker learns the
        // photo's size and replaces ratio, while definedRatio keeps what the file said.
        QCOMPARE(rows.at(0).definedRatio, ratio);
    }

    // Each number gives two lines, the first without an equals sign and so dropped. The last row
    // kept is r200, which shows that the limit of 200 counts rows and not lines: counting lines
    // would have stopped at r100. The text also ends without a carriage return, although the lines
    // end in CRLF.
    void ratioFileBounds()
    {
        QByteArray many;
        for (int i = 1; i <= 250; ++i)
            many += QByteArray::number(i) + ",1\r\n" + QByteArray::number(i) + ",1 = r" + QByteArray::number(i) + "\r\n";
        const QList<CropRatioEntry> rows = FilterCropWorker::parseRatioText(many);
        QCOMPARE(rows.size(), 200);
        QCOMPARE(rows.last().text, QStringLiteral("200 x 1 r200"));
        // A row beyond the first 64 KiB is never read.
        const QByteArray late = "# " + QByteArray(70 * 1024, 'x') + "\n1,1 = late\n";
        // The comment line alone is over 70 KiB long, so the valid row behind it starts past the
        // limit and must not appear.
        QVERIFY(FilterCropWorker::parseRatioText(late).isEmpty());
    }

    void fullAndQuickLists()
    {
        RatioFiles files("16,9 = HD\n4,3\n");
        FilterCropWorker full(false);
        const QList<CropRatioEntry> rows = full.ratioList();
        QCOMPARE(rows.size(), 5);
        // The four built-in rows come first, marked by ratios that are not positive: (-3, -3)
        // free, (-2, -2) custom, (0, 0) the photo's size and (-1, -1) the display. The file's rows
        // follow from index 4. Only one of the two lines counts here, since "4,3" has no equals
        // sign.
        const QList<QSize> kinds{{-3, -3}, {-2, -2}, {0, 0}, {-1, -1}, {16000, 9000}};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(rows.at(i).definedRatio, kinds.at(i));
            QCOMPARE(rows.at(i).ratio, kinds.at(i));
        }
        QCOMPARE(rows.at(0).text, QObject::tr("crop/cropfree"));
        QCOMPARE(rows.at(1).text, QObject::tr("custom") + "...");
        QCOMPARE(rows.at(4).text, QStringLiteral("16 x 9 HD"));
        QCOMPARE(full.preset()->count(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(full.preset()->levelName(i, false), rows.at(i).text);

        // The quick list has no built-in rows, so the same file gives one row, and its single
        // level points at row 0.
        FilterCropWorker quick(true);
        QCOMPARE(quick.ratioList().size(), 1);
        QCOMPARE(quick.preset()->count(), 1);
        QCOMPARE(quick.preset()->levelValue(0), 0);
    }

    // Rows defined as (0, 0) stand for the photo's size; the quick list gives them
    // no level.
    void quickListSkipsUnusableRows()
    {
        // Rows 0 (no numbers) and 2 (a negative side) stay in the list but get no level. Level 0
        // is therefore row 1 and level 1 is row 3, so code that takes a level for a row number
        // would pick the wrong ratio.
        RatioFiles files("a,b = odd\n3,2 =\n-2,1 = upside\n1,1 =\n");
        FilterCropWorker quick(true);
        QCOMPARE(quick.ratioList().size(), 4);
        QCOMPARE(quick.preset()->count(), 2);
        QCOMPARE(quick.preset()->levelValue(0), 1);
        QCOMPARE(quick.preset()->levelValue(1), 3);
        quick.setPresetImageSize(QSize(640, 480));
        // A row without a level still takes on the photo's size.
        QCOMPARE(quick.ratioList().at(0).ratio, QSize(640, 480));
    }

    void missingFileKeepsTheBuiltInRows()
    {
        QTemporaryDir holder;
        CoResource::setResourcePath(LvTest::newTempDir(holder));
        FilterCropWorker full(false);
        FilterCropWorker quick(true);
        // Both workers are built while the root points at the folder without ratio files. The root
        // goes back before the first check, because a failed check returns at once and would leave
        // the path set for the tests that follow.
        CoResource::setResourcePath(QString());
        QCOMPARE(full.ratioList().size(), 4);
        QCOMPARE(quick.ratioList().size(), 0);
        QCOMPARE(quick.preset()->count(), 0);
        // With no levels at all there is no current row to look up; asking for the action must
        // give an empty map and not index into the empty list.
        quick.setPresetImageSize(QSize(100, 100));
        QVERIFY(quick.presetActionProperty().parameters().isEmpty());
    }

    void presetImageSizeRenamesRows()
    {
        RatioFiles files("16,9 = HD\na,b = odd\n");
        FilterCropWorker worker(false);
        worker.setPresetImageSize(QSize(4000, 3000));
        const QList<CropRatioEntry> rows = worker.ratioList();
        const QString original = QObject::tr("crop/croporiginal") + " (4000 x 3000)";
        // Row 2 is the built-in original size and row 5 the file's "a,b = odd". Both are defined
        // as (0, 0), so both take the photo's size and the same text, and the label "odd" is lost.
        QCOMPARE(rows.at(2).text, original);
        QCOMPARE(rows.at(2).ratio, QSize(4000, 3000));
        QCOMPARE(rows.at(5).text, original);
        QCOMPARE(rows.at(5).ratio, QSize(4000, 3000));
        // The definition stays (0, 0) while ratio holds the real size, so the row can still be
        // recognised as standing for the photo.
        QCOMPARE(rows.at(5).definedRatio, QSize(0, 0));
        // The preset keeps its own copy of the names, which has to be renamed together with the
        // rows.
        QCOMPARE(worker.preset()->levelName(levelOfRow(worker, 2), false), original);
        QCOMPARE(worker.preset()->levelName(levelOfRow(worker, 5), false), original);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(rows.at(3).ratio, screen);
        QCOMPARE(rows.at(3).text, QObject::tr("crop/cropdisplay")
                                      + QStringLiteral(" (%1 x %2)").arg(screen.width()).arg(screen.height()));
        QCOMPARE(worker.preset()->levelName(levelOfRow(worker, 3), false), rows.at(3).text);
        QCOMPARE(rows.at(4).text, QStringLiteral("16 x 9 HD"));
        QCOMPARE(worker.presetImageSize(), QSize(4000, 3000));
    }

    void presetRectangles_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("rect"); // null: no "rect"
        // The rectangle is the largest one of that ratio, centred in the photo. For 16:9 the full
        // width of 4000 gives a height of 4000 * 9 / 16 = 2250, and (3000 - 2250) / 2 = 375 is
        // left above it. For 2:3 the height is the limit: 3000 * 2 / 3 = 2000 wide, starting at x
        // = 1000.
        QTest::newRow("16:9 on 4000 x 3000") << 4 << QSize(4000, 3000) << QRect(0, 375, 4000, 2250);
        QTest::newRow("portrait 2:3 on 4000 x 3000") << 5 << QSize(4000, 3000) << QRect(1000, 0, 2000, 3000);
        QTest::newRow("original size") << 2 << QSize(4000, 3000) << QRect(0, 0, 4000, 3000);
        QTest::newRow("free") << 0 << QSize(4000, 3000) << QRect();
        QTest::newRow("custom") << 1 << QSize(4000, 3000) << QRect();
        QTest::newRow("no image size") << 4 << QSize(0, 0) << QRect();
    }
    void presetRectangles()
    {
        QFETCH(int, row);
        QFETCH(QSize, image);
        QFETCH(QRect, rect);
        RatioFiles files("16,9 = HD\n2,3 =\n");
        FilterCropWorker worker(false);
        worker.setPresetImageSize(image);
        // The level is looked up by its row, so the test does not rely on the order of the levels.
        worker.preset()->setLevel(levelOfRow(worker, row));
        const QVariantMap parameters = worker.presetActionProperty().parameters();
        if (rect.isNull()) {
            QVERIFY(!parameters.contains("rect"));
            return;
        }
        QCOMPARE(parameters.value("rect").toRect(), rect);
        // A preset crop names no mode, and the worker takes parameters without one as a plain
        // rectangle.
        QVERIFY(!parameters.contains("mode"));
    }

    void rectangleCrop()
    {
        const QImage src = opaqueRandom(100, 80, 3);
        FilterCropWorker worker(true);
        const QImage inner = runWorker(worker, src, {{"rect", QRect(10, 20, 30, 40)}});
        QCOMPARE(firstDifference(inner, src.copy(10, 20, 30, 40)), QString());
        // Flipped rectangles give the source back.
        QCOMPARE(runWorker(worker, src, {{"rect", QRect(QPoint(20, 10), QPoint(10, 30))}}), src);
        // The second rectangle is flipped in height only: from y = 30 to y = 10 a QRect has a
        // height of -19. One negative side is enough for the crop to be left out.
        QCOMPARE(runWorker(worker, src, {{"rect", QRect(QPoint(10, 30), QPoint(20, 10))}}), src);
        QCOMPARE(runWorker(worker, src, {}), src);
        // Outside the photo the crop is transparent.
        const QImage outside = runWorker(worker, src, {{"rect", QRect(-10, -5, 30, 20)}});
        // The rectangle starts 10 columns and 5 rows before the photo, so source pixel (0, 0)
        // lands at (10, 5) and the last output pixel (29, 19) shows source (19, 14). The two
        // transparent samples lie one column left of the photo and one row above it.
        QCOMPARE(outside.size(), QSize(30, 20));
        QCOMPARE(at(outside, 9, 10), 0u);
        QCOMPARE(at(outside, 15, 4), 0u);
        QCOMPARE(at(outside, 10, 5), at(src, 0, 0));
        QCOMPARE(at(outside, 29, 19), at(src, 19, 14));
    }

    void circularCrop()
    {
        const QImage src = opaqueRandom(100, 80, 4);
        const QRect rect(QPoint(10, 10), QPoint(59, 49)); // 50 x 40
        FilterCropWorker worker(true);
        const QVariantMap red{{"mode", "circular"},
                              {"rect", rect},
                              {"backgroundBrush", CoBrush(QColor(255, 0, 0), QString(), 255).save()}};
        const QImage out = runWorker(worker, src, red);
        QCOMPARE(out.size(), QSize(50, 40));
        const QImage copy = src.copy(rect);
        // Both counts prove that the loops compared something. The inner zone covers about pi * 25
        // * 20 * 0.8 = 1256 pixels and the four corners about 230 together, well above the limits
        // checked below.
        int inside = 0, corners = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 50; ++x) {
                // Distance from the ellipse in units of its radii.
                const double dx = (x + 0.5 - 25.0) / 25.0, dy = (y + 0.5 - 20.0) / 20.0;
                // The edge of the ellipse is at d = 1. Pixels between 0.8 and 1.2 are not
                // compared, so the edge may be smoothed.
                const double d = dx * dx + dy * dy;
                if (d < 0.8) {
                    QCOMPARE(at(out, x, y), at(copy, x, y));
                    ++inside;
                } else if (d > 1.2) {
                    QCOMPARE(at(out, x, y), 0xffff0000u);
                    ++corners;
                }
            }
        }
        QVERIFY(inside > 1000 && corners > 60);
        // A fill of opacity 0, or none, leaves the copy as it is.
        QVariantMap clear = red;
        clear["backgroundBrush"] = CoBrush(QColor(255, 0, 0), QString(), 0).save();
        QCOMPARE(firstDifference(runWorker(worker, src, clear), copy), QString());
        clear.remove("backgroundBrush");
        QCOMPARE(firstDifference(runWorker(worker, src, clear), copy), QString());
    }

    // An upright rectangle comes out pixel for pixel.
    void perspectiveUpright()
    {
        const QImage src = opaqueRandom(500, 400, 5);
        const QVariantMap parameters = corners({10, 20}, {410, 20}, {410, 320}, {10, 320});
        // The corners are taken as edges and not as the last pixels: 410 - 10 = 400 wide and 320 -
        // 20 = 300 high, hence 4:3. The copy below has the same size.
        QCOMPARE(FilterCropWorker::getAspectRatio(parameters), 4.0 / 3.0);
        FilterCropWorker worker(true);
        const QImage out = runWorker(worker, src, parameters);
        QCOMPARE(out.size(), QSize(400, 300));
        QCOMPARE(firstDifference(out, src.copy(10, 20, 400, 300)), QString());
    }

    void perspectiveTrapezoid()
    {
        const QImage src = opaqueRandom(400, 300, 6);
        const QVariantMap parameters = corners({100, 0}, {300, 0}, {400, 300}, {0, 300});
        // The ratio is not that of the quad's own box, 400 / 300 = 1.33. The short top edge is
        // read as being farther away, so the flat shape behind it comes out taller than wide.
        QVERIFY(qAbs(FilterCropWorker::getAspectRatio(parameters) - 0.8576) < 0.0005);
        FilterCropWorker worker(true);
        const QImage out = runWorker(worker, src, parameters);
        // The bottom edge is 400 long and sets the width; 400 / 0.8576 = 466.4 gives the height of
        // 466.
        QCOMPARE(out.size(), QSize(400, 466));
        // The corners of the output sample the quad's corners.
        QCOMPARE(at(out, 0, 0), at(src, 100, 0));
        // The quad's bottom right corner (400, 300) lies just past the photo's last pixel. Full
        // alpha here shows that no transparent surroundings were mixed in.
        QCOMPARE(qAlpha(at(out, 399, 465)), 255);
    }

    void perspectiveOneColumn()
    {
        const QImage src = opaqueRandom(100, 120, 7);
        const QVariantMap parameters = corners({50, 10}, {50, 10}, {50, 110}, {50, 110});
        FilterCropWorker worker(true);
        const QImage out = runWorker(worker, src, parameters);
        // Left and right corners coincide, so the quad has a height of 110 - 10 = 100 but no
        // width. The result must still be a real image, here two columns wide.
        QCOMPARE(out.size(), QSize(2, 100));
    }

    void trim()
    {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setPixel(5, 7, 0xff102030u);
        image.setPixel(20, 12, 0x80102030u);
        FilterTrimWorker worker;
        const QImage out = runWorker(worker, image, {});
        // The two visible pixels span columns 5 to 20 and rows 7 to 12, both ends included: 20 - 5
        // + 1 = 16 and 12 - 7 + 1 = 6. The half-transparent pixel counts as content; without it
        // the result would be a single pixel.
        QCOMPARE(out.size(), QSize(16, 6));
        QCOMPARE(at(out, 0, 0), 0xff102030u);
        QCOMPARE(at(out, 15, 5), 0x80102030u);
        const QImage opaque = opaqueRandom(20, 10, 8);
        QCOMPARE(firstDifference(runWorker(worker, opaque, {}), opaque), QString());
    }

    void ratioDialogLimits()
    {
        CropRatioDialog dialog(nullptr);
        // A side of 0 still gives a range of 1 to 1, so no size of zero can be entered. The first
        // call also sets the values to the largest size.
        dialog.setMaxImageSize(50, 0);
        QCOMPARE(dialog.widthSpinBox()->minimum(), 1);
        QCOMPARE(dialog.widthSpinBox()->maximum(), 50);
        QCOMPARE(dialog.widthSpinBox()->value(), 50);
        QCOMPARE(dialog.heightSpinBox()->maximum(), 1);
        QCOMPARE(dialog.heightSpinBox()->value(), 1);
        // Later calls keep the user's values, moving the position inside.
        dialog.setMaxImageSize(1000, 800);
        QCOMPARE(dialog.widthSpinBox()->value(), 50);
        dialog.xSpinBox()->setValue(990);
        dialog.setMaxImageSize(1000, 800);
        // The width is still 50 from the first call, so x = 990 would reach past 1000 and is moved
        // back to 1000 - 50 = 950. The height of 1 in the rectangle below is kept from the first
        // call as well.
        QCOMPARE(dialog.xSpinBox()->value(), 950);
        QCOMPARE(dialog.cropRect(), QRect(950, 0, 50, 1));
        // Exactly one group is checked.
        QVERIFY(!dialog.isRatio());
        // Checking either group has to uncheck the other, in both directions, because isRatio()
        // decides which of the two inputs counts.
        dialog.ratioGroupBox()->setChecked(true);
        QVERIFY(dialog.isRatio());
        QVERIFY(!dialog.sizeGroupBox()->isChecked());
        dialog.sizeGroupBox()->setChecked(true);
        QVERIFY(!dialog.isRatio());
        dialog.ratioGroupBox()->setChecked(true);
        dialog.ratioWidthSpinBox()->setValue(3);
        dialog.ratioHeightSpinBox()->setValue(2);
        QCOMPARE(dialog.cropRatio(), QSize(3, 2));
        // Called directly, without running the dialog, so only the accepted result is checked.
        dialog.onAccepted();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

LV_TEST_CLASS(TstCropWorker)
#include "tst_cropworker.moc"
