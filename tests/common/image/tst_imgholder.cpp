/*
 * Checks that an image holder starts empty and signals a change even when it is given the image it
 * already has.
 */
#include "LvTest.h"

#include "IMGHolder.h"

#include <QSignalSpy>

class TstImgHolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rectangleAndSignals()
    {
        IMG::Holder holder;
        QCOMPARE(holder.imageRect(), QRectF(0, 0, 0, 0));
        QVERIFY(holder.image().isNull());
        QSignalSpy changed(&holder, &IMG::Holder::imageChanged);
        const QImage image(5, 3, QImage::Format_RGB32);
        holder.setImage(image);
        holder.setImage(image);
        QCOMPARE(changed.count(), 2);
        // The rectangle is centred on the origin in whole pixels: 5 / 2 = 2, 3 / 2 = 1.
        QCOMPARE(holder.imageRect(), QRectF(-2, -1, 5, 3));
        QCOMPARE(holder.image(), image);
    }
};

LV_TEST_CLASS(TstImgHolder)
#include "tst_imgholder.moc"
