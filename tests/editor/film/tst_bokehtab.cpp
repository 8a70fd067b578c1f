// The bokeh tab of the editor's light panel as the user drives it: the colour-mode
// row and its swatches, the shape picker, the control parameters the renderer
// gets, stored actions, "defaults", values kept across descriptions, a mode click
// while a run is drawing, and the bundle's descriptions drawn in shape and colour.
#include "LightTabFixture.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmBokehWidget.h"
#include "EditorFilmShapePicker.h"
#include "LensflareEngine.h"

#include <QButtonGroup>
#include <QDir>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>

namespace BokehTabTest {

using LightTabFixture::LightPanel;

// A description whose first resource depends on the shape and whose second
// depends on nothing, so that a change of shape redraws only the first.
const char kBokehTabTwoGlows[] = R"({"controls": [
 {"name": "shape000", "control": "constant", "valuetype": "string", "default": ""},
 {"name": "color", "control": "constant", "valuetype": "string", "default": "color000"}],
 "resources": {"first": {"type": "glow", "size": 0.2, "shape": "%shape000"}, "second": {"type": "glow", "size": 0.3}},
 "objects": [{"file": "$first"}, {"file": "$second"}]})";

EditorFilmBokehWidget *bokehTab(LightPanel &p)
{
    return qobject_cast<EditorFilmBokehWidget *>(p.open("Bokeh"));
}

QAbstractButton *modeButton(EditorFilmBokehWidget *tab, int id)
{
    return tab->modeButtons()->button(id);
}

// Opens the shape popup with a click on the shape button and clicks its entry.
bool chooseShape(EditorFilmBokehWidget *tab, int entry)
{
    QTest::mouseClick(tab->shapeButton(), Qt::LeftButton);
    EditorFilmShapeListPopup *popup = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *candidate = qobject_cast<EditorFilmShapeListPopup *>(w))
            if (candidate->isVisible())
                popup = candidate;
    if (!popup)
        return false;
    CoImageListWidgetPrivate::ListWidget *list = popup->list()->listWidget();
    if (!QTest::qWaitFor([list, entry] { return list->cells.size() > entry; }, 5000))
        return false;
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(entry).hitRect.center());
    return true;
}

// The stored action of the tab's current state with its control parameters
// replaced.
ActionProperty storedWith(EditorFilmBokehWidget *tab, const QVariantMap &controls)
{
    ActionProperty stored = tab->makeProperty(true);
    QVariantMap parameters = stored.parameters();
    parameters.insert("controlparameters", controls);
    return ActionProperty(stored.action(), parameters);
}

// The mean of red minus blue over the pixels where two images differ, and how many differ.
QPair<double, int> warmthOfChange(const QImage &before, const QImage &after)
{
    const QImage a = before.convertToFormat(QImage::Format_ARGB32);
    const QImage b = after.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p == q)
                continue;
            sum += (qRed(q) - qRed(p)) - (qBlue(q) - qBlue(p));
            ++n;
        }
    return {n ? sum / n : 0.0, n};
}

// A resource loader that counts its calls and holds the one asked for until released.
struct HeldLoader
{
    std::atomic<int> calls{0};
    std::atomic<bool> holdNext{false};
    QSemaphore entered;
    QSemaphore release;
};

} // namespace BokehTabTest

using namespace BokehTabTest;

class TstBokehTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;

    // The test's own bokeh folder and shapes instead of the bundle's.
    void useOwnContent() { CoResource::setResourcePath(mRoot.path()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QVERIFY(mRoot.isValid());
        const QString bokeh = mRoot.path() + "/res/filter/bokeh/";
        QVERIFY(LvTest::writeFile(bokeh + "category.ini", "[bokeh]\ntitle = Bokeh\nprefix = bokeh\n"));
        QVERIFY(LvTest::writeFile(bokeh + "free/bokeh-glows.len", kBokehTabTwoGlows));
        QVERIFY(FilmFixture::filled(40, 30, qRgb(200, 120, 60)).save(bokeh + "free/bokeh-glows-t.jpg", "JPG"));
        const QString shapes = mRoot.path() + "/res/filter/bshape/";
        QVERIFY(LvTest::writeFile(shapes + "category.ini", "[shapes]\ntitle = Shapes\nprefix = bshape_t\n"));
        QVERIFY(QDir().mkpath(shapes + "free"));
        for (const char *name : {"bshape_t-001-circle.png", "bshape_t-002-star.png"})
            QVERIFY(FilmFixture::filled(32, 32, qRgb(255, 255, 255)).save(shapes + "free/" + name));
    }

    void cleanup() { CoResource::setResourcePath(QString()); }

    // The automatic mode is checked at first; a run carries the shape's four files
    // and mode 0's texts; a click on the last swatch sends mode 8's texts.
    void modesReachTheRun()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmBokehWidget *tab = bokehTab(p);
        QVERIFY(tab);
        // The fourth of the editor's five light tabs, before the lights.
        QCOMPARE(p.panel->tabCount(), 5);
        QCOMPARE(p.panel->tab(3), tab);
        QCOMPARE(p.panel->tabButton(3)->text(), tab->name());
        QCOMPARE(qobject_cast<EditorFilmLightTab *>(p.panel->tab(4))->actionId(), QStringLiteral("LightsEtc"));
        QCOMPARE(tab->modeButtons()->checkedId(), 0);
        QCOMPARE(modeButton(tab, 0)->property("_mode").toInt(), 0);
        QVERIFY(p.cells()->cells.size() > 1);
        p.click(1);
        QVERIFY(p.settle());
        QVariantMap controls = p.runs.last().value("controlparameters").toMap();
        const QStringList shapes = tab->shapeButton()->bokehFilePath();
        QCOMPARE(controls.value("shape000").toString(), tab->shapeButton()->filePath());
        QVERIFY(shapes.at(0).endsWith("/free/bshape_t-001-circle.png"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(controls.value(QString::asprintf("shape%03d", i)).toString(), shapes.at(i));
        QCOMPARE(controls.value("color").toString(), QStringLiteral("color000"));
        QCOMPARE(controls.value("color0").toString(), QStringLiteral("color000"));
        QCOMPARE(controls.value("color1").toString(), QStringLiteral("color100"));
        QCOMPARE(controls.value("color2").toString(), QStringLiteral("color200"));

        p.mark();
        QTest::mouseClick(modeButton(tab, 8), Qt::LeftButton);
        QVERIFY(p.settle());
        QVERIFY(!p.runs.isEmpty());
        QCOMPARE(tab->colorMode(), 8);
        QCOMPARE(tab->modeButtons()->checkedId(), 8);
        controls = p.runs.last().value("controlparameters").toMap();
        QCOMPARE(controls.value("color").toString(), QStringLiteral("color008"));
        QCOMPARE(controls.value("color0").toString(), QStringLiteral("color008"));
        QCOMPARE(controls.value("color1").toString(), QStringLiteral("color108"));
        QCOMPARE(controls.value("color2").toString(), QStringLiteral("color208"));
        QCOMPARE(tab->actionProperty().value("controlparameters").toMap(), controls);

        // A shape chosen in the popup reaches the next run; without a shape path
        // the action has no control parameters at all.
        p.mark();
        QVERIFY(chooseShape(tab, 1));
        QVERIFY(p.settle());
        QVERIFY(tab->shapeButton()->filePath().contains("/free/bshape_t-002-"));
        QCOMPARE(p.runs.last().value("controlparameters").toMap().value("shape000").toString(),
                 tab->shapeButton()->filePath());
        tab->shapeButton()->setFilePath(QString());
        QVERIFY(!tab->makeProperty(false).parameters().contains("controlparameters"));
        QVERIFY(!tab->actionProperty().parameters().contains("controlparameters"));
    }

    // Stored "color" texts: the mode of their last three characters when a button
    // has it, else the automatic mode; a stored shape is taken, a missing one keeps
    // the button's.
    void storedActions_data()
    {
        QTest::addColumn<QVariant>("color");
        QTest::addColumn<int>("mode");
        QTest::newRow("none") << QVariant() << 0;
        QTest::newRow("seven") << QVariant("color007") << 7;
        QTest::newRow("last three characters") << QVariant("color1005") << 5;
        QTest::newRow("no number") << QVariant("colorabc") << 0;
        QTest::newRow("beyond the buttons") << QVariant("color009") << 0;
        QTest::newRow("negative") << QVariant("c-01") << 0;
    }
    void storedActions()
    {
        QFETCH(QVariant, color);
        QFETCH(int, mode);
        useOwnContent();
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmBokehWidget *tab = bokehTab(p);
        QVERIFY(tab);
        p.click(1);
        QTest::mouseClick(modeButton(tab, 5), Qt::LeftButton);
        QVERIFY(p.settle());
        const QString shape = tab->shapeButton()->filePath();
        QVariantMap controls;
        if (color.isValid())
            controls.insert("color", color);
        const ActionProperty stored = storedWith(tab, controls);
        p.mark();
        tab->enter(stored, false);
        QVERIFY(p.settle());
        QCOMPARE(tab->colorMode(), mode);
        QCOMPARE(tab->modeButtons()->checkedId(), mode);
        QCOMPARE(tab->shapeButton()->filePath(), shape);
        QVERIFY(tab->isClicked());
        QCOMPARE(p.runs.last().value("controlparameters").toMap().value("color").toString(),
                 QString::asprintf("color%03d", mode));
    }

    void storedShape()
    {
        useOwnContent();
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmBokehWidget *tab = bokehTab(p);
        QVERIFY(tab);
        p.click(1);
        QVERIFY(p.settle());
        const QString star = mRoot.path() + "/res/filter/bshape/free/bshape_t-002-star.png";
        tab->angleBox()->setValue(30);
        tab->aspectBox()->setValue(250);
        QVERIFY(p.settle());
        const ActionProperty stored = storedWith(tab, {{"shape000", star}, {"color", "color004"}});
        tab->angleBox()->setValue(0);
        tab->aspectBox()->setValue(100);
        tab->enter(stored, false);
        QVERIFY(p.settle());
        QCOMPARE(tab->shapeButton()->filePath(), star);
        QCOMPARE(tab->colorMode(), 4);
        QCOMPARE(tab->angleBox()->value(), 30.0);
        QCOMPARE(tab->aspectBox()->value(), 250.0);
        QCOMPARE(p.runs.last().value("angle").toDouble(), 30.0);
        QCOMPARE(p.runs.last().value("aspectratio").toDouble(), 250.0);
    }

    // "defaults" puts the boxes back and keeps mode and shape; the values last set
    // stay when another description is chosen.
    void resetAndNoRememberedValues()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmBokehWidget *tab = bokehTab(p);
        QVERIFY(tab);
        QVERIFY(p.cells()->cells.size() > 2);
        p.click(1);
        QTest::mouseClick(modeButton(tab, 3), Qt::LeftButton);
        QVERIFY(chooseShape(tab, 1));
        QVERIFY(p.settle());
        const QString shape = tab->shapeButton()->filePath();
        tab->brightnessBox()->setValue(-30);
        tab->scaleBox()->setValue(200);
        tab->angleBox()->setValue(45);
        QVERIFY(p.settle());
        p.click(2);
        QVERIFY(p.settle());
        QCOMPARE(tab->brightnessBox()->value(), -30.0);
        QCOMPARE(tab->scaleBox()->value(), 200.0);
        QCOMPARE(tab->angleBox()->value(), 45.0);
        QVERIFY(tab->rememberedValues().isEmpty());

        p.mark();
        QTest::mouseClick(p.panel->resetButton(), Qt::LeftButton);
        QVERIFY(p.settle());
        QVERIFY(!p.runs.isEmpty());
        QCOMPARE(tab->brightnessBox()->value(), 0.0);
        QCOMPARE(tab->scaleBox()->value(), 100.0);
        QCOMPARE(tab->angleBox()->value(), 0.0);
        QCOMPARE(tab->aspectBox()->value(), 100.0);
        QCOMPARE(tab->colorMode(), 3);
        QCOMPARE(tab->shapeButton()->filePath(), shape);
    }

    // Swatches are drawn at the backing scale factor and shown at 34 x 20, the
    // mode's first colour at the left edge and its last at the right.
    void swatches()
    {
        for (qreal factor : {1.0, 2.0}) {
            const QImage swatch = EditorFilmBokehWidget::modeSwatch(2, factor).toImage();
            QCOMPARE(swatch.size(), QSize(int(24 * factor), int(20 * factor)));
            QCOMPARE(EditorFilmBokehWidget::selectedSwatch(factor).size(), swatch.size());
            const QRgb left = swatch.pixel(0, swatch.height() / 2);
            const QRgb right = swatch.pixel(swatch.width() - 1, swatch.height() / 2);
            QCOMPARE(qRed(left), 255);
            QVERIFY(qGreen(left) < 12);
            QVERIFY(qAbs(qGreen(right) - 127) < 12);
            QCOMPARE(qAlpha(left), 255);
        }
        const QImage grey = EditorFilmBokehWidget::selectedSwatch(2).toImage();
        QCOMPARE(qAlpha(grey.pixel(3, 3)), 64);
        // The rainbow runs back to red through green and blue.
        const QImage rainbow = EditorFilmBokehWidget::modeSwatch(8, 1).toImage();
        QVERIFY(qGreen(rainbow.pixel(8, 10)) > 200);
        QVERIFY(qBlue(rainbow.pixel(16, 10)) > 200);
        QVERIFY(qRed(rainbow.pixel(23, 10)) > 200);

        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmBokehWidget *tab = bokehTab(p);
        QVERIFY(tab);
        for (int id = 1; id < EditorFilmBokehWidget::kModeCount; ++id)
            QCOMPARE(static_cast<CoIconButton *>(modeButton(tab, id))->iconSize(), QSize(34, 20));
        QCOMPARE(static_cast<CoIconButton *>(modeButton(tab, 0))->iconName(),
                 QStringLiteral("editor_light_bokeh_automode"));
    }

    // The bundle's descriptions draw discs of the chosen shape in the mode's colours.
    void bundleDescriptionsDraw()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmBokehWidget *tab = bokehTab(p);
        QVERIFY(tab);
        QVERIFY(p.cells()->cells.size() >= 3);
        for (int entry = 1; entry < p.cells()->cells.size(); ++entry) {
            p.click(entry);
            QTest::mouseClick(modeButton(tab, 2), Qt::LeftButton); // red to orange
            QVERIFY(p.settle());
            const QImage red = p.preview;
            const QPair<double, int> warm = warmthOfChange(tab->image(), red);
            QVERIFY2(warm.second > 300, qPrintable(p.cells()->cells.at(entry).name));
            QVERIFY(warm.first > 20);
            QTest::mouseClick(modeButton(tab, 5), Qt::LeftButton); // cyan to blue
            QVERIFY(p.settle());
            QVERIFY(warmthOfChange(tab->image(), p.preview).first < -20);
            QVERIFY(chooseShape(tab, 4)); // another shape, other discs
            QVERIFY(p.settle());
            QVERIFY(p.preview != red);
            QVERIFY(chooseShape(tab, 0));
            QVERIFY(p.settle());
        }
    }

    // Last: the resource loader stays replaced for the rest of the process.
    // A mode click while a run draws leaves that run its images: only the changed
    // resource is drawn in it, and the run the click asks for draws everything again.
    void modeClickDuringHeldRun()
    {
        useOwnContent();
        auto held = std::make_shared<HeldLoader>();
        LensflareEngine::setResourceImageLoader([held](const QVariantMap &, const QSize &) {
            held->calls.fetch_add(1);
            if (held->holdNext.exchange(false)) {
                held->entered.release();
                held->release.acquire();
            }
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(qRgba(120, 120, 120, 255));
            return image;
        });
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmBokehWidget *tab = bokehTab(p);
        QVERIFY(tab);
        p.click(1);
        QVERIFY(p.settle());
        QCOMPARE(held->calls.load(), 2);
        tab->brightnessBox()->setValue(20);
        QVERIFY(p.settle());
        QCOMPARE(held->calls.load(), 2); // both images kept

        held->holdNext = true;
        QVERIFY(chooseShape(tab, 1)); // redraws the first resource only
        QVERIFY(held->entered.tryAcquire(1, 10000));
        QVERIFY(tab->isTaskRunning());
        QTest::mouseClick(modeButton(tab, 6), Qt::LeftButton);
        QCOMPARE(tab->colorMode(), 6);
        held->release.release();
        QVERIFY(p.settle());
        // 3: the held run found the second image still kept; then 5: the mode's run
        // drew both again.
        QCOMPARE(held->calls.load(), 5);
        QCOMPARE(p.runs.last().value("controlparameters").toMap().value("color").toString(),
                 QStringLiteral("color006"));
        tab->brightnessBox()->setValue(0);
        QVERIFY(p.settle());
        QCOMPARE(held->calls.load(), 5);
    }
};

LV_TEST_CLASS(TstBokehTab)
#include "tst_bokehtab.moc"
