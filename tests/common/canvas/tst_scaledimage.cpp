/*
 * Exercises ScaledImageHolder from three sides: which level a scale picks and when stored copies
 * are dropped, the pixels that the static reduce() makes, and what drawImage() puts on a painter.
 * The pixel tests feed seeded noise to reduce() and compare the result with an independent answer:
 * Qt's smooth scaling, an integer block mean, or the covered-area mean from areaReference(). Qt
 * Test calls a slot ending in _data() first, then the slot with the same base name once for each
 * row it added. Each test builds its own images and holder, so no state passes between them.
 */
#include "LvTest.h"

#include "ScaledImageHolder.h"

#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <limits>

namespace {

// Repeatable test picture: the generator starts from a fixed seed, so a failing row fails again
// with the same pixels. The picture is built as ARGB32 and converted at the end, so one seed and
// size give the same source in every format, apart from what the conversion loses.
QImage noise(int w, int h, QImage::Format format, quint32 seed = 7)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // One 32-bit draw feeds all four channels from separate bits: the low five for red,
            // the second byte for green, five from the third byte for blue and the top byte for
            // alpha. The ramp offset runs from -16 to 15, hence the clamping. The final "| 1"
            // keeps alpha above 0, where premultiplying would wipe out the colour.
            const quint32 r = rng.generate();
            // Smooth ramps under the noise, so neighbours are related as in a photo.
            line[x] = qRgba(qBound(0, int(x * 255 / w) + int(r & 31) - 16, 255), int((r >> 8) & 255),
                            qBound(0, int(y * 255 / h) + int((r >> 16) & 31) - 16, 255), int(r >> 24) | 1);
        }
    }
    return img.convertToFormat(format);
}

// Both images must have 32-bit pixels, and b must be at least as large as a, because the loops run
// over a's size and read b at the same positions. Callers compare the sizes first.
int maxChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // The shifts pick blue, green, red and alpha in turn. Each channel becomes an int
            // before the subtraction; in unsigned arithmetic 3 - 5 would wrap to a huge number
            // instead of giving a distance of 2.
            for (int shift : {0, 8, 16, 24})
                worst = qMax(worst, std::abs(int((la[x] >> shift) & 255) - int((lb[x] >> shift) & 255)));
        }
    }
    return worst;
}

// The area mean from its definition: each copy pixel averages the source over the
// rectangle it covers, partly covered pixels counting by the covered fraction.
QImage areaReference(const QImage &premultiplied, QSize size)
{
    // The input must be premultiplied: its colours already carry their alpha weight, so the four
    // channels can be averaged independently of each other.
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    const double fx = double(premultiplied.width()) / size.width();
    const double fy = double(premultiplied.height()) / size.height();
    for (int oy = 0; oy < size.height(); ++oy) {
        for (int ox = 0; ox < size.width(); ++ox) {
            double sum[4] = {0, 0, 0, 0};
            // For 37 columns reduced to 10, fx is 3.7, so copy column 1 covers 3.7 to 7.4. It
            // reads source columns 3 to 7 with the weights 0.3, 1, 1, 1 and 0.4, which add up to
            // 3.7 again.
            const double x0 = ox * fx, x1 = x0 + fx, y0 = oy * fy, y1 = y0 + fy;
            for (int y = int(y0); y < int(std::ceil(y1)); ++y) {
                const double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
                for (int x = int(x0); x < int(std::ceil(x1)); ++x) {
                    const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
                    const QRgb p = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y))[x];
                    sum[0] += w * qBlue(p);
                    sum[1] += w * qGreen(p);
                    sum[2] += w * qRed(p);
                    sum[3] += w * qAlpha(p);
                }
            }
            // The weights of one rectangle add up to its area, so dividing by it gives the mean.
            // Adding 0.5 before the cut to int rounds to the nearest value.
            const double area = fx * fy;
            reinterpret_cast<QRgb *>(out.scanLine(oy))[ox] =
                qRgba(int(sum[2] / area + 0.5), int(sum[1] / area + 0.5), int(sum[0] / area + 0.5),
                      int(sum[3] / area + 0.5));
        }
    }
    return out;
}

} // namespace

class TstScaledImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levels_data()
    {
        // The level is the number of halvings that still leaves the copy at least as large as the
        // scale asks for: 0.3 gives level 1, because 0.5 is enough and 0.25 would be too small.
        // Scales above 0.5 give level 0, as do zero, negative numbers and NaN; the holder then
        // reports scale 0.
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("holderScale");
        QTest::newRow("0.6") << 0.6 << 0 << 0.0;
        QTest::newRow("0.5") << 0.5 << 1 << 0.5;
        QTest::newRow("0.3") << 0.3 << 1 << 0.5;
        QTest::newRow("0.25") << 0.25 << 2 << 0.25;
        QTest::newRow("0.2") << 0.2 << 2 << 0.25;
        QTest::newRow("0.125") << 0.125 << 3 << 0.125;
        QTest::newRow("0.1") << 0.1 << 3 << 0.125;
        QTest::newRow("1") << 1.0 << 0 << 0.0;
        QTest::newRow("4") << 4.0 << 0 << 0.0;
        QTest::newRow("0") << 0.0 << 0 << 0.0;
        QTest::newRow("negative") << -0.5 << 0 << 0.0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0 << 0.0;
    }
    void levels()
    {
        QFETCH(double, scale);
        QFETCH(int, level);
        QFETCH(double, holderScale);
        ScaledImageHolder holder;
        QCOMPARE(holder.scale(), 0.0);
        // setScale() returns whether the level changed. A new holder is at level 0, so here that
        // is the same as reaching any other level.
        QCOMPARE(holder.setScale(scale), level != 0);
        QCOMPARE(holder.level(), level);
        QCOMPARE(holder.scale(), holderScale);
    }

    void levelChangesDropCopies()
    {
        const QImage full = noise(64, 48, QImage::Format_RGB32);
        ScaledImageHolder holder;
        QVERIFY(holder.setScale(0.5));
        // The last argument allows the copy to be made. Without it, image() hands out a copy that
        // is already stored and otherwise returns a null image.
        const QImage copy = holder.image(QStringLiteral("main"), full, true);
        QCOMPARE(copy.size(), QSize(32, 24));
        // 0.4 still belongs to level 1, so nothing changes and the stored copy has to survive.
        // Equal cache keys in the next checks show that the very same pixel data comes back, not a
        // new copy that happens to look alike.
        QVERIFY(!holder.setScale(0.4));
        // Kept, and returned whatever full image is passed now.
        QCOMPARE(holder.image(QStringLiteral("main"), QImage(), false).cacheKey(), copy.cacheKey());
        QCOMPARE(holder.image(QStringLiteral("main"), noise(8, 8, QImage::Format_RGB32), true).cacheKey(), copy.cacheKey());
        QVERIFY(holder.scaledImagePtr(QStringLiteral("main")));
        QVERIFY(!holder.scaledImagePtr(QStringLiteral("other")));
        QVERIFY(holder.image(QStringLiteral("other"), full, false).isNull());

        // 0.2 moves to level 2, which drops the level 1 copy at once, before a new one is asked
        // for. The next copy is a quarter of 64 x 48 on each side.
        QVERIFY(holder.setScale(0.2));
        QVERIFY(!holder.scaledImagePtr(QStringLiteral("main")));
        QCOMPARE(holder.image(QStringLiteral("main"), full, true).size(), QSize(16, 12));
        // Full scale is level 0, where no copy is made or stored even though the caller allows it.
        QVERIFY(holder.setScale(1.0));
        QVERIFY(holder.image(QStringLiteral("main"), full, true).isNull());
        QVERIFY(!holder.scaledImagePtr(QStringLiteral("main")));

        holder.setScale(0.5);
        holder.image(QStringLiteral("a"), full, true);
        holder.image(QStringLiteral("b"), full, true);
        holder.clear(QStringLiteral("a"));
        QVERIFY(!holder.scaledImagePtr(QStringLiteral("a")));
        QVERIFY(holder.scaledImagePtr(QStringLiteral("b")));
        // Clearing removes the copies but leaves the level alone, so later calls can make new
        // copies without another setScale().
        holder.clearAll();
        QVERIFY(!holder.scaledImagePtr(QStringLiteral("b")));
        QCOMPARE(holder.level(), 1);
    }

    void copySizes_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("copy");
        // Copy sides are rounded up: 1001 / 2 = 500.5 becomes 501. At level 10 the divisor is
        // 1024, and 1001 / 1024 still gives one pixel, never zero.
        QTest::newRow("1001x1 level 1") << QSize(1001, 1) << 0.5 << QSize(501, 1);
        QTest::newRow("1001x1 level 10") << QSize(1001, 1) << 0.0009 << QSize(1, 1);
        QTest::newRow("6000x4000 level 3") << QSize(6000, 4000) << 0.125 << QSize(750, 500);
        QTest::newRow("odd both ways level 2") << QSize(37, 23) << 0.25 << QSize(10, 6);
    }
    void copySizes()
    {
        QFETCH(QSize, full);
        QFETCH(double, scale);
        QFETCH(QSize, copy);
        QImage img(full, QImage::Format_RGB32);
        img.fill(QColor(10, 200, 30));
        ScaledImageHolder holder;
        holder.setScale(scale);
        const QImage made = holder.image(QStringLiteral("k"), img, true);
        QCOMPARE(made.size(), copy);
        // A plain colour stays that colour however the pixels are shared out.
        QCOMPARE(made.pixel(0, 0), qRgb(10, 200, 30));
        // The far corner is checked as well because an uneven side is shared out over the whole
        // copy: at 1001 to 501 each copy pixel covers about 1.998 source pixels, and wrong weights
        // at the end would show as a darker or lighter colour.
        QCOMPARE(made.pixel(copy.width() - 1, copy.height() - 1), qRgb(10, 200, 30));
    }

    // Where the sides divide evenly the copy is the plain block mean, as Qt's own
    // smooth scaling makes it (within rounding).
    void matchesQtSmoothScaling_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("factor");
        for (int factor : {2, 4, 8, 16}) {
            QTest::addRow("rgb32 /%d", factor) << int(QImage::Format_RGB32) << factor;
            QTest::addRow("premultiplied /%d", factor) << int(QImage::Format_ARGB32_Premultiplied) << factor;
        }
    }
    void matchesQtSmoothScaling()
    {
        QFETCH(int, format);
        QFETCH(int, factor);
        const QImage full = noise(512, 384, QImage::Format(format));
        // 512 and 384 are multiples of 16, so all four factors divide both sides without a
        // remainder.
        const QSize size(512 / factor, 384 / factor);
        const QImage ours = ScaledImageHolder::reduce(full, size);
        // Qt may return the scaled image in another format. Converting it back lets
        // maxChannelDifference() compare like with like.
        const QImage qt = full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(ours.format());
        QCOMPARE(ours.format(), QImage::Format(format));
        QCOMPARE(ours.size(), size);
        QVERIFY2(maxChannelDifference(ours, qt) <= 1, qPrintable(QString::number(maxChannelDifference(ours, qt))));
    }

    // Where the sides divide evenly every copy pixel is exactly the block mean, rounded
    // half up, on every row and column however the row is split into steps and tail,
    // and at any number of bands.
    void evenBlocksAreExactMeans_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("copy");
        QTest::addColumn<int>("kx");
        QTest::addColumn<int>("ky");
        const QList<QSize> copies = {QSize(1, 3), QSize(3, 2), QSize(4, 5), QSize(7, 3), QSize(53, 9)};
        const QList<QPair<int, int>> blocks = {{2, 2}, {4, 4}, {8, 8}, {16, 16}, {2, 4}, {4, 2}, {2, 1}, {6, 2},
                                                {2, 3}, {32, 32}};
        // Two formats, five copy sizes and ten block shapes give 100 rows. The copy widths 1, 3,
        // 4, 7 and 53 leave different remainders when a row is handled several pixels at a time.
        for (int format : {int(QImage::Format_RGB32), int(QImage::Format_ARGB32_Premultiplied)})
            for (QSize copy : copies)
                for (const auto &b : blocks)
                    QTest::addRow("%s %dx%d from %dx%d blocks", format == QImage::Format_RGB32 ? "rgb32" : "premultiplied",
                                  copy.width(), copy.height(), b.first, b.second)
                        << format << copy << b.first << b.second;
        // Enough pixels for eight bands.
        QTest::newRow("premultiplied 1031x515 from 2x2 blocks") << int(QImage::Format_ARGB32_Premultiplied)
                                                                << QSize(1031, 515) << 2 << 2;
        QTest::newRow("rgb32 515x257 from 4x4 blocks") << int(QImage::Format_RGB32) << QSize(515, 257) << 4 << 4;
    }
    void evenBlocksAreExactMeans()
    {
        QFETCH(int, format);
        QFETCH(QSize, copy);
        QFETCH(int, kx);
        QFETCH(int, ky);
        // Saturated pixels make the largest sums a block can have.
        QImage full = noise(copy.width() * kx, copy.height() * ky, QImage::Format(format), quint32(kx * 31 + ky));
        for (int x = 0; x < full.width(); x += 3)
            full.setPixel(x, full.height() - 1, 0xffffffff);
        QImage expected(copy, QImage::Format(format));
        // The expected picture is worked out byte by byte in whole numbers, so it has no
        // floating-point error and the comparison below can demand equality.
        const int area = kx * ky;
        for (int oy = 0; oy < copy.height(); ++oy) {
            for (int ox = 0; ox < copy.width(); ++ox) {
                int sum[4] = {0, 0, 0, 0};
                for (int y = oy * ky; y < (oy + 1) * ky; ++y)
                    for (int x = ox * kx; x < (ox + 1) * kx; ++x)
                        for (int c = 0; c < 4; ++c)
                            sum[c] += full.constScanLine(y)[x * 4 + c];
                // Rounds half up without fractions. With area 4, a sum of 10 (mean 2.5) gives (20
                // + 4) / 8 = 3, and a sum of 9 (mean 2.25) gives 22 / 8 = 2.
                for (int c = 0; c < 4; ++c)
                    expected.scanLine(oy)[ox * 4 + c] = uchar((2 * sum[c] + area) / (2 * area));
            }
        }
        // The third argument is the number of threads. Each count runs twice, so a result that
        // varies from run to run has a second chance to show.
        for (int threads : {1, 3, 8})
            for (int run = 0; run < 2; ++run)
                QCOMPARE(ScaledImageHolder::reduce(full, copy, threads), expected);
    }

    // Sides that do not divide: every copy pixel is the covered-area mean.
    void unevenSidesAreAreaMeans_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("copy");
        QTest::newRow("37x23 to 10x6") << QSize(37, 23) << QSize(10, 6);
        QTest::newRow("1001x7 to 501x4") << QSize(1001, 7) << QSize(501, 4);
        QTest::newRow("one column") << QSize(5, 9) << QSize(1, 5);
        QTest::newRow("one pixel") << QSize(13, 11) << QSize(1, 1);
    }
    void unevenSidesAreAreaMeans()
    {
        QFETCH(QSize, full);
        QFETCH(QSize, copy);
        const QImage img = noise(full.width(), full.height(), QImage::Format_ARGB32_Premultiplied, 11);
        const QImage ours = ScaledImageHolder::reduce(img, copy);
        QCOMPARE(ours.size(), copy);
        // One step of difference is allowed, since the reference works in doubles and may round a
        // value near a half the other way.
        QVERIFY(maxChannelDifference(ours, areaReference(img, copy)) <= 1);
    }

    // Other formats are read as premultiplied ARGB (or RGB32 without alpha).
    void otherFormats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("expected");
        QTest::newRow("argb32") << int(QImage::Format_ARGB32) << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("rgb888") << int(QImage::Format_RGB888) << int(QImage::Format_RGB32);
        QTest::newRow("grayscale8") << int(QImage::Format_Grayscale8) << int(QImage::Format_RGB32);
        QTest::newRow("indexed8 with alpha in the table") << int(QImage::Format_Indexed8) << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("rgba64") << int(QImage::Format_RGBA64) << int(QImage::Format_ARGB32_Premultiplied);
    }
    void otherFormats()
    {
        QFETCH(int, format);
        QFETCH(int, expected);
        const QImage img = noise(96, 70, QImage::Format(format));
        // 48 x 35 halves both sides exactly, while 31 x 23 divides neither, so even and uneven
        // reduction are both covered for each format.
        for (QSize size : {QSize(48, 35), QSize(31, 23)}) {
            const QImage ours = ScaledImageHolder::reduce(img, size);
            QCOMPARE(int(ours.format()), expected);
            // Converting first and reducing afterwards must give identical pixels, which pins down
            // the conversion that reduce() makes itself.
            const QImage viaConverted = ScaledImageHolder::reduce(img.convertToFormat(QImage::Format(expected)), size);
            QCOMPARE(ours, viaConverted);
        }
    }

    void bandsGiveTheSamePixels()
    {
        const QImage img = noise(2048, 1030, QImage::Format_ARGB32_Premultiplied, 3);
        // The sizes cover exact halving, a width that divides by 8 beside a height that does not
        // (1030 / 129 is about 7.98), and two uneven sides. Band borders therefore also fall
        // inside source rows shared by two copy rows.
        for (QSize size : {QSize(1024, 515), QSize(256, 129), QSize(700, 333)})
            QCOMPARE(ScaledImageHolder::reduce(img, size, 1), ScaledImageHolder::reduce(img, size, 8));
    }

    void refusesImpossibleSizes()
    {
        const QImage img = noise(10, 10, QImage::Format_RGB32);
        // A single side larger than the source is enough for a refusal, although the height of 5
        // would fit. An empty target and a null source give a null image too.
        QVERIFY(ScaledImageHolder::reduce(img, QSize(11, 5)).isNull());
        QVERIFY(ScaledImageHolder::reduce(img, QSize(0, 5)).isNull());
        QVERIFY(ScaledImageHolder::reduce(QImage(), QSize(1, 1)).isNull());
    }

    // Without the smooth hint the full picture is drawn and nothing is stored; with
    // it the copy is made once and drawn to the same place.
    void drawImage()
    {
        // Left 201 columns red, the rest blue: an odd width, so the copy's rounding shows.
        QImage full(401, 200, QImage::Format_RGB32);
        full.fill(Qt::blue);
        // The unnamed painter is destroyed at the end of this statement, so painting on the
        // picture is finished before it is read.
        QPainter(&full).fillRect(0, 0, 201, 200, Qt::red);
        ScaledImageHolder holder;
        holder.setScale(0.5);

        QImage fast(200, 100, QImage::Format_RGB32);
        fast.fill(Qt::white);
        QPainter painter(&fast);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        holder.drawImage(&painter, QRectF(0, 0, 200, 100), full, QRectF(0, 0, 401, 200), QStringLiteral("k"));
        QVERIFY(!holder.scaledImagePtr(QStringLiteral("k")));
        QVERIFY(!painter.testRenderHint(QPainter::SmoothPixmapTransform)); // state restored
        // The painter must be ended before begin() can open it on the next image.
        painter.end();

        QImage smooth(200, 100, QImage::Format_RGB32);
        smooth.fill(Qt::white);
        painter.begin(&smooth);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        holder.drawImage(&painter, QRectF(0, 0, 200, 100), full, QRectF(0, 0, 401, 200), QStringLiteral("k"));
        painter.end();
        QVERIFY(holder.scaledImagePtr(QStringLiteral("k")));
        QCOMPARE(holder.scaledImagePtr(QStringLiteral("k"))->size(), QSize(201, 100));
        // The colour edge lies near x = 100 in the target (201 / 401 * 200), where the smooth draw
        // may blend red and blue. The sample columns keep clear of it, so both draws must agree
        // exactly.
        for (int x : {2, 90, 110, 197}) {
            QCOMPARE(QColor(smooth.pixel(x, 50)).name(), QColor(fast.pixel(x, 50)).name());
        }
        // A source part of the right half draws blue only.
        QImage part(100, 100, QImage::Format_RGB32);
        painter.begin(&part);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Source rectangles are given in full-image coordinates even when the stored copy is
        // drawn. Column 250 of 401 lies near 125 of the copy's 201, to the right of the edge near
        // 101; taken as copy columns, 250 would lie outside the copy.
        holder.drawImage(&painter, QRectF(0, 0, 100, 100), full, QRectF(250, 0, 150, 200), QStringLiteral("k"));
        painter.end();
        QCOMPARE(part.pixel(0, 0), qRgb(0, 0, 255));
        QCOMPARE(part.pixel(99, 99), qRgb(0, 0, 255));
    }
};

// The .moc file holds moc's output for a Q_OBJECT class declared in a .cpp, so it is included
// after the class; without it the meta-object would be undefined at link time.
LV_TEST_CLASS(TstScaledImage)
#include "tst_scaledimage.moc"
