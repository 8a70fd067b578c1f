// The lens-flare worker: what a render reads, draws again and keeps, the element
// files it may read, progress, the resource blurs, the developer overlay, equal
// pictures for equal parameters, and resets from another thread during renders,
// which the next render carries out.
#include "LvTest.h"

#include "../adjust/ColorFixtures.h"
#include "../adjust/WorkerHarness.h"
#include "CoResource.h"
#include "FilterLensFlareWorker.h"
#include "FilterWorkerControllerHolder.h"

#include <QDir>
#include <QMutex>
#include <QPainter>
#include <QRadialGradient>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// What the test's own element renderer was asked to draw, by resource "type".
struct LensflareTestRenderer {
    // Guards "types": the renderer runs on whichever thread renders, and some tests render on a
    // thread of their own.
    QMutex mutex;
    QStringList types;
};

// One record for all workers, because the renderer is a plain function without a worker to write
// to. Initialising a local static is thread-safe since C++11.
LensflareTestRenderer &lensflareRenderer()
{
    static LensflareTestRenderer r;
    return r;
}

// A soft disc of "width" x "height" pixels in "shade" (r,g,b).
QImage lensflareTestDraw(const QVariantMap &rp, const QSize &)
{
    {
        // The lock covers the logging alone and is gone before the painting starts. The type is
        // logged before the size check, so a request that gets a null image counts as well.
        QMutexLocker lock(&lensflareRenderer().mutex);
        lensflareRenderer().types << rp.value(QStringLiteral("type")).toString();
    }
    // A missing "height" takes the width, so a resource that gives its width alone becomes a
    // square image.
    const int w = LensflareEngine::getDrawInt(QStringLiteral("width"), rp, 32);
    const int h = LensflareEngine::getDrawInt(QStringLiteral("height"), rp, w);
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return QImage();
    // Components missing from "shade" read as 0, since QStringList::value gives an empty string
    // past the end.
    const QStringList shade = rp.value(QStringLiteral("shade"), QStringLiteral("220,150,60")).toString().split(',');
    const QColor colour(shade.value(0).toInt(), shade.value(1).toInt(), shade.value(2).toInt());
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels and the gradient is blended over them, so they have to be
    // cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The radius is half the longer side. A wide, flat resource fades out to the left and right
    // but is cut off at its top and bottom edges.
    QRadialGradient g(QPointF(w / 2.0, h / 2.0), qMax(w, h) / 2.0);
    g.setColorAt(0, colour);
    g.setColorAt(1, Qt::transparent);
    p.fillRect(image.rect(), g);
    return image;
}

// The list is copied while the lock is held, so the caller can read it while another render adds
// to the record.
QStringList lensflareRendered()
{
    QMutexLocker lock(&lensflareRenderer().mutex);
    return lensflareRenderer().types;
}

void lensflareRenderedClear()
{
    QMutexLocker lock(&lensflareRenderer().mutex);
    lensflareRenderer().types.clear();
}

// A worker that records what each loadImage call gave.
class LensflareRecordingWorker : public FilterLensFlareWorker
{
public:
    // In the order of the calls. There is no lock, so tests read and clear it between renders on
    // one thread.
    QStringList loads; // "file fresh" or "file kept"
    bool loadImage(QImage &image, const QString &file, const QVariantMap &rp, const QSize &photoSize,
                   int progress) override
    {
        // The base class does the work and its result passes through unchanged, so recording does
        // not alter the render. True means that the image was read or drawn anew, false that the
        // kept one still serves.
        const bool fresh = FilterLensFlareWorker::loadImage(image, file, rp, photoSize, progress);
        loads << file + (fresh ? QStringLiteral(" fresh") : QStringLiteral(" kept"));
        return fresh;
    }
};

// A worker whose render waits after laying down its first instance until released.
class LensflareHeldWorker : public FilterLensFlareWorker
{
public:
    // "held" tells the test that the render has reached its first instance; "release" lets the
    // render go on. Both start at zero, so either side waits for the other.
    QSemaphore held;
    QSemaphore release;
    void instanceDrawn(const QImage &, const QTransform &, double) override
    {
        // The exchange lets one call through for the whole life of the worker. Later instances and
        // later renders on the same worker run without waiting.
        if (mHolding.exchange(false)) {
            held.release();
            release.acquire();
        }
    }

private:
    std::atomic<bool> mHolding{true};
};

// Red changes along x and blue along y, so a shifted or swapped row shows up in a comparison. All
// pixels are opaque, which makes their premultiplied values the same as the plain ones.
QImage lensflarePhoto(int w = 160, int h = 120)
{
    QImage photo(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            photo.setPixel(x, y, qRgb(20 + x * 60 / w, 30, 40 + y * 80 / h));
    return photo;
}

// On the default photo of 160 x 120 the header is at (40, 30) and the centre at (80, 60). An entry
// in "more" replaces a whole top-level value: passing "controlparameters" drops the default map
// and does not merge with it.
QVariantMap lensflareParams(const QString &path, const QVariantMap &more = {})
{
    QVariantMap p{{QStringLiteral("path"), path},
                  {QStringLiteral("seed"), 5u},
                  {QStringLiteral("brightness"), 0},
                  {QStringLiteral("edgeglare"), 100},
                  {QStringLiteral("tint"), false},
                  {QStringLiteral("tintcolor"), 0u},
                  {QStringLiteral("controlparameters"), QVariantMap{{QStringLiteral("size"), 20}}},
                  {QStringLiteral("pointparameters"),
                   QVariantMap{{QStringLiteral("headerpos"), QPointF(0.25, 0.25)},
                               {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}}},
                  {QStringLiteral("scale"), 100},
                  {QStringLiteral("aspectratio"), 100},
                  {QStringLiteral("angle"), 0}};
    for (auto it = more.begin(); it != more.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

// Two generated resources (one sized by the "size" control) and a picture.
const char *const kLensflareThree
    = "{\"controls\": [{\"name\": \"size\", \"control\": \"sliderbox\", \"valuetype\": \"int\", \"default\": 20}],"
      " \"resources\": {\"glow\": {\"type\": \"glow\", \"width\": \"%size\", \"height\": \"6\"},"
      "                \"ring\": {\"type\": \"ring\", \"width\": \"24\"}},"
      " \"objects\": [{\"file\": \"$glow\", \"hue\": 20, \"rotate-type\": \"fixuser\"},"
      "              {\"file\": \"$ring\", \"pos\": \"-0.5\", \"hue\": 40},"
      "              {\"file\": \"dot.png\", \"pos\": \"0.5\", \"blend\": \"screen\", \"lightness\": 10}]}";

} // namespace

class TstLensflareWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mRoot;   // the resource root: <dir>/root
    QString mFolder; // <root>/res/filter/test

    // Writes a description into the test folder; its path as a resource path.
    QString description(const QString &name, const char *json)
    {
        // A second call with the same name writes the file again. Tests that share "three" pass
        // the same text, so they do not depend on the order in which they run.
        LvTest::writeFile(mFolder + QLatin1Char('/') + name + QStringLiteral(".len"), QByteArray(json));
        return QStringLiteral(":/res/filter/test/") + name + QStringLiteral(".len");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        mRoot = mDir.path() + QStringLiteral("/root");
        mFolder = mRoot + QStringLiteral("/res/filter/test");
        QVERIFY(QDir().mkpath(mFolder));
        // The ":/res/..." paths from description() are looked up below this folder, so it has to
        // be set before the first render.
        CoResource::setResourcePath(mRoot);
        QImage dot(10, 10, QImage::Format_ARGB32);
        dot.fill(Qt::white);
        QVERIFY(dot.save(mFolder + QStringLiteral("/dot.png")));
        // Lies beside the root, not below it, for the test that must not be able to read it. It
        // really exists, so a missing file cannot explain that result.
        QVERIFY(dot.save(mDir.path() + QStringLiteral("/outside.png")));
        LensflareEngine::setResourceImageLoader(lensflareTestDraw);
    }

    void cleanupTestCase()
    {
        // The loader and the resource path are not held by this object and would outlive it, so
        // both are put back before the temporary folder goes away.
        LensflareEngine::setResourceImageLoader({});
        CoResource::setResourcePath(QString());
    }

    // Qt Test calls this before each test function, so the record starts empty there. A test that
    // needs an empty record halfway has to clear it itself.
    void init() { lensflareRenderedClear(); }

    void emptyPathTouchesNothing()
    {
        const QString path = description(QStringLiteral("three"), kLensflareThree);
        const QImage photo = lensflarePhoto();
        LensflareRecordingWorker worker;
        // This render fills the worker's store. Without it, the check that an empty path leaves
        // the store alone would hold for an empty store too.
        QVERIFY(worker.processImage(photo, lensflareParams(path), 0, 100) != photo);
        const QStringList keys = worker.colouredImages().keys();
        QCOMPARE(keys.size(), 3);
        worker.loads.clear();
        const QImage same = worker.processImage(photo, lensflareParams(QString()), 0, 100);
        QCOMPARE(same, photo);
        // The result equals the photo but has its own pixels, so writing to one does not reach the
        // other.
        QVERIFY(same.constBits() != photo.constBits());
        QVERIFY(worker.loads.isEmpty());
        QCOMPARE(worker.colouredImages().keys(), keys);
    }

    void whatARenderRedraws()
    {
        const QString path = description(QStringLiteral("three"), kLensflareThree);
        const QImage photo = lensflarePhoto();
        LensflareRecordingWorker worker;
        const QImage first = worker.processImage(photo, lensflareParams(path), 0, 100);
        // The loads follow the order of "objects". The renderer's record below has two entries,
        // since "dot.png" is a file and does not go through the renderer.
        QCOMPARE(worker.loads, (QStringList{"$glow fresh", "$ring fresh", "dot.png fresh"}));
        QCOMPARE(lensflareRendered(), (QStringList{"glow", "ring"}));

        // Only the user's angle changed: nothing is read or drawn again.
        worker.loads.clear();
        // "$glow" is the element that follows the user's angle through "fixuser". Its 20 x 6
        // pixels are not round, so the turn changes the picture.
        const QImage turned = worker.processImage(photo, lensflareParams(path, {{"angle", 30}}), 0, 100);
        QCOMPARE(worker.loads, (QStringList{"$glow kept", "$ring kept", "dot.png kept"}));
        QCOMPARE(lensflareRendered().size(), 2);
        QVERIFY(turned != first);

        // A control that one resource uses: that resource is drawn again, and only
        // its recoloured image is made anew (the newest key now).
        const QStringList keys = worker.colouredImages().keys();
        worker.loads.clear();
        worker.processImage(photo,
                            lensflareParams(path, {{"controlparameters", QVariantMap{{"size", 30}}}}), 0, 100);
        QCOMPARE(worker.loads, (QStringList{"$glow fresh", "$ring kept", "dot.png kept"}));
        QCOMPARE(lensflareRendered(), (QStringList{"glow", "ring", "glow"}));
        // The keys run from oldest to newest. "$glow" was first and moves to the end with the same
        // key: the size of the resource is not part of the key, and the old image is replaced, not
        // kept beside the new one.
        QCOMPARE(worker.colouredImages().keys(), (QStringList{keys.at(1), keys.at(2), keys.at(0)}));

        // A new seed redraws everything and numbers every image source anew.
        const int glow = worker.getResourceID(QStringLiteral("$glow"));
        const int dot = worker.getResourceID(QStringLiteral("dot.png"));
        worker.loads.clear();
        worker.processImage(photo, lensflareParams(path, {{"seed", 6u}}), 0, 100);
        QCOMPARE(worker.loads, (QStringList{"$glow fresh", "$ring fresh", "dot.png fresh"}));
        // "$glow" comes first in the description, yet its new number is above the old one of the
        // last element. The numbering goes on and does not start again.
        QVERIFY(worker.getResourceID(QStringLiteral("$glow")) > dot);
        QVERIFY(worker.getResourceID(QStringLiteral("dot.png")) > glow);
        QVERIFY(worker.getResourceID(QStringLiteral("$glow")) != worker.getResourceID(QStringLiteral("dot.png")));

        // A reset drops the state at the next render; resourceReset the recoloured images.
        worker.reset(QVariant());
        worker.loads.clear();
        worker.processImage(photo, lensflareParams(path, {{"seed", 6u}}), 0, 100);
        QCOMPARE(worker.loads, (QStringList{"$glow fresh", "$ring fresh", "dot.png fresh"}));
        // Makes sure that there is something to drop. No render is running, so resourceReset
        // empties the store at once.
        QVERIFY(worker.colouredImages().count() > 0);
        worker.resourceReset();
        QCOMPARE(worker.colouredImages().count(), 0);
    }

    void anchorAngleOfTheDescriptionWins()
    {
        const QString anchored = description(
            QStringLiteral("anchored"), R"({"anchorAngle": 30, "objects": [{"file": "dot.png", "scale": "8", "blend": "normal"}]})");
        const QString plain
            = description(QStringLiteral("plain"), R"({"objects": [{"file": "dot.png", "scale": "8", "blend": "normal"}]})");
        const QImage photo = lensflarePhoto();
        // A new worker for each picture, so nothing kept from an earlier angle can take part in
        // the comparison.
        const auto render = [&](const QString &path, int anchor) {
            FilterLensFlareWorker worker;
            return worker.processImage(photo, lensflareParams(path, {{"anchorAngle", anchor}}), 0, 100);
        };
        QCOMPARE(render(anchored, 0), render(plain, 30));
        QCOMPARE(render(anchored, 77), render(anchored, 0));
        // Shows that the anchor angle changes this picture at all. Without that, the two
        // equalities above would hold whatever the angle did.
        QVERIFY(render(plain, 0) != render(plain, 30));
    }

    void hiddenAndEmptyElements()
    {
        const QImage photo = lensflarePhoto();
        const QString none = description(QStringLiteral("none"), R"({"resources": {"glow": {"type": "glow"}},
            "objects": [{"file": "$glow", "number": 0}]})");
        FilterLensFlareWorker worker;
        // With "number" 0 the resource is still drawn and then laid down no times. An element with
        // "view" false, further down, does not even reach the renderer.
        QCOMPARE(worker.processImage(photo, lensflareParams(none), 0, 100), photo);
        QCOMPARE(lensflareRendered(), QStringList{"glow"});

        lensflareRenderedClear();
        const QString hidden = description(QStringLiteral("hidden"), R"({"resources": {"glow": {"type": "glow"}},
            "objects": [{"file": "$glow", "view": false}]})");
        QCOMPARE(worker.processImage(photo, lensflareParams(hidden), 0, 100), photo);
        QVERIFY(lensflareRendered().isEmpty());
    }

    // The photo comes through whatever its row padding or format, also when its rows
    // are laid down on the filter threads: with nothing drawn the result is the
    // photo, with a drawn element the pixels of a photo of tight rows, and the photo
    // when the job is cancelled.
    void photoRowsAndFormats()
    {
        const QString hidden = description(QStringLiteral("hiddendot"), R"({"objects": [{"file": "dot.png", "view": false}]})");
        const QString dot = description(QStringLiteral("onedot"), R"({"objects": [{"file": "dot.png", "scale": "3"}]})");
        const QImage tight = lensflarePhoto(97, 61);
        // A tight row is 97 * 4 = 388 bytes and a padded one 428. The extra 40 bytes hold 0x5a, so
        // code that takes the rows as tight would bring them in as pixels.
        const int paddedLine = tight.width() * 4 + 40;
        QVector<uchar> rows(paddedLine * tight.height(), 0x5a);
        for (int y = 0; y < tight.height(); ++y)
            std::memcpy(rows.data() + y * paddedLine, tight.constScanLine(y), size_t(tight.width()) * 4);
        // This QImage does not copy the buffer. "rows" has to stay alive and unchanged as long as
        // "padded" is in use.
        const QImage padded(rows.constData(), tight.width(), tight.height(), paddedLine, tight.format());
        const QImage packed = tight.convertToFormat(QImage::Format_RGB888);
        for (const QImage &photo : {tight, padded, packed}) {
            FilterLensFlareWorker worker;
            // Images of different formats are not equal to QImage, so the RGB888 photo has to come
            // back in its own format.
            QCOMPARE(worker.processImage(photo, lensflareParams(hidden), 0, 100), photo);
        }
        FilterLensFlareWorker plain;
        const QImage expected = plain.processImage(tight, lensflareParams(dot), 0, 100);
        // The dot has to be visible, or the comparisons with "expected" would pass without any
        // drawing.
        QVERIFY(expected != tight);
        FilterLensFlareWorker fromPadded;
        QCOMPARE(fromPadded.processImage(padded, lensflareParams(dot), 0, 100), expected);
        // Declared before the worker that runs on it, and so destroyed after it.
        FilterWorkerControllerHolder holder(3);
        FilterLensFlareWorker banded;
        QCOMPARE(WorkerHarness::process(holder, &banded, padded, lensflareParams(dot)).image, expected);
        // A cancelled job runs no bands: the result is the photo.
        FilterWorkerController cancelled(2);
        // The abort is asked for before the render starts, so the outcome does not depend on
        // timing.
        cancelled.abortRequest(QStringLiteral("cancelled by the test"));
        FilterLensFlareWorker stopped;
        // The worker gets a pointer. The controller is declared first and therefore outlives it.
        stopped.setController(&cancelled);
        QCOMPARE(stopped.processImage(padded, lensflareParams(dot), 0, 100), tight);
    }

    void progressSkipsHiddenElements()
    {
        const QString path = description(QStringLiteral("five"), R"({"objects": [
            {"file": "dot.png"}, {"file": "dot.png"}, {"file": "dot.png", "view": false},
            {"file": "dot.png"}, {"file": "dot.png"}]})");
        FilterWorkerControllerHolder holder(2);
        FilterLensFlareWorker worker;
        const WorkerHarness::Finished f
            = WorkerHarness::process(holder, &worker, lensflarePhoto(), lensflareParams(path), 0, 0, 100);
        QCOMPARE(f.result, 0);
        QList<int> between;
        // Drops the ends 0 and 100 and direct repeats, so reporting a step twice does no harm. A
        // step back would still show, because a value is compared with its predecessor alone.
        for (int v : f.progress)
            if (v > 0 && v < 100 && (between.isEmpty() || between.last() != v))
                between << v;
        QCOMPARE(between, (QList<int>{20, 40, 60, 80}));
    }

    void resourceBlurs()
    {
        const QString path = description(QStringLiteral("blurs"), R"({
            "resources": {"poly": {"type": "singlepoly", "softness": "2", "width": "640", "height": "16"},
                          "wide": {"type": "glow", "width": "1920", "height": "8"},
                          "flat": {"type": "glow", "width": "1920", "height": "8", "blurscale": "0"}},
            "objects": [{"file": "$poly"}, {"file": "$wide"}, {"file": "$flat"}]})");
        // The recorder has to exist before the render, or the kernels would run unrecorded.
        ColorFixtures::KernelRecorder recorder({QStringLiteral("LensBlur"), QStringLiteral("Blur")});
        FilterLensFlareWorker worker;
        ColorFixtures::Host host(worker, 2);
        worker.processImage(lensflarePhoto(), lensflareParams(path), 0, 100);
        // One "LensBlur" for the "singlepoly" resource, then one "Blur" for each of the three. A
        // "blurscale" of 0 does not skip the kernel; it runs with radius 0.
        QCOMPARE(recorder.kernels(), (QStringList{"LensBlur", "Blur", "Blur", "Blur"}));
        QList<double> radii;
        // Leaving out the runs of pass 2 gives one radius for each of the four kernels, in the
        // order of the list above.
        for (const ColorFixtures::KernelRun &run : recorder.runs())
            if (run.pass != 2)
                radii << run.band.value(QStringLiteral("radius")).toDouble();
        QCOMPARE(radii.size(), 4);
        QCOMPARE(radii.at(0), 1.0);
        // The radius grows with the width of the resource: 640 * 0.5 / 960 is about 0.333, and for
        // "$wide" 1920 * 0.5 / 960 = 1.
        QVERIFY(qAbs(radii.at(1) - 640 * 0.5 / 960) < 1e-6);
        QCOMPARE(radii.at(2), 1.0);
        QCOMPARE(radii.at(3), 0.0);
    }

    void softClipDrawsWithoutDrawOffset()
    {
        const QImage photo = lensflarePhoto();
        // A new worker for each picture, so that no image kept from another description is used.
        const auto render = [&](const char *name, const char *json) {
            FilterLensFlareWorker worker;
            return worker.processImage(photo, lensflareParams(description(QString::fromLatin1(name), json)), 0, 100);
        };
        // The two soft pictures differ in "drawoffset" alone and still have to be equal. The pair
        // without a clip, further down, shows that the same offset does move an element there.
        const QImage softShifted = render("s1", R"({"objects": [{"file": "dot.png", "scale": "8", "blend": "normal",
            "pos": "0", "clip": "0.8,0.8,0.5", "drawoffset": "0.05,0"}]})");
        const QImage soft = render("s2", R"({"objects": [{"file": "dot.png", "scale": "8", "blend": "normal",
            "pos": "0", "clip": "0.8,0.8,0.5"}]})");
        QCOMPARE(softShifted, soft);
        // Rules out that both soft pictures are equal because nothing was drawn.
        QVERIFY(soft != photo);
        // The centre of the ellipse keeps the picture whole; its edge fades it out.
        QCOMPARE(soft.pixel(80, 60), qRgb(255, 255, 255));
        const QImage hardShifted = render("h1", R"({"objects": [{"file": "dot.png", "scale": "8", "blend": "normal",
            "pos": "0", "drawoffset": "0.05,0"}]})");
        const QImage hard = render("h2", R"({"objects": [{"file": "dot.png", "scale": "8", "blend": "normal",
            "pos": "0"}]})");
        QVERIFY(hardShifted != hard);
        QCOMPARE(hard.pixel(80, 60), qRgb(255, 255, 255));
        // The hard clip keeps the element inside its rectangle.
        const QImage clipped = render("h3", R"({"objects": [{"file": "dot.png", "scale": "80", "blend": "normal",
            "pos": "0", "clip": "0.5,0.5"}]})");
        QCOMPARE(clipped.pixel(80, 60), qRgb(255, 255, 255));
        QCOMPARE(clipped.pixel(10, 10), photo.pixel(10, 10));
        QCOMPARE(clipped.pixel(50, 40), qRgb(255, 255, 255));
    }

    void filesOnlyBelowTheResourceRoot()
    {
        const QImage photo = lensflarePhoto();
        FilterLensFlareWorker worker;
        // The picture lands with its middle on the header point, at scale 1.
        const QString inside = description(
            QStringLiteral("inside"), R"({"objects": [{"file": "dot.png", "scale": "8", "blend": "normal"}]})");
        const QImage drawn = worker.processImage(photo, lensflareParams(inside), 0, 100);
        QCOMPARE(drawn.pixel(40, 30), qRgb(255, 255, 255));
        // The dot covers 35 to 45 in x and 25 to 35 in y. This pixel is just inside its corner and
        // (47, 37) just outside, so a shift or a wrong scale would show.
        QCOMPARE(drawn.pixel(36, 26), qRgb(255, 255, 255));
        QCOMPARE(drawn.pixel(47, 37), photo.pixel(47, 37));
        QCOMPARE(drawn.pixel(100, 100), photo.pixel(100, 100));

        // Two ways out of the root: an absolute path, and four steps up from res/filter/test,
        // which pass the root and end in its parent. Both lead to the existing white picture, so
        // an unchanged photo means that neither was read.
        const QByteArray escaping
            = QStringLiteral("{\"objects\": [{\"file\": \"%1/outside.png\", \"scale\": \"8\", \"blend\": \"normal\"},"
                             " {\"file\": \"../../../../outside.png\", \"scale\": \"8\"}]}")
                  .arg(mDir.path())
                  .toUtf8();
        const QString out = description(QStringLiteral("escaping"), escaping.constData());
        QCOMPARE(worker.processImage(photo, lensflareParams(out), 0, 100), photo);

        // A description outside the root is not read.
        LvTest::writeFile(mDir.path() + QStringLiteral("/outside.len"),
                          R"({"resources": {"glow": {"type": "glow"}}, "objects": [{"file": "$glow"}]})");
        QCOMPARE(worker.processImage(photo, lensflareParams(mDir.path() + QStringLiteral("/outside.len")), 0, 100),
                 photo);
        // "$glow" would have gone into the record if the outside description had been used. The
        // earlier renders in this test draw files alone and leave no entry.
        QVERIFY(lensflareRendered().isEmpty());
    }

    void equalParametersEqualPictures()
    {
        const QString path = description(QStringLiteral("random"), R"({
            "resources": {"glow": {"type": "glow", "width": "28"}},
            "objects": [{"file": "$glow", "number": 4, "hue-range": "0,90", "pos-range": "-0.4,0.4",
                         "scale-range": "0.5,1.5", "posangle-range": "-20,20"},
                        {"file": "dot.png", "number": 3, "rotate-range": "0,90", "opacity-range": "0.3,1"}]})");
        const QImage photo = lensflarePhoto();
        FilterLensFlareWorker here;
        const QImage a = here.processImage(photo, lensflareParams(path), 0, 100);
        QImage b;
        // The generator belongs to the thread, so this worker starts from another generator state.
        // The pictures agree if the render takes its random values from the "seed" parameter and
        // not from what the thread drew before.
        QThread *thread = QThread::create([&] {
            FilterLensFlareWorker there;
            b = there.processImage(photo, lensflareParams(path), 0, 100);
        });
        thread->start();
        // "b" is written on the other thread and may be read once this wait has succeeded.
        QVERIFY(thread->wait(20000));
        delete thread;
        QCOMPARE(b, a);
        FilterLensFlareWorker other;
        // Shows that the random ranges reach the picture; otherwise equal results would prove
        // nothing about the seed.
        QVERIFY(other.processImage(photo, lensflareParams(path, {{"seed", 77u}}), 0, 100) != a);
    }

    void developerOverlay()
    {
        // Width and height are filled up with zeros to three digits, 64 becoming 064, while the
        // time is not.
        QCOMPARE(FilterLensFlareWorker::testLogRow({{"size", QSize(64, 64)}, {"time", 12}}),
                 QStringLiteral("064x064 ( 12ms )"));
        QCOMPARE(FilterLensFlareWorker::testLogRow({{"size", QSize(300, 300)}, {"time", 12}}),
                 QStringLiteral("300x300 ( 12ms )"));
        const auto overlay = [](const QVector<QVariantMap> &log) {
            QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            FilterLensFlareWorker::drawTestLog(painter, log, 5);
            return image;
        };
        // The two entries differ in their name alone. The one starting with "$" gets a row and the
        // plain file gets none.
        const QVariantMap file{{"name", "dot.png"}, {"size", QSize(64, 64)}, {"time", 12}};
        const QVariantMap resource{{"name", "$glow"}, {"size", QSize(64, 64)}, {"time", 12}};
        QImage black(400, 120, QImage::Format_ARGB32_Premultiplied);
        black.fill(Qt::black);
        const QImage empty = overlay({});
        // An empty log still draws the total, which is why the following pictures are compared
        // with "empty" and not with black.
        QVERIFY(empty != black);
        QCOMPARE(overlay({file}), empty);
        const QImage row = overlay({file, resource});
        QVERIFY(row != empty);
        // The row sits below the total, from x 20 on.
        QCOMPARE(row.copy(0, 0, 400, 28), empty.copy(0, 0, 400, 28));
    }

    // Resets come from other threads while renders run.
    void resetsDuringRenders()
    {
        const QString path = description(QStringLiteral("three"), kLensflareThree);
        const QImage photo = lensflarePhoto(64, 48);
        QImage expected[2];
        // The right pictures for angles 0 and 30, each from a worker that has never been reset.
        for (int i = 0; i < 2; ++i) {
            FilterLensFlareWorker reference;
            expected[i] = reference.processImage(photo, lensflareParams(path, {{"angle", 30 * i}}), 0, 100);
        }
        FilterLensFlareWorker worker;
        std::atomic<bool> done{false};
        std::atomic<int> wrong{0};
        QThread *thread = QThread::create([&] {
            for (int i = 0; i < 200; ++i) {
                // The angle alternates, so a render that returned the picture of the one before it
                // would be counted as wrong.
                const QImage out = worker.processImage(photo, lensflareParams(path, {{"angle", 30 * (i % 2)}}), 0, 100);
                // Mismatches are counted here and checked after the join, because a failing
                // QCOMPARE would just return from this lambda and leave the test function running.
                if (out != expected[i % 2])
                    ++wrong;
            }
            done = true;
        });
        thread->start();
        int resets = 0;
        while (!done) {
            // Both calls reach the worker while it renders on the other thread, with resourceReset
            // in each round and reset in every third, so they meet the renders at many different
            // points.
            worker.resourceReset();
            if (++resets % 3 == 0)
                worker.reset(QVariant());
            QThread::yieldCurrentThread();
        }
        // The thread uses "worker", "expected" and "photo" by reference, so it has to end before
        // they go out of scope.
        QVERIFY(thread->wait(60000));
        delete thread;
        QCOMPARE(wrong.load(), 0);
        QVERIFY(resets > 0);
    }

    // A drop asked for while a render runs: the images that render still recolours
    // for the old brightness are not kept, and the next render draws as a fresh
    // worker does.
    void dropsDuringARenderAreCarriedOutByTheNext()
    {
        const QString path = description(QStringLiteral("three"), kLensflareThree);
        const QImage photo = lensflarePhoto();
        const QVariantMap brighter = lensflareParams(path, {{"brightness", 40}});
        FilterLensFlareWorker fresh;
        const QImage expected = fresh.processImage(photo, brighter, 0, 100);
        const int kept = fresh.colouredImages().count();
        // The render below stops after its first instance. With more than one recoloured image,
        // some are still to be made after the drop, and those are the ones that must not be kept.
        QVERIFY(kept > 1);
        const QVector<std::function<void(FilterLensFlareWorker &)>> drops{
            [](FilterLensFlareWorker &w) { w.resourceReset(); },
            [](FilterLensFlareWorker &w) { w.reset(QVariant()); },
        };
        for (int i = 0; i < drops.size(); ++i) {
            LensflareHeldWorker worker;
            FilterLensFlareWorker &renderer = worker;
            std::unique_ptr<QThread> render(QThread::create(
                [&] { renderer.processImage(photo, lensflareParams(path, {{"brightness", 20}}), 0, 100); }));
            render->start();
            // The time limit turns a render that lays down no instance into a failure instead of
            // an endless wait.
            QVERIFY(worker.held.tryAcquire(1, 20000));
            // The render stands still inside instanceDrawn and goes on after the next line. The
            // drop therefore has to return without waiting for the render, or the two would block
            // each other.
            drops.at(i)(worker);
            worker.release.release();
            QVERIFY(render->wait(20000));
            // The worker has used up its one hold, so this render runs through on the test's own
            // thread.
            QCOMPARE(worker.processImage(photo, brighter, 0, 100), expected);
            // An image kept from brightness 20 would come on top of those for 40 and raise the
            // count, even where the picture itself is right.
            QCOMPARE(worker.colouredImages().count(), kept);
        }
    }

    // A render for a look: build/artifacts/lensflare-render.png.
    void artifact()
    {
        // The test renderer paints a soft disc whatever the "type" says, so "ring" and "disc"
        // differ from "glow" here in size and shade alone. The seed is fixed, so the five spots
        // land in the same places on each run.
        const QString path = description(QStringLiteral("look"), R"({
            "resources": {"core": {"type": "glow", "width": "220", "shade": "255,230,180"},
                          "halo": {"type": "ring", "width": "120", "shade": "90,140,255"},
                          "spot": {"type": "disc", "width": "60", "shade": "120,255,160"}},
            "objects": [{"file": "$core"},
                        {"file": "$halo", "pos": "0.4", "opacity": 0.7},
                        {"file": "$spot", "number": 5, "pos-range": "-1.2,0.2", "scale-range": "0.4,1.4",
                         "hue-range": "-60,60", "opacity-range": "0.3,0.8"},
                        {"file": "soft.png", "pos": "-0.6", "scale": "3", "clip": "0.9,0.9,0.4", "blend": "screen",
                         "tint": "255,120,40"}]})");
        // The renderer is called directly to make a 200 x 200 picture file. It has to be saved
        // before the render, which reads it as a plain file next to the description.
        QVERIFY(lensflareTestDraw({{"width", 200}, {"shade", "255,255,255"}}, QSize()).save(mFolder + "/soft.png"));
        FilterLensFlareWorker worker;
        const QImage out = worker.processImage(lensflarePhoto(480, 320), lensflareParams(path), 0, 100);
        const QString folder = LvTest::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(folder));
        // The picture is for looking at: the test checks that it can be written and compares no
        // pixels.
        QVERIFY(out.save(folder + QStringLiteral("/lensflare-render.png")));
    }
};

LV_TEST_CLASS(TstLensflareWorker)
#include "tst_lensflareworker.moc"
