#include "LvTest.h"

#include "AddressSpaceLimit.h"

#include "FilterImagePool.h"
#include "ImageUtil.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kPoolMiB = qint64(1) << 20;

// Small bounds so that the cases stay small: buffers from 1 MiB, kept for a minute
// unless a case says otherwise.
FilterImagePool::Limits poolLimits(int maxFree = 2, qint64 maxFreeBytes = 64 * kPoolMiB, int idleMs = 60000)
{
    FilterImagePool::Limits limits;
    limits.minBytes = kPoolMiB;
    limits.maxFree = maxFree;
    limits.maxFreeBytes = maxFreeBytes;
    limits.idleMs = idleMs;
    return limits;
}

// An ARGB32 image of that many bytes (a multiple of 4 KiB): rows of 1024 pixels.
QImage poolImageOfBytes(FilterImagePool &pool, qint64 bytes)
{
    return pool.image(1024, int(bytes / 4096), QImage::Format_ARGB32_Premultiplied);
}

// Marks an image's first and last pixel with stamp.
void stampPoolImage(QImage &image, quint32 stamp)
{
    reinterpret_cast<quint32 *>(image.scanLine(0))[0] = stamp;
    reinterpret_cast<quint32 *>(image.scanLine(image.height() - 1))[image.width() - 1] = ~stamp;
}

bool hasPoolStamp(const QImage &image, quint32 stamp)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(0))[0] == stamp
           && reinterpret_cast<const quint32 *>(image.constScanLine(image.height() - 1))[image.width() - 1] == ~stamp;
}

} // namespace

class TstFilterImagePool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fresh and recycled images have the row layout of QImage's own and can be
    // written to their last byte; a recycled buffer serves any shape of its byte
    // size. Empty sizes and invalid formats give null images.
    void imagesHaveQtsLayout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QSize>("secondSize");
        QTest::addColumn<QImage::Format>("secondFormat");
        const auto argb = QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("small, heap") << QSize(3, 2) << QImage::Format_Grayscale8 << QSize(7, 5) << argb;
        QTest::newRow("argb, turned") << QSize(1024, 512) << argb << QSize(512, 1024) << QImage::Format_ARGB32;
        QTest::newRow("argb to grey of the same bytes")
            << QSize(1024, 1024) << argb << QSize(2048, 2048) << QImage::Format_Grayscale8;
        QTest::newRow("rgb888, padded rows") << QSize(1001, 700) << QImage::Format_RGB888 << QSize(1001, 700)
                                             << QImage::Format_RGB888;
        QTest::newRow("alpha8, padded rows") << QSize(2047, 1031) << QImage::Format_Alpha8 << QSize(2047, 1031)
                                             << QImage::Format_Alpha8;
        QTest::newRow("empty") << QSize(0, 5) << argb << QSize(5, 0) << argb;
        QTest::newRow("invalid format") << QSize(1024, 1024) << QImage::Format_Invalid << QSize(4, 4)
                                        << QImage::Format_Invalid;
    }

    void imagesHaveQtsLayout()
    {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(QSize, secondSize);
        QFETCH(QImage::Format, secondFormat);
        FilterImagePool pool(poolLimits());
        for (int round = 0; round < 2; ++round) {
            const QSize s = round == 0 ? size : secondSize;
            const QImage::Format f = round == 0 ? format : secondFormat;
            const QImage plain(s, f);
            QImage image = pool.image(s.width(), s.height(), f);
            QCOMPARE(image.isNull(), plain.isNull());
            if (plain.isNull())
                continue;
            QCOMPARE(image.size(), s);
            QCOMPARE(image.format(), f);
            QCOMPARE(image.bytesPerLine(), plain.bytesPerLine());
            QCOMPARE(image.sizeInBytes(), plain.sizeInBytes());
            image.fill(0);
            image.scanLine(s.height() - 1)[image.bytesPerLine() - 1] = 0x5a;
            QCOMPARE(image.constScanLine(s.height() - 1)[image.bytesPerLine() - 1], uchar(0x5a));
        }
    }

    // The buffer comes back only when the last image sharing it goes, and the next
    // image of its byte size is made on it; until then a new one is made.
    void bufferReusedAfterTheLastReference()
    {
        FilterImagePool pool(poolLimits());
        QImage first = poolImageOfBytes(pool, 4 * kPoolMiB);
        const uchar *bits = first.constBits();
        QImage copy = first;
        first = QImage();
        QCOMPARE(pool.freeCount(), 0);
        QImage meanwhile = poolImageOfBytes(pool, 4 * kPoolMiB);
        QVERIFY(meanwhile.constBits() != bits);
        copy = QImage();
        QCOMPARE(pool.freeCount(), 1);
        QCOMPARE(pool.freeBytes(), 4 * kPoolMiB);
        // Another size does not take it.
        const QImage other = poolImageOfBytes(pool, 2 * kPoolMiB);
        QCOMPARE(pool.freeCount(), 1);
        const QImage again = pool.image(2048, 512, QImage::Format_RGB32);
        QCOMPARE(again.constBits(), bits);
        QCOMPARE(pool.freeCount(), 0);
        QCOMPARE(pool.freeBytes(), qint64(0));
    }

    // Writing either of two images that share a pooled buffer detaches the one
    // written; the other keeps the buffer and its pixels, and gives it back when it goes.
    void sharedImagesDetach_data()
    {
        QTest::addColumn<bool>("writeCopy");
        QTest::newRow("copy written") << true;
        QTest::newRow("original written") << false;
    }

    void sharedImagesDetach()
    {
        QFETCH(bool, writeCopy);
        FilterImagePool pool(poolLimits());
        QImage original = poolImageOfBytes(pool, 4 * kPoolMiB);
        original.fill(0xff112233u);
        const uchar *bits = original.constBits();
        QImage copy = original;
        QImage &written = writeCopy ? copy : original;
        QImage &kept = writeCopy ? original : copy;
        written.setPixel(0, 0, 0xff445566u);
        written.setPixel(1023, 1023, 0xff778899u);
        QCOMPARE(kept.constBits(), bits);
        QVERIFY(written.constBits() != bits);
        QCOMPARE(kept.pixel(0, 0), 0xff112233u);
        QCOMPARE(kept.pixel(1023, 1023), 0xff112233u);
        QCOMPARE(written.pixel(0, 0), 0xff445566u);
        QCOMPARE(written.pixel(1, 0), 0xff112233u);
        written = QImage();
        QCOMPARE(pool.freeCount(), 0);
        kept = QImage();
        QCOMPARE(pool.freeCount(), 1);
        QCOMPARE(poolImageOfBytes(pool, 4 * kPoolMiB).constBits(), bits);
    }

    // Images of the given sizes (MiB; fractions below the 1 MiB minimum) are made,
    // then dropped in order: the pool keeps the newest that fit its count and byte
    // bounds, and the next images of the kept sizes reuse exactly those buffers.
    void boundsKeepTheNewest_data()
    {
        QTest::addColumn<int>("maxFree");
        QTest::addColumn<qint64>("maxFreeBytes");
        QTest::addColumn<QList<qreal>>("mebibytes");
        QTest::addColumn<QList<int>>("kept");
        const qint64 big = 64 * kPoolMiB;
        QTest::newRow("count: two of three") << 2 << big << QList<qreal>{4, 4, 4} << QList<int>{1, 2};
        QTest::newRow("count: one, the last") << 1 << big << QList<qreal>{8, 2} << QList<int>{1};
        QTest::newRow("bytes: oldest dropped") << 4 << 9 * kPoolMiB << QList<qreal>{8, 2} << QList<int>{1};
        QTest::newRow("bytes: all fit") << 4 << 10 * kPoolMiB << QList<qreal>{8, 2} << QList<int>{0, 1};
        QTest::newRow("bytes: two of three") << 4 << 10 * kPoolMiB << QList<qreal>{4, 4, 4} << QList<int>{1, 2};
        QTest::newRow("too large alone") << 2 << 10 * kPoolMiB << QList<qreal>{12, 4} << QList<int>{1};
        QTest::newRow("small ones not kept") << 2 << big << QList<qreal>{0.5, 0.75} << QList<int>{};
        QTest::newRow("nothing kept") << 0 << big << QList<qreal>{4} << QList<int>{};
    }

    void boundsKeepTheNewest()
    {
        QFETCH(int, maxFree);
        QFETCH(qint64, maxFreeBytes);
        QFETCH(QList<qreal>, mebibytes);
        QFETCH(QList<int>, kept);
        FilterImagePool pool(poolLimits(maxFree, maxFreeBytes));
        QList<QImage> images;
        QList<const uchar *> bits;
        for (qreal m : mebibytes) {
            images << poolImageOfBytes(pool, qint64(m * kPoolMiB));
            QVERIFY(!images.last().isNull());
            bits << images.last().constBits();
        }
        qint64 keptBytes = 0;
        for (int i : kept)
            keptBytes += qint64(mebibytes[i] * kPoolMiB);
        for (QImage &image : images)
            image = QImage();
        QCOMPARE(pool.freeCount(), kept.size());
        QCOMPARE(pool.freeBytes(), keptBytes);
        QList<QImage> again;
        QSet<const uchar *> expected;
        QSet<const uchar *> reused;
        for (int i : kept) {
            again << poolImageOfBytes(pool, qint64(mebibytes[i] * kPoolMiB));
            expected << bits[i];
            reused << again.last().constBits();
        }
        QCOMPARE(reused, expected);
        QCOMPARE(pool.freeCount(), 0);
    }

    // A buffer made ready ahead serves the next image of its byte size, in any shape,
    // even one asked for before it is ready: that image waits for it instead of
    // taking a second buffer, so one buffer is free once the image goes. A second
    // prepare of the size meanwhile adds nothing. (Buffers above 32 MiB, which the
    // heap maps alone and unmaps when freed: smaller ones would stay in the heap and
    // serve the allocation the memory-short case below needs to fail.)
    void preparedBufferServesTheNextImage_data()
    {
        QTest::addColumn<QSize>("prepared");
        QTest::addColumn<QSize>("taken");
        QTest::newRow("same shape") << QSize(2048, 4608) << QSize(2048, 4608);
        QTest::newRow("turned") << QSize(2048, 4608) << QSize(4608, 2048);
        QTest::newRow("wide") << QSize(9216, 1024) << QSize(3072, 3072);
    }
    void preparedBufferServesTheNextImage()
    {
        QFETCH(QSize, prepared);
        QFETCH(QSize, taken);
        const auto argb = QImage::Format_ARGB32_Premultiplied;
        // Room for two buffers, had a second been made.
        FilterImagePool pool(poolLimits(2, 128 * kPoolMiB));
        pool.prepare(prepared.width(), prepared.height(), argb);
        pool.prepare(prepared.width(), prepared.height(), argb);
        QImage image = pool.image(taken.width(), taken.height(), argb);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), taken);
        QCOMPARE(image.bytesPerLine(), taken.width() * 4);
        QCOMPARE(pool.freeCount(), 0);
        image.fill(0xff102030u);
        image.setPixel(taken.width() - 1, taken.height() - 1, 0xff405060u);
        QCOMPARE(image.pixel(taken.width() - 1, taken.height() - 1), 0xff405060u);
        const uchar *bits = image.constBits();
        image = QImage();
        // Long enough for a second buffer, had one been made, to have come back.
        QTest::qWait(200);
        QCOMPARE(pool.freeCount(), 1);
        QCOMPARE(pool.freeBytes(), qint64(prepared.width()) * prepared.height() * 4);
        QCOMPARE(pool.image(taken.width(), taken.height(), argb).constBits(), bits);
    }

    // A buffer asked for ahead after a release until the next request is a request
    // too: the pool keeps it for the image to come instead of giving it back.
    void aPrepareAfterAReleaseIsKept()
    {
        const auto argb = QImage::Format_ARGB32_Premultiplied;
        FilterImagePool pool(poolLimits(2, 128 * kPoolMiB));
        QCOMPARE(pool.releaseUntilNextRequest(), qint64(0));
        pool.prepare(2048, 4608, argb);
        QVERIFY(LvTest::waitFor([&] { return pool.freeCount() == 1; }, 5000));
        QCOMPARE(pool.freeBytes(), qint64(2048) * 4608 * 4);
    }

    // Nothing is made ready where the image would not come from the pool or could
    // not be kept, nor a second buffer of a size already free; a ready buffer that
    // nobody takes goes back to the system after the idle time.
    void prepareKeepsTheBounds_data()
    {
        QTest::addColumn<int>("maxFree");
        QTest::addColumn<qint64>("maxFreeBytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alreadyFree");
        QTest::addColumn<int>("ready");
        const qint64 big = 128 * kPoolMiB; // room for two buffers
        QTest::newRow("made ready") << 2 << big << QSize(2048, 4608) << false << 1;
        QTest::newRow("below the smallest pooled") << 2 << big << QSize(256, 512) << false << 0;
        QTest::newRow("beyond the free bytes") << 2 << 32 * kPoolMiB << QSize(2048, 4608) << false << 0;
        QTest::newRow("nothing kept") << 0 << big << QSize(2048, 4608) << false << 0;
        QTest::newRow("empty") << 2 << big << QSize(0, 4608) << false << 0;
        QTest::newRow("one of its size free") << 2 << big << QSize(2048, 4608) << true << 1;
    }
    void prepareKeepsTheBounds()
    {
        QFETCH(int, maxFree);
        QFETCH(qint64, maxFreeBytes);
        QFETCH(QSize, size);
        QFETCH(bool, alreadyFree);
        QFETCH(int, ready);
        const auto argb = QImage::Format_ARGB32_Premultiplied;
        FilterImagePool pool(poolLimits(maxFree, maxFreeBytes, 500));
        if (alreadyFree)
            pool.image(size.width(), size.height(), argb);
        QCOMPARE(pool.freeCount(), alreadyFree ? 1 : 0);
        pool.prepare(size.width(), size.height(), argb);
        QTest::qWait(200);
        QCOMPARE(pool.freeCount(), ready);
        QTRY_COMPARE_WITH_TIMEOUT(pool.freeCount(), 0, 10000);
    }

    // Free buffers go back to the system after the idle time; the pool keeps
    // serving and keeping buffers afterwards.
    void idleBuffersReleased()
    {
        FilterImagePool pool(poolLimits(2, 64 * kPoolMiB, 100));
        for (int round = 0; round < 2; ++round) {
            QImage a = poolImageOfBytes(pool, 4 * kPoolMiB);
            QImage b = poolImageOfBytes(pool, 2 * kPoolMiB);
            a = QImage();
            b = QImage();
            QTRY_COMPARE_WITH_TIMEOUT(pool.freeCount(), 0, 10000);
            QCOMPARE(pool.freeBytes(), qint64(0));
        }
    }

    // Released on demand: every free buffer goes, images in use stay.
    void freeBuffersReleasedOnDemand()
    {
        FilterImagePool pool(poolLimits());
        QImage kept = poolImageOfBytes(pool, 2 * kPoolMiB);
        kept.fill(0xff102030u);
        QImage a = poolImageOfBytes(pool, 4 * kPoolMiB);
        QImage b = poolImageOfBytes(pool, 3 * kPoolMiB);
        a = QImage();
        b = QImage();
        QCOMPARE(pool.releaseFree(), 7 * kPoolMiB);
        QCOMPARE(pool.freeCount(), 0);
        QCOMPARE(pool.freeBytes(), qint64(0));
        QCOMPARE(pool.releaseFree(), qint64(0));
        QCOMPARE(kept.pixel(1023, 511), 0xff102030u);
        kept = QImage();
        QCOMPARE(pool.freeBytes(), 2 * kPoolMiB);
    }

    // After a release until the next request, buffers that come back go at once;
    // the next request for a buffer makes the pool keep them again.
    void buffersBackAfterAReleaseGoUntilTheNextRequest()
    {
        FilterImagePool pool(poolLimits());
        QImage a = poolImageOfBytes(pool, 2 * kPoolMiB);
        QImage b = poolImageOfBytes(pool, 3 * kPoolMiB);
        QImage spare = poolImageOfBytes(pool, 4 * kPoolMiB);
        spare = QImage();
        QCOMPARE(pool.releaseUntilNextRequest(), 4 * kPoolMiB);
        a = QImage();
        QCOMPARE(pool.freeCount(), 0);
        QImage c = poolImageOfBytes(pool, 2 * kPoolMiB);
        b = QImage();
        QCOMPARE(pool.freeCount(), 1);
        QCOMPARE(pool.freeBytes(), 3 * kPoolMiB);
        c = QImage();
        QCOMPARE(pool.freeBytes(), 5 * kPoolMiB);
    }

    // Many threads take, write and drop images at once, some dropped on another
    // thread than the one that took them, with the idle release racing them: no
    // two live images share a buffer and the bounds hold.
    void manyThreadsTakeAndDrop()
    {
        FilterImagePool pool(poolLimits(2, 64 * kPoolMiB, 2));
        constexpr int kThreads = 8;
        constexpr int kRounds = 200;
        std::atomic<int> faults{0};
        std::mutex handedMutex;
        QList<QPair<QImage, quint32>> handed; // dropped by whichever thread comes next
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                QList<QPair<QImage, quint32>> held;
                for (int i = 0; i < kRounds; ++i) {
                    const quint32 stamp = quint32(t) << 16 | quint32(i);
                    QImage image = poolImageOfBytes(pool, ((i + t) % 2 + 1) * kPoolMiB);
                    if (image.isNull()) {
                        ++faults;
                        continue;
                    }
                    stampPoolImage(image, stamp);
                    QPair<QImage, quint32> taken{image, stamp};
                    if (i % 5 == 0) {
                        std::lock_guard<std::mutex> lock(handedMutex);
                        handed.append(taken);
                    } else {
                        held.append(taken);
                    }
                    image = QImage();
                    taken.first = QImage();
                    if (held.size() > 3) {
                        if (!hasPoolStamp(held.first().first, held.first().second))
                            ++faults;
                        held.removeFirst();
                    }
                    QPair<QImage, quint32> other;
                    {
                        std::lock_guard<std::mutex> lock(handedMutex);
                        if (handed.size() > 2)
                            other = handed.takeFirst();
                    }
                    if (!other.first.isNull() && !hasPoolStamp(other.first, other.second))
                        ++faults;
                }
                for (const auto &h : held) {
                    if (!hasPoolStamp(h.first, h.second))
                        ++faults;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (const auto &h : handed)
            QVERIFY(hasPoolStamp(h.first, h.second));
        handed.clear();
        QCOMPARE(faults.load(), 0);
        QVERIFY(pool.freeCount() <= 2);
        QVERIFY(pool.freeBytes() <= 4 * kPoolMiB);
    }

    // When a new buffer cannot be had, the free ones of other sizes are given up
    // for it; with nothing to give up the image is null.
    void freeBuffersGivenUpWhenMemoryIsShort()
    {
        FilterImagePool pool(poolLimits(2, 256 * kPoolMiB));
        QImage a = poolImageOfBytes(pool, 48 * kPoolMiB);
        QImage b = poolImageOfBytes(pool, 48 * kPoolMiB);
        a.fill(0);
        b.fill(0);
        a = QImage();
        b = QImage();
        QCOMPARE(pool.freeCount(), 2);
        LvTest::AddressSpaceLimit limit(32 * kPoolMiB);
        QVERIFY(limit.isSet());
        QImage large = poolImageOfBytes(pool, 64 * kPoolMiB);
        QVERIFY(!large.isNull());
        QCOMPARE(pool.freeCount(), 0);
        large.fill(0xff000000u);
        QImage more = poolImageOfBytes(pool, 80 * kPoolMiB);
        QVERIFY(more.isNull());
    }

    // An image outlives its pool: its buffer is freed when it goes.
    void imageOutlivesThePool()
    {
        QImage image;
        {
            FilterImagePool pool(poolLimits());
            image = poolImageOfBytes(pool, 4 * kPoolMiB);
            QImage dropped = poolImageOfBytes(pool, 4 * kPoolMiB);
            dropped = QImage();
            QCOMPARE(pool.freeCount(), 1);
        }
        image.fill(0xff010203u);
        QCOMPARE(image.pixel(1023, 1023), 0xff010203u);
        image = QImage();
    }

    // The workers' new result images come from the shared pool: a dropped 24 MP
    // result serves the next one of its byte size; small ones stay on the heap.
    void workerResultsRecycle()
    {
        QImage result = ImageUtil::newImage(QSize(6000, 4000), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!result.isNull());
        const uchar *bits = result.constBits();
        result = QImage();
        const QImage next = ImageUtil::newImage(QSize(4000, 6000), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(next.constBits(), bits);
        const int before = FilterImagePool::shared().freeCount();
        QImage small = ImageUtil::newImage(QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!small.isNull());
        small = QImage();
        QCOMPARE(FilterImagePool::shared().freeCount(), before);
    }
};

LV_TEST_CLASS(TstFilterImagePool)
#include "tst_filterimagepool.moc"
