// The transparency question of the animated GIF list: the threshold rule, the
// preset that recomputes nothing, the three buttons and the enlarged preview.
#include "AniGifFixture.h"

#include "AniGifAlphaDialog.h"
#include "CoSliderBox.h"
#include "GraphicsView.h"
#include "TestModal.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace AniGifFixture;

namespace {

// Runs the dialog on picture and presses the named button once it shows; the
// dialog's answer.
int answerAlphaDialog(AniGifAlphaDialog &dialog, const QImage &picture, const char *button)
{
    // The handler is set up before exec(), which blocks until the dialog closes. It captures only
    // the pointer, so the button name has to live until exec() returns; a temporary in the
    // caller's expression does.
    whenModal<AniGifAlphaDialog>([button](AniGifAlphaDialog *shown) {
        QTest::mouseClick(LvTest::child<QPushButton>(shown, button), Qt::LeftButton);
    });
    return dialog.exec(picture);
}

} // namespace

// The rule is checked first on makeImage() alone, then through dialogs run by exec(), where a
// whenModal() handler plays the user. The last test paints the preview item without showing a
// dialog.
class TstAlphaDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Alpha at or above the threshold becomes 255 with the colour kept; anything below becomes 0,
    // colour included. So 127 against 128 gives 0, and threshold 0 lets even alpha 0 through.
    void thresholdRule_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<uint>("expected");
        QTest::newRow("127 under 128: transparent black") << 127 << 128 << 0u;
        QTest::newRow("128 at 128: opaque, colour kept") << 128 << 128 << 0xff3c6e96u;
        QTest::newRow("threshold 0: transparent turns opaque") << 0 << 0 << 0xff3c6e96u;
        QTest::newRow("threshold 255 keeps only opaque") << 254 << 255 << 0u;
        QTest::newRow("255 at 255") << 255 << 255 << 0xff3c6e96u;
    }

    void thresholdRule()
    {
        QFETCH(int, alpha);
        QFETCH(int, threshold);
        QFETCH(uint, expected);
        QImage source(3, 2, QImage::Format_ARGB32);
        // Unpremultiplied ARGB32 keeps the colour even at alpha 0, which the threshold 0 row needs
        // to get 3c6e96 back.
        source.fill(qRgba(0x3c, 0x6e, 0x96, alpha));
        QImage result(3, 2, QImage::Format_ARGB32_Premultiplied);
        // A filler matching neither expected value, so a pixel that makeImage() leaves unwritten
        // fails the comparison.
        result.fill(0x12345678u);
        AniGifAlphaDialog::makeImage(source, threshold, result);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(uint(result.pixel(x, y)), expected);
    }

    // The preset threshold gives the first result without a recomputation signal.
    void presetRecomputesNothing()
    {
        AniGifAlphaDialog dialog;
        // The spy is connected before setAlpha(), or a signal sent by the preset would go
        // unnoticed.
        QSignalSpy changes(dialog.thresholdBox(), &CoSliderBox::valueChanged);
        dialog.setAlpha(200);
        QCOMPARE(changes.count(), 0);
        QImage picture(2, 1, QImage::Format_ARGB32);
        // Alphas 199 and 200 lie on either side of the preset 200: the first pixel is cleared, the
        // second turns opaque.
        picture.setPixel(0, 0, qRgba(10, 20, 30, 199));
        picture.setPixel(1, 0, qRgba(10, 20, 30, 200));
        QCOMPARE(answerAlphaDialog(dialog, picture, "applyButton"), 1);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(uint(dialog.resultImage().pixel(0, 0)), 0u);
        QCOMPARE(uint(dialog.resultImage().pixel(1, 0)), uint(qRgba(10, 20, 30, 255)));
        QCOMPARE(dialog.resultImage().format(), QImage::Format_ARGB32_Premultiplied);
    }

    // Both apply buttons return 1, so only threshold() tells them apart: the value in use for
    // "apply to all", -1 for one picture or a cancel.
    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("threshold");
        QTest::newRow("apply") << "applyButton" << 1 << -1;
        QTest::newRow("apply to all") << "applyAllButton" << 1 << 77;
        QTest::newRow("cancel") << "cancelButton" << 0 << -1;
    }

    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(int, threshold);
        AniGifAlphaDialog dialog;
        dialog.setAlpha(77);
        QCOMPARE(answerAlphaDialog(dialog, softEdged(QSize(8, 8), {100}), button.toLatin1().constData()), result);
        QCOMPARE(dialog.threshold(), threshold);
    }

    // Moving the slider recomputes the result shown.
    void sliderRecomputes()
    {
        AniGifAlphaDialog dialog;
        QImage picture(1, 1, QImage::Format_ARGB32);
        picture.fill(qRgba(1, 2, 3, 150));
        // The checks run inside the handler because the slider has to move while exec() is still
        // running.
        whenModal<AniGifAlphaDialog>([](AniGifAlphaDialog *shown) {
            QCOMPARE(uint(shown->resultImage().pixel(0, 0)), uint(qRgba(1, 2, 3, 255)));
            // One above the picture's alpha of 150, so the opaque pixel becomes transparent, both
            // in the result and in the item that draws it.
            shown->thresholdBox()->setValue(151);
            QCOMPARE(uint(shown->resultImage().pixel(0, 0)), 0u);
            QCOMPARE(uint(shown->resultItem()->image().pixel(0, 0)), 0u);
            QTest::mouseClick(LvTest::child<QPushButton>(shown, "applyAllButton"), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(picture), 1);
        QCOMPARE(dialog.threshold(), 151);
    }

    // A 64 x 48 picture fills each 320 x 240 half five times enlarged, unsmoothed.
    void smallPictureEnlarged()
    {
        QImage picture(64, 48, QImage::Format_ARGB32);
        picture.fill(qRgb(0, 0, 255));
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        AniGifAlphaPreviewItem item;
        item.setImage(picture);
        QCOMPARE(item.boundingRect(), QRectF(0, 0, 320, 240));
        QImage canvas(320, 240, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(0);
        {
            QPainter painter(&canvas);
            item.paint(&painter, nullptr, nullptr);
        }
        // The corner pixel becomes a 5 x 5 red block with a hard edge.
        QCOMPARE(QColor(canvas.pixel(4, 4)), QColor(Qt::red));
        // The red block covers 0 to 4 on both axes, so (5, 5) is the first blue pixel on the
        // diagonal; smoothing would mix the colours here.
        QCOMPARE(QColor(canvas.pixel(5, 5)), QColor(Qt::blue));
        QCOMPARE(QColor(canvas.pixel(319, 239)), QColor(Qt::blue));
        AniGifAlphaDialog dialog;
        QCOMPARE(dialog.previewView()->size(), QSize(680, 260));
        // At 320 x 240 each, the halves span x -330 to -10 and 10 to 330, a gap of 20 centred on
        // the scene's origin.
        QCOMPARE(dialog.sourceItem()->pos(), QPointF(-330, -120));
        QCOMPARE(dialog.resultItem()->pos(), QPointF(10, -120));
    }
};

LV_TEST_CLASS(TstAlphaDialog)
#include "tst_alphadialog.moc"
