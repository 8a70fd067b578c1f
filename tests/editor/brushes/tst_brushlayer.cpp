// The brush layer and its cursor: settings, the cursor's size and rings at a zoom,
// choosing the clone source, the pick mode and the keys.
#include "BrushDoubles.h"
#include "BrushEditor.h"

#include "CoColorPicker.h"
#include "CoConfig.h"
#include "EditorBrushCloneStamp.h"
#include "EditorBrushCursorItem.h"
#include "LvTest.h"

#include <QKeyEvent>

using namespace BrushTest;

namespace {
// The clone stamp test casts the brush found under this number to EditorBrushCloneStamp, so 17 has
// to stay the type the brush factory gives that class.
constexpr int kLayerCloneType = 17;
constexpr int kLayerPaintType = 3;
} // namespace

// Each test builds its own layer, either bare on a GraphicsView or inside a BrushEditor that feeds
// it mouse events. What the tests share is the stored "Editor" settings, which init() clears.
class TstBrushLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }
    void init()
    {
        // Runs before every test and every data row. A radius stored by one row would otherwise
        // reach the next, and the "none stored" row would not see the defaults.
        CoConfig::deleteCategory(QStringLiteral("Editor"));
    }

    void radiusAndHardnessFromSettings_data()
    {
        QTest::addColumn<QVariant>("radius");
        QTest::addColumn<QVariant>("hardness");
        QTest::addColumn<int>("radiusRead");
        QTest::addColumn<int>("hardnessRead");
        QTest::newRow("none stored") << QVariant() << QVariant() << 30 << 0;
        QTest::newRow("in range") << QVariant(12) << QVariant(40) << 12 << 40;
        // Values beyond the range are clamped, not dropped for the default: 10000 reads as 60, not
        // 30.
        QTest::newRow("huge") << QVariant(10000) << QVariant(500) << 60 << 100;
        QTest::newRow("negative") << QVariant(-3) << QVariant(-1) << 0 << 0;
    }
    void radiusAndHardnessFromSettings()
    {
        QFETCH(QVariant, radius);
        QFETCH(QVariant, hardness);
        QFETCH(int, radiusRead);
        QFETCH(int, hardnessRead);
        // An invalid variant marks a key that must stay absent, so the row tests the default and
        // not a stored empty value.
        if (radius.isValid())
            CoConfig::setValue(QStringLiteral("Editor/BrushRadius"), radius);
        if (hardness.isValid())
            CoConfig::setValue(QStringLiteral("Editor/BrushHardness"), hardness);
        // The layer is built only after the settings are stored, and no setter is called on it, so
        // the numbers below can come from the settings alone.
        GraphicsView view;
        EditorBrushControlItem layer(nullptr, &view, nullptr);
        QCOMPARE(layer.brushRadius(), radiusRead);
        QCOMPARE(layer.brushHardness(), hardnessRead);
        QCOMPARE(layer.brushEngine()->brushRadius(), radiusRead);
    }

    void unchangedValuesWriteNoSetting()
    {
        GraphicsView view;
        EditorBrushControlItem layer(nullptr, &view, nullptr);
        layer.setBrushRadius(20);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Editor/BrushRadius"), -1), 20);
        // Changes the stored value behind the layer's back. The layer still holds 20, so setting
        // 20 again is no change and 44 survives; a needless write would put 20 back.
        CoConfig::setValue(QStringLiteral("Editor/BrushRadius"), 44);
        layer.setBrushRadius(20);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Editor/BrushRadius"), -1), 44);
        // With nothing stored the hardness is already 0, so the key stays absent and the read
        // answers its fallback of -1.
        layer.setBrushHardness(0);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Editor/BrushHardness"), -1), -1);
    }

    void cursorFollowsRadiusZoomAndHardness()
    {
        BrushEditor editor;
        editor.enter();
        EditorBrushControlItem *layer = editor.layer();
        EditorBrushCursorItem *cursor = layer->cursorItem();
        // The range has to admit 2.0 before the zoom is set, and the comparison below makes sure
        // the view really took it.
        editor.view()->setZoomRange(0.1, 8);
        editor.view()->setZoom(2.0);
        QCOMPARE(editor.view()->zoom(), 2.0);
        layer->setBrushType(kLayerPaintType);
        layer->setZoom(2.0);
        // The cursor's sizes are divided by the zoom: the default radius 30 at zoom 2 gives 15.
        QCOMPARE(cursor->brushRadius(), 15);
        QCOMPARE(cursor->outlineWidth(), 0.5);
        layer->setCursorEmphasis(true);
        QCOMPARE(cursor->outlineWidth(), 0.75);
        layer->setBrushHardness(50);
        // Half of 15 is 7.5, cut to 7. At full hardness the ring is dropped, so its radius is 0.
        QCOMPARE(cursor->hardnessRingRadius(), 7);
        layer->setBrushHardness(100);
        QCOMPARE(cursor->hardnessRingRadius(), 0);
        // A tiny brush still shows a radius-5 outline, without a ring.
        layer->setBrushHardness(50);
        editor.view()->setZoom(1.0);
        layer->setBrushRadius(3);
        QCOMPARE(cursor->brushRadius(), 5);
        // Hardness is 50 again here, so this 0 comes from the small size and not from full
        // hardness as above.
        QCOMPARE(cursor->hardnessRingRadius(), 0);
        // The subtract mode shows its badge.
        QVERIFY(!cursor->isMinusBadgeVisible());
        layer->setBrushMode(EditorBrush::MinusMode);
        QCOMPARE(cursor->cursorStyle(), EditorBrushCursorItem::MinusStyle);
        QVERIFY(cursor->isMinusBadgeVisible());
    }

    void sourceLineOnlyBeyondTwoRadii()
    {
        EditorBrushCursorItem cursor(nullptr);
        cursor.setBrushRadius(10);
        cursor.setMode(EditorBrushCursorItem::SourceChosenMode, QPoint(100, 100));
        // The distance is exactly two radii, 2 * 10 = 20, which is not yet enough for a line; 21
        // is.
        cursor.setMode(EditorBrushCursorItem::TargetMovingMode, QPoint(120, 100));
        QVERIFY(!cursor.hasSourceLine());
        cursor.setMode(EditorBrushCursorItem::TargetMovingMode, QPoint(121, 100));
        QVERIFY(cursor.hasSourceLine());
        // The offset runs from target to source: 100 - 121 = -21.
        QCOMPARE(cursor.sourceOffset(), QPoint(-21, 0));
        // Both circles with a margin of 1 are covered: x from -21 - 11 = -32 to 11, a width of 43,
        // and y from -11 to 11.
        QCOMPARE(cursor.boundingRect(), QRectF(-32, -11, 43, 22));
    }

    void cloneStampChoosesItsSourceFirst()
    {
        BrushEditor editor;
        editor.enter();
        EditorBrushControlItem *layer = editor.layer();
        EditorBrushCursorItem *cursor = layer->cursorItem();
        layer->setBrushType(kLayerCloneType);
        QCOMPARE(cursor->mode(), EditorBrushCursorItem::ChooseSourceMode);

        editor.mouse(QEvent::GraphicsSceneMousePress, QPoint(50, 60));
        QCOMPARE(cursor->mode(), EditorBrushCursorItem::SourceChosenMode);
        editor.mouse(QEvent::GraphicsSceneMouseRelease, QPoint(50, 60));
        editor.mouse(QEvent::GraphicsSceneMouseMove, QPoint(150, 80));
        QCOMPARE(cursor->mode(), EditorBrushCursorItem::TargetMovingMode);
        // Choosing the source and moving to the target must not paint anything.
        QVERIFY(!editor.engine()->isModified());

        QVERIFY(editor.stroke({QPoint(150, 80), QPoint(170, 90)}));
        QCOMPARE(cursor->mode(), EditorBrushCursorItem::CloneMode);
        auto *clone = qobject_cast<EditorBrushCloneStamp *>(layer->brushOfType(kLayerCloneType));
        // The offset is fixed by the first point of the stroke: 50 - 150 = -100 and 60 - 80 = -20.
        // The last point would have given (-120, -30).
        QCOMPARE(clone->sourceOffset(), QPoint(-100, -20));
        QVERIFY(editor.engine()->isModified());

        // A right click applies and waits for a new source.
        QSignalSpy applied(layer, &EditorBrushLayer::brushChanged);
        editor.mouse(QEvent::GraphicsSceneMousePress, QPoint(10, 10), Qt::RightButton);
        // Applying goes through the engine, so the mode and the signal count are read only once it
        // is idle.
        QVERIFY(QTest::qWaitFor([&] { return editor.engine()->isIdle(); }, 10000));
        QCOMPARE(cursor->mode(), EditorBrushCursorItem::ChooseSourceMode);
        QCOMPARE(applied.count(), 1);
    }

    void escapeWhileChoosingStillApplies()
    {
        BrushEditor editor;
        editor.enter();
        EditorBrushControlItem *layer = editor.layer();
        layer->setBrushType(kLayerCloneType);
        editor.mouse(QEvent::GraphicsSceneMousePress, QPoint(50, 60));
        editor.mouse(QEvent::GraphicsSceneMouseMove, QPoint(150, 80));
        QVERIFY(editor.stroke({QPoint(150, 80), QPoint(160, 80)}));
        QSignalSpy applied(layer, &EditorBrushLayer::brushChanged);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // With a clone stroke painted, Escape is taken by the layer and leads back to choosing a
        // source.
        QVERIFY(layer->keyEvent(&escape));
        QCOMPARE(layer->cursorItem()->mode(), EditorBrushCursorItem::ChooseSourceMode);
        // This single click picks the new source; only the stroke after the move paints.
        QVERIFY(editor.stroke({QPoint(150, 80)}));
        editor.mouse(QEvent::GraphicsSceneMouseMove, QPoint(180, 80));
        QVERIFY(editor.stroke({QPoint(180, 80), QPoint(190, 80)}));
        QVERIFY(editor.engine()->isModified());
        // Sets the mode on the cursor directly, so that painted strokes are still waiting when the
        // next Escape arrives.
        layer->cursorItem()->setMode(EditorBrushCursorItem::ChooseSourceMode, QPoint());
        // Only the difference counts, whatever the first Escape has already sent.
        const int before = applied.count();
        // The key is answered as not handled, yet the waiting strokes are applied: one more signal
        // follows and the engine is no longer modified.
        QVERIFY(!layer->keyEvent(&escape));
        QVERIFY(QTest::qWaitFor([&] { return editor.engine()->isIdle(); }, 10000));
        QCOMPARE(applied.count(), before + 1);
        QVERIFY(!editor.engine()->isModified());
        // Without a clone source in play Escape is not the layer's.
        layer->setBrushType(kLayerPaintType);
        QVERIFY(!layer->keyEvent(&escape));
    }

    void pickModeShowsCrossAndMagnifier()
    {
        ScopedBrush picker(4, [] {
            return new FilterBrush(EditorBrush::HasPick | EditorBrush::HasPlusMinus | EditorBrush::UsesHardness,
                                   QSize(0, 0));
        });
        BrushEditor editor;
        editor.enter();
        EditorBrushControlItem *layer = editor.layer();
        layer->setBrushType(4);
        layer->setBrushMode(EditorBrush::PickMode);
        QCOMPARE(editor.view()->cursor().shape(), Qt::CrossCursor);
        QCOMPARE(layer->cursorItem()->cursorStyle(), EditorBrushCursorItem::HiddenStyle);
        // Pick mode alone does not show the magnifier; it takes a mouse move to give it a
        // position.
        QVERIFY(!layer->magnifier()->isVisible());
        editor.mouse(QEvent::GraphicsSceneMouseMove, QPoint(30, 40));
        QVERIFY(layer->magnifier()->isVisible());
        layer->setBrushMode(EditorBrush::PlusMode);
        QCOMPARE(editor.view()->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!layer->magnifier()->isVisible());
    }

    void registeringAnswersThePreviousFactory()
    {
        bool called = false;
        EditorLayerRegistry::setBrushLayerFactory([&](EditorArea *, GraphicsView *, EditorImageItem *, QGraphicsItem *) {
            called = true;
            return nullptr;
        });
        // Registering hands back the factory it replaces. Calling that one sets the flag, which
        // proves it is the lambda above.
        EditorLayerRegistry::BrushLayerFactory previous = EditorBrushControlItem::registerLayer();
        QVERIFY(previous);
        previous(nullptr, nullptr, nullptr, nullptr);
        QVERIFY(called);
        GraphicsView view;
        EditorBrushLayer *made = EditorLayerRegistry::createBrushLayer(nullptr, &view, nullptr, nullptr);
        QVERIFY(qobject_cast<EditorBrushControlItem *>(made));
        // The layer was made without a parent item, so the test deletes it, while the view it was
        // given still exists.
        delete made;
        QVERIFY(EditorLayerRegistry::setBrushLayerFactory(nullptr));
    }
};

LV_TEST_CLASS(TstBrushLayer)
#include "tst_brushlayer.moc"
