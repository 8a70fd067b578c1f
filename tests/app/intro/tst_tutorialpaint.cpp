// Content definitions and the painting of one frame: the shown size, defines,
// tiling, repeated drawings, regions, spots and offsets, read back from pixels.
#include "IntroFixture.h"

#include "CoResource.h"
#include "TutorialContentItemNormal.h"

#include <QPainter>

namespace {
QVariantMap el(const QString &name, const QVariantMap &moreTutorialpaint = {})
{
    QVariantMap map = moreTutorialpaint;
    map.insert(QStringLiteral("name"), name);
    return map;
}

// Takes a variant because "images" comes in two forms, a list of drawings or a single string.
QVariantMap frameOf(const QVariant &images)
{
    return {{QStringLiteral("images"), images}};
}

// One item with the given frames, painted into a white canvas.
class Stage
{
public:
    // The default of 800,400 is shown at exactly 600 x 300, which keeps the arithmetic in the
    // cases free of rounding.
    explicit Stage(const QVariantList &frames, const QVariantMap &defines = {},
                   const QString &contentSize = QStringLiteral("800,400"))
    {
        QVariantMap definition{{"frames", frames}, {"defines", defines}};
        // An empty size leaves the key out altogether, which is how the default picture size is
        // reached.
        if (!contentSize.isEmpty())
            definition.insert(QStringLiteral("contentSize"), contentSize);
        item.setContent(definition, 0);
    }

    QImage paint(int index, const QPoint &offset = QPoint())
    {
        // Larger than the default item of 608 x 421, so that drawing beyond the picture's right
        // edge would land on the canvas and be noticed.
        QImage canvas(720, 460, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setClipRect(canvas.rect());
        item.paintFrame(&painter, index, offset);
        return canvas;
    }

    // A design point of the picture where the item draws it: design pixels are
    // shown at three quarters, centred on the shown picture.
    QPoint shown(const QPointF &design) const
    {
        // Design points include the picture's origin (4, 65), so a drawing at position (0, 0)
        // covers design pixels from there on. With 800 x 400 the integer centres are (303, 214)
        // shown and (403, 264) in design; the design point (54, 85) maps to 303 - 261.75 and 214 -
        // 134.25, that is (41, 80).
        const QSize s = item.contentSize();
        const QSize d(qRound(s.width() / 0.75), qRound(s.height() / 0.75));
        const QPointF cs = QRect(QPoint(4, 65), s).center();
        const QPointF cd = QRect(QPoint(4, 65), d).center();
        return (cs + (design - cd) * 0.75).toPoint();
    }
    QColor at(const QImage &canvas, const QPointF &design) const { return canvas.pixelColor(shown(design)); }

    TutorialContentItemNormal item;
};
} // namespace

class TstTutorialPaint : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mFolder;

    bool image(const QString &name, const QSize &size, const QColor &colour)
    {
        return IntroFixture::writeImage(mFolder, name + ".png", size, colour);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mFolder = LvTest::newTempDir(mHolder);
        IntroFixture::useFolder(mFolder);
        QVERIFY(image("red100", QSize(100, 40), Qt::red));
        QVERIFY(image("green50", QSize(50, 60), Qt::green));
        QVERIFY(image("blue30", QSize(30, 30), Qt::blue));
        // A file whose name really starts with "#", to show what a string does when no define
        // matches it.
        QVERIFY(image("#nodefine", QSize(40, 40), Qt::magenta));
        QVERIFY(image("spot", QSize(20, 20), Qt::darkCyan));
        // The same picture at double density: 20 x 20 pixels that stand for the 10 x 10 of the
        // plain file.
        QVERIFY(image("dense@2x", QSize(20, 20), Qt::darkRed));
        QVERIFY(image("dense", QSize(10, 10), Qt::darkRed));
        // Ten red rows over thirty blue ones.
        QImage rows(100, 40, QImage::Format_ARGB32);
        // The red band marks the top of the image, so a region's source rows can be told from the
        // colour.
        rows.fill(Qt::blue);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 100; ++x)
                rows.setPixelColor(x, y, Qt::red);
        QVERIFY(rows.save(mFolder + "/rows.png"));
    }

    void contentSize_data()
    {
        QTest::addColumn<QString>("contentSize");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("design");
        QTest::newRow("none") << QString() << QSize(586, 228) << QSize(781, 304);
        // A size needs two numbers; with one the default is used, as if the key were missing.
        QTest::newRow("one number") << "800" << QSize(586, 228) << QSize(781, 304);
        QTest::newRow("800,400") << "800,400" << QSize(600, 300) << QSize(800, 400);
        // 781 x 0.75 = 585.75 is cut to 585, and the design width is worked out again from that:
        // 585 / 0.75 = 780. Asking for the default size by number thus gives a picture one pixel
        // narrower than the default.
        QTest::newRow("781,304") << "781,304" << QSize(585, 228) << QSize(780, 304);
        // A width that is not a number counts as 0, while the height beside it is still used.
        QTest::newRow("unreadable width") << "wide,400" << QSize(0, 300) << QSize(0, 400);
        // The design width is capped at 8192, which is shown as 6144.
        QTest::newRow("beyond any picture") << "99999999,400" << QSize(6144, 300) << QSize(8192, 400);
    }
    void contentSize()
    {
        QFETCH(QString, contentSize);
        QFETCH(QSize, shown);
        QFETCH(QSize, design);
        // A right- and bottom-aligned image meets the design rectangle's corner.
        Stage stage({frameOf(QVariantList{el("blue30", {{"halign", "right"}, {"valign", "bottom"}})})}, {},
                    contentSize);
        QCOMPARE(stage.item.contentSize(), shown);
        // The margins do not depend on the size: 4 on the left and right, 65 above and 56 below.
        QCOMPARE(stage.item.rect(), QRect(0, 0, shown.width() + 8, shown.height() + 121));
        // The pixel check needs a picture wide enough for the 30 pixel image and narrow enough for
        // the canvas, which rules out the widths 0 and 8192.
        if (design.width() >= 30 && design.width() < 900) {
            const QImage canvas = stage.paint(0);
            const QPointF corner(design.width() + 4, design.height() + 65);
            QCOMPARE(stage.at(canvas, corner - QPointF(3, 3)), QColor(Qt::blue));
            // 34 pixels from the corner is 4 beyond the image's left edge, so this also pins its
            // width.
            QCOMPARE(stage.at(canvas, corner - QPointF(34, 15)), QColor(Qt::white));
        }
    }

    void defines_data()
    {
        QTest::addColumn<QVariant>("images");
        QTest::addColumn<QVariant>("resolved");
        const QVariantMap defines{{"two", QVariantList{el("red100"), el("blue30")}},
                                  {"a", QVariantList{el("y"), el("#b")}},
                                  {"b", QVariantList{el("z")}}};
        // A string that names a define is replaced by the whole list.
        QTest::newRow("string names a define")
            << QVariant("#two") << QVariant(QVariantList{el("red100"), el("blue30")});
        QTest::newRow("string without a define") << QVariant("#nodefine") << QVariant("#nodefine");
        // "#a" becomes its two entries, but the "#b" among them stays as it is: the result of an
        // expansion is not expanded again. The last entry has a position and no name, and is
        // dropped.
        QTest::newRow("array, one level, nameless dropped")
            << QVariant(QVariantList{el("#a"), el("x"), QVariantMap{{"pos", QVariantList{1, 2}}}})
            << QVariant(QVariantList{el("y"), el("#b"), el("x")});
        // Within an array an unknown define disappears, unlike a plain string, which is kept.
        QTest::newRow("array with a missing define")
            << QVariant(QVariantList{el("#nothing"), el("x")}) << QVariant(QVariantList{el("x")});
    }
    void defines()
    {
        QFETCH(QVariant, images);
        QFETCH(QVariant, resolved);
        const QVariantMap defines{{"two", QVariantList{el("red100"), el("blue30")}},
                                  {"a", QVariantList{el("y"), el("#b")}},
                                  {"b", QVariantList{el("z")}}};
        const QList<QVariant> frames =
            TutorialContentItem::parseDefines({frameOf(images), QVariant(42)}, defines);
        // A frame that is not an object still counts, as an empty one.
        QCOMPARE(frames.size(), 2);
        // Keeping the place matters because gotoframe and the frame index count positions in this
        // list.
        QCOMPARE(frames.at(1).toMap(), QVariantMap());
        QCOMPARE(frames.at(0).toMap().value("images"), resolved);
    }

    void definesPainted()
    {
        const QVariantMap defines{{"two", QVariantList{el("red100"), el("blue30", {{"pos", QVariantList{200, 0}}})}}};
        Stage stage({frameOf("#two"), frameOf("#nodefine"), frameOf(QVariantList{el("#two")})}, defines);
        QCOMPARE(stage.item.frames().size(), 3);
        // Frame 0 names the define as a string and frame 2 from within an array; both have to
        // paint the same two images.
        for (int index : {0, 2}) {
            const QImage canvas = stage.paint(index);
            QCOMPARE(stage.at(canvas, {54, 85}), QColor(Qt::red));
            QCOMPARE(stage.at(canvas, {219, 80}), QColor(Qt::blue));
        }
        // The whole string, "#" included, names an image.
        QCOMPARE(stage.at(stage.paint(1), {24, 85}), QColor(Qt::magenta));
        // Outside the list: nothing.
        QCOMPARE(stage.paint(3), stage.paint(-1));
        QCOMPARE(stage.at(stage.paint(3), {54, 85}), QColor(Qt::white));
    }

    void tileCursor()
    {
        const QVariantMap h{{"tile", "horizontal"}, {"tile-spacing", 10}};
        const QVariantMap v{{"tile", "vertical"}, {"tile-spacing", 10}};
        // The next tile starts at the end of the last one plus the spacing: 4 + 100 + 10 = 114,
        // then 114 + 50 + 10 = 174. The cursor starts over for every frame.
        Stage stage({frameOf(QVariantList{el("red100", h), el("green50", h), el("blue30", h)}),
                     frameOf(QVariantList{el("red100", v), el("green50", v), el("blue30", v)}),
                     // Aligned right, it does not read the cursor but still moves it.
                     frameOf(QVariantList{el("red100", {{"tile", "horizontal"}, {"tile-spacing", 10}, {"halign", "right"}}),
                                          el("blue30", h)}),
                     // A missing image neither draws nor moves the cursor.
                     frameOf(QVariantList{el("missing", h), el("blue30", h)})});
        QImage canvas = stage.paint(0);
        QCOMPARE(stage.at(canvas, {54, 85}), QColor(Qt::red));     // x 4..104
        QCOMPARE(stage.at(canvas, {109, 70}), QColor(Qt::white));  // the gap
        QCOMPARE(stage.at(canvas, {139, 100}), QColor(Qt::green)); // x 114..164
        QCOMPARE(stage.at(canvas, {189, 80}), QColor(Qt::blue));   // x 174..204
        QCOMPARE(stage.at(canvas, {210, 80}), QColor(Qt::white));
        canvas = stage.paint(1);
        QCOMPARE(stage.at(canvas, {20, 85}), QColor(Qt::red));   // y 65..105
        QCOMPARE(stage.at(canvas, {20, 110}), QColor(Qt::white));
        QCOMPARE(stage.at(canvas, {20, 145}), QColor(Qt::green)); // y 115..175
        QCOMPARE(stage.at(canvas, {20, 200}), QColor(Qt::blue));  // y 185..215
        canvas = stage.paint(2);
        QCOMPARE(stage.at(canvas, {800 + 4 - 50, 70}), QColor(Qt::red));
        // The left edge stays empty, yet blue starts at 114: the right-aligned image has moved the
        // cursor by its own width and spacing.
        QCOMPARE(stage.at(canvas, {54, 70}), QColor(Qt::white));
        QCOMPARE(stage.at(canvas, {129, 80}), QColor(Qt::blue)); // x 114..144
        canvas = stage.paint(3);
        QCOMPARE(stage.at(canvas, {19, 80}), QColor(Qt::blue));
    }

    void alignment()
    {
        Stage stage({frameOf(QVariantList{el("blue30", {{"halign", "center"}, {"valign", "middle"}}),
                                          el("green50", {{"valign", "top"}}),
                                          el("dense", {{"halign", "right"}})})});
        // Design 800 x 400: centred at x 389..419, y 250..280.
        QImage canvas = stage.paint(0);
        // (800 - 30) / 2 = 385 and (400 - 30) / 2 = 185 from the origin (4, 65) give the corner
        // (389, 250).
        QCOMPARE(stage.at(canvas, {404, 265}), QColor(Qt::blue));
        QCOMPARE(stage.at(canvas, {385, 265}), QColor(Qt::white));
        // Any other alignment value means left or top.
        QCOMPARE(stage.at(canvas, {29, 95}), QColor(Qt::green));
        QCOMPARE(stage.at(canvas, {799, 70}), QColor(Qt::darkRed));
        // A dense image is aligned by its drawn size: 10 design pixels, not 20.
        IntroFixture::useFolder(mFolder);
        // Scale factor and high density use are global settings, so they are put back at the end
        // of the case; later cases expect a scale of 1.
        CoResource::setScaleFactorForTesting(2.0);
        CoResource::setHdpiUsage(true);
        canvas = stage.paint(0);
        QCOMPARE(stage.at(canvas, {799, 70}), QColor(Qt::darkRed));
        // At 20 design pixels the image would begin at x 784 and cover this point; at 10 it begins
        // at 794.
        QCOMPARE(stage.at(canvas, {789, 70}), QColor(Qt::white));
        CoResource::setHdpiUsage(false);
        CoResource::setScaleFactorForTesting(1.0);
        IntroFixture::useFolder(mFolder);
    }

    void positionsAndRegions()
    {
        // Positions are read in pairs, and one image is drawn per pair. The fifth number has no
        // partner and draws nothing, neither at x 200 nor at y 200.
        Stage stage({frameOf(QVariantList{el("blue30", {{"pos", QVariantList{0, 0, 100, 0, 200}}})}),
                     frameOf(QVariantList{el("rows", {{"region", QVariantList{0, 0, -1, -1}}})}),
                     frameOf(QVariantList{el("rows", {{"region", QVariantList{0, 0, -1, 10}}})}),
                     frameOf(QVariantList{el("rows", {{"region", QVariantList{50, 10, 20, 30}}, {"pos", QVariantList{10, 0}}})}),
                     frameOf("blue30")});
        QImage canvas = stage.paint(0);
        QCOMPARE(stage.at(canvas, {19, 80}), QColor(Qt::blue));
        QCOMPARE(stage.at(canvas, {119, 80}), QColor(Qt::blue));
        QCOMPARE(stage.at(canvas, {219, 80}), QColor(Qt::white));
        QCOMPARE(stage.at(canvas, {19, 280}), QColor(Qt::white));
        canvas = stage.paint(1);
        QCOMPARE(stage.at(canvas, {54, 69}), QColor(Qt::red));
        QCOMPARE(stage.at(canvas, {54, 90}), QColor(Qt::blue));
        canvas = stage.paint(2);
        QCOMPARE(stage.at(canvas, {54, 69}), QColor(Qt::red));
        // x 100 is still red, so a width of -1 kept the full 100 pixels although the height was
        // cut to 10.
        QCOMPARE(stage.at(canvas, {100, 69}), QColor(Qt::red));
        QCOMPARE(stage.at(canvas, {54, 90}), QColor(Qt::white));
        // A part of the image at its own size where the drawing point is.
        canvas = stage.paint(3);
        // The region starts at source row 10, under the red band, so what is drawn is blue
        // throughout. It covers x 14 to 34 and y 65 to 95; the two probes after this one lie just
        // outside.
        QCOMPARE(stage.at(canvas, {24, 85}), QColor(Qt::blue));
        QCOMPARE(stage.at(canvas, {40, 85}), QColor(Qt::white));
        QCOMPARE(stage.at(canvas, {24, 100}), QColor(Qt::white));
        // A string draws the image at the origin.
        QCOMPARE(stage.at(stage.paint(4), {19, 80}), QColor(Qt::blue));
    }

    void spotsAndOffsets()
    {
        // Spots differ from drawings in that a pair gives the centre and not the corner. The odd
        // number at the end is ignored.
        const QVariantMap spots{{"name", "spot"}, {"pos", QVariantList{50, 40, 300, 100, 7}}};
        const QVariantMap denseSpots{{"name", "dense"}, {"pos", QVariantList{50, 40}}};
        Stage stage({QVariantMap{{"images", QVariantList{el("red100")}}, {"spots", spots}},
                     QVariantMap{{"spots", denseSpots}},
                     QVariantMap{{"spots", QVariantMap{{"name", "spot"}, {"pos", QVariantList{50}}}}}});
        // 20 x 20 centred on (50, 40) from the picture's origin: 40..60, 30..50.
        QImage canvas = stage.paint(0);
        QCOMPARE(stage.at(canvas, {4 + 50, 65 + 40}), QColor(Qt::darkCyan));
        QCOMPARE(stage.at(canvas, {4 + 42, 65 + 32}), QColor(Qt::darkCyan));
        // Left of the spot the red image of the same frame shows, so spots are painted over the
        // images and cover no more than their own size.
        QCOMPARE(stage.at(canvas, {4 + 38, 65 + 30}), QColor(Qt::red));
        QCOMPARE(stage.at(canvas, {4 + 300, 65 + 100}), QColor(Qt::darkCyan));
        // A single coordinate makes no pair, so this frame stays empty.
        QCOMPARE(stage.at(stage.paint(2), {4 + 50, 65 + 10}), QColor(Qt::white));

        // A dense spot is centred by its drawn size: 10 x 10 at 45..55, 35..45.
        IntroFixture::useFolder(mFolder);
        CoResource::setScaleFactorForTesting(2.0);
        CoResource::setHdpiUsage(true);
        canvas = stage.paint(1);
        QCOMPARE(stage.at(canvas, {4 + 46, 65 + 36}), QColor(Qt::darkRed));
        QCOMPARE(stage.at(canvas, {4 + 54, 65 + 44}), QColor(Qt::darkRed));
        // 43 and 57 would be covered if the spot were 20 wide, from 40 to 60. White here means
        // that the drawn size of 10 was used.
        QCOMPARE(stage.at(canvas, {4 + 43, 65 + 40}), QColor(Qt::white));
        QCOMPARE(stage.at(canvas, {4 + 57, 65 + 40}), QColor(Qt::white));
        CoResource::setHdpiUsage(false);
        CoResource::setScaleFactorForTesting(1.0);
        IntroFixture::useFolder(mFolder);

        // Shifted by the design width, the frame lies right of the picture: clipped away.
        const QImage blank = Stage({}).paint(0);
        QCOMPARE(stage.paint(0, QPoint(800, 0)), blank);
        // Shifted half-way, what passes the picture's right edge is cut off.
        canvas = stage.paint(0, QPoint(740, 0));
        // The offset is in design pixels. Red now covers x 744 to 844 while the picture ends at
        // 804, so this point, 764, is still inside.
        QCOMPARE(stage.at(canvas, {4 + 740 + 20, 85}), QColor(Qt::red));
        // Canvas x 606 is just past the shown picture, which ends at 604; without the cut red
        // would reach about 634.
        QCOMPARE(canvas.pixelColor(4 + 600 + 2, stage.shown({0, 85}).y()), QColor(Qt::white));
        // A painter clipped elsewhere gets nothing.
        QImage clipped(720, 460, QImage::Format_ARGB32);
        clipped.fill(Qt::white);
        {
            QPainter painter(&clipped);
            // The clip is the empty corner above and left of the picture and shares no pixel with
            // it. The frame has to respect the painter's own clip as well as the picture's edges.
            painter.setClipRect(QRect(0, 0, 4, 65));
            stage.item.paintFrame(&painter, 0, QPoint());
        }
        QCOMPARE(clipped, blank);
    }
};

// The moc output for this class comes last, once the class is fully defined.
LV_TEST_CLASS(TstTutorialPaint)
#include "tst_tutorialpaint.moc"
