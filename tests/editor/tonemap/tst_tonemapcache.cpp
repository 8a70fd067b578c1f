/*
 * Runs 30 tone-mapping jobs through one shared worker while a second thread keeps resetting it,
 * then checks that the outputs still match their inputs. The worker is declared outside the run
 * and borrows the caller's controller for its duration. Three photos of different sizes take
 * turns, so a result kept for another photo would show up as a wrong size.
 */
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "TonemapEngineRuns.h"

#include <atomic>
#include <thread>

using namespace TonemapEngineRuns;

namespace {

QImage tmcPhoto(int w, int h)
{
    // Alpha runs from 128 to 255, so the colours must be premultiplied to be valid in this format.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qPremultiply(qRgba(x * 9 % 256, y * 13 % 256, (x + y) * 5 % 256, 128 + x % 128)));
    }
    return image;
}

} // namespace

// The tone-mapping worker's cache while another thread resets it.
class TstTonemapCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resetWhileRunsAreInFlight()
    {
        FilterTonemapWorker worker;
        const QList<QImage> photos = {tmcPhoto(31, 17), tmcPhoto(17, 31), tmcPhoto(1, 1)};
        std::atomic<bool> done{false};
        std::atomic<int> resets{0};
        std::thread resetter([&] {
            while (!done.load()) {
                worker.reset(QVariant());
                worker.lastStages();
                ++resets;
                std::this_thread::yield();
            }
        });
        QList<QSize> wrong;
        int runs = 0;
        runEngine(4, photos.first(), [&](EngineCaller &caller, const QImage &) {
            worker.setController(caller.controller());
            for (int i = 0; i < 30; ++i) {
                const QImage &photo = photos.at(i % photos.size());
                QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(QStringLiteral("drago"));
                // Photo, amount and gamma vary with i: i = 4 takes the 17 × 31 photo, amount 24
                // and gamma 0.5.
                p.insert(QStringLiteral("amount"), i % 3 == 0 ? 100 : 20 + i);
                p.insert(QStringLiteral("gamma"), i % 2 ? 0.7 : 0.5);
                const QImage out = worker.processImage(photo, p, 0, 100);
                if (out.size() != photo.size() || out.format() != QImage::Format_ARGB32_Premultiplied)
                    wrong << out.size();
                ++runs;
            }
            // The worker outlives this callback, so it gives the borrowed controller back first.
            worker.setController(nullptr);
            return QImage();
        });
        // The resetter loops until this flag is set; joining first would block forever.
        done = true;
        resetter.join();
        QCOMPARE(runs, 30);
        QVERIFY(resets.load() > 0);
        QCOMPARE(wrong, QList<QSize>());
    }
};

LV_TEST_CLASS(TstTonemapCache)
#include "tst_tonemapcache.moc"
