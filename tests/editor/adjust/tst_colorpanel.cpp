// The general colour panel in an editor tab: the reduced working copy and the
// full-size apply, what counts as a change, the switches that follow the
// registered workers, the magic colour link, reset and stored maps.
#include "EditorTabDoubles.h"

#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyColor.h"
#include "FilterWorkerRegistry.h"
#include "HistoryManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>

using namespace EditorTest;

namespace {

// Stands in for the HDR, magic colour and highlights-and-shadows workers.
class ColorStageStandIn : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override { return image.copy(); }
};

const char *const kColorStageClasses[] = {"FilterHDRWorker", "FilterMagicColorWorker",
                                          "FilterHighlightShadowWorker"};

// Registers stand-ins for the classes nobody registered, for the life of the object.
struct ColorStageStandIns
{
    ColorStageStandIns()
    {
        for (const char *name : kColorStageClasses)
            if (!FilterWorkerRegistry::contains(QString::fromLatin1(name))) {
                FilterWorkerRegistry::add(QString::fromLatin1(name),
                                          [](const QVariant &) -> FilterWorker * { return new ColorStageStandIn; });
                added << QString::fromLatin1(name);
            }
    }
    ~ColorStageStandIns()
    {
        for (const QString &name : qAsConst(added))
            FilterWorkerRegistry::remove(name);
    }
    QStringList added;
};

struct ColorEditor
{
    explicit ColorEditor(const QImage &photo = picture(120)) { window.open(photo); }
    EditorPropertyColor *open()
    {
        window.area()->propertyBox()->showPropertyWidget(QStringLiteral("Color"));
        auto *panel = qobject_cast<EditorPropertyColor *>(window.area()->propertyBox()->currentWidget());
        if (panel)
            LvTest::waitFor([&] { return !panel->currentImage().isNull(); });
        return panel;
    }
    int steps() const { return window.area()->historyManager()->undoCount(); }
    // Clicks apply; whether the panel closed.
    bool apply(EditorPropertyColor *panel)
    {
        LvTest::waitFor([&] { return !panel->isTaskRunning(); });
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        return LvTest::waitFor([&] { return !panel->isActive(); });
    }
    ModeSlots modes;
    Window window;
};

QVariantMap colorParameters(const ActionProperty &property)
{
    const QVariantList list = property.parameters().value(QStringLiteral("filterList")).toList();
    return list.isEmpty() ? QVariantMap() : list.first().toMap().value(QStringLiteral("parameters")).toMap();
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, widget->height() / 2));
}

ActionProperty storedColor(const QVariantMap &parameters, const QString &id = QStringLiteral("Color"))
{
    ActionProperty property;
    property.set(QStringLiteral("filterList"),
                 QVariantList{QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("parameters"), parameters}}});
    return property;
}

} // namespace

class TstColorPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    // Previews run on a copy at most 4096 a side carrying the photo's size; apply
    // runs on the photo itself without it.
    void workingCopyAndApply()
    {
        ColorEditor e(picture(120, QSize(6000, 4000)));
        EditorPropertyColor *panel = e.open();
        QVERIFY(panel);
        QCOMPARE(panel->sourceImageSize(), QSize(4096, 2730));
        panel->sliderBox(QStringLiteral("contrast"))->setValue(40);
        QVERIFY(LvTest::waitFor([&] {
            return colorParameters(panel->lastActionProperty()).value(QStringLiteral("contrast")) == 40;
        }));
        QCOMPARE(colorParameters(panel->lastActionProperty()).value(QStringLiteral("baseImageSize")).toSize(),
                 QSize(6000, 4000));
        const int steps = e.steps();
        QVERIFY(e.apply(panel));
        QCOMPARE(e.steps(), steps + 1);
        QCOMPARE(e.window.area()->qImage().size(), QSize(6000, 4000));
        ActionProperty applied;
        e.window.area()->historyManager()->undo(&applied);
        const QVariantMap parameters = colorParameters(applied);
        QCOMPARE(parameters.value(QStringLiteral("contrast")).toInt(), 40);
        QVERIFY(!parameters.contains(QStringLiteral("baseImageSize")));
        QVERIFY(!applied.parameters().contains(QStringLiteral("useCache")));
    }

    void switchesFollowTheWorkers()
    {
        const auto exists = [](const char *name) { return FilterWorkerRegistry::contains(QString::fromLatin1(name)); };
        for (bool registered : {false, true}) {
            std::unique_ptr<ColorStageStandIns> standIns(registered ? new ColorStageStandIns : nullptr);
            ColorEditor e;
            EditorPropertyColor *panel = e.open();
            QVERIFY(panel);
            QCOMPARE(panel->hdrBox()->isHidden(), !exists("FilterHDRWorker"));
            QCOMPARE(panel->magicColorBox()->isHidden(), !exists("FilterMagicColorWorker"));
            const bool highlightShadow = exists("FilterHighlightShadowWorker");
            QCOMPARE(panel->sliderBox(QStringLiteral("shadow"))->isHidden(), !highlightShadow);
            QCOMPARE(panel->sliderBox(QStringLiteral("highlight"))->isHidden(), !highlightShadow);
            if (registered)
                QVERIFY(!panel->hdrBox()->isHidden() && !panel->magicColorBox()->isHidden() && highlightShadow);
            e.window.area()->propertyBox()->hidePropertyWidget();
        }
    }

    // Which changes apply adds as a history step, and which close with none.
    void applyAddsOnlyChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("added");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("magic colour, dark at 0") << QStringLiteral("magic0") << false;
        QTest::newRow("magic colour") << QStringLiteral("magic") << true;
        QTest::newRow("HDR alone") << QStringLiteral("hdr") << true;
        QTest::newRow("negative") << QStringLiteral("negative") << true;
        QTest::newRow("auto level") << QStringLiteral("autolevel") << true;
        QTest::newRow("tint") << QStringLiteral("tint") << true;
    }
    void applyAddsOnlyChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, added);
        ColorStageStandIns standIns;
        ColorEditor e;
        EditorPropertyColor *panel = e.open();
        QVERIFY(panel);
        if (change.startsWith(QLatin1String("magic"))) {
            click(panel->magicColorBox());
            QVERIFY(panel->magicColorSection()->isVisible());
            if (change == QLatin1String("magic0"))
                panel->sliderBox(QStringLiteral("magiccolor/amountDrk"))->setValue(0);
        } else if (change == QLatin1String("hdr")) {
            click(panel->hdrBox());
            QVERIFY(panel->hdrSection()->isVisible());
        } else if (change == QLatin1String("negative")) {
            click(panel->negativeBox());
        } else if (change == QLatin1String("autolevel")) {
            panel->autoLevelBox()->setCurrentIndex(2);
        } else if (change == QLatin1String("tint")) {
            panel->sliderBox(QStringLiteral("tint"))->setValue(-10);
        }
        const QImage before = e.window.area()->qImage();
        const int steps = e.steps();
        QVERIFY(e.apply(panel));
        QCOMPARE(e.steps(), steps + (added ? 1 : 0));
        if (!added)
            QCOMPARE(e.window.area()->qImage(), before);
    }

    // The bright amount follows the dark one at the offset the user last left.
    void magicColorLink()
    {
        ColorStageStandIns standIns;
        ColorEditor e;
        EditorPropertyColor *panel = e.open();
        QVERIFY(panel);
        click(panel->magicColorBox());
        CoSliderBox *dark = panel->sliderBox(QStringLiteral("magiccolor/amountDrk"));
        CoSliderBox *bright = panel->sliderBox(QStringLiteral("magiccolor/amountBrt"));
        dark->setValue(80);
        QCOMPARE(bright->value(), 80.0);
        bright->setValue(60);
        dark->setValue(90);
        QCOMPARE(bright->value(), 70.0);
        dark->setValue(10);
        QCOMPARE(bright->value(), 0.0);
    }

    void resetRestoresTheStart()
    {
        ColorStageStandIns standIns;
        ColorEditor e;
        EditorPropertyColor *panel = e.open();
        QVERIFY(panel);
        click(panel->hdrBox());
        click(panel->magicColorBox());
        QVERIFY(panel->skinTonesSection()->isVisible());
        click(panel->skinTonesBox());
        QVERIFY(!panel->skinTonesBox()->isChecked());
        panel->sliderBox(QStringLiteral("temperature"))->setValue(9000);
        LvTest::waitFor([&] { return !panel->isTaskRunning(); });
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QVERIFY(panel->skinTonesBox()->isChecked());
        QVERIFY(!panel->hdrBox()->isChecked());
        QVERIFY(!panel->skinTonesSection()->isVisible());
        QVERIFY(!panel->hdrSection()->isVisible());
        QVERIFY(!panel->magicColorSection()->isVisible());
        QCOMPARE(panel->sliderBox(QStringLiteral("temperature"))->value(), 6500.0);
    }

    // Controls loaded from a stored map in sub mode.
    void storedMaps()
    {
        ColorEditor e;
        EditorPropertyColor *panel = e.open();
        QVERIFY(panel);
        const QImage image = e.window.area()->qImage();
        const auto load = [&](const ActionProperty &property) {
            panel->setSubMode(true, image, property);
            panel->resetParameterUi(true);
        };
        // A key the map lacks reads as the row's neutral value.
        load(storedColor({{QStringLiteral("contrast"), 30}, {QStringLiteral("colorFilter"), QStringLiteral("Sepia")}}));
        QCOMPARE(panel->sliderBox(QStringLiteral("temperature"))->value(), 6500.0);
        QCOMPARE(panel->sliderBox(QStringLiteral("contrast"))->value(), 30.0);
        QCOMPARE(panel->colorFilterBox()->currentIndex(), 2);
        // A list without a "Color" entry changes nothing.
        load(storedColor({{QStringLiteral("contrast"), 70}}, QStringLiteral("Curve")));
        QCOMPARE(panel->sliderBox(QStringLiteral("contrast"))->value(), 30.0);
        QCOMPARE(panel->colorFilterBox()->currentIndex(), 2);
        // Filter names match exactly.
        load(storedColor({{QStringLiteral("colorFilter"), QStringLiteral("sepia")}}));
        QCOMPARE(panel->colorFilterBox()->currentIndex(), -1);
        panel->setSubMode(false, QImage(), ActionProperty());
    }
};

LV_TEST_CLASS(TstColorPanel)
#include "tst_colorpanel.moc"
