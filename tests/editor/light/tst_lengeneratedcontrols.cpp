// The widgets of a description's controls: where they go in a grid and in a box
// layout, reversed sliders and their stops, values clamped to the range, colours
// from defaults and from numbers, controls that build nothing, and reading the
// widgets back into parameters after the user changed them.
#include "LvTest.h"

#include "CoColorButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorFilmShapePicker.h"
#include "LensflareEngine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace LensflareEngine;

namespace
{

// Counts the change signals the controls send.
class GeneratedControlsReceiver : public QObject
{
    Q_OBJECT

public:
    // Compared with exact numbers: 0 after building, and 3 after three changes by the user.
    int changes = 0;

public Q_SLOTS:
    // The tests pass makeControls both this object and a lambda that calls this slot, so the count
    // also shows that a change is not reported twice.
    void onValueChanged() { ++changes; }
};

// Wraps a bare array of controls into a full description. The file name is fixed, so a second call
// with the same directory replaces the first file; the tests here each use a directory of their
// own.
QString writeGeneratedControls(const QTemporaryDir &dir, const QByteArray &controls)
{
    const QString path = dir.filePath(QStringLiteral("controls.len"));
    LvTest::writeFile(path, "{\"name\": \"test\", \"controls\": " + controls + "}");
    return path;
}

// Returns the first entry with the name, or an empty map when there is none. The entry comes from
// the list that makeControls returned, and controlWidget finds the widget through it.
QVariantMap generatedControl(const QList<QVariant> &controls, const QString &name)
{
    for (const QVariant &entry : controls)
        if (entry.toMap().value(QStringLiteral("name")).toString() == name)
            return entry.toMap();
    return QVariantMap();
}

// Builds controls from small description files, compares the widgets and their places with the
// description, then reads the parameters back through the same list of controls.
class TstLenGeneratedControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "value" is what goes in, "shown" is what the slider displays and "read" is what comes back
    // as a parameter. The last two differ only on a reversed slider.
    void slidersReversedWithTheirStops_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<double>("value");
        QTest::addColumn<QVector<int>>("stops");
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("read");
        // A reversed slider shows minimum plus maximum minus value: 0 + 100 - 30 = 70. Reading
        // mirrors it back to 30. The stop at 50 is its own mirror image, so this row alone would
        // not show whether stops are mirrored.
        QTest::newRow("reversed mid stop") << QByteArray("0,50,100") << true << 30.0 << QVector<int> { 0, 50, 100 }
                                           << 70.0 << 30.0;
        // Here the stop at 20 must move to 80, and the stops must still come in ascending order.
        QTest::newRow("mirrored stop") << QByteArray("0,20,100") << true << 30.0 << QVector<int> { 0, 80, 100 }
                                       << 70.0 << 30.0;
        // Not reversed, and with a negative minimum: the first and last numbers are the range,
        // those between are inner stops.
        QTest::newRow("two inner stops") << QByteArray("-100,0,50,100") << false << 10.0
                                         << QVector<int> { -100, 0, 50, 100 } << 10.0 << 10.0;
        QTest::newRow("clamped") << QByteArray("0,100") << false << 400.0 << QVector<int> { 0, 100 } << 100.0
                                 << 100.0;
        // The value -20 is limited to 0, which a reversed slider shows as 100. Reading gives the
        // limited 0, not the original -20.
        QTest::newRow("clamped reversed") << QByteArray("0,100") << true << -20.0 << QVector<int> { 0, 100 }
                                          << 100.0 << 0.0;
    }

    void slidersReversedWithTheirStops()
    {
        // The names and types must match the columns declared in the data function, or the fetch
        // fails at run time.
        QFETCH(QByteArray, range);
        QFETCH(bool, reverse);
        QFETCH(double, value);
        QFETCH(QVector<int>, stops);
        QFETCH(double, shown);
        QFETCH(double, read);
        QTemporaryDir dir;
        // The default of 1 is there only to be overridden: the value passed to makeControls must
        // win over it.
        const QString path = writeGeneratedControls(dir,
            "[{\"control\": \"sliderbox\", \"name\": \"s\", \"range\": \"" + range
                + "\", \"default\": 1, \"reverse\": " + (reverse ? "true" : "false") + "}]");
        // The host owns the layout and becomes the parent of the widgets placed in it, so the
        // pointers in the vector must not be deleted and are valid only as long as the host lives.
        QWidget host;
        auto *grid = new QGridLayout(&host);
        QVector<QWidget *> widgets;
        GeneratedControlsReceiver receiver;
        const QList<QVariant> controls
            = makeControls(path, grid, widgets, &receiver, [&receiver] { receiver.onValueChanged(); }, { { "s", value } });
        auto *slider = qobject_cast<CoSliderBox *>(controlWidget(generatedControl(controls, "s")));
        QVERIFY(slider);
        QCOMPARE(slider->sliderWidget()->stops(), stops);
        QCOMPARE(slider->value(), shown);
        QCOMPARE(getControlParam(controls).value("s").toDouble(), read);
        // Building the widgets and giving them their first values must not count as a change by
        // the user.
        QCOMPARE(receiver.changes, 0);
    }

    void placesInAGrid()
    {
        QTemporaryDir dir;
        // The list mixes controls that get a widget with some that cannot: "bad" has a colour of
        // two parts, "norange" a range of one number, and "knob" is no known kind.
        const QString path = writeGeneratedControls(dir, R"([
            {"control": "sliderbox", "name": "size", "title": "opacity", "range": "1,10", "default": 4},
            {"control": "checkbox", "name": "on", "default": true},
            {"control": "color", "name": "tint", "default": "255,128,0", "pos": "right"},
            {"control": "color", "name": "bad", "default": "1,2"},
            {"control": "sliderbox", "name": "norange", "range": "5"},
            {"control": "lightshape", "name": "shape"},
            {"control": "constant", "name": "obj", "default": "mesh.obj"},
            {"control": "value", "name": "level", "default": 3},
            {"control": "knob", "name": "unknown"}])");
        QWidget host;
        auto *grid = new QGridLayout(&host);
        QVector<QWidget *> widgets;
        GeneratedControlsReceiver receiver;
        const QList<QVariant> controls
            = makeControls(path, grid, widgets, &receiver, [&receiver] { receiver.onValueChanged(); }, QVariantMap());
        // An entry stays in the returned list even when it has no widget, so the list matches the
        // description one to one.
        QCOMPARE(controls.size(), 9);

        auto *slider = qobject_cast<CoSliderBox *>(controlWidget(generatedControl(controls, "size")));
        auto *check = qobject_cast<QCheckBox *>(controlWidget(generatedControl(controls, "on")));
        auto *tint = qobject_cast<CoColorButton *>(controlWidget(generatedControl(controls, "tint")));
        QVERIFY(slider && check && tint);
        // In a grid the label takes column 0 and the slider column 1, while a check box carries
        // its own text and sits in column 0.
        QCOMPARE(grid->itemAtPosition(0, 1)->widget(), slider);
        QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget())->text(), QObject::tr("opacity"));
        QCOMPARE(grid->itemAtPosition(1, 0)->widget(), check);
        // "right": the previous row's right half.
        QVERIFY(qobject_cast<QLabel *>(grid->itemAtPosition(1, 2)->widget()));
        QCOMPARE(grid->itemAtPosition(1, 3)->widget(), tint);
        QCOMPARE(tint->color(), QColor(255, 128, 0));
        // "bad" still leaves its label behind, which is why the count below has two colour labels
        // but only one colour button.
        for (const char *none : { "bad", "norange", "obj", "level", "unknown" })
            QVERIFY2(!controlWidget(generatedControl(controls, none)), none);
        // A light shape: a label and a light-shape button on a row of its own.
        QVERIFY(qobject_cast<EditorFilmLightShapeButton *>(controlWidget(generatedControl(controls, "shape"))));
        // One variable takes both the row span and the column span, since neither is checked; the
        // call requires an address for each.
        int shapeRow = -1, shapeColumn = -1, shapeSpan = 0;
        grid->getItemPosition(grid->indexOf(controlWidget(generatedControl(controls, "shape"))), &shapeRow, &shapeColumn,
                              &shapeSpan, &shapeSpan);
        QCOMPARE(shapeColumn, 1);
        QVERIFY(qobject_cast<QLabel *>(grid->itemAtPosition(shapeRow, 0)->widget()));
        // Slider box, check box, two colour labels, one colour button, the shape's label and button.
        QCOMPARE(widgets.size(), 7);

        // "obj" and "level" have no widget, so their values come straight from the defaults. "bad"
        // and "unknown" give no key at all, instead of an empty value.
        const QVariantMap params = getControlParam(controls);
        QCOMPARE(params.value("size").toDouble(), 4.0);
        QCOMPARE(params.value("on").toBool(), true);
        // A colour is read back as a number with alpha on top: FF, then FF, 80 and 00 for 255, 128
        // and 0.
        QCOMPARE(params.value("tint").toUInt(), 0xFFFF8000u);
        QCOMPARE(params.value("obj").toString(), QStringLiteral("mesh.obj"));
        QCOMPARE(params.value("level").toInt(), 3);
        QVERIFY(!params.contains("bad") && !params.contains("unknown"));
        // Only the end of the path is compared, because the part before it depends on where the
        // resources are.
        QVERIFY(params.value("shape").toString().endsWith(QStringLiteral("/free/shape-101.ies")));

        // The window is shown so that the layout gives the check box its real size before the
        // click position is computed from its height.
        host.show();
        // The click lands near the left edge because a check box reacts on its indicator and text
        // only; the middle of a wide one could miss both.
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, check->height() / 2));
        // Calls the button's handler directly, so no colour dialog has to be opened and operated.
        tint->onColorChanged(QColor(1, 2, 3));
        // The 9 lies inside the range of 1 to 10 and differs from the current 4, so it is a real
        // change.
        slider->setValue(9);
        QCOMPARE(receiver.changes, 3);
        // The same list is read again without rebuilding: the parameters come from the widgets'
        // current state, not from a copy made when they were built.
        const QVariantMap changed = getControlParam(controls);
        QCOMPARE(changed.value("on").toBool(), false);
        QCOMPARE(changed.value("tint").toUInt(), 0xFF010203u);
        QCOMPARE(changed.value("size").toDouble(), 9.0);
    }

    // Covers the other kind of layout, with a value supplied for each control in place of its
    // default.
    void valuesOverrideDefaultsInABox()
    {
        QTemporaryDir dir;
        const QString path = writeGeneratedControls(dir, R"([
            {"control": "sliderbox", "name": "size", "title": "opacity", "range": "0,10", "default": 4},
            {"control": "checkbox", "name": "on", "default": true},
            {"control": "color", "name": "tint", "default": "255,128,0"},
            {"control": "color", "name": "shade", "default": "0,0,0"}])");
        QWidget host;
        auto *box = new QVBoxLayout(&host);
        QVector<QWidget *> widgets;
        GeneratedControlsReceiver receiver;
        // Each value differs from its default, so a value that was ignored would show. The two
        // colours come in different forms, one as a number and one as a QColor.
        const QVariantMap values { { "size", 7 }, { "on", false }, { "tint", 0xFF102030u },
            { "shade", QColor(9, 8, 7) } };
        const QList<QVariant> controls
            = makeControls(path, box, widgets, &receiver, [&receiver] { receiver.onValueChanged(); }, values);
        auto *slider = qobject_cast<CoSliderBox *>(controlWidget(generatedControl(controls, "size")));
        QVERIFY(slider);
        // A box has no column for labels, so the title becomes the slider's own prefix and the
        // slider takes the bar style.
        QCOMPARE(slider->prefix(), QObject::tr("opacity"));
        QCOMPARE(slider->sliderType(), CoSlider::Bar);
        const QVariantMap params = getControlParam(controls);
        QCOMPARE(params.value("size").toDouble(), 7.0);
        QCOMPARE(params.value("on").toBool(), false);
        // Whatever form a colour was given in, it is read back as a number: QColor(9, 8, 7)
        // becomes 0xFF090807.
        QCOMPARE(params.value("tint").toUInt(), 0xFF102030u);
        QCOMPARE(params.value("shade").toUInt(), 0xFF090807u);
    }

    // A file that cannot be read must leave the caller's layout and widget list untouched, as well
    // as returning no controls.
    void unreadableDescriptionBuildsNothing()
    {
        QWidget host;
        auto *grid = new QGridLayout(&host);
        QVector<QWidget *> widgets;
        GeneratedControlsReceiver receiver;
        QVERIFY(makeControls(QStringLiteral("/nonexistent/x.len"), grid, widgets, &receiver,
            [&receiver] { receiver.onValueChanged(); }, QVariantMap())
                    .isEmpty());
        QVERIFY(widgets.isEmpty());
        QCOMPARE(grid->count(), 0);
    }
};

} // namespace

LV_TEST_CLASS(TstLenGeneratedControls)
#include "tst_lengeneratedcontrols.moc"
