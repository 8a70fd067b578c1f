// The freckle removal worker: what it asks its spot detector for, the detection
// view, dark dots on skin filled under the brush, clean skin left alone, and a
// rectangle of no size.
#include "FilterFreckleRemovalWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"
#include "LvTest.h"

#include <QPainter>

#include <memory>

namespace {

// Its qGray is 188 and that of the dots 84, a gap far wider than the tolerance dotsFilled allows.
const QRgb kFreckleSkin = qRgb(226, 176, 146);

// Flat skin with 3 × 3 dark dots at the given centres.
QImage freckleSkin(const QSize &size, const QList<QPoint> &dots)
{
    // Each dot is given by its centre: (50, 50) covers 49 to 51 both ways.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kFreckleSkin);
    QPainter painter(&image);
    for (const QPoint &dot : dots)
        painter.fillRect(QRect(dot - QPoint(1, 1), QSize(3, 3)), QColor(120, 70, 50));
    return image;
}

// Alpha8 keeps only the alpha, so opaque black writes 255 for brushed and the fill leaves 0
// elsewhere. The mask has the size of the photo and uses its coordinates, not those of the
// rectangle.
QImage freckleMask(const QSize &size, const QRect &brushed)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // mask is returned.
    QPainter(&mask).fillRect(brushed, Qt::black);
    return mask;
}

// Wraps the bare address without taking ownership: the image must live until processImage has
// returned. The const_cast is there only because a void pointer in the variant cannot carry the
// const.
QVariant frecklePointer(const QImage *image)
{
    return QVariant::fromValue(static_cast<void *>(const_cast<QImage *>(image)));
}

// Hands back white (no spot) and keeps what it was asked.
class FreckleDetectorDouble : public FilterWorker
{
public:
    // The map is shared with the test, which can therefore read the parameters whoever owns the
    // detector and however long it lives.
    explicit FreckleDetectorDouble(std::shared_ptr<QVariantMap> asked) : mAsked(std::move(asked)) {}
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        *mAsked = parameters;
        QImage white(image.size(), QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        return white;
    }

private:
    std::shared_ptr<QVariantMap> mAsked;
};

// The worker keeps a pointer to the controller, so the controller is declared first and destroyed
// last. The worker may be null if the registry has no such name, and run must not be called then.
struct FreckleRun
{
    FilterWorkerController controller{3};
    std::unique_ptr<FilterWorker> worker{FilterWorkerRegistry::create(QStringLiteral("FilterFreckleRemovalWorker"))};
    FreckleRun()
    {
        if (worker)
            worker->setController(&controller);
    }
    QImage run(const QImage &source, const QImage &mask, const QRect &rect, const QVariantMap &more = {}) const
    {
        QVariantMap parameters{{"srcRect", rect}, {"maskImage", frecklePointer(&mask)}, {"detail", 1},
                               {"erode", true}, {"viewThreshold", false}, {"brushRadius", 9}};
        // Inserting replaces an existing key, so the caller's values win over the defaults above.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            parameters.insert(it.key(), it.value());
        return worker->processImage(source, parameters, 0, 100);
    }
};

} // namespace

class TstFrecklesWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // k = 3000 / 200 = 15 for a 300 × 200 rectangle of a 4000 × 3000 photo.
    void detectorParameters_data()
    {
        QTest::addColumn<int>("detail");
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("delta");
        // With k = 15 the radii are 50 k, 10 k and 2 k. Any detail other than 0 or 2 has to give
        // the middle row's values.
        QTest::newRow("low") << 0 << 750.0 << 3;
        QTest::newRow("mid") << 1 << 150.0 << 3;
        QTest::newRow("high") << 2 << 30.0 << 1;
        QTest::newRow("3 acts as mid") << 3 << 150.0 << 3;
        QTest::newRow("-1 acts as mid") << -1 << 150.0 << 3;
    }
    void detectorParameters()
    {
        QFETCH(int, detail);
        QFETCH(double, radius);
        QFETCH(int, delta);
        const QString name = QStringLiteral("FilterThresholdWorker");
        // Kept so that the real detector can be put back; the registry is shared by the whole
        // process, and a double left in it would reach other tests.
        const FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor(name);
        auto asked = std::make_shared<QVariantMap>();
        FilterWorkerRegistry::remove(name);
        FilterWorkerRegistry::add(name, [asked](const QVariant &) { return new FreckleDetectorDouble(asked); });
        // Built while the double is registered and run only after the real one is back, so the
        // test relies on the worker creating its detector on construction.
        FreckleRun run;
        // Restored before the first check, because a failing QVERIFY or QCOMPARE returns from the
        // method at once.
        FilterWorkerRegistry::remove(name);
        FilterWorkerRegistry::add(name, real);
        QVERIFY(run.worker);
        QImage photo(4000, 3000, QImage::Format_ARGB32_Premultiplied);
        photo.fill(kFreckleSkin);
        const QRect rect(1200, 900, 300, 200);
        const QImage mask = freckleMask(photo.size(), rect);
        // The detector finds no spot: the photo comes back as it was.
        const QImage out = run.run(photo, mask, rect, {{"detail", detail}});
        QCOMPARE(out, photo);
        // A key that was never passed would read as 0 or false, so each expected value also proves
        // that its key was sent.
        QCOMPARE(asked->value("radius").toDouble(), radius);
        QCOMPARE(asked->value("delta").toInt(), delta);
        QCOMPARE(asked->value("adaptive").toBool(), true);
    }

    // Red on the spots and on the rectangle's unbrushed part; brushed skin as it was.
    void detectionView()
    {
        FreckleRun run;
        const QImage photo = freckleSkin(QSize(120, 100), {QPoint(50, 50), QPoint(70, 40)});
        const QRect rect(30, 25, 60, 50);
        const QRect brushed(40, 30, 40, 30);
        const QImage mask = freckleMask(photo.size(), brushed);
        // With erode off the spots are not grown, so exactly the 3 x 3 pixels of each dot must
        // turn red.
        const QImage out = run.run(photo, mask, rect, {{"viewThreshold", true}, {"erode", false}});
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) {
                const QPoint p(x, y);
                const bool dot = photo.pixel(x, y) != kFreckleSkin;
                QRgb expected = photo.pixel(x, y);
                // Both dots lie under the brush, so they test the spot half of the condition,
                // while the frame between the brushed part and the rectangle tests the other half.
                // Outside the rectangle the photo must stay.
                if (rect.contains(p) && (dot || !brushed.contains(p)))
                    expected = qRgb(255, 0, 0);
                QCOMPARE(out.pixel(x, y), expected);
            }
    }

    // Dark dots under the brush are filled with skin (the high detail's window is
    // narrower than these dots).
    void dotsFilled_data()
    {
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("erode");
        QTest::newRow("mid, grown") << 1 << true;
        QTest::newRow("low") << 0 << false;
    }
    void dotsFilled()
    {
        QFETCH(int, detail);
        QFETCH(bool, erode);
        FreckleRun run;
        const QList<QPoint> dots{QPoint(55, 48), QPoint(72, 60), QPoint(90, 52)};
        const QImage photo = freckleSkin(QSize(160, 120), dots);
        const QRect rect(40, 35, 70, 40);
        const QImage mask = freckleMask(photo.size(), rect);
        const QImage out = run.run(photo, mask, rect, {{"detail", detail}, {"erode", erode}});
        const int skin = qGray(kFreckleSkin);
        for (const QPoint &dot : dots)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Passes from 178 upwards: the check is one-sided, so a fill lighter than the
                    // skin is accepted, while an untouched dot at 84 fails by far.
                    const int grey = qGray(out.pixel(dot + QPoint(dx, dy)));
                    QVERIFY2(skin - grey <= 10, qPrintable(QStringLiteral("%1 at %2,%3")
                                                               .arg(grey)
                                                               .arg(dot.x() + dx)
                                                               .arg(dot.y() + dy)));
                }
        // Nothing outside the work area moved.
        QCOMPARE(out.copy(0, 0, 160, 10), photo.copy(0, 0, 160, 10));
    }

    // No spot under the brush: no fill, not a bit changed (even with a dot
    // outside the brushed part).
    void cleanSkinUntouched()
    {
        FreckleRun run;
        // The dot is inside the rectangle but outside the brushed part, so only the mask keeps it
        // from being filled.
        const QImage photo = freckleSkin(QSize(120, 100), {QPoint(20, 20)});
        const QRect rect(10, 10, 70, 60);
        const QImage mask = freckleMask(photo.size(), QRect(40, 40, 30, 20));
        QCOMPARE(run.run(photo, mask, rect), photo);
    }

    void emptyRectangle_data()
    {
        // The rows cover a rectangle empty in both directions, one empty in height only, and one
        // with a size of its own that shares no pixel with the photo.
        QTest::addColumn<QRect>("rect");
        QTest::newRow("zero size") << QRect(30, 30, 0, 0);
        QTest::newRow("no height") << QRect(30, 30, 20, 0);
        QTest::newRow("outside") << QRect(300, 30, 20, 20);
    }
    void emptyRectangle()
    {
        QFETCH(QRect, rect);
        FreckleRun run;
        // The dot lies under the brush, so a fill that ran in spite of the empty rectangle would
        // show as a difference.
        const QImage photo = freckleSkin(QSize(120, 100), {QPoint(35, 35)});
        const QImage mask = freckleMask(photo.size(), QRect(20, 20, 40, 40));
        QCOMPARE(run.run(photo, mask, rect), photo);
        // Nor a mask of another size.
        const QImage small = freckleMask(QSize(60, 50), QRect(20, 20, 20, 20));
        // The rectangle is a usable one and contains the dot, so the mask's size alone must stop
        // the work. Read at the photo's coordinates, a mask of 50 rows would end before the
        // rectangle does, at row 59.
        QCOMPARE(run.run(photo, small, QRect(20, 20, 40, 40)), photo);
    }
};

LV_TEST_CLASS(TstFrecklesWorker)
#include "tst_frecklesworker.moc"
