// The effect panels in an editor tab with the basic mode, opened from the tool
// catalogue: the parameters each sends at its defaults (after every opening, the
// glass tile pattern excepted), the image-size rules of the wave and glass tiles,
// apply at full size, results shown in the order of the runs, the emboss worker's
// keys, and the tools that need a worker the build may lack.
#include "EditorTabDoubles.h"
#include "../adjust/WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorEffectPanels.h"
#include "EditorPointSelectFrame.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyFisheye.h"
#include "EditorSideFrame.h"
#include "FilterEmbossingWorker.h"
#include "FilterFisheyeWorker.h"
#include "FilterKernelRegistry.h"
#include "FilterWorkerRegistry.h"
#include "GraphicsView.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QSignalSpy>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>

using namespace EditorTest;

// Named, as the test class's data columns use its types.
namespace EffectPanelsTest {

// One run a panel's worker was handed.
struct Run
{
    QSize size;
    QVariantMap parameters; // without the base's own "_" keys
};

// Stands in for a panel's worker: records every run and answers a picture of the
// source's size in a grey of its own per run, after a pause when asked.
class RecordingWorker : public FilterWorker
{
public:
    // The run is recorded before the pause, so a test can see that a run has begun while its
    // result is still outstanding. applyOnTheFullSizePanel depends on this order.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        // Keys are removed from a copy, so the loop walks the untouched original. A leading
        // underscore is the whole test for what is dropped.
        QVariantMap kept = parameters;
        for (const QString &key : parameters.keys())
            if (key.startsWith(QLatin1Char('_')))
                kept.remove(key);
        // The number of this run counted from 1, read under the same lock as the append so that it
        // belongs to this run and no other.
        int n;
        {
            QMutexLocker lock(&mMutex);
            mRuns.append({image.size(), kept});
            n = mRuns.size();
        }
        // The sleep comes after the lock is released. A test polling runs() during the pause would
        // otherwise be blocked until it ended.
        if (pauseMs)
            QThread::msleep(pauseMs);
        // Run 1 is grey 23, run 2 is 46 and run 3 is 69, so a single pixel tells which run a
        // picture came from. As 23 and 256 share no factor, the greys repeat only after 256 runs.
        return WorkerHarness::grey(image.width(), image.height(), (n * 23) % 256);
    }
    // Hands out a copy taken under the lock, so a caller can go through it while the worker
    // appends further runs.
    QList<Run> runs() const
    {
        QMutexLocker lock(&mMutex);
        return mRuns;
    }
    // Must stay the same formula as in processImage, with the run counted from 1, as the tests
    // compare shown and applied pixels with it.
    static int greyOf(int run) { return (run * 23) % 256; }
    // Atomic because the test sets it while a run may be reading it on another thread. Zero means
    // no pause.
    std::atomic<int> pauseMs{0};

private:
    // Mutable so that the const runs() can lock it.
    mutable QMutex mMutex;
    QList<Run> mRuns;
};

// A panel whose worker is a recorder and which notes every result it shows.
template <class Panel>
class Recorded : public Panel
{
public:
    explicit Recorded(EditorArea *area)
        : Panel(area)
        , recorder(new RecordingWorker)
    {
        // The base is a template parameter, so its method is found only through this->. The
        // recorder already exists here, made in the initialiser list.
        this->setWorker(recorder);
    }
    RecordingWorker *recorder;
    QList<QImage> shown;

protected:
    // Notes the picture first and then lets the real panel handle it, so the panel behaves as it
    // would without the recording. The result code is not looked at: each call adds one entry.
    void onFilterFinished(const QImage &image, ActionProperty &property, int result) override
    {
        shown.append(image);
        Panel::onFilterFinished(image, property, result);
    }
};

// The recorder and shown results of whichever recorded panel is open.
struct Probe
{
    // All three pointers are null until the factory builds a panel. They point at or into that
    // panel's objects without owning them, so they must not be used once the window is gone.
    RecordingWorker *recorder = nullptr;
    const QList<QImage> *shown = nullptr;
    EditorEffectWidget *panel = nullptr;
};

// Turns a panel type into a factory function. The function keeps the probe's address, so the probe
// must outlive the registration, and a second panel built through it would overwrite what the
// probe holds.
template <class Panel>
EditorPropertyFactory::Constructor recordedMaker(Probe *probe)
{
    return [probe](EditorArea *area) -> EditorPropertyWidget * {
        auto *panel = new Recorded<Panel>(area);
        probe->recorder = panel->recorder;
        probe->shown = &panel->shown;
        probe->panel = panel;
        return panel;
    };
}

EditorPropertyFactory::Constructor recordedConstructor(const QString &id, Probe *probe)
{
    // Leads from an id known at run time to a template instance fixed at compile time. The map is
    // built once and shared; the probe is passed in at each lookup, so each fixture gets its own.
    static const QHash<QString, std::function<EditorPropertyFactory::Constructor(Probe *)>> makers{
        {"Embossing", recordedMaker<EditorPropertyEmbossing>},
        {"MotionBlur", recordedMaker<EditorPropertyMotionBlur>},
        {"RadialBlur", recordedMaker<EditorPropertyRadialBlur>},
        {"GlassTile", recordedMaker<EditorPropertyGlassTile>},
        {"ZoomBlur", recordedMaker<EditorPropertyZoomBlur>},
        {"Swirl", recordedMaker<EditorPropertySwirl>},
        {"Wave", recordedMaker<EditorPropertyWave>},
        {"Kaleidoscope", recordedMaker<EditorPropertyKaleidoscope>},
        {"Fisheye", recordedMaker<EditorPropertyFisheye>},
        {"Edge", recordedMaker<EditorPropertyEdge>},
        {"Posterization", recordedMaker<EditorPropertyPosterization>},
    };
    // An id without an entry yields an empty std::function, and calling that throws. A new tool
    // needs a row above before an EffectEditor can be made for it.
    return makers.value(id)(probe);
}

// The basic mode in an editor tab with a photo, the tool id's panel replaced by a
// recorded one for the fixture's life.
struct EffectEditor
{
    EffectEditor(const QString &tool, const QImage &picture)
        : id(tool)
        , photo(picture)
    {
        // The registration is read in full before it is removed, as the destructor needs all its
        // parts to put it back.
        titleKey = EditorPropertyFactory::titleKey(id);
        className = EditorPropertyFactory::className(id);
        helpId = EditorPropertyFactory::helpId(id);
        required = EditorPropertyFactory::requiredWorker(id);
        constructor = EditorPropertyFactory::constructor(id);
        EditorPropertyFactory::remove(id);
        // Title, help id and required worker are passed on unchanged, so the recorded tool is
        // offered under the same conditions as the real one. Only the class name and the
        // constructor differ.
        EditorPropertyFactory::add(id, titleKey, QStringLiteral("Recorded") + id, recordedConstructor(id, &probe),
                                   helpId, required);
        // The mode factory is static, not part of a window, so it is set before the window is made
        // and cleared again in the destructor.
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        // Made last, so that whatever the window builds from the factories already gets the
        // recorded panel.
        window = std::make_unique<Window>(QSize(1200, 800));
        window->open(photo);
    }
    ~EffectEditor()
    {
        // The window goes first, while the factories and the probe its panel was built with still
        // exist. Only then is the real registration put back. A failed check returns from the test
        // early and still passes through here, so the next data row starts from the real panel.
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
        EditorPropertyFactory::remove(id);
        EditorPropertyFactory::add(id, titleKey, className, constructor, helpId, required);
    }
    EditorArea *area() const { return window->area(); }
    // The panel the catalogue's button opens, once its first run has been shown.
    EditorEffectWidget *open()
    {
        // A button that is missing or hidden gives null, which callers check before they use the
        // panel.
        CoIconButton *button = area()->sideFrame()->toolButton(id);
        if (!button || button->isHidden())
            return nullptr;
        // On a second opening the panel still holds the results of the first, so the wait asks for
        // one more than there were. Before the first opening there is no panel and the count is 0.
        const int before = probe.shown ? probe.shown->size() : 0;
        button->click();
        // The panel pointer is tested first because the click may not have built the panel yet,
        // and shown is null until it has. If the wait runs out, the caller gets null.
        if (!LvTest::waitFor([&] { return probe.panel && probe.panel->isActive() && probe.shown->size() > before; }))
            return nullptr;
        return probe.panel;
    }
    // Needs a panel that was opened before. It returns after the panel has become inactive, so a
    // following open() does not meet the old opening.
    void cancel()
    {
        probe.panel->cancelButton()->click();
        LvTest::waitFor([&] { return !probe.panel->isActive(); });
    }
    // Counts runs begun, not results shown, since the recorder notes a run on entry. Tests that
    // need the picture wait on probe.shown instead.
    int runCount() const { return probe.recorder->runs().size(); }
    // Needs at least one run, as last() must not be called on an empty list. A successful open()
    // guarantees one.
    Run lastRun() const { return probe.recorder->runs().last(); }
    int undoCount() const { return area()->historyManager()->undoCount(); }

    QString id;
    QImage photo;
    QString titleKey, className, helpId, required;
    EditorPropertyFactory::Constructor constructor;
    // The registered constructor holds this member's address. The fixture cannot be copied or
    // moved, so the address stays valid for its life.
    Probe probe;
    std::unique_ptr<Window> window;
};

QImage opaquePhoto(int w, int h)
{
    QImage image = KernelHarness::randomPremultiplied(w, h, 11);
    // Sets alpha to 255 and leaves the colours alone, which keeps the pixel valid as
    // premultiplied. With an opaque source, a transparent pixel in a result must come from the
    // worker, which the fisheye border check relies on.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(image, x, y, KernelHarness::at(image, x, y) | 0xff000000u);
    return image;
}

// Keys, value types and values alike (QVariant alone takes 10 and 10.0 as equal).
QString typedDifference(const QVariantMap &got, const QVariantMap &expected)
{
    // QMap returns its keys sorted, so the order of insertion does not matter. Past this check,
    // each key looked up below is known to exist in both maps.
    if (got.keys() != expected.keys())
        return QStringLiteral("keys %1, expected %2").arg(got.keys().join(','), expected.keys().join(','));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant &g = got.value(it.key());
        // Catches a "mode" sent as 0.0 where the int 0 is expected, which the plain comparison
        // further down would accept.
        if (g.userType() != it->userType())
            return QStringLiteral("%1 is a %2, expected a %3").arg(it.key(), g.typeName(), it->typeName());
        // Nested maps are compared by the same strict rule, and the outer key is put in front, so
        // a message reads "pointparameters: centerpos is ...".
        if (it->userType() == QMetaType::QVariantMap) {
            const QString inner = typedDifference(g.toMap(), it->toMap());
            if (!inner.isEmpty())
                return it.key() + QStringLiteral(": ") + inner;
        } else if (g != *it) {
            return QStringLiteral("%1 is %2, expected %3").arg(it.key(), g.toString(), it->toString());
        }
    }
    // An empty string means no difference. Callers compare the result with QString(), so a failing
    // QCOMPARE prints the reason.
    return QString();
}

// The centre is given in fractions of the picture, not in pixels, so the same value holds for a
// preview and for the full photo.
const QVariantMap kMiddle{{"centerpos", QPointF(0.5, 0.5)}};

// A press and release on the slider's groove at fraction x of its width.
void clickSlider(CoSlider *slider, double x)
{
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(slider->width() * x), slider->height() / 2));
}

} // namespace EffectPanelsTest

using namespace EffectPanelsTest;

class TstEffectPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the cases, which is wanted because panel titles are
    // compared in translated form.
    void initTestCase() { QVERIFY(loadTexts()); }

    // On a 120 x 80 photo: the first run sends the defaults; after every slider is
    // moved (and the glass tile pattern changed), cancel and a new opening send the
    // defaults again, but for the pattern.
    void defaultsOnEveryOpening_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("downscaled");
        QTest::addColumn<QVariantMap>("defaults");
        // The number types matter in these rows: 10.0 demands a double and a plain 0 demands an
        // int, as typedDifference compares types too.
        QTest::newRow("Embossing") << "Embossing" << false << QVariantMap{{"amount", 10.0}, {"bias", 0.0}};
        QTest::newRow("MotionBlur") << "MotionBlur" << true << QVariantMap{{"amount", 80.0}, {"angle", 0.0}};
        QTest::newRow("RadialBlur") << "RadialBlur" << true
                                    << QVariantMap{{"angle", 5.0}, {"pointparameters", kMiddle}};
        // 20 pixels for a shorter side of 240: 6 on 80.
        QTest::newRow("GlassTile") << "GlassTile" << false << QVariantMap{{"mode", 0}, {"width", 6}, {"height", 6}};
        QTest::newRow("ZoomBlur") << "ZoomBlur" << true << QVariantMap{{"amount", 50.0}, {"pointparameters", kMiddle}};
        QTest::newRow("Swirl") << "Swirl" << true
                               << QVariantMap{{"amount", 100.0}, {"reverse", false}, {"pointparameters", kMiddle}};
        // 50 scaled by the shorter side: 50 * 80 / 3264 is about 1.23. The decimal in 3264.0 keeps
        // the division from being done in integers.
        QTest::newRow("Wave") << "Wave" << true
                              << QVariantMap{{"wavelength", 100.0},
                                             {"amplitude", 50 * 80 / 3264.0},
                                             {"pointparameters", kMiddle}};
        QTest::newRow("Kaleidoscope") << "Kaleidoscope" << false
                                      << QVariantMap{{"amount", 50.0}, {"angle", 0.0}, {"pointparameters", kMiddle}};
        QTest::newRow("Fisheye") << "Fisheye" << true
                                 << QVariantMap{{"type", QStringLiteral("fisheye")},
                                                {"amount", 50.0},
                                                {"pointparameters", kMiddle}};
        QTest::newRow("Edge") << "Edge" << false << QVariantMap{{"type", 0}, {"amount", 50.0}};
        QTest::newRow("Posterization") << "Posterization" << false
                                       << QVariantMap{{"alpha", 100}, {"blend", QStringLiteral("hardmix")},
                                                      {"blur", 0.0}};
    }
    void defaultsOnEveryOpening()
    {
        QFETCH(QString, id);
        QFETCH(bool, downscaled);
        QFETCH(QVariantMap, defaults);
        EffectEditor e(id, opaquePhoto(120, 80));
        EditorEffectWidget *panel = e.open();
        QVERIFY(panel);
        QCOMPARE(panel->isDownscaled(), downscaled);
        QCOMPARE(e.runCount(), 1);
        // Holds for the downscaled panels as well: a photo of 120 x 80 needs no reduction in a
        // window of 1200 x 800.
        QCOMPARE(e.lastRun().size, QSize(120, 80));
        QCOMPARE(typedDifference(e.lastRun().parameters, defaults), QString());
        QCOMPARE(panel->lastActionProperty().actionName(), QObject::tr(e.titleKey.toUtf8().constData()));
        // The centre picker must be there exactly when the defaults carry a centre.
        QCOMPARE(panel->pointSelectFrame() != nullptr, defaults.contains("pointparameters"));

        // Every control away from its default, one run each.
        int runs = e.runCount();
        for (CoSliderBox *box : panel->sliderBoxes()) {
            clickSlider(box->sliderWidget(), 0.6);
            // Each change is waited for before the next is made, so a control that starts no run
            // is named by its prefix.
            QVERIFY2(LvTest::waitFor([&] { return e.runCount() == runs + 1; }), qPrintable(box->prefix()));
            ++runs;
        }
        QVariantMap kept = defaults;
        if (auto *swirl = qobject_cast<EditorPropertySwirl *>(panel)) {
            // The click lands near the left end at half height, on the check box's indicator. The
            // middle of a wide box can lie beyond its label, where a click does nothing.
            QTest::mouseClick(swirl->reverseBox(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(6, swirl->reverseBox()->height() / 2));
            QVERIFY(LvTest::waitFor([&] { return e.runCount() == runs + 1; }));
            QCOMPARE(e.lastRun().parameters.value("reverse"), QVariant(true));
            ++runs;
        }
        if (auto *edge = qobject_cast<EditorPropertyEdge *>(panel)) {
            edge->typeGroup()->button(1)->click();
            QVERIFY(LvTest::waitFor([&] { return e.runCount() == runs + 1; }));
            QCOMPARE(e.lastRun().parameters.value("type"), QVariant(1));
            ++runs;
        }
        if (auto *tiles = qobject_cast<EditorPropertyGlassTile *>(panel)) {
            tiles->modeButton(1)->click();
            QVERIFY(LvTest::waitFor([&] { return e.runCount() == runs + 1; }));
            ++runs;
            // The pattern is the one choice that outlives a cancel, so it alone is changed in what
            // the second opening must send.
            kept["mode"] = 1;
        }
        // Makes sure the clicks above really moved each numeric and boolean value. Without this, a
        // control that had stayed at its default would pass the reopening check unnoticed. The
        // centre and the string values are left out, as no step here changes them.
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            if (it.key() != QLatin1String("pointparameters") && it->userType() != QMetaType::QString)
                QVERIFY2(e.lastRun().parameters.value(it.key()) != *it, qPrintable(it.key()));

        e.cancel();
        // The same panel object comes back rather than a new one, so the defaults seen next were
        // restored by the opening, not by construction.
        QCOMPARE(e.open(), panel);
        QCOMPARE(e.runCount(), runs + 1);
        QCOMPARE(typedDifference(e.lastRun().parameters, kept), QString());
        e.cancel();
    }

    // Wave amplitudes are stated for a shorter side of 3264 pixels, glass tiles for
    // one of 240, at least 2.
    void sizeRules()
    {
        QCOMPARE(EditorPropertyWave::amplitude(50, QSize(4896, 3264)), 50.0);
        // A portrait picture, to show that the shorter side counts and not the height: 50 * 1632 /
        // 3264 = 25.
        QCOMPARE(EditorPropertyWave::amplitude(50, QSize(1632, 2448)), 25.0);
        {
            // The block closes this editor, and so restores the real panel, before the second
            // editor makes its own swap.
            EffectEditor e(QStringLiteral("GlassTile"), opaquePhoto(720, 480));
            auto *panel = qobject_cast<EditorPropertyGlassTile *>(e.open());
            QVERIFY(panel);
            panel->sliderBoxes().first()->setValue(10);
            // Run 1 is the opening and run 2 the new value: 10 * 480 / 240 = 20 pixels.
            QVERIFY(LvTest::waitFor([&] { return e.runCount() == 2; }));
            QCOMPARE(e.lastRun().parameters.value("width"), QVariant(20));
            e.cancel();
        }
        // Here 10 * 40 / 240 is about 1.67, which lies under the lower limit, so 2 is sent.
        EffectEditor e(QStringLiteral("GlassTile"), opaquePhoto(60, 40));
        auto *panel = qobject_cast<EditorPropertyGlassTile *>(e.open());
        QVERIFY(panel);
        panel->sliderBoxes().first()->setValue(10);
        QVERIFY(LvTest::waitFor([&] { return e.runCount() == 2; }));
        QCOMPARE(e.lastRun().parameters.value("width"), QVariant(2));
        e.cancel();
    }

    // The downscaled panels preview on a copy reduced to the screen and apply a run
    // on the photo itself with the values taken for its size.
    void applyRunsAtFullSize_data()
    {
        QTest::addColumn<QString>("id");
        // The same ids that are marked as downscaled in defaultsOnEveryOpening_data. A panel that
        // changes its kind has to be changed in both places.
        for (const char *id : {"MotionBlur", "RadialBlur", "ZoomBlur", "Swirl", "Wave", "Fisheye"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }
    void applyRunsAtFullSize()
    {
        QFETCH(QString, id);
        // Larger than the window, so the preview must be reduced, and with a shorter side of
        // exactly half of 3264, so the full-size wave amplitude is the round 25.
        const QSize size(2448, 1632);
        EffectEditor e(id, opaquePhoto(size.width(), size.height()));
        EditorEffectWidget *panel = e.open();
        QVERIFY(panel);
        const Run preview = e.lastRun();
        QVERIFY(preview.size.width() < size.width());
        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
        // One run for the preview and one for the photo: the preview is not simply enlarged.
        QCOMPARE(e.runCount(), 2);
        const Run full = e.lastRun();
        QCOMPARE(full.size, size);
        // The other parameters do not depend on the picture's size and must arrive unchanged. Only
        // the wave amplitude is worked out anew.
        QVariantMap expected = preview.parameters;
        if (id == QLatin1String("Wave")) {
            QCOMPARE(preview.parameters.value("amplitude").toDouble(),
                     50.0 * qMin(preview.size.width(), preview.size.height()) / 3264.0);
            expected["amplitude"] = 25.0;
        }
        QCOMPARE(typedDifference(full.parameters, expected), QString());
        QCOMPARE(e.undoCount(), steps + 1);
        // Grey 46 is the answer to run 2. Grey 23 would mean that the preview had ended up in the
        // document.
        QCOMPARE(qRed(e.area()->qImage().pixel(5, 5)), RecordingWorker::greyOf(2));
    }

    // The centre picked on the thumbnail reaches the next run, one run per change
    // the picker reports; the fisheye's apply waits while the amount is 0.
    void centreAndFisheyeApply_data()
    {
        QTest::addColumn<QString>("id");
        // One panel that works at full size and one that is downscaled, so the picker is tried
        // with both kinds.
        QTest::newRow("Kaleidoscope") << "Kaleidoscope";
        QTest::newRow("Fisheye") << "Fisheye";
    }
    void centreAndFisheyeApply()
    {
        QFETCH(QString, id);
        EffectEditor e(id, opaquePhoto(120, 80));
        EditorEffectWidget *panel = e.open();
        QVERIFY(panel);
        QCOMPARE(e.runCount(), 1);
        QVERIFY(panel->applyButton()->isEnabled());
        EditorPointSelectFrame *picker = panel->pointSelectFrame();
        QVERIFY(picker && picker->isReady());
        // One click may be reported more than once, so the number of runs expected is taken from
        // the spy instead of being fixed at one.
        QSignalSpy changed(picker, &EditorPointSelectFrame::changed);
        QWidget *viewport = picker->view()->viewport();
        const QPoint middle = viewport->rect().center();
        // A quarter of the viewport to the right of the middle. If the picture filled the view, x
        // would be 0.75; the limit of 0.6 below leaves room for margins.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(middle.x() + viewport->width() / 4, middle.y()));
        QVERIFY(changed.count() > 0);
        QVERIFY(LvTest::waitFor([&] { return e.runCount() == 1 + changed.count(); }));
        // waitFor stops at the first match, so this pause gives a surplus run time to appear
        // before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(e.runCount(), 1 + changed.count());
        const QPointF centre = e.lastRun().parameters.value("pointparameters").toMap().value("centerpos").toPointF();
        QVERIFY2(centre.x() > 0.6 && qAbs(centre.y() - 0.5) < 0.05, qPrintable(QString("%1 %2").arg(centre.x()).arg(centre.y())));

        if (id == QLatin1String("Fisheye")) {
            const int runs = e.runCount();
            panel->sliderBoxes().first()->setValue(0);
            // Waits for the result as well as for the run, as the button is looked at only once
            // the panel has handled the picture.
            QVERIFY(LvTest::waitFor([&] { return e.runCount() == runs + 1 && e.probe.shown->size() == runs + 1; }));
            QCOMPARE(e.lastRun().parameters.value("amount"), QVariant(0.0));
            QVERIFY(!panel->applyButton()->isEnabled());
            // A negative amount is a real effect too, so apply comes back: 0 alone holds it off.
            panel->sliderBoxes().first()->setValue(-30);
            QVERIFY(LvTest::waitFor([&] { return e.probe.shown->size() == runs + 2; }));
            QVERIFY(panel->applyButton()->isEnabled());
        }
        // A new opening starts again from the middle.
        e.cancel();
        QCOMPARE(e.open(), panel);
        QCOMPARE(e.lastRun().parameters.value("pointparameters").toMap(), kMiddle);
        e.cancel();
    }

    // A drag along either kaleidoscope slider runs nothing until the release, which
    // runs once with the values where the drags ended.
    void kaleidoscopeDragRunsOnRelease()
    {
        EffectEditor e(QStringLiteral("Kaleidoscope"), opaquePhoto(120, 80));
        EditorEffectWidget *panel = e.open();
        QVERIFY(panel);
        const QList<CoSliderBox *> boxes = panel->sliderBoxes();
        QCOMPARE(boxes.size(), 2);
        for (CoSliderBox *box : boxes) {
            const int runs = e.runCount();
            const double before = box->value();
            CoSlider *slider = box->sliderWidget();
            const int y = slider->height() / 2;
            QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 5, y));
            // The moves end at 0.8, where the button is released too, so the release itself does
            // not change the value.
            for (double x : {0.3, 0.5, 0.8})
                QTest::mouseMove(slider, QPoint(int(slider->width() * x), y));
            QTest::qWait(50);
            QCOMPARE(e.runCount(), runs);
            QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(slider->width() * 0.8), y));
            QVERIFY(LvTest::waitFor([&] { return e.runCount() == runs + 1; }));
            QTest::qWait(50);
            QCOMPARE(e.runCount(), runs + 1);
            // Without a changed value, the absence of runs during the drag would prove nothing.
            QVERIFY(box->value() != before);
        }
        const QVariantMap sent = e.lastRun().parameters;
        // The boxes come in a fixed order, amount first and angle second.
        QCOMPARE(sent.value("amount"), QVariant(boxes.at(0)->value()));
        QCOMPARE(sent.value("angle"), QVariant(boxes.at(1)->value()));
        e.cancel();
    }

    // The fisheye worker hands every band the whole action, the band's rows and the
    // run's row queue, and clears its output first: with "border" a pixel the kernel leaves (the corner
    // on the circle through the corners) is transparent even where an earlier
    // result of that size lay in memory.
    void fisheyeWorkerBandsAndBorder()
    {
        // The replacement kernel captures nothing, so what it uses has to be static. The mutex
        // guards the list because bands may be handled on several threads at once.
        static QMutex mutex;
        static QList<QVariantMap> fisheyeBands;
        static FilterThreadWorker::WorkerFunction circle;
        // Assigned apart from the declaration, so the entry is fetched each time the function
        // runs, and before the replacement takes its name.
        circle = FilterKernelRegistry::table().value("Circle");
        FilterKernelRegistry::add(
            "Circle",
            [](FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner) {
                {
                    // Held only for the append, so the bands can still run the real kernel side by
                    // side.
                    QMutexLocker lock(&mutex);
                    fisheyeBands.append(band);
                }
                circle.function(req, band, runner);
            },
            false, circle.spec);
        const QVariantMap action{{"type", QStringLiteral("fisheye")}, {"amount", 40.0}, {"pointparameters", kMiddle}};
        FilterWorkerControllerHolder holder(2);
        FilterFisheyeWorker worker;
        // The smallest picture there is. It must keep its size, come out premultiplied and have
        // its one pixel drawn rather than left cleared.
        const QImage one = WorkerHarness::process(holder, &worker, opaquePhoto(1, 1), action).image;
        QCOMPARE(one.size(), QSize(1, 1));
        QCOMPARE(one.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(qAlpha(one.pixel(0, 0)) > 0);
        {
            // The block releases the lock before the next process() call. The replacement kernel
            // takes the same mutex, so holding it any longer would block the run for good.
            QMutexLocker lock(&mutex);
            QVERIFY(!fisheyeBands.isEmpty());
            QStringList keys = action.keys();
            // The complete list of what a band may carry: the three keys of the action plus these.
            // Sorted because QMap lists its keys in order.
            keys << "threadIndex" << "startY" << "endY";
            keys.sort();
            for (const QVariantMap &band : qAsConst(fisheyeBands)) {
                QCOMPARE(band.keys(), keys);
                QCOMPARE(band.value("amount"), QVariant(40.0));
            }
        }
        const QImage photo = opaquePhoto(64, 48);
        QVariantMap bordered = action;
        bordered["border"] = 1;
        // The run without a border comes first on purpose. It leaves a drawn picture of the same
        // size behind, whose memory the bordered run may get for its output.
        for (const QVariantMap &parameters : {action, bordered}) {
            const QImage out = WorkerHarness::process(holder, &worker, photo, parameters).image;
            QCOMPARE(out.size(), photo.size());
            // Compares two truths: the corner is fully zero exactly when "border" was passed.
            QCOMPARE(out.pixel(0, 0) == 0u, parameters.contains("border"));
            QVERIFY(qAlpha(out.pixel(32, 24)) == 255);
        }
        // Puts back the real kernel with its own OpenCL flag, which the replacement had set to
        // false, so later users of "Circle" find it as before.
        FilterKernelRegistry::add("Circle", circle.function, circle.openCl, circle.spec);
    }

    // A full-size panel applies its preview without another run; pressed before the
    // first result, it runs once more on the photo and applies that.
    void applyOnTheFullSizePanel()
    {
        {
            EffectEditor e(QStringLiteral("Embossing"), opaquePhoto(120, 80));
            EditorEffectWidget *panel = e.open();
            QVERIFY(panel);
            const int steps = e.undoCount();
            // At 120 x 80 the preview already has the photo's size, so its picture can be taken as
            // it is and the count stays at 1.
            panel->applyButton()->click();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
            QCOMPARE(e.runCount(), 1);
            QCOMPARE(e.undoCount(), steps + 1);
            QCOMPARE(qRed(e.area()->qImage().pixel(5, 5)), RecordingWorker::greyOf(1));
        }
        EffectEditor e(QStringLiteral("Posterization"), opaquePhoto(120, 80));
        EditorEffectWidget *panel = e.open();
        QVERIFY(panel);
        e.cancel();
        // The recorder exists only once the panel has been built, so the panel is opened and
        // cancelled once before the pause can be set.
        e.probe.recorder->pauseMs = 400;
        // Clicked directly, since open() would wait for the very result that must still be
        // missing.
        e.area()->sideFrame()->toolButton(e.id)->click();
        QVERIFY(LvTest::waitFor([&] { return panel->isActive() && e.runCount() == 2; }));
        // Also shows that reopening dropped the picture left from the first opening.
        QVERIFY(panel->currentImage().isNull());
        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
        // The first opening, the second opening and the apply make three. The grey of run 3 below
        // shows that the document took the last.
        QCOMPARE(e.runCount(), 3);
        QCOMPARE(e.lastRun().size, QSize(120, 80));
        QCOMPARE(e.undoCount(), steps + 1);
        QCOMPARE(qRed(e.area()->qImage().pixel(5, 5)), RecordingWorker::greyOf(3));
    }

    // Two quick changes queue two runs; both results are shown, in order, the last
    // one that of the last change. The selected pattern button runs nothing.
    void quickChangesShowInOrder()
    {
        EffectEditor e(QStringLiteral("GlassTile"), opaquePhoto(120, 80));
        auto *panel = qobject_cast<EditorPropertyGlassTile *>(e.open());
        QVERIFY(panel);
        panel->modeButton(panel->patternMode())->click();
        // There is no event to wait for when nothing should happen, so a fixed wait gives a wrong
        // run time to show up.
        QTest::qWait(100);
        QCOMPARE(e.runCount(), 1);

        // Long enough that the second change arrives while the run for the first is still under
        // way.
        e.probe.recorder->pauseMs = 150;
        panel->modeButton(2)->click();
        panel->sliderBoxes().last()->setValue(90);
        QVERIFY(LvTest::waitFor([&] { return e.probe.shown->size() == 3; }));
        QCOMPARE(e.runCount(), 3);
        // Entry 0 is the opening's result, so the two changes are entries 1 and 2 and carry greys
        // 46 and 69.
        QCOMPARE(qRed(e.probe.shown->at(1).pixel(0, 0)), RecordingWorker::greyOf(2));
        QCOMPARE(qRed(e.probe.shown->at(2).pixel(0, 0)), RecordingWorker::greyOf(3));
        QCOMPARE(qRed(panel->currentImage().pixel(0, 0)), RecordingWorker::greyOf(3));
        QCOMPARE(e.lastRun().parameters.value("mode"), QVariant(2));
        // By the rule for glass tiles, 90 * 80 / 240 gives a height of 30 pixels.
        QCOMPARE(e.lastRun().parameters.value("height"), QVariant(EditorPropertyGlassTile::tileSize(90, {120, 80})));
        // Horizontal stripes have a height only.
        QVERIFY(panel->sliderBoxes().first()->isHidden());
        QVERIFY(!panel->sliderBoxes().last()->isHidden());
        e.cancel();
    }

    void motionBlurHasHelp()
    {
        EffectEditor e(QStringLiteral("MotionBlur"), opaquePhoto(120, 80));
        EditorEffectWidget *panel = e.open();
        QVERIFY(panel);
        QCOMPARE(panel->helpId(), QStringLiteral("editor_motionblur"));
        auto *help = panel->findChild<QWidget *>(QStringLiteral("helpButton"));
        QVERIFY(help && help->isVisible());
        e.cancel();
    }

    // The emboss worker hands its kernel "amount" and "bias" and nothing else of
    // the action.
    void embossingWorkerPassesTwoKeys()
    {
        static QMutex mutex;
        static QList<QVariantMap> bands;
        const FilterThreadWorker::WorkerFunction real = FilterKernelRegistry::table().value("Embossing");
        // Unlike the fisheye test, this replacement only records and draws nothing, so of the
        // output only the size is checked.
        FilterKernelRegistry::add(
            "Embossing",
            [](FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *) {
                QMutexLocker lock(&mutex);
                bands.append(band);
            },
            false, real.spec);
        {
            FilterWorkerControllerHolder holder(2);
            FilterEmbossingWorker worker;
            const QImage out = WorkerHarness::process(holder, &worker, opaquePhoto(16, 12),
                                                      {{"amount", 7.0},
                                                       {"bias", -3.0},
                                                       {"angle", 45},
                                                       {"pointparameters", kMiddle}})
                                   .image;
            QCOMPARE(out.size(), QSize(16, 12));
        }
        // Restored before the checks, so a failing one leaves the real kernel in place.
        FilterKernelRegistry::add("Embossing", real.function, real.openCl, real.spec);
        QMutexLocker lock(&mutex);
        QVERIFY(!bands.isEmpty());
        for (const QVariantMap &band : qAsConst(bands)) {
            QCOMPARE(band.value("amount"), QVariant(7.0));
            QCOMPARE(band.value("bias"), QVariant(-3.0));
            // Single keys are tested instead of the whole list, as a band also carries entries of
            // its own, such as its rows.
            QVERIFY(!band.contains("angle"));
            QVERIFY(!band.contains("pointparameters"));
        }
    }

    // The edges tool counts only while its worker is registered: without it neither
    // the registry nor the catalogue offers it.
    void edgeNeedsItsWorker()
    {
        const QString worker = QStringLiteral("FilterEdgeWorker");
        // May be empty in a build without this worker, which is why it is tested before it is
        // registered again at the end.
        const FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor(worker);
        FilterWorkerRegistry::remove(worker);
        QVERIFY(!EditorPropertyFactory::ids().contains("Edge"));
        QVERIFY(!EditorPropertyFactory::contains("Edge"));
        {
            EffectEditor e(QStringLiteral("Edge"), opaquePhoto(60, 40));
            // The recorded panel is registered under "Edge" at this point, and still nothing is
            // built: the missing worker decides, not the missing panel.
            QVERIFY(!EditorPropertyFactory::createPropertyWidget("Edge", e.area()));
            CoIconButton *button = e.area()->sideFrame()->toolButton("Edge");
            // The catalogue keeps the button and hides it, so toolButton() still finds it. The
            // next check shows that other tools are not affected.
            QVERIFY(button && button->isHidden());
            QVERIFY(!e.area()->sideFrame()->toolButton("Embossing")->isHidden());
        }
        // Any worker under the required name is enough to bring the tool back, as only its
        // presence counts here.
        QVERIFY(FilterWorkerRegistry::add(worker, [](const QVariant &) -> FilterWorker * { return new RecordingWorker; }));
        QVERIFY(EditorPropertyFactory::ids().contains("Edge"));
        {
            // A new editor, so that its catalogue is built with the worker registered.
            EffectEditor e(QStringLiteral("Edge"), opaquePhoto(60, 40));
            QVERIFY(!e.area()->sideFrame()->toolButton("Edge")->isHidden());
            QVERIFY(e.open());
            e.cancel();
        }
        // Takes the recorder out first, then puts the real worker back if there was one, so the
        // registry ends as it began in either kind of build.
        FilterWorkerRegistry::remove(worker);
        if (real)
            FilterWorkerRegistry::add(worker, real);
    }
};

LV_TEST_CLASS(TstEffectPanels)
#include "tst_effectpanels.moc"
