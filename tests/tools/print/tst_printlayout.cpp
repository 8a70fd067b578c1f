// The print page layout: the grid of each layout mode, cell sizes with captions,
// auto rotation, the scale modes on a printed page, the stored settings (read
// bounded, written by each setter), hit tests, and printed pages free of the
// preview's decorations, painted from the copy taken when the job started.
#include "PrintFixture.h"
#include "../combine/CombineFixture.h"

#include "CoConfig.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "PrintDialog.h"
#include "PrintGraphicsItem.h"
#include "PrintListModel.h"

#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>

using namespace PrintFixture;

namespace {

// Clears every stored print option. Options are read from the settings when a canvas is built, so
// this has to run before a LayoutCanvas is constructed for that canvas to start from the defaults.
void resetPrintSettings()
{
    CoConfig::deleteCategory(QStringLiteral("Print"));
}

// A page whose printable area is width x height mm, 5 mm in from the top-left
// corner (page sizes are whole millimetres; the margins take the fractions).
QPageLayout printableArea(double width, double height)
{
    // For example, 50.8 mm gives a page of 51 + 10 = 61 mm and a right margin of 61 - 5 - 50.8 =
    // 5.2 mm; 200.05 mm gives 211 mm and 5.95 mm. The right and bottom margins thus never fall
    // below 5 mm.
    const QSizeF page(std::ceil(width) + 10, std::ceil(height) + 10);
    // ExactMatch keeps Qt from snapping the page to a standard size that is only nearly as large,
    // which would change the printable area the tests calculate with.
    return QPageLayout(QPageSize(page, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(5, 5, page.width() - 5 - width, page.height() - 5 - height),
                       QPageLayout::Millimeter);
}

// The fill is needed because a new QImage holds uninitialised pixels.
QImage solid(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The item over its own view, list and selection.
struct LayoutCanvas
{
    // The order of these members matters: the selection model is initialised with the address of
    // the list model, so the list model must be declared before it.
    GraphicsView view;
    PrintListModel model;
    QItemSelectionModel selection{&model};
    PrintGraphicsItem *item;

    LayoutCanvas()
    {
        // The item gets its list and selection before it enters the scene. It is held by a plain
        // pointer here because the scene takes ownership of items added to it.
        item = new PrintGraphicsItem(&view);
        item->setListModel(&model);
        item->setSelectionModel(&selection);
        view.graphicsScene()->addItem(item);
    }

    void add(const QList<QImage> &images)
    {
        // Names continue from the rows already in the list: with 3 rows present, the next two
        // images become p3.png and p4.png.
        QList<QPair<QImage, QString>> named;
        for (const QImage &image : images)
            named << qMakePair(image, QStringLiteral("p%1.png").arg(model.rowCount() + named.size()));
        model.loadImages(named, -1, nullptr, nullptr);
    }
    // The default size of 40 x 30 is a landscape photo, so tests that sample colours near a cell's
    // edge choose StretchScale to have it fill the cell.
    void addSolid(int count, const QColor &colour, const QSize &size = QSize(40, 30))
    {
        QList<QImage> images;
        for (int i = 0; i < count; ++i)
            images << solid(size, colour);
        add(images);
    }

    // One printed page painted into an image of the printable area.
    QImage printed(int page, int dpi, const QSize &area)
    {
        QImage image(area, QImage::Format_RGB32);
        // White stands for bare paper: whatever printPage() leaves unpainted can then be compared
        // with white.
        image.fill(Qt::white);
        QPainter painter(&image);
        // Pages count from 1, and the target rectangle starts at the image's own corner, so pixel
        // (0, 0) is the corner of the printable area and not of the sheet.
        item->printPage(&painter, page, dpi, QRect(QPoint(0, 0), area));
        return image;
    }

    // Hands a left button press straight to the item, without going through the view. It returns
    // true only if the item reports the press as handled and also emits itemClicked exactly once;
    // without a signal, index is set to an invalid index.
    bool click(const QPointF &scenePos, QModelIndex *index)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setScenePos(scenePos);
        event.setButton(Qt::LeftButton);
        QSignalSpy clicks(item, &PrintGraphicsItem::itemClicked);
        // The spy above has to be connected before this call, since the signal is emitted while
        // the press is being handled.
        const bool hit = item->mouseEvent(&event);
        *index = clicks.isEmpty() ? QModelIndex(QModelIndex()) : clicks.at(0).at(0).value<QModelIndex>();
        return hit && clicks.size() == 1;
    }
};

} // namespace

// Each test builds its own LayoutCanvas, so the only state shared between tests is the stored
// settings and the temporary directory. Tests that check stored values write them before building
// the canvas.
class TstPrintLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // The PDF and GIF files the tests write go here; the directory lives as long as mTemp does.
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // options written by an earlier one.
    void init() { resetPrintSettings(); }

    // The counts follow from the default spacing of 1 mm, which lies between cells but not after
    // the last one: (area + 1) / (cell + 1), rounded down. For 40 x 50 on 200 x 287 that is 201 /
    // 41 = 4.9, so 4 columns, and 288 / 51 = 5.6, so 5 rows. Turned to landscape it is 201 / 51 =
    // 3.9, so 3 columns, and 288 / 41 = 7.02, so 7 rows.
    void sizeModeGrid_data()
    {
        QTest::addColumn<QSizeF>("preset");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("titleSize");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSizeF>("cell");
        QTest::newRow("40x50 portrait") << QSizeF(40, 50) << false << 0 << QSizeF(200, 287) << 4 << 5
                                        << QSizeF(40, 50);
        QTest::newRow("40x50 landscape") << QSizeF(40, 50) << true << 0 << QSizeF(200, 287) << 3 << 7
                                         << QSizeF(50, 40);
        // The orientation alone decides which side is the width: a preset given as 50 x 40 still
        // becomes a 40 x 50 cell in portrait.
        QTest::newRow("50x40 as portrait") << QSizeF(50, 40) << false << 0 << QSizeF(200, 287) << 4 << 5
                                           << QSizeF(40, 50);
        QTest::newRow("50x50 portrait") << QSizeF(50, 50) << false << 0 << QSizeF(200, 287) << 3 << 5
                                        << QSizeF(50, 50);
        QTest::newRow("50x50 landscape") << QSizeF(50, 50) << true << 0 << QSizeF(200, 287) << 3 << 5
                                         << QSizeF(50, 50);
        // 12 pt = 4.2333 mm under each photo: 288 / 55.233 still gives 5 rows.
        QTest::newRow("captions size 12") << QSizeF(40, 50) << false << 12 << QSizeF(200, 287) << 4 << 5
                                          << QSizeF(40, 50 + 12 * 25.4 / 72);
        // 288 / (50 + 16.93 + 1) = 4.24 rows.
        QTest::newRow("captions size 48") << QSizeF(40, 50) << false << 48 << QSizeF(200, 287) << 4 << 4
                                          << QSizeF(40, 50 + 48 * 25.4 / 72);
        // The formula gives 201 / 301 = 0 columns here. The grid must still hold one cell, and
        // that cell keeps its full size instead of being shrunk to the area.
        QTest::newRow("cell larger than the area") << QSizeF(300, 400) << false << 0 << QSizeF(200, 287) << 1 << 1
                                                   << QSizeF(300, 400);
    }
    void sizeModeGrid()
    {
        QFETCH(QSizeF, preset);
        QFETCH(bool, landscape);
        QFETCH(int, titleSize);
        QFETCH(QSizeF, area);
        QFETCH(QSizeF, cell);
        // No layout mode is set, so the test also depends on the size layout being the default.
        LayoutCanvas canvas;
        canvas.item->setCellSize(preset, false);
        canvas.item->setCellOrientation(landscape ? PrintGraphicsItem::Landscape : PrintGraphicsItem::Portrait);
        // A title size of 0 in the data means that captions stay switched off; it is never passed
        // to the item.
        if (titleSize > 0) {
            canvas.item->setTitleTextSize(titleSize);
            canvas.item->setTitleTextEnabled(true);
        }
        canvas.item->setPageLayout(printableArea(area.width(), area.height()), 72);
        QTEST(canvas.item->columnsPerPage(), "columns");
        QTEST(canvas.item->rowsPerPage(), "rows");
        // Cell sizes are in millimetres. The tolerance is there for the caption height, which is
        // no round number: 12 pt is 4.2333 mm.
        QVERIFY2(qAbs(canvas.item->cellSize().width() - cell.width()) < 1e-3 &&
                     qAbs(canvas.item->cellSize().height() - cell.height()) < 1e-3,
                 qPrintable(QStringLiteral("%1 x %2").arg(canvas.item->cellSize().width()).arg(
                     canvas.item->cellSize().height())));
    }

    void pageCountAndItemRect()
    {
        // The default 40 x 50 mm cell gives 4 x 5 = 20 photos on this page, so 21 photos are the
        // smallest number that needs a second page.
        LayoutCanvas canvas;
        canvas.item->setPageLayout(printableArea(200, 287), 72);
        QCOMPARE(canvas.item->pageCount(), 0);
        QVERIFY(canvas.item->boundingRect().isEmpty());
        // Connected after the page layout is set, so that only the loading of the photos is
        // counted. The 21 images must arrive as one change, not as one signal for each row.
        QSignalSpy changes(canvas.item, &PrintGraphicsItem::itemChanged);
        canvas.addSolid(21, Qt::green);
        QCOMPARE(canvas.item->pageCount(), 2);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(1).toInt(), int(PrintGraphicsItem::RowCountChanged));
        // Two pages of 210 x 297 mm at 72 dpi with a gap of 5 % of the page height.
        const double width = 210 / 25.4 * 72;
        // 297 mm is 841.9 pixels, rounded to 842, and the gap is 5 % of that, 42 pixels. Two pages
        // with their gaps are then 2 * (842 + 42) = 1768 pixels high.
        const double height = 297 / 25.4 * 72;
        const double gap = qRound(0.05 * qRound(height));
        const QRectF rect = changes.at(0).at(0).toRectF();
        // The tolerances of one pixel across and two down leave room for each page being rounded
        // to whole pixels.
        QVERIFY(qAbs(rect.width() - width) <= 1);
        QVERIFY(qAbs(rect.height() - 2 * (qRound(height) + gap)) <= 2);
        // The rectangle is centred on the item's origin, so positions on the pages are partly
        // negative.
        QVERIFY(qAbs(rect.center().x()) < 1e-9 && qAbs(rect.center().y()) < 1e-9);
        // The bounding rectangle has to reach at least a fifth of the gap, about 8 pixels, beyond
        // the reported rectangle on every side.
        QVERIFY(canvas.item->boundingRect().contains(rect.adjusted(-0.2 * gap, -0.2 * gap, 0.2 * gap, 0.2 * gap)));
        // With true the page height includes the gap to the next page, with false it is the page
        // alone.
        QCOMPARE(canvas.item->pagePixelSize(true).height() - canvas.item->pagePixelSize(false).height(), int(gap));
    }

    // The cells share what is left after the 1 mm spacings, cut down to a tenth of a millimetre:
    // (200.05 - 1) / 2 = 99.525 becomes 99.5, and (287 - 2) / 3 = 95. One photo a page has no
    // spacing to subtract: 287.19 becomes 287.1, where rounding to the nearest tenth would give
    // 287.2. Captions do not make these cells taller, unlike in the size layout.
    void tileAndOnePerPageCells_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("captions");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QSizeF>("cell");
        QTest::newRow("tile 2x3") << int(PrintGraphicsItem::TileLayout) << false << QSizeF(200.05, 287)
                                  << QSizeF(99.5, 95);
        QTest::newRow("tile 2x3, captions inside") << int(PrintGraphicsItem::TileLayout) << true
                                                   << QSizeF(200.05, 287) << QSizeF(99.5, 95);
        QTest::newRow("1x1") << int(PrintGraphicsItem::OneLayout) << false << QSizeF(200.07, 287.19)
                             << QSizeF(200.0, 287.1);
        QTest::newRow("1x1, captions inside") << int(PrintGraphicsItem::OneLayout) << true << QSizeF(200.07, 287.19)
                                              << QSizeF(200.0, 287.1);
    }
    void tileAndOnePerPageCells()
    {
        QFETCH(int, mode);
        QFETCH(bool, captions);
        QFETCH(QSizeF, area);
        QFETCH(QSizeF, cell);
        LayoutCanvas canvas;
        canvas.item->setLayoutMode(PrintGraphicsItem::LayoutMode(mode));
        // Set in both modes: with one photo a page the tile size must have no influence, which the
        // count of 1 at the end confirms.
        canvas.item->setTileSize(QSize(2, 3));
        canvas.item->setTitleTextEnabled(captions);
        canvas.item->setPageLayout(printableArea(area.width(), area.height()), 72);
        // The tolerance is far below the 0.025 mm that separates 99.525 from 99.5, so a cell that
        // was not cut to a tenth would fail.
        QVERIFY2(qAbs(canvas.item->cellSize().width() - cell.width()) < 1e-6 &&
                     qAbs(canvas.item->cellSize().height() - cell.height()) < 1e-6,
                 qPrintable(QStringLiteral("%1 x %2").arg(canvas.item->cellSize().width()).arg(
                     canvas.item->cellSize().height())));
        QCOMPARE(canvas.item->cellPerPage(), mode == PrintGraphicsItem::TileLayout ? 6 : 1);
    }

    void cellLargerThanTheAreaIsNotCentred()
    {
        LayoutCanvas canvas;
        canvas.item->setCellSize(QSizeF(300, 400), false);
        canvas.item->setPageLayout(printableArea(200, 287), 72);
        canvas.addSolid(1, Qt::green);
        // With a single photo its cell is the first one on the first page, so its left edge shows
        // where the grid begins.
        const QRectF cell = canvas.item->rectOfIndex(canvas.model.index(0, 0));
        const QPageLayout layout = canvas.item->pageLayout();
        // The page is 210 mm or 595 pixels wide and centred on x = 0, so it starts at -297.5. The
        // 5 mm margin adds about 14 pixels, which puts the cell near -283.5. Centring the
        // 850-pixel cell would instead move it left of the printable area.
        const QRect full = layout.fullRectPixels(72);
        const QRect paint = layout.paintRectPixels(72);
        const QRectF rect = canvas.item->boundingRect().adjusted(1, 1, -1, -1);
        // The cell starts at the printable area's corner (5 mm in) and reaches beyond it.
        QVERIFY(qAbs(cell.left() - (-full.width() / 2.0 + (paint.left() - full.left()))) < 1e-6);
        QVERIFY(cell.width() > paint.width());
        QVERIFY(qAbs(cell.width() - 300 / 25.4 * 72) < 1e-6);
        QVERIFY(rect.isValid());
    }

    // In a square box a landscape photo is turned and a portrait one is not. A square photo stays
    // upright, since turning it would gain nothing.
    void autoRotationInASquareBox_data()
    {
        QTest::addColumn<QSize>("photoSize");
        QTest::addColumn<bool>("turned");
        QTest::newRow("landscape photo") << QSize(200, 100) << true;
        QTest::newRow("portrait photo") << QSize(100, 200) << false;
        QTest::newRow("square photo") << QSize(120, 120) << false;
    }
    void autoRotationInASquareBox()
    {
        QFETCH(QSize, photoSize);
        QFETCH(bool, turned);
        // Left half red, right half blue, a green band along the top.
        QImage photo(photoSize, QImage::Format_RGB32);
        // Each QPainter is a temporary that ends with its statement, so the next one can open the
        // same image. The green band is painted last and covers the top tenth of both halves.
        photo.fill(Qt::red);
        QPainter(&photo).fillRect(photoSize.width() / 2, 0, photoSize.width() - photoSize.width() / 2,
                                  photoSize.height(), Qt::blue);
        QPainter(&photo).fillRect(0, 0, photoSize.width(), photoSize.height() / 10, Qt::green);
        LayoutCanvas canvas;
        canvas.item->setLayoutMode(PrintGraphicsItem::OneLayout);
        // Stretching makes the photo fill the box whatever its shape, so the same sample points
        // serve all three sizes, turned or not.
        canvas.item->setScaleMode(PrintGraphicsItem::StretchScale, 72);
        canvas.item->setAutoRotate(true);
        canvas.item->setPageLayout(printableArea(50.8, 50.8), 72);
        canvas.add({photo});
        // 50.8 mm at 100 dpi: a square box of 200 x 200 pixels.
        const QImage page = canvas.printed(1, 100, QSize(200, 200));
        // The band is a tenth of the photo's height, which becomes 20 of the 200 pixels after
        // stretching. A sample 5 pixels from the edge therefore lies well inside it, and the
        // samples for red and blue lie well outside.
        if (turned) {
            // A quarter turn anticlockwise: the left half below, the top band on the left.
            QVERIFY(near(page.pixel(100, 150), qRgb(255, 0, 0)));
            QVERIFY(near(page.pixel(100, 50), qRgb(0, 0, 255)));
            QVERIFY(near(page.pixel(5, 100), qRgb(0, 255, 0)));
        } else {
            QVERIFY(near(page.pixel(50, 100), qRgb(255, 0, 0)));
            QVERIFY(near(page.pixel(150, 100), qRgb(0, 0, 255)));
            QVERIFY(near(page.pixel(100, 5), qRgb(0, 255, 0)));
        }
    }

    // Two points tell the modes apart. Fill doubles the photo to 800 x 200 and shows its middle
    // 200 pixels, photo columns 150 to 250, which are all green. Fit halves it to 200 x 50 and
    // leaves 75 white rows above and below. Stretch maps x = 3 to photo column 6, which is red,
    // and x = 100 to column 200, which is green.
    void scaleModesOnAPrintedPage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRgb>("edgeMiddle");
        QTest::addColumn<QRgb>("topMiddle");
        // A 400 x 100 photo (red | green | blue thirds across) in a 200 x 200 cell.
        QTest::newRow("Fill crops the sides") << int(PrintGraphicsItem::FillScale) << qRgb(0, 255, 0)
                                              << qRgb(0, 255, 0);
        QTest::newRow("Fit leaves bands above and below") << int(PrintGraphicsItem::FitScale) << qRgb(255, 0, 0)
                                                           << qRgb(255, 255, 255);
        QTest::newRow("Stretch fills the cell") << int(PrintGraphicsItem::StretchScale) << qRgb(255, 0, 0)
                                                << qRgb(0, 255, 0);
    }
    void scaleModesOnAPrintedPage()
    {
        QFETCH(int, mode);
        QImage photo(400, 100, QImage::Format_RGB32);
        photo.fill(Qt::green);
        // The thirds are 133 + 134 + 133 = 400 pixels, so green covers columns 133 to 266.
        QPainter(&photo).fillRect(0, 0, 133, 100, Qt::red);
        QPainter(&photo).fillRect(267, 0, 133, 100, Qt::blue);
        LayoutCanvas canvas;
        canvas.item->setLayoutMode(PrintGraphicsItem::OneLayout);
        canvas.item->setScaleMode(PrintGraphicsItem::ScaleMode(mode), 72);
        canvas.item->setPageLayout(printableArea(50.8, 50.8), 72);
        canvas.add({photo});
        const QImage page = canvas.printed(1, 100, QSize(200, 200));
        QFETCH(QRgb, edgeMiddle);
        QFETCH(QRgb, topMiddle);
        // On failure the pixel is reported in hexadecimal, which shows its colour channels
        // directly.
        QVERIFY2(near(page.pixel(3, 100), edgeMiddle), qPrintable(QString::number(page.pixel(3, 100), 16)));
        QVERIFY2(near(page.pixel(100, 3), topMiddle), qPrintable(QString::number(page.pixel(100, 3), 16)));
    }

    void dpiModeDrawsAtTheScaleResolution()
    {
        // White photo of 3000 x 2000 with a dark cross two pixels wide at (1600, 1100).
        QImage photo(3000, 2000, QImage::Format_RGB32);
        photo.fill(Qt::white);
        QPainter(&photo).fillRect(1600, 0, 2, 2000, Qt::black);
        QPainter(&photo).fillRect(0, 1100, 3000, 2, Qt::black);
        LayoutCanvas canvas;
        canvas.item->setLayoutMode(PrintGraphicsItem::OneLayout);
        // 300 dpi is the resolution given to the photo. The printer's 600 dpi comes in through
        // printed(), and the 72 dpi of the page layout belongs to the preview and must not affect
        // the printed size.
        canvas.item->setScaleMode(PrintGraphicsItem::DpiScale, 300);
        canvas.item->setPageLayout(printableArea(60, 40), 72);
        canvas.add({photo});
        // 60 x 40 mm at 600 dpi.
        const QSize area(qRound(60 / 25.4 * 600), qRound(40 / 25.4 * 600));
        // At two printer pixels per photo pixel the photo measures 6000 x 4000, far more than the
        // area of 1417 x 945. Only its middle is printed, which is why the cross is located from
        // the centre.
        const QImage page = canvas.printed(1, 600, area);
        // At 600 / 300 = 2 printer pixels per photo pixel the cross lies 200 printer
        // pixels right of and below the centre, 4 pixels wide.
        const int x = qRound(area.width() / 2.0 + 2 * 100 + 2);
        // The lines start 100 photo pixels past the centre (1600 - 1500 and 1100 - 1000). That is
        // 200 printer pixels, and 2 more reach the middle of the 4-pixel line: x = 708.5 + 202,
        // rounded to 711, and y = 472.5 + 202, rounded to 675.
        const int y = qRound(area.height() / 2.0 + 2 * 100 + 2);
        // Samples 6 pixels to either side clear the line's half width of 2 with room for
        // smoothing. Each line is sampled 20 pixels from the page edge, far away from where the
        // two cross.
        QVERIFY(qGray(page.pixel(x, 20)) < 100);
        QVERIFY(qGray(page.pixel(x - 6, 20)) > 200);
        QVERIFY(qGray(page.pixel(x + 6, 20)) > 200);
        QVERIFY(qGray(page.pixel(20, y)) < 100);
        QVERIFY(qGray(page.pixel(20, y - 6)) > 200);
        QVERIFY(qGray(page.pixel(20, y + 6)) > 200);
    }

    // Each row stores one of the two modes; the 0 in the other column is the default expected for
    // the mode that was not stored. A text that is not recognised falls back to Fill or to the
    // size layout.
    void storedModeTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("layoutMode");
        QTest::addColumn<int>("scaleMode");
        QTest::newRow("ImageFull") << "Print/ScaleMode" << "ImageFull" << 0 << int(PrintGraphicsItem::FitScale);
        QTest::newRow("unknown scale") << "Print/ScaleMode" << "Zoom" << 0 << int(PrintGraphicsItem::FillScale);
        QTest::newRow("Dpi") << "Print/ScaleMode" << "Dpi" << 0 << int(PrintGraphicsItem::DpiScale);
        QTest::newRow("thumbnail") << "Print/LayoutMode" << "thumbnail" << int(PrintGraphicsItem::TileLayout) << 0;
        QTest::newRow("1x1") << "Print/LayoutMode" << "1x1" << int(PrintGraphicsItem::OneLayout) << 0;
        QTest::newRow("unknown layout") << "Print/LayoutMode" << "grid" << int(PrintGraphicsItem::SizeLayout) << 0;
    }
    void storedModeTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        // Must come before the canvas, because the item takes the stored text over when it is
        // built.
        CoConfig::setValue(key, stored);
        LayoutCanvas canvas;
        QTEST(int(canvas.item->layoutMode()), "layoutMode");
        QTEST(int(canvas.item->scaleMode()), "scaleMode");
        // Reading must not write: the text stays as it was stored, even where it was not
        // recognised.
        QCOMPARE(CoConfig::stringValue(key, QString()), stored);
    }

    void storedValuesOutsideTheBounds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("tile width 0") << "Print/ThumbnailWidth" << QVariant(0);
        QTest::newRow("tile height 25") << "Print/ThumbnailHeight" << QVariant(25);
        QTest::newRow("scale dpi 0") << "Print/ScaleDpi" << QVariant(0);
        QTest::newRow("scale dpi 9601") << "Print/ScaleDpi" << QVariant(9601);
        QTest::newRow("spacing -1") << "Print/Spacing" << QVariant(-1);
        QTest::newRow("spacing 100") << "Print/Spacing" << QVariant(100);
        QTest::newRow("caption size 0") << "Print/TitleTextSize" << QVariant(0);
        QTest::newRow("caption size 101") << "Print/TitleTextSize" << QVariant(101);
        QTest::newRow("preset width 0") << "Print/PortraitPresetWidth" << QVariant(0.0);
        QTest::newRow("preset height 1001") << "Print/PortraitPresetHeight" << QVariant(1001.0);
        QTest::newRow("custom width -3") << "Print/PortraitCustomWidth" << QVariant(-3.0);
    }
    // Only the option under test is stored badly and the others are absent, so every row can
    // expect the complete set of defaults.
    void storedValuesOutsideTheBounds()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        CoConfig::setValue(key, stored);
        // A stored cell of 0 x 0 with spacing 0 and the custom size on.
        if (key == QLatin1String("Print/PortraitCustomWidth")) {
            CoConfig::setValue(QStringLiteral("Print/PortraitCustomHeight"), 0.0);
            CoConfig::setValue(QStringLiteral("Print/PortraitSize"), QStringLiteral("custom"));
            CoConfig::setValue(QStringLiteral("Print/Spacing"), 0);
        }
        // All three layouts are run because each derives its grid from different options. The Dpi
        // scale is chosen so that the stored resolution takes part in painting too.
        for (int mode = 0; mode < 3; ++mode) {
            CoConfig::setValue(QStringLiteral("Print/LayoutMode"), QStringList({"size", "tile", "1x1"}).at(mode));
            CoConfig::setValue(QStringLiteral("Print/ScaleMode"), QStringLiteral("Dpi"));
            LayoutCanvas canvas;
            QCOMPARE(canvas.item->tileSize(), QSize(2, 2));
            QCOMPARE(canvas.item->scaleDpi(), 72);
            // Spacing 0 is a valid value that the custom width row stores itself, so the default
            // of 1 is not expected there.
            QVERIFY(canvas.item->spacing() == 1 || key == QLatin1String("Print/PortraitCustomWidth"));
            QCOMPARE(canvas.item->titleTextSize(), 12);
            QCOMPARE(canvas.item->cellPresetSize(), QSizeF(40, 50));
            QCOMPARE(canvas.item->cellCustomSize(), QSizeF(40, 50));
            canvas.item->setPageLayout(printableArea(200, 287), 72);
            canvas.addSolid(5, Qt::green, QSize(300, 200));
            // The page count depends on this number, so it has to be positive whatever was stored.
            QVERIFY(canvas.item->cellPerPage() > 0);
            QVERIFY(canvas.item->pageCount() >= 1);
            // Painting a page takes the accepted values through the whole drawing path; 200 x 287
            // mm at 72 dpi is about 567 x 813 pixels.
            const QImage page = canvas.printed(1, 72, QSize(567, 813));
            QVERIFY(!page.isNull());
        }
        // The stored value stays until that option is changed.
        QCOMPARE(CoConfig::value(key), stored);
    }

    void settersWriteTheirKeysAndRelayout()
    {
        // One setter call with the key and value it must store and the change code it must emit.
        // The codes are compared as plain numbers, so renumbering the item's enum breaks this
        // test.
        struct Case
        {
            const char *name;
            std::function<void(PrintGraphicsItem *)> set;
            QString key;
            QVariant value;
            int code; // -1: repaint only
        };
        // Two rows are less obvious. "custom flag" passes the default 40 x 50, so only the switch
        // from preset to custom changes, and that alone must store and lay out again. "scale dpi
        // raised" passes 10, which is raised to 72 before it is stored; the repeated call must
        // then be compared with the raised value, or it would count as a change again.
        const QList<Case> cases{
            {"layout mode", [](PrintGraphicsItem *i) { i->setLayoutMode(PrintGraphicsItem::OneLayout); },
             "Print/LayoutMode", QStringLiteral("1x1"), 1},
            {"custom cell", [](PrintGraphicsItem *i) { i->setCellSize(QSizeF(89, 127), true); },
             "Print/PortraitCustomWidth", 89.0, 1},
            {"preset cell", [](PrintGraphicsItem *i) { i->setCellSize(QSizeF(35, 45), false); },
             "Print/PortraitPresetHeight", 45.0, 1},
            {"custom flag", [](PrintGraphicsItem *i) { i->setCellSize(QSizeF(40, 50), true); }, "Print/PortraitSize",
             QStringLiteral("custom"), 1},
            {"orientation", [](PrintGraphicsItem *i) { i->setCellOrientation(PrintGraphicsItem::Landscape); },
             "Print/PortraitOrientation", QStringLiteral("landscape"), 1},
            {"tiles", [](PrintGraphicsItem *i) { i->setTileSize(QSize(3, 4)); }, "Print/ThumbnailHeight", 4, 1},
            {"spacing", [](PrintGraphicsItem *i) { i->setSpacing(5); }, "Print/Spacing", 5, 2},
            {"scale", [](PrintGraphicsItem *i) { i->setScaleMode(PrintGraphicsItem::StretchScale, 72); },
             "Print/ScaleMode", QStringLiteral("Stretch"), 3},
            {"scale dpi raised", [](PrintGraphicsItem *i) { i->setScaleMode(PrintGraphicsItem::DpiScale, 10); },
             "Print/ScaleDpi", 72, 3},
            {"captions", [](PrintGraphicsItem *i) { i->setTitleTextEnabled(true); }, "Print/TitleTextEnabled", true,
             4},
            {"caption size", [](PrintGraphicsItem *i) { i->setTitleTextSize(20); }, "Print/TitleTextSize", 20, 4},
            {"auto rotate", [](PrintGraphicsItem *i) { i->setAutoRotate(true); }, "Print/AutoRotate", true, -1},
            {"cell border", [](PrintGraphicsItem *i) { i->setCellBorder(true); }, "Print/CellBorder", true, -1},
            {"caption font", [](PrintGraphicsItem *i) { i->setTitleTextFont(QFont(QStringLiteral("DejaVu Serif"))); },
             "Print/TitleTextFont", QStringLiteral("DejaVu Serif"), -1},
            {"caption colour", [](PrintGraphicsItem *i) { i->setTitleTextColor(QColor(10, 20, 30, 40)); },
             "Print/TitleTextColor", uint(QColor(10, 20, 30, 40).rgba()), -1},
        };
        for (const Case &c : cases) {
            // init() runs only once for this whole function, so the settings are cleared here for
            // each case; otherwise a new canvas would start with the options of the case before.
            resetPrintSettings();
            LayoutCanvas canvas;
            canvas.item->setPageLayout(printableArea(200, 287), 72);
            // Connected after the page layout is set, so that only the setter's own signal is
            // counted.
            QSignalSpy changes(canvas.item, &PrintGraphicsItem::itemChanged);
            c.set(canvas.item);
            // Compared as text, so the type in which the settings return a value, such as a number
            // or a string, does not matter.
            QVERIFY2(CoConfig::value(c.key).toString() == c.value.toString(), c.name);
            // Setters that only repaint store their value but must not emit itemChanged, since
            // they leave the grid as it is.
            QVERIFY2(changes.count() == (c.code < 0 ? 0 : 1), c.name);
            if (c.code >= 0)
                QVERIFY2(changes.at(0).at(1).toInt() == c.code, c.name);
            // The same value again changes nothing.
            c.set(canvas.item);
            QVERIFY2(changes.count() == (c.code < 0 ? 0 : 1), c.name);
        }
        // A cell side that is not positive is ignored.
        LayoutCanvas canvas;
        canvas.item->setCellSize(QSizeF(0, 50), true);
        // The whole call is dropped, not just the bad side: the custom flag stays off as well.
        QVERIFY(!canvas.item->cellIsCustomSize());
        QCOMPARE(canvas.item->cellCustomSize(), QSizeF(40, 50));
    }

    void clicksOnPhotosCellsAndGaps()
    {
        LayoutCanvas canvas;
        canvas.item->setLayoutMode(PrintGraphicsItem::TileLayout);
        canvas.item->setPageLayout(printableArea(200, 287), 72);
        canvas.addSolid(7, Qt::green);
        // The default of 2 x 2 tiles applies, so seven photos fill the first page and three cells
        // of the second.
        QCOMPARE(canvas.item->cellPerPage(), 4);
        QCOMPARE(canvas.item->pageCount(), 2);
        QModelIndex index;
        const QRectF fifth = canvas.item->rectOfIndex(canvas.model.index(4, 0));
        QVERIFY(canvas.click(fifth.center(), &index));
        QCOMPARE(index.row(), 4);
        // The empty fourth cell of the second page: below the sixth photo's cell, right of the seventh.
        const QRectF seventh = canvas.item->rectOfIndex(canvas.model.index(6, 0));
        const QRectF sixth = canvas.item->rectOfIndex(canvas.model.index(5, 0));
        // The second page holds rows 4 and 5 on top and row 6 at the lower left. The sixth photo's
        // x combined with the seventh's y therefore gives the centre of the cell left empty.
        QVERIFY(!canvas.click(QPointF(sixth.center().x(), seventh.center().y()), &index));
        QVERIFY(!index.isValid());
        // The model has rows 0 to 6, so asking for row 7 yields an invalid index, and that must
        // give a null rectangle.
        QVERIFY(canvas.item->rectOfIndex(canvas.model.index(7, 0)).isNull());
        // The gap between the two pages.
        const QRectF third = canvas.item->rectOfIndex(canvas.model.index(2, 0));
        // The difference of the two page heights is the gap, about 42 pixels. The sum goes from
        // the top of the bounding rectangle past 0.3 of a gap and one page height; 3 pixels more
        // stay within the gap. The x of the third photo is one where photos do lie, so only the
        // height can make the click miss.
        const double pageBottom = canvas.item->boundingRect().top() + 0.3 * (canvas.item->pagePixelSize(true).height() -
                                                                             canvas.item->pagePixelSize(false).height()) +
                                  canvas.item->pagePixelSize(false).height();
        QVERIFY(!canvas.click(QPointF(third.center().x(), pageBottom + 3), &index));
        QVERIFY(!index.isValid());
        // Without a selection model nothing is handled.
        canvas.item->setSelectionModel(nullptr);
        // This is the same point that was accepted at the start, so only the missing selection
        // model can cause the refusal.
        QVERIFY(!canvas.click(fifth.center(), &index));
    }

    void printedPagesCarryNoDecorations()
    {
        LayoutCanvas canvas;
        canvas.item->setLayoutMode(PrintGraphicsItem::TileLayout);
        canvas.item->setScaleMode(PrintGraphicsItem::StretchScale, 72);
        QPrinter printer(QPrinter::HighResolution);
        const QString pdf = mDir + QStringLiteral("/layout.pdf");
        // The printer is set up before its page layout is read, so that the item is laid out for
        // the page the job will really use.
        setUpPdfPrinter(printer, pdf);
        canvas.item->setPageLayout(printer.pageLayout(), 72);
        canvas.addSolid(7, QColor(0, 160, 0));
        // The selection and the hover state give the preview something extra to draw on the fifth
        // photo, which is the first one on the second page.
        canvas.selection.select(canvas.model.index(4, 0), QItemSelectionModel::Select);
        canvas.item->enterEvent();
        PrintDialog dialog;
        // Runs the job through the dialog and not through printed(), so the complete path from the
        // item to the PDF file is covered.
        QVERIFY(dialog.exec(&printer, canvas.item));
        const QList<QImage> pages = renderPdf(pdf, 72);
        QCOMPARE(pages.size(), 2);
        const QImage &second = pages.at(1);
        const QRect paint = printer.pageLayout().paintRectPixels(72);
        // Spacing 1 mm at 72 dpi is under 3 pixels: the cells' inner points.
        const auto at = [&](double fx, double fy) {
            return second.pixel(int(paint.left() + fx * paint.width()), int(paint.top() + fy * paint.height()));
        };
        QVERIFY(near(at(0.25, 0.25), qRgb(0, 160, 0)));
        QVERIFY(near(at(0.75, 0.25), qRgb(0, 160, 0)));
        QVERIFY(near(at(0.25, 0.75), qRgb(0, 160, 0)));
        // The empty cell, its number and outline, and the corner marks stay white.
        QVERIFY(near(at(0.75, 0.75), qRgb(255, 255, 255)));
        // This point lies about 2 pixels below the middle of the page, at the top edge of the
        // empty cell, where an outline would run.
        QVERIFY(near(at(0.75 + 0.5 / paint.width(), 0.5 + 2.0 / paint.height()), qRgb(255, 255, 255)));
        // Two pixels outside the corner of the printable area, first above and then to the left,
        // where corner marks would be drawn.
        QVERIFY(near(second.pixel(paint.left(), paint.top() - 2), qRgb(255, 255, 255)));
        QVERIFY(near(second.pixel(paint.left() - 2, paint.top()), qRgb(255, 255, 255)));
        // The selected photo's cell edge is its own colour.
        QVERIFY(near(at(0.01, 0.02), qRgb(0, 160, 0)));
    }

    void theJobPrintsTheCopyTakenAtItsStart()
    {
        LayoutCanvas canvas;
        canvas.item->setLayoutMode(PrintGraphicsItem::OneLayout);
        canvas.item->setScaleMode(PrintGraphicsItem::StretchScale, 72);
        canvas.item->setPageLayout(printableArea(50.8, 50.8), 72);
        canvas.addSolid(2, Qt::red);
        // Takes the copy, so it must come before the changes below. Resolution and rectangle are
        // the same as those later passed by printed().
        canvas.item->preparePrint(100, QRect(0, 0, 200, 200));
        // A quick filter finishing and a removal while the job runs.
        canvas.model.setData(canvas.model.index(0, 0), solid(QSize(40, 30), Qt::blue),
                             PrintListModel::FilteredImageRole);
        canvas.model.removeRows(1, 1);
        canvas.item->setLayoutMode(PrintGraphicsItem::TileLayout);
        // Page 1 must still be red although its photo is now blue, and page 2 must still exist
        // although its row is gone and the layout has changed.
        QVERIFY(near(canvas.printed(1, 100, QSize(200, 200)).pixel(100, 100), qRgb(255, 0, 0)));
        QVERIFY(near(canvas.printed(2, 100, QSize(200, 200)).pixel(100, 100), qRgb(255, 0, 0)));
        // Ends the use of the copy; from here on, pages are painted from the list as it is now,
        // which is one blue photo.
        canvas.item->printFinished();
        // Needed for the last sample: with 2 x 2 tiles the centre pixel would fall into the
        // spacing between the cells and not on the photo.
        canvas.item->setLayoutMode(PrintGraphicsItem::OneLayout);
        QVERIFY(near(canvas.printed(1, 100, QSize(200, 200)).pixel(100, 100), qRgb(0, 0, 255)));
    }

    // The frames of a GIF print one a page in order, also from the copy a job takes
    // when the rows are gone meanwhile.
    void gifFramesPrintAsTheirPages()
    {
        const QString gif = CombineFixture::writeGif(mDir, QStringLiteral("pages.gif"), 3, QSize(60, 40));
        LayoutCanvas canvas;
        canvas.item->setLayoutMode(PrintGraphicsItem::OneLayout);
        canvas.item->setScaleMode(PrintGraphicsItem::StretchScale, 72);
        canvas.item->setPageLayout(printableArea(50.8, 50.8), 72);
        // One file gives three rows, one for each frame, and the return value counts rows, not
        // files.
        QCOMPARE(canvas.model.loadFiles({gif}, -1, nullptr, nullptr), 3);
        QCOMPARE(canvas.item->pageCount(), 3);
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        // The copy has to be taken before the rows are removed; afterwards the list is empty and
        // has no pages of its own.
        canvas.item->preparePrint(100, QRect(0, 0, 200, 200));
        canvas.model.removeRows(0, 3);
        for (int page = 1; page <= 3; ++page) {
            // Each frame is a single colour, so the centre pixel is enough to show which frame was
            // printed on the page.
            const QRgb printed = canvas.printed(page, 100, QSize(200, 200)).pixel(100, 100);
            QVERIFY2(near(printed, colours[page - 1]), qPrintable(QString::number(printed, 16)));
        }
        canvas.item->printFinished();
    }

    void captionsArePrintedUnderThePhoto()
    {
        LayoutCanvas canvas;
        canvas.item->setLayoutMode(PrintGraphicsItem::OneLayout);
        canvas.item->setScaleMode(PrintGraphicsItem::StretchScale, 72);
        canvas.item->setTitleTextEnabled(true);
        // 36 pt is 36 / 72 = 0.5 inch, or 50 pixels at 100 dpi. With one photo a page the caption
        // is taken out of the cell, which leaves 200 x 150 pixels for the photo.
        canvas.item->setTitleTextSize(36); // half an inch
        canvas.item->setTitleTextColor(Qt::black);
        canvas.item->setPageLayout(printableArea(50.8, 50.8), 72);
        canvas.add({solid(QSize(40, 40), Qt::green)});
        // Set after loading, to replace whatever caption the row has with wide letters that put
        // plenty of dark pixels into the band.
        canvas.model.setData(canvas.model.index(0, 0), QStringLiteral("MMMM"), PrintListModel::CaptionRole);
        const QImage page = canvas.printed(1, 100, QSize(200, 200));
        // The photo fills the cell above the 50-pixel caption band.
        QVERIFY(near(page.pixel(100, 75), qRgb(0, 255, 0)));
        // Counts dark pixels instead of testing fixed positions, because the exact shape and place
        // of the letters depend on the installed fonts. Pure green has a grey value of 127, so a
        // stray row of the photo would not be counted as text.
        int dark = 0;
        for (int y = 150; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                dark += qGray(page.pixel(x, y)) < 80;
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
        // Just above the band, rounding may leave either the photo or bare paper, so both are
        // accepted; text reaching up to this point is not.
        QVERIFY(near(page.pixel(100, 148), qRgb(255, 255, 255)) || near(page.pixel(100, 148), qRgb(0, 255, 0)));
    }
};

// The moc file is included below because a class with Q_OBJECT that is declared in a .cpp file
// needs its generated code in the same file, after the class.
LV_TEST_CLASS(TstPrintLayout)
#include "tst_printlayout.moc"
