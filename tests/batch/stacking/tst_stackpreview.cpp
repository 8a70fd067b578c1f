/*
 * Checks that the preview scales an image down to fit its frame, follows a resize, and ignores the
 * wheel.
 */
#include "LvTest.h"

#include "BatchImageStacksPreviewFrame.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QWheelEvent>

// The stacking preview: fitted, never enlarged, not zoomable.
class TstStackPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsAndRefits()
    {
        BatchImageStacksPreviewFrame frame;
        frame.resize(800, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.view()->size(), QSize(800, 600));
        frame.setOriginalImage(QImage(4000, 3000, QImage::Format_RGB32));
        // The frame is a fifth of the image on both axes, 800 / 4000 = 600 / 3000 = 0.2, and the
        // fit leaves a margin: 0.95 * 0.2 = 0.19.
        QVERIFY(qAbs(frame.view()->zoom() - 0.19) < 1e-9);
        frame.setOriginalImage(QImage(300, 200, QImage::Format_RGB32));
        QCOMPARE(frame.view()->zoom(), 1.0);
        frame.setOriginalImage(QImage(4000, 3000, QImage::Format_RGB32));
        frame.resize(400, 300);
        // Half the frame gives half the zoom, 0.95 * 0.1.
        QTRY_VERIFY(qAbs(frame.view()->zoom() - 0.095) < 1e-9);

        // The wheel does not zoom.
        QWheelEvent wheel(QPointF(200, 150), frame.view()->viewport()->mapToGlobal(QPoint(200, 150)), QPoint(),
                          QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(frame.view()->viewport(), &wheel);
        QVERIFY(qAbs(frame.view()->zoom() - 0.095) < 1e-9);

        // A null image clears the scene and puts the zoom back to 1.
        frame.setOriginalImage(QImage());
        QVERIFY(frame.originalImage().isNull());
        QVERIFY(frame.view()->graphicsScene()->sceneRect().isEmpty());
        QCOMPARE(frame.view()->zoom(), 1.0);
    }
};

LV_TEST_CLASS(TstStackPreview)
#include "tst_stackpreview.moc"
