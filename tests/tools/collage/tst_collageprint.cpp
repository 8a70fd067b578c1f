// Printing the collage as one page, with a QImage painter standing in for the
// printer and the print dialog not shown: the size and place of the print image
// on printable areas below and above the largest print image, which pages print,
// lines, spacing and objects rendered at the print size rather than enlarged,
// the image released after the job, and a page too large to hold.
#include "CollageCanvasDriver.h"

#include "AddressSpaceLimit.h"
#include "CollageControlFrame.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectTextItem.h"

using namespace CollageTabFixture;

namespace {

// The bounding box of the pixels that differ clearly from white.
QRect printInkBox(const QImage &image)
{
    // A null rectangle united with a pixel gives that pixel, so the box grows from nothing. An
    // image without ink returns QRect(), which the page test compares against.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a row as QRgb needs a format with 32 bits per pixel, as the images passed in
        // have.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(line[x]);
            if (qAlpha(line[x]) > 128 && (c.red() < 160 || c.green() < 160 || c.blue() < 160))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The bounding box of the pixels in which two images of one size differ.
QRect printDiffBox(const QImage &a, const QImage &b)
{
    QRect box;
    // Images of different sizes give an empty box, the same as equal images. The callers' checks
    // on the width then fail instead of passing by chance.
    if (a.size() != b.size())
        return box;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        // Differences of up to 40 in grey or alpha are ignored, so slight changes at smoothed
        // edges do not widen the box.
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(la[x]) - qGray(lb[x])) > 40 || std::abs(qAlpha(la[x]) - qAlpha(lb[x])) > 40)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// The run of background pixels across the middle row between the two upper
// regions' photos.
int printGapWidth(const QImage &image)
{
    // A quarter of the height lies in the upper row of regions; half the height would run along
    // the gap between the two rows.
    const int y = image.height() / 4;
    const int centre = image.width() / 2;
    auto isPhoto = [&image, y](int x) { return qGreen(image.pixel(x, y)) < 120; };
    // The walk goes outwards from the centre until the next pixel is a photo. With photos up to
    // column 398 and from 401 on, left stops at 399 and right at 400: a gap of 2.
    int left = centre;
    while (left > 0 && !isPhoto(left - 1))
        --left;
    int right = centre;
    while (right < image.width() - 1 && !isPhoto(right + 1))
        ++right;
    return right - left + 1;
}

// Red and green are dark enough to fall below the limits of both printInkBox (160) and
// printGapWidth (120), while white stays above them.
QImage dimPhoto()
{
    return solidPhoto(QColor(30, 40, 200), QSize(400, 400));
}

} // namespace

// Each test drives the tab through a print job by hand: preparePrint renders the image and works
// out its place, printPage paints it, and printFinished lets both go.
class TstCollagePrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadCollageBundle()); }
    void init() { resetCollageSettings(); }

    void thePageIsRenderedAtThePrintersSize_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("placed");
        // The square canvas fits the shorter side, 3000, and is centred on the longer one: (4000 -
        // 3000) / 2 = 500.
        QTest::newRow("4000 x 3000") << QRect(0, 0, 4000, 3000) << QSize(3000, 3000) << QRect(500, 0, 3000, 3000);
        // The area's own offset is added to the centring: 60 + (4000 - 3000) / 2 = 560.
        QTest::newRow("with an offset") << QRect(40, 60, 3000, 4000) << QSize(3000, 3000)
                                        << QRect(40, 560, 3000, 3000);
        // Image and place differ here: the image stops at 8000 pixels a side, but is still placed
        // at the full 10000, enlarged 1.25 times when painted.
        QTest::newRow("25000 x 10000, above the largest image")
            << QRect(0, 0, 25000, 10000) << QSize(8000, 8000) << QRect(7500, 0, 10000, 10000);
    }

    void thePageIsRenderedAtThePrintersSize()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, image);
        QFETCH(QRect, placed);
        CanvasRig rig(QSize(800, 800));
        QCOMPARE(rig.tab.pageCount(), 1);
        rig.tab.preparePrint(600, area);
        QCOMPARE(rig.tab.printImage().size(), image);
        QCOMPARE(rig.tab.printRect(), placed);
        rig.tab.printFinished();
        QVERIFY(rig.tab.printImage().isNull());
        QVERIFY(rig.tab.printRect().isNull());
    }

    void onlyTheFirstPagePrints()
    {
        CanvasRig rig(QSize(800, 800));
        for (int i = 0; i < 4; ++i)
            rig.item()->loadRegionImage(i, dimPhoto());
        const QRect area(0, 0, 400, 300);
        rig.tab.preparePrint(72, area);
        QCOMPARE(rig.tab.printRect(), QRect(50, 0, 300, 300));
        QImage page(area.size(), QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        {
            // The painter has a block of its own because it must have ended before the page's
            // pixels are read.
            QPainter painter(&page);
            rig.tab.printPage(&painter, 2, 72, area);
        }
        QCOMPARE(printInkBox(page), QRect());
        {
            QPainter painter(&page);
            rig.tab.printPage(&painter, 1, 72, area);
        }
        const QRect ink = printInkBox(page);
        // The box may pass the print rectangle by 2 pixels left and right: 50 - 2 = 48 and 300 + 4
        // = 304.
        QVERIFY2(QRect(48, 0, 304, 300).contains(ink) && ink.width() > 250, qPrintable(QStringLiteral("%1 %2 %3 %4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        rig.tab.printFinished();
    }

    void spacingAndObjectsAreRenderedAtThePrintSize_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("spacing");
        // One pixel at 800 x 800 either way: 3 % of the 40-pixel limit, or 1 px.
        QTest::newRow("percent") << "%" << 3;
        QTest::newRow("pixels") << "px" << 1;
    }

    void spacingAndObjectsAreRenderedAtThePrintSize()
    {
        QFETCH(QString, unit);
        QFETCH(int, spacing);
        CanvasRig rig(QSize(800, 800));
        rig.item()->setSpacing(spacing, unit);
        for (int i = 0; i < 4; ++i)
            rig.item()->loadRegionImage(i, dimPhoto());
        const QImage screen = rig.panel()->makeImage();
        QCOMPARE(screen.size(), QSize(800, 800));
        const int gap800 = printGapWidth(screen);
        rig.tab.preparePrint(600, QRect(0, 0, 3000, 3000));
        const QImage print = rig.tab.printImage();
        QCOMPARE(print.size(), QSize(3000, 3000));
        const int gap3000 = printGapWidth(print);
        // 3.75 times as wide, to the rounding of the spacing.
        QVERIFY2(gap800 >= 1 && gap800 <= 3, qPrintable(QString::number(gap800)));
        // A gap of 2 pixels on the screen is expected as 7.5 in print, and 5 to 10 pass.
        QVERIFY2(std::abs(gap3000 - gap800 * 3.75) <= 3, qPrintable(QStringLiteral("%1 -> %2").arg(gap800).arg(gap3000)));
        rig.tab.printFinished();
    }

    void objectsScaleWithThePage()
    {
        CanvasRig rig(QSize(800, 800));
        // The collage without the text is rendered at both sizes first, so that the later
        // differences are the text and nothing else.
        const QImage plain800 = rig.panel()->makeImage();
        rig.tab.preparePrint(600, QRect(0, 0, 3000, 3000));
        // This copy of the image stays valid after printFinished() has released the tab's own.
        const QImage plain3000 = rig.tab.printImage();
        rig.tab.printFinished();
        rig.panel()->propertyDialog()->createNewTextItem();
        rig.tab.objectControlItem()->clearSelection();
        // value(0) gives a null pointer for an empty list, which the next check reports instead of
        // a crash.
        auto *text = qobject_cast<EditorObjectTextItem *>(rig.tab.objectControlItem()->allItemList().value(0));
        QVERIFY(text);
        text->setText(QStringLiteral("Printed"));
        text->setTextBrush(CoBrush(QColor(10, 10, 10), QString(), 100));
        text->setTextHeight(60);
        const QRect text800 = printDiffBox(plain800, rig.panel()->makeImage());
        QVERIFY2(text800.width() > 20, qPrintable(QString::number(text800.width())));
        rig.tab.preparePrint(600, QRect(0, 0, 3000, 3000));
        const QRect text3000 = printDiffBox(plain3000, rig.tab.printImage());
        // Width and centre are both compared with 3000 / 800 = 3.75, so the text must have grown
        // and also moved with the page.
        const double k = double(text3000.width()) / text800.width();
        QVERIFY2(std::abs(k - 3.75) < 0.25, qPrintable(QString::number(k)));
        QVERIFY(std::abs(text3000.center().x() - text800.center().x() * 3.75) < 20);
        rig.tab.printFinished();
    }

    void aPageTooLargeToHoldIsRenderedSmaller()
    {
        CanvasRig rig(QSize(800, 800));
        QImage page;
        {
            // 20000 x 20000 pixels would take 1.6 GB; half a gigabyte is left.
            LvTest::AddressSpaceLimit limit(quint64(600) << 20);
            QVERIFY(limit.isSet());
            rig.tab.preparePrint(600, QRect(0, 0, 20000, 20000));
            page = rig.tab.printImage();
        }
        QVERIFY(!page.isNull());
        QVERIFY2(page.width() <= 10000 && page.width() >= 800, qPrintable(QString::number(page.width())));
        QCOMPARE(page.width(), page.height());
        // The place on the paper is not reduced with the image: the smaller image is stretched
        // over the whole area.
        QCOMPARE(rig.tab.printRect(), QRect(0, 0, 20000, 20000));
        rig.tab.printFinished();
    }
};

LV_TEST_CLASS(TstCollagePrint)
#include "tst_collageprint.moc"
