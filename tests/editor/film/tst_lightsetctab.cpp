// The lights tab with generated controls as the user drives it in the editor's
// light panel: controls built per description under the separator, the
// description's tint, rebuilding on another current entry, stored actions,
// "defaults", remembered values, the test descriptions of testing mode; the
// control parameters of light-profile layouts, centres and companion constants;
// and the bundle's lamps redrawn by their controls.
#include "LightTabFixture.h"

#include "CoColorButton.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorFilmLightsEtcWidget.h"
#include "LensflareLists.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QTemporaryDir>

namespace LightsEtcTabTest {

using LightTabFixture::LightPanel;

// List positions of the fixture's descriptions ("none" is 0).
constexpr int kLampTinted = 1;
// Both positions follow from the files lamp-a and lamp-b that initTestCase writes. testingMode
// checks the names at these positions, so another lamp file that sorts before them would shift the
// constants.
constexpr int kLampPlain = 2;

// Four controls give four widgets: "$tint" gives none, "size" and "rays" one each, "warm" a label
// and a button. "size" starts at 40 here and at 70 in the plain description, so its value tells
// which of the two is built.
const char kLightsEtcTinted[] = R"({"controls": [
 {"name": "$tint", "control": "constant", "default": "10,20,30"},
 {"name": "size", "control": "sliderbox", "title": "scale", "range": "0,100", "default": 40},
 {"name": "rays", "control": "checkbox", "title": "filteroption/rays", "default": true},
 {"name": "warm", "control": "color", "title": "color/tint", "default": "255,128,0"}],
 "resources": {"g": {"type": "glow", "scaletype": "scale", "size": 0.5}}, "objects": [{"file": "$g"}]})";
// It shares the control name "size" with the tinted description but has no "$tint", so choosing it
// must switch the tint off and turn the colour button white.
const char kLightsEtcPlain[] = R"({"controls": [
 {"name": "size", "control": "sliderbox", "title": "scale", "range": "0,100", "default": 70}],
 "resources": {"g": {"type": "glow", "scaletype": "scale", "size": 0.5}}, "objects": [{"file": "$g"}]})";

// Writes the description as base.len and its thumbnail as base-t.jpg, and returns false as soon as
// one fails. QImage::save creates no folders, so the folder of base must exist by then.
bool writeLightsEtcDescription(const QString &base, const char *text)
{
    return LvTest::writeFile(base + ".len", text)
           && FilmFixture::filled(40, 30, qRgb(200, 120, 60)).save(base + "-t.jpg", "JPG");
}

// Gives null when the tab does not open or is of another class, so callers check the result before
// using it.
EditorFilmLightsEtcWidget *lightsTab(LightPanel &p)
{
    return qobject_cast<EditorFilmLightsEtcWidget *>(p.open("LightsEtc"));
}

// Returns the first slider box among the generated widgets, or null without one. Fetch it again
// after another entry has become current, because the rebuild replaces the widgets and an older
// pointer no longer belongs to the tab.
CoSliderBox *generatedBox(EditorFilmLightsEtcWidget *tab)
{
    for (QWidget *w : tab->generatedWidgets())
        if (auto *box = qobject_cast<CoSliderBox *>(w))
            return box;
    return nullptr;
}

// A control list without widgets: constants and values carry their defaults.
QList<QVariant> constantControls(const QVariantMap &defaults)
{
    QList<QVariant> out;
    // QVariantMap iterates in key order, so the controls come out sorted by name, not in the order
    // the caller wrote them.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        out << QVariantMap{{"name", it.key()}, {"control", "constant"}, {"default", it.value()}};
    return out;
}

// Sets count to the number of pixels that differ at all, even by one step in one channel, and
// returns b as ARGB32. The loops run over the size of a, so b must be at least as large.
QImage changedPixels(const QImage &a, const QImage &b, int *count)
{
    *count = 0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            *count += x.pixel(i, j) != y.pixel(i, j);
    return y;
}

} // namespace LightsEtcTabTest

using namespace LightsEtcTabTest;

// The panel tests each open their own LightPanel and work asynchronously: after a click or a
// changed value, settle() has to succeed before runs or preview are read, or the check would see
// the previous state. groupTypes and profileCentreAndConstants need no panel, as they call the
// static controlParameters() on hand-made control lists.
class TstLightsEtcTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    // Holds a profile and a companion with the same "k" as the one under mRoot, so that only the
    // location can explain why its constant is not taken.
    QTemporaryDir mOutside;

private Q_SLOTS:
    void initTestCase()
    {
        // Needed by bundleLampsDraw, which works on the bundle's own descriptions instead of the
        // files written below.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QVERIFY(mRoot.isValid() && mOutside.isValid());
        const QString root = mRoot.path() + "/res/filter/lightetc/";
        QVERIFY(LvTest::writeFile(root + "category.ini", "[lamps]\ntitle = Lamps\nprefix = lamp\n"));
        // The thumbnails saved next need both folders to exist.
        QVERIFY(QDir().mkpath(root + "free") && QDir().mkpath(root + "test"));
        QVERIFY(writeLightsEtcDescription(root + "free/lamp-a", kLightsEtcTinted));
        QVERIFY(writeLightsEtcDescription(root + "free/lamp-b", kLightsEtcPlain));
        QVERIFY(writeLightsEtcDescription(root + "test/lamp-t", kLightsEtcPlain));
        const QString shapes = mRoot.path() + "/res/filter/lightshape/free/";
        QVERIFY(LvTest::writeFile(shapes + "shape-1.ies", "IESNA:LM-63-2002\n"));
        // "k" is 5 here and 1 in the control list of the test, so the result shows whether the
        // companion was read. "other" names a control there that is not a constant.
        QVERIFY(LvTest::writeFile(shapes + "shape-1.ini", R"({"k": 5, "other": 7})"));
        QVERIFY(LvTest::writeFile(shapes + "shape-2.ies", "IESNA:LM-63-2002\n"));
        // The padding alone is 70 * 1024 = 71680 bytes. The text is still valid JSON with "k" at
        // 5, so a result of 1 can only come from the size.
        QVERIFY(LvTest::writeFile(shapes + "shape-2.ini",
                                  "{\"k\": 5, \"pad\": \"" + QByteArray(70 * 1024, 'x') + "\"}"));
        QVERIFY(LvTest::writeFile(mOutside.path() + "/shape-1.ies", "IESNA:LM-63-2002\n"));
        QVERIFY(LvTest::writeFile(mOutside.path() + "/shape-1.ini", R"({"k": 5})"));
    }

    // Qt Test runs init and cleanup around every test function and every data row, also after a
    // failed check. A test may therefore change the resource path or testing mode without
    // affecting the next one.
    void init() { CoResource::setResourcePath(mRoot.path()); }
    void cleanup()
    {
        CoResource::setResourcePath(QString());
        CoSettings::setTesting(false);
    }

    // "ies_number" lays out up to eight lights: "pos_<i><n>" up to n, "none" after;
    // stored numbers beyond the layouts fill all eight.
    void groupTypes_data()
    {
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QStringList>("types");
        const QStringList none{"none", "none", "none", "none", "none", "none", "none", "none"};
        QStringList eight;
        // Gives "pos_18", "pos_28" up to "pos_88": first the light's own number, then the number
        // of lights in the layout.
        for (int i = 1; i <= 8; ++i)
            eight << QString("pos_%1").arg(i) + "8";
        QTest::newRow("0") << QVariant(0) << none;
        QTest::newRow("3") << QVariant(3.0)
                           << QStringList{"pos_13", "pos_23", "pos_33", "none", "none", "none", "none", "none"};
        QTest::newRow("8") << QVariant(8) << eight;
        QTest::newRow("20") << QVariant(20) << eight;
        // 1e300 does not fit an int, and converting it directly is undefined in C++, so the count
        // has to be limited while it is still a double.
        QTest::newRow("huge") << QVariant(1e300) << eight;
        QTest::newRow("negative") << QVariant(-4) << none;
        // Text that is no number converts to 0 and so lays out no lights.
        QTest::newRow("text") << QVariant("many") << none;
    }
    void groupTypes()
    {
        QFETCH(QVariant, number);
        QFETCH(QStringList, types);
        const QVariantMap out = EditorFilmLightsEtcWidget::controlParameters(constantControls({{"ies_number", number}}));
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(out.value(QString("grouptype%1").arg(i)).toString(), types.at(i - 1));
        // Without an "ies_number" control the group keys are missing altogether, whereas a number
        // of 0 writes all eight as "none".
        QVERIFY(!EditorFilmLightsEtcWidget::controlParameters(constantControls({{"x", 1}})).contains("grouptype1"));
    }

    // The centre follows the offset only with a profile; the profile's companion
    // gives the constants it names, read only below the resource root and when small.
    void profileCentreAndConstants_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QVariant>("offset");
        QTest::addColumn<QVariant>("centre");
        QTest::addColumn<int>("k");
        const QString inside = ":/res/filter/lightshape/free/shape-1.ies";
        // The null shape leaves "ies_shape" out of the controls, so there is neither a centre nor
        // a companion and "k" keeps its default of 1.
        QTest::newRow("no profile") << QString() << QVariant(0.5) << QVariant() << 1;
        QTest::newRow("middle") << inside << QVariant(0.5) << QVariant("0, 0.000000") << 5;
        // The centre is the offset less 0.5, written with six decimals: 0.75 - 0.5 gives "0,
        // 0.250000".
        QTest::newRow("low") << inside << QVariant(0.75) << QVariant("0, 0.250000") << 5;
        // Only the centre is dropped for an infinite offset; the companion is still read, so "k"
        // becomes 5.
        QTest::newRow("not finite") << inside << QVariant("inf") << QVariant() << 5;
        // A name too short for a base and an ".ies" ending still counts as a profile for the
        // centre, but leads to no companion.
        QTest::newRow("short path") << QString("a.ie") << QVariant(0.5) << QVariant("0, 0.000000") << 1;
        QTest::newRow("outside the root") << mOutside.path() + "/shape-1.ies" << QVariant(0.5)
                                          << QVariant("0, 0.000000") << 1;
        QTest::newRow("companion too large") << ":/res/filter/lightshape/free/shape-2.ies" << QVariant(0.5)
                                             << QVariant("0, 0.000000") << 1;
    }
    void profileCentreAndConstants()
    {
        QFETCH(QString, shape);
        QFETCH(QVariant, offset);
        QFETCH(QVariant, centre);
        QFETCH(int, k);
        QVariantMap defaults{{"ies_offset", offset}, {"k", 1}};
        // Tests for null, not for empty: only the "no profile" row passes a null string, and its
        // key must be absent.
        if (!shape.isNull())
            defaults.insert("ies_shape", shape);
        QList<QVariant> controls = constantControls(defaults);
        // A key of the companion that names no constant is not taken.
        controls << QVariantMap{{"name", "other"}, {"control", "sliderbox"}, {"range", "0,10"}, {"default", 1}};
        const QVariantMap out = EditorFilmLightsEtcWidget::controlParameters(controls);
        // For a missing key value() returns an invalid QVariant, which equals the QVariant() of
        // the rows that expect no centre.
        QCOMPARE(out.value("ies_center"), centre);
        QCOMPARE(out.value("k").toInt(), k);
        QVERIFY(!out.contains("other"));
    }

    // Controls are built under the shown separator with the description's tint; the
    // current entry clicked again keeps their values, another current entry (even
    // hovered) rebuilds them with defaults, and so does coming back.
    void generatedControls()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightsEtcWidget *tab = lightsTab(p);
        QVERIFY(tab);
        QCOMPARE(p.panel->tab(4), tab);
        QVERIFY(tab->separator()->isHidden());
        // Before a description is chosen no controls exist, and the action leaves the key out
        // instead of carrying an empty map.
        QVERIFY(!tab->makeProperty(false).parameters().contains("controlparameters"));
        p.click(kLampTinted);
        QVERIFY(p.settle());
        QVERIFY(!tab->separator()->isHidden());
        QCOMPARE(tab->generatedWidgets().size(), 4); // box, check box, colour label and button
        QVERIFY(tab->tintCheck()->isChecked());
        QCOMPARE(tab->colorButton()->color(), QColor(10, 20, 30));
        CoSliderBox *size = generatedBox(tab);
        QVERIFY(size);
        QCOMPARE(size->value(), 40.0);
        QVariantMap controls = p.runs.last().value("controlparameters").toMap();
        QCOMPARE(controls.value("size").toDouble(), 40.0);
        QCOMPARE(controls.value("rays").toBool(), true);
        // The default "255,128,0" arrives as an opaque ARGB number: alpha FF, red FF, green 80
        // (128), blue 00.
        QCOMPARE(controls.value("warm").toUInt(), 0xFFFF8000u);

        // Forgets the earlier runs, so that the one read below comes from the slider move.
        p.mark();
        size->setValue(85);
        QVERIFY(p.settle());
        QCOMPARE(p.runs.last().value("controlparameters").toMap().value("size").toDouble(), 85.0);
        p.click(kLampTinted);
        QVERIFY(p.settle());
        // The same pointer proves that the widgets were kept; a rebuild would have made a new box
        // at 40.
        QCOMPARE(generatedBox(tab), size);
        QCOMPARE(size->value(), 85.0);

        // A hover over the other description, then leaving the list.
        tab->setClicked(false);
        // No click follows, so the hover alone must make the plain description current and rebuild
        // the controls.
        p.hover(kLampPlain);
        QVERIFY(p.settle());
        QCOMPARE(generatedBox(tab)->value(), 70.0);
        QVERIFY(!tab->tintCheck()->isChecked());
        QCOMPARE(tab->colorButton()->color(), QColor(Qt::white));
        QCOMPARE(tab->generatedWidgets().size(), 1);
        p.leaveList();
        QVERIFY(p.settle());
        QCOMPARE(tab->builtPath(), LensflareEngine::makeLenPath(tab->list()->filePath()));
        // Back on the clicked entry the box shows the default 40, not the 85 set earlier, because
        // the rebuild on hover dropped it.
        QCOMPARE(generatedBox(tab)->value(), 40.0);
        // "none" builds nothing and hides the separator.
        p.click(0);
        QVERIFY(p.settle());
        QVERIFY(tab->generatedWidgets().isEmpty());
        QVERIFY(tab->separator()->isHidden());
    }

    // A stored action brings back its control values and its own tint; "defaults"
    // brings back the description's tint, or none and white.
    void storedActionAndReset()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightsEtcWidget *tab = lightsTab(p);
        QVERIFY(tab);
        p.click(kLampTinted);
        QVERIFY(p.settle());
        // Taken while the tinted lamp is chosen, so the action leads back to that entry. The
        // values put in below all differ from the description's defaults (77 for 40, false for
        // true, green for 10,20,30), so defaults cannot pass for restored values.
        QVariantMap parameters = tab->makeProperty(true).parameters();
        parameters.insert("controlparameters", QVariantMap{{"size", 77}, {"rays", false}});
        parameters.insert("tint", true);
        parameters.insert("tintcolor", 0xFF00FF00u);
        // Moves to the other description first, so that enter() has to change the entry and
        // rebuild the controls, not just set values.
        p.click(kLampPlain);
        QVERIFY(p.settle());
        tab->enter(ActionProperty("Film", parameters), false);
        QVERIFY(p.settle());
        // Equal paths mean the restored entry is selected, not merely current as under a hover.
        QCOMPARE(tab->list()->filePath(), tab->list()->selectedFilePath());
        QCOMPARE(tab->list()->indexOf(tab->list()->filePath()), kLampTinted);
        QCOMPARE(generatedBox(tab)->value(), 77.0);
        QCOMPARE(tab->colorButton()->color(), QColor(0, 255, 0));
        QVERIFY(tab->tintCheck()->isChecked());
        QVariantMap controls = p.runs.last().value("controlparameters").toMap();
        QCOMPARE(controls.value("size").toDouble(), 77.0);
        QCOMPARE(controls.value("rays").toBool(), false);

        tab->angleBox()->setValue(40);
        QVERIFY(p.settle());
        QTest::mouseClick(p.panel->resetButton(), Qt::LeftButton);
        QVERIFY(p.settle());
        QCOMPARE(tab->angleBox()->value(), 0.0);
        QCOMPARE(generatedBox(tab)->value(), 40.0);
        QVERIFY(tab->tintCheck()->isChecked());
        QCOMPARE(tab->colorButton()->color(), QColor(10, 20, 30));
        p.click(kLampPlain);
        // The plain description has no tint of its own, so the tint is switched on by hand to give
        // "defaults" something to clear.
        QTest::mouseClick(tab->tintCheck(), Qt::LeftButton);
        QVERIFY(tab->tintCheck()->isChecked());
        QVERIFY(p.settle());
        QTest::mouseClick(p.panel->resetButton(), Qt::LeftButton);
        QVERIFY(p.settle());
        QVERIFY(!tab->tintCheck()->isChecked());
        QCOMPARE(tab->colorButton()->color(), QColor(Qt::white));
    }

    // Brightness, scale, angle and aspect ratio come back with a description, its
    // generated values do not; one without remembered values keeps angle and
    // aspect ratio as they were.
    void rememberedValues()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightsEtcWidget *tab = lightsTab(p);
        QVERIFY(tab);
        p.click(kLampTinted);
        QVERIFY(p.settle());
        tab->angleBox()->setValue(30);
        tab->aspectBox()->setValue(200);
        tab->brightnessBox()->setValue(-25);
        generatedBox(tab)->setValue(90);
        QVERIFY(p.settle());
        // The remembered values are keyed by list position written as text, here "1".
        const QVariantMap stored = tab->rememberedValues().value(QString::number(kLampTinted)).toMap();
        QCOMPARE(stored.value("aspect").toDouble(), 200.0);
        // The remembered map says "aspect" where the action says "aspectratio"; mixing up the two
        // keys would lose the value.
        QVERIFY(!stored.contains("aspectratio"));
        p.click(kLampPlain);
        QVERIFY(p.settle());
        QCOMPARE(tab->angleBox()->value(), 30.0);
        QCOMPARE(tab->aspectBox()->value(), 200.0);
        QCOMPARE(tab->brightnessBox()->value(), 0.0);
        // Changes the angle on the plain lamp, so that the 30 found after going back must come
        // from the tinted lamp's memory and is not just left over.
        tab->angleBox()->setValue(-20);
        QVERIFY(p.settle());
        p.click(kLampTinted);
        QVERIFY(p.settle());
        QCOMPARE(tab->angleBox()->value(), 30.0);
        QCOMPARE(tab->aspectBox()->value(), 200.0);
        QCOMPARE(tab->brightnessBox()->value(), -25.0);
        // The 90 set above is not remembered: the rebuilt box starts at the description's 40.
        QCOMPARE(generatedBox(tab)->value(), 40.0);
        QCOMPARE(p.runs.last().value("angle").toDouble(), 30.0);
        QCOMPARE(p.runs.last().value("aspectratio").toDouble(), 200.0);
    }

    // Testing mode lists the test descriptions after the others.
    void testingMode()
    {
        for (bool testing : {false, true}) {
            // Set before the panel is created, so that its list is filled under the chosen mode;
            // each pass uses a new panel.
            CoSettings::setTesting(testing);
            LightPanel p;
            QVERIFY(p.ready);
            EditorFilmLightsEtcWidget *tab = lightsTab(p);
            QVERIFY(tab);
            QStringList names;
            for (const auto &cell : p.cells()->cells)
                names << cell.name;
            // "none" and the two free lamps make three entries, and the test lamp makes four.
            QCOMPARE(names.size(), testing ? 4 : 3);
            QCOMPARE(names.at(kLampTinted), QStringLiteral("a"));
            QCOMPARE(names.at(kLampPlain), QStringLiteral("b"));
            if (testing)
                QCOMPARE(names.last(), QStringLiteral("t"));
        }
    }

    // The bundle's lamps: the number of lamps, their colour and the profile's
    // position each change the picture.
    void bundleLampsDraw()
    {
        // Undoes the path set by init() so that the tab lists the bundle's lamps. This has to come
        // before the panel is created.
        CoResource::setResourcePath(QString());
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightsEtcWidget *tab = lightsTab(p);
        QVERIFY(tab);
        QVERIFY(p.cells()->cells.size() >= 3);
        for (int entry = 1; entry < p.cells()->cells.size(); ++entry) {
            p.click(entry);
            QVERIFY(p.settle());
            int count = 0;
            // The first comparison is with the unlit working image, so it shows that the lamp
            // draws anything at all. The returned preview is the baseline for the first control.
            QImage last = changedPixels(tab->image(), p.preview, &count);
            QVERIFY2(count > 500, qPrintable(p.cells()->cells.at(entry).name));
            for (QWidget *w : tab->generatedWidgets()) {
                auto *box = qobject_cast<CoSliderBox *>(w);
                auto *colour = qobject_cast<CoColorButton *>(w);
                // Goes to the maximum, or to the minimum if already there, so the value changes
                // whatever the default is.
                if (box)
                    box->setValue(box->value() == box->maximum() ? box->minimum() : box->maximum());
                else if (colour)
                    colour->onColorChanged(QColor(40, 255, 90)); // as its popup reports a choice
                else
                    continue;
                QVERIFY(p.settle());
                // Compares with the picture just before this change, not with the unlit image, so
                // each control must show an effect of its own although earlier changes stay in
                // place.
                changedPixels(last, p.preview, &count);
                QVERIFY2(count > 100, qPrintable(p.cells()->cells.at(entry).name + " " + w->metaObject()->className()));
                last = p.preview;
            }
        }
    }
};

LV_TEST_CLASS(TstLightsEtcTab)
#include "tst_lightsetctab.moc"
