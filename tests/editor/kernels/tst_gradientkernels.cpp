// The gradient map and gradient fill band kernels: the luminance index, the
// normal mode's shortcut, alpha limiting and unknown blend ids.
#include "LvTest.h"

#include "FilterGradientFillWorker.h"
#include "KernelHarness.h"

#include <QGradient>

using namespace KernelHarness;

namespace {

// Entries that all differ in every channel: red i, green 255 - i, blue 3i + 1.
QVector<uint32_t> distinctTable(uint32_t alpha = 0xFF000000u)
{
    QVector<uint32_t> table(256);
    for (uint32_t i = 0; i < 256; ++i)
        table[int(i)] = alpha | i << 16 | (255 - i) << 8 | ((3 * i + 1) & 255);
    return table;
}

QImage runGradientMap(const QImage &src, QVector<uint32_t> &table, const QString &blend, int alpha)
{
    FilterWorkerController controller(3);
    const QVariantMap band{{"color", QVariant::fromValue(static_cast<void *>(table.data()))},
                           {"blend", blend},
                           {"alpha", alpha}};
    return run(controller, QStringLiteral("GradientMap"), FilterParamSpec::Bands::Rows, src, band,
               QImage(src.size(), QImage::Format_ARGB32_Premultiplied));
}

QImage onePixelImage(QRgb p)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    setAt(image, 0, 0, p);
    return image;
}

} // namespace

class TstGradientKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Grey v takes entry v, except where the single-precision sum of the luminance
    // falls just below v.
    void greyTakesItsEntry()
    {
        const QSet<int> below{37, 61, 74, 93, 111, 122, 148, 186, 215, 222, 233, 244, 253};
        QImage greys(256, 1, QImage::Format_ARGB32_Premultiplied);
        for (int v = 0; v < 256; ++v)
            setAt(greys, v, 0, qRgba(v, v, v, 255));
        QVector<uint32_t> table = distinctTable();
        const QImage out = runGradientMap(greys, table, QStringLiteral("normal"), 100);
        for (int v = 0; v < 256; ++v) {
            const int entry = below.contains(v) ? v - 1 : v;
            QVERIFY2(at(out, v, 0) == table.at(entry), qPrintable(QString::number(v)));
        }
    }

    // Normal at 100: an opaque pixel becomes the entry, opaque; a half-transparent
    // one keeps its alpha with the colours limited to it; the entry's own alpha
    // plays no part.
    void normalKeepsThePixelsAlpha_data()
    {
        QTest::addColumn<uint32_t>("tableAlpha");
        QTest::newRow("opaque table") << 0xFF000000u;
        QTest::newRow("transparent table") << 0x00000000u;
        QTest::newRow("half table") << 0x40000000u;
    }
    void normalKeepsThePixelsAlpha()
    {
        QFETCH(uint32_t, tableAlpha);
        QVector<uint32_t> table = distinctTable(tableAlpha);
        const QRgb opaque = qRgba(200, 200, 200, 255);
        QCOMPARE(at(runGradientMap(onePixelImage(opaque), table, QStringLiteral("normal"), 100), 0, 0),
                 0xFF000000u | (table.at(200) & 0xFFFFFFu));

        const QRgb half = qRgba(100, 100, 100, 128);
        const QRgb out = at(runGradientMap(onePixelImage(half), table, QStringLiteral("normal"), 100), 0, 0);
        const uint32_t entry = table.at(100);
        QCOMPARE(out, qRgba(qMin(qRed(entry), 128), qMin(qGreen(entry), 128), qMin(qBlue(entry), 128), 128));
    }

    // An id that names no mode blends as normal; a real mode or a lower opacity
    // blends.
    void unknownBlendIsNormal()
    {
        const QImage src = randomPremultiplied(40, 30, 11);
        QVector<uint32_t> table = distinctTable();
        const QImage normal = runGradientMap(src, table, QStringLiteral("normal"), 100);
        QCOMPARE(firstDifference(runGradientMap(src, table, QStringLiteral("no such mode"), 100), normal), QString());
        QVERIFY(!firstDifference(runGradientMap(src, table, QStringLiteral("multiply"), 100), normal).isEmpty());
        QVERIFY(!firstDifference(runGradientMap(src, table, QStringLiteral("normal"), 60), normal).isEmpty());
    }

    // Opacity 0 lays nothing: every pixel is its source with the colours limited to
    // its alpha, whatever the shape.
    void fillAtOpacityZeroKeepsTheSource()
    {
        QImage src = randomPremultiplied(33, 21, 4);
        setAt(src, 3, 2, 0x80FF2040u); // colours above the alpha
        QImage expected = src;
        setAt(expected, 3, 2, 0x80802040u);
        for (const char *style : {"lineargradient", "radialgradient", "angulargradient", "reflectedgradient"}) {
            FilterGradientFillWorker worker;
            const QVariantMap parameters{{"style", style},     {"alpha", 0.0},  {"blend", "overlay"},
                                         {"angle", 30.0},      {"scale", 100.0}, {"smoothness", 100.0},
                                         {"reverse", false}};
            QCOMPARE(firstDifference(runWorker(worker, src, parameters), expected), QString());
        }
    }
};

LV_TEST_CLASS(TstGradientKernels)
#include "tst_gradientkernels.moc"
