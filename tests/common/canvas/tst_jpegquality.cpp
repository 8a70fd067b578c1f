#include "LvTest.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "CoStringUtil.h"
#include "JpegPreviewDialog.h"
#include "JpegQualityDialog.h"
#include "JpegQualityFrame.h"
#include "JpegTestUtil.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTimer>

using JpegTest::EncodeLog;

// The JPEG quality control: when it estimates, what a burst of changes costs, which
// results it shows, and what it takes over from the preview.
class TstJpegQuality : public QObject
{
    Q_OBJECT

    QImage mImage = JpegTest::noisyImage(200, 150);

    static CoIconButton *sizeButton(JpegQualityFrame &frame) { return LvTest::child<CoIconButton>(&frame, "sizeButton"); }

    static QString sizeText(const QImage &image, int quality)
    {
        return CoStringUtil::sizeToString(JpegTest::written(image, "jpeg", quality).size());
    }

    static bool shows(JpegQualityFrame &frame, const QString &text)
    {
        return LvTest::waitFor([&] { return sizeButton(frame)->text() == text; });
    }

    // Gives the frame the picture at a quality and waits for its first estimate.
    bool estimated(JpegQualityFrame &frame, int quality)
    {
        frame.setValue(quality);
        frame.setImage(mImage);
        return shows(frame, sizeText(mImage, quality));
    }

    // Runs the preview the frame opens, with the steps given, from inside its modal loop.
    static void withPreview(JpegQualityFrame &frame, const std::function<void(JpegPreviewDialog *)> &steps)
    {
        bool ran = false;
        QTimer::singleShot(0, &frame, [&] {
            auto *dialog = qobject_cast<JpegPreviewDialog *>(QApplication::activeModalWidget());
            if (dialog) {
                steps(dialog);
                ran = true;
            }
        });
        LvTest::child<CoIconButton>(&frame, "previewButton")->click();
        QVERIFY(ran);
    }

    static bool previewShowsSize(JpegPreviewDialog *dialog)
    {
        auto *button = LvTest::child<CoIconButton>(dialog, "jpegSizeButton");
        return LvTest::waitFor([&] { return dialog->resultSize() > 0 && button->text().endsWith('B'); });
    }

private Q_SLOTS:
    void buttonsOnlyWithAnImage()
    {
        JpegQualityFrame frame;
        frame.show();
        QVERIFY(sizeButton(frame)->isHidden());
        QVERIFY(LvTest::child<CoIconButton>(&frame, "previewButton")->isHidden());
        frame.setImage(QImage());
        QVERIFY(sizeButton(frame)->isHidden());
        QVERIFY(!frame.worker());
        frame.setImage(mImage);
        QVERIFY(!sizeButton(frame)->isHidden());
        QVERIFY(!LvTest::child<CoIconButton>(&frame, "previewButton")->isHidden());
    }

    // A photo of any size gets its estimate without being asked; a 24-megapixel one
    // shows the waiting animation, not a "?", until its size comes.
    void estimatesByThemselvesAtAnySize()
    {
        EncodeLog log;
        const auto unblock = qScopeGuard([&log] { log.releaseAll(); });
        QImage large(6000, 4000, QImage::Format_RGB32);
        large.fill(qRgb(90, 140, 200));
        JpegQualityFrame frame;
        frame.show();
        frame.setValue(80);
        log.holdJpeg(80);
        frame.setImage(large);
        QVERIFY(log.entered.tryAcquire(1, 10000));
        // The animation moves on while the encode is held.
        const QString first = sizeButton(frame)->text();
        QVERIFY2(JpegQualityFrame::waitingCaptions().contains(first), qPrintable(first));
        QVERIFY(LvTest::waitFor([&] { return sizeButton(frame)->text() != first; }));
        QVERIFY(JpegQualityFrame::waitingCaptions().contains(sizeButton(frame)->text()));
        log.releaseAll();
        QVERIFY(shows(frame, sizeText(large, 80)));
        // The estimate follows the quality.
        frame.setValue(60);
        QVERIFY(shows(frame, sizeText(large, 60)));
        QCOMPARE(log.jpegQualities(), QList<int>({80, 60}));
    }

    void theSameValueRequestsNothing()
    {
        EncodeLog log;
        JpegQualityFrame frame;
        QVERIFY(estimated(frame, 90));
        QSignalSpy changed(&frame, &JpegQualityFrame::valueChanged);
        frame.setValue(90);
        frame.setImage(mImage);
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(log.jpegQualities(), QList<int>({90}));
        QCOMPARE(sizeButton(frame)->text(), sizeText(mImage, 90));
    }

    void aBurstReportsOnlyTheLast()
    {
        EncodeLog log;
        JpegQualityFrame frame;
        // A failed check must not leave the frame waiting for a held encode.
        const auto unblock = qScopeGuard([&log] { log.releaseAll(); });
        QVERIFY(estimated(frame, 90));
        QSignalSpy reported(frame.worker(), &JpegQualityFrame::Worker::calculated);
        QSignalSpy changed(&frame, &JpegQualityFrame::valueChanged);
        log.holdJpeg(50);
        frame.setValue(50);
        QVERIFY(log.entered.tryAcquire(1, 10000));
        frame.setValue(60);
        frame.setValue(70);
        log.releaseAll();
        QVERIFY(shows(frame, sizeText(mImage, 70)));
        QTest::qWait(50);
        QCOMPARE(log.jpegQualities(), QList<int>({90, 50, 70}));
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.first().first().toInt(), 70);
        QCOMPARE(changed.count(), 3);
    }

    void aStaleResultIsIgnored()
    {
        EncodeLog log;
        JpegQualityFrame frame;
        // A failed check must not leave the frame waiting for a held encode.
        const auto unblock = qScopeGuard([&log] { log.releaseAll(); });
        QVERIFY(estimated(frame, 90));
        QSemaphore emitted;
        connect(frame.worker(), &JpegQualityFrame::Worker::calculated, frame.worker(),
                [&emitted] { emitted.release(); }, Qt::DirectConnection);
        frame.setValue(40);
        // The result of 40 is on its way when the slider moves on.
        QVERIFY(emitted.tryAcquire(1, 10000));
        log.holdJpeg(41);
        frame.setValue(41);
        QVERIFY(log.entered.tryAcquire(1, 10000));
        QTest::qWait(50);
        QVERIFY(JpegQualityFrame::waitingCaptions().contains(sizeButton(frame)->text()));
        log.releaseAll();
        QVERIFY(shows(frame, sizeText(mImage, 41)));
    }

    void aKnownQualityIsNotEncodedAgain()
    {
        EncodeLog log;
        JpegQualityFrame frame;
        QVERIFY(estimated(frame, 95));
        frame.setValue(30);
        QVERIFY(shows(frame, sizeText(mImage, 30)));
        frame.setValue(95);
        QVERIFY(shows(frame, sizeText(mImage, 95)));
        QCOMPARE(log.jpegQualities(), QList<int>({95, 30}));
    }

    void theWaitingCaptionCycles()
    {
        EncodeLog log;
        JpegQualityFrame frame;
        // A failed check must not leave the frame waiting for a held encode.
        const auto unblock = qScopeGuard([&log] { log.releaseAll(); });
        frame.show();
        log.holdJpeg(20);
        frame.setValue(20);
        frame.setImage(mImage);
        QVERIFY(log.entered.tryAcquire(1, 10000));
        for (const char *caption : {"*..", ".*.", "..*", "...", "*.."})
            QVERIFY2(shows(frame, QString::fromLatin1(caption)), caption);
        log.releaseAll();
        const QString size = sizeText(mImage, 20);
        QVERIFY(shows(frame, size));
        QTest::qWait(350);
        QCOMPARE(sizeButton(frame)->text(), size);
    }

    void previewAcceptedAtTheSameQualityChangesNothing()
    {
        EncodeLog log;
        JpegQualityFrame frame;
        QVERIFY(estimated(frame, 85));
        QSignalSpy changed(&frame, &JpegQualityFrame::valueChanged);
        withPreview(frame, [](JpegPreviewDialog *dialog) {
            QVERIFY(previewShowsSize(dialog));
            dialog->accept();
        });
        QCOMPARE(frame.value(), 85);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(sizeButton(frame)->text(), sizeText(mImage, 85));
    }

    void previewWithAKnownSizeIsTakenAsItIs()
    {
        EncodeLog log;
        JpegQualityFrame frame;
        QVERIFY(estimated(frame, 85));
        QSignalSpy changed(&frame, &JpegQualityFrame::valueChanged);
        withPreview(frame, [](JpegPreviewDialog *dialog) {
            QVERIFY(previewShowsSize(dialog));
            LvTest::child<CoSliderBox>(dialog, "qualityBox")->setValue(40);
            QVERIFY(previewShowsSize(dialog));
            QCOMPARE(dialog->resultQuality(), 40);
            dialog->accept();
        });
        QCOMPARE(frame.value(), 40);
        QCOMPARE(sizeButton(frame)->text(), sizeText(mImage, 40));
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0);
        // The frame itself never encoded 40; the preview did, once.
        QCOMPARE(log.count("jpeg", 40), 1);
        // Back to the quality the frame knows: shown from its cache.
        frame.setValue(85);
        QVERIFY(shows(frame, sizeText(mImage, 85)));
        QCOMPARE(log.count("jpeg", 85), 2); // the frame's and the preview's
        QCOMPARE(changed.count(), 1);
    }

    void previewWithoutASizeMovesTheSlider()
    {
        EncodeLog log;
        JpegQualityFrame frame;
        // A failed check must not leave the frame waiting for a held encode.
        const auto unblock = qScopeGuard([&log] { log.releaseAll(); });
        QVERIFY(estimated(frame, 85));
        QSignalSpy changed(&frame, &JpegQualityFrame::valueChanged);
        log.holdJpeg(30);
        withPreview(frame, [&log](JpegPreviewDialog *dialog) {
            QVERIFY(previewShowsSize(dialog));
            LvTest::child<CoSliderBox>(dialog, "qualityBox")->setValue(30);
            QVERIFY(log.entered.tryAcquire(1, 10000));
            QCOMPARE(dialog->resultSize(), qint64(-1));
            dialog->accept();
        });
        log.releaseAll();
        QCOMPARE(frame.value(), 30);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 30);
        QVERIFY(shows(frame, sizeText(mImage, 30)));
        QCOMPARE(log.count("jpeg", 30), 2); // the preview's and the frame's own
    }

    void qualityDialog()
    {
        EncodeLog log;
        JpegQualityDialog dialog;
        dialog.setQuality(66);
        dialog.setImage(mImage);
        QCOMPARE(dialog.quality(), 66);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(shows(*dialog.frame(), sizeText(mImage, 66)));
        QTimer::singleShot(0, &dialog, [&dialog] {
            LvTest::child<QDialogButtonBox>(&dialog, "buttons")->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }
};

LV_TEST_CLASS(TstJpegQuality)
#include "tst_jpegquality.moc"
