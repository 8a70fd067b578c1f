// The corner detector of the low-poly filter: nothing on a uniform image, the four
// corners of a bright square and nothing along its edges or near the border, only
// the channel it reads, small images, and the bound on the number of corners.
#include "LvTest.h"

#include "LowPolyCorners.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

QImage cornerTestImage(int width, int height, QRgb fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

bool inScanOrder(const QVector<QPoint> &corners)
{
    for (int i = 1; i < corners.size(); ++i) {
        const QPoint &a = corners[i - 1];
        const QPoint &b = corners[i];
        if (a.y() > b.y() || (a.y() == b.y() && a.x() >= b.x()))
            return false;
    }
    return true;
}

} // namespace

class TstCorners : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uniformAndSmallImages()
    {
        QVERIFY(LowPolyCorners::detect(cornerTestImage(40, 30, qRgb(128, 128, 128))).isEmpty());
        QImage small = cornerTestImage(10, 40, qRgb(0, 0, 0));
        QPainter(&small).fillRect(3, 10, 4, 4, Qt::white);
        QVERIFY(LowPolyCorners::detect(small).isEmpty());
    }

    void brightSquare()
    {
        QImage image = cornerTestImage(60, 60, qRgb(0, 0, 0));
        QPainter(&image).fillRect(20, 20, 20, 20, Qt::white);
        const QVector<QPoint> corners = LowPolyCorners::detect(image);
        QVERIFY(!corners.isEmpty());
        QVERIFY(inScanOrder(corners));
        const QPoint squareCorners[] = {{20, 20}, {39, 20}, {20, 39}, {39, 39}};
        bool found[4] = {false, false, false, false};
        for (const QPoint &c : corners) {
            QVERIFY(c.x() >= 5 && c.y() >= 5 && c.x() < 55 && c.y() < 55);
            int nearest = -1;
            for (int i = 0; i < 4; ++i)
                if ((c - squareCorners[i]).manhattanLength() <= 4)
                    nearest = i;
            QVERIFY2(nearest >= 0, qPrintable(QStringLiteral("a corner on an edge at %1, %2").arg(c.x()).arg(c.y())));
            found[nearest] = true;
        }
        QVERIFY(found[0] && found[1] && found[2] && found[3]);

        // The detector reads red (offset 2); a square in blue alone is invisible to it.
        QImage blue = cornerTestImage(60, 60, qRgb(0, 0, 0));
        QPainter(&blue).fillRect(20, 20, 20, 20, QColor(0, 0, 255));
        QVERIFY(LowPolyCorners::detect(blue).isEmpty());

        // Near the border: a square cut by the image's edge gives no corner there.
        QImage edge = cornerTestImage(60, 60, qRgb(0, 0, 0));
        QPainter(&edge).fillRect(0, 0, 8, 8, Qt::white);
        for (const QPoint &c : LowPolyCorners::detect(edge))
            QVERIFY(c.x() >= 5 && c.y() >= 5);
    }

    void atMostFifteenThousand()
    {
        // 4 x 4 squares every 10 pixels: four corners each, far more than the bound.
        QImage image = cornerTestImage(1300, 1300, qRgb(0, 0, 0));
        {
            QPainter painter(&image);
            for (int y = 10; y < 1290; y += 10)
                for (int x = 10; x < 1290; x += 10)
                    painter.fillRect(x, y, 4, 4, Qt::white);
        }
        const QVector<QPoint> corners = LowPolyCorners::detect(image);
        QCOMPARE(corners.size(), LowPolyCorners::kMaxCorners);
        QVERIFY(inScanOrder(corners));
        // The first rows of squares are all there: the bound cuts the scan, not the rows above.
        QImage top = image.copy(0, 0, 1300, 60);
        const QVector<QPoint> topCorners = LowPolyCorners::detect(top);
        QVERIFY(topCorners.size() > 0);
        for (int i = 0; i < topCorners.size() && topCorners[i].y() < 50; ++i)
            QCOMPARE(corners[i], topCorners[i]);
    }
};

LV_TEST_CLASS(TstCorners)
#include "tst_corners.moc"
