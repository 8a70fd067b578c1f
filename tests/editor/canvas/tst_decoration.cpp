#include "LvTest.h"

#include "DecorationDoubles.h"
#include "EditorImageItem.h"
#include "JsonConverter.h"

#include <QGraphicsScene>
#include <QSignalSpy>

#include <cmath>

using namespace CanvasDoubles;

using ItemStep = std::function<void(EditorImageItem &)>;
Q_DECLARE_METATYPE(ItemStep)

namespace {

QVariantMap decorationOf(const EditorImageItem &item, bool selected = false)
{
    return item.state(selected).toMap().value(QStringLiteral("decoration")).toMap();
}

QVariantMap borderOf(const EditorImageItem &item)
{
    return decorationOf(item).value(QStringLiteral("border")).toMap();
}

// An item whose border holds a value other than the initial one in every field.
void fillBorder(EditorImageItem &item)
{
    item.setDecorationMode(1);
    item.setBorderType(QStringLiteral("margin,round,stroke"));
    item.setMargins(QMargins(-3, 4, 5, 6), QStringLiteral("px"));
    item.setRound(1, 35, 2 | 8);
    item.setStroke(1, 12);
    item.setStrokeColor(QColor(255, 0, 0, 128));
    CoBrush fill(QColor(10, 20, 30), QString(), 77);
    item.setBackgroundBrush(fill);
    item.setShadowEnabled(true);
    item.setShadowDistance(7, QStringLiteral("px"));
    item.setShadowAngle(200);
    item.setShadowBlurRadius(9, QStringLiteral("%"));
    item.setShadowColor(QColor(1, 2, 3, 4));
}

} // namespace

class TstDecoration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void borderMapIsWrittenAsStored()
    {
        EditorImageItem item;
        QCOMPARE(decorationOf(item), QVariantMap()); // mode 0 writes nothing
        fillBorder(item);
        const QVariantMap map = decorationOf(item);
        QCOMPARE(map.value("mode").toString(), QStringLiteral("border"));
        QCOMPARE(map.size(), 2);
        const QVariantMap b = map.value("border").toMap();
        QCOMPARE(b.size(), 17);
        QCOMPARE(b.value("type").toString(), QStringLiteral("margin,round,stroke"));
        QCOMPARE(b.value("margins").toString(), QStringLiteral("-3,4,5,6"));
        QCOMPARE(b.value("marginsUnit").toString(), QStringLiteral("px"));
        QCOMPARE(b.value("roundType").toString(), QStringLiteral("triangular"));
        QCOMPARE(b.value("roundAmount"), QVariant(35));
        QCOMPARE(b.value("roundCorners").toString(), QStringLiteral("ne,se"));
        QCOMPARE(b.value("strokeType").toString(), QStringLiteral("ellipse"));
        QCOMPARE(b.value("strokeAmount"), QVariant(12));
        QCOMPARE(b.value("strokeColor").userType(), int(QMetaType::UInt));
        QCOMPARE(b.value("strokeColor").toUInt(), 0x80FF0000u);
        QCOMPARE(b.value("shadowEnabled"), QVariant(true));
        QCOMPARE(b.value("shadowDistance"), QVariant(7));
        QCOMPARE(b.value("shadowDistanceUnit").toString(), QStringLiteral("px"));
        QCOMPARE(b.value("shadowAngle"), QVariant(200));
        QCOMPARE(b.value("shadowBlurRadius"), QVariant(9));
        QCOMPARE(b.value("shadowBlurRadiusUnit").toString(), QStringLiteral("%"));
        QCOMPARE(b.value("shadowColor").toUInt(), 0x04010203u);
        CoBrush fill;
        fill.restore(b.value("backgroundBrush").toString());
        QCOMPARE(fill.opacity(), 77);

        item.setRound(0, 35, 1 | 4);
        item.setStroke(2, 12);
        QCOMPARE(borderOf(item).value("roundType").toString(), QStringLiteral("rounded"));
        QCOMPARE(borderOf(item).value("roundCorners").toString(), QStringLiteral("nw,sw"));
        QCOMPARE(borderOf(item).value("strokeType").toString(), QStringLiteral("circle"));
        item.setRound(0, 35, 0);
        item.setStroke(0, 12);
        QCOMPARE(borderOf(item).value("roundCorners").toString(), QString());
        QCOMPARE(borderOf(item).value("strokeType").toString(), QString());
    }

    void roundTrips()
    {
        QTemporaryDir dir;
        const QString folder = LvTest::newTempDir(dir);
        EditorImageItem border;
        fillBorder(border);
        EditorImageItem shape;
        shape.setDecorationMode(2);
        shape.setShapeFile(folder + "/applied.svg");
        shape.setShapeStretch(1);
        shape.setShapeBrush(CoBrush(Qt::green, QString(), 90));
        shape.setShapeMargin(17);
        shape.setShapeBackgroundMode(1);
        shape.flipShape(false);
        EditorImageItem frame;
        frame.setDecorationMode(3);
        frame.setFrameFile(QStringLiteral("applied.frt"));
        frame.setFrameBackgroundMode(1);
        frame.setFrameBackgroundBrush(CoBrush(Qt::blue, QString(), 40));

        for (EditorImageItem *source : {&border, &shape, &frame}) {
            // In memory (history) and through typed JSON (projects).
            const QVariant state = source->state(false);
            EditorImageItem copy;
            copy.restoreState(state, false);
            QCOMPARE(copy.state(false), state);
            const QString json = JsonConverter::mapToJsonString(source->saveDecoration().toMap(), true, nullptr);
            EditorImageItem fromFile;
            fromFile.restoreDecoration(JsonConverter::jsonStringToMap(json, nullptr), false);
            QCOMPARE(fromFile.saveDecoration(), source->saveDecoration());
        }
        EditorImageItem copy;
        copy.restoreState(shape.state(false), false);
        QCOMPARE(copy.shapeTransform(), QTransform::fromScale(1, -1));
        QCOMPARE(copy.shapeStretch(), 1);
        QCOMPARE(copy.shapeBackgroundMode(), 1);
    }

    void selectedFiles()
    {
        EditorImageItem item;
        item.setDecorationMode(2);
        item.setShapeFile(QStringLiteral("applied.svg"));
        item.setShapeSelectedFile(QStringLiteral("picked.svg"));
        QCOMPARE(decorationOf(item, false).value("shape").toMap().value("file").toString(),
                 QStringLiteral("applied.svg"));
        QCOMPARE(item.saveDecoration().toMap().value("shape").toMap().value("file").toString(),
                 QStringLiteral("picked.svg"));
        EditorImageItem copy;
        copy.setShapeSelectedFile(QStringLiteral("kept.svg"));
        copy.restoreState(item.state(true), false);
        QCOMPARE(copy.shapeFile(), QStringLiteral("picked.svg"));
        QCOMPARE(copy.shapeSelectedFile(), QStringLiteral("kept.svg"));

        item.setDecorationMode(3);
        item.setFrameFile(QStringLiteral("applied.frt"));
        item.setFrameSelectedFile(QStringLiteral("picked.frt"));
        copy.restoreDecoration(item.saveDecoration(), false);
        QCOMPARE(copy.frameFile(), QStringLiteral("picked.frt"));
        QVERIFY(copy.frameSelectedFile().isEmpty());
    }

    void readingRules_data()
    {
        QTest::addColumn<QVariantMap>("border");
        QTest::addColumn<ItemStep>("check");
        auto margins = [](QMargins expected) {
            return ItemStep([expected](EditorImageItem &item) { QCOMPARE(item.margins(), expected); });
        };
        QTest::newRow("three margin parts") << QVariantMap{{"margins", "5,6,7"}} << margins(QMargins());
        QTest::newRow("five margin parts") << QVariantMap{{"margins", "1,2,3,4,5"}} << margins(QMargins(1, 2, 3, 4));
        QTest::newRow("a part that is no number") << QVariantMap{{"margins", "a,2,3,4"}}
                                                  << margins(QMargins(0, 2, 3, 4));
        QTest::newRow("empty parts kept") << QVariantMap{{"margins", "1,,3,4"}} << margins(QMargins(1, 0, 3, 4));
        QTest::newRow("pixel margins clamped") << QVariantMap{{"margins", "100000,-100000,32767,-5"}}
                                               << margins(QMargins(32767, -32767, 32767, -5));
        QTest::newRow("missing units are pixels") << QVariantMap{} << ItemStep([](EditorImageItem &item) {
            QCOMPARE(item.marginsUnit(), QString());
            QCOMPARE(item.shadowDistanceUnit(), QString());
            QCOMPARE(item.shadowBlurRadiusUnit(), QString());
            QCOMPARE(item.roundCorners(), 0);
            QCOMPARE(item.strokeColor().rgba(), 0u);
            QCOMPARE(item.shadowEnabled(), false);
        });
        QTest::newRow("enumerations are case-sensitive")
            << QVariantMap{{"roundType", "Triangular"}, {"strokeType", "rect"}, {"roundCorners", "NW,se,xx,ne"}}
            << ItemStep([](EditorImageItem &item) {
                   QCOMPARE(item.roundType(), 0);
                   QCOMPARE(item.strokeType(), 0);
                   QCOMPARE(item.roundCorners(), 2 | 8);
               });
        QTest::newRow("colour as unsigned") << QVariantMap{{"strokeColor", 0x80FF0000u}, {"shadowColor", "16711935"}}
                                            << ItemStep([](EditorImageItem &item) {
                                                   QCOMPARE(item.strokeColor(), QColor(255, 0, 0, 128));
                                                   QCOMPARE(item.shadowColor(), QColor(255, 0, 255, 0));
                                               });
        QTest::newRow("malformed numbers read as 0")
            << QVariantMap{{"roundAmount", "lots"}, {"strokeAmount", QVariantList{1}}, {"shadowAngle", 1e300},
                           {"shadowDistance", -1e12}, {"shadowBlurRadius", std::nan("")}}
            << ItemStep([](EditorImageItem &item) {
                   QCOMPARE(item.roundAmount(), 0);
                   QCOMPARE(item.strokeAmount(), 0);
                   QCOMPARE(item.shadowAngle(), INT_MAX);
                   QCOMPARE(item.shadowDistance(), -32767);
                   QCOMPARE(item.shadowBlurRadius(), 0);
               });
        QTest::newRow("unknown keys are ignored")
            << QVariantMap{{"Margins", "9,9,9,9"}, {"margins", "1,2,3,4"}, {"extra", QVariantMap{{"a", 1}}}}
            << margins(QMargins(1, 2, 3, 4));
    }
    void readingRules()
    {
        QFETCH(QVariantMap, border);
        QFETCH(ItemStep, check);
        EditorImageItem item;
        item.setImage(solid(QSize(10, 10), Qt::red));
        fillBorder(item);
        item.restoreDecoration(QVariantMap{{"mode", "border"}, {"border", border}}, false);
        QCOMPARE(item.decorationMode(), 1);
        check(item);
    }

    void modeTexts()
    {
        EditorImageItem item;
        fillBorder(item);
        item.setShapeMargin(33);
        for (const char *mode : {"Border", "none", ""}) {
            item.restoreDecoration(QVariantMap{{"mode", mode}, {"border", QVariantMap()}}, false);
            QCOMPARE(item.decorationMode(), 0);
            // Mode 0 changes nothing else.
            QCOMPARE(item.margins(), QMargins(-3, 4, 5, 6));
            QCOMPARE(item.shapeMargin(), 33);
        }
        item.setDecorationMode(1);
        item.restoreDecoration(QString("not a map"), false);
        QCOMPARE(item.decorationMode(), 0);
        item.setDecorationMode(1);
        item.restoreState(QVariantMap{{"other", 1}}, false);
        QCOMPARE(item.decorationMode(), 0);
    }

    void transforms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QTransform>("expected");
        QTest::newRow("mirror") << QVariant::fromValue(QTransform::fromScale(-1, 1)) << QTransform::fromScale(-1, 1);
        QTest::newRow("not invertible") << QVariant::fromValue(QTransform::fromScale(0, 1)) << QTransform();
        QTest::newRow("not finite") << QVariant::fromValue(QTransform(qInf(), 0, 0, 1, 0, 0)) << QTransform();
        QTest::newRow("nan") << QVariant::fromValue(QTransform(1, 0, 0, 1, std::nan(""), 0)) << QTransform();
        QTest::newRow("text") << QVariant(QStringLiteral("-1,0,0,1")) << QTransform();
        QTest::newRow("missing") << QVariant() << QTransform();
    }
    void transforms()
    {
        QFETCH(QVariant, value);
        QFETCH(QTransform, expected);
        EditorImageItem item;
        item.flipShape(true);
        QVariantMap shape{{"file", "x.svg"}};
        if (value.isValid())
            shape.insert("transform", value);
        item.restoreDecoration(QVariantMap{{"mode", "shape"}, {"shape", shape}}, false);
        QCOMPARE(item.shapeTransform(), expected);
    }

    void resetKeepsStyle()
    {
        EditorImageItem item;
        fillBorder(item);
        item.setShapeFile(QStringLiteral("s.svg"));
        item.setShapeSelectedFile(QStringLiteral("t.svg"));
        item.setShapeMargin(22);
        item.setShapeBrush(CoBrush(Qt::green, QString(), 12));
        item.setFrameBackgroundBrush(CoBrush(Qt::blue, QString(), 13));
        QSignalSpy margins(&item, &EditorImageItem::marginsChanged);
        item.resetDecoration();
        QCOMPARE(margins.count(), 1);
        QCOMPARE(item.decorationMode(), 0);
        QCOMPARE(item.margins(), QMargins());
        QCOMPARE(item.roundAmount(), 0);
        QCOMPARE(item.strokeAmount(), 0);
        QVERIFY(!item.shadowEnabled());
        QVERIFY(item.shapeFile().isEmpty());
        QVERIFY(item.shapeSelectedFile().isEmpty());
        QCOMPARE(item.shapeStretch(), 0);
        QVERIFY(item.borderType().isEmpty());
        // The style of each mode stays for the next time it is chosen.
        QCOMPARE(item.marginsUnit(), QStringLiteral("px"));
        QCOMPARE(item.roundType(), 1);
        QCOMPARE(item.roundCorners(), 2 | 8);
        QCOMPARE(item.strokeType(), 1);
        QCOMPARE(item.strokeColor(), QColor(255, 0, 0, 128));
        QCOMPARE(item.backgroundBrush().opacity(), 77);
        QCOMPARE(item.shadowDistance(), 7);
        QCOMPARE(item.shadowAngle(), 200);
        QCOMPARE(item.shadowColor(), QColor(1, 2, 3, 4));
        QCOMPARE(item.shapeMargin(), 22);
        QCOMPARE(item.shapeBrush().opacity(), 12);
        QCOMPARE(item.frameBackgroundBrush().opacity(), 13);
    }

    void accessors_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<ItemStep>("change");
        QTest::addColumn<bool>("repaint");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<bool>("signal");
        auto step = [](ItemStep s) { return s; };
        QTest::newRow("round in border mode") << 1 << step([](EditorImageItem &i) { i.setRound(0, 30, 15); })
                                              << true << true << false;
        QTest::newRow("margins in border mode")
            << 1 << step([](EditorImageItem &i) { i.setMargins(QMargins(1, 1, 1, 1), "%"); }) << true << false << true;
        QTest::newRow("same margins") << 1 << step([](EditorImageItem &i) { i.setMargins(QMargins(), "%"); })
                                      << false << false << false;
        QTest::newRow("margins in shape mode")
            << 2 << step([](EditorImageItem &i) { i.setMargins(QMargins(1, 1, 1, 1), "%"); }) << false << false
            << false;
        QTest::newRow("stroke") << 1 << step([](EditorImageItem &i) { i.setStroke(0, 20); }) << true << true << true;
        QTest::newRow("stroke colour, same alpha")
            << 1 << step([](EditorImageItem &i) { i.setStrokeColor(Qt::red); }) << true << false << false;
        QTest::newRow("stroke colour, new alpha")
            << 1 << step([](EditorImageItem &i) { i.setStrokeColor(QColor(255, 0, 0, 10)); }) << true << true << false;
        QTest::newRow("shadow colour") << 1 << step([](EditorImageItem &i) { i.setShadowColor(Qt::blue); }) << true
                                       << true << false;
        QTest::newRow("shadow angle") << 1 << step([](EditorImageItem &i) { i.setShadowAngle(10); }) << true << true
                                      << true;
        QTest::newRow("shadow angle in frame mode")
            << 3 << step([](EditorImageItem &i) { i.setShadowAngle(10); }) << false << false << false;
        QTest::newRow("background fill") << 1
                                         << step([](EditorImageItem &i) { i.setBackgroundBrush(CoBrush(Qt::red, "", 9)); })
                                         << true << false << false;
        QTest::newRow("enable, mode 0") << 0 << step([](EditorImageItem &i) { i.setDecorationEnabled(false); })
                                        << true << false << false;
        QTest::newRow("enable, border") << 1 << step([](EditorImageItem &i) { i.setDecorationEnabled(false); })
                                        << true << false << true;
        QTest::newRow("mode") << 1 << step([](EditorImageItem &i) { i.setDecorationMode(2); }) << true << false
                              << true;
        QTest::newRow("shape stretch") << 2 << step([](EditorImageItem &i) { i.setShapeStretch(1); }) << true << false
                                       << true;
        QTest::newRow("shape margin") << 2 << step([](EditorImageItem &i) { i.setShapeMargin(3); }) << true << false
                                      << true;
        QTest::newRow("shape fill in shape mode")
            << 2 << step([](EditorImageItem &i) { i.setShapeBrush(CoBrush(Qt::red, "", 9)); }) << true << false
            << false;
        QTest::newRow("shape fill in border mode")
            << 1 << step([](EditorImageItem &i) { i.setShapeBrush(CoBrush(Qt::red, "", 9)); }) << false << false
            << false;
        QTest::newRow("flip in any mode") << 1 << step([](EditorImageItem &i) { i.flipShape(true); }) << true << false
                                          << false;
        QTest::newRow("frame file") << 3 << step([](EditorImageItem &i) { i.setFrameFile("x.frt"); }) << true
                                    << false << true;
        QTest::newRow("stored only") << 1 << step([](EditorImageItem &i) {
            i.setBorderType("margin");
            i.setShapeSelectedFile("a");
            i.setFrameSelectedFile("b");
            i.setDecorationPixelScale(0.5);
        }) << false << false << false;
    }
    void accessors()
    {
        QFETCH(int, mode);
        QFETCH(ItemStep, change);
        QFETCH(bool, repaint);
        QFETCH(bool, shadow);
        QFETCH(bool, signal);
        QGraphicsScene scene;
        auto *item = new EditorImageItem;
        scene.addItem(item);
        item->setImage(solid(QSize(40, 30), Qt::red));
        item->setDecorationMode(mode);
        item->setShadowEnabled(true);
        item->updateShadow(true); // settled: no regeneration pending
        QVERIFY(!item->isShadowPending());
        QCoreApplication::processEvents();
        QSignalSpy changed(&scene, &QGraphicsScene::changed);
        QSignalSpy margins(item, &EditorImageItem::marginsChanged);
        change(*item);
        QCoreApplication::processEvents();
        QCOMPARE(!changed.isEmpty(), repaint);
        QCOMPARE(item->isShadowPending(), shadow);
        QCOMPARE(margins.count(), signal ? 1 : 0);
    }

    void storedValues()
    {
        EditorImageItem item;
        item.setShapeBackgroundMode(2);
        QCOMPARE(item.shapeBackgroundMode(), 0);
        item.setFrameBackgroundMode(7);
        QCOMPARE(item.frameBackgroundMode(), 0);
        item.flipShape(true);
        item.flipShape(true);
        QVERIFY(item.shapeTransform().isIdentity());
        item.flipShape(false);
        QCOMPARE(item.shapeTransform(), QTransform::fromScale(1, -1));
        item.setShapeFile(QStringLiteral("another.svg"));
        QVERIFY(item.shapeTransform().isIdentity());
    }

    void frameData()
    {
        EditorImageItem item;
        item.setImage(solid(QSize(20, 20), Qt::red));
        QSignalSpy margins(&item, &EditorImageItem::marginsChanged);
        const QVariantMap data{{"frameRect", QRectF(-15, -15, 30, 30)},
                               {"cropRect", QRectF(-5, -5, 10, 10)},
                               {"zOrder", 0},
                               {"backgroundFile", "fill"}};
        item.setFrameSelectedFile(QStringLiteral("picked.frt"));
        item.setFrameData(QStringLiteral("picked.frt"), solid(QSize(30, 30), Qt::blue), data);
        QCOMPARE(margins.count(), 1);
        QVERIFY(item.frameFile().isEmpty()); // other modes empty the frame
        QVERIFY(item.frameSelectedFile().isEmpty());
        item.setDecorationMode(3);
        item.setFrameData(QStringLiteral("picked.frt"), solid(QSize(30, 30), Qt::blue), data);
        QCOMPARE(item.frameFile(), QStringLiteral("picked.frt"));
        QCOMPARE(item.frameRect(), QRectF(-15, -15, 30, 30));
        QCOMPARE(item.cropRect(), QRectF(-5, -5, 10, 10));
        QCOMPARE(item.zOrder(), 0);
        QCOMPARE(item.backgroundFile(), QStringLiteral("fill"));
        QCOMPARE(item.boundingRect(), QRectF(-15, -15, 30, 30));
    }
};

LV_TEST_CLASS(TstDecoration)
#include "tst_decoration.moc"
