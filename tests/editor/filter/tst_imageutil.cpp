#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "FilterImagePool.h"
#include "ImageUtil.h"
#include "ResidentMemory.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>
#include <limits>

using KernelHarness::pixelsOf;

// Qt's image blur, exported by QtWidgets without a public header: the blur the
// shadow blur gives the pixels of.
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

namespace {

using LvTest::residentKb;

QImage filled(int w, int h, QImage::Format format, uint value)
{
    QImage image(w, h, format);
    image.fill(value);
    return image;
}

// One row of bytes as an Alpha8 image.
QImage byteRow(const QList<int> &values)
{
    QImage image(values.size(), 1, QImage::Format_Alpha8);
    for (int x = 0; x < values.size(); ++x)
        image.scanLine(0)[x] = uchar(values[x]);
    return image;
}

QList<int> bytesOf(const QImage &image)
{
    QList<int> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            out << image.constScanLine(y)[x];
    }
    return out;
}

QImage pixelRow(const QList<uint> &pixels, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(pixels.size(), 1, format);
    for (int x = 0; x < pixels.size(); ++x)
        reinterpret_cast<uint *>(image.scanLine(0))[x] = pixels[x];
    return image;
}

using Points = QList<QPoint>;


// The tent blur computed position by position: the weighted sum m and the plain
// sum s of the 2r + 1 samples around each one (edges repeated), then
// (m - s f) / D rounded, rows first, then columns and the table.
QImage directTentBlur(const QImage &source, float radius, const unsigned char *table)
{
    const int r = int(std::ceil(radius));
    const float f = float(r) - radius;
    const float D = float(qint64(r + 1) * (r + 1)) - float(2 * r + 1) * f;
    QImage image = source.copy();
    // One line of n samples step bytes apart, in place.
    const auto line = [&](uchar *p, int n, qptrdiff step, bool last) {
        std::vector<int> samples(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            samples[size_t(i)] = p[i * step];
        for (int i = 0; i < n; ++i) {
            qint64 m = 0;
            qint64 sum = 0;
            for (int k = -r; k <= r; ++k) {
                const int j = std::clamp(i + k, 0, n - 1);
                m += qint64(r + 1 - std::abs(k)) * samples[size_t(j)];
                sum += samples[size_t(j)];
            }
            const float rounded = std::floor((float(m) - float(sum) * f) / D + 0.5f);
            int out = rounded > 0.0f ? (rounded < 255.0f ? int(rounded) : 255) : 0;
            if (last && table)
                out = out > 0 ? table[out] : 0;
            p[i * step] = uchar(out);
        }
    };
    for (int y = 0; y < image.height(); ++y)
        line(image.scanLine(y), image.width(), 1, false);
    for (int x = 0; x < image.width(); ++x)
        line(image.bits() + x, image.height(), image.bytesPerLine(), true);
    return image;
}

} // namespace

class TstImageUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------------------ new images

    // Small and large images (the large ones in huge pages, with a part page at
    // the end) have the layout of QImage's own and can be written to their last
    // byte, copied and freed; empty sizes give null images. So do transparent ones.
    void newImagesHaveQtsLayout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("empty") << QSize(0, 5) << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("invalid") << QSize() << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("one pixel") << QSize(1, 1) << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("grey, padded rows") << QSize(3, 2) << QImage::Format_Grayscale8;
        QTest::newRow("large, part page") << QSize(2049, 1031) << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("large rgb888, padded rows") << QSize(3001, 1201) << QImage::Format_RGB888;
        QTest::newRow("large alpha8") << QSize(4096, 2100) << QImage::Format_Alpha8;
    }

    void newImagesHaveQtsLayout()
    {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        const QImage plain(size, format);
        QImage image = ImageUtil::newImage(size, format);
        QCOMPARE(image.isNull(), plain.isNull());
        const QImage clear = ImageUtil::newTransparentImage(size, format);
        QCOMPARE(clear.isNull(), plain.isNull());
        QImage scratch = ImageUtil::newScratchImage(size, format);
        QCOMPARE(scratch.isNull(), plain.isNull());
        if (plain.isNull())
            return;
        // So has the scratch kind, writable to its last byte.
        QCOMPARE(scratch.size(), size);
        QCOMPARE(scratch.format(), format);
        QCOMPARE(scratch.bytesPerLine(), plain.bytesPerLine());
        scratch.scanLine(size.height() - 1)[scratch.bytesPerLine() - 1] = 0x5a;
        QCOMPARE(scratch.constScanLine(size.height() - 1)[scratch.bytesPerLine() - 1], uchar(0x5a));
        // The transparent kind has the same layout and holds only zero bytes.
        QCOMPARE(clear.format(), format);
        QCOMPARE(clear.bytesPerLine(), plain.bytesPerLine());
        const QByteArray bytes(reinterpret_cast<const char *>(clear.constBits()), int(clear.sizeInBytes()));
        QCOMPARE(bytes.count('\0'), bytes.size());
        // Its pixels start on a cache line, whatever its size.
        QCOMPARE(reinterpret_cast<quintptr>(clear.constBits()) % 64, quintptr(0));
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), format);
        QCOMPARE(image.bytesPerLine(), plain.bytesPerLine());
        QCOMPARE(image.sizeInBytes(), plain.sizeInBytes());
        image.fill(0);
        uchar *last = image.scanLine(size.height() - 1) + image.bytesPerLine() - 1;
        *last = 0x5a;
        const QImage copy = image;
        image.scanLine(0)[0] = 0xa5;
        QCOMPARE(copy.constScanLine(0)[0], uchar(0));
        QCOMPARE(copy.constScanLine(size.height() - 1)[copy.bytesPerLine() - 1], uchar(0x5a));
        QCOMPARE(image.constScanLine(0)[0], uchar(0xa5));
    }

    // A scratch image's memory goes back to the system as soon as its last copy
    // goes: the pool keeps none of it (at a size whose result images it keeps) and
    // the process is as large as before.
    void scratchImagesGiveTheirMemoryBack()
    {
        const QSize size(2000, 1500);
        const qint64 pooled = FilterImagePool::shared().freeBytes();
        const qint64 before = residentKb();
        QVERIFY(before > 0);
        {
            QImage image = ImageUtil::newScratchImage(size, QImage::Format_ARGB32_Premultiplied);
            QVERIFY(!image.isNull());
            image.fill(0xff336699u);
            const QImage copy = image;
            QVERIFY(residentKb() - before > 10000);
        }
        QCOMPARE(FilterImagePool::shared().freeBytes(), pooled);
        QVERIFY2(residentKb() - before < 2000, qPrintable(QString::number(residentKb() - before)));
    }

    // Plane buffers: small and large ones (huge pages with a part page at the end)
    // are writable to their last float; a count whose bytes do not fit gives none.
    void newFloatsAreWritableOrNone_data()
    {
        QTest::addColumn<qulonglong>("count");
        QTest::addColumn<bool>("made");
        QTest::newRow("none") << qulonglong(0) << true;
        QTest::newRow("small") << qulonglong(3) << true;
        QTest::newRow("large, part page") << qulonglong(3 * 1024 * 1024 + 17) << true;
        QTest::newRow("bytes overflow") << qulonglong(std::numeric_limits<size_t>::max() / 2) << false;
    }

    void newFloatsAreWritableOrNone()
    {
        QFETCH(qulonglong, count);
        QFETCH(bool, made);
        const ImageUtil::Floats floats = ImageUtil::newFloats(size_t(count));
        QCOMPARE(bool(floats), made);
        if (!made || count == 0)
            return;
        std::fill_n(floats.get(), size_t(count), 1.5f);
        floats[size_t(count) - 1] = -2.0f;
        QCOMPARE(floats[0], 1.5f);
        QCOMPARE(floats[size_t(count) - 1], -2.0f);
    }

    // ------------------------------------------------------------ stage cache

    void cacheHitsOnlyTheSameParametersAndSize()
    {
        ImageUtil::ImageCache cache;
        const QImage a = filled(4, 3, QImage::Format_ARGB32_Premultiplied, 0xff102030);
        const QVariantMap params{{"radius", 3}, {"mode", "soft"}};
        cache.add("blur", 0, params, a, QSize(40, 30));
        QCOMPARE(cache.get("blur", params, QSize(40, 30)), a);
        QVERIFY(cache.get("blur", params, QSize(40, 31)).isNull());
        QVERIFY(cache.get("blur", {{"radius", 4}, {"mode", "soft"}}, QSize(40, 30)).isNull());
        QVERIFY(cache.get("other", params, QSize(40, 30)).isNull());

        // Without a size the result's own size counts.
        cache.add("tone", 1, params, a, QSize());
        QCOMPARE(cache.get("tone", params, a.size()), a);
        QVERIFY(cache.get("tone", params, QSize(40, 30)).isNull());

        // A stage stored without parameters never answers.
        cache.add("plain", 2, {}, a, QSize(4, 3));
        QVERIFY(cache.get("plain", {}, QSize(4, 3)).isNull());

        cache.clear();
        QVERIFY(cache.get("blur", params, QSize(40, 30)).isNull());
    }

    void storingAStageDropsItAndTheLaterOnes()
    {
        ImageUtil::ImageCache cache;
        const QImage first = filled(2, 2, QImage::Format_ARGB32_Premultiplied, 0xff000001);
        const QImage second = filled(2, 2, QImage::Format_ARGB32_Premultiplied, 0xff000002);
        const QImage third = filled(2, 2, QImage::Format_ARGB32_Premultiplied, 0xff000003);
        const QSize size(2, 2);
        const QVariantMap p{{"v", 1}};
        cache.add("first", 0, p, first, size);
        cache.add("second", 1, p, second, size);
        cache.add("third", 2, p, third, size);
        // A later stage leaves the earlier ones.
        QCOMPARE(cache.get("first", p, size), first);
        QCOMPARE(cache.get("second", p, size), second);

        cache.add("second", 1, {{"v", 2}}, second, size);
        QCOMPARE(cache.get("first", p, size), first);
        QCOMPARE(cache.get("second", {{"v", 2}}, size), second);
        QVERIFY(cache.get("third", p, size).isNull());

        cache.add("first", 0, p, first, size);
        QVERIFY(cache.get("second", {{"v", 2}}, size).isNull());

        cache.add("second", 1, p, second, size);
        cache.remove(1);
        QCOMPARE(cache.get("first", p, size), first);
        QVERIFY(cache.get("second", p, size).isNull());
    }

    void disabledStagesArePlaceholders()
    {
        ImageUtil::ImageCache cache;
        const QImage image = filled(2, 2, QImage::Format_ARGB32_Premultiplied, 0xff000001);
        const QSize size(2, 2);
        const QVariantMap p{{"v", 1}};
        cache.add("later", 3, p, image, size);

        QVERIFY(cache.check("stage"));
        QVERIFY(cache.addempty("stage", 2));
        QVERIFY(!cache.check("stage"));
        QVERIFY(cache.get("stage", {}, size).isNull());
        QVERIFY(cache.get("stage", p, size).isNull());
        // Becoming disabled dropped the later stage.
        QVERIFY(cache.get("later", p, size).isNull());

        // While it stays disabled nothing more is dropped.
        cache.add("later", 3, p, image, size);
        QVERIFY(!cache.addempty("stage", 2));
        QCOMPARE(cache.get("later", p, size), image);

        // Enabled again: its next lookup misses, and disabling it again counts.
        cache.add("stage", 2, p, image, size);
        QVERIFY(cache.check("stage"));
        QCOMPARE(cache.get("stage", p, size), image);
        QVERIFY(cache.addempty("stage", 2));
        QVERIFY(cache.get("stage", p, size).isNull());
    }

    // ------------------------------------------------------------ trimming

    void trimRectOfSolidPixels_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Points>("solid");
        QTest::addColumn<QRect>("expected");
        for (int format : {int(QImage::Format_ARGB32_Premultiplied), int(QImage::Format_ARGB32),
                           int(QImage::Format_Alpha8)}) {
            const QString f = QString::number(format);
            QTest::newRow(qPrintable("one pixel " + f)) << format << QSize(10, 10) << Points{{3, 7}} << QRect(3, 7, 1, 1);
            QTest::newRow(qPrintable("none " + f)) << format << QSize(10, 10) << Points{} << QRect(0, 0, 10, 10);
            QTest::newRow(qPrintable("two corners " + f))
                << format << QSize(12, 9) << Points{{8, 1}, {2, 5}} << QRect(2, 1, 7, 5);
            QTest::newRow(qPrintable("right column " + f)) << format << QSize(10, 6) << Points{{9, 4}} << QRect(9, 4, 1, 1);
            QTest::newRow(qPrintable("left column " + f))
                << format << QSize(10, 6) << Points{{0, 0}, {0, 5}} << QRect(0, 0, 1, 6);
            QTest::newRow(qPrintable("later rows widen " + f))
                << format << QSize(20, 8) << Points{{10, 1}, {11, 2}, {3, 6}, {18, 7}} << QRect(3, 1, 16, 7);
            // Wide enough for the rows to be read in words, ends between them.
            QTest::newRow(qPrintable("wide rows " + f))
                << format << QSize(53, 9) << Points{{37, 2}, {9, 6}, {50, 8}, {16, 8}} << QRect(9, 2, 42, 7);
            QTest::newRow(qPrintable("everything " + f))
                << format << QSize(3, 2) << Points{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}
                << QRect(0, 0, 3, 2);
        }
    }
    void trimRectOfSolidPixels()
    {
        QFETCH(int, format);
        QFETCH(QSize, size);
        QFETCH(Points, solid);
        QFETCH(QRect, expected);
        const bool bytes = format == QImage::Format_Alpha8;
        // Transparent pixels with colour bytes set count as transparent.
        QImage image = filled(size.width(), size.height(), QImage::Format(format), bytes ? 0u : 0x00ffffffu);
        for (const QPoint &p : solid) {
            if (bytes)
                image.scanLine(p.y())[p.x()] = 1;
            else
                reinterpret_cast<uint *>(image.scanLine(p.y()))[p.x()] = 0x01000000u;
        }
        QCOMPARE(ImageUtil::trimRect(image), expected);
        const QImage trimmed = ImageUtil::trimImage(image);
        QCOMPARE(trimmed.size(), expected.size());
        QCOMPARE(trimmed, image.copy(expected));
        // Without a solid pixel every border line is clear.
        QCOMPARE(ImageUtil::existTrim(image), solid.isEmpty() || expected != image.rect());
    }

    void trimOfOtherImages()
    {
        QCOMPARE(ImageUtil::trimRect(QImage()), QRect());
        QVERIFY(!ImageUtil::existTrim(QImage()));
        // A format without alpha is never trimmed.
        const QImage rgb = filled(6, 4, QImage::Format_RGB32, 0);
        QCOMPARE(ImageUtil::trimRect(rgb), QRect(0, 0, 6, 4));
        QVERIFY(!ImageUtil::existTrim(rgb));
    }

    void existTrimLooksAtEachBorderLine()
    {
        QImage image = filled(6, 5, QImage::Format_ARGB32_Premultiplied, 0);
        auto set = [&](int x, int y, uint v) { reinterpret_cast<uint *>(image.scanLine(y))[x] = v; };
        set(2, 0, 0xff000000);
        set(4, 4, 0x80000000);
        set(0, 2, 0x01000000);
        set(5, 3, 0xffffffff);
        QVERIFY(!ImageUtil::existTrim(image));
        set(4, 4, 0);
        QVERIFY(ImageUtil::existTrim(image));
        set(4, 4, 0x80000000);
        set(5, 3, 0);
        QVERIFY(ImageUtil::existTrim(image));
    }

    // ------------------------------------------------------------ stack blur

    // Rows of Alpha8 samples through the row pass (the column pass of one row
    // changes nothing).
    void stackBlurWeights_data()
    {
        QTest::addColumn<float>("radius");
        QTest::addColumn<QList<int>>("row");
        QTest::addColumn<QList<int>>("expected");
        // R = 1: weights 1, 2, 1 over 4 (63.75 and 127.5 round up).
        QTest::newRow("R 1 impulse") << 1.0f << QList<int>{0, 0, 255, 0, 0} << QList<int>{0, 64, 128, 64, 0};
        // R = 0.5: weights 0.5, 1.5, 0.5 over 2.5.
        QTest::newRow("R 0.5 impulse") << 0.5f << QList<int>{0, 0, 100, 0, 0} << QList<int>{0, 20, 60, 20, 0};
        // Edges repeat the end samples.
        QTest::newRow("R 1 at the edge") << 1.0f << QList<int>{200, 0, 0, 0, 100} << QList<int>{150, 50, 0, 25, 75};
        // R = 2: weights 1, 2, 3, 2, 1 over 9.
        QTest::newRow("R 2") << 2.0f << QList<int>{0, 0, 90, 0, 0, 0} << QList<int>{10, 20, 30, 20, 10, 0};
        // A radius wider than the row: every sample reads the ends.
        QTest::newRow("R 9 on 3") << 9.0f << QList<int>{30, 30, 30} << QList<int>{30, 30, 30};
        QTest::newRow("R 1 on 1") << 1.0f << QList<int>{77} << QList<int>{77};
        QTest::newRow("flat") << 3.7f << QList<int>{255, 255, 255, 255} << QList<int>{255, 255, 255, 255};
    }
    void stackBlurWeights()
    {
        QFETCH(float, radius);
        QFETCH(QList<int>, row);
        QFETCH(QList<int>, expected);
        QImage image = byteRow(row);
        ImageUtil::blurAlphaImage(image, radius, nullptr);
        QCOMPARE(bytesOf(image), expected);
        // The same through the columns of a one-column image.
        QImage column(1, row.size(), QImage::Format_Alpha8);
        for (int y = 0; y < row.size(); ++y)
            column.scanLine(y)[0] = uchar(row[y]);
        ImageUtil::blurAlphaImage(column, radius, nullptr);
        QCOMPARE(bytesOf(column), expected);
    }

    // Masks wider and taller than the blocks the blur works in, with sizes that
    // leave partial blocks, against the blur computed position by position. Masks
    // of few edges (large areas of one value, edges near and across the 64-pixel
    // tiles, at the corners and in a partial tile) are blurred tile by tile.
    void blurAlphaImageMatchesTheDirectTent_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<float>("radius");
        QTest::addColumn<bool>("withTable");
        QTest::addColumn<bool>("fewEdges");
        QTest::newRow("150 x 97, R 1") << QSize(150, 97) << 1.0f << false << false;
        QTest::newRow("150 x 97, R 4, table") << QSize(150, 97) << 4.0f << true << false;
        QTest::newRow("131 x 70, R 2.6, table") << QSize(131, 70) << 2.6f << true << false;
        QTest::newRow("70 x 131, R 0.4") << QSize(70, 131) << 0.4f << false << false;
        QTest::newRow("3 x 200, R 40") << QSize(3, 200) << 40.0f << false << false;
        QTest::newRow("64 x 1, R 3") << QSize(64, 1) << 3.0f << true << false;
        // Large enough for the blocks to be shared out over several threads.
        QTest::newRow("1030 x 1100, R 4, table") << QSize(1030, 1100) << 4.0f << true << false;
        QTest::newRow("1100 x 1030, R 2.6") << QSize(1100, 1030) << 2.6f << false << false;
        QTest::newRow("few edges, 1031 x 617, R 4, table") << QSize(1031, 617) << 4.0f << true << true;
        QTest::newRow("few edges, 643 x 1029, R 2.6") << QSize(643, 1029) << 2.6f << false << true;
        QTest::newRow("few edges, 643 x 1029, R 1, table") << QSize(643, 1029) << 1.0f << true << true;
    }
    void blurAlphaImageMatchesTheDirectTent()
    {
        QFETCH(QSize, size);
        QFETCH(float, radius);
        QFETCH(bool, withTable);
        QFETCH(bool, fewEdges);
        QImage mask(size, QImage::Format_Alpha8);
        quint32 seed = 12345;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Mostly kept or removed areas with noisy edges, as masks are.
                const int area = ((x / 9) + (y / 7)) % 3;
                uchar v = uchar(area == 0 ? 0 : area == 1 ? 255 : (seed >> 24));
                if (fewEdges) {
                    const bool noisy = x >= 10 && x < 60 && y >= 70 && y < 120;
                    const bool lastPixels = x == size.width() - 1 && y > size.height() - 5;
                    v = noisy ? uchar(seed >> 24)
                        : (x < 70 && y < 66) || (x == 129 && y < 300) || lastPixels ? 0
                        : y >= 128 && y < 400 && x >= 200 && x < 330 ? 77
                                                                       : 255;
                }
                mask.scanLine(y)[x] = v;
            }
        if (fewEdges)
            mask.scanLine(size.height() - 3)[size.width() - 3] = 9;
        unsigned char stretch[256];
        for (int i = 0; i < 256; ++i)
            stretch[i] = uchar(i < 128 ? 0 : 2 * (i - 128) + 1);
        const unsigned char *table = withTable ? stretch : nullptr;
        const QImage expected = directTentBlur(mask, radius, table);
        ImageUtil::blurAlphaImage(mask, radius, table);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (mask.constScanLine(y)[x] != expected.constScanLine(y)[x])
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, expected %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(mask.constScanLine(y)[x])
                                         .arg(expected.constScanLine(y)[x])));
    }

    void blurAlphaImageAppliesItsTableOnce()
    {
        // An impulse in a 5 x 5 mask at R = 1: rows then columns, then the table.
        QImage image(5, 5, QImage::Format_Alpha8);
        image.fill(0);
        image.scanLine(2)[2] = 255;
        unsigned char half[256];
        for (int i = 0; i < 256; ++i)
            half[i] = uchar(i / 2);
        ImageUtil::blurAlphaImage(image, 1.0f, half);
        // Columns 1, 2, 3 after the row pass hold 64, 128, 64 in row 2.
        const QList<int> expected{0, 0,  0,  0,  0,  //
                                  0, 8,  16, 8,  0,  //
                                  0, 16, 32, 16, 0,  //
                                  0, 8,  16, 8,  0,  //
                                  0, 0,  0,  0,  0};
        QCOMPARE(bytesOf(image), expected);

        // Other formats, null images and radii of 0 or less are left alone.
        QImage argb = filled(3, 3, QImage::Format_ARGB32_Premultiplied, 0xff000000);
        argb.setPixel(1, 1, 0);
        const QImage before = argb.copy();
        ImageUtil::blurAlphaImage(argb, 2.0f, nullptr);
        QCOMPARE(argb, before);
        QImage mask = byteRow({0, 255, 0});
        ImageUtil::blurAlphaImage(mask, 0.0f, nullptr);
        ImageUtil::blurAlphaImage(mask, -1.0f, nullptr);
        QCOMPARE(bytesOf(mask), (QList<int>{0, 255, 0}));
        QImage null;
        ImageUtil::blurAlphaImage(null, 2.0f, nullptr);
        QVERIFY(null.isNull());
    }

    void blurImageChannels()
    {
        // Alpha 255, 0, 0 at R = 1 becomes 191, 64, 0; colours then limited to it.
        QImage alphaOnly = pixelRow({0xffffffffu, 0x00000000u, 0x00000000u, 0xff202020u});
        ImageUtil::blurImage(alphaOnly, 1.0f, true);
        // Last pixel: alpha (0 + 2 * 255 + 255) / 4 = 191.25; its colours stay below.
        QCOMPARE(pixelsOf(alphaOnly), (QList<QRgb>{0xbfbfbfbfu, 0x40000000u, 0x40000000u, 0xbf202020u}));

        QImage all = pixelRow({0xffffffffu, 0x00000000u, 0x00000000u, 0xff202020u});
        ImageUtil::blurImage(all, 1.0f, false);
        // Red of the last pixel: (0 + 2 * 32 + 32) / 4 = 24; of the third: 8.
        QCOMPARE(pixelsOf(all), (QList<QRgb>{0xbfbfbfbfu, 0x40404040u, 0x40080808u, 0xbf181818u}));

        // Other formats are converted first; nothing happens at R <= 0.
        QImage straight = pixelRow({0x80ff0000u, 0x80ff0000u}, QImage::Format_ARGB32);
        ImageUtil::blurImage(straight, 0.0f, false);
        QCOMPARE(straight.format(), QImage::Format_ARGB32);
        ImageUtil::blurImage(straight, 1.0f, false);
        QCOMPARE(straight.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(pixelsOf(straight), (QList<QRgb>{0x80800000u, 0x80800000u}));
    }

    void blurImageWithAPainter()
    {
        const QImage source = pixelRow({0xffffffffu, 0x00000000u, 0x00000000u, 0xff202020u});
        QImage expected = source.copy();
        ImageUtil::blurImage(expected, 1.0f, false);
        QImage target = filled(4, 1, QImage::Format_ARGB32_Premultiplied, 0);
        {
            QPainter painter(&target);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            ImageUtil::blurImage(&painter, source, 1.0f, false);
        }
        QCOMPARE(pixelsOf(target), pixelsOf(expected));
        target.fill(0);
        {
            QPainter painter(&target);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            ImageUtil::blurImage(&painter, source, 0.0f, false);
        }
        QCOMPARE(pixelsOf(target), pixelsOf(source));
        ImageUtil::blurImage(nullptr, source, 1.0f, false);
    }

    void shadowBlurs()
    {
        // An opaque 10 x 10 square in the middle of 40 x 40.
        QImage shape = filled(40, 40, QImage::Format_ARGB32_Premultiplied, 0);
        {
            QPainter painter(&shape);
            painter.fillRect(15, 15, 10, 10, Qt::black);
        }
        QImage blurred = shape;
        ImageUtil::blurShadowImage(blurred, 4.0f);
        QCOMPARE(blurred.size(), shape.size());
        QCOMPARE(blurred.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(qAlpha(blurred.pixel(20, 20)) > 200);
        // Soft on both sides of the square's edge, nothing far away.
        QVERIFY(qAlpha(blurred.pixel(13, 20)) > 0);
        QVERIFY(qAlpha(blurred.pixel(16, 20)) < 255);
        QCOMPARE(qAlpha(blurred.pixel(1, 1)), 0);
        QImage untouched = shape;
        ImageUtil::blurShadowImage(untouched, 0.0f);
        QCOMPARE(untouched, shape);

        QImage target = filled(40, 40, QImage::Format_ARGB32_Premultiplied, 0);
        {
            QPainter painter(&target);
            painter.setPen(Qt::black);
            ImageUtil::blurShadowImage(&painter, shape, 4.0f);
        }
        QVERIFY(qAlpha(target.pixel(20, 20)) > 200);
        QVERIFY(qAlpha(target.pixel(13, 20)) > 0);
        QCOMPARE(qAlpha(target.pixel(1, 1)), 0);
        target.fill(0);
        {
            QPainter painter(&target);
            ImageUtil::blurShadowImage(&painter, shape, 0.0f);
        }
        QCOMPARE(target, shape);
    }

    // The shadow blur in bands gives exactly the pixels of Qt's blur drawn onto a
    // cleared image: below the radius of 4 (no half-size copy) and above it, on odd
    // sizes (whose last column and row the half-size copy leaves out), soft shapes
    // and random pixels, straight and premultiplied alpha, one thread and several.
    void shadowBlurIsQtsBlur_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shape");
        QTest::addColumn<int>("format");
        QTest::newRow("shape 301 x 203") << QSize(301, 203) << true << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("random 97 x 61") << QSize(97, 61) << false << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("straight 64 x 33") << QSize(64, 33) << false << int(QImage::Format_ARGB32);
        QTest::newRow("one row") << QSize(40, 1) << false << int(QImage::Format_ARGB32_Premultiplied);
    }
    void shadowBlurIsQtsBlur()
    {
        QFETCH(QSize, size);
        QFETCH(bool, shape);
        QFETCH(int, format);
        QImage source = KernelHarness::randomPremultiplied(size.width(), size.height(), 3);
        if (shape) {
            source.fill(Qt::transparent);
            QPainter painter(&source);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 200));
            QPainterPath path;
            path.addEllipse(QRectF(40.5, 20.25, 150, 140));
            path.addRect(QRectF(0, 120.5, 280, 41));
            painter.drawPath(path);
        }
        source = source.convertToFormat(QImage::Format(format));
        for (float radius : {2.5f, 4.0f, 9.3f, 60.0f}) {
            QImage expected(source.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            {
                QImage copy = source;
                QPainter painter(&expected);
                qt_blurImage(&painter, copy, radius, false, false);
            }
            for (int threads : {1, 3, 8}) {
                QImage blurred = source;
                ImageUtil::blurShadowImage(blurred, radius, threads);
                QCOMPARE(blurred.format(), QImage::Format_ARGB32_Premultiplied);
                QVERIFY2(blurred == expected, qPrintable(QStringLiteral("radius %1, %2 threads: %3")
                                                             .arg(radius)
                                                             .arg(threads)
                                                             .arg(KernelHarness::firstDifference(blurred, expected))));
            }
        }
    }
};

LV_TEST_CLASS(TstImageUtil)
#include "tst_imageutil.moc"
