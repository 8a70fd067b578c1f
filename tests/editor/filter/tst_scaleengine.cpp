#include "LvTest.h"

#include "FilterScaleEngine.h"
#include "KernelShortcuts.h"

#include <QRandomGenerator>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Info = std::unique_ptr<FilterScaleEngine::ScaleInfo, void (*)(FilterScaleEngine::ScaleInfo *)>;

Info tables(const QImage &src, int dw, int dh)
{
    return Info(FilterScaleEngine::calcScaleInfo(src, src.width(), src.height(), dw, dh, true),
                FilterScaleEngine::freeScaleInfo);
}

// The whole target of the tables.
QImage scaled(const QImage &src, int dw, int dh)
{
    const Info info = tables(src, dw, dh);
    if (!info)
        return QImage();
    QImage out(qAbs(dw), qAbs(dh), QImage::Format_ARGB32_Premultiplied);
    out.fill(0xdeadbeefu);
    FilterScaleEngine::scale(info.get(), reinterpret_cast<unsigned *>(out.bits()), 0, 0, 0, 0, out.width(),
                             out.height(), out.width(), src.bytesPerLine() / 4, 0, out.height(), nullptr);
    return out;
}

QImage image(int w, int h, std::initializer_list<QRgb> pixels)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    auto it = pixels.begin();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb *>(img.scanLine(y))[x] = *it++;
    }
    return img;
}

QImage randomImage(int w, int h, quint32 seed, bool premultiplied = true)
{
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int a = int(rng.bounded(256u));
            const int top = premultiplied ? a + 1 : 256;
            reinterpret_cast<QRgb *>(img.scanLine(y))[x] = quint32(a) << 24 | rng.bounded(top) << 16
                                                           | rng.bounded(top) << 8 | rng.bounded(top);
        }
    }
    return img;
}

QRgb px(const QImage &img, int x, int y)
{
    return reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
}

// Each channel of a and b with integer weights over 256, shifted back.
QRgb blend(QRgb a, int wa, QRgb b, int wb, int shift)
{
    QRgb out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= ((((a >> s) & 255) * quint32(wa) + ((b >> s) & 255) * quint32(wb)) >> shift) << s;
    return out;
}

QString hex(QRgb p)
{
    return QString::number(p, 16);
}

} // namespace

class TstScaleEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameSizeCopies()
    {
        // Not premultiplied on purpose: a plain copy keeps even such pixels.
        const QImage src = randomImage(13, 9, 1, false);
        QCOMPARE(scaled(src, 13, 9), src);
    }

    void doublingTwoPixels()
    {
        const QImage src = image(2, 1, {0xff204060u, 0xffe0c0a0u});
        const Info info = tables(src, 4, 1);
        QCOMPARE(info->xup_yup, 3);
        const int starts[] = {0, 0, 0, 1};
        const int weights[] = {0, 64, 192, 0};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(info->xpoints[i], starts[i]);
            QCOMPARE(info->xapoints[i], weights[i]);
        }
        const QImage out = scaled(src, 4, 1);
        const QRgb a = px(src, 0, 0), b = px(src, 1, 0);
        QCOMPARE(hex(px(out, 0, 0)), hex(a));
        QCOMPARE(hex(px(out, 1, 0)), hex(blend(a, 192, b, 64, 8)));
        QCOMPARE(hex(px(out, 2, 0)), hex(blend(a, 64, b, 192, 8)));
        QCOMPARE(hex(px(out, 3, 0)), hex(b));
    }

    void halvingFourColumns()
    {
        const QImage src = image(4, 1, {0xff102030u, 0xfff0e0d0u, 0xff804000u, 0xff00ff80u});
        const Info info = tables(src, 2, 1);
        QCOMPARE(info->xup_yup, 2);
        QCOMPARE(info->xapoints[0], 8193 << 16 | 8193);
        QCOMPARE(info->xapoints[1], 8193 << 16 | 8193);
        const QImage out = scaled(src, 2, 1);
        QCOMPARE(hex(px(out, 0, 0)), hex(blend(px(src, 0, 0), 8193, px(src, 1, 0), 8191, 14)));
        QCOMPARE(hex(px(out, 1, 0)), hex(blend(px(src, 2, 0), 8193, px(src, 3, 0), 8191, 14)));
    }

    // Every path packs: colours never exceed the alpha, so transparent stays
    // transparent even over damaged (not premultiplied) pixels; only a plain copy
    // of a source pixel keeps it as it is.
    void packingLimitsColourToAlpha_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("both reducing") << QSize(7, 5);
        QTest::newRow("width enlarging") << QSize(41, 5);
        QTest::newRow("height enlarging") << QSize(7, 30);
        QTest::newRow("both enlarging") << QSize(41, 30);
    }
    void packingLimitsColourToAlpha()
    {
        QFETCH(QSize, size);
        QImage src = randomImage(19, 17, 3, false);
        for (int y = 4; y < 13; ++y) {
            for (int x = 4; x < 15; ++x)
                reinterpret_cast<QRgb *>(src.scanLine(y))[x] = 0;
        }
        const QImage out = scaled(src, size.width(), size.height());
        QSet<QRgb> sourcePixels;
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x)
                sourcePixels.insert(px(src, x, y));
        }
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = px(out, x, y);
                QVERIFY2(sourcePixels.contains(p) || (qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p)),
                         qPrintable(QString("(%1, %2) %3").arg(x).arg(y).arg(hex(p))));
            }
        }
        // The middle of the transparent block stays transparent.
        QCOMPARE(px(out, out.width() / 2, out.height() / 2), 0u);
    }

    void mirroredAxis()
    {
        const QImage src = randomImage(9, 4, 4);
        QCOMPARE(scaled(src, -9, 4), src.mirrored(true, false));
        QCOMPARE(scaled(src, 9, -4), src.mirrored(false, true));
        // Reduced and mirrored: the reduction's columns in reverse order.
        QCOMPARE(scaled(src, -3, 4), scaled(src, 3, 4).mirrored(true, false));
    }

    // Positions are kept in 64 bits: a panorama 40000 pixels wide reduces to a
    // plain box average of 400 columns per target column (to within the weights'
    // rounding).
    void wideSourceReduces()
    {
        QImage src(40000, 8, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator rng(40);
        for (int y = 0; y < 8; ++y) {
            auto *line = reinterpret_cast<QRgb *>(src.scanLine(y));
            for (int x = 0; x < 40000; ++x) {
                const int v = (x / 400) * 2 + int(rng.bounded(40u));
                line[x] = 0xff000000u | quint32(v) << 16 | quint32(x % 256) << 8 | quint32(y * 30);
            }
        }
        const QImage out = scaled(src, 100, 8);
        QVERIFY(!out.isNull());
        for (int y = 0; y < 8; ++y) {
            for (int i = 0; i < 100; ++i) {
                qint64 sum[3] = {0, 0, 0};
                for (int x = i * 400; x < (i + 1) * 400; ++x) {
                    const QRgb p = px(src, x, y);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
                const QRgb p = px(out, i, y);
                QVERIFY2(qAbs(qRed(p) - sum[0] / 400.0) <= 2.0 && qAbs(qGreen(p) - sum[1] / 400.0) <= 2.0
                             && qAbs(qBlue(p) - sum[2] / 400.0) <= 1.0 && qAlpha(p) >= 254,
                         qPrintable(QString("(%1, %2) %3").arg(i).arg(y).arg(hex(p))));
            }
        }
    }

    // No reading outside the source, whatever the sizes: a uniform source between
    // rows of another colour reduces and enlarges to itself.
    void staysInsideTheSource()
    {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            for (int s = 1; s <= 48; ++s) {
                const int w = horizontal ? s : 3;
                const int h = horizontal ? 3 : s;
                std::vector<QRgb> buffer(size_t(w) * (h + 2), 0xffff0000u);
                std::fill(buffer.begin() + w, buffer.end() - w, 0xff0000ffu);
                const QImage src(reinterpret_cast<const uchar *>(buffer.data() + w), w, h, w * 4,
                                 QImage::Format_ARGB32_Premultiplied);
                for (int n = 1; n <= 48; ++n) {
                    const QImage out = horizontal ? scaled(src, n, 3) : scaled(src, 3, n);
                    for (int y = 0; y < out.height(); ++y) {
                        for (int x = 0; x < out.width(); ++x) {
                            if (px(out, x, y) != 0xff0000ffu)
                                QFAIL(qPrintable(QString("%1 -> %2 (%3): %4 at %5, %6")
                                                     .arg(s).arg(n).arg(horizontal).arg(hex(px(out, x, y))).arg(x).arg(y)));
                        }
                    }
                }
            }
        }
    }

    // A block of the target written at an offset equals that block of the whole.
    void blockAtOffset()
    {
        const QImage src = randomImage(50, 40, 8);
        const QImage whole = scaled(src, 23, 31);
        const Info info = tables(src, 23, 31);
        QImage block(12, 14, QImage::Format_ARGB32_Premultiplied);
        block.fill(0);
        // Target columns 5 .. 14, rows 9 .. 20 to (2, 3) of the block.
        FilterScaleEngine::scale(info.get(), reinterpret_cast<unsigned *>(block.bits()), 5, 9, 2, 3, 10, 12, 12,
                                 50, 0, 11, nullptr);
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 10; ++x)
                QCOMPARE(hex(px(block, x + 2, y + 3)), hex(px(whole, x + 5, y + 9)));
        }
        QCOMPARE(px(block, 0, 0), 0u);
    }

    // Rows handed out in runs, in any order, give the whole target's pixels, on
    // every path; rows never handed out stay as they were.
    void runsOfRowsGiveTheWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("both reducing") << QSize(17, 13);
        QTest::newRow("halving") << QSize(20, 15);
        QTest::newRow("width enlarging") << QSize(61, 13);
        QTest::newRow("height enlarging") << QSize(17, 47);
        QTest::newRow("both enlarging") << QSize(61, 47);
    }
    void runsOfRowsGiveTheWhole()
    {
        QFETCH(QSize, size);
        const QImage src = randomImage(40, 30, 12);
        const QImage whole = scaled(src, size.width(), size.height());
        const Info info = tables(src, size.width(), size.height());
        QImage runs(size, QImage::Format_ARGB32_Premultiplied);
        runs.fill(0xdeadbeefu);
        // Runs of three from the bottom up, the first row left out.
        int next = size.height();
        FilterScaleEngine::scaleRuns(
            info.get(), reinterpret_cast<unsigned *>(runs.bits()), size.width(), size.width(), src.width(),
            [&next](int &from, int &to) {
                if (next <= 1)
                    return false;
                to = next;
                from = qMax(1, next - 3);
                next = from;
                return true;
            },
            nullptr);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(hex(px(runs, x, y)), y == 0 ? hex(0xdeadbeefu) : hex(px(whole, x, y)));
        }
    }

    // The AVX2 loops of the reducing axis give the portable loops' pixels: both
    // axes reducing and width reducing with height enlarging, columns of odd and
    // even tap counts, odd target widths, a mirrored axis and a block at an offset;
    // exact halvings (eight columns at a time) also of colours above their alpha.
    void reducingShortcutsMatchThePortableLoops()
    {
        if (!KernelShortcuts::avx2())
            QSKIP("no AVX2 shortcuts here");
        const QList<QPair<QSize, QSize>> cases = {
            {{37, 29}, {12, 9}},  {{37, 29}, {5, 3}},   {{100, 40}, {33, 17}}, {{23, 19}, {11, 7}},
            {{64, 48}, {32, 24}}, {{37, 9}, {12, 23}},  {{101, 5}, {7, 40}},   {{8, 8}, {3, 30}},
            {{37, 29}, {-12, 9}}, {{37, 29}, {13, -5}}, {{3, 3}, {2, 2}},      {{4000, 3}, {9, 2}},
            {{40, 30}, {30, 22}}, {{61, 9}, {45, 40}},  {{96, 20}, {48, 10}},  {{203, 7}, {101, 5}},
            {{78, 14}, {39, 7}},  {{34, 6}, {17, 3}},   {{78, 14}, {-39, 7}},  {{80, 13}, {40, 6}},
        };
        const QList<QPair<QSize, QSize>> unpremultiplied = {{{78, 14}, {39, 7}}, {{64, 18}, {32, 9}}};
        quint32 seed = 60;
        for (int i = 0; i < cases.size() + unpremultiplied.size(); ++i) {
            const bool premultiplied = i < cases.size();
            const auto &c = premultiplied ? cases[i] : unpremultiplied[i - cases.size()];
            const QImage src = randomImage(c.first.width(), c.first.height(), seed++, premultiplied);
            const QImage fast = scaled(src, c.second.width(), c.second.height());
            KernelShortcuts::setAvx2(false);
            const QImage portable = scaled(src, c.second.width(), c.second.height());
            KernelShortcuts::setAvx2(true);
            QVERIFY(!fast.isNull());
            QVERIFY2(fast == portable, qPrintable(QString("%1x%2 to %3x%4").arg(c.first.width()).arg(c.first.height())
                                                       .arg(c.second.width()).arg(c.second.height())));
        }
        // A block at an offset (odd first column) equals that block of the whole,
        // also of a halving.
        for (const QSize &target : {QSize(31, 13), QSize(45, 20)}) {
            const QImage src = randomImage(90, 40, 9);
            const QImage whole = scaled(src, target.width(), target.height());
            const Info info = tables(src, target.width(), target.height());
            QImage block(12, 14, QImage::Format_ARGB32_Premultiplied);
            block.fill(0);
            FilterScaleEngine::scale(info.get(), reinterpret_cast<unsigned *>(block.bits()), 5, 2, 1, 1, 11, 12, 12, 90,
                                     0, 11, nullptr);
            for (int y = 0; y < 11; ++y) {
                for (int x = 0; x < 11; ++x)
                    QCOMPARE(hex(px(block, x + 1, y + 1)), hex(px(whole, x + 5, y + 2)));
            }
        }
    }

    // A thread keeps no column tables of one scaling for the next: scalings of
    // different sizes one after the other on this thread give what each gives on
    // a thread that has scaled nothing before, on the portable and AVX2 loops.
    void eachScalingBuildsItsOwnColumns()
    {
        const QList<QPair<QSize, QSize>> cases = {
            {{40, 30}, {17, 13}}, {{90, 20}, {45, 10}}, {{37, 29}, {12, 9}}, {{100, 40}, {33, 17}},
            {{61, 9}, {45, 40}},  {{40, 30}, {17, 13}}, {{23, 19}, {11, 7}}, {{64, 48}, {32, 24}},
        };
        const bool avx2 = KernelShortcuts::avx2();
        for (const bool shortcuts : {false, true}) {
            if (shortcuts && !avx2)
                continue;
            KernelShortcuts::setAvx2(shortcuts);
            // The whole sequence on one new thread, so that what a scaling finds
            // left on its thread is what the scalings before it left.
            QList<QImage> sources, heres;
            quint32 seed = 80;
            for (const auto &c : cases)
                sources.append(randomImage(c.first.width(), c.first.height(), seed++));
            std::thread([&] {
                for (int i = 0; i < cases.size(); ++i)
                    heres.append(scaled(sources[i], cases[i].second.width(), cases[i].second.height()));
            }).join();
            for (int i = 0; i < cases.size(); ++i) {
                const auto &c = cases[i];
                const QImage &src = sources[i];
                const QImage &here = heres[i];
                QImage fresh;
                std::thread([&] { fresh = scaled(src, c.second.width(), c.second.height()); }).join();
                QVERIFY(!fresh.isNull());
                QVERIFY2(here == fresh, qPrintable(QString("%1x%2 to %3x%4%5")
                                                       .arg(c.first.width())
                                                       .arg(c.first.height())
                                                       .arg(c.second.width())
                                                       .arg(c.second.height())
                                                       .arg(shortcuts ? ", AVX2" : "")));
            }
        }
        KernelShortcuts::setAvx2(avx2);
    }

    void refusals()
    {
        const QImage src = randomImage(4, 4, 9);
        QVERIFY(!FilterScaleEngine::calcScaleInfo(QImage(), 4, 4, 2, 2, true));
        QVERIFY(!FilterScaleEngine::calcScaleInfo(src, 0, 4, 2, 2, true));
        QVERIFY(!FilterScaleEngine::calcScaleInfo(src, 4, 4, 0, 2, true));
        FilterScaleEngine::freeScaleInfo(nullptr);
        // Without weights the scaler writes nothing.
        Info starts(FilterScaleEngine::calcScaleInfo(src, 4, 4, 2, 2, false), FilterScaleEngine::freeScaleInfo);
        QVERIFY(starts && starts->xpoints && !starts->xapoints);
        QImage out(2, 2, QImage::Format_ARGB32_Premultiplied);
        out.fill(7);
        FilterScaleEngine::scale(starts.get(), reinterpret_cast<unsigned *>(out.bits()), 0, 0, 0, 0, 2, 2, 2, 4, 0, 2,
                                 nullptr);
        QCOMPARE(px(out, 1, 1), 7u);
    }

    void resizedImageInfo()
    {
        QCOMPARE(FilterScaleEngine::GetResizedImageInfo(4000, 3000, 1000, 1000).size(), QSize(1000, 750));
        QCOMPARE(FilterScaleEngine::GetResizedImageInfo(100, 100, 400, 200).size(), QSize(100, 100));
        FilterScaleEngine::SetMaximumUpscale(300);
        QCOMPARE(FilterScaleEngine::GetResizedImageInfo(100, 100, 400, 200).size(), QSize(200, 200));
        QCOMPARE(FilterScaleEngine::GetResizedImageInfo(100, 100, 1000, 1000).size(), QSize(300, 300));
        // Only smaller than the request in both directions enlarges.
        QCOMPARE(FilterScaleEngine::GetResizedImageInfo(100, 100, 400, 100).size(), QSize(100, 100));
        FilterScaleEngine::SetMaximumUpscale(100);
        QCOMPARE(FilterScaleEngine::GetResizedImageInfo(300, 200, 150, 150).size(), QSize(150, 100));
        QVERIFY(FilterScaleEngine::GetResizedImageInfo(0, 100, 10, 10).isNull());
        QVERIFY(FilterScaleEngine::GetResizedImageInfo(100, 100, 0, 10).isNull());
    }

    // The gamma-correct resizer: enlarging filters across both source columns and
    // rows; reducing averages in linear light.
    void gammaResizer()
    {
        const QImage src = image(2, 2, {0xff000000u, 0xffff0000u, 0xff00ff00u, 0xff0000ffu});
        QImage up(4, 4, QImage::Format_ARGB32_Premultiplied);
        up.fill(0);
        QImage source = src;
        FilterScaleEngine::ResizeImage(const_cast<uchar *>(source.constBits()), source, up.bits(), up);
        const QRgb inner = px(up, 1, 1);
        QVERIFY2(qRed(inner) > 0 && qGreen(inner) > 0 && qBlue(inner) > 0, qPrintable(hex(inner)));
        QCOMPARE(qAlpha(inner), 255);
        // Near each corner the corner's colour dominates.
        QVERIFY(qRed(px(up, 3, 0)) > 200 && qGreen(px(up, 0, 3)) > 200 && qBlue(px(up, 3, 3)) > 200);
        QVERIFY(qRed(px(up, 0, 0)) < 50 && qGreen(px(up, 0, 0)) < 50 && qBlue(px(up, 0, 0)) < 50);

        // Black and white halves reduce to the linear-light middle, brighter than
        // the byte average 127.
        QImage halves(4, 2, QImage::Format_ARGB32_Premultiplied);
        halves.fill(0xff000000u);
        for (int y = 0; y < 2; ++y) {
            reinterpret_cast<QRgb *>(halves.scanLine(y))[1] = 0xffffffffu;
            reinterpret_cast<QRgb *>(halves.scanLine(y))[3] = 0xffffffffu;
        }
        QImage down(2, 1, QImage::Format_ARGB32_Premultiplied);
        FilterScaleEngine::ResizeImage(const_cast<uchar *>(halves.constBits()), halves, down.bits(), down);
        for (int x = 0; x < 2; ++x) {
            const QRgb p = px(down, x, 0);
            QVERIFY2(qRed(p) >= 185 && qRed(p) <= 187 && qRed(p) == qBlue(p) && qAlpha(p) == 255, qPrintable(hex(p)));
        }
        const FilterScaleEngine::GammaTables g = FilterScaleEngine::gammaTables();
        QCOMPARE(g.fromLinear[0], uchar(0));
        QCOMPARE(g.fromLinear[200000], uchar(255));
        QCOMPARE(g.fromLinear[249999], uchar(255));
        QCOMPARE(g.toLinear[255], 1.0f);
        QCOMPARE(FilterScaleEngine::CResizeImage::CalculateRowSize(3, 3), 12);
    }
};

LV_TEST_CLASS(TstScaleEngine)
#include "tst_scaleengine.moc"
