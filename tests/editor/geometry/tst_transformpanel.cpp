// The free-transform panel as the user drives it from the basic mode: runs only on
// commits from the canvas, the type choice, reset, the remembered background, a
// failed preview run, and Apply on the full photo.
#include "BasicModeDoubles.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "EditorRotatePanel.h"
#include "EditorTransformPanel.h"
#include "EditorTransformPreviewWidget.h"
#include "EditorTransformRubberBand.h"
#include "FilterTransformWorker.h"
#include "GraphicsView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QMutex>

using namespace BasicTest;

namespace TransformPanelTest {

// The real worker, counting its runs and the parameters of each; answers a null
// image while failing.
class CountingTransform : public FilterTransformWorker
{
public:
    // Counts the run before anything can fail, so a failing run still raises runs and idleAfter
    // can wait for it.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        ++runs;
        {
            // The inner block frees the mutex before the filter works, so lastParameters never
            // waits for a whole render.
            QMutexLocker lock(&mutex);
            last = parameters;
        }
        if (fail)
            return QImage();
        return FilterTransformWorker::processImage(image, parameters, start, end);
    }
    // Hands out a copy made under the lock; a reference would be read while a later run overwrites
    // last.
    QVariantMap lastParameters()
    {
        QMutexLocker lock(&mutex);
        return last;
    }
    // Atomic because tests poll runs and set fail while processImage may be executing.
    std::atomic<int> runs{0};
    std::atomic<bool> fail{false};

private:
    QMutex mutex;
    QVariantMap last;
};

// Fixes the screen size the panel sees, so the working image doesn't depend on the machine. With
// 840 x 300, a 2400 x 1200 photo is worked on at a quarter, 600 x 300. While the base constructor
// runs, the override isn't in force yet.
class ScreenTransformPanel : public EditorTransformPanel
{
public:
    ScreenTransformPanel(QWidget *parent, const QMargins &margins, const QSize &screen)
        : EditorTransformPanel(parent, margins)
        , mScreen(screen)
    {
        worker = new CountingTransform;
        filterWorkerSet()->addWorker(QStringLiteral("Transform"), worker);
    }
    CountingTransform *worker;

protected:
    QSize screenSize() const override { return mScreen; }

private:
    QSize mScreen;
};

// Enters the panel above under "Transform" for the life of the object.
class TransformPanelsOn
{
public:
    // The present entry is copied into mSaved before the new one replaces it; the destructor puts
    // it back. The create function captures this, so it must not stay registered after the object
    // is gone. Tests declare this object before Basic, which is therefore destroyed first.
    explicit TransformPanelsOn(const QSize &screen)
        : mSaved(EditorPanelRegistry::entry(QStringLiteral("Transform")))
    {
        EditorPanelRegistry::Entry entry;
        entry.create = [this, screen](QWidget *parent, const QMargins &margins, int) {
            auto *panel = new ScreenTransformPanel(parent, margins, screen);
            last = panel;
            return panel;
        };
        EditorPanelRegistry::add(QStringLiteral("Transform"), entry);
    }
    ~TransformPanelsOn() { EditorPanelRegistry::add(QStringLiteral("Transform"), mSaved); }
    // Opens the panel from the catalogue; null unless its first preview arrives.
    ScreenTransformPanel *open(Basic &b)
    {
        b.select(QStringLiteral("Transform"));
        // Each panel brings its own worker with a count from 0, so exactly one finished run means
        // the first preview is there. A second run starting early lets the wait time out and gives
        // null.
        if (!last || !LvTest::waitFor([&] { return last->worker->runs.load() == 1 && !last->isTaskRunning(); }))
            return nullptr;
        return last;
    }
    // Set by the create function and nulled by Qt when the panel is deleted, so a test can tell
    // whether a panel exists.
    QPointer<ScreenTransformPanel> last;

private:
    EditorPanelRegistry::Entry mSaved;
};

// A press, a move and a release on the preview between two scene points.
void dragPreview(EditorTransformPreviewWidget *preview, const QPointF &from, const QPointF &to)
{
    GraphicsView *view = preview->view();
    QWidget *port = view->viewport();
    // Mapping to the viewport rounds to whole pixels, so a dragged distance can differ slightly
    // from the one asked for; callers allow 2 units.
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, view->mapFromScene(from));
    const QPoint at = view->mapFromScene(to);
    // A move has no button of its own; the held left button in the second button argument is what
    // makes it a drag.
    QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
}

// A click on the indicator of a radio button or check box.
void clickIndicator(QAbstractButton *button)
{
    // Near the left end at half height, because a click in the middle of a stretched button can
    // fall outside its hit area.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

void chooseType(ScreenTransformPanel *panel, int id)
{
    clickIndicator(panel->typeGroup()->button(id));
}

// The number is the total since the panel was created, not an increase: 1 after opening, 2 after
// the first commit. The count rises when a run starts, so isTaskRunning must also be false before
// results are read.
bool idleAfter(ScreenTransformPanel *panel, int runs)
{
    return LvTest::waitFor([&] { return panel->worker->runs.load() == runs && !panel->isTaskRunning(); });
}

} // namespace TransformPanelTest

using namespace TransformPanelTest;

class TstTransformPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void typeTakesEffectWithTheNextDrag()
    {
        TransformPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(2400, 1200)));
        ScreenTransformPanel *panel = on.open(b);
        QVERIFY(panel);
        QCOMPARE(panel->workingImage().size(), QSize(600, 300));
        EditorTransformPreviewWidget *preview = panel->previewWidget();
        QCOMPARE(preview->orgSize, QSize(600, 300));
        // The first run renders the whole shape of the copy.
        QCOMPARE(panel->worker->lastParameters().value("fullSize").toBool(), true);

        chooseType(panel, 1);
        QCOMPARE(preview->rubberBand()->mode(), 1);
        // Gives an unwanted run time to start. idleAfter(panel, 1) would be true at once and prove
        // nothing.
        QTest::qWait(300);
        QCOMPARE(panel->worker->runs.load(), 1);
        const QRectF rect = preview->rubberBand()->rect();
        dragPreview(preview, rect.topLeft(), rect.topLeft() + QPointF(30, 0));
        QVERIFY(idleAfter(panel, 2));
        // Perspective: the top-right corner came towards the dragged one as far as it
        // went (the fitted zoom rounds the pointer to screen pixels).
        const double moved = preview->rubberBand()->corner(0).x() - rect.left();
        QVERIFY(qAbs(moved - 30) <= 2);
        // Compared with the distance really moved, not with 30, so pixel rounding drops out.
        QCOMPARE(preview->rubberBand()->corner(1), rect.topRight() - QPointF(moved, 0));
        panel->reject();
    }

    void resetKeepsTheTypeAndWaitsForTheNextCommit()
    {
        TransformPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenTransformPanel *panel = on.open(b);
        QVERIFY(panel);
        EditorTransformPreviewWidget *preview = panel->previewWidget();
        QVERIFY(!panel->resetButton()->isEnabled());
        chooseType(panel, 2);
        const QRectF rect = preview->rubberBand()->rect();
        dragPreview(preview, rect.bottomRight(), rect.bottomRight() + QPointF(0, 40));
        QVERIFY(idleAfter(panel, 2));
        QVERIFY(panel->resetButton()->isEnabled());
        const QPointF moved = preview->rubberBand()->corner(2) - rect.bottomRight();
        // Skew moves one corner along one axis: x must be exactly unchanged, while y carries the
        // rounding.
        QVERIFY(moved.x() == 0 && qAbs(moved.y() - 40) <= 2);
        QCOMPARE(preview->rubberBand()->corner(1), rect.topRight());

        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        // Reset starts a run of its own, without a drag.
        QVERIFY(idleAfter(panel, 3));
        QCOMPARE(preview->rubberBand()->corner(2), rect.bottomRight());
        QCOMPARE(preview->rubberBand()->mode(), 2);
        QVERIFY(panel->typeGroup()->button(2)->isChecked());
        QVERIFY(!panel->resetButton()->isEnabled());
        // The next commit from the canvas enables it again.
        dragPreview(preview, rect.center() + QPointF(5, 0), rect.center() + QPointF(15, 0));
        // Fourth run: opening, skew, reset, and now a move drag begun inside the shape.
        QVERIFY(idleAfter(panel, 4));
        QVERIFY(panel->resetButton()->isEnabled());
        panel->reject();
    }

    void cancelRemembersTheBackground()
    {
        // Clears any background remembered earlier; must precede open, or the check for a
        // non-transparent start depends on previous tests.
        CoConfig::deleteCategory(QStringLiteral("Editor"));
        TransformPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenTransformPanel *panel = on.open(b);
        QVERIFY(panel);
        QVERIFY(!panel->backgroundButton()->transparent());
        QTest::mouseClick(panel->backgroundButton()->transparentButton(), Qt::LeftButton);
        QVERIFY(idleAfter(panel, 2));
        // The brush reaches the worker as a string, so it is restored before its opacity is read.
        CoBrush sent;
        sent.restore(panel->worker->lastParameters().value("backgroundBrush").toString());
        QCOMPARE(sent.opacity(), 0);
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QCOMPARE(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()).value("transparent").toBool(), true);
        // Selected directly instead of through open: only the button's initial state matters, not
        // a preview.
        b.select(QStringLiteral("Transform"));
        QVERIFY(on.last && on.last != panel);
        QVERIFY(on.last->backgroundButton()->transparent());
        on.last->reject();
    }

    void failedPreviewKeepsPreviewAndShape()
    {
        TransformPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenTransformPanel *panel = on.open(b);
        QVERIFY(panel);
        EditorTransformPreviewWidget *preview = panel->previewWidget();
        const QRectF rect = preview->rubberBand()->rect();
        // Gives the band a shape other than the rectangle, so a fallback to the default would
        // show.
        dragPreview(preview, rect.topLeft(), rect.topLeft() + QPointF(40, 20));
        QVERIFY(idleAfter(panel, 2));
        const QImage shown = preview->image();
        const QVariantMap shape = preview->parameters();
        // Set only once run 2 is idle, so the image and shape saved above come from a good run.
        // The check box then merely triggers the failing one.
        panel->worker->fail = true;
        clickIndicator(panel->keepOriginalBox());
        QVERIFY(idleAfter(panel, 3));
        QCOMPARE(preview->image(), shown);
        QCOMPARE(preview->parameters(), shape);
        QCOMPARE(panel->resultImage(), shown);
        panel->reject();
    }

    void applyRendersTheShapeOnThePhotoAsOneStep()
    {
        TransformPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(2400, 1200)));
        const int entries = b.history()->entryCount();
        ScreenTransformPanel *panel = on.open(b);
        QVERIFY(panel);
        QPointer<EditorPanel> guard(panel);
        EditorTransformPreviewWidget *preview = panel->previewWidget();
        const QRectF rect = preview->rubberBand()->rect();
        // Keep-original off and a transparent background: cut to the shape.
        clickIndicator(panel->keepOriginalBox());
        QVERIFY(idleAfter(panel, 2));
        QTest::mouseClick(panel->backgroundButton()->transparentButton(), Qt::LeftButton);
        QVERIFY(idleAfter(panel, 3));
        dragPreview(preview, rect.topLeft(), rect.topLeft() + QPointF(100, 0));
        QVERIFY(idleAfter(panel, 4));
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == entries + 1; }));
        QVERIFY(deleted(guard));
        // Entries count from 0, so the old count is the index of the new one.
        const ActionProperty property = b.history()->entry(entries).property;
        QCOMPARE(property.action(), QStringLiteral("Transform"));
        QCOMPARE(property.actionName(), QObject::tr("filter/transform"));
        // The preview's first run carries fullSize, but the recorded step must not.
        QVERIFY(!property.parameters().contains("fullSize"));
        QCOMPARE(property.value("mode").toString(), QStringLiteral("Transfrom"));
        // The rectangle is kept in working pixels; the photo is four times as large, which turns
        // the 100 dragged into 400.
        QCOMPARE(property.value("orgRect").toRect(), QRect(0, 0, 600, 300));
        QCOMPARE(property.value("keepOriginal").toBool(), false);
        // The distorted top-left corner at 100 of 600 working pixels: on the photo
        // the shape starts at x = 400, cut away; the height stays.
        const QImage photo = b.area()->qImage();
        // The bottom-left corner stays at x = 0, so the width remains 2400 although the top edge
        // starts at 400. One pixel is allowed for rounding.
        QVERIFY2(qAbs(photo.width() - 2400) <= 1 && qAbs(photo.height() - 1200) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(photo.width()).arg(photo.height())));
        // The left edge runs from (400, 0) to (0, 1200). At y = 5 it lies near x = 398, so 200 is
        // outside; at y = 600 it lies at 200, so 2000 is well inside.
        QCOMPARE(qAlpha(photo.pixel(200, 5)), 0);
        QCOMPARE(qAlpha(photo.pixel(2000, 600)), 255);
    }
};

LV_TEST_CLASS(TstTransformPanel)
#include "tst_transformpanel.moc"
