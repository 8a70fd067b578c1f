// The GPU rows of the preferences, driven by clicks: the box turns acceleration on
// only through the device choice and a passed pixel check, and off at once; the
// testing-mode button saves the check's crops.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoConfigStore.h"
#include "CoFolderChooser.h"
#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoStandardPaths.h"
#include "FakeGpu.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "GpuDeviceSource.h"
#include "GpuselectDialog.h"
#include "GputestDialog.h"
#include "PreferencesDialog.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Absent, true and false are three different states of this key. The tests use isValid() to prove
// that nothing was written and toBool() where a value was stored beforehand.
const QString kGpuOnKey = QStringLiteral("System/GpuAccelerationOn");

// Builds one entry of the device list in the nested map shape that feedDevices() wraps. The name
// goes in twice, as devname and inside the info text with its tab and line end.
QVariantMap gpuDevice(uint devno, const QString &name)
{
    return QVariantMap{{"info", QVariantList{QStringLiteral("DEVICE NAME:\t%1\n").arg(name)}},
                       {"devno", devno},
                       {"devname", name},
                       {"isgpu", true}};
}

// Replaces the device query with one platform holding these devices. An empty list still gives one
// platform, only without a device in it. The lambda holds its own copy of the map, so it outlives
// this call and answers until init() resets the source.
void feedDevices(const QVariantList &devices)
{
    const QVariantMap map{{"num", 1u}, {"platform", QVariantList{QVariantMap{{"device", devices}}}}};
    GpuDeviceSource::setSource([map] { return map; });
}

FilterWorkerController *filterController()
{
    return FilterWorkerControllerHolder::instance()->controller();
}

// OpenCL path and CPU fallback of the filter framework, as "on/off".
QString pathState()
{
    // For example "on/off" is OpenCL enabled with no CPU fallback, and "off/on" is the state
    // without acceleration.
    return QStringLiteral("%1/%2")
        .arg(filterController()->openClEnabled() ? "on" : "off")
        .arg(filterController()->openClFallbackEnabled() ? "on" : "off");
}

// Records every modal dialog that comes up while it lives, by class, answering
// message boxes with OK.
class ModalLog : public QObject
{
public:
    // A modal dialog runs its own event loop inside the click that opened it, so the test cannot
    // act until it closes. The timer keeps firing in that inner loop, which is how a dialog gets
    // logged and answered meanwhile.
    ModalLog()
    {
        mTimer.setInterval(5);
        connect(&mTimer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // One dialog stays up over many 5 ms ticks and must be logged and answered once.
            if (!modal || modal == mLast)
                return;
            mLast = modal;
            seen << QString::fromLatin1(modal->metaObject()->className());
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                messages << box->text();
                // button() returns null for a button the box does not have, so message boxes met
                // here have to offer OK.
                box->button(QMessageBox::Ok)->click();
            } else if (onDialog) {
                // Called once per dialog that is not a message box. A handler may just look, as
                // with GputestDialog, or must close the dialog itself, as with GpuselectDialog, or
                // the click would not return.
                onDialog(modal);
            }
        });
        mTimer.start();
    }

    QStringList seen;
    QStringList messages;
    std::function<void(QWidget *)> onDialog;

private:
    QTimer mTimer;
    // Guarded, so it turns null when the dialog is deleted. A later dialog that happens to get the
    // same address is then still logged as new.
    QPointer<QWidget> mLast;
};

void clickBox(PreferencesDialog &dialog)
{
    auto *box = LvTest::child<QCheckBox>(&dialog, "gpuCheckBox");
    // Clicks near the left edge, on the indicator. A check box reacts only over its indicator and
    // label, so the middle of a widely stretched box could miss.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

} // namespace

class TstPreferencesgpu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }
    // Puts every test on the same ground: testing mode off, no System keys, no fed devices. The
    // reload comes last because the controller has to read the configuration after it was cleared;
    // its path state is then "off/on".
    void init()
    {
        CoSettings::setTesting(false);
        CoConfig::deleteCategory(QStringLiteral("System"));
        GpuDeviceSource::setSource({});
        FilterWorkerControllerHolder::instance()->reloadConfig();
    }
    void cleanup()
    {
        // The handler captures locals of the test by reference, and they are gone by now. It is
        // dropped here rather than in the test so that this also happens after a failed check
        // returned early.
        CoFolderChooser::setHandlerForTesting(nullptr);
        init();
    }

    void boxShowsTheStoredSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("on") << QVariant(true) << true;
        QTest::newRow("off") << QVariant(false) << false;
    }
    void boxShowsTheStoredSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, checked);
        // The "absent" row carries an invalid QVariant and writes nothing, so it tests the default
        // and not a stored false.
        if (stored.isValid())
            CoConfig::setValue(kGpuOnKey, stored);
        CoConfigStore::instance()->flush();
        PreferencesDialog dialog;
        auto *box = LvTest::child<QCheckBox>(&dialog, "gpuCheckBox");
        QCOMPARE(box->isChecked(), checked);
        QCOMPARE(box->text(), QStringLiteral("Use GPU Acceleration"));
        // The note under the box, and no save button outside testing mode.
        bool note = false;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            note = note || (label->text() == PreferencesDialog::tr("gpu/usegpucomment") && !label->isEnabled());
        QVERIFY(note);
        // tr() gives back the key itself when no translation is found. Without this check the note
        // above could match as a raw key on both sides.
        QVERIFY(PreferencesDialog::tr("gpu/usegpucomment") != QLatin1String("gpu/usegpucomment"));
        QVERIFY(!dialog.findChild<CoIconButton *>(QStringLiteral("saveTestImagesButton")));
    }

    void withoutAGpuTheBoxReverts()
    {
        feedDevices({});
        PreferencesDialog dialog;
        dialog.show();
        ModalLog modals;
        clickBox(dialog);
        QCOMPARE(modals.messages, QStringList({PreferencesDialog::tr("gpu/gpuerror")}));
        QVERIFY(!LvTest::child<QCheckBox>(&dialog, "gpuCheckBox")->isChecked());
        // Not even false is stored: a refused switch leaves the key absent.
        QVERIFY(!CoConfig::value(kGpuOnKey).isValid());
        QCOMPARE(pathState(), QStringLiteral("off/on"));
        QVERIFY(!modals.seen.contains("GputestDialog"));
    }

    // One GPU: no question; its choice is stored before the check, which fails on a
    // device that cannot run kernels, and the box reverts.
    void oneGpuAsksNothingAndAFailedCheckReverts()
    {
        FakeGpu gpu(true);
        feedDevices({gpuDevice(0, "Alpha")});
        CoConfig::setValue(kGpuOnKey, false);
        PreferencesDialog dialog;
        dialog.show();
        ModalLog modals;
        QString pathDuringCheck;
        // The state is sampled while the check is on screen, since it is already reverted when the
        // click returns.
        modals.onDialog = [&](QWidget *modal) {
            if (qobject_cast<GputestDialog *>(modal))
                pathDuringCheck = pathState();
        };
        clickBox(dialog);
        QCOMPARE(modals.seen, QStringList({"GputestDialog", "QMessageBox"}));
        QCOMPARE(modals.messages, QStringList({PreferencesDialog::tr("gpu/gpuerror")}));
        // With the fallback off during the check, the CPU path cannot stand in for a kernel that
        // fails.
        QCOMPARE(pathDuringCheck, QStringLiteral("on/off"));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("System/GpuSelection.Name"), QString()), QStringLiteral("Alpha"));
        // The default of -1 tells a missing index from device 0.
        QCOMPARE(CoConfig::intValue(QStringLiteral("System/GpuSelection.Index"), -1), 0);
        QVERIFY(!LvTest::child<QCheckBox>(&dialog, "gpuCheckBox")->isChecked());
        QCOMPARE(CoConfig::value(kGpuOnKey).toBool(), false);
        QCOMPARE(pathState(), QStringLiteral("off/on"));
    }

    void twoGpusAskAndCancelReverts()
    {
        feedDevices({gpuDevice(0, "Alpha"), gpuDevice(1, "Beta")});
        PreferencesDialog dialog;
        dialog.show();
        ModalLog modals;
        QString checkedRadio;
        modals.onDialog = [&](QWidget *modal) {
            if (!qobject_cast<GpuselectDialog *>(modal))
                return;
            // Read before Cancel closes the dialog: the first device is preselected.
            for (QRadioButton *radio : modal->findChildren<QRadioButton *>())
                if (radio->isChecked())
                    checkedRadio = radio->text();
            QTest::mouseClick(modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        };
        clickBox(dialog);
        // The exact list also proves that neither the check nor an error message follows a cancel.
        QCOMPARE(modals.seen, QStringList({"GpuselectDialog"}));
        QCOMPARE(checkedRadio, QStringLiteral("Alpha"));
        QVERIFY(!LvTest::child<QCheckBox>(&dialog, "gpuCheckBox")->isChecked());
        QVERIFY(!CoConfig::value(kGpuOnKey).isValid());
        QVERIFY(!CoConfig::value(QStringLiteral("System/GpuSelection.Name")).isValid());
        QCOMPARE(pathState(), QStringLiteral("off/on"));
    }

    void uncheckingTurnsOffAtOnce()
    {
        CoConfig::setValue(kGpuOnKey, true);
        // The key was written past the dialog, so the controller learns of it only through this
        // reload.
        FilterWorkerControllerHolder::instance()->reloadConfig();
        QCOMPARE(pathState(), QStringLiteral("on/on"));
        PreferencesDialog dialog;
        dialog.show();
        ModalLog modals;
        QVERIFY(LvTest::child<QCheckBox>(&dialog, "gpuCheckBox")->isChecked());
        clickBox(dialog);
        QCOMPARE(CoConfig::value(kGpuOnKey).toBool(), false);
        QCOMPARE(pathState(), QStringLiteral("off/on"));
        // About ten ticks of the log, enough for a dialog that comes up late to be seen.
        QTest::qWait(50);
        QVERIFY(modals.seen.isEmpty());
    }

    // pocl's CPU device in testing mode: the check passes and acceleration is stored.
    void passedCheckStoresAndReloads()
    {
        CoSettings::setTesting(true);
        if (!OpenCL::existOpenCL())
            QSKIP("no OpenCL platform is installed");
        PreferencesDialog dialog;
        dialog.show();
        ModalLog modals;
        modals.onDialog = [](QWidget *modal) {
            // Several devices: the first.
            if (qobject_cast<GpuselectDialog *>(modal))
                modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        };
        clickBox(dialog);
        QVERIFY(modals.seen.contains("GputestDialog"));
        QVERIFY2(modals.messages.isEmpty(), qPrintable(modals.messages.join('|')));
        QVERIFY(LvTest::child<QCheckBox>(&dialog, "gpuCheckBox")->isChecked());
        QCOMPARE(CoConfig::value(kGpuOnKey).toBool(), true);
        // The fallback, off during the check, is on again once it passed.
        QCOMPARE(pathState(), QStringLiteral("on/on"));
    }

    // Testing mode only; the OpenCL path is on for the save and restored after it.
    void saveButtonWritesTheCropsAndRestoresThePath()
    {
        // Set before the dialog is built, as the save button is missing outside testing mode.
        CoSettings::setTesting(true);
        QTemporaryDir dir;
        QString caption;
        QString start;
        // Captured by reference, so each later assignment changes what the next click gets: the
        // folder, then an empty string for a cancelled choice, then the folder again.
        QString answer = dir.path();
        CoFolderChooser::setHandlerForTesting([&](QWidget *, const QString &c, const QString &s) {
            caption = c;
            start = s;
            return answer;
        });
        PreferencesDialog dialog;
        dialog.show();
        auto *button = LvTest::child<CoIconButton>(&dialog, "saveTestImagesButton");
        QCOMPARE(button->text(), QStringLiteral("테스트 이미지 저장"));

        {
            // A device that cannot run kernels: nothing is written.
            FakeGpu gpu(true);
            ModalLog modals;
            QString pathDuringSave;
            modals.onDialog = [&](QWidget *modal) {
                if (auto *test = qobject_cast<GputestDialog *>(modal)) {
                    pathDuringSave = pathState();
                    // A failed QCOMPARE here returns from the lambda only; the failure is recorded
                    // and the test runs on.
                    QCOMPARE(test->savePath(), dir.path());
                }
            };
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(caption, QStringLiteral("테스트 이미지 저장할 위치"));
            QCOMPARE(start, CoStandardPaths::pictures());
            QCOMPARE(pathDuringSave, QStringLiteral("on/off"));
            QVERIFY(LvTest::waitFor([] { return toast() && toast()->currentText() == QStringLiteral("저장 실패."); }));
            QVERIFY(!QFile::exists(dir.filePath("gputestlt.png")));
            QCOMPARE(pathState(), QStringLiteral("off/on"));
        }

        // Cancelled folder choice: nothing runs.
        answer.clear();
        ModalLog none;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(none.seen.isEmpty());

        // Asked only now, so the failing and the cancelled save are still exercised where no
        // OpenCL is installed. The fake device ended with the block above.
        if (!OpenCL::existOpenCL())
            QSKIP("no OpenCL platform is installed");
        answer = dir.path();
        QTest::mouseClick(button, Qt::LeftButton);
        // The text differs from the failure toast, so one still showing from the first save cannot
        // satisfy this wait.
        QVERIFY(LvTest::waitFor([] { return toast() && toast()->currentText() == QStringLiteral("저장 성공."); }));
        QVERIFY(QFile::exists(dir.filePath("gputestlt.png")));
        QVERIFY(QFile::exists(dir.filePath("gputestrb.png")));
        QCOMPARE(pathState(), QStringLiteral("off/on"));
    }
};

LV_TEST_CLASS(TstPreferencesgpu)
#include "tst_preferencesgpu.moc"
