// The magic eraser driven by clicks and keys on the Cutout tab, with the flood
// fill worker: clicks that change nothing, contiguous and everywhere removal on a
// known picture, a click over a pending result, option changes, apply, cancel,
// leaving the tool, comparisons, quickly queued runs each keeping its own
// feathered mask, and clicks while the first click's run is held.
#include "CutoutFixture.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "FilterCutoutFloodfillWorker.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QCheckBox>
#include <QSemaphore>

#include <functional>
#include <memory>

using namespace CutoutFixture;

namespace {

const QSize kEraserPhotoSize(120, 60);
const int kBarLeft = 50;
const int kBarWidth = 20;

// The hard mask a click on the left white leaves: contiguous takes the left part,
// everywhere both white parts; the black bar stays.
QImage expectedMask(bool contiguous)
{
    QImage mask(kEraserPhotoSize, QImage::Format_Alpha8);
    for (int y = 0; y < kEraserPhotoSize.height(); ++y)
        for (int x = 0; x < kEraserPhotoSize.width(); ++x) {
            const bool bar = x >= kBarLeft && x < kBarLeft + kBarWidth;
            const bool removed = !bar && (x < kBarLeft || !contiguous);
            mask.scanLine(y)[x] = removed ? 0 : 255;
        }
    return mask;
}

QImage blurredOf(const QImage &hard)
{
    QImage soft = hard.copy();
    ImageUtil::blurAlphaImage(soft, FilterCutoutFloodfillWorker::maskBlurRadius(hard.size()),
                              FilterCutoutFloodfillWorker::maskBlurLut());
    return soft;
}

// A horizontal grey ramp: each tolerance reaches a different column from x = 0.
QImage rampPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int v = x * 255 / (size.width() - 1);
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// Occupies the filter controller, which runs one request at a time, until
// released: the eraser's runs queued behind it are held meanwhile.
class ControllerHold
{
public:
    ControllerHold() : mProcessor(new FilterProcessor)
    {
        QObject::connect(mProcessor.get(), &FilterProcessor::processFinished, mProcessor.get(),
                         [this] { mFinished = true; });
        mProcessor->processImage(&mWorker, QImage(8, 8, QImage::Format_ARGB32_Premultiplied), ActionProperty());
    }
    ~ControllerHold()
    {
        release();
        mProcessor.reset();
    }
    bool waitUntilRunning() { return mWorker.started.tryAcquire(1, 10000); }
    bool release()
    {
        if (!mReleased) {
            mReleased = true;
            mWorker.gate.release();
        }
        return LvTest::waitFor([this] { return mFinished; });
    }

private:
    class Worker : public FilterWorker
    {
    public:
        QImage processImage(const QImage &image, const QVariantMap &, int, int) override
        {
            started.release();
            gate.acquire();
            return image;
        }
        QSemaphore started;
        QSemaphore gate;
    };
    Worker mWorker;
    std::unique_ptr<FilterProcessor> mProcessor;
    bool mFinished = false;
    bool mReleased = false;
};

} // namespace

class TstMagicEraser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clicksThatChangeNothing_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("button");
        QTest::newRow("left of the photo") << QPoint(-5, 10) << int(Qt::LeftButton);
        QTest::newRow("below the photo") << QPoint(10, kEraserPhotoSize.height() + 3) << int(Qt::LeftButton);
        QTest::newRow("middle button") << QPoint(10, 10) << int(Qt::MiddleButton);
    }
    void clicksThatChangeNothing()
    {
        QFETCH(QPoint, pixel);
        QFETCH(int, button);
        CutoutTab t;
        t.paste(barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth));
        QVERIFY(t.clickAndWait(5, 5));
        const CutoutImageItem::ImagePair pending = t.item()->maskPreview();
        QTest::mouseClick(t.viewport(), Qt::MouseButton(button), {}, t.at(pixel.x(), pixel.y()));
        QVERIFY(t.waitForRuns());
        QCOMPARE(t.item()->undoCount(), 0);
        QVERIFY(t.eraser()->canApply());
        QVERIFY(sameBytes(t.item()->maskPreview().first, pending.first));
    }

    void removesTheClickedColour_data()
    {
        QTest::addColumn<bool>("contiguous");
        QTest::newRow("contiguous") << true;
        QTest::newRow("everywhere") << false;
    }
    void removesTheClickedColour()
    {
        QFETCH(bool, contiguous);
        CutoutTab t;
        t.paste(barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth));
        auto *check = t.tab.findChild<QCheckBox *>(QStringLiteral("contiguousCheck"));
        if (check->isChecked() != contiguous)
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
        QCOMPARE(t.eraser()->contiguous(), contiguous);
        QVERIFY(t.clickAndWait(10, 30));
        QVERIFY(t.tab.controlFrame()->applyButton()->isEnabled());
        QVERIFY(sameBytes(t.item()->maskPreview().first, expectedMask(contiguous)));
        QVERIFY(sameBytes(t.item()->maskPreview().second, blurredOf(expectedMask(contiguous))));
        // The mask itself changes only on apply (Return).
        QVERIFY(sameBytes(t.item()->maskImage().first, filledMask(kEraserPhotoSize, 255)));
        QTest::keyClick(&t.tab, Qt::Key_Return);
        QTRY_VERIFY(sameBytes(t.item()->maskImage().first, expectedMask(contiguous)));
        QVERIFY(t.item()->maskPreview().first.isNull());
        QCOMPARE(t.item()->undoCount(), 1);
        QVERIFY(!t.tab.controlFrame()->applyButton()->isEnabled());
    }

    void clickOverPendingAppliesItFirst()
    {
        CutoutTab t;
        t.paste(barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth));
        QVERIFY(t.clickAndWait(10, 30));
        // The second click, on the right white, starts from the applied mask.
        QVERIFY(t.clickAndWait(100, 30));
        QCOMPARE(t.item()->undoCount(), 1);
        QVERIFY(sameBytes(t.item()->maskImage().first, expectedMask(true)));
        QVERIFY(sameBytes(t.item()->maskPreview().first, expectedMask(false)));
        QTest::mouseClick(t.tab.controlFrame()->applyButton(), Qt::LeftButton);
        QCOMPARE(t.item()->undoCount(), 2);
        t.item()->undo();
        QVERIFY(sameBytes(t.item()->maskImage().first, expectedMask(true)));
    }

    // Clicks on the left and the right white while the first click's run cannot
    // finish: neither region is lost, the first is applied as a step of its own.
    void clicksWhileTheFirstRunIsHeld()
    {
        CutoutTab t;
        t.paste(barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth));
        ControllerHold hold;
        QVERIFY(hold.waitUntilRunning());
        QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.at(10, 30));
        QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.at(100, 30));
        QVERIFY(hold.release());
        QVERIFY(t.waitForRuns());
        QCOMPARE(t.item()->undoCount(), 1);
        QVERIFY(sameBytes(t.item()->maskImage().first, expectedMask(true)));
        QVERIFY(sameBytes(t.item()->maskPreview().first, expectedMask(false)));
        QTest::keyClick(&t.tab, Qt::Key_Return);
        QTRY_COMPARE(t.item()->undoCount(), 2);
        QVERIFY(sameBytes(t.item()->maskImage().first, expectedMask(false)));
        t.item()->undo();
        QVERIFY(sameBytes(t.item()->maskImage().first, expectedMask(true)));
    }

    void optionChanges()
    {
        CutoutTab t;
        t.paste(barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth));
        auto *check = t.tab.findChild<QCheckBox *>(QStringLiteral("contiguousCheck"));
        // Nothing pending: the option is only stored.
        QSignalSpy preview(t.eraser(), &CutoutFilterItem::maskPreviewChanged);
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
        QVERIFY(!t.eraser()->contiguous());
        QTest::keyClick(&t.tab, Qt::Key_BracketLeft);
        QCOMPARE(t.eraser()->tolerance(), 48);
        QVERIFY(t.waitForRuns());
        QCOMPARE(preview.count(), 0);
        QVERIFY(t.item()->maskPreview().first.isNull());

        // Pending: the same click is recomputed from the same mask.
        QVERIFY(t.clickAndWait(10, 30));
        QVERIFY(sameBytes(t.item()->maskPreview().first, expectedMask(false)));
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
        QVERIFY(t.waitForRuns());
        QVERIFY(sameBytes(t.item()->maskPreview().first, expectedMask(true)));
        QTest::keyClick(&t.tab, Qt::Key_BracketRight);
        QCOMPARE(t.eraser()->tolerance(), 50);
        QCOMPARE(int(t.tab.controlFrame()->toleranceSlider()->value()), 50);
        QVERIFY(t.waitForRuns());
        QVERIFY(sameBytes(t.item()->maskPreview().first, expectedMask(true)));
        QCOMPARE(t.item()->undoCount(), 0);
    }

    void cancelAndEscapeDiscard_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }
    void cancelAndEscapeDiscard()
    {
        QFETCH(bool, escape);
        CutoutTab t;
        t.paste(barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth));
        QVERIFY(t.clickAndWait(10, 30));
        if (escape)
            QTest::keyClick(&t.tab, Qt::Key_Escape);
        else
            QTest::mouseClick(t.tab.controlFrame()->cancelButton(), Qt::LeftButton);
        QVERIFY(!t.eraser()->canApply());
        QVERIFY(t.item()->maskPreview().first.isNull());
        QVERIFY(!t.tab.controlFrame()->applyButton()->isEnabled());
        QCOMPARE(t.item()->undoCount(), 0);
        QVERIFY(sameBytes(t.item()->resultImage(), barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth)));
    }

    void leavingTheToolApplies()
    {
        CutoutTab t;
        t.paste(barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth));
        QVERIFY(t.clickAndWait(10, 30));
        t.item()->setFilterItem(QStringLiteral("none"));
        QCOMPARE(t.item()->undoCount(), 1);
        QVERIFY(sameBytes(t.item()->maskImage().first, expectedMask(true)));
    }

    void compare()
    {
        CutoutTab t;
        t.paste(barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth));
        QVERIFY(t.clickAndWait(10, 30));
        QTest::keyClick(&t.tab, Qt::Key_Return);
        QTRY_COMPARE(t.item()->undoCount(), 1);
        QVERIFY(t.clickAndWait(100, 30));
        // Pending: the previous compare shows the mask without the pending result.
        t.item()->compareImage(true, false);
        QVERIFY(sameBytes(t.item()->maskPreview().first, expectedMask(true)));
        t.item()->compareImage(false, false);
        QVERIFY(sameBytes(t.item()->maskPreview().first, expectedMask(false)));
        // With original: the mask before the first edit.
        t.item()->compareImage(true, true);
        QVERIFY(sameBytes(t.item()->maskPreview().first, filledMask(kEraserPhotoSize, 255)));
        t.item()->compareImage(false, true);
        QVERIFY(sameBytes(t.item()->maskPreview().first, expectedMask(false)));
        // The bar kept its state while comparing: undo stays enabled.
        QVERIFY(t.tab.bottomFrame()->button("undoButton")->isEnabled());
    }

    // A click again where a cancelled one was shows the kept result at once,
    // without a run; once an input changed, or the tool was left, a click runs.
    void repeatedClickTakesTheKeptResult()
    {
        CutoutTab t;
        t.paste(rampPhoto(QSize(256, 40)));
        const int tolerance = t.eraser()->tolerance();
        const int feathering = t.eraser()->feathering();
        const int method = t.eraser()->type() - 1;
        QVERIFY(t.eraser()->contiguous());
        QVERIFY(t.clickAndWait(0, 20));
        const CutoutImageItem::ImagePair first = t.item()->maskPreview();
        QTest::keyClick(&t.tab, Qt::Key_Escape);
        QVERIFY(t.item()->maskPreview().first.isNull());
        auto clickWithoutRun = [&] {
            QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.at(0, 20));
            return t.eraser()->runsInFlight() == 0;
        };
        QVERIFY(clickWithoutRun());
        QVERIFY(sameBytes(t.item()->maskPreview().first, first.first));
        QVERIFY(sameBytes(t.item()->maskPreview().second, first.second));
        QVERIFY(t.eraser()->canApply());

        struct Change
        {
            const char *what;
            std::function<void()> make;
        };
        const Change changes[] = {
            {"tolerance", [&] { t.eraser()->setTolerance(tolerance - 30); }},
            {"feathering", [&] { t.eraser()->setFeathering(feathering + 40); }},
            {"method", [&] { t.eraser()->setType((method + 1) % 4); }},
            {"contiguous", [&] { t.eraser()->setContiguous(false); }},
            {"tool left", [&] {
                 t.item()->setFilterItem(QStringLiteral("none"));
                 t.item()->setFilterItem(QStringLiteral("floodfill"));
             }},
        };
        for (const Change &change : changes) {
            QTest::keyClick(&t.tab, Qt::Key_Escape);
            change.make();
            QVERIFY2(!clickWithoutRun(), change.what);
            QVERIFY(t.waitForRuns());
            QVERIFY2(!t.item()->maskPreview().first.isNull(), change.what);
        }
        // Every option back: the last run was another one's, so this one runs too,
        // and gives the first result again.
        QTest::keyClick(&t.tab, Qt::Key_Escape);
        t.eraser()->setTolerance(tolerance);
        t.eraser()->setFeathering(feathering);
        t.eraser()->setType(method);
        t.eraser()->setContiguous(true);
        QVERIFY(!clickWithoutRun());
        QVERIFY(t.waitForRuns());
        QVERIFY(sameBytes(t.item()->maskPreview().first, first.first));
        // Applied, the mask is another one: the same click runs again.
        QTest::keyClick(&t.tab, Qt::Key_Return);
        QTRY_COMPARE(t.item()->undoCount(), 1);
        QVERIFY(!clickWithoutRun());
        QVERIFY(t.waitForRuns());

        // The same colour clicked elsewhere, across the bar: another region.
        CutoutTab bar;
        bar.paste(barPhoto(kEraserPhotoSize, kBarLeft, kBarWidth));
        QVERIFY(bar.clickAndWait(10, 30));
        const QImage left = bar.item()->maskPreview().first;
        QTest::keyClick(&bar.tab, Qt::Key_Escape);
        QTest::mouseClick(bar.viewport(), Qt::LeftButton, {}, bar.at(100, 30));
        QVERIFY(bar.eraser()->runsInFlight() > 0);
        QVERIFY(bar.waitForRuns());
        QVERIFY(!sameBytes(bar.item()->maskPreview().first, left));
    }

    void queuedRunsKeepTheirOwnFeatheredMask()
    {
        CutoutTab t;
        const QImage ramp = rampPhoto(QSize(256, 40));
        t.paste(ramp);
        QVERIFY(t.clickAndWait(0, 20));
        // Five changes without waiting.
        for (int tolerance : {10, 70, 30, 90, 40})
            t.eraser()->setTolerance(tolerance);
        QVERIFY(t.waitForRuns());
        const CutoutImageItem::ImagePair preview = t.item()->maskPreview();
        QVERIFY(sameBytes(preview.second, blurredOf(preview.first)));

        // The preview is the last change's result.
        CutoutTab single;
        single.paste(ramp);
        single.eraser()->setTolerance(40);
        QVERIFY(single.clickAndWait(0, 20));
        QVERIFY(sameBytes(preview.first, single.item()->maskPreview().first));
        QVERIFY(!sameBytes(preview.first, filledMask(ramp.size(), 255)));
    }
};

LV_TEST_CLASS(TstMagicEraser)
#include "tst_magiceraser.moc"
