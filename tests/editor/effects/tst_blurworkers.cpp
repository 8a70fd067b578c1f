// The multi-blur worker's choice of blur and the texture worker: where it reads
// its texture from, how the texture is sized for the photo, the neutral value.
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "CoResource.h"
#include "FilterBlurWorker.h"
#include "FilterMultiBlursWorker.h"
#include "FilterTextureWorker.h"
#include "FilterWorkerRegistry.h"

#include <QMutex>
#include <QTemporaryDir>

#include <memory>

namespace {

// What the stand-in denoise workers were made with and asked for.
struct BlurWorkersDenoiseLog
{
    QMutex mutex;
    QList<int> madeWith;
    QList<QVariantMap> runs;
    QList<bool> hadController;
};
BlurWorkersDenoiseLog gBlurWorkersDenoise;

// Records its runs; the answer depends on the method "type" only.
class BlurWorkersDenoise : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        QMutexLocker lock(&gBlurWorkersDenoise.mutex);
        gBlurWorkersDenoise.runs.append(parameters);
        gBlurWorkersDenoise.hadController.append(controller() != nullptr);
        QImage out = image.copy();
        out.fill(qRgba(parameters.value("type").toInt(), 0, 0, 255));
        return out;
    }
};

// Enters the stand-in under the denoise worker's name for the object's life.
struct BlurWorkersDenoiseEntered
{
    BlurWorkersDenoiseEntered()
        : real(FilterWorkerRegistry::constructor("FilterDenoiseWorker"))
    {
        FilterWorkerRegistry::remove("FilterDenoiseWorker");
        FilterWorkerRegistry::add("FilterDenoiseWorker", [](const QVariant &argument) -> FilterWorker * {
            QMutexLocker lock(&gBlurWorkersDenoise.mutex);
            gBlurWorkersDenoise.madeWith.append(argument.toInt());
            return new BlurWorkersDenoise;
        });
    }
    ~BlurWorkersDenoiseEntered()
    {
        FilterWorkerRegistry::remove("FilterDenoiseWorker");
        if (real)
            FilterWorkerRegistry::add("FilterDenoiseWorker", real);
    }
    FilterWorkerRegistry::Constructor real;
};

QImage blurWorkersGrey(int w, int h, int value)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(value, value, value, 255));
    return image;
}

bool blurWorkersWrite(const QString &path, const QImage &image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

} // namespace

class TstBlurWorkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid() && mOutside.isValid());
        QVERIFY(blurWorkersWrite(mRoot.path() + "/res/texture/test/neutral.png", blurWorkersGrey(16, 16, 128)));
        QVERIFY(blurWorkersWrite(mRoot.path() + "/res/texture/test/bright.png", blurWorkersGrey(16, 16, 200)));
        QVERIFY(blurWorkersWrite(mOutside.path() + "/bright.png", blurWorkersGrey(16, 16, 200)));
        CoResource::setResourcePath(mRoot.path());
    }
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    // Both workers are found by class name, as the brushes and the film worker ask.
    void enteredByName()
    {
        for (const char *name : {"FilterMultiBlursWorker", "FilterTextureWorker"}) {
            std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(name));
            QVERIFY2(worker, name);
        }
    }

    // No "blurtype" is the Gaussian blur, 1 the lens blur, each with the same map.
    void blurTypes()
    {
        const QImage photo = KernelHarness::randomPremultiplied(40, 30, 3);
        FilterMultiBlursWorker multi;
        FilterBlurWorker gaussian;
        FilterLensblurWorker lens;
        const QVariantMap radius{{"radius", 3}};
        const QImage expectedGaussian = KernelHarness::runWorker(gaussian, photo, radius);
        QVERIFY(expectedGaussian != photo);
        QCOMPARE(KernelHarness::runWorker(multi, photo, radius), expectedGaussian);
        QCOMPARE(KernelHarness::runWorker(multi, photo, {{"radius", 3}, {"blurtype", 0}}), expectedGaussian);
        QCOMPARE(KernelHarness::runWorker(multi, photo, {{"radius", 3}, {"blurtype", 1}}),
                 KernelHarness::runWorker(lens, photo, {{"radius", 3}, {"blurtype", 1}}));
        // Out of range: the photo as it is.
        for (int type : {-1, 4, 100})
            QCOMPARE(KernelHarness::runWorker(multi, photo, {{"radius", 3}, {"blurtype", type}}), photo);
    }

    // The two denoise workers are made for the median and the bilateral presets,
    // yet run the method the run names, with the whole map and this controller.
    void denoiseTypes()
    {
        const QImage photo = KernelHarness::randomPremultiplied(20, 10, 4);
        {
            BlurWorkersDenoiseEntered entered;
            gBlurWorkersDenoise.madeWith.clear();
            gBlurWorkersDenoise.runs.clear();
            gBlurWorkersDenoise.hadController.clear();
            FilterMultiBlursWorker multi;
            QCOMPARE(gBlurWorkersDenoise.madeWith, (QList<int>{6, 1}));
            const QVariantMap median{{"blurtype", 2}, {"type", 6}, {"amount", 40}};
            const QVariantMap bilateral{{"blurtype", 3}, {"type", 6}, {"amount", 40}};
            const QImage a = KernelHarness::runWorker(multi, photo, median);
            const QImage b = KernelHarness::runWorker(multi, photo, bilateral);
            QCOMPARE(a, b);
            QCOMPARE(qRed(a.pixel(0, 0)), 6);
            QCOMPARE(gBlurWorkersDenoise.runs, (QList<QVariantMap>{median, bilateral}));
            QCOMPARE(gBlurWorkersDenoise.hadController, (QList<bool>{true, true}));
        }
        // A build without noise reduction: a copy of the photo.
        const FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor("FilterDenoiseWorker");
        FilterWorkerRegistry::remove("FilterDenoiseWorker");
        {
            FilterMultiBlursWorker multi;
            QCOMPARE(KernelHarness::runWorker(multi, photo, {{"blurtype", 3}, {"type", 1}}), photo);
        }
        if (real)
            FilterWorkerRegistry::add("FilterDenoiseWorker", real);
    }

    // The texture keeps its size against a 720-pixel photo: as it is up to that,
    // scaled by the shorter side / 720 above; the scale counts from 0.5 to 10.
    void textureScale_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("factor");
        QTest::newRow("small photo") << QSize(640, 480) << 1.0 << 1.0;
        QTest::newRow("720") << QSize(720, 1000) << 1.0 << 1.0;
        QTest::newRow("12 MP") << QSize(4000, 3000) << 1.0 << 3000 / 720.0;
        QTest::newRow("portrait") << QSize(3000, 4000) << 2.0 << 2 * 3000 / 720.0;
        QTest::newRow("below 0.5") << QSize(640, 480) << 0.2 << 0.5;
        QTest::newRow("above 10") << QSize(640, 480) << 20.0 << 10.0;
    }
    void textureScale()
    {
        QFETCH(QSize, photo);
        QFETCH(double, scale);
        QFETCH(double, factor);
        QVERIFY(qAbs(FilterTextureWorker::scaleFactor(photo, scale) - factor) < 1e-9);
        // Small enough to be scaled whole.
        const QImage texture = KernelHarness::randomPremultiplied(10, 8, 5);
        const QImage fitted = FilterTextureWorker::fittedTexture(texture, photo, scale);
        QCOMPARE(fitted.size(), QSize(qRound(10 * factor), qRound(8 * factor)));
        if (factor == 1.0)
            QCOMPARE(fitted, texture);
    }

    // Only what covers the photo is scaled: a scale of 10 on a large photo does not
    // ask for a texture many times the photo's width.
    void textureCutToThePhoto()
    {
        const QImage texture = KernelHarness::randomPremultiplied(1000, 800, 6);
        const QSize photo(2000, 1500);
        const double f = FilterTextureWorker::scaleFactor(photo, 10);
        const QImage fitted = FilterTextureWorker::fittedTexture(texture, photo, 10);
        QVERIFY(fitted.width() >= photo.width() && fitted.height() >= photo.height());
        QVERIFY2(fitted.width() <= photo.width() + 3 * f && fitted.height() <= photo.height() + 3 * f,
                 qPrintable(QStringLiteral("%1 x %2").arg(fitted.width()).arg(fitted.height())));
    }

    // A texture at the neutral value leaves every pixel; a brighter one brightens;
    // a missing file, a path outside the resource root or a base of 0 give the photo
    // itself back.
    void textureRuns()
    {
        FilterTextureWorker worker;
        QImage photo = KernelHarness::randomPremultiplied(30, 20, 7);
        photo.setPixel(0, 0, 0); // transparent
        const QVariantMap neutral{{"path", ":/res/texture/test/neutral.png"}, {"amount", 50}, {"base", 128},
                                  {"scale", 1.0}};
        QCOMPARE(KernelHarness::runWorker(worker, photo, neutral), photo);

        QVariantMap bright = neutral;
        bright.insert("path", ":/res/texture/test/bright.png");
        const QImage brighter = KernelHarness::runWorker(worker, photo, bright);
        QCOMPARE(brighter.pixel(0, 0), 0u);
        int raised = 0;
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) {
                const QRgb before = photo.pixel(x, y);
                const QRgb after = brighter.pixel(x, y);
                QCOMPARE(qAlpha(after), qAlpha(before));
                QVERIFY(qGray(after) >= qGray(before) - 1);
                raised += qGray(after) > qGray(before);
            }
        QVERIFY(raised > photo.width() * photo.height() / 2);

        const auto same = [&](const QVariantMap &parameters) {
            return KernelHarness::runWorker(worker, photo, parameters).cacheKey() == photo.cacheKey();
        };
        QVariantMap missing = bright;
        missing.insert("path", ":/res/texture/test/none.png");
        QVERIFY(same(missing));
        QVariantMap outside = bright;
        outside.insert("path", mOutside.path() + "/bright.png");
        QVERIFY(same(outside));
        QVariantMap climbing = bright;
        climbing.insert("path", ":/res/texture/test/../../../../" + QFileInfo(mOutside.path()).fileName() + "/bright.png");
        QVERIFY(same(climbing));
        QVariantMap zero = bright;
        zero.insert("base", 0);
        QVERIFY(same(zero));
    }

private:
    QTemporaryDir mRoot;
    QTemporaryDir mOutside;
};

LV_TEST_CLASS(TstBlurWorkers)
#include "tst_blurworkers.moc"
