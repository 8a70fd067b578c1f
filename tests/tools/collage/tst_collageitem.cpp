// The collage canvas item: the settings it starts from and the bounds it puts on
// stored values, margin and spacing units, which setters write and signal, how
// dropped files spread over the regions, quarter turns in quick succession,
// restoring a bad state, and clones.
#include "CollageTabFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace CollageTabFixture;

// The tests use the graphics item alone, without a canvas widget around it. Each one builds its
// own item after init() has cleared the collage settings, so an item starts from defaults or from
// the values the test has just stored. The data rows depend on this too, since Qt Test runs init()
// before every row.
class TstCollageItem : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Set once in initTestCase and shared by all rows; the picture files written here carry the
    // row's tag in their names, so the rows do not overwrite each other's files.
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }
    void init() { resetCollageSettings(); }

    void freshSettingsGiveTheDefaults()
    {
        CollageGraphicsItem item;
        QCOMPARE(item.templateSize(), QSize(800, 800));
        // The canvas is centred on the origin: 800 x 800 runs from -400 to 400 on both axes.
        QCOMPARE(item.boundingRect(), QRectF(-400, -400, 800, 800));
        QCOMPARE(item.margin(QStringLiteral("%")), 0);
        QCOMPARE(item.marginUnit(), QStringLiteral("%"));
        QCOMPARE(item.spacing(QStringLiteral("%")), 25);
        QCOMPARE(item.spacingUnit(), QStringLiteral("%"));
        QCOMPARE(item.innerRound(), 0);
        QCOMPARE(item.backgroundBrush().color(), QColor(Qt::white));
        QVERIFY(item.emptyPatternEnabled());
    }

    // Two kinds of bounds: a width or height out of range falls back to the default of 800, while
    // rounding and percentages are cut to the nearest end of their range.
    void storedValuesAreBounded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("width 0") << "Collage/Width" << QVariant(0) << "width" << QVariant(800);
        // The bound belongs to the range: 20000 is kept as it stands, 20001 gives the default and
        // not 20000.
        QTest::newRow("width above the bound") << "Collage/Width" << QVariant(20001) << "width" << QVariant(800);
        QTest::newRow("width at the bound") << "Collage/Width" << QVariant(20000) << "width" << QVariant(20000);
        QTest::newRow("negative height") << "Collage/Height" << QVariant(-5) << "height" << QVariant(800);
        QTest::newRow("rounding above") << "Collage/InnerRound" << QVariant(150) << "round" << QVariant(100);
        QTest::newRow("rounding below") << "Collage/InnerRound" << QVariant(-300) << "round" << QVariant(-100);
        // Units are matched with their case, so capitals count as unknown and read as percent.
        QTest::newRow("unit in capitals") << "Collage/MarginUnit" << QVariant("PX") << "marginUnit" << QVariant("%");
        QTest::newRow("unknown unit") << "Collage/SpacingUnit" << QVariant("mm") << "spacingUnit" << QVariant("%");
        QTest::newRow("percent above 100") << "Collage/Margin" << QVariant(500) << "margin%" << QVariant(100);
        QTest::newRow("negative spacing") << "Collage/Spacing" << QVariant(-3) << "spacing%" << QVariant(0);
    }

    void storedValuesAreBounded()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, what);
        QFETCH(QVariant, expected);
        // The value has to be stored before the item is built: the item works from values of its
        // own and does not follow later changes to the settings.
        CoConfig::setValue(key, stored);
        CollageGraphicsItem item;
        QVariant actual;
        if (what == QLatin1String("width"))
            actual = item.templateSize().width();
        else if (what == QLatin1String("height"))
            actual = item.templateSize().height();
        else if (what == QLatin1String("round"))
            actual = item.innerRound();
        else if (what == QLatin1String("marginUnit"))
            actual = item.marginUnit();
        else if (what == QLatin1String("spacingUnit"))
            actual = item.spacingUnit();
        else if (what == QLatin1String("margin%"))
            actual = item.margin(QStringLiteral("%"));
        else if (what == QLatin1String("spacing%"))
            actual = item.spacing(QStringLiteral("%"));
        // The getters give int or QString, so both sides are compared as text. A name in "what"
        // that matches no branch leaves the variant invalid, which reads as an empty string and
        // fails the row.
        QCOMPARE(actual.toString(), expected.toString());
    }

    // A stored pixel margin is cut to the maximum for the canvas size, so 90 comes back as 40. The
    // setter treats such a value differently, as the next test shows.
    void storedPixelMarginIsBoundedByTheSize()
    {
        // 5 % of 800 is 40 pixels.
        CoConfig::setValue(QStringLiteral("Collage/Margin"), 90);
        CoConfig::setValue(QStringLiteral("Collage/MarginUnit"), QStringLiteral("px"));
        CollageGraphicsItem item;
        QCOMPARE(item.margin(QStringLiteral("px")), 40);
    }

    // A percentage is a share of the largest pixel margin and not of the canvas: with a maximum of
    // 40 pixels, 10 px reads as 25 % and 50 % reads as 20 px.
    void unitsConvertThroughThePixelMaximum()
    {
        CollageGraphicsItem item;
        QCOMPARE(item.maxMargin(QStringLiteral("px")), 40);
        item.setMargin(10, QStringLiteral("px"));
        QCOMPARE(item.margin(QStringLiteral("%")), 25);
        item.setMargin(50, QStringLiteral("%"));
        QCOMPARE(item.margin(QStringLiteral("px")), 20);
        // A pixel value above the maximum is kept when it comes through the setter; the conversion
        // alone is bounded. 60 of 40 pixels would be 150 % and reads as 100.
        item.setMargin(60, QStringLiteral("px"));
        QCOMPARE(item.margin(QStringLiteral("px")), 60);
        QCOMPARE(item.margin(QStringLiteral("%")), 100);
        // Spacing has the same 40-pixel maximum, and 3 of 40 is 7.5 %.
        item.setSpacing(3, QStringLiteral("px"));
        // 7.5 rounds up.
        QCOMPARE(item.spacing(QStringLiteral("%")), 8);
    }

    // A setter that is given the value it already holds neither writes the setting nor signals.
    // The counts add up through the test, so each step relies on those before it.
    void repeatedValuesWriteAndSignalOnce()
    {
        CollageGraphicsItem item;
        QSignalSpy changed(&item, &CollageGraphicsItem::changed);
        QSignalSpy sized(&item, &CollageGraphicsItem::sizeChanged);
        item.setMargin(5, QStringLiteral("%"));
        QCOMPARE(CoConfig::intValue(QStringLiteral("Collage/Margin"), -1), 5);
        // Changed behind the item's back, the setting shows whether the next call writes: a write
        // would turn 77 back into 5.
        CoConfig::setValue(QStringLiteral("Collage/Margin"), 77);
        item.setMargin(5, QStringLiteral("%"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Collage/Margin"), -1), 77);
        // The same number in another unit is a change, so this call signals and stores the unit.
        item.setMargin(5, QStringLiteral("px"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Collage/MarginUnit"), QString()), QStringLiteral("px"));
        item.setInnerRound(30);
        item.setInnerRound(30);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(sized.count(), 0);

        // A new size is reported by sizeChanged alone: changed stays at the three signals counted
        // so far.
        item.setTemplateSize(QSize(1200, 900));
        QCOMPARE(sized.count(), 1);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Collage/Width"), 0), 1200);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Collage/Height"), 0), 900);
        QCOMPARE(item.boundingRect(), QRectF(-600, -450, 1200, 900));
    }

    // With an index, the first photo goes to that region even when it is filled, and the others go
    // to empty regions after it, wrapping round at the end. With -1 the empty regions are used
    // from the first on. Files left over are dropped.
    void filesSpreadOverTheRegions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("filled");   // regions holding a photo first (colour 5)
        QTest::addColumn<int>("files");           // files of colours 0, 1, ...
        QTest::addColumn<int>("unreadable");      // position of a file that is not an image, or -1
        QTest::addColumn<QList<int>>("expected"); // colour per region, -1 empty
        // File 0 takes region 2, region 3 is passed over as filled, and files 1 and 2 go on at
        // regions 0 and 1.
        QTest::newRow("on region 2, region 3 filled") << 2 << QList<int>{3} << 3 << -1 << QList<int>{1, 2, 0, 5};
        QTest::newRow("five at -1, three empty") << -1 << QList<int>{3} << 5 << -1 << QList<int>{0, 1, 2, 5};
        // A file that gives no photo keeps no region: the next file takes it.
        QTest::newRow("unreadable in the middle") << -1 << QList<int>{} << 3 << 1 << QList<int>{0, 2, -1, -1};
        // File 0 gives no photo, so file 1 inherits the right to replace the photo in region 1.
        QTest::newRow("unreadable dropped on a filled region") << 1 << QList<int>{0, 1} << 2 << 0
                                                               << QList<int>{5, 1, -1, -1};
        QTest::newRow("on a filled region replaces") << 1 << QList<int>{0, 1} << 2 << -1 << QList<int>{5, 0, 1, -1};
        QTest::newRow("wraps round from the last") << 3 << QList<int>{} << 3 << -1 << QList<int>{1, 2, -1, 0};
        // Without a target region no photo is replaced, so nothing loads and no signal is
        // expected.
        QTest::newRow("every region filled") << -1 << QList<int>{0, 1, 2, 3} << 2 << -1 << QList<int>{5, 5, 5, 5};
    }

    void filesSpreadOverTheRegions()
    {
        QFETCH(int, index);
        QFETCH(QList<int>, filled);
        QFETCH(int, files);
        QFETCH(int, unreadable);
        QFETCH(QList<int>, expected);
        CollageGraphicsItem item;
        auto four = fourSquares();
        QVERIFY(four);
        item.setTemplate(four.get(), false);
        QCOMPARE(item.regionCount(), 4);
        // Colour 5 marks the photos that were there before. The files have colours 0 to 4 at most,
        // so a 5 in the result is a region left alone.
        for (int region : filled)
            item.loadRegionImage(region, solidPhoto(photoColor(5)));
        QList<QString> paths;
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("%1-%2.png").arg(QTest::currentDataTag()).arg(i);
            if (i == unreadable) {
                const QString path = mDir + QLatin1Char('/') + name;
                // The name still ends in .png, so the file can be told from a picture by its
                // content alone.
                LvTest::writeFile(path, "not a picture");
                paths << path;
            } else {
                paths << writeSolidPhoto(mDir, name, photoColor(i));
            }
        }
        // Attached after the regions were filled, so that the signals of that preparation are not
        // counted.
        QSignalSpy images(&item, &CollageGraphicsItem::imageChanged);
        item.loadRegionImages(index, paths);
        QCOMPARE(photoIndexes(item), expected);
        // One signal covers the whole batch however many photos it placed, and a batch that placed
        // none sends none.
        const bool nothingLoaded = expected == QList<int>{5, 5, 5, 5};
        QCOMPARE(images.count(), nothingLoaded ? 0 : 1);
    }

    void singleImageGoesToTheFirstEmptyRegion()
    {
        CollageGraphicsItem item;
        auto four = fourSquares();
        item.setTemplate(four.get(), false);
        item.loadRegionImage(0, solidPhoto(photoColor(5)));
        // Region 0 is taken, so -1 resolves to region 1. The null image after it must not use up
        // region 2.
        item.loadRegionImage(-1, solidPhoto(photoColor(1)));
        item.loadRegionImage(-1, QImage());
        QCOMPARE(photoIndexes(item), (QList<int>{5, 1, -1, -1}));
    }

    // A turn asked for while another is running ends the running one at once and then starts its
    // own. Two columns are used because a quarter turn of them shows in the shape of a region,
    // which it would not with four squares.
    void aSecondTurnCompletesTheFirstAtOnce()
    {
        CollageGraphicsItem item;
        auto columns = twoColumnsTemplate();
        QVERIFY(columns);
        item.setTemplateSize(QSize(800, 600));
        item.setTemplate(columns.get(), false);
        // The region is looked up anew at each call, so that no pointer into the layout is held
        // across a turn.
        auto wide = [&] {
            const QRectF r = item.collageTemplate()->regionAt(0)->path().boundingRect();
            return r.width() > r.height();
        };
        QVERIFY(!wide());
        QSignalSpy enter(&item, &CollageGraphicsItem::requestEnterFastMode);
        QSignalSpy leave(&item, &CollageGraphicsItem::requestLeaveFastMode);
        item.rotateTemplate(1);
        QVERIFY(item.isAnimating());
        // The layout keeps its columns while the turn is animated; it changes when the turn ends.
        QVERIFY(!wide());
        item.rotateTemplate(1);
        // The first quarter turn is done: the columns lie as rows.
        QVERIFY(wide());
        // The first turn has entered and left fast mode, the second has entered it and is still
        // running.
        QCOMPARE(enter.count(), 2);
        QCOMPARE(leave.count(), 1);
        QVERIFY(LvTest::waitFor([&] { return !item.isAnimating(); }, 3000));
        QVERIFY(!wide());
        QCOMPARE(leave.count(), 2);
        // The transform must be back at identity once the layout itself carries the turn, or the
        // canvas would appear turned twice.
        QVERIFY(item.transform().isIdentity());
    }

    // Restoring is all or nothing: a state of the wrong type and a map whose nodes are a number
    // are both refused with false, no signal and the photos in place.
    void anInvalidStateKeepsPhotosAndLayout()
    {
        CollageGraphicsItem item;
        auto four = fourSquares();
        item.setTemplate(four.get(), false);
        item.loadRegionImage(2, solidPhoto(photoColor(3)));
        const QVariant good = item.collageTemplate()->saveTemplate();
        QSignalSpy templates(&item, &CollageGraphicsItem::templateChanged);
        QVERIFY(!item.restoreTemplateState(QVariant(QStringLiteral("not a state"))));
        QVERIFY(!item.restoreTemplateState(QVariantMap{{QStringLiteral("nodes"), 12}}));
        QCOMPARE(templates.count(), 0);
        QCOMPARE(item.regionCount(), 4);
        QCOMPARE(photoIndexes(item), (QList<int>{-1, -1, 3, -1}));
        QVERIFY(item.restoreTemplateState(good));
        QCOMPARE(templates.count(), 1);
        QCOMPARE(item.regionCount(), 4);
    }

    // The second argument of setTemplate decides whether the photos move to the new regions, in
    // region order.
    void aNewTemplateCarriesThePhotosOver()
    {
        CollageGraphicsItem item;
        auto four = fourSquares();
        auto two = twoColumnsTemplate();
        item.setTemplate(four.get(), false);
        for (int i = 0; i < 3; ++i)
            item.loadRegionImage(i, solidPhoto(photoColor(i)));
        item.setTemplate(two.get(), true);
        QCOMPARE(photoIndexes(item), (QList<int>{0, 1}));
        // The settings stay the item's, not the design's.
        QCOMPARE(item.collageTemplate()->size(), QSize(800, 800));
        // The two-region design had no place for the third photo. The item has kept it, so it
        // shows again as soon as there are regions enough.
        item.setTemplate(four.get(), true);
        QCOMPARE(photoIndexes(item), (QList<int>{0, 1, 2, -1}));
        item.setTemplate(two.get(), false);
        QCOMPARE(photoIndexes(item), (QList<int>{-1, -1}));
    }

    void aCloneWritesNoSetting()
    {
        CollageGraphicsItem item;
        auto four = fourSquares();
        item.setTemplate(four.get(), false);
        item.setTemplateSize(QSize(1000, 700));
        item.setInnerRound(40);
        item.loadRegionImage(1, solidPhoto(photoColor(2)));
        // Clearing the settings after the setters have written them makes any write by clone()
        // visible. It also proves where the copy gets its values: from the settings it would start
        // at 800 x 800.
        resetCollageSettings();
        // The caller owns the clone, so the smart pointer has to take it at once.
        std::unique_ptr<CollageGraphicsItem> copy(item.clone());
        QVERIFY(!CoConfig::value(QStringLiteral("Collage/Width")).isValid());
        QVERIFY(!CoConfig::value(QStringLiteral("Collage/InnerRound")).isValid());
        QCOMPARE(copy->templateSize(), QSize(1000, 700));
        QCOMPARE(copy->boundingRect(), item.boundingRect());
        QCOMPARE(copy->innerRound(), 40);
        QCOMPARE(photoIndexes(*copy), (QList<int>{-1, 2, -1, -1}));
    }
};

LV_TEST_CLASS(TstCollageItem)
#include "tst_collageitem.moc"
