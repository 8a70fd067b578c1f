// The 3D render: its tiles and progress, the output trimmed to the object or kept
// centred with its background, the turn of rotateZ, the paths without shaders or
// without a context. The class runs twice: offscreen, where no GL context can be
// made (the render gives the source back and one notice), and on an X server
// (CTest editor/threed/render3d_gl), where the scenes are drawn.
#include "LvTest.h"

#include "CoBrush.h"
#include "CoResource.h"
#include "CoToast.h"
#include "Filter3DWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerControllerHolder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QTemporaryDir>

#include <memory>

namespace {

bool render3dHasGl()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

QImage render3dPhoto(const QSize &size, QRgb left, QRgb right)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < size.width() / 2 ? left : right);
    return image;
}

struct Render3dRun
{
    QImage image;
    QList<int> progress;
};

// One run through a processor, as the editor makes it, with the surface given.
Render3dRun render3dRun(QImage photo, QVariantMap parameters, QOffscreenSurface *surface)
{
    static Filter3DWorker worker;
    FilterWorkerControllerHolder holder(2);
    FilterProcessor processor(&holder);
    Render3dRun run;
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::progressChanged, [&run](int v) { run.progress.append(v); });
    QObject::connect(&processor, &FilterProcessor::processFinished, [&](QImage image, ActionProperty, int) {
        run.image = image;
        done = true;
    });
    parameters.insert("surface", QVariant::fromValue(static_cast<void *>(surface)));
    processor.processImage(&worker, photo, ActionProperty("3D", parameters), 0, 0, 100);
    LvTest::waitFor([&] { return done; }, 120000);
    // Progress comes queued before the result; let the last of it in.
    QCoreApplication::processEvents();
    return run;
}

QVariantMap render3dLit(QVariantMap parameters)
{
    parameters.insert("lights", QVariantMap{{"brightness", 100}, {"intensity", 0}});
    return parameters;
}

QStringList render3dToasts()
{
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *toast = qobject_cast<CoToastWidget *>(w))
            if (toast->isVisible())
                texts << toast->currentText() << QString::number(toast->pendingCount());
    return texts;
}

QString blueFill()
{
    return CoBrush(QColor(0, 0, 255), QString(), 255).save();
}

} // namespace

class TestRender3d : public QObject
{
    Q_OBJECT

    std::unique_ptr<QOffscreenSurface> mSurface;

private Q_SLOTS:
    void initTestCase()
    {
        CoResource::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources"));
        mSurface.reset(Filter3dEngine::getOpenglSurface());
        QCOMPARE(Filter3dEngine::isValidOpengl(mSurface.get()), render3dHasGl());
        QVERIFY(!Filter3dEngine::isValidOpengl(nullptr));
    }

    void cleanupTestCase()
    {
        CoResource::setResourcePath(QString());
    }

    void outputWithAndWithoutDisplay()
    {
        // A 100 x 60 render with its object at (20, 10) .. (39, 29) and a hole in it.
        QImage render(100, 60, QImage::Format_RGBA8888_Premultiplied);
        render.fill(Qt::transparent);
        for (int y = 10; y < 30; ++y)
            for (int x = 20; x < 40; ++x)
                render.setPixelColor(x, y, QColor(255, 0, 0));
        render.setPixelColor(25, 15, Qt::transparent);

        // Equal cuts off both sides keep the render's centre: 20 columns, 10 rows.
        const QImage shown = Filter3DWorker::finishOutput(render, {{"display", true}});
        QCOMPARE(shown.size(), QSize(60, 40));
        QCOMPARE(shown.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
        // The background (white without a fill) only inside the object's box.
        QCOMPARE(shown.pixel(5, 5), qRgb(255, 255, 255));
        QCOMPARE(qAlpha(shown.pixel(20, 0)), 0);
        QCOMPARE(qAlpha(shown.pixel(59, 39)), 0);

        // Trimmed: exactly the box, the fill under every transparent pixel.
        const QImage trimmed = Filter3DWorker::finishOutput(render, {{"backgroundBrush", blueFill()}});
        QCOMPARE(trimmed.size(), QSize(20, 20));
        QCOMPARE(trimmed.pixel(5, 5), qRgb(0, 0, 255));
        QCOMPARE(trimmed.pixel(19, 19), qRgb(255, 0, 0));

        // Nothing drawn: the whole render is background, shown or not.
        QImage empty(30, 20, QImage::Format_RGBA8888_Premultiplied);
        empty.fill(Qt::transparent);
        for (bool display : {false, true}) {
            const QImage filled = Filter3DWorker::finishOutput(empty, {{"display", display}});
            QCOMPARE(filled.size(), QSize(30, 20));
            QCOMPARE(filled.pixel(0, 0), qRgb(255, 255, 255));
            QCOMPARE(filled.pixel(29, 19), qRgb(255, 255, 255));
        }
    }

    void withoutContextTheSourceAndOneNotice()
    {
        const QImage photo = render3dPhoto(QSize(40, 30), qRgb(200, 10, 10), qRgb(10, 10, 200));
        // A null surface, and offscreen any surface, is a context that cannot be made.
        QList<QOffscreenSurface *> surfaces{nullptr};
        if (!render3dHasGl())
            surfaces << mSurface.get();
        for (QOffscreenSurface *surface : surfaces) {
            const Render3dRun run = render3dRun(photo, {{"mode", 1}}, surface);
            QCOMPARE(run.image, photo);
            QVERIFY(run.progress.isEmpty());
            QVERIFY(LvTest::waitFor([] { return !render3dToasts().isEmpty(); }));
            QCOMPARE(render3dToasts(), QStringList({QStringLiteral("gpu/opengl3derror"), QStringLiteral("0")}));
        }
    }

    void tilesAndProgress_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QList<int>>("progress");
        // The cube renders at 1.15 times the photo.
        QTest::newRow("1024 x 1024") << QSize(891, 891) << QList<int>{0};
        QTest::newRow("1025 x 1024") << QSize(892, 891) << QList<int>{0, 50};
        QTest::newRow("3 x 2 tiles") << QSize(2000, 1200) << QList<int>{0, 16, 33, 50, 66, 83};
    }
    void tilesAndProgress()
    {
        if (!render3dHasGl())
            QSKIP("no GL context offscreen (runs as editor/threed/render3d_gl)");
        QFETCH(QSize, photo);
        QFETCH(QList<int>, progress);
        const Render3dRun run = render3dRun(render3dPhoto(photo, qRgb(200, 0, 0), qRgb(0, 0, 200)),
            render3dLit({{"mode", 2}}), mSurface.get());
        QCOMPARE(run.progress, progress);
        QVERIFY(!run.image.isNull());
        // Trimmed to the cube, inside the render.
        QVERIFY(run.image.width() < photo.width() * 1.15 && run.image.height() < photo.height() * 1.15);
        QCOMPARE(qAlpha(run.image.pixel(run.image.width() / 2, run.image.height() / 2)), 255);
    }

    void emptySceneIsTheBackgroundAtRenderSize()
    {
        if (!render3dHasGl())
            QSKIP("no GL context offscreen (runs as editor/threed/render3d_gl)");
        const QImage photo = render3dPhoto(QSize(101, 47), qRgb(200, 0, 0), qRgb(0, 0, 200));
        for (bool display : {false, true}) {
            const Render3dRun run
                = render3dRun(photo, {{"mode", 17}, {"display", display}, {"backgroundBrush", blueFill()}}, mSurface.get());
            QCOMPARE(run.image.size(), QSize(160, 74));
            QCOMPARE(run.image.pixel(0, 0), qRgb(0, 0, 255));
            QCOMPARE(run.image.pixel(159, 73), qRgb(0, 0, 255));
        }
    }

    void shownSphereKeepsItsPlace()
    {
        if (!render3dHasGl())
            QSKIP("no GL context offscreen (runs as editor/threed/render3d_gl)");
        const QImage photo = render3dPhoto(QSize(400, 300), qRgb(200, 0, 0), qRgb(0, 0, 200));
        const Render3dRun shown = render3dRun(photo, render3dLit({{"mode", 1}, {"display", true}}), mSurface.get());
        const QImage &image = shown.image;
        QVERIFY(!image.isNull());
        // The sphere is centred: margins left and right (top and bottom) alike, and
        // the white background fills only its box, whose corners the sphere leaves.
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QVERIFY(right > left && bottom > top);
        QVERIFY2(std::abs(left - (image.width() - 1 - right)) <= 1, qPrintable(QString::number(left)));
        QVERIFY2(std::abs(top - (image.height() - 1 - bottom)) <= 1, qPrintable(QString::number(top)));
        QCOMPARE(image.pixel(left, top), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(right, bottom), qRgb(255, 255, 255));
        // Without "display": the box (the final render's multisampled edge may reach a
        // pixel further than the preview's).
        const Render3dRun trimmed = render3dRun(photo, render3dLit({{"mode", 1}}), mSurface.get());
        QVERIFY2(std::abs(trimmed.image.width() - (right - left + 1)) <= 2
                && std::abs(trimmed.image.height() - (bottom - top + 1)) <= 2,
            qPrintable(QStringLiteral("%1 x %2").arg(trimmed.image.width()).arg(trimmed.image.height())));
        QCOMPARE(trimmed.image.pixel(0, 0), qRgb(255, 255, 255));
    }

    // The teapot lies inside the render, away from every edge, on portrait, square
    // and landscape photos, also turned so that its spout points up or at the camera.
    // The shown form keeps the object centred by cutting the narrower margin from
    // both sides: an object that reaches an edge keeps the whole render size.
    void teapotStaysInView_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QVariantMap>("turn");
        QTest::newRow("portrait") << QSize(120, 160) << QVariantMap();
        QTest::newRow("square") << QSize(120, 120) << QVariantMap();
        QTest::newRow("landscape") << QSize(160, 120) << QVariantMap();
        QTest::newRow("landscape, spout up") << QSize(160, 120) << QVariantMap{{"rotateZ", -90}};
        QTest::newRow("portrait, spout ahead") << QSize(120, 160) << QVariantMap{{"rotateY", 60}};
    }
    void teapotStaysInView()
    {
        if (!render3dHasGl())
            QSKIP("no GL context offscreen (runs as editor/threed/render3d_gl)");
        QFETCH(QSize, photo);
        QFETCH(QVariantMap, turn);
        QVariantMap parameters = render3dLit({{"mode", 6}, {"display", true}});
        for (auto it = turn.cbegin(); it != turn.cend(); ++it)
            parameters.insert(it.key(), it.value());
        const Render3dRun run
            = render3dRun(render3dPhoto(photo, qRgb(200, 0, 0), qRgb(0, 0, 200)), parameters, mSurface.get());
        const QSize whole = Filter3DWorker::renderSize(photo, 6, 0);
        QVERIFY(!run.image.isNull());
        QVERIFY2(run.image.width() < whole.width() && run.image.height() < whole.height(),
            qPrintable(QStringLiteral("%1 x %2 of %3 x %4")
                           .arg(run.image.width()).arg(run.image.height()).arg(whole.width()).arg(whole.height())));
    }

    void rotateZTurnsTheOtherWay()
    {
        if (!render3dHasGl())
            QSKIP("no GL context offscreen (runs as editor/threed/render3d_gl)");
        // The square: the photo's left half red, its right half blue.
        const QImage photo = render3dPhoto(QSize(300, 300), qRgb(220, 0, 0), qRgb(0, 0, 220));
        const auto sides = [&](int rotateZ) {
            const QImage image = render3dRun(photo, render3dLit({{"mode", 8}, {"rotateZ", rotateZ}}), mSurface.get()).image;
            const int w = image.width(), h = image.height();
            return QList<QColor>{QColor(image.pixel(w / 4, h / 2)), QColor(image.pixel(3 * w / 4, h / 2)),
                QColor(image.pixel(w / 2, h / 4)), QColor(image.pixel(w / 2, 3 * h / 4))};
        };
        const QList<QColor> straight = sides(0);
        QVERIFY2(straight[0].red() > 150 && straight[0].blue() < 60, qPrintable(straight[0].name()));
        QVERIFY2(straight[1].blue() > 150 && straight[1].red() < 60, qPrintable(straight[1].name()));
        // 90 degrees turns the right side down (clockwise as seen).
        const QList<QColor> turned = sides(90);
        QVERIFY2(turned[2].red() > 150 && turned[2].blue() < 60, qPrintable(turned[2].name()));
        QVERIFY2(turned[3].blue() > 150 && turned[3].red() < 60, qPrintable(turned[3].name()));
    }

    void withoutShadersTheTrimmedSource()
    {
        if (!render3dHasGl())
            QSKIP("no GL context offscreen (runs as editor/threed/render3d_gl)");
        QTemporaryDir empty;
        CoResource::setResourcePath(LvTest::newTempDir(empty));
        // A photo with a transparent border: trimmed, the background under its
        // transparent pixels; nothing drawn.
        QImage photo(60, 40, QImage::Format_ARGB32_Premultiplied);
        photo.fill(Qt::transparent);
        for (int y = 10; y < 30; ++y)
            for (int x = 5; x < 50; ++x)
                photo.setPixel(x, y, qRgb(0, 200, 0));
        photo.setPixel(6, 11, 0);
        const Render3dRun run = render3dRun(photo, {{"mode", 1}, {"backgroundBrush", blueFill()}}, mSurface.get());
        CoResource::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources"));
        QCOMPARE(run.image.size(), QSize(45, 20));
        QCOMPARE(run.image.pixel(0, 0), qRgb(0, 200, 0));
        QCOMPARE(run.image.pixel(1, 1), qRgb(0, 0, 255));
        QVERIFY(run.progress.isEmpty());
    }

    void everySceneDraws_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("wrap") << QVariantMap{{"mode", 0}, {"thickness", 50}};
        QTest::newRow("cube map") << QVariantMap{{"mode", 2}, {"cubetype", 1}};
        QTest::newRow("ellipse cube") << QVariantMap{{"mode", 2}, {"cubetype", 3}, {"color", QColor(0, 255, 0)}};
        QTest::newRow("torus") << QVariantMap{{"mode", 3}};
        QTest::newRow("cone") << QVariantMap{{"mode", 4}, {"height", 40}};
        QTest::newRow("superellipsoid") << QVariantMap{{"mode", 5}, {"factor1", 50}, {"factor2", 150}};
        QTest::newRow("teapot") << QVariantMap{{"mode", 6}};
        QTest::newRow("badge") << QVariantMap{{"mode", 7}};
        QTest::newRow("curl") << QVariantMap{{"mode", 9}, {"curlingtime", 30}};
        QTest::newRow("corner curl") << QVariantMap{{"mode", 10}, {"curlpostl", 60}, {"curlheight", 50}};
        QTest::newRow("side curl") << QVariantMap{{"mode", 11}, {"curlrightamount", 60}, {"curlheight", 50}};
        QTest::newRow("wave") << QVariantMap{{"mode", 12}, {"amount", 30}, {"amplitude", 50}};
        QTest::newRow("bend") << QVariantMap{{"mode", 13}, {"amount", 50}};
        QTest::newRow("dome") << QVariantMap{{"mode", 14}, {"amount", 50}};
        QTest::newRow("fold") << QVariantMap{{"mode", 15}, {"amount", 40}, {"number", 3}};
        QTest::newRow("flaps") << QVariantMap{{"mode", 16}, {"amount", 40}};
    }
    void everySceneDraws()
    {
        if (!render3dHasGl())
            QSKIP("no GL context offscreen (runs as editor/threed/render3d_gl)");
        QFETCH(QVariantMap, parameters);
        const QImage photo = render3dPhoto(QSize(320, 240), qRgb(220, 0, 0), qRgb(0, 0, 220));
        parameters.insert("display", true);
        const QImage image = render3dRun(photo, render3dLit(parameters), mSurface.get()).image;
        QVERIFY(!image.isNull());
        // Something of the photo shows, red or blue, over the white box.
        int photoPixels = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c(image.pixel(x, y));
                if (qAlpha(image.pixel(x, y)) == 255 && std::abs(c.red() - c.blue()) > 100 && c.green() < 80)
                    ++photoPixels;
            }
        QVERIFY2(photoPixels > 200, qPrintable(QString::number(photoPixels)));
    }
};

LV_TEST_CLASS(TestRender3d)
#include "tst_render3d.moc"
