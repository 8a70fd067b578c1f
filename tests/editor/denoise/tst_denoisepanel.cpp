// The noise reduction panel in an editor tab with the basic mode: opened from the
// tool catalogue, its controls outside and inside the testing mode, the
// parameters its previews send, cancelled previews, and apply.
#include "EditorTabDoubles.h"

#include "DenoiseFixtures.h"

#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyDenoise.h"
#include "EditorPropertyFactory.h"
#include "EditorSideFrame.h"
#include "FilterDenoiseWorker.h"
#include "FilterWorkerRegistry.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QSemaphore>

#include <atomic>
#include <memory>

using namespace EditorTest;

namespace {

// The real noise-reduction worker, its runs held while the gate is closed.
struct DenoiseGate
{
    // Starts without permits, so a held run waits until a test releases one. A permit released
    // early is kept for the next run that waits.
    QSemaphore open;
    // Atomic, like the counter below, because a test changes it while a run may be reading it on
    // another thread.
    std::atomic<bool> closed{false};
    // Counts the runs that have met the closed gate and does not go down when they leave, so a
    // test compares it with an earlier reading.
    std::atomic<int> held{0};
};
// Set while a GatedDenoise exists. When it is null the gated worker behaves as the real one.
DenoiseGate *denoiseGate = nullptr;

class GatedDenoiseWorker : public FilterDenoiseWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int from, int to) override
    {
        if (denoiseGate && denoiseGate->closed) {
            // Counted before the wait, so a test that sees the number rise knows that the run has
            // reached the gate and has not begun to filter.
            ++denoiseGate->held;
            // The wait ends after ten seconds even without a permit, and the run then goes on; a
            // test that fails before its release cannot block the thread for good.
            denoiseGate->open.tryAcquire(1, 10000);
        }
        return FilterDenoiseWorker::processImage(image, parameters, from, to);
    }
};

// Enters the gated worker in place of the real one for the life of the object.
struct GatedDenoise
{
    GatedDenoise()
    {
        // Both members are initialised before this body runs, so the real constructor has already
        // been fetched when its registry entry is removed below.
        denoiseGate = &gate;
        FilterWorkerRegistry::remove(QStringLiteral("FilterDenoiseWorker"));
        FilterWorkerRegistry::add(QStringLiteral("FilterDenoiseWorker"),
                                  [](const QVariant &) -> FilterWorker * { return new GatedDenoiseWorker; });
    }
    ~GatedDenoise()
    {
        // The gate is opened before the permits are released, so later runs pass straight through
        // while those already waiting are woken. The pointer is cleared last, before the gate
        // member itself is destroyed.
        gate.closed = false;
        gate.open.release(100);
        FilterWorkerRegistry::remove(QStringLiteral("FilterDenoiseWorker"));
        FilterWorkerRegistry::add(QStringLiteral("FilterDenoiseWorker"), real);
        denoiseGate = nullptr;
    }
    const FilterWorkerRegistry::Constructor real =
        FilterWorkerRegistry::constructor(QStringLiteral("FilterDenoiseWorker"));
    DenoiseGate gate;
};

// The testing flag as asked, for the life of the object.
struct TestingMode
{
    // The old flag is saved in the initialiser list, before the body changes it. The destructor
    // puts it back even when a failed QVERIFY returns early from the test.
    explicit TestingMode(bool on) : was(CoSettings::isTesting()) { CoSettings::setTesting(on); }
    ~TestingMode() { CoSettings::setTesting(was); }
    bool was;
};

// The basic mode in an editor tab with a noisy photo.
struct DenoiseEditor
{
    DenoiseEditor()
        : photo(DenoiseFixtures::withGaussianNoise(DenoiseFixtures::cleanPicture(80, 60), 20, 12))
    {
        // The factory is registered before the window exists, so the basic mode can be built when
        // the photo is opened.
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<Window>(QSize(1200, 800));
        window->open(photo);
    }
    ~DenoiseEditor()
    {
        // The window goes first, while the mode's factory is still registered; only then is the
        // factory taken away.
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
    EditorArea *area() const { return window->area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    int undoCount() const { return area()->historyManager()->undoCount(); }

    // Opens the tool from its catalogue row, as the user does.
    EditorPropertyDenoise *open()
    {
        CoIconButton *button = area()->sideFrame()->toolButton(QStringLiteral("Denoise"));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        // A null result covers three cases: no tool button, a current widget of another class, and
        // a panel that is not active. Callers need just one check.
        auto *panel = qobject_cast<EditorPropertyDenoise *>(box()->currentWidget());
        return panel && panel->isActive() ? panel : nullptr;
    }

    std::unique_ptr<Window> window;
    QImage photo;
};

QVariantMap denoiseSent(EditorPropertyWidget *panel)
{
    return panel->lastActionProperty().parameters();
}

// Waits until a preview with key = value has finished.
bool previewedWith(EditorPropertyDenoise *panel, const char *key, double value)
{
    return LvTest::waitFor(
        [&] {
            // A missing key would convert to 0.0 and pass for a threshold of 0, so validity is
            // tested as well as the number. The other two conditions make sure that an image has
            // arrived and that no run is still at work on it.
            const QVariant v = denoiseSent(panel).value(QString::fromLatin1(key));
            return v.isValid() && v.toDouble() == value && !panel->currentImage().isNull() && !panel->isTaskRunning();
        },
        30000);
}

class TstDenoisePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots and skips them all if it fails, so no test
    // works with missing texts.
    void initTestCase() { QVERIFY(loadTexts()); }

    // Outside the testing mode: two noise sliders only; the first preview runs
    // with thresholds 0 and apply waits for a noise slider; apply is one step.
    void ordinaryUse()
    {
        // Declared before the editor, so the flag already holds when the panel is built and is
        // restored after the editor is gone.
        TestingMode testing(false);
        DenoiseEditor e;
        EditorPropertyDenoise *panel = e.open();
        QVERIFY(panel);
        QVERIFY(previewedWith(panel, "lumThreshold", 0));
        // A method button may be missing altogether or exist hidden; both are accepted outside the
        // testing mode.
        for (int type : {9, 5, 1, 6, 7, 0})
            QVERIFY(!panel->methodButton(type) || panel->methodButton(type)->isHidden());
        QVERIFY(panel->amountBox()->isHidden());
        QVERIFY(panel->moreSection()->isHidden());
        QVERIFY(panel->luminanceBox()->isVisible());
        QVERIFY(panel->colourBox()->isVisible());
        QVariantMap sent = denoiseSent(panel);
        QCOMPARE(sent.value("type").toInt(), 9);
        QCOMPARE(sent.value("CbThreshold").toDouble(), 0.0);
        QCOMPARE(sent.value("lumSoftness").toDouble(), 70.0);
        QCOMPARE(sent.value("CbSoftness").toDouble(), 90.0);
        QCOMPARE(sent.value("CrSoftness").toDouble(), 90.0);
        QVERIFY(!panel->applyButton()->isEnabled());
        // Thresholds 0: only the colour conversion, which leaves this photo close.
        QVERIFY(DenoiseFixtures::rmse(panel->currentImage(), e.photo) < 1.0);

        // One colour slider drives both CbThreshold and CrThreshold, while the luminance threshold
        // stays at 0.
        panel->colourBox()->setValue(30);
        QVERIFY(previewedWith(panel, "CbThreshold", 30));
        sent = denoiseSent(panel);
        QCOMPARE(sent.value("CrThreshold"), QVariant(30.0));
        QCOMPARE(sent.value("CbThreshold"), QVariant(30.0));
        QCOMPARE(sent.value("lumThreshold").toDouble(), 0.0);
        QVERIFY(panel->applyButton()->isEnabled());

        panel->luminanceBox()->setValue(50);
        QVERIFY(previewedWith(panel, "lumThreshold", 50));
        const QImage preview = panel->currentImage();
        const QImage clean = DenoiseFixtures::cleanPicture(80, 60);
        QVERIFY(DenoiseFixtures::rmse(preview, clean) < 0.8 * DenoiseFixtures::rmse(e.photo, clean));

        // Read after the previews, so the expected rise of one is the work of apply alone. The
        // image in the area must then equal the last preview exactly.
        const int before = e.undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == before + 1; }));
        QCOMPARE(e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), preview);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }

    // Cancel closes without a step.
    void cancelCloses()
    {
        TestingMode testing(false);
        DenoiseEditor e;
        EditorPropertyDenoise *panel = e.open();
        QVERIFY(panel);
        QVERIFY(previewedWith(panel, "lumThreshold", 0));
        panel->luminanceBox()->setValue(40);
        QVERIFY(previewedWith(panel, "lumThreshold", 40));
        const int before = e.undoCount();
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(e.undoCount(), before);
        QCOMPARE(e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), e.photo);
    }

    // The testing mode: six methods, the amount for all but the wavelet.
    void testingMethods()
    {
        TestingMode testing(true);
        DenoiseEditor e;
        {
            // A panel straight from the factory has method 1 checked, while the opened one below
            // has 9: opening makes that choice. The scope destroys this panel before the tool is
            // opened.
            std::unique_ptr<EditorPropertyWidget> built(
                EditorPropertyFactory::createPropertyWidget(QStringLiteral("Denoise"), e.area()));
            auto *fresh = qobject_cast<EditorPropertyDenoise *>(built.get());
            QVERIFY(fresh);
            QVERIFY(fresh->methodButton(1)->isChecked());
        }
        EditorPropertyDenoise *panel = e.open();
        QVERIFY(panel);
        QVERIFY(previewedWith(panel, "lumThreshold", 0));
        QVERIFY(panel->methodButton(9)->isChecked());
        QCOMPARE(panel->noiseType(), 9);
        for (int type : {9, 5, 1, 6, 7, 0})
            QVERIFY(panel->methodButton(type) && panel->methodButton(type)->isVisible());
        QVERIFY(panel->moreSection()->isVisible());
        QVERIFY(panel->amountBox()->isHidden());
        QVERIFY(panel->luminanceSoftnessBox()->isHidden());
        panel->setMoreButtonChecked(true, -1);
        QVERIFY(panel->luminanceSoftnessBox()->isVisible());
        QVERIFY(panel->colourSoftnessBox()->isVisible());

        QTest::mouseClick(panel->methodButton(6), Qt::LeftButton);
        QCOMPARE(panel->noiseType(), 6);
        QVERIFY(panel->amountBox()->isVisible());
        QVERIFY(panel->luminanceBox()->isHidden());
        QVERIFY(panel->moreSection()->isHidden());
        QVERIFY(previewedWith(panel, "amount", 5.0));
        QCOMPARE(denoiseSent(panel).value("type").toInt(), 6);

        QTest::mouseClick(panel->methodButton(0), Qt::LeftButton);
        // previewedWith looks at one key, so the change of type is awaited separately; the amount
        // then has to be 50, not the 5 of method 6.
        QVERIFY(LvTest::waitFor([&] { return denoiseSent(panel).value("type").toInt() == 0; }, 30000));
        QVERIFY(previewedWith(panel, "amount", 50.0));
    }

    // A cancelled first preview closes the panel; a later one puts the sliders back.
    void cancelledPreviews()
    {
        TestingMode testing(false);
        // Declared before the editor, so the gated worker is registered before the panel asks for
        // one, and the gate outlives the editor.
        GatedDenoise gated;
        DenoiseEditor e;
        gated.gate.closed = true;
        EditorPropertyDenoise *panel = e.open();
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return gated.gate.held == 1; }));
        // Cancelled while the run is held, and released only afterwards. In the other order the
        // preview could finish before the cancel reached it.
        panel->cancelProcessing();
        gated.gate.open.release();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));

        gated.gate.closed = false;
        panel = e.open();
        QVERIFY(panel);
        QVERIFY(previewedWith(panel, "lumThreshold", 0));
        panel->colourBox()->setValue(25);
        QVERIFY(previewedWith(panel, "CbThreshold", 25));
        gated.gate.closed = true;
        // The counter still includes the first held run, so the next one is recognised by a rise
        // of one and not by a fixed number.
        const int held = gated.gate.held;
        panel->colourBox()->setValue(70);
        QVERIFY(LvTest::waitFor([&] { return gated.gate.held == held + 1; }));
        panel->cancelProcessing();
        gated.gate.open.release();
        // The slider returns to 25, the value of the last finished preview, and not to the 0 it
        // had on opening; the panel stays open.
        QVERIFY(LvTest::waitFor([&] { return panel->colourBox()->value() == 25; }));
        QVERIFY(panel->isActive());
    }
};

} // namespace

LV_TEST_CLASS(TstDenoisePanel)
#include "tst_denoisepanel.moc"
