// The shape object's state map: a round trip of every setting, the style-only form,
// the line geometry keys, the defaults of a state without keys and the older keys,
// values from outside, the kind entered for projects, copies, the shared part of
// two remembered styles and the switch between the styles of a figure.
#include "LvTest.h"

#include "EditorObjectKindRegistry.h"
#include "EditorObjectShapeItem.h"

#include <QSignalSpy>

#include <cmath>
#include <memory>

namespace
{

using ShapeStateType = EditorObjectItem::StateType;
using StateShape = std::unique_ptr<EditorObjectShapeItem>;

// Builds a shape the way a load does, in two steps on the same map: createFromState makes the
// object, then restoreState applies the settings for the given state type. The caller owns the
// result. With no type given the map is read as a Project state.
StateShape restoredShape(const QVariantMap &map, ShapeStateType type = ShapeStateType::Project)
{
    StateShape item(EditorObjectShapeItem::createFromState(map));
    item->restoreState(map, type);
    return item;
}

// Holds only a rectangle, a reference size and the type, so any other setting read back from a
// restored item is a default. Entries of extra go in last and insert replaces an existing key, so
// a test can override refSize or add a single key under test.
QVariantMap stateMap(const QString &type, const QVariantMap &extra = QVariantMap())
{
    QVariantMap map { { "rect", QRectF(-60, -20, 120, 40) }, { "refSize", QSizeF(1000, 800) }, { "shapeType", type } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table of
// rows for the slot of the same name. Each test builds its own items, so none depends on the order
// in which they run.
class TstShapeState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sets values on one item, saves it, restores a second item from the map and saves that again.
    // Comparing the two maps covers what is stored; the getters at the end cover what the second
    // item really uses.
    void roundTripKeepsEverySetting()
    {
        // The capital letter is deliberate: the type must come out in lower case, as the later
        // comparisons of type names expect.
        StateShape item(new EditorObjectShapeItem(QStringLiteral("Arrow")));
        QCOMPARE(item->shapeType(), QStringLiteral("arrow"));
        item->setReferenceSize(QSizeF(1000, 800));
        item->setRect(QRectF(-100, -40, 200, 80));
        item->setArrowType(QStringLiteral("diamond_open_big"));
        // Two separate transparencies are in play here, alpha 128 in the colour and opacity 200 on
        // the brush. The opacity is checked on its own after the restore.
        item->setBrush(CoBrush(QColor(10, 200, 30, 128), QString(), 200));
        EditorGradient gradient;
        gradient.setDuoColor0(QColor(1, 2, 3));
        gradient.setEnabled(true);
        item->setGradient(gradient);
        item->setStrokeWidth(33);
        item->setStrokePattern(QStringLiteral("4:2"));
        item->setStrokeCap(QStringLiteral("square"));
        item->setRound(12);
        item->setOutlineEnabled(true);
        item->setOutlineBrush(CoBrush(QColor(200, 0, 200), QString(), 255));
        item->setOutlineWidth(70);
        item->setShadowMode(EditorObjectItem::DropShadow);
        item->setDropShadowAngle(120);
        item->setDropShadowLength(40);
        item->setDropShadowRadius(10);
        item->setDropShadowColor(QColor(5, 6, 7, 128));
        item->setOuterShadowLength(60);
        item->setOuterShadowRadius(5);
        item->setOuterShadowColor(QColor(9, 8, 7, 200));
        item->setLineSegmentType(QStringLiteral("segment3"));
        // Three segments have two bends between them, so the handle indexes are 0 and 1 and the
        // saved list must hold two entries.
        item->setInnerHandlePos(0, QPointF(-30, 10), 0, false);
        item->setInnerHandlePos(1, QPointF(40, 30), 0, false);

        const QVariantMap saved = item->state(ShapeStateType::Project);
        // Shadow colours are stored as one unsigned number with alpha in the top byte. QColor(5,
        // 6, 7, 128) becomes 0x80050607, and shifting right by 24 leaves 128; a form without alpha
        // would lose the translucency.
        QCOMPARE(saved.value("dropShadowColor").type(), QVariant::UInt);
        QCOMPARE(saved.value("dropShadowColor").toUInt() >> 24, 128u);
        QCOMPARE(saved.value("shadowMode").toString(), QStringLiteral("DropShadow"));
        // An arrow's state leaves the aspect lock out altogether instead of storing it as false.
        QVERIFY(!saved.contains("keepAspectRatio"));
        QCOMPARE(saved.value("lineSegmentVectorList").toList().size(), 2);

        StateShape back = restoredShape(saved);
        const QVariantMap again = back->state(ShapeStateType::Project);
        // The key lists must match first. The loop below walks only the keys of the first map, so
        // it would not notice an extra key in the second.
        QCOMPARE(again.keys(), saved.keys());
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            // The gradient is checked through its own fields further down instead of as a map
            // value.
            if (it.key() == QLatin1String("gradient") || it.key() == QLatin1String("distortion"))
                continue;
            // The key is passed as the failure message, so a broken setting is named in the test
            // output.
            QVERIFY2(again.value(it.key()) == *it, qPrintable(it.key()));
        }
        QCOMPARE(back->dropShadowColor().alpha(), 128);
        QCOMPARE(back->brush().opacity(), 200);
        QVERIFY(back->gradient().enabled());
        QCOMPARE(back->gradient().duoColor0(), QColor(1, 2, 3));
        QCOMPARE(back->innerHandlePos(1), item->innerHandlePos(1));
        // Pen and shadow offset are compared with the source item, not with fixed numbers, because
        // they are worked out from several settings, the reference size among them for the pen.
        QCOMPARE(back->pen(), item->pen());
        QCOMPARE(back->shadowOffset(EditorObjectItem::DropShadow), item->shadowOffset(EditorObjectItem::DropShadow));
    }

    // The points column is the expected length of the bend list, one less than the segment count:
    // 3 gives 2, 2 gives 1, 1 gives 0. A value of -1 means the line keys must be missing, which
    // differs from 0, where an empty list is still written.
    void lineGeometryKeys_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("segments");
        QTest::addColumn<int>("stateType");
        QTest::addColumn<int>("points");

        QTest::newRow("line of three") << "line" << 3 << int(ShapeStateType::Project) << 2;
        QTest::newRow("line of two") << "line" << 2 << int(ShapeStateType::Full) << 1;
        QTest::newRow("arrow of one") << "arrow" << 1 << int(ShapeStateType::Project) << 0;
        // A style carries no line geometry, even for a type that has it.
        QTest::newRow("arrow style") << "arrow" << 3 << int(ShapeStateType::Style) << -1;
        // The segment count is set to 3 on the rectangle too, yet its type keeps the line keys out
        // of the state.
        QTest::newRow("rectangle") << "rect" << 3 << int(ShapeStateType::Project) << -1;
    }

    void lineGeometryKeys()
    {
        QFETCH(QString, type);
        QFETCH(int, segments);
        QFETCH(int, stateType);
        QFETCH(int, points);
        StateShape item(new EditorObjectShapeItem(type));
        item->setLineSegmentCount(segments);
        const QVariantMap saved = item->state(ShapeStateType(stateType));
        // The three line keys come and go together, so one condition decides them all.
        QCOMPARE(saved.contains("lineSegmentVectorList"), points >= 0);
        QCOMPARE(saved.contains("lineSegmentCount"), points >= 0);
        QCOMPARE(saved.contains("lineSegmentCurve"), points >= 0);
        if (points >= 0)
            QCOMPARE(saved.value("lineSegmentVectorList").toList().size(), points);
        QCOMPARE(saved.value("shapeType").toString(), type);
        // The arrow type is written for every row, the rectangle included, while shapeVector is
        // left out of a style only.
        QCOMPARE(saved.contains("arrowType"), true);
        QCOMPARE(saved.contains("shapeVector"), ShapeStateType(stateType) != ShapeStateType::Style);
    }

    // Applying a style to an arrow also resets its line. The style map has no line keys, so the
    // target gets the defaults and keeps neither its own geometry nor that of the source.
    void styleOfAnArrowGivesStraightCurvedDefaults()
    {
        StateShape arrow(new EditorObjectShapeItem(QStringLiteral("arrow")));
        arrow->setArrowType(QStringLiteral("o_big"));
        arrow->setLineSegmentType(QStringLiteral("segment3"));
        const QVariantMap style = arrow->state(ShapeStateType::Style);
        QCOMPARE(style.value("arrowType").toString(), QStringLiteral("o_big"));

        StateShape other(new EditorObjectShapeItem(QStringLiteral("arrow")));
        other->setRect(QRectF(-50, -50, 100, 100));
        // Starts from one segment so that the two expected after the restore cannot be a value
        // left over from before.
        other->setLineSegmentCount(1);
        other->restoreState(style, ShapeStateType::Style);
        QCOMPARE(other->arrowType(), QStringLiteral("o_big"));
        QCOMPARE(other->lineSegmentCount(), 2);
        QVERIFY(other->lineSegmentCurve());
        QCOMPARE(other->innerHandleOffset(0), QPointF(0, 0));
    }

    // Each row names a state, a property to read and the value expected. The property is plain
    // text that the test below maps to a getter, so a new name needs a branch there as well.
    void restoredDefaults_data()
    {
        QTest::addColumn<QVariantMap>("state");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("no strokeCap: square caps")
            << stateMap("rect") << "capStyle" << QVariant(int(Qt::SquareCap));
        QTest::newRow("no strokeCap: miter joins")
            << stateMap("rect") << "joinStyle" << QVariant(int(Qt::MiterJoin));
        // The default outline width depends on the type: 5 for a filled shape, 50 for a stroked
        // one, as the next row shows.
        QTest::newRow("rect-fill without outlineWidth") << stateMap("rect-fill") << "outlineWidth" << QVariant(5);
        QTest::newRow("rect without outlineWidth") << stateMap("rect") << "outlineWidth" << QVariant(50);
        // A stored lock is ignored for a rectangle, whereas a vector without the key comes back
        // locked.
        QTest::newRow("keepAspectRatio on a rect stays off")
            << stateMap("rect", { { "keepAspectRatio", true } }) << "keepAspectRatio" << QVariant(false);
        QTest::newRow("vector without keepAspectRatio")
            << stateMap("vector") << "keepAspectRatio" << QVariant(true);
        QTest::newRow("filled drop shadow length") << stateMap("ellipse-fill") << "dropShadowLength" << QVariant(15);
        QTest::newRow("stroked outer shadow length") << stateMap("line") << "outerShadowLength" << QVariant(30);
        // With both keys present the plain colour wins. 0xff102030 splits into alpha 255 and the
        // parts 0x10, 0x20 and 0x30; the losing brush would have given red 200 at opacity 100.
        QTest::newRow("outlineColor beats outlineBrush")
            << stateMap("rect",
                   { { "outlineColor", 0xff102030u },
                       { "outlineBrush", CoBrush(QColor(200, 0, 0), QString(), 100).save() } })
            << "outlineColor" << QVariant(QColor(0x10, 0x20, 0x30));
        // Counts are held to the range 1 to 3, so 9 becomes 3 and, in the next row, -4 becomes 1.
        QTest::newRow("segment count held to 3")
            << stateMap("line", { { "lineSegmentCount", 9 } }) << "lineSegmentCount" << QVariant(3);
        QTest::newRow("segment count held to 1")
            << stateMap("arrow", { { "lineSegmentCount", -4 } }) << "lineSegmentCount" << QVariant(1);
        // Only the x of the first bend is not a number, but the whole point falls back to zero;
        // its valid y of 0.3 is not kept.
        QTest::newRow("a bend that is not finite")
            << stateMap("line", { { "lineSegmentVectorList", QVariantList { QPointF(qQNaN(), 0.3), QPointF(0.2, 0.1) } } })
            << "bend0" << QVariant(QPointF(0, 0));
        // 1e300 fits no integer type, so it must be limited before any conversion. The resulting
        // pen is 80 wide at the reference size of 1000 by 800.
        QTest::newRow("stroke width far out of range")
            << stateMap("rect", { { "strokeWidth", 1e300 } }) << "penWidth" << QVariant(80.0);
    }

    void restoredDefaults()
    {
        QFETCH(QVariantMap, state);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        StateShape item = restoredShape(state);
        // Stays invalid when no branch below matches, so a misspelt property fails the comparison
        // instead of passing unseen. The outline branch also leaves it invalid unless the brush is
        // a plain colour at full opacity.
        QVariant actual;
        if (property == QLatin1String("capStyle"))
            actual = int(item->pen().capStyle());
        else if (property == QLatin1String("joinStyle"))
            actual = int(item->pen().joinStyle());
        else if (property == QLatin1String("outlineWidth"))
            actual = item->outlineWidth();
        else if (property == QLatin1String("keepAspectRatio"))
            actual = item->keepAspectRatio();
        else if (property == QLatin1String("dropShadowLength"))
            actual = item->dropShadowLength();
        else if (property == QLatin1String("outerShadowLength"))
            actual = item->outerShadowLength();
        else if (property == QLatin1String("outlineColor"))
            actual = item->outlineBrush().type() == CoBrush::Color && item->outlineBrush().opacity() == 255
                ? QVariant(item->outlineBrush().color())
                : QVariant();
        else if (property == QLatin1String("lineSegmentCount"))
            actual = item->lineSegmentCount();
        else if (property == QLatin1String("bend0"))
            actual = item->innerHandleOffset(0);
        else if (property == QLatin1String("penWidth"))
            actual = item->pen().widthF();
        QCOMPARE(actual, expected);
    }

    // A lone gradientColor0 is enough to yield a duo gradient: the second colour takes its default
    // and the gradient stays off until gradientEnabled says otherwise.
    void olderGradientKeys()
    {
        StateShape item = restoredShape(stateMap("rect-fill", { { "gradientColor0", 0xff00ff00u } }));
        const EditorGradient g = item->gradient();
        QCOMPARE(g.type(), int(EditorGradient::Duo));
        QCOMPARE(g.duoColor0(), QColor(0, 255, 0));
        QCOMPARE(g.duoColor1(), QColor(255, 153, 0));
        QVERIFY(!g.enabled());
        // The curve text here is a file path, which must not end up as the gradient's curve. The
        // test leaves open which value takes its place.
        StateShape on = restoredShape(stateMap("rect-fill",
            { { "gradientColor0", 0xff00ff00u }, { "gradientEnabled", true }, { "gradientCurve", "/etc/passwd" } }));
        QVERIFY(on->gradient().enabled());
        QVERIFY(on->gradient().duoCurve() != QLatin1String("/etc/passwd"));
    }

    void olderReferenceSize()
    {
        // The map still contains refSize 1000 by 800 from stateMap, so the result of 500 by 400
        // shows that the older pair of keys takes precedence.
        StateShape item = restoredShape(stateMap("rect", { { "brushReferenceWidth", 500 }, { "brushReferenceHeight", 400 } }));
        QCOMPARE(item->referenceSize(), QSizeF(500, 400));
        // The pen follows the older size.
        StateShape now = restoredShape(stateMap("rect", { { "refSize", QSizeF(500, 400) } }));
        QCOMPARE(item->pen().widthF(), now->pen().widthF());
    }

    void emptyTypeDrawsNothing()
    {
        // Written out by hand because stateMap always adds a shapeType, and this case needs a
        // state without one.
        StateShape item = restoredShape(QVariantMap { { "rect", QRectF(-50, -50, 100, 100) }, { "refSize", QSizeF(100, 100) } });
        QVERIFY(item->shapeType().isEmpty());
        QVERIFY(item->paintCache().path.isEmpty());
        QVERIFY(item->isStroke());
        QVERIFY(!item->isDiagonalShape());
    }

    // Creation goes through the registry, which picks the class from objectType and reports the
    // kind through the last argument. The mixed-case shapeType must be lowered on this route too.
    void enteredAsTheShapeKind()
    {
        int type = 0;
        std::unique_ptr<EditorObjectItem> made(EditorObjectKindRegistry::create(
            { { "objectType", "shape" }, { "shapeType", "ELLIPSE-fill" } }, nullptr, &type));
        QCOMPARE(type, int(EditorObjectItem::ShapeItemType));
        auto *shape = qobject_cast<EditorObjectShapeItem *>(made.get());
        // A failed check returns from the test here, so the null pointer of a failed cast is never
        // used below.
        QVERIFY(shape);
        QCOMPARE(shape->shapeType(), QStringLiteral("ellipse-fill"));
        QCOMPARE(shape->type(), int(EditorObjectItem::ShapeItemType));
    }

    void clonesKeepTheFullState()
    {
        StateShape item(new EditorObjectShapeItem(QStringLiteral("roundedrect")));
        item->setReferenceSize(QSizeF(640, 480));
        item->setRect(QRectF(-30, -20, 60, 40));
        item->setPos(5, 6);
        item->setRound(44);
        item->setStrokeCap(QStringLiteral("round"));
        std::unique_ptr<EditorObjectItem> copy(item->clone());
        // The copy has no parent item, which leaves the smart pointer as its only owner.
        QVERIFY(!copy->parentItem());
        const QVariantMap original = item->state(ShapeStateType::Full);
        const QVariantMap copied = copy->state(ShapeStateType::Full);
        QCOMPARE(copied.keys(), original.keys());
        // The gradient's map holds QGradient values, which variants do not compare.
        for (auto it = original.begin(); it != original.end(); ++it) {
            if (it.key() != QLatin1String("gradient"))
                QVERIFY2(copied.value(it.key()) == *it, qPrintable(it.key()));
        }
    }

    // Brushes and shadow colours move from one remembered style to the other, while the stroke
    // width of the target stays at 3 although the source says 7.
    void sharedParameters()
    {
        const QVariantMap from { { "brush", "b" }, { "outlineBrush", "o" }, { "dropShadowColor", 1u },
            { "strokeWidth", 7 } };
        QVariantMap to { { "strokeWidth", 3 }, { "outerShadowColor", 5u } };
        EditorObjectShapeItem::copySharedParametersOfState(to, from);
        QCOMPARE(to.value("brush").toString(), QStringLiteral("b"));
        QCOMPARE(to.value("outlineBrush").toString(), QStringLiteral("o"));
        QCOMPARE(to.value("dropShadowColor").toUInt(), 1u);
        // The source has no outerShadowColor, so the target's 5 is overwritten with an invalid
        // value. The key itself remains, and contains() alone does not tell whether a colour is
        // set.
        QVERIFY(to.contains("outerShadowColor") && !to.value("outerShadowColor").isValid());
        QCOMPARE(to.value("strokeWidth").toInt(), 3);
        QVariantMap typed;
        EditorObjectShapeItem::setShapeTypeOfState(typed, QStringLiteral("vector"));
        QCOMPARE(typed.value("shapeType").toString(), QStringLiteral("vector"));
    }

    // An empty result marks a call that must change nothing: the figure already has the style
    // asked for, or the type is not a vector at all.
    void vectorStyleSwitch_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QString>("result");

        QTest::newRow("vector to filled") << "vector" << true << "vector-fill";
        QTest::newRow("filled to vector") << "vector-fill" << false << "vector";
        QTest::newRow("filled asked to fill") << "vector-fill" << true << "";
        QTest::newRow("vector asked to stroke") << "vector" << false << "";
        QTest::newRow("rectangle") << "rect" << true << "";
    }

    void vectorStyleSwitch()
    {
        QFETCH(QString, type);
        QFETCH(bool, fill);
        QFETCH(QString, result);
        StateShape item(new EditorObjectShapeItem(type));
        item->setReferenceSize(QSizeF(800, 600));
        item->setRect(QRectF(-40, -30, 80, 60));
        item->setPos(12, 34);
        // The remembered style below asks for the lock to be on, so finding it off afterwards
        // proves that the item's own value was kept.
        item->setKeepAspectRatio(false);
        const QVariantMap before = item->state(ShapeStateType::Full);
        // The spies are created after the setup, so they count only what setVectorType emits.
        QSignalSpy state(item.get(), &EditorObjectItem::stateChanged);
        QSignalSpy title(item.get(), &EditorObjectItem::titleImageChanged);
        // The remembered type is rect on purpose: the new type must follow from the fill flag and
        // not from this map.
        const QVariantMap remembered { { "shapeType", "rect" }, { "strokeWidth", 55 }, { "outlineEnabled", true },
            { "keepAspectRatio", true }, { "brush", CoBrush(QColor(1, 2, 3), QString(), 255).save() } };
        item->setVectorType(fill, remembered);
        if (result.isEmpty()) {
            QCOMPARE(item->state(ShapeStateType::Full), before);
            QCOMPARE(state.count(), 0);
            QCOMPARE(title.count(), 0);
            return;
        }
        QCOMPARE(item->shapeType(), result);
        QCOMPARE(item->strokeWidth(), 55);
        QVERIFY(item->outlineEnabled());
        QCOMPARE(item->brush().color(), QColor(1, 2, 3));
        // Place, size and lock are its own.
        QCOMPARE(item->pos(), QPointF(12, 34));
        QCOMPARE(item->rect(), QRectF(-40, -30, 80, 60));
        QVERIFY(!item->keepAspectRatio());
        // Several settings change at once, yet each signal is expected exactly once for the whole
        // switch.
        QCOMPARE(state.count(), 1);
        QCOMPARE(title.count(), 1);
    }

    void figuresOnlyFromTheResourceRoot()
    {
        // The directory lives until the end of the test, so the figure still exists on disk when
        // the state is restored and a missing file cannot explain the empty result.
        QTemporaryDir dir;
        const QString figure = LvTest::newTempDir(dir) + QStringLiteral("/circle.svg");
        QVERIFY(LvTest::writeFile(figure,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><circle cx=\"5\" cy=\"5\" r=\"5\"/></svg>"));
        StateShape made(new EditorObjectShapeItem(QStringLiteral("vector-fill")));
        made->setReferenceSize(QSizeF(100, 100));
        made->setShapeVectorFile(figure);
        made->setRect(QRectF(-20, -20, 40, 40));
        // Shows that the figure loads when set directly, which rules out a bad SVG as the reason
        // for the empty path further down.
        QVERIFY(!made->paintCache().path.isEmpty());
        // The same figure named by a state from outside is not read.
        StateShape item = restoredShape(made->state(ShapeStateType::Project));
        QVERIFY(item->shapeVectorSize().isEmpty());
        QVERIFY(item->paintCache().path.isEmpty());
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Moves the item's origin to the middle of the image: its rectangle from -20 to 20 lands
        // on 12 to 52, well inside the 64 pixels, so anything painted there would show.
        painter.translate(32, 32);
        item->paint(&painter, item->boundingRect());
        painter.end();
        QImage empty(64, 64, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        // Painting an item without a figure must leave every pixel transparent, with no
        // placeholder or frame drawn.
        QCOMPARE(image, empty);
    }
};

LV_TEST_CLASS(TstShapeState)
#include "tst_shapestate.moc"
