// The GPU check: its test picture, the chain of stages with their progress, the
// cancel that waits for the running stage, the comparison with the bundle's
// references (which must stay those of the CPU path), the save mode, the refusal
// without a device, and one run on the machine's OpenCL driver.
#include "LvTest.h"

#include "CoResource.h"
#include "CoSettings.h"
#include "FakeGpu.h"
#include "FilterProcessor.h"
#include "FilterWorkerControllerHolder.h"
#include "GputestDialog.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// What the dialog asked the filter controller for, stage by stage.
struct GputestChainLog
{
    QStringList stages;
    QList<int> barAtStart;
    QList<bool> withWorker;
    QMap<QString, QVariantMap> parameters;
    QImage stageOneIn;
    QImage stageOneOut;

    void attach(GputestDialog &dialog)
    {
        auto *processor = dialog.findChild<FilterProcessor *>();
        auto *bar = dialog.findChild<QProgressBar *>();
        QVERIFY(processor && bar);
        QObject::connect(processor, &FilterProcessor::processRequested,
                         [this, bar](FilterProcessor *, FilterWorker *worker, QImage source, ActionProperty property,
                                     int, int, int) {
                             stages << property.action();
                             barAtStart << bar->value();
                             withWorker << (worker != nullptr);
                             parameters.insert(property.action(), property.parameters());
                             if (property.action() == QLatin1String("1"))
                                 stageOneIn = source;
                         });
        QObject::connect(processor, &FilterProcessor::processFinished,
                         [this](QImage image, ActionProperty property, int) {
                             if (property.action() == QLatin1String("1"))
                                 stageOneOut = image;
                         });
    }
};

void setPath(bool openCl, bool fallback)
{
    FilterWorkerControllerHolder::instance()->setOpenClEnabled(openCl);
    FilterWorkerControllerHolder::instance()->setOpenClFallbackEnabled(fallback);
}

// Runs the chain without showing the dialog and returns its result.
int runChain(GputestDialog &dialog)
{
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.run();
    if (!finished.wait(60000))
        return -1;
    return finished.first().first().toInt();
}

// Answers the next message box with OK and keeps its text.
void answerMessage(QString &message)
{
    whenModal<QMessageBox>([&message](QMessageBox *box) {
        message = box->text();
        box->button(QMessageBox::Ok)->click();
    }, 60000);
}

QImage reference(const QString &name)
{
    return QImage(GputestDialog::referencePath(name)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TstGputest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }
    void init()
    {
        CoSettings::setTesting(false);
        CoResource::setResourcePath(QString());
        setPath(false, true);
    }
    void cleanup() { init(); }

    void patternHoldsEveryIndexTriple_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<QRgb>("expected");
        // A = 192 + (r + g + b) * 64 / 255; each colour (c * 255 / 63) clamped to A.
        QTest::newRow("first pixel") << 0 << 0 << 0 << qRgba(0, 0, 0, 192);
        QTest::newRow("last pixel, clamped") << 63 << 63 << 63 << qRgba(239, 239, 239, 239);
        QTest::newRow("1 2 3") << 1 << 2 << 3 << qRgba(4, 8, 12, 193);
        QTest::newRow("10 20 30") << 10 << 20 << 30 << qRgba(40, 80, 121, 207);
        QTest::newRow("red alone, clamped") << 63 << 0 << 0 << qRgba(207, 0, 0, 207);
        QTest::newRow("blue alone") << 0 << 0 << 40 << qRgba(0, 0, 161, 202);
    }
    void patternHoldsEveryIndexTriple()
    {
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(QRgb, expected);
        const QImage pattern = GputestDialog::testPattern();
        QCOMPARE(pattern.size(), QSize(512, 512));
        QCOMPARE(pattern.format(), QImage::Format_ARGB32_Premultiplied);
        // Row-major numbering p = b * 4096 + g * 64 + r.
        const int p = b * 4096 + g * 64 + r;
        QCOMPARE(QString::number(pattern.pixel(p % 512, p / 512), 16), QString::number(expected, 16));
    }

    void testImageIsTiledFromThePattern()
    {
        const QImage pattern = GputestDialog::testPattern();
        const QImage image = GputestDialog::testImage();
        QCOMPARE(image.size(), QSize(6000, 6000));
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        for (const QPoint &at : {QPoint(0, 0), QPoint(511, 511), QPoint(512, 0), QPoint(1000, 4321),
                                 QPoint(5999, 5999), QPoint(5899, 5998)})
            QCOMPARE(image.pixel(at), pattern.pixel(at.x() % 512, at.y() % 512));
        QCOMPARE(GputestDialog::rightBottomRect().bottomRight(), QPoint(5998, 5998));
        QCOMPARE(GputestDialog::leftTopRect(), QRect(0, 0, 100, 100));
    }

    // The chain on the CPU path ends in the shipped references: when a kernel of the
    // chain changes its output, this fails until the references are made again
    // (resources/tool/lv_gputestref).
    void cpuChainMatchesTheShippedReferences()
    {
        GputestDialog dialog;
        GputestChainLog log;
        log.attach(dialog);
        QCOMPARE(runChain(dialog), int(QDialog::Accepted));
        QCOMPARE(log.stages, QStringList({"0", "1", "2", "3"}));
        QCOMPARE(log.barAtStart, QList<int>({0, 25, 50, 75}));
        QCOMPARE(log.withWorker, QList<bool>({true, false, true, true}));
        QCOMPARE(dialog.findChild<QProgressBar *>()->value(), 100);
        QCOMPARE(log.parameters.value("0"), QVariantMap({{"amount", 50}, {"radius", 50}}));
        QCOMPARE(log.parameters.value("2").value("radius").toDouble(), 5.0);
        QCOMPARE(log.parameters.value("3"),
                 QVariantMap({{"blendMode", "screen"}, {"alpha", 50}, {"radius", 50}, {"contrast", 50}}));
        // The stage without a worker hands the first stage's result on as it is.
        QVERIFY(!log.stageOneIn.isNull());
        QVERIFY(log.stageOneIn != GputestDialog::testImage());
        QCOMPARE(log.stageOneOut, log.stageOneIn);
    }

    void referenceMustMatchEveryBit_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("matches");
        QTest::newRow("the same pixels") << "none" << true;
        QTest::newRow("one pixel one step off") << "pixel" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("another size") << "size" << false;
        QTest::newRow("not an image") << "garbage" << false;
    }
    void referenceMustMatchEveryBit()
    {
        QFETCH(QString, change);
        QFETCH(bool, matches);
        QTemporaryDir dir;
        const QImage crop = reference(GputestDialog::leftTopName());
        QCOMPARE(crop.size(), QSize(100, 100));
        QImage written = crop;
        const QString file = dir.filePath("reference.png");
        if (change == "pixel") {
            const QRgb last = written.pixel(99, 99);
            written.setPixel(99, 99, qRgba(qRed(last) ^ 1, qGreen(last), qBlue(last), qAlpha(last)));
        } else if (change == "size") {
            written = crop.copy(0, 0, 100, 99);
        }
        if (change == "garbage")
            QVERIFY(LvTest::writeFile(file, "not a png"));
        else if (change != "missing")
            QVERIFY(written.save(file, "png"));
        QCOMPARE(GputestDialog::matchesReference(crop, file), matches);
    }

    // An external resource folder with one reference off by one bit fails the whole
    // check with the message; one without references fails as well.
    void tamperedBundleFailsTheCheck_data()
    {
        QTest::addColumn<bool>("withReferences");
        QTest::newRow("one bit off") << true;
        QTest::newRow("no references") << false;
    }
    void tamperedBundleFailsTheCheck()
    {
        QFETCH(bool, withReferences);
        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.filePath("res/img")));
        if (withReferences) {
            QVERIFY(reference(GputestDialog::leftTopName()).save(root.filePath("res/img/gputestlt.png"), "png"));
            QImage bottom = reference(GputestDialog::rightBottomName());
            bottom.setPixel(0, 0, bottom.pixel(0, 0) ^ 0x00000100);
            QVERIFY(bottom.save(root.filePath("res/img/gputestrb.png"), "png"));
        }
        CoResource::setResourcePath(root.path());
        QString message;
        answerMessage(message);
        GputestDialog dialog;
        QCOMPARE(runChain(dialog), int(QDialog::Rejected));
        QCOMPARE(message, GputestDialog::tr("gpu/gpuerror"));
        QVERIFY(message != QLatin1String("gpu/gpuerror"));
    }

    // The message of a failed check under the program's style sheets is shown whole,
    // its box large enough for the sentence.
    void errorBoxHoldsItsText_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("basic") << "basic";
        QTest::newRow("darkgray") << "darkgray";
    }
    void errorBoxHoldsItsText()
    {
        QFETCH(QString, theme);
        FakeGpu none(false);
        QVERIFY(CoResource::setTheme(theme));
        QWidget window;
        QStringList sheets;
        for (const char *sheet : {"common.css", "theme.css", "dialog.css", "common_post.css"})
            sheets << CoResource::themePath(QLatin1String(sheet));
        QVERIFY(CoResource::setStyleSheetFromCssList(&window, sheets, CoResource::themePath("theme.define")));
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        GputestDialog dialog(&window);
        QRect needed;
        QRect room;
        QString text;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            for (QLabel *label : box->findChildren<QLabel *>()) {
                if (label->text() != text)
                    continue;
                room = label->contentsRect();
                needed = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, text);
            }
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(text, GputestDialog::tr("gpu/gpuerror"));
        QVERIFY(!room.isEmpty());
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("needs %1 x %2, has %3 x %4")
                                .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height())));
    }

    void withoutADeviceNothingRuns()
    {
        FakeGpu none(false);
        QVERIFY(!OpenCL::existOpenCL());
        GputestDialog dialog;
        GputestChainLog log;
        log.attach(dialog);
        QString message;
        answerMessage(message);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(message, GputestDialog::tr("gpu/gpuerror"));
        QVERIFY(log.stages.isEmpty());
    }

    // Cancel only marks the result: the dialog stays until stage "2" has finished,
    // then closes as rejected and starts nothing more.
    void cancelWaitsForTheRunningStage()
    {
        FakeGpu gpu(true);
        GputestDialog dialog;
        GputestChainLog log;
        log.attach(dialog);
        bool openAfterCancel = false;
        auto *processor = dialog.findChild<FilterProcessor *>();
        QObject::connect(processor, &FilterProcessor::processRequested,
                         [&](FilterProcessor *, FilterWorker *, QImage, ActionProperty property, int, int, int) {
                             if (property.action() != QLatin1String("2"))
                                 return;
                             // Queued ahead of the stage's finished signal.
                             QTimer::singleShot(0, &dialog, [&] {
                                 auto *cancel = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
                                 QTest::mouseClick(cancel, Qt::LeftButton);
                                 openAfterCancel = dialog.isVisible();
                             });
                         });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(openAfterCancel);
        QTest::qWait(200);
        QCOMPARE(log.stages, QStringList({"0", "1", "2"}));
    }

    void saveModeWritesBothCrops()
    {
        QTemporaryDir dir;
        GputestDialog dialog;
        dialog.setSavePath(dir.path());
        QCOMPARE(runChain(dialog), int(QDialog::Accepted));
        // On the CPU path the crops are the references themselves.
        for (const QString &name : {GputestDialog::leftTopName(), GputestDialog::rightBottomName()}) {
            const QImage written = QImage(dir.filePath(name)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(written, reference(name));
        }

        // A folder that cannot be made is a failure, not a success.
        QVERIFY(LvTest::writeFile(dir.filePath("plain"), "x"));
        GputestDialog blocked;
        blocked.setSavePath(dir.filePath("plain/below"));
        QCOMPARE(runChain(blocked), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(dir.filePath("plain/below/gputestlt.png")));
    }

    // pocl's CPU device, which developer testing mode admits as a GPU: the OpenCL
    // path gives the CPU path's pixels exactly.
    void openClPathPassesOnTheMachineDriver()
    {
        CoSettings::setTesting(true);
        if (!OpenCL::existOpenCL())
            QSKIP("no OpenCL platform is installed");
        setPath(true, false);
        GputestDialog dialog;
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }

    // A device whose kernels cannot run fails the check when the CPU may not stand in.
    void failingDeviceFailsTheCheck()
    {
        FakeGpu gpu(true);
        setPath(true, false);
        QString message;
        answerMessage(message);
        GputestDialog dialog;
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(message, GputestDialog::tr("gpu/gpuerror"));
    }
};

LV_TEST_CLASS(TstGputest)
#include "tst_gputest.moc"
