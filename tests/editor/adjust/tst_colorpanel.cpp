// The general colour panel in an editor tab: the reduced working copy and the
// full-size apply, what counts as a change, the switches that follow the
// registered workers, the magic colour link, reset and stored maps, and how its
// runs follow the user's moves and clicks.
#include "EditorTabDoubles.h"

#include "CoSliderBox.h"
#include "CoSlider.h"
#include "EditorMaskControl.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyColor.h"
#include "FilterWorker.h"
#include "FilterWorkerRegistry.h"
#include "HistoryManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QFrame>
#include <QThread>

#include <atomic>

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

// Puts an HDR stage over whatever is registered, for the life of the object; while
// the gate is closed every run of it waits, so that a colour run stays under way.
struct GatedHdrStage
{
    class Worker : public FilterWorker
    {
    public:
        explicit Worker(GatedHdrStage *gate)
            : mGate(gate)
        {
        }
        QImage processImage(const QImage &image, const QVariantMap &, int, int) override
        {
            ++mGate->waiting;
            while (mGate->closed)
                QThread::msleep(2);
            --mGate->waiting;
            return image.copy();
        }

    private:
        GatedHdrStage *mGate;
    };

    GatedHdrStage()
        : real(FilterWorkerRegistry::constructor(kName))
    {
        FilterWorkerRegistry::remove(kName);
        FilterWorkerRegistry::add(kName, [this](const QVariant &) -> FilterWorker * { return new Worker(this); });
    }
    ~GatedHdrStage()
    {
        closed = false;
        while (waiting > 0)
            QThread::msleep(2);
        FilterWorkerRegistry::remove(kName);
        if (real)
            FilterWorkerRegistry::add(kName, real);
    }

    const QString kName = QStringLiteral("FilterHDRWorker");
    FilterWorkerRegistry::Constructor real;
    std::atomic<bool> closed{false};
    std::atomic<int> waiting{0};
};

// A mask shown on the canvas that the user has not painted on.
class UntouchedMaskControl : public EditorMaskControl
{
public:
    using EditorMaskControl::EditorMaskControl;
    void show(bool on)
    {
        mShown = on;
        Q_EMIT stateChanged(on);
    }
    void setDefaultModeToBrush(bool) override {}
    void enter(const QSize &) override {}
    void leave() override {}
    void compareImage(bool) override {}
    bool processShortcut(const QKeySequence &) override { return false; }
    void setSourceImage(const QImage &) override {}
    void setBitmapImage(const QImage &) override {}
    bool isMaskActivated() const override { return mShown; }
    bool isMaskModified() const override { return false; }
    QVariantMap maskParameters() const override { return QVariantMap(); }
    void addMaskToHistory() override {}

private:
    bool mShown = false;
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

// Counts the runs the panel starts from now on, with the time each started.
struct RunLog
{
    explicit RunLog(EditorPropertyWidget *panel)
    {
        clock.start();
        connection = QObject::connect(panel, &EditorPropertyWidget::taskChanged, [this](bool running) {
            if (running)
                starts << clock.elapsed();
        });
    }
    ~RunLog() { QObject::disconnect(connection); }
    QElapsedTimer clock;
    QList<qint64> starts;
    QMetaObject::Connection connection;
};

// Drags the slider of a row by the mouse, one step every gap milliseconds; the
// longest time between two steps as it happened, and in last the log's time of the
// last step.
qint64 drag(CoSliderBox *box, int steps, int gapMs, const RunLog &log, qint64 *last = nullptr)
{
    CoSlider *slider = box->sliderWidget();
    const int y = slider->height() / 2;
    const int x0 = slider->width() / 10;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x0, y));
    QElapsedTimer gap;
    gap.start();
    qint64 longest = 0;
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(gapMs);
        const QPoint at(x0 + 2 * i, y);
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        longest = qMax(longest, gap.restart());
        if (last)
            *last = log.clock.elapsed();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x0 + 2 * steps, y));
    return longest;
}

ActionProperty storedColor(const QVariantMap &parameters, const QString &id = QStringLiteral("Color"))
{
    ActionProperty property;
    property.set(QStringLiteral("filterList"),
                 QVariantList{QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("parameters"), parameters}}});
    return property;
}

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

    // Slider moves closer together than the run delay start one run, once the
    // hand rests.
    void movesStartOneRunAfterTheLast()
    {
        ColorEditor e;
        EditorPropertyColor *panel = e.open();
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning(); }));
        CoSliderBox *contrast = panel->sliderBox(QStringLiteral("contrast"));
        // A busy machine can stretch a 30 ms wait beyond the delay; such a try
        // proves nothing and is made again.
        for (int attempt = 0; attempt < 4; ++attempt) {
            contrast->setValue(0);
            QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning(); }));
            QTest::qWait(150);
            RunLog log(panel);
            qint64 last = 0;
            const qint64 longest = drag(contrast, 10, 30, log, &last);
            QVERIFY(LvTest::waitFor([&] { return !log.starts.isEmpty() && !panel->isTaskRunning(); }));
            QTest::qWait(250);
            if (longest >= 90)
                continue;
            QVERIFY(contrast->value() != 0);
            QCOMPARE(log.starts.size(), 1);
            QVERIFY2(log.starts.first() - last >= 90, qPrintable(QString::number(log.starts.first() - last)));
            QCOMPARE(colorParameters(panel->lastActionProperty()).value(QStringLiteral("contrast")).toInt(),
                     int(contrast->value()));
            return;
        }
        QSKIP("every try was stretched beyond the run delay by the machine's load");
    }

    // While a run is under way a change waits for it, and reset, cancel and apply
    // do nothing; afterwards the change runs once and apply works again.
    void runUnderWay()
    {
        GatedHdrStage gate;
        ColorEditor e;
        EditorPropertyColor *panel = e.open();
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning(); }));
        gate.closed = true;
        click(panel->hdrBox());
        QVERIFY(LvTest::waitFor([&] { return gate.waiting > 0; }));
        QVERIFY(panel->isTaskRunning());

        RunLog log(panel);
        CoSliderBox *contrast = panel->sliderBox(QStringLiteral("contrast"));
        drag(contrast, 3, 10, log);
        const double moved = contrast->value();
        QVERIFY(moved != 0);
        QTest::qWait(350);
        QVERIFY(log.starts.isEmpty());

        const int steps = e.steps();
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QTest::qWait(100);
        QVERIFY(panel->isActive());
        QCOMPARE(contrast->value(), moved);
        QVERIFY(panel->hdrBox()->isChecked());
        QCOMPARE(e.steps(), steps);

        gate.closed = false;
        QVERIFY(LvTest::waitFor([&] { return log.starts.size() == 1 && !panel->isTaskRunning(); }));
        QCOMPARE(colorParameters(panel->lastActionProperty()).value(QStringLiteral("contrast")).toInt(), int(moved));
        QVERIFY(e.apply(panel));
        QCOMPARE(e.steps(), steps + 1);
    }

    // Leaving while a run is under way keeps the busy overlay up until it ends, and
    // its result never reaches the picture.
    void leaveDuringARun()
    {
        GatedHdrStage gate;
        ColorEditor e;
        EditorPropertyColor *panel = e.open();
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning(); }));
        const QImage before = e.window.area()->qImage();
        const int steps = e.steps();
        gate.closed = true;
        panel->sliderBox(QStringLiteral("contrast"))->setValue(60);
        click(panel->hdrBox());
        QVERIFY(LvTest::waitFor([&] { return gate.waiting > 0; }));
        e.window.area()->propertyBox()->hidePropertyWidget();
        QVERIFY(e.window.area()->isWaiting());
        QTest::qWait(100);
        QVERIFY(e.window.area()->isWaiting());
        gate.closed = false;
        QVERIFY(LvTest::waitFor([&] { return !e.window.area()->isWaiting(); }));
        QTest::qWait(100);
        QCOMPARE(e.window.area()->imageItem()->qImage(), before);
        QCOMPARE(e.window.area()->qImage(), before);
        QCOMPARE(e.steps(), steps);
    }

    // A mask shown but never painted limits the change to nothing: apply closes the
    // panel and leaves the picture as it was.
    void untouchedMaskClosesWithoutAChange()
    {
        QPointer<UntouchedMaskControl> control;
        EditorMaskControl::setMaker([&control](EditorArea *, QWidget *parent) {
            auto *made = new UntouchedMaskControl(parent);
            control = made;
            return made;
        });
        ColorEditor e;
        EditorPropertyColor *panel = e.open();
        QVERIFY(panel);
        QVERIFY(control);
        const QImage before = e.window.area()->qImage();
        const int steps = e.steps();
        panel->sliderBox(QStringLiteral("contrast"))->setValue(60);
        QVERIFY(LvTest::waitFor([&] {
            return !panel->isTaskRunning() && panel->currentImage() != panel->sourceImage();
        }));
        control->show(true);
        QVERIFY(e.apply(panel));
        EditorMaskControl::setMaker(nullptr);
        QCOMPARE(e.steps(), steps);
        QCOMPARE(e.window.area()->qImage(), before);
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

} // namespace

LV_TEST_CLASS(TstColorPanel)
#include "tst_colorpanel.moc"
