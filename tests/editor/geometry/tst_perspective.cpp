// The perspective tool: the corners of both tilt models, the rendered and cropped
// sizes with the fill in the uncovered corners, rotation with the size kept, the
// bounds on stored values, the centred fill, and the panel from the catalogue with
// its task runs, the disabled apply at 0 and the shared background setting.
#include "../adjust/ColorPickDriver.h"
#include "../adjust/WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorPropertyPerspective.h"
#include "FilterPerspectiveEngine.h"
#include "FilterPerspectiveWorker.h"
#include "FilterScaleWorker.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>

#include <array>

using KernelHarness::at;

namespace PerspectiveTest {

using Corners = std::array<QPointF, 4>; // TL, TR, BL, BR

// Opaque; red from the column, green from the row.
QImage tiltPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(image, x, y, qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), 90));
    return image;
}

QVariantMap tilt(double x, double y, int mode = 0)
{
    return {{QStringLiteral("perspectiveX"), x}, {QStringLiteral("perspectiveY"), y}, {QStringLiteral("p_mode"), mode}};
}

QString solidFill(const QColor &color, int opacity = 255)
{
    return CoBrush(color, QString(), opacity).save();
}

QImage tilted(const QImage &image, const QVariantMap &parameters)
{
    FilterPerspectiveWorker worker;
    return KernelHarness::runWorker(worker, image, parameters);
}

bool near(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) < 2e-3 && qAbs(a.y() - b.y()) < 2e-3;
}

QString cornerText(const Corners &c)
{
    QStringList parts;
    for (const QPointF &p : c)
        parts << QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 3).arg(p.y(), 0, 'f', 3);
    return parts.join(QLatin1Char(' '));
}

} // namespace PerspectiveTest

using namespace PerspectiveTest;
Q_DECLARE_METATYPE(PerspectiveTest::Corners)

class TstPerspective : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // The corners of both models on 1000 x 800, and the engine's bounding
    // rectangle from them.
    void corners_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Corners>("expected");
        QTest::addColumn<QSize>("bounds");
        QTest::newRow("horizontal -50")
            << -0.5 << 0.0 << 0
            << Corners{QPointF(0, 117.157), QPointF(707.107, 0), QPointF(0, 682.843), QPointF(707.107, 800)}
            << QSize(707, 800);
        QTest::newRow("vertical +50")
            << 0.0 << 0.5 << 0
            << Corners{QPointF(0, 0), QPointF(1000, 0), QPointF(146.447, 565.685), QPointF(853.553, 565.685)}
            << QSize(1000, 565);
        // The vertical step narrows the already narrowed image from its top right
        // truncated to 707.
        QTest::newRow("both")
            << -0.5 << 0.5 << 0
            << Corners{QPointF(0, 117.157), QPointF(707, 0), QPointF(103.538, 482.843), QPointF(603.462, 565.685)}
            << QSize(707, 565);
        QTest::newRow("vertical -50")
            << 0.0 << -0.5 << 0
            << Corners{QPointF(146.447, 0), QPointF(853.553, 0), QPointF(0, 565.685), QPointF(1000, 565.685)}
            << QSize(1000, 565);
        QTest::newRow("lens horizontal +50")
            << 0.5 << 0.0 << 1
            << Corners{QPointF(0, -565.685), QPointF(1707.107, 0), QPointF(0, 1365.685), QPointF(1707.107, 800)}
            << QSize(1707, 1930);
        QTest::newRow("lens horizontal +100")
            << 1.0 << 0.0 << 1 << Corners{QPointF(0, -800), QPointF(2000, 0), QPointF(0, 1600), QPointF(2000, 800)}
            << QSize(2000, 2400);
        QTest::newRow("lens vertical -50")
            << 0.0 << -0.5 << 1
            << Corners{QPointF(0, 0), QPointF(1000, 0), QPointF(-707.107, 1365.685), QPointF(1707.107, 1365.685)}
            << QSize(2414, 1365);
    }
    void corners()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, mode);
        QFETCH(Corners, expected);
        QFETCH(QSize, bounds);
        const QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
        FilterPerspectiveEngine engine;
        engine.setRect(image.rect());
        Corners c;
        if (mode)
            FilterPerspectiveWorker::getLensCorrection(image, tilt(x, y), &engine, c.data());
        else
            FilterPerspectiveWorker::getPerspective(image, tilt(x, y), &engine, c.data());
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(c[i], expected[i]), qPrintable(cornerText(c) + QStringLiteral(" != ") + cornerText(expected)));
        QCOMPARE(engine.transformedRect().size(), bounds);
    }

    // The rendered image is the bounding rectangle; the corners the tilted photo
    // leaves get the fill, or stay transparent.
    void renderedWithFill()
    {
        const QImage src = tiltPhoto(1000, 800);
        QVariantMap p = tilt(-0.5, 0);
        const QImage clear = tilted(src, p);
        QCOMPARE(clear.size(), QSize(707, 800));
        QCOMPARE(clear.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(qAlpha(at(clear, 2, 2)), 0);
        QCOMPARE(qAlpha(at(clear, 2, 797)), 0);
        QCOMPARE(qAlpha(at(clear, 700, 2)), 255);
        QCOMPARE(qAlpha(at(clear, 350, 400)), 255);
        // The right edge keeps the full height and the photo's right column.
        QVERIFY(qRed(at(clear, 705, 400)) > 250);

        p.insert(QStringLiteral("backgroundBrush"), solidFill(Qt::blue));
        const QImage filled = tilted(src, p);
        QCOMPARE(at(filled, 2, 2), qRgb(0, 0, 255));
        QCOMPARE(at(filled, 2, 797), qRgb(0, 0, 255));
        QCOMPARE(at(filled, 350, 400), at(clear, 350, 400));

        // A transparent fill leaves transparency.
        p.insert(QStringLiteral("backgroundBrush"), solidFill(Qt::blue, 0));
        QCOMPARE(KernelHarness::firstDifference(tilted(src, p), clear), QString());

        const QImage vertical = tilted(src, tilt(0, 0.5));
        QCOMPARE(vertical.size(), QSize(1000, 565));
        QCOMPARE(qAlpha(at(vertical, 2, 562)), 0);
        QCOMPARE(qAlpha(at(vertical, 500, 300)), 255);
    }

    // Both tilts 0: the photo comes back without a kernel run (no progress), with the
    // fill under it when one is given.
    void neutralIsTheSource()
    {
        const QImage src = tiltPhoto(60, 40);
        FilterWorkerControllerHolder holder(3);
        FilterPerspectiveWorker worker;
        QVariantMap p = tilt(0, 0);
        p.insert(QStringLiteral("size"), 0.0);
        p.insert(QStringLiteral("angle"), 0);
        WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, src, p);
        QCOMPARE(f.result, 0);
        QCOMPARE(KernelHarness::firstDifference(f.image, src), QString());
        QVERIFY2(f.progress.isEmpty(), qPrintable(QString::number(f.progress.size())));

        QImage half = src;
        half.fill(qRgba(0, 0, 0, 0));
        p.insert(QStringLiteral("backgroundBrush"), solidFill(Qt::red));
        f = WorkerHarness::process(holder, &worker, half, p);
        QCOMPARE(at(f.image, 30, 20), qRgb(255, 0, 0));
        QVERIFY(f.progress.isEmpty());
    }

    // The lens model with crop: the window between the second-smallest and the
    // second-largest corner coordinates, read at its offset from the whole render;
    // keeping the size limits it to the source's, moved to the right end.
    void lensCrop()
    {
        const QImage src = tiltPhoto(1000, 800);
        QVariantMap p = tilt(0.5, 0, 1);
        const QImage whole = tilted(src, p);
        QCOMPARE(whole.size(), QSize(1707, 1930));
        p.insert(QStringLiteral("crop"), true);
        const QImage cropped = tilted(src, p);
        QCOMPARE(cropped.size(), QSize(1707, 800));
        QCOMPARE(KernelHarness::firstDifference(cropped, whole.copy(0, 565, 1707, 800)), QString());
        p.insert(QStringLiteral("keepOriginalSize"), true);
        const QImage kept = tilted(src, p);
        QCOMPARE(kept.size(), QSize(1000, 800));
        QCOMPARE(KernelHarness::firstDifference(kept, whole.copy(707, 565, 1000, 800)), QString());
        // Without the lens model keep-size does not limit the crop.
        p.insert(QStringLiteral("p_mode"), 0);
        p.insert(QStringLiteral("perspectiveX"), -0.5);
        QCOMPARE(tilted(src, p).size(), QSize(707, 565));
    }

    // A turn with keep-size scales the turned image to cover the source's frame.
    void turnKeepsTheSize()
    {
        const QImage src = tiltPhoto(100, 80);
        QVariantMap p = tilt(0, 0, 1);
        p.insert(QStringLiteral("angle"), 90);
        const QImage turned = tilted(src, p);
        QCOMPARE(turned.size(), QSize(80, 100));
        p.insert(QStringLiteral("keepOriginalSize"), true);
        const QImage kept = tilted(src, p);
        QCOMPARE(kept.size(), src.size());
        // Covered but for the rendered image's first column, whose pixels lie on the
        // turned photo's far edge.
        for (const QPoint &pt : {QPoint(2, 2), QPoint(97, 2), QPoint(2, 77), QPoint(97, 77), QPoint(50, 40)})
            QCOMPARE(qAlpha(at(kept, pt.x(), pt.y())), 255);
        // A quarter turn to the right: the photo's left column runs along the top.
        QVERIFY(qRed(at(turned, 40, 2)) < 10 && qRed(at(turned, 40, 97)) > 245);
    }

    // The margin: "size" of the height around the source, transparent; a stored
    // size past 1 (or one that overflows an int) is held at the whole height.
    void marginIsBounded()
    {
        const QImage src = tiltPhoto(40, 20);
        QVariantMap p = tilt(0, 0);
        p.insert(QStringLiteral("size"), 0.5);
        const QImage margin = tilted(src, p);
        QCOMPARE(margin.size(), QSize(50, 30));
        QCOMPARE(qAlpha(at(margin, 2, 2)), 0);
        QCOMPARE(at(margin, 5, 5), at(src, 0, 0));
        p.insert(QStringLiteral("size"), 1.0);
        const QImage whole = tilted(src, p);
        QCOMPARE(whole.size(), QSize(60, 40));
        for (double size : {1e300, 3e9, std::numeric_limits<double>::infinity()}) {
            p.insert(QStringLiteral("size"), size);
            const QImage out = tilted(src, p);
            QVERIFY2(out.size() == QSize(60, 40) || (std::isinf(size) && out.size() == src.size()),
                     qPrintable(QString::number(size)));
            QCOMPARE(FilterPerspectiveWorker().parameterSpec().bounded(p).value("size").toDouble(),
                     std::isinf(size) ? 0.0 : 1.0);
        }
    }

    // A lens tilt near a quarter turn on both axes spreads the photo over sixteen
    // times its area: past the image layer's limit the run fails instead of
    // rendering into nothing.
    void hugeOutputFails()
    {
        QImage src(4100, 4100, QImage::Format_ARGB32_Premultiplied);
        src.fill(Qt::gray);
        QVERIFY(16.0 * src.width() * src.height() > double(FilterScaleWorker::kMaxPixels));
        FilterWorkerControllerHolder holder(3);
        FilterPerspectiveWorker worker;
        const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, src, tilt(1, 1, 1));
        QVERIFY(f.image.isNull());
        // Tilts past a quarter turn are held at it.
        QVariantMap p = tilt(7, -3, 1);
        p = worker.parameterSpec().bounded(p);
        QCOMPARE(p.value("perspectiveX").toDouble(), 1.0);
        QCOMPARE(p.value("perspectiveY").toDouble(), -1.0);
        const QImage small = tiltPhoto(30, 20);
        QCOMPARE(KernelHarness::firstDifference(tilted(small, tilt(7, -3, 1)), tilted(small, tilt(1, -1, 1))),
                 QString());
    }

    // The fill is centred on the image: two images of different widths see the
    // pattern's tile at the same place relative to their centres; opacity 0 leaves
    // transparency.
    void patternIsCentred()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("half.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" viewBox=\"0 0 72 72\">"
                   "<rect x=\"0\" y=\"0\" width=\"36\" height=\"72\" fill=\"#000000\"/></svg>\n");
        file.close();
        // Patterns are read from the pattern library only.
        const QString savedLibrary = CoBrush::defaultPatternPath();
        CoBrush::setDefaultPatternPath(dir.path());
        struct Restore
        {
            QString path;
            ~Restore() { CoBrush::setDefaultPatternPath(path); }
        } restore{savedLibrary};
        CoBrush fill;
        fill.setType(CoBrush::Pattern);
        fill.setPattern(path);
        const QVariantMap p{{QStringLiteral("backgroundBrush"), fill.save()}};
        QImage a(200, 100, QImage::Format_ARGB32_Premultiplied), b(205, 100, QImage::Format_ARGB32_Premultiplied);
        a.fill(Qt::transparent);
        b.fill(Qt::transparent);
        const QImage pa = FilterPerspectiveWorker::drawPattern(a, p);
        const QImage pb = FilterPerspectiveWorker::drawPattern(b, p);
        int black = 0;
        for (int k = -20; k <= 20; ++k) {
            const bool inA = qAlpha(at(pa, 99 + k, 50)) > 128;
            QCOMPARE(inA, qAlpha(at(pb, 102 + k, 50)) > 128);
            black += inA;
        }
        QVERIFY(black > 5 && black < 36);

        fill.setOpacity(0);
        const QImage none = FilterPerspectiveWorker::drawPattern(a, {{QStringLiteral("backgroundBrush"), fill.save()}});
        QCOMPARE(KernelHarness::firstDifference(none, a), QString());
    }

    // The panel from the catalogue: starts at 0 with apply off and the source as
    // preview; a tilt runs through the task timer and applies as one step; the fill
    // comes from and goes back to the shared setting, also after a cancel.
    void panel()
    {
        CoConfig::setValue(QStringLiteral("Editor/Filter.TransformBack"),
                           QVariantMap{{QStringLiteral("brush"), solidFill(Qt::red)},
                                       {QStringLiteral("transparent"), false}});
        const QImage photo = tiltPhoto(100, 80);
        ColorPickDriver::PickEditor e(photo);
        auto *panel = e.open<EditorPropertyPerspective>("Perspective");
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning() && !panel->lastActionProperty().parameters().isEmpty(); }));
        QCOMPARE(panel->verticalBox()->value(), 0.0);
        QCOMPARE(panel->horizontalBox()->value(), 0.0);
        QVERIFY(!panel->applyButton()->isEnabled());
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), photo), QString());
        QCOMPARE(panel->backgroundButton()->brush().color(), QColor(Qt::red));
        QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("size").toDouble(), 0.0);
        QCOMPARE(sent.value("angle").toInt(), 0);
        QVERIFY(!sent.contains("crop") && !sent.contains("keepOriginalSize") && !sent.contains("p_mode"));

        panel->horizontalBox()->setValue(-50);
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("perspectiveX").toDouble() == -0.5 && !panel->isTaskRunning();
        }));
        QVERIFY(panel->applyButton()->isEnabled());
        QCOMPARE(panel->currentImage().size(), QSize(70, 80));
        QCOMPARE(at(panel->currentImage(), 1, 1), qRgb(255, 0, 0));
        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive() && !e.area()->isWaiting(); }, 20000));
        QCOMPARE(e.undoCount(), steps + 1);
        QCOMPARE(e.area()->qImage().size(), QSize(70, 80));

        panel = e.open<EditorPropertyPerspective>("Perspective");
        QVERIFY(panel);
        QCOMPARE(panel->horizontalBox()->value(), 0.0);
        panel->backgroundButton()->transparentButton()->click();
        QVERIFY(LvTest::waitFor([&] {
            CoBrush sentFill;
            sentFill.restore(panel->lastActionProperty().value("backgroundBrush").toString());
            return sentFill.opacity() == 0 && !panel->isTaskRunning();
        }));
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(e.undoCount(), steps + 1);
        QVERIFY(CoConfig::mapValue(QStringLiteral("Editor/Filter.TransformBack")).value("transparent").toBool());
    }

    // Cancel and apply wait while a task runs: pressed the moment the task
    // starts, neither closes the panel.
    void buttonsWaitForTheTask()
    {
        ColorPickDriver::PickEditor e(tiltPhoto(100, 80));
        auto *panel = e.open<EditorPropertyPerspective>("Perspective");
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning(); }));
        const int steps = e.undoCount();
        int pressed = 0;
        bool stayed = true;
        QObject::connect(panel, &EditorPropertyWidget::taskChanged, panel, [&](bool running) {
            if (!running || pressed++)
                return;
            panel->cancelButton()->click();
            panel->applyButton()->click();
            stayed = panel->isActive();
        });
        panel->verticalBox()->setValue(30);
        QVERIFY(LvTest::waitFor([&] { return pressed > 0 && !panel->isTaskRunning(); }));
        QVERIFY(stayed);
        QVERIFY(panel->isActive());
        QCOMPARE(e.undoCount(), steps);
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }
};

LV_TEST_CLASS(TstPerspective)
#include "tst_perspective.moc"
