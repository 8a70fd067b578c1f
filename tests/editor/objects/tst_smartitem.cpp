// The smart object on an object layer with a fake renderer: the drop shadow's
// direction and blur, the aspect switch when distortion ends, which changes render,
// the reduced copy painted from a large picture, shadow modes, state maps (style
// template, round trips, bounds on outside values, flips) and waiting for a picture.
#include "LvTest.h"

#include "CoSettings.h"
#include "EditorObjectSmartEngine.h"
#include "EditorObjectSmartItem.h"
#include "FilterWorker.h"
#include "ObjectLayerFixture.h"
#include "SmartContentFixture.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <cmath>
#include <memory>

// What the fake renderer was asked; shared with the test class.
struct SmartItemLog {
    // Raised at the start of a render, so a new count does not mean that the picture has arrived.
    // Tests that need the picture also wait for renderedImage().
    std::atomic<int> renders { 0 };
    // Not one-shot: while it is set, each render that starts takes a permit or waits for one.
    // Clear it before releasing, so that a later render doesn't stop again.
    std::atomic<bool> hang { false };
    QSemaphore release;
    QColor colour = QColor(20, 160, 60);
};

namespace
{

// Draws a picture of the requested size (at least 1 x 1) in one colour; with hang
// set it waits until released, as a render that never answers.
class SmartItemWorker : public FilterWorker
{
public:
    explicit SmartItemWorker(std::shared_ptr<SmartItemLog> log)
        : mLog(std::move(log))
    {
    }

    QImage processImage(const QImage &, const QVariantMap &parameters, int, int) override
    {
        ++mLog->renders;
        if (mLog->hang.load())
            mLog->release.acquire();
        // A mirrored object has a rectangle with negative width or height, hence the absolute
        // values below. The lower limit of 1 matters because a QImage with a zero side is null and
        // could not be told from a failed render.
        const QRectF r = parameters.value(QStringLiteral("rect")).toRectF();
        QImage image(std::max(1, int(std::abs(r.width()))), std::max(1, int(std::abs(r.height()))),
            QImage::Format_ARGB32_Premultiplied);
        image.fill(mLog->colour);
        return image;
    }

private:
    std::shared_ptr<SmartItemLog> mLog;
};

const char kSmartItemDescription[] = R"({"name": "singlepoly", "controls": [
  {"control": "sliderbox", "name": "sides", "range": "3,12", "default": 5},
  {"control": "color", "name": "color", "default": "200,10,10"}]})";

// The expected offsets are written to two decimals (4.5 / sqrt(2) = 3.18198 appears as 3.18), so
// an exact comparison would fail.
bool smartItemNear(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
}

} // namespace

class TestSmartItem : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SmartContentFixture> mContent;
    std::shared_ptr<SmartItemLog> mLog;
    QString mPath;

    // Returns an object the caller must own: tests wrap it in a unique_ptr or hand it to a layer.
    // No description is loaded, so it stays invalid until load() or restoreState() supplies one.
    EditorObjectSmartItem *newItem(const QRectF &rect = QRectF(-100, -50, 200, 100))
    {
        auto *item = new EditorObjectSmartItem(new SmartItemWorker(mLog), nullptr);
        item->setRect(rect);
        return item;
    }

    QVariantMap parametersOf(const QString &path) { return { { QStringLiteral("path"), path } }; }

    // Paints the object into a transparent image of its bounds.
    QImage paintOf(EditorObjectSmartItem *item)
    {
        const QRectF b = item->boundingRect();
        // One transparent pixel is added on each side, matched by the (1, 1) shift below, so that
        // edges drawn on the bounds are not cut off.
        QImage image(b.size().toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-b.topLeft() + QPointF(1, 1));
        item->paint(&painter, b);
        return image;
    }

    // Paints the object as the scene does, in scene pixels of a 60 x 40 canvas whose
    // centre is the scene's origin.
    QImage sceneLikePaintOf(EditorObjectSmartItem *item)
    {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(30, 20);
        // Applies the position but not the object's angle, so this is meant for objects that are
        // not turned.
        painter.translate(item->pos());
        item->paint(&painter, item->boundingRect());
        return image;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    void init()
    {
        mContent = std::make_unique<SmartContentFixture>();
        mPath = mContent->write(QStringLiteral("free/poly.len"), kSmartItemDescription);
        mLog = std::make_shared<SmartItemLog>();
    }

    void cleanup()
    {
        // Cleared before the permits are handed out, so that a render starting in between does not
        // wait.
        mLog->hang = false;
        mLog->release.release(8);
        mContent.reset();
    }

    void dropShadowFollowsTheCanvas_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("radius");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<double>("blur");
        QTest::newRow("defaults") << QRectF(-100, -50, 200, 100) << 0 << 0 << QPointF(3.18, 3.18) << 0.0;
        // The offset is in the object's own coordinates, while the shadow must keep falling to the
        // lower right on the canvas. A turn of 90 degrees maps (x, y) to (-y, x), so (3.18, -3.18)
        // lands on (3.18, 3.18).
        QTest::newRow("turned 90") << QRectF(-100, -50, 200, 100) << 90 << 0 << QPointF(3.18, -3.18) << 0.0;
        QTest::newRow("mirrored") << QRectF(100, -50, -200, 100) << 0 << 0 << QPointF(-3.18, 3.18) << 0.0;
        // The stored radius is a tenfold value: 20 gives a blur of 2.0 and leaves the offset as it
        // was.
        QTest::newRow("blurred") << QRectF(-100, -50, 200, 100) << 0 << 20 << QPointF(3.18, 3.18) << 2.0;
    }

    void dropShadowFollowsTheCanvas()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, rotation);
        QFETCH(int, radius);
        QFETCH(QPointF, offset);
        QFETCH(double, blur);
        std::unique_ptr<EditorObjectSmartItem> item(newItem(rect));
        item->setShadowMode(EditorObjectItem::DropShadow);
        item->setAngle(rotation);
        item->setDropShadowRadius(radius);
        const QPointF got = item->shadowOffset(EditorObjectItem::DropShadow);
        QVERIFY2(smartItemNear(got, offset), qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));
        // Turning or mirroring may change the direction of the offset but not its length.
        QCOMPARE(std::hypot(got.x(), got.y()), 4.5);
        QCOMPARE(item->shadowRadius(EditorObjectItem::DropShadow), blur);
    }

    void distortionOffSnapsToTheAspect_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("keep");
        // 105 x 100 is 5 % off the description's square shape, so it becomes 100 x 100 and the
        // aspect is kept again. 200 x 100 is too far off, so the size stays and the aspect is
        // released.
        QTest::newRow("within 10 %") << QRectF(-52.5, -50, 105, 100) << QSizeF(100, 100) << true;
        QTest::newRow("beyond") << QRectF(-100, -50, 200, 100) << QSizeF(200, 100) << false;
    }

    void distortionOffSnapsToTheAspect()
    {
        QFETCH(QRectF, rect);
        QFETCH(QSizeF, size);
        QFETCH(bool, keep);
        std::unique_ptr<EditorObjectSmartItem> item(newItem());
        item->load(parametersOf(mPath));
        item->setPos(30, 40);
        // Has to come before setRect: with distortion on, the rectangle is taken as given, which
        // the size check below confirms.
        item->setDistortionEnabled(true);
        item->setRect(rect);
        QCOMPARE(item->rect().size(), rect.size());
        // Taken in the parent's coordinates, with the object away from the origin, so a snap that
        // shifted the object would show even if its local rectangle looked right.
        const QPointF centre = item->mapToParent(item->rect().center());
        item->setDistortionEnabled(false);
        QCOMPARE(item->rect().size(), size);
        QCOMPARE(item->mapToParent(item->rect().center()), centre);
        QCOMPARE(item->keepAspectRatio(), keep);
        QCOMPARE(item->sizeGuideEnabled(), !keep);
    }

    void onlyResizingRenders()
    {
        ObjectLayerTest::Layer scene;
        auto *item = newItem(QRectF(-50, -50, 100, 100));
        item->load(parametersOf(mPath));
        QVERIFY(scene.layer->addItem(item));
        // Waits for the picture as well as the count, so that the first render is entirely over
        // before the object is moved.
        QVERIFY(LvTest::waitFor([&] { return mLog->renders.load() == 1 && !item->renderedImage().isNull(); }));

        item->setPos(item->pos() + QPointF(25, 10));
        item->setAngle(30);
        QTest::qWait(300);
        QCOMPARE(mLog->renders.load(), 1);

        // The rectangle grows by 2 in each step, from 102 to 110. The changes come faster than the
        // engine's delay, so one render must serve them all, and it must use the last size.
        for (int i = 1; i <= 5; ++i)
            item->setRect(QRectF(-50 - i, -50 - i, 100 + 2 * i, 100 + 2 * i));
        QVERIFY(LvTest::waitFor([&] { return mLog->renders.load() == 2; }));
        QTest::qWait(300);
        QCOMPARE(mLog->renders.load(), 2);
        QVERIFY(LvTest::waitFor([&] { return item->renderedImage().width() == 110; }));
    }

    void largePictureIsPaintedFromAReducedCopy()
    {
        std::unique_ptr<EditorObjectSmartItem> item(newItem(QRectF(-100, -100, 200, 200)));
        // Hands the picture straight to the object, so no description and no render are needed. At
        // 400 pixels for a rectangle 100 wide it is large enough to be reduced.
        item->onImageUpdated(QImage(400, 400, QImage::Format_ARGB32_Premultiplied));
        item->setRect(QRectF(-50, -50, 100, 100));
        paintOf(item.get());
        QCOMPARE(item->scaledImage().size(), QSize(100, 100));
        // The cache key identifies the image's contents. An unchanged key after the second paint
        // shows that the reduced copy was reused and not scaled anew.
        const qint64 key = item->scaledImage().cacheKey();
        paintOf(item.get());
        QCOMPARE(item->scaledImage().cacheKey(), key);

        QImage next(300, 300, QImage::Format_ARGB32_Premultiplied);
        next.fill(Qt::red);
        // The rectangle has not changed, so only the arrival of a new picture can invalidate the
        // reduced copy. Without that, the old one would still be painted.
        item->onImageUpdated(next);
        const QImage painted = paintOf(item.get());
        QVERIFY(item->scaledImage().cacheKey() != key);
        QCOMPARE(QColor(item->scaledImage().pixel(50, 50)), QColor(Qt::red));
        QCOMPARE(QColor(painted.pixel(painted.width() / 2, painted.height() / 2)), QColor(Qt::red));
    }

    void onlyTheDropShadowIsCast_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("cast");
        QTest::newRow("drop") << int(EditorObjectItem::DropShadow) << true;
        QTest::newRow("outer") << int(EditorObjectItem::OuterShadow) << false;
    }

    void onlyTheDropShadowIsCast()
    {
        QFETCH(int, mode);
        QFETCH(bool, cast);
        std::unique_ptr<EditorObjectSmartItem> item(newItem(QRectF(-40, -40, 80, 80)));
        QImage picture(80, 80, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        item->onImageUpdated(picture);
        item->setShadowMode(EditorObjectItem::ShadowMode(mode));
        item->setDropShadowColor(QColor(0, 0, 255));
        paintOf(item.get());
        const QImage shadow = item->shadowImage();
        // True as soon as one pixel has some alpha, even if it isn't fully opaque. A null shadow
        // image has height 0, so it skips the loop and counts as no shadow.
        bool opaque = false;
        for (int y = 0; y < shadow.height() && !opaque; ++y)
            for (int x = 0; x < shadow.width() && !opaque; ++x)
                opaque = qAlpha(shadow.pixel(x, y)) > 0;
        QCOMPARE(opaque, cast);
    }

    void styleStateLeavesOutTheObject()
    {
        std::unique_ptr<EditorObjectSmartItem> item(newItem());
        item->load(parametersOf(mPath));
        const QVariantMap style = item->state(EditorObjectItem::StateType::Style);
        for (const char *key : { "parameters", "image", "shadowMode", "keepAspectRatio", "transform" })
            QVERIFY2(!style.contains(QLatin1String(key)), key);
        for (const char *key : { "dropShadowAngle", "dropShadowLength", "dropShadowRadius", "dropShadowColor" })
            QVERIFY2(style.contains(QLatin1String(key)), key);

        std::unique_ptr<EditorObjectSmartItem> fresh(newItem());
        // A style map has no "parameters", so even a Full restore leaves the object without a
        // description. It can then still be loaded normally, which is how a remembered style is
        // put under a newly chosen object.
        fresh->restoreState(style, EditorObjectItem::StateType::Full);
        QVERIFY(!fresh->isValid());
        fresh->load(parametersOf(mPath));
        QVERIFY(fresh->isValid());
    }

    void fullStateRoundTrip_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::newRow("shadow") << QVariantMap { { "shadowMode", "DropShadow" }, { "dropShadowAngle", 120 },
            { "dropShadowLength", 40 }, { "dropShadowRadius", 12 }, { "dropShadowColor", 0x80FF0000u } };
        QTest::newRow("flipped, free aspect") << QVariantMap { { "transform", QTransform::fromScale(-1, -1) },
            { "keepAspectRatio", false }, { "shadowMode", "OuterShadow" } };
        QTest::newRow("controls") << QVariantMap { { "sides", 9.0 }, { "color", 0xFF102030u } };
    }

    void fullStateRoundTrip()
    {
        QFETCH(QVariantMap, changes);
        std::unique_ptr<EditorObjectSmartItem> item(newItem());
        item->load(parametersOf(mPath));
        QVariantMap map = item->state(EditorObjectItem::StateType::Full);
        QVariantMap parameters = map.value("parameters").toMap();
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
            // Keys the state already has, such as shadowMode, are changed at the top level.
            // Others, such as sides, belong to the description's controls and go into the nested
            // map.
            if (map.contains(it.key()))
                map.insert(it.key(), it.value());
            else
                parameters.insert(it.key(), it.value());
        }
        // value() returned a copy, so the edited parameters must be put back or the changes to the
        // controls would be lost.
        map.insert("parameters", parameters);
        item->restoreState(map, EditorObjectItem::StateType::Full);
        // Read back from the object instead of using the edited map, so the comparison is between
        // two states written by the same code and not between the types the test happened to use.
        const QVariantMap original = item->state(EditorObjectItem::StateType::Full);

        // Starts with another rectangle and without a description, so an equal state can only have
        // come from the map.
        std::unique_ptr<EditorObjectSmartItem> copy(newItem(QRectF(0, 0, 10, 10)));
        copy->restoreState(original, EditorObjectItem::StateType::Full);
        QCOMPARE(copy->state(EditorObjectItem::StateType::Full), original);
        std::unique_ptr<EditorObjectItem> cloned(item->clone());
        QCOMPARE(cloned->state(EditorObjectItem::StateType::Full), original);
    }

    void outsideValuesAreBounded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("huge radius") << "dropShadowRadius" << QVariant(1e9) << QVariant(100);
        QTest::newRow("huge length") << "dropShadowLength" << QVariant(1e9) << QVariant(100);
        QTest::newRow("negative length") << "dropShadowLength" << QVariant(-4) << QVariant(1);
        // Angles are clamped to 0 to 360, not wrapped: 720 becomes 360 and -30 becomes 0.
        QTest::newRow("angle past a turn") << "dropShadowAngle" << QVariant(720) << QVariant(360);
        QTest::newRow("negative angle") << "dropShadowAngle" << QVariant(-30) << QVariant(0);
        QTest::newRow("flip kept") << "transform" << QVariant(QTransform::fromScale(1, -1))
                                   << QVariant(QTransform::fromScale(1, -1));
        // Only a pure flip, with factors of 1 or -1 and nothing else, survives. This one also
        // shifts by 5, so the whole transform is replaced by the identity and not just the shift
        // removed.
        QTest::newRow("moved flip") << "transform" << QVariant(QTransform(-1, 0, 0, 1, 5, 0))
                                    << QVariant(QTransform());
        QTest::newRow("scale") << "transform" << QVariant(QTransform::fromScale(3, 1)) << QVariant(QTransform());
        QTest::newRow("turn") << "transform" << QVariant(QTransform().rotate(90)) << QVariant(QTransform());
        QTest::newRow("not a transform") << "transform" << QVariant("mirror") << QVariant(QTransform());
    }

    void outsideValuesAreBounded()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        std::unique_ptr<EditorObjectSmartItem> item(newItem());
        // Starts from a complete state and spoils one key, so the result for that key does not
        // hang on other entries being absent.
        QVariantMap map = item->state(EditorObjectItem::StateType::Full);
        map.insert(key, value);
        item->restoreState(map, EditorObjectItem::StateType::Project);
        QCOMPARE(item->state(EditorObjectItem::StateType::Full).value(key), expected);
    }

    void descriptionOutsideTheContentIsNotLoaded()
    {
        const QString outside = mContent->root() + QStringLiteral("/outside.len");
        // The file exists and is a valid description, so a refusal can only be due to where it
        // lies. The path below starts in the content folder and climbs out of it.
        LvTest::writeFile(outside, kSmartItemDescription);
        std::unique_ptr<EditorObjectSmartItem> item(newItem());
        QVariantMap map = item->state(EditorObjectItem::StateType::Full);
        map.insert("parameters", QVariantMap { { "path", mContent->folder() + "/../../../outside.len" } });
        item->restoreState(map, EditorObjectItem::StateType::Project);
        QVERIFY(!item->isValid());
        QVERIFY(item->parameters().isEmpty());
    }

    void flipsAccumulate()
    {
        std::unique_ptr<EditorObjectSmartItem> item(newItem(QRectF(-20, -10, 40, 20)));
        QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        // Black on the left and white on the right, so a horizontal flip is visible; a vertical
        // flip leaves this picture unchanged and is checked through the transform. The temporary
        // painter ends with the statement, before the picture is used again.
        QPainter(&picture).fillRect(0, 0, 20, 20, Qt::black);
        item->onImageUpdated(picture);
        const QImage plain = paintOf(item.get());
        item->flipContent(true);
        const QImage mirrored = paintOf(item.get());
        QCOMPARE(mirrored, plain.mirrored(true, false));
        item->flipContent(false);
        QCOMPARE(item->flipTransform(), QTransform::fromScale(-1, -1));
        // A second flip in each direction multiplies -1 by -1, which must give exactly the
        // identity again.
        item->flipContent(true);
        item->flipContent(false);
        QVERIFY(item->flipTransform().isIdentity());
        item->flipContent(true);
        item->resetFlipContent();
        QCOMPARE(paintOf(item.get()), plain);

        // Off a whole pixel, the flipped picture lands on the same whole pixels as
        // the plain one, mirrored about the object's centre.
        item->setPos(0.3, 0.4);
        const QImage plainOnCanvas = sceneLikePaintOf(item.get());
        item->flipContent(true);
        QCOMPARE(sceneLikePaintOf(item.get()), plainOnCanvas.mirrored(true, false));
    }

    void undoOfTheControlsRendersAtOnce()
    {
        std::unique_ptr<EditorObjectSmartItem> item(newItem(QRectF(-30, -30, 60, 60)));
        item->load(parametersOf(mPath));
        // Finishes the first render before the counter is read; otherwise that render could be
        // mistaken for the one the restore should cause.
        item->sync();
        const int before = mLog->renders.load();
        QVariantMap map = item->state(EditorObjectItem::StateType::Full);
        QVariantMap parameters = map.value("parameters").toMap();
        parameters.insert("sides", 11.0);
        map.insert("parameters", parameters);
        // The rectangle is the same as before and only sides differs, so a changed parameter has
        // to be enough to start a render.
        item->restoreState(map, EditorObjectItem::StateType::Full);
        QVERIFY(LvTest::waitFor([&] { return mLog->renders.load() == before + 1; }, 3000));
    }

    void syncWaitsForThePicture()
    {
        std::unique_ptr<EditorObjectSmartItem> item(newItem(QRectF(-30, -20, 60, 40)));
        item->load(parametersOf(mPath));
        item->sync();
        // Checked without any waiting loop: when sync() returns, the picture has to be there
        // already at the size of the rectangle.
        QCOMPARE(item->renderedImage().size(), QSize(60, 40));
        QCOMPARE(QColor(item->renderedImage().pixel(5, 5)), mLog->colour);
    }

    void syncGivesUpOnARenderThatNeverAnswers()
    {
        std::unique_ptr<EditorObjectSmartItem> item(newItem(QRectF(-30, -20, 60, 40)));
        item->load(parametersOf(mPath));
        item->sync();
        const QImage before = item->renderedImage();
        QVERIFY(!before.isNull());

        // Set only after a first picture exists, so there is something to keep when the second
        // render gets stuck.
        mLog->hang = true;
        item->setSyncTimeout(400);
        item->setRect(QRectF(-40, -20, 80, 40));
        // The log may already contain such lines, so the test compares with the earlier number and
        // expects exactly one more.
        const int logged = CoSettings::getLogs().count(QStringLiteral("EditorObjectSmartItem sync:"));
        QElapsedTimer clock;
        clock.start();
        item->sync();
        // Must have waited for about the 400 ms set above; the 50 ms of slack allow for coarse
        // timers.
        QVERIFY(clock.elapsed() >= 350);
        QCOMPARE(CoSettings::getLogs().count(QStringLiteral("EditorObjectSmartItem sync:")), logged + 1);
        QCOMPARE(item->renderedImage(), before);
        // Clearing the switch doesn't wake the render that is already waiting; the permit does
        // that.
        mLog->hang = false;
        mLog->release.release();
        // The render that was waited for still arrives afterwards.
        QVERIFY(LvTest::waitFor([&] { return item->renderedImage().width() == 80; }, 3000));
    }
};

LV_TEST_CLASS(TestSmartItem)

#include "tst_smartitem.moc"
