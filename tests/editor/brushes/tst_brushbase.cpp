// The brush base and factory: which brushes exist and in what order, their stored
// settings, the "more" rows of their controls, and the stroke record.
#include "BrushDoubles.h"
#include "EditorTabDoubles.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorBrushCloneStamp.h"
#include "EditorBrushStroke.h"
#include "FilterWorkerRegistry.h"
#include "LvTest.h"

#include <QAbstractSpinBox>
#include <QDataStream>
#include <QVBoxLayout>

using namespace BrushTest;

namespace {

// A brush with one "more" row that records what it was told.
class MoreRowBrush : public FilterBrush
{
public:
    MoreRowBrush() : FilterBrush(0x0b, QSize()) {}
    QWidget *createControlWidget(QWidget *parent) override
    {
        auto *widget = new QWidget(parent);
        auto *layout = new QVBoxLayout(widget);
        // Two rows are added, so that a report from the second (index 1) can be told from one of
        // the first (index 0).
        addMoreButton(layout);
        addMoreButton(layout);
        return widget;
    }
    // Keeps each report in the order it came, so a test can check the number and order of the
    // calls as well as their values.
    void onMoreButtonToggled(int index, bool checked) override { toggles << qMakePair(index, checked); }
    QList<QPair<int, bool>> toggles;
};

// The types stay in the order of the factory's list; they are not sorted here, because that order
// is itself tested.
QList<int> typesOf(const EditorBrushFactory &factory)
{
    QList<int> types;
    for (EditorBrush *brush : factory.brushList())
        types << brush->type();
    return types;
}

} // namespace

class TstBrushBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If the texts do not load, QtTest runs none of the cases, which compare names and captions
    // such as "Red Eye" and "More".
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }
    // QtTest calls this after every test function, even one that a failed check ended early, so
    // testing mode never carries over into the next case.
    void cleanup() { CoSettings::setTesting(false); }

    void factoryMakesTheRetouchBrushesByType()
    {
        EditorBrushFactory factory;
        const QList<int> types = typesOf(factory);
        // Only these three are asked for by type; the list may hold others, and the order check
        // below covers them too.
        QVERIFY(types.contains(12) && types.contains(13) && types.contains(17));
        QList<int> sorted = types;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(types, sorted);
        // A type without a brush gives a null pointer, on either side of the types in use.
        QVERIFY(!factory.brushOfType(0));
        QVERIFY(!factory.brushOfType(19));
        struct Case
        {
            int type;
            int flags;
            QString icon;
            QString name;
        };
        for (const Case &c : {Case{12, 0x19, "editor_redeye", "Red Eye"}, Case{13, 0x18, "editor_moleremove", "Spot Removal"},
                              Case{17, 0x09, "editor_clonestamp", "Clone Stamp"}}) {
            EditorBrush *brush = factory.brushOfType(c.type);
            QVERIFY(brush);
            QCOMPARE(brush->type(), c.type);
            QCOMPARE(brush->flags(), c.flags);
            QCOMPARE(brush->iconName(), c.icon);
            QCOMPARE(brush->name(), c.name);
            // As a QObject child the brush is deleted together with its factory, so a pointer from
            // brushOfType() must not outlive the factory.
            QCOMPARE(brush->parent(), &factory);
        }
    }

    // The condition given with a brush is looked at when a factory is made. The same two entries
    // therefore give no brush in the first factory and both brushes in the second, once testing
    // mode is on and the worker is known.
    void availabilityDecidesWhetherABrushIsMade()
    {
        const QString worker = QStringLiteral("TstBrushBaseWorker");
        ScopedBrush testing(18, [] { return new FilterBrush(0x58, QSize()); }, [] { return CoSettings::isTesting(); });
        ScopedBrush byWorker(kFilterType, [] { return new FilterBrush(0x0b, QSize()); },
                             [worker] { return FilterWorkerRegistry::contains(worker); });
        QVERIFY(testing.registered && byWorker.registered);
        // A type is entered once.
        QVERIFY(!EditorBrushFactory::registerBrush(18, [] { return new FilterBrush(0, QSize()); }));
        {
            EditorBrushFactory factory;
            QVERIFY(!factory.brushOfType(18));
            QVERIFY(!factory.brushOfType(kFilterType));
        }
        CoSettings::setTesting(true);
        // The creator returns null because no worker is ever made here: the condition asks only
        // whether the name is registered.
        FilterWorkerRegistry::add(worker, [](const QVariant &) -> FilterWorker * { return nullptr; });
        EditorBrushFactory factory;
        // Taken out again right after the factory is built and before the checks, since a failing
        // QVERIFY leaves the function and would keep the name registered. The brush has to be
        // there all the same, as it was made with the factory.
        FilterWorkerRegistry::remove(worker);
        QVERIFY(factory.brushOfType(18));
        QVERIFY(factory.brushOfType(kFilterType));
        QCOMPARE(factory.brushOfType(18)->type(), 18);
        // Type 18 was entered before kFilterType and still comes last, so the list follows the
        // type numbers and not the order of entry.
        QCOMPARE(typesOf(factory).last(), 18);
    }

    // The spies listen to the factory while the signals are emitted by one of its brushes, so each
    // count or value found below has passed through the factory unchanged.
    void factoryRelaysTheBrushesSignals()
    {
        EditorBrushFactory factory;
        QSignalSpy parameters(&factory, &EditorBrushFactory::parameterChanged);
        QSignalSpy rects(&factory, &EditorBrushFactory::rectUpdated);
        QSignalSpy sizes(&factory, &EditorBrushFactory::brushSizeChanged);
        QSignalSpy work(&factory, &EditorBrushFactory::workerProcessRequested);
        EditorBrush *brush = factory.brushOfType(17);
        emit brush->parameterChanged();
        emit brush->rectUpdated(QRectF(1, 2, 3, 4));
        emit brush->brushSizeChanged(7);
        emit brush->workerProcessRequested({{"a", 1}});
        QCOMPARE(parameters.count(), 1);
        QCOMPARE(rects.at(0).at(0).toRectF(), QRectF(1, 2, 3, 4));
        QCOMPARE(sizes.at(0).at(0).toInt(), 7);
        QCOMPARE(work.at(0).at(0).toMap().value("a").toInt(), 1);
    }

    void cloneStrengthIsReadFromItsSettingsWithinRange_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("strength");
        QTest::newRow("missing") << QVariant() << 100;
        QTest::newRow("in range") << QVariant("40") << 40;
        QTest::newRow("above") << QVariant("250") << 100;
        QTest::newRow("below") << QVariant("0") << 1;
        QTest::newRow("negative") << QVariant("-9") << 1;
        // Text that is no number must give the default 100. Were it read as 0 and then brought
        // into range it would end up as 1, like the "0" and "-9" rows.
        QTest::newRow("not a number") << QVariant("strong") << 100;
    }
    void cloneStrengthIsReadFromItsSettingsWithinRange()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, strength);
        QVariantMap map;
        // For the "missing" row the key is left out altogether, so the map is empty rather than
        // holding an invalid value.
        if (stored.isValid())
            map.insert("strength", stored);
        // Has to be stored before the brush is made, since nothing tells the brush to read its
        // settings again afterwards.
        CoConfig::setValue(QStringLiteral("Editor/Brush.CloneStamp"), map);
        EditorBrushCloneStamp brush;
        QCOMPARE(brush.strength(), strength);
        QCOMPARE(brush.parameters().value("opacity").toInt(), strength);
        QCOMPARE(brush.parameters().value("opacityAdaptive").toBool(), true);
    }

    void cloneSliderStoresItsValueAsText()
    {
        // An empty map clears the strength left by earlier cases, so the slider starts at its
        // default of 100.
        CoConfig::setValue(QStringLiteral("Editor/Brush.CloneStamp"), QVariantMap());
        EditorBrushCloneStamp brush;
        QSignalSpy changed(&brush, &EditorBrush::parameterChanged);
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        auto *slider = controls->findChild<CoSliderBox *>();
        QVERIFY(slider);
        QCOMPARE(slider->value(), 100.0);
        // The spin box can take keyboard focus only in a shown window, and the typed keys depend
        // on that.
        showInWindow(parent, controls);
        QAbstractSpinBox *spin = slider->spinBoxWidget();
        spin->setFocus();
        // With everything selected, the typed 37 replaces the old 100 instead of being inserted
        // into it.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("37"));
        QTest::keyClick(spin, Qt::Key_Return);
        // The whole entry must give one change: the digits typed on the way to 37 are not reported
        // singly. QTRY_COMPARE keeps checking for a while, as the signal may come after the key
        // event.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(brush.strength(), 37);
        const QVariantMap stored = CoConfig::mapValue(QStringLiteral("Editor/Brush.CloneStamp"));
        QCOMPARE(stored.value("strength").toString(), QStringLiteral("37"));
        // A new brush reads it back.
        EditorBrushCloneStamp again;
        QCOMPARE(again.strength(), 37);
    }

    void moreRowsToggleTheirCaptionAndReportTheirIndex()
    {
        MoreRowBrush brush;
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        showInWindow(parent, controls);
        QCOMPARE(brush.moreToggleButtons().size(), 2);
        // The toggle and caption lists run in parallel: the same index in both means the same row.
        CoIconButton *caption = brush.moreTextButtons().at(1);
        QCOMPARE(caption->text(), QStringLiteral("More"));
        // Clicking the caption turns the row's icon button.
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(brush.moreToggleButtons().at(1)->isChecked());
        QCOMPARE(caption->text(), QStringLiteral("Less"));
        // The second click goes to the icon button itself, so both ways of turning a row are tried
        // and must lead to the same caption.
        QTest::mouseClick(brush.moreToggleButtons().at(1), Qt::LeftButton);
        QCOMPARE(caption->text(), QStringLiteral("More"));
        QCOMPARE(brush.moreTextButtons().at(0)->text(), QStringLiteral("More"));
        // Each click is reported exactly once, with index 1 and the new state; nothing is reported
        // for the untouched row 0.
        const QList<QPair<int, bool>> expected{{1, true}, {1, false}};
        QCOMPARE(brush.toggles, expected);
    }

    void strokeRecordKeepsItsFieldsAndDefaults()
    {
        EditorBrushStroke empty;
        // With no keys in the map, restore() must leave the defaults: an empty path, isPlus true,
        // radius 1 and hardness 100.
        empty.restore(QVariantMap());
        QVERIFY(empty.path.isEmpty());
        QCOMPARE(empty.isPlus, true);
        QCOMPARE(empty.radius, 1.0);
        QCOMPARE(empty.hardness, 100);

        // The path has a move, a line and a curve (which Qt stores as three elements), so every
        // kind of element goes through saving. The other fields differ from their defaults too, so
        // one that got lost would show.
        QPainterPath path(QPointF(3, 4));
        path.lineTo(50.5, 60);
        path.cubicTo(1, 2, 3, 4, 5, 6);
        const EditorBrushStroke stroke(path, false, 12.25, 35);
        EditorBrushStroke back;
        back.restore(stroke.save());
        QCOMPARE(back.path, path);
        QCOMPARE(back.isPlus, false);
        QCOMPARE(back.radius, 12.25);
        QCOMPARE(back.hardness, 35);
        QCOMPARE(EditorBrushStroke::fromVariant(QVariant::fromValue(stroke)).radius, 12.25);
        // A variant that holds something other than a stroke gives a default stroke, seen here by
        // its hardness of 100.
        QCOMPARE(EditorBrushStroke::fromVariant(QVariant(5)).hardness, 100);

        // A path whose element count the bytes cannot hold is not read.
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The count claims 2^30 elements, but only one follows: its type 0 and two
            // coordinates, 24 bytes in all with the count. Reading must compare the count with the
            // bytes present before making room for that many.
            out << qint32(1 << 30) << qint32(0) << 1.0 << 2.0;
        }
        EditorBrushStroke forged;
        forged.restore(QVariantMap{{"path", bytes}, {"radius", 4.0}});
        QVERIFY(forged.path.isEmpty());
        // A refused path does not spoil the rest of the record: the radius beside it is still
        // taken over.
        QCOMPARE(forged.radius, 4.0);
    }
};

LV_TEST_CLASS(TstBrushBase)
#include "tst_brushbase.moc"
