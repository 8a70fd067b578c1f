/*
 * Runs JpegPreviewDialog and compares what it shows with files the tests encode themselves through
 * JpegTest::written. An EncodeLog, made before the dialog, records the dialog's encodings and can
 * hold one back, so a test can act while a result is still outstanding. Sizes and pictures come in
 * later than the call that asks for them, so the checks on them first wait for a text or a
 * semaphore. The last two tests are a pair: one starts this same binary again to run the other,
 * since the wait at process exit can only be seen from outside.
 */
#include "LvTest.h"

#include "CleanUpManager.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "CoStringUtil.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "JpegPreviewDialog.h"
#include "JpegTestUtil.h"
#include "ZoomSlider.h"

#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <thread>

using JpegTest::EncodeLog;

// The JPEG preview: the round-tripped picture and sizes, its cache of encoded
// qualities, the locked views, and a PNG encoding that outlives the dialog.
class TstJpegPreview : public QObject
{
    Q_OBJECT

    QImage mImage = JpegTest::noisyImage(300, 200);

    static CoIconButton *button(QWidget *dialog, const char *name) { return LvTest::child<CoIconButton>(dialog, name); }

    static QString sizeText(const QImage &image, const char *format, int quality)
    {
        return CoStringUtil::sizeToString(JpegTest::written(image, format, quality).size());
    }

    // This and resultPicture both end in Format_RGB32, because QImage's comparison includes the
    // format: the same pixels in two formats would be unequal.
    static QImage decoded(const QByteArray &file)
    {
        IMG::Image image;
        image.readMem(file, 0u, 0);
        return image.qImage().convertToFormat(QImage::Format_RGB32);
    }

    static QImage resultPicture(JpegPreviewDialog &dialog)
    {
        auto *view = LvTest::child<GraphicsView>(&dialog, "resultView");
        for (QGraphicsItem *item : view->graphicsScene()->items())
            if (auto *image = dynamic_cast<GraphicsImageItem *>(item))
                return image->image().convertToFormat(QImage::Format_RGB32);
        return QImage();
    }

    // Chooses a quality in the dialog and waits until its size is shown.
    static bool choose(JpegPreviewDialog &dialog, const QImage &image, int quality)
    {
        LvTest::child<CoSliderBox>(&dialog, "qualityBox")->setValue(quality);
        // The wait matches the text and not the quality, so it ends at once if the button already
        // shows the same size.
        const QString text = sizeText(image, "jpeg", quality);
        return LvTest::waitFor([&] { return button(&dialog, "jpegSizeButton")->text() == text; });
    }

    // A shown dialog on a picture larger than its views.
    struct Shown
    {
        // The size is set before show(), so the first layout already has it. The views and the
        // slider stay valid only as long as the dialog.
        Shown(const QSize &size)
            : dialog(JpegTest::noisyImage(1600, 1200), 80)
        {
            dialog.resize(size);
            dialog.show();
            exposed = QTest::qWaitForWindowExposed(&dialog);
            source = LvTest::child<GraphicsView>(&dialog, "sourceView");
            result = LvTest::child<GraphicsView>(&dialog, "resultView");
            slider = LvTest::child<ZoomSlider>(&dialog, "zoomSlider");
        }
        JpegPreviewDialog dialog;
        // Kept for the test to check, since a failing QVERIFY in the constructor would leave only
        // the constructor and the test would go on.
        bool exposed;
        GraphicsView *source;
        GraphicsView *result;
        ZoomSlider *slider;
    };

private Q_SLOTS:
    void openedShowsTheRoundTrip()
    {
        EncodeLog log;
        JpegPreviewDialog dialog(mImage, 90);
        QCOMPARE(dialog.resultQuality(), -1);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(button(&dialog, "dimensionsButton")->text(), QString("300 x 200"));
        QCOMPARE(dialog.minimumSize(), QSize(480, 160));
        dialog.show();
        const QByteArray jpeg = JpegTest::written(mImage, "jpeg", 90);
        QVERIFY(LvTest::waitFor([&] { return dialog.resultSize() == jpeg.size(); }));
        QCOMPARE(dialog.resultQuality(), 90);
        QCOMPARE(button(&dialog, "jpegSizeButton")->text(), CoStringUtil::sizeToString(jpeg.size()));
        QCOMPARE(resultPicture(dialog), decoded(jpeg));
        // JPEG loses detail in a noisy picture, so a difference from the source proves that the
        // view shows the decoded file.
        QVERIFY(resultPicture(dialog) != mImage.convertToFormat(QImage::Format_RGB32));
        const QString png = sizeText(mImage, "png", -1);
        QVERIFY(LvTest::waitFor([&] { return button(&dialog, "pngSizeButton")->text() == png; }));
        // sizeText encoded a PNG as well, yet the count is 1: the log counts the dialog's
        // encodings, not the test's own.
        QCOMPARE(log.count("png", -1), 1);
    }

    void acceptedBeforeTheSizeArrives()
    {
        EncodeLog log;
        log.holdJpeg(90);
        JpegPreviewDialog dialog(mImage, 90);
        // Declared after the dialog and so destroyed before it: the held encode is released before
        // the dialog's destructor runs, also when a check fails and returns early.
        const auto unblock = qScopeGuard([&log] { log.releaseAll(); });
        dialog.show();
        QVERIFY(log.entered.tryAcquire(1, 10000));
        dialog.accept();
        QCOMPARE(dialog.resultQuality(), 90);
        QCOMPARE(dialog.resultSize(), qint64(-1));
        // The source is shown on both sides until the round trip arrives.
        QCOMPARE(resultPicture(dialog), mImage.convertToFormat(QImage::Format_RGB32));
    }

    void returningToAQualityNeedsNoEncoding()
    {
        EncodeLog log;
        JpegPreviewDialog dialog(mImage, 90);
        dialog.show();
        QVERIFY(choose(dialog, mImage, 90));
        QVERIFY(choose(dialog, mImage, 50));
        QCOMPARE(resultPicture(dialog), decoded(JpegTest::written(mImage, "jpeg", 50)));
        // Goes back to 90. The list at the end holds just 90 and 50, so this picture and size came
        // from the cache.
        QVERIFY(choose(dialog, mImage, 90));
        QCOMPARE(resultPicture(dialog), decoded(JpegTest::written(mImage, "jpeg", 90)));
        QCOMPARE(dialog.resultSize(), qint64(JpegTest::written(mImage, "jpeg", 90).size()));
        QCOMPARE(log.jpegQualities(), QList<int>({90, 50}));
    }

    void thirteenQualitiesEvictTheFirst()
    {
        EncodeLog log;
        JpegPreviewDialog dialog(mImage, 1);
        dialog.show();
        // Picks 7, 14 and so on up to 91, waiting for each size so that no quality is skipped.
        for (int quality = 1; quality <= 13; ++quality)
            QVERIFY(choose(dialog, mImage, quality * 7));
        QCOMPARE(dialog.worker()->cachedQualities().size(), JpegPreviewDialog::Worker::CacheSize);
        QVERIFY(choose(dialog, mImage, 2 * 7)); // still cached
        QCOMPARE(log.count("jpeg", 14), 1);
        QVERIFY(choose(dialog, mImage, 7)); // dropped: encoded again
        QCOMPARE(log.count("jpeg", 7), 2);
        QCOMPARE(resultPicture(dialog), decoded(JpegTest::written(mImage, "jpeg", 7)));
    }

    void viewsAreLockedTogether()
    {
        EncodeLog log;
        Shown shown(QSize(900, 700));
        QVERIFY(shown.exposed);
        GraphicsView *source = shown.source;
        GraphicsView *result = shown.result;
        ZoomSlider *slider = shown.slider;
        // The spies watch for echoes: a control that is moved by another must not signal the
        // change back, or they could keep setting each other.
        QSignalSpy sliderEcho(slider, &ZoomSlider::valueChanged);
        QSignalSpy sourceRect(source, &GraphicsView::visualRectChanged);

        result->setZoom(1.0);
        QCOMPARE(source->zoom(), 1.0);
        QCOMPARE(slider->value(), 1.0);
        QCOMPARE(sliderEcho.count(), 0);

        sourceRect.clear();
        result->horizontalScrollBar()->setValue(result->horizontalScrollBar()->value() + 120);
        result->verticalScrollBar()->setValue(result->verticalScrollBar()->value() - 90);
        // Scroll bars move in whole pixels, and at zoom 1 a pixel is one scene unit, so the
        // centres may differ slightly.
        QVERIFY(std::abs(source->visualRect().center().x() - result->visualRect().center().x()) < 1.5);
        QVERIFY(std::abs(source->visualRect().center().y() - result->visualRect().center().y()) < 1.5);
        QCOMPARE(sourceRect.count(), 0);

        source->setZoom(0.5);
        QCOMPARE(result->zoom(), 0.5);
        QCOMPARE(slider->value(), 0.5);
        QCOMPARE(sliderEcho.count(), 0);

        // The slider drives both views.
        slider->setValue(0.8);
        QCOMPARE(source->zoom(), 0.8);
        QCOMPARE(result->zoom(), 0.8);
    }

    void resizingRefitsBothViews()
    {
        EncodeLog log;
        Shown shown(QSize(800, 600));
        QVERIFY(shown.exposed);
        GraphicsView *source = shown.source;
        GraphicsView *result = shown.result;
        ZoomSlider *slider = shown.slider;
        QVERIFY(LvTest::waitFor([&] { return source->zoom() > 0; }));
        const double before = slider->fitValue();
        // A zoom set by hand, which the resize must replace with the new fit.
        source->setZoom(1.5);
        shown.dialog.resize(1000, 760);
        QVERIFY(LvTest::waitFor([&] { return slider->fitValue() > before; }));
        QCOMPARE(source->zoom(), slider->fitValue());
        QCOMPARE(result->zoom(), slider->fitValue());
        // Centred on the image, to a pixel of the view.
        for (GraphicsView *view : {source, result}) {
            // The image is centred on the scene origin, so (0, 0) should map to the middle of the
            // viewport. A sum of 2 allows one pixel of rounding each way.
            const QPoint offset = view->mapFromScene(QPointF(0, 0)) - view->viewport()->rect().center();
            QVERIFY(offset.manhattanLength() <= 2);
        }
    }

    void sizesOfA24MegapixelImage()
    {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        photo.fill(Qt::gray);
        JpegPreviewDialog dialog(photo, 90);
        // 6000 x 4000 pixels at three bytes each make 72000000, although Format_RGB32 stores four
        // bytes a pixel.
        QCOMPARE(button(&dialog, "uncompressedSizeButton")->text(), CoStringUtil::sizeToString(72000000));
        QCOMPARE(button(&dialog, "dimensionsButton")->text(), QString("6000 x 4000"));
        const QRect available = dialog.screen()->availableGeometry();
        // A usable screen of 1920 x 1040 gives 1536 x 832. Multiplying first matters, as 8 / 10
        // alone is 0 in integers.
        QCOMPARE(dialog.minimumSize(), QSize(available.width() * 8 / 10, available.height() * 8 / 10));
    }

    void closingLeavesThePngToTheProcess()
    {
        QTemporaryDir holder;
        const QString marker = LvTest::newTempDir(holder) + "/marker.txt";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LV_JPEGPREVIEW_MARKER", marker);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"jpegpreview", "childClosesDuringThePng"});
        QVERIFY(child.waitForFinished(60000));
        // A crash shows in the exit status, a failed check of the child in its exit code.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The dialog was gone before the PNG was done, and the process waited for it.
        QCOMPARE(LvTest::readFile(marker), QByteArray("closed\npng finished\n"));
    }

    void childClosesDuringThePng()
    {
        const QString marker = qEnvironmentVariable("LV_JPEGPREVIEW_MARKER");
        if (marker.isEmpty())
            QSKIP("runs as the child process of closingLeavesThePngToTheProcess");
        // Opens and closes the file for each line, so that nothing stays buffered when the process
        // ends. The path is captured by value because the last call can come after this function
        // has returned.
        auto note = [marker](const char *line) {
            QFile file(marker);
            if (file.open(QIODevice::Append))
                file.write(QByteArray(line) + '\n');
        };
        // Lives until the process ends, as the PNG thread does.
        auto *log = new EncodeLog;
        log->holdPng();
        auto *dialog = new JpegPreviewDialog(mImage, 90);
        dialog->show();
        QVERIFY(log->entered.tryAcquire(1, 10000));
        // The thread is handed to the CleanUpManager only when the dialog is destroyed, not when
        // the encoding starts.
        QVERIFY(CleanUpManager::instance()->objects().isEmpty());
        delete dialog;
        note("closed");
        const QList<QObject *> kept = CleanUpManager::instance()->objects();
        QCOMPARE(kept.size(), 1);
        auto *thread = qobject_cast<QThread *>(kept.first());
        QVERIFY(thread && thread->isRunning());
        // The direct connection runs the note in the thread that emits finished(), without the
        // main event loop, which may have ended by then. It is made while the PNG is still held,
        // so the signal cannot be missed.
        connect(thread, &QThread::finished, thread, [note] { note("png finished"); }, Qt::DirectConnection);
        // Releasing from another thread after 300 ms lets this function return and the process
        // begin to end while the PNG is still held.
        std::thread([log] {
            QThread::msleep(300);
            log->releaseAll();
        }).detach();
    }
};

LV_TEST_CLASS(TstJpegPreview)
#include "tst_jpegpreview.moc"
