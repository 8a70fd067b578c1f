// The layout of the Combine picture (cells and output size for each type and size
// rule, margins, spacing, titles), the settings it keeps, its rendering (crops,
// rounding, titles cut at their cell, frames only on screen), hit tests and the
// cache of scaled pictures.
#include "CombineItemFixture.h"

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

// Lets a QVariant hold a mouse button: pressesHitRowsAndTitles reads the button back from the
// spy's recorded arguments with value<Qt::MouseButton>().
Q_DECLARE_METATYPE(Qt::MouseButton)

using namespace CombineFixture;

namespace {

// True at alpha 0 alone, so a pixel that antialiasing covers only faintly counts as painted.
bool transparentAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

// Converting to ARGB32 first gives straight, not premultiplied, colours whatever format the
// picture has, so they compare with plain QColor values. The whole picture is converted on each
// call, which is affordable at the small sizes used here.
QColor colorAt(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

// Each channel may differ by at most 39 and alpha is not compared: a red of 216 still matches 255,
// one of 215 does not. The slack lets scaled or blended pixels still match the colour they came
// from.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// The point is given in output pixels, counted from the picture's top left. The item is centred on
// its origin, so boundingRect().topLeft() is added to get there. The event goes straight to
// mouseEvent() without a view or scene delivering it, and hit receives what the item answers.
void press(CombineCanvas &canvas, const QPointF &outputPoint, Qt::MouseButton button, bool *hit)
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setScenePos(canvas.item->boundingRect().topLeft() + outputPoint);
    event.setButton(button);
    *hit = canvas.item->mouseEvent(&event);
}

} // namespace

// Each test builds its own CombineCanvas, sets the item up through its setters, adds pictures to
// the model and then reads the cells, the output size, the signals or rendered pixels. The
// expected numbers rest on the item's defaults (vertical, custom size 500, two columns, no margin
// or spacing, title size 16) wherever a test does not set them.
class TstCombineLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A QSignalSpy can only record an argument whose type is registered under its name, so this
    // has to come before the first spy on itemClicked.
    void initTestCase() { qRegisterMetaType<Qt::MouseButton>("Qt::MouseButton"); }
    // Qt Test calls this before each test and each data row. The setters write to the stored
    // settings, and a new canvas starts from those, so values left by one test would otherwise
    // shift the next one's layout.
    void init() { resetCombineSettings(); }

    // With the defaults a photo is scaled to the custom width of 500: 1000 x 750 becomes 500 x
    // 375. Adding it must lay out once and emit one itemChanged that carries the new rectangle and
    // the reason.
    void verticalCustomWidth()
    {
        CombineCanvas canvas;
        QSignalSpy changes(canvas.item, &CombineGraphicsItem::itemChanged);
        canvas.add({photo(QSize(1000, 750))});
        QCOMPARE(canvas.cell(0), QRect(0, 0, 500, 375));
        // The item is centred on the origin in whole pixels: half of 375 is cut to 187, so the top
        // is -187 and not -187.5.
        QCOMPARE(canvas.item->boundingRect(), QRectF(-250, -187, 500, 375));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toRect(), QRect(-250, -187, 500, 375));
        QCOMPARE(changes.first().at(1).toInt(), int(CombineGraphicsItem::RowCountChanged));
    }

    // At original size the widest photo sets the column, and narrower ones are centred in it: the
    // second starts at 5 + (400 - 200) / 2 = 105. Its top is margin, first photo and spacing, 5 +
    // 300 + 10 = 315. The output is 400 + 2 * 5 wide and 315 + 100 + 5 high.
    void verticalOriginalWithMarginAndSpacing()
    {
        CombineCanvas canvas;
        canvas.item->setSizeType(CombineGraphicsItem::OriginalSize);
        canvas.item->setMargin(5);
        canvas.item->setSpacing(10);
        canvas.add({photo(QSize(400, 300)), photo(QSize(200, 100))});
        QCOMPARE(canvas.cell(0), QRect(5, 5, 400, 300));
        QCOMPARE(canvas.cell(1), QRect(105, 315, 200, 100));
        QCOMPARE(canvas.output(), QSize(410, 420));
    }

    // Types are 0 vertical and 1 horizontal; size rules are 0 custom, 1 original and 2 the first
    // photo's. In the custom row both photos get the default height of 500: 1000 x 750 becomes 666
    // wide (666.67 cut down) and 300 x 600 becomes 250, which gives 916 together.
    void horizontalAndFirstSizes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("sizeType");
        QTest::addColumn<QRect>("second");
        QTest::addColumn<QSize>("output");
        // 1000 x 750 and 300 x 600.
        QTest::newRow("horizontal custom") << 1 << 0 << QRect(666, 0, 250, 500) << QSize(916, 500);
        // The first photo keeps its size and the second takes its height of 750: 300 * 750 / 600 =
        // 375 wide, so the output is 1000 + 375.
        QTest::newRow("horizontal first") << 1 << 2 << QRect(1000, 0, 375, 750) << QSize(1375, 750);
        // Nothing is scaled; the shorter photo is centred in the 750 high row, at (750 - 600) / 2
        // = 75.
        QTest::newRow("horizontal original") << 1 << 1 << QRect(1000, 75, 300, 600) << QSize(1300, 750);
        // Here the first photo's width of 1000 is shared: the second grows to 600 * 1000 / 300 =
        // 2000 high, below the first one's 750.
        QTest::newRow("vertical first") << 0 << 2 << QRect(0, 750, 1000, 2000) << QSize(1000, 2750);
    }

    void horizontalAndFirstSizes()
    {
        QFETCH(int, type);
        QFETCH(int, sizeType);
        QFETCH(QRect, second);
        QFETCH(QSize, output);
        CombineCanvas canvas;
        canvas.item->setCombineType(type);
        canvas.item->setSizeType(sizeType);
        canvas.add({photo(QSize(1000, 750)), photo(QSize(300, 600))});
        QCOMPARE(canvas.cell(1), second);
        QCOMPARE(canvas.output(), output);
    }

    // Tiles are 100 x 100. Five photos in two columns need three rows, the last one half empty.
    // With fewer photos than columns the grid is only as wide as the photos it has, so 3 in 4
    // columns is 300 wide and not 400.
    void checkerGrid_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSize>("output");
        QTest::newRow("5 in 2 columns") << 5 << 2 << QSize(200, 300);
        QTest::newRow("3 in 4 columns") << 3 << 4 << QSize(300, 100);
        QTest::newRow("4 in 30 columns") << 4 << 30 << QSize(400, 100);
    }

    void checkerGrid()
    {
        QFETCH(int, photos);
        QFETCH(int, columns);
        QFETCH(QSize, output);
        CombineCanvas canvas;
        canvas.item->setCombineType(CombineGraphicsItem::Checker);
        canvas.item->setCheckerSize(QSize(100, 100));
        canvas.item->setColumnCount(columns);
        QList<QImage> images;
        // The photos are 200 x 150, unlike the tile, so an output in steps of 100 shows that the
        // tile size and not the photo sets the grid.
        for (int i = 0; i < photos; ++i)
            images << photo(QSize(200, 150));
        canvas.add(images);
        QCOMPARE(canvas.output(), output);
        // Tiles fill row by row over the columns really used. For the fifth photo in two columns,
        // index 4 gives column 4 % 2 = 0 and row 4 / 2 = 2, so it sits at (0, 200).
        QCOMPARE(canvas.cell(photos - 1).topLeft(),
                 QPoint(((photos - 1) % qMin(columns, photos)) * 100, ((photos - 1) / qMin(columns, photos)) * 100));
    }

    // At original size every tile is as wide as the widest photo and as high as the highest, here
    // 300 x 200. The first photo is centred down its tile, at (200 - 100) / 2 = 50. The second
    // tile starts at 300 + 4 = 304, and its photo another (300 - 100) / 2 = 100 further in.
    void checkerOriginalCentresEachPhoto()
    {
        CombineCanvas canvas;
        canvas.item->setCombineType(CombineGraphicsItem::Checker);
        canvas.item->setSizeType(CombineGraphicsItem::OriginalSize);
        canvas.item->setSpacing(4);
        canvas.add({photo(QSize(300, 100)), photo(QSize(100, 200))});
        QCOMPARE(canvas.cell(0), QRect(0, 50, 300, 100));
        QCOMPARE(canvas.cell(1), QRect(304 + 100, 0, 100, 200));
        QCOMPARE(canvas.output(), QSize(604, 200));
    }

    void checkerCustomCropsTheMiddle()
    {
        CombineCanvas canvas;
        canvas.item->setCombineType(CombineGraphicsItem::Checker);
        canvas.item->setCheckerSize(QSize(300, 300));
        // Red 0..99, green 100..299, blue 300..399: the middle 300 x 300 starts at 50.
        canvas.add({photo(QSize(400, 300))});
        // Output column x shows source column x + 50, so 20, 70, 240 and 280 show 70, 120, 290 and
        // 330. The probes at 70 and 240 tell a crop from a squeeze: a photo squeezed from 400 to
        // 300 would show its columns 93 and 320 there, red and blue instead of green.
        const QImage out = canvas.item->renderImage();
        QCOMPARE(out.size(), QSize(300, 300));
        QVERIFY(near(colorAt(out, 20, 150), Qt::red));
        QVERIFY(near(colorAt(out, 70, 150), QColor(0, 160, 0)));
        QVERIFY(near(colorAt(out, 240, 150), QColor(0, 160, 0)));
        QVERIFY(near(colorAt(out, 280, 150), Qt::blue));
    }

    // A strip is as high as the title size, 16 by default. Three stacked photos add 3 * 16 = 48, a
    // row of photos adds 16 once, and three photos in two columns make two grid rows that add 32.
    void titlesAddTheirStrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("without");
        QTest::addColumn<QSize>("with");
        // Three 100 x 100 photos, custom sizes 100, two columns.
        QTest::newRow("vertical: per photo") << 0 << QSize(100, 300) << QSize(100, 348);
        QTest::newRow("horizontal: once") << 1 << QSize(300, 100) << QSize(300, 116);
        QTest::newRow("checker: per grid row") << 2 << QSize(200, 200) << QSize(200, 232);
    }

    void titlesAddTheirStrip()
    {
        QFETCH(int, type);
        QFETCH(QSize, without);
        QFETCH(QSize, with);
        CombineCanvas canvas;
        canvas.item->setCombineType(type);
        // The sizes for all three types are set, though each type uses only its own, so that one
        // body serves every row.
        canvas.item->setVerticalWidth(100);
        canvas.item->setHorizontalHeight(100);
        canvas.item->setCheckerSize(QSize(100, 100));
        canvas.add({photo(QSize(100, 100)), photo(QSize(100, 100)), photo(QSize(100, 100))});
        QCOMPARE(canvas.output(), without);
        QSignalSpy changes(canvas.item, &CombineGraphicsItem::itemChanged);
        // The titles are turned on after the photos are in, so the same canvas is measured before
        // and after, and the spy sees only what this switch causes.
        canvas.item->setTitleTextEnabled(true);
        QCOMPARE(canvas.output(), with);
        QCOMPARE(changes.last().at(1).toInt(), int(CombineGraphicsItem::TitleChanged));
    }

    // A setter given the value already in force must neither emit itemChanged nor write a setting.
    // The values here repeat the defaults, so a changed default has to be changed here too.
    void equalValuesChangeNothing()
    {
        CombineCanvas canvas;
        canvas.add({photo(QSize(100, 100))});
        QSignalSpy changes(canvas.item, &CombineGraphicsItem::itemChanged);
        canvas.item->setCombineType(CombineGraphicsItem::Vertical);
        canvas.item->setColumnCount(2);
        canvas.item->setSizeType(CombineGraphicsItem::CustomSize);
        canvas.item->setVerticalWidth(500);
        canvas.item->setCheckerSize(QSize(500, 500));
        canvas.item->setMargin(0);
        canvas.item->setSpacing(0);
        canvas.item->setTitleTextEnabled(false);
        canvas.item->setTitleTextSize(16);
        canvas.item->setRound(0);
        canvas.item->setBackgroundBrush(CoBrush(Qt::white, QString(), 255));
        QCOMPARE(changes.count(), 0);
        // Nothing may have been stored for these keys, as storing a default would pin it in the
        // user's settings. The open path is the one key that may hold a value.
        for (const QString &key : combineKeys())
            QVERIFY2(!CoConfig::value(key).isValid() || key == QLatin1String("Common/OpenPath"), qPrintable(key));

        // The size is first raised to its minimum of 1 and then compared and stored, so the second
        // 0 equals the 1 in force and emits nothing.
        canvas.item->setTitleTextSize(0);
        QCOMPARE(canvas.item->titleTextSize(), 1);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Combine/TitleTextSize"), 0), 1);
        QCOMPARE(changes.count(), 1);
        canvas.item->setTitleTextSize(0);
        QCOMPARE(changes.count(), 1);

        // From here the stored form is checked: the type as a lower case word, a size as
        // "width,height" and a colour as its ARGB number. QColor(10, 20, 30, 40) has alpha 40 and
        // is stored as 0x280A141E, so the transparency is kept.
        canvas.item->setCombineType(CombineGraphicsItem::Checker);
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Combine/CombineType"), QString()), QStringLiteral("checker"));
        canvas.item->setCheckerSize(QSize(320, 240));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Combine/CheckerSize"), QString()), QStringLiteral("320,240"));
        canvas.item->setTitleTextColor(QColor(10, 20, 30, 40));
        QCOMPARE(CoConfig::uintValue(QStringLiteral("Combine/TitleTextColor"), 0), QColor(10, 20, 30, 40).rgba());
    }

    // A settings file can hold anything, so values are bounded when they are read as well as when
    // they are set. Each row stores one raw value and names what the getter has to return for it.
    void settingsAreReadWithinTheirBounds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("no columns") << "Combine/ColumnCount" << QVariant(0) << QVariant(1);
        QTest::newRow("too many columns") << "Combine/ColumnCount" << QVariant(400) << QVariant(30);
        QTest::newRow("tiny width") << "Combine/VerticalWidth" << QVariant(3) << QVariant(24);
        QTest::newRow("huge height") << "Combine/HorizontalHeight" << QVariant(1 << 30) << QVariant(2048);
        // The two parts are bounded separately: text that is no number ends at the lower bound of
        // 24, and 99999 at the upper bound of 2048.
        QTest::newRow("tile text") << "Combine/CheckerSize" << QVariant("abc,99999") << QVariant(QSize(24, 2048));
        // Without a second part the text is no size at all, and the default of 500 x 500 is used
        // whole, without keeping the 300.
        QTest::newRow("tile one part") << "Combine/CheckerSize" << QVariant("300") << QVariant(QSize(500, 500));
        QTest::newRow("negative margin") << "Combine/Margin" << QVariant(-5) << QVariant(0);
        QTest::newRow("huge spacing") << "Combine/Spacing" << QVariant(100000) << QVariant(100);
        QTest::newRow("round") << "Combine/Round" << QVariant(900) << QVariant(100);
        QTest::newRow("title size") << "Combine/TitleTextSize" << QVariant(5000) << QVariant(100);
        QTest::newRow("zero title size") << "Combine/TitleTextSize" << QVariant(0) << QVariant(1);
        // Names are matched with their case: "Checker" is not the stored word "checker", so the
        // type falls back to 0, vertical. The next row shows a name that is known.
        QTest::newRow("type in capitals") << "Combine/CombineType" << QVariant("Checker") << QVariant(0);
        QTest::newRow("size type") << "Combine/SizeType" << QVariant("first") << QVariant(2);
    }

    void settingsAreReadWithinTheirBounds()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, read);
        // Written straight to the settings before the canvas exists, so no setter has bounded the
        // value and the bounds seen are those of reading.
        CoConfig::setValue(key, stored);
        CombineCanvas canvas;
        // All the getters are gathered under their keys and the data row picks one. A new row
        // needs its key here too, or the lookup yields an invalid QVariant and the comparison
        // fails.
        const QHash<QString, QVariant> values{
            {"Combine/ColumnCount", canvas.item->columnCount()},
            {"Combine/VerticalWidth", canvas.item->verticalWidth()},
            {"Combine/HorizontalHeight", canvas.item->horizontalHeight()},
            {"Combine/CheckerSize", canvas.item->checkerSize()},
            {"Combine/Margin", canvas.item->margin()},
            {"Combine/Spacing", canvas.item->spacing()},
            {"Combine/Round", canvas.item->round()},
            {"Combine/TitleTextSize", canvas.item->titleTextSize()},
            {"Combine/CombineType", canvas.item->combineType()},
            {"Combine/SizeType", canvas.item->sizeType()},
        };
        QCOMPARE(values.value(key), read);
        // The grid lays out with what was read.
        canvas.item->setCombineType(CombineGraphicsItem::Checker);
        canvas.add({photo(QSize(50, 50)), photo(QSize(50, 50))});
        QVERIFY(canvas.output().width() > 0);
    }

    // Sums of widths must not wrap around. When the output no longer fits in an int, the item
    // reports a null rectangle and renders a null image; once the rows fit again, it lays out as
    // usual.
    void outputBeyondAnIntLaysNothingOut()
    {
        CombineCanvas canvas;
        canvas.item->setCombineType(CombineGraphicsItem::Horizontal);
        canvas.item->setSizeType(CombineGraphicsItem::OriginalSize);
        canvas.add({photo(QSize(10, 10))});
        QCOMPARE(canvas.output(), QSize(10, 10));
        // Eight rows 2^28 wide (one shared one-bit picture) sum to 2^31 pixels.
        CombineListItem wide;
        // At one bit a pixel this row takes 32 MB, where 32-bit pixels would take a gigabyte. The
        // eight rows share the one buffer, since copies of a QImage share their data until one is
        // written to.
        wide.image = QImage(1 << 28, 1, QImage::Format_Mono);
        QVERIFY(!wide.image.isNull());
        QList<QPair<QImage, QString>> small;
        for (int i = 0; i < 7; ++i)
            small << qMakePair(photo(QSize(4, 4)), QStringLiteral("s.png"));
        // Seven small pictures join the one already there to make eight rows, which the loop below
        // then overwrites.
        canvas.model.loadImages(small, -1, nullptr, nullptr);
        QSignalSpy changes(canvas.item, &CombineGraphicsItem::itemChanged);
        for (int row = 0; row < 8; ++row)
            canvas.model.setData(canvas.model.index(row, 0), QVariant::fromValue(wide), CombineListModel::ItemRole);
        // Writing an item emits no itemChanged, so a changed setting is needed to have the new
        // widths laid out. The count of 1 shows that this was the only signal.
        canvas.item->setSpacing(1);
        QCOMPARE(changes.count(), 1);
        QVERIFY(changes.last().at(0).toRect().isNull());
        QVERIFY(canvas.item->renderImage().isNull());
        // Seven fit in an int.
        canvas.model.removeRows(7, 1);
        // Seven widths of 268435456 and six gaps of 1 make 1879048198, below the int limit of
        // 2147483647. Removing the row is enough to have it laid out again.
        QCOMPARE(canvas.output(), QSize(7 * (1 << 28) + 6, 1));
    }

    // Two limits apply: no side above 32767, and no more than 2147483647 bytes at four bytes a
    // pixel. The proportions are kept: 40000 x 1000 becomes 32767 x 819. In the last row the side
    // limit alone would leave 32767 x 24575, over 3 GB, so the byte limit decides.
    void outputSizeFitsWhatQtHolds_data()
    {
        QTest::addColumn<QSize>("layout");
        QTest::addColumn<QSize>("written");
        QTest::newRow("small") << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("side cap") << QSize(40000, 1000) << QSize(32767, 819);
        QTest::newRow("byte cap") << QSize(30000, 30000) << QSize(23170, 23170);
        QTest::newRow("both") << QSize(40000, 30000) << QSize(26755, 20066);
    }

    void outputSizeFitsWhatQtHolds()
    {
        QFETCH(QSize, layout);
        QFETCH(QSize, written);
        const QSize out = CombineGraphicsItem::outputSize(layout);
        QCOMPARE(out, written);
        // The product is taken in 64 bits, as a size that breaks the limit would overflow an int
        // and could pass as a small number.
        QVERIFY(qint64(out.width()) * out.height() * 4 <= 2147483647);
    }

    void roundedCornersAreTransparent()
    {
        CombineCanvas canvas;
        // With a background of alpha 0, whatever the photo does not cover stays transparent.
        canvas.item->setBackgroundBrush(CoBrush(Qt::white, QString(), 0));
        canvas.item->setVerticalWidth(200);
        canvas.add({photo(QSize(200, 200))});
        QImage out = canvas.item->renderImage();
        QVERIFY(!transparentAt(out, 0, 0));
        // A radius of 100 turns the 200 x 200 photo into a circle around (100, 100). The point
        // (25, 25) is about 106 away from the centre and must be clear; (100, 2) and (2, 100) are
        // 98 away and must still be covered.
        canvas.item->setRound(100);
        out = canvas.item->renderImage();
        for (const QPoint &corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 199), QPoint(199, 199), QPoint(25, 25)})
            QVERIFY2(transparentAt(out, corner.x(), corner.y()), qPrintable(QString::number(corner.x())));
        QVERIFY(!transparentAt(out, 100, 100));
        QVERIFY(!transparentAt(out, 100, 2));
        QVERIFY(!transparentAt(out, 2, 100));
    }

    // The output is 100 + 60 + 100 wide and 100 + 30 high. The gap of 60 and the empty second
    // title leave everything right of x = 99 free in the strip, so any ink there has run out of
    // the first cell.
    void wideTitleIsCutAtItsCell()
    {
        CombineCanvas canvas;
        canvas.item->setBackgroundBrush(CoBrush(Qt::white, QString(), 0));
        canvas.item->setCombineType(CombineGraphicsItem::Horizontal);
        canvas.item->setHorizontalHeight(100);
        canvas.item->setSpacing(60);
        canvas.item->setTitleTextEnabled(true);
        canvas.item->setTitleTextSize(30);
        canvas.add({photo(QSize(100, 100)), photo(QSize(100, 100))});
        canvas.model.setData(canvas.model.index(0, 0), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW"),
                             CombineListModel::TitleRole);
        canvas.model.setData(canvas.model.index(1, 0), QString(), CombineListModel::TitleRole);
        const QImage out = canvas.item->renderImage();
        QCOMPARE(out.size(), QSize(260, 130));
        // The transparent background makes every painted pixel in the strip title ink. The inside
        // count has to be well above zero, or the test would pass with no title drawn at all.
        int inside = 0, outside = 0;
        for (int y = 100; y < 130; ++y) {
            for (int x = 0; x < 100; ++x)
                inside += !transparentAt(out, x, y);
            for (int x = 100; x < 260; ++x)
                outside += !transparentAt(out, x, y);
        }
        QVERIFY(inside > 200);
        QCOMPARE(outside, 0);
        // The text is drawn at its full size, not shrunk into the cell: it fills the
        // strip to both edges.
        bool left = false, right = false;
        // Two columns are looked at on each side, as a single one may happen to hold no ink.
        for (int y = 100; y < 130; ++y) {
            left = left || !transparentAt(out, 0, y) || !transparentAt(out, 1, y);
            right = right || !transparentAt(out, 98, y) || !transparentAt(out, 99, y);
        }
        QVERIFY(left && right);
    }

    void selectionFramesOnlyOnScreen()
    {
        CombineCanvas canvas;
        canvas.item->setVerticalWidth(100);
        // White photos, so that the frame's colour cannot come from the picture itself.
        canvas.add({photo(QSize(100, 100), Qt::white), photo(QSize(100, 100), Qt::white)});
        canvas.selection.select(canvas.model.index(1, 0), QItemSelectionModel::Select);
        const QImage screen = canvas.paintOnScreen();
        const QImage saved = canvas.item->renderImage();
        const QColor frame(0, 204, 255);
        // Row 1 starts at 100; its frame's inner half covers 3 pixels.
        QCOMPARE(colorAt(screen, 50, 101), frame);
        QCOMPARE(colorAt(screen, 50, 197), frame);
        // Row 0 is not selected, so it has no frame even on screen.
        QVERIFY(colorAt(screen, 50, 1) != frame);
        QVERIFY(colorAt(saved, 50, 101) != frame);
        QCOMPARE(colorAt(saved, 50, 101), QColor(Qt::white));
    }

    // With a margin of 10 and titles of 16, row 0's photo covers y 10 to 109 and its title 110 to
    // 125; row 1 starts at 126. A press on a title counts as one on its row.
    void pressesHitRowsAndTitles()
    {
        CombineCanvas canvas;
        canvas.item->setVerticalWidth(100);
        canvas.item->setMargin(10);
        canvas.item->setTitleTextEnabled(true);
        canvas.add({photo(QSize(100, 100)), photo(QSize(100, 100))});
        QSignalSpy clicks(canvas.item, &CombineGraphicsItem::itemClicked);
        bool hit = false;
        press(canvas, QPointF(50, 50), Qt::LeftButton, &hit);
        QVERIFY(hit);
        QCOMPARE(clicks.last().at(0).toModelIndex().row(), 0);
        // Row 0's title strip: 110 .. 125.
        press(canvas, QPointF(50, 120), Qt::RightButton, &hit);
        QVERIFY(hit);
        QCOMPARE(clicks.last().at(0).toModelIndex().row(), 0);
        QCOMPARE(clicks.last().at(1).value<Qt::MouseButton>(), Qt::RightButton);
        press(canvas, QPointF(50, 130), Qt::LeftButton, &hit);
        QVERIFY(hit);
        QCOMPARE(clicks.last().at(0).toModelIndex().row(), 1);
        // x = 4 lies in the margin. The click is still emitted, with an invalid index, while the
        // item answers that nothing was hit.
        press(canvas, QPointF(4, 50), Qt::LeftButton, &hit);
        QVERIFY(!hit);
        QVERIFY(!clicks.last().at(0).toModelIndex().isValid());
        // The middle button must not emit a click at all, unlike a left press beside the pictures.
        const int count = clicks.count();
        press(canvas, QPointF(50, 50), Qt::MiddleButton, &hit);
        QVERIFY(!hit);
        QCOMPARE(clicks.count(), count);
        // A row's rectangle is its photo and its title together, 100 + 16 = 116 high, and starts
        // below all of row 0 at 10 + 116 = 126.
        QCOMPARE(canvas.item->rectOfIndex(canvas.model.index(1, 0)),
                 QRectF(canvas.item->boundingRect().left() + 10, canvas.item->boundingRect().top() + 126, 100, 116));
        QCOMPARE(canvas.item->titleRectOfIndex(canvas.model.index(0, 0)),
                 QRectF(canvas.item->boundingRect().left() + 10, canvas.item->boundingRect().top() + 109, 100, 16));
    }

    // Either a setting of the item or a change in the model's order can cause the new layout; both
    // must drop the cached pictures.
    void cacheIsRebuiltAfterARelayout_data()
    {
        QTest::addColumn<bool>("columns");
        QTest::newRow("column count") << true;
        QTest::newRow("order") << false;
    }

    void cacheIsRebuiltAfterARelayout()
    {
        QFETCH(bool, columns);
        CombineCanvas canvas;
        canvas.item->setCombineType(CombineGraphicsItem::Checker);
        canvas.item->setCheckerSize(QSize(100, 100));
        canvas.add({photo(QSize(400, 300)), photo(QSize(300, 400)), photo(QSize(500, 500))});
        const auto cacheSize = [&](int row) {
            return canvas.model.data(canvas.model.index(row, 0), CombineListModel::CacheSizeRole).toSize();
        };
        // Painting fills the cache with each photo scaled for its tile and records the tile size
        // it was made for.
        canvas.paintOnScreen();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(cacheSize(row), QSize(100, 100));
        // The cached picture is a scaled one and not the 400 wide source.
        QVERIFY(canvas.model.item(0)->cacheImage.width() < 400);
        if (columns)
            canvas.item->setColumnCount(3);
        else
            canvas.model.moveRows(2, 2, 0);
        // An invalid size marks a row's cache as out of date. All rows are dropped, also those
        // whose tile kept its size, and the next paint makes them anew.
        for (int row = 0; row < 3; ++row)
            QVERIFY(!cacheSize(row).isValid());
        canvas.paintOnScreen();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(cacheSize(row), QSize(100, 100));
    }
};

LV_TEST_CLASS(TstCombineLayout)
#include "tst_combinelayout.moc"
