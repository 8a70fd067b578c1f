// The light-leak panel in an editor tab with the basic mode, over the bundled test
// light leaks (leak-rose, leak-warm-amber, warm-plain in list order): its first
// render, reset, the tint row, hovering with fresh seeds, the generated controls
// and their values, the worker's caches, canvas presses, and apply at full size.
#include "EditorTabDoubles.h"

#include "CoColorButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorPointSelectItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLightleak.h"
#include "EditorToolContext.h"
#include "FilterLensFlareWorker.h"
#include "HistoryManager.h"
#include "LensflareLists.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>

#include <memory>

using namespace EditorTest;

namespace {

// An opaque photo with red running from 30 to 69 across and blue from 70 to 119 down. The smooth,
// fairly dark gradient leaves room for added light to show.
QImage leakPanelPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(30 + x * 40 / w, 40, 70 + y * 50 / h));
    return image;
}

// A tab with a photo open in it, for the length of one test. The photo is kept so that results can
// be compared with the untouched pixels.
struct LeakPanelEditor
{
    explicit LeakPanelEditor(const QSize &size = QSize(600, 400))
    {
        // The factory is set before the window is built, so that the basic mode can be created as
        // soon as the window asks for it.
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<Window>(QSize(1200, 800));
        photo = leakPanelPhoto(size.width(), size.height());
        window->open(photo);
    }
    // Members are destroyed after the destructor's body, so the window is reset by hand here;
    // otherwise the factory would be cleared while the window still lived.
    ~LeakPanelEditor()
    {
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
    EditorArea *area() const { return window->area(); }
    // Returns null when the shown widget is not a light-leak panel or is not active, so callers
    // check the result before using it.
    EditorPropertyLightleak *open()
    {
        area()->propertyBox()->showPropertyWidget(QStringLiteral("Lightleak"));
        auto *panel = qobject_cast<EditorPropertyLightleak *>(area()->propertyBox()->currentWidget());
        return panel && panel->isActive() ? panel : nullptr;
    }
    std::unique_ptr<Window> window;
    QImage photo;
};

// Waits up to 20 seconds for a picture with no task running. Both are needed: before the first
// render starts no task runs, but there is no picture either.
bool leakPanelIdle(EditorPropertyLightleak *panel)
{
    return LvTest::waitFor([&] { return !panel->currentImage().isNull() && !panel->isTaskRunning(); }, 20000);
}

// The parameters of the panel's last action, which show what was asked for, apart from what the
// controls display.
QVariantMap leakPanelSent(EditorPropertyLightleak *panel)
{
    return panel->lastActionProperty().parameters();
}

// The cells may arrive after the panel opens, so this waits for the three test leaks. The list is
// returned even if the wait times out.
CoImageListWidgetPrivate::ListWidget *leakPanelCells(EditorPropertyLightleak *panel)
{
    CoImageListWidgetPrivate::ListWidget *list = panel->list()->listWidget();
    LvTest::waitFor([list] { return list->cells.size() >= 3; }, 5000);
    return list;
}

// Cells count from 0 in list order: 0 is leak-rose, 1 leak-warm-amber, 2 leak-warm-plain by
// position, that is, the entry shown as "Warm plain".
void leakPanelClick(EditorPropertyLightleak *panel, int cell)
{
    CoImageListWidgetPrivate::ListWidget *list = leakPanelCells(panel);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(cell).hitRect.center());
}

// Delivers a button-less move straight to the list, so the real mouse pointer has no part in it.
// sendEvent returns once the list has handled it.
void leakPanelHover(QWidget *list, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &move);
}

// Finds a generated control by the name in its description. The result is null if the name is
// absent, the entry has no widget, or the widget is of another class; asking for QWidget therefore
// tests whether there is a widget at all.
template <class W>
W *leakPanelWidget(EditorPropertyLightleak *panel, const QString &name)
{
    for (const QVariant &c : panel->controls()) {
        const QVariantMap m = c.toMap();
        if (m.value(QStringLiteral("name")).toString() == name)
            return qobject_cast<W *>(qvariant_cast<QObject *>(m.value(QStringLiteral("widget"))));
    }
    return nullptr;
}

// The stops of a slider box strictly inside its range, in slider units.
QVector<int> leakPanelInnerStops(CoSliderBox *box)
{
    // The slider's end points are left out, so an empty result means that the description adds no
    // stops of its own.
    CoSlider *slider = box->findChild<CoSlider *>();
    QVector<int> inner;
    for (int s : slider->stops())
        if (s > slider->minimum() && s < slider->maximum())
            inner << s;
    return inner;
}

class TstLightleakPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If this fails, Qt Test skips the tests of the class, so none of them runs without its texts.
    void initTestCase() { QVERIFY(loadTexts()); }

    void opensOnTheFirstLeakReset()
    {
        LeakPanelEditor e;
        QVERIFY(EditorPropertyFactory::contains(QStringLiteral("Lightleak")));
        QCOMPARE(EditorPropertyFactory::titleKey(QStringLiteral("Lightleak")), QStringLiteral("filter/lightleak"));
        EditorPropertyLightleak *panel = e.open();
        QVERIFY(panel);
        QVERIFY(leakPanelIdle(panel));
        QStringList names;
        for (const auto &cell : leakPanelCells(panel)->cells)
            names << cell.name;
        QCOMPARE(names, (QStringList{QStringLiteral("Leak rose"), QStringLiteral("Leak warm amber"),
                                     QStringLiteral("Warm plain")}));
        QVariantMap sent = leakPanelSent(panel);
        QVERIFY(sent.value(QStringLiteral("path")).toString().endsWith(QStringLiteral("/filter/lightleak/test/leak-rose.len")));
        // The seed in the parameters must be the panel's own; later tests read panel->seed() in
        // its place.
        QCOMPARE(sent.value(QStringLiteral("seed")).toInt(), panel->seed());
        QCOMPARE(sent.value(QStringLiteral("edgeglare")).toDouble(), 100.0);
        QCOMPARE(panel->edgeGlare()->value(), 100.0);
        QCOMPARE(sent.value(QStringLiteral("tint")).toBool(), false);
        QCOMPARE(sent.value(QStringLiteral("tintcolor")).toUInt(), 0xFFFFFFFFu);
        // isHidden looks at the widget's own hidden state, so the answer does not depend on
        // whether its parents are on screen.
        QVERIFY(panel->tintColor()->isHidden());
        QVERIFY(!panel->resetButton()->isEnabled());
        // leak-rose: a real slider 0..100 at 60, and one with a single range number that gets nothing.
        QCOMPARE(panel->controls().size(), 2);
        // The exact map also shows that "broken" sends no key, although it counts as one of the
        // two controls.
        QCOMPARE(sent.value(QStringLiteral("controlparameters")).toMap(), (QVariantMap{{QStringLiteral("glow"), 60.0}}));
        CoSliderBox *glow = leakPanelWidget<CoSliderBox>(panel, QStringLiteral("glow"));
        QVERIFY(glow);
        QCOMPARE(glow->format(), CoSliderBox::Decimal);
        QCOMPARE(glow->minimum(), 0.0);
        QCOMPARE(glow->maximum(), 100.0);
        QVERIFY(leakPanelInnerStops(glow).isEmpty());
        QVERIFY(!leakPanelWidget<QWidget>(panel, QStringLiteral("broken")));
        QVERIFY(!panel->separator()->isHidden());
        const QImage preview = panel->currentImage();
        QCOMPARE(preview.size(), e.photo.size());
        // Both sides get the same format first, because images of different formats may compare as
        // unequal even when their pixels look the same.
        QVERIFY(preview != e.photo.convertToFormat(preview.format()));

        // Changes, then reset: edge glare back to 100 though its stop is 50, tint off and hidden.
        panel->edgeGlare()->setValue(30);
        // Clicked on, off and on again: the colour button must follow each time, and the tint is
        // left on so that the reset has something to undo.
        panel->tint()->click();
        QVERIFY(panel->tint()->isChecked());
        QVERIFY(!panel->tintColor()->isHidden());
        QVERIFY(panel->resetButton()->isEnabled());
        panel->tint()->click();
        QVERIFY(panel->tintColor()->isHidden());
        panel->tint()->click();
        QVERIFY(leakPanelIdle(panel));
        // A mouse click does nothing on a disabled button, so the check above that reset is
        // enabled matters for this step as well.
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QVERIFY(leakPanelIdle(panel));
        QCOMPARE(panel->edgeGlare()->value(), 100.0);
        QVERIFY(!panel->tint()->isChecked());
        QVERIFY(panel->tintColor()->isHidden());
        QVERIFY(!panel->resetButton()->isEnabled());
        sent = leakPanelSent(panel);
        // The reset must reach the render parameters too, not just the widgets.
        QCOMPARE(sent.value(QStringLiteral("edgeglare")).toDouble(), 100.0);
        QCOMPARE(sent.value(QStringLiteral("tintcolor")).toUInt(), 0xFFFFFFFFu);
    }

    void generatedControlsFollowTheDescription()
    {
        LeakPanelEditor e;
        EditorPropertyLightleak *panel = e.open();
        QVERIFY(panel && leakPanelIdle(panel));
        // A QPointer turns null when its widget is destroyed, which is how the test sees that the
        // old controls are really gone.
        QPointer<QWidget> oldGlow = leakPanelWidget<QWidget>(panel, QStringLiteral("glow"));
        QVERIFY(oldGlow);

        leakPanelClick(panel, 1); // leak-warm-amber
        QVERIFY(leakPanelIdle(panel));
        // The old widget may be deleted by the event loop after the switch, so this keeps
        // processing events for up to two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(oldGlow.isNull(), 2000);
        QCOMPARE(panel->controls().size(), 4);
        // The unknown kind keeps its place and gets nothing.
        QCOMPARE(panel->controls().at(3).toMap().value(QStringLiteral("control")).toString(), QStringLiteral("lightshape"));
        // The entry stays in controls() with no widget, so the positions of the others are those
        // of the description.
        QVERIFY(!leakPanelWidget<QWidget>(panel, QStringLiteral("shape")));
        auto *spread = leakPanelWidget<CoSliderBox>(panel, QStringLiteral("spread"));
        auto *streak = leakPanelWidget<QCheckBox>(panel, QStringLiteral("streak"));
        auto *warm = leakPanelWidget<CoColorButton>(panel, QStringLiteral("warm"));
        QVERIFY(spread && streak && warm);
        QCOMPARE(spread->format(), CoSliderBox::Integer);
        QCOMPARE(spread->minimum(), 0.0);
        QCOMPARE(spread->maximum(), 100.0);
        QCOMPARE(leakPanelInnerStops(spread), (QVector<int>{10, 50}));
        QCOMPARE(warm->color(), QColor(255, 170, 90));
        // Slider, check box, the colour's label and its button.
        QCOMPARE(panel->generatedWidgets().size(), 4);
        // Three usable controls give three keys. A colour travels as a 32-bit ARGB number: 255,
        // 170, 90 with full alpha is 0xFFFFAA5A.
        QCOMPARE(leakPanelSent(panel).value(QStringLiteral("controlparameters")).toMap(),
                 (QVariantMap{{QStringLiteral("spread"), 40.0},
                              {QStringLiteral("streak"), true},
                              {QStringLiteral("warm"), 0xFFFFAA5Au}}));

        // Its own values, and the same entry again keeps the widgets and the values.
        streak->click();
        spread->setValue(70);
        QVERIFY(leakPanelIdle(panel));
        const int seed = panel->seed();
        // Clicking the entry that is already current must not start over: the seed, the widget
        // pointer and the edited values all have to survive.
        leakPanelClick(panel, 1);
        QVERIFY(leakPanelIdle(panel));
        QCOMPARE(panel->seed(), seed);
        QCOMPARE(leakPanelWidget<CoSliderBox>(panel, QStringLiteral("spread")), spread);
        QCOMPARE(leakPanelSent(panel).value(QStringLiteral("controlparameters")).toMap(),
                 (QVariantMap{{QStringLiteral("spread"), 70.0},
                              {QStringLiteral("streak"), false},
                              {QStringLiteral("warm"), 0xFFFFAA5Au}}));

        // No usable control: no "controlparameters", separator hidden, the colour's grid row gone.
        const int items = panel->contentLayout()->count();
        // The layout's item count was taken just above, while the controls were still there; this
        // pointer tells when they have gone.
        QPointer<QWidget> oldSpread = spread;
        leakPanelClick(panel, 2); // warm-plain
        QVERIFY(leakPanelIdle(panel));
        QTRY_VERIFY_WITH_TIMEOUT(oldSpread.isNull(), 2000);
        QVERIFY(!leakPanelSent(panel).contains(QStringLiteral("controlparameters")));
        QVERIFY(panel->separator()->isHidden());
        QVERIFY(panel->generatedWidgets().isEmpty());
        // Four widgets go but three items, since the colour's label and button share one grid row.
        QCOMPARE(panel->contentLayout()->count(), items - 3);
    }

    // Moving a control can make the panel replace that very control. The slider is then still
    // inside its own setValue, so it may be hidden at once but must not be destroyed until the
    // call has returned.
    void removedFromAControlsOwnChange()
    {
        LeakPanelEditor e;
        EditorPropertyLightleak *panel = e.open();
        QVERIFY(panel && leakPanelIdle(panel));
        QPointer<CoSliderBox> glow = leakPanelWidget<CoSliderBox>(panel, QStringLiteral("glow"));
        QVERIFY(glow);
        // The current entry changes while the slider is being moved.
        panel->list()->setFilePath(leakPanelCells(panel)->cells.at(1).filePath);
        // The value change makes the panel act on the new entry, and its controls are replaced
        // before setValue returns.
        glow->setValue(10);
        QVERIFY(glow); // still alive inside its own signal's aftermath
        QVERIFY(glow->isHidden());
        // Waiting runs the event loop, where the postponed deletion takes place.
        QTRY_VERIFY_WITH_TIMEOUT(glow.isNull(), 2000);
        QVERIFY(leakPanelIdle(panel));
        // Four controls belong to leak-warm-amber, so the panel ended on the new entry and not on
        // the old one.
        QCOMPARE(panel->controls().size(), 4);
    }

    void hoveringRendersEachWithAFreshSeed()
    {
        LeakPanelEditor e;
        EditorPropertyLightleak *panel = e.open();
        QVERIFY(panel && leakPanelIdle(panel));
        CoImageListWidgetPrivate::ListWidget *list = leakPanelCells(panel);
        QList<int> seeds{panel->seed()};
        for (int i : {1, 2}) {
            // Without this pause two renders could fall in the same millisecond and get equal
            // seeds.
            QTest::qWait(5); // seeds are milliseconds
            leakPanelHover(list, list->cells.at(i).hitRect.center());
            // While the pointer is over a cell, the list reports that cell's file; makeLenPath
            // turns it into the form found in the sent "path".
            const QString hovered = LensflareEngine::makeLenPath(panel->list()->filePath());
            // An idle panel alone proves nothing, as the new render may not have begun. The sent
            // path has to be the hovered one as well.
            QVERIFY(LvTest::waitFor([&] {
                return !panel->isTaskRunning() && leakPanelSent(panel).value(QStringLiteral("path")).toString() == hovered;
            }, 20000));
            QVERIFY(!seeds.contains(panel->seed()));
            seeds << panel->seed();
        }
        // Leaving the list returns to the selected entry with yet another seed.
        QEvent leave(QEvent::Leave);
        // The event lives on the stack, which is fine because sendEvent is synchronous and does
        // not take it over.
        QCoreApplication::sendEvent(list, &leave);
        QVERIFY(LvTest::waitFor([&] {
            return !panel->isTaskRunning()
                   && leakPanelSent(panel).value(QStringLiteral("path")).toString().endsWith(QStringLiteral("leak-rose.len"));
        }, 20000));
        // The list now holds the seeds of the first render and of both hovers, so going back to
        // leak-rose must not reuse its first seed.
        QVERIFY(!seeds.contains(panel->seed()));
    }

    void cachesDropOnBrightnessAndTintColourOnly()
    {
        LeakPanelEditor e;
        EditorPropertyLightleak *panel = e.open();
        QVERIFY(panel && leakPanelIdle(panel));
        // The recoloured images by identity, read once each render is in: the
        // worker's caches are its render thread's.
        const auto kept = [panel] {
            // A reference into the worker, so this may be called only while the panel is idle; the
            // render thread would otherwise change the cache during the loop.
            const LensflareEngine::ColouredImageCache &cache = panel->worker()->colouredImages();
            QSet<qint64> images;
            for (const QString &key : cache.keys()) {
                QImage image;
                if (cache.find(key, &image))
                    images << image.cacheKey();
            }
            return images;
        };
        panel->brightness()->setValue(20);
        QVERIFY(leakPanelIdle(panel));
        const QSet<qint64> brightened = kept();
        QVERIFY(!brightened.isEmpty());
        // A new scale recolours nothing that is kept.
        panel->scale()->setValue(150);
        QVERIFY(leakPanelIdle(panel));
        // A superset is enough: the new scale may add images, but each earlier one must still be
        // there.
        QVERIFY(kept().contains(brightened));
        // A new brightness drops them all, and the render after it recolours anew.
        panel->brightness()->setValue(40);
        QVERIFY(leakPanelIdle(panel));
        const QSet<qint64> again = kept();
        QVERIFY(!again.isEmpty());
        // Not one image may be left over from the old brightness, so the two sets must have
        // nothing in common.
        QVERIFY(!again.intersects(brightened));
        // So does a new tint colour, as the colour dialog reports a pick.
        panel->tintColor()->setColor(QColor(10, 200, 30));
        // The signal is sent by hand to stand for a pick in the dialog, so the test does not rely
        // on setColor to send it.
        Q_EMIT panel->tintColor()->colorChanged(QColor(10, 200, 30));
        QVERIFY(leakPanelIdle(panel));
        // 10, 200, 30 is 0A, C8, 1E in hex, with FF for alpha. The tint box was never ticked here,
        // yet the colour is sent and the caches drop.
        QCOMPARE(leakPanelSent(panel).value(QStringLiteral("tintcolor")).toUInt(), 0xFF0AC81Eu);
        const QSet<qint64> tinted = kept();
        QVERIFY(!tinted.isEmpty());
        QVERIFY(!tinted.intersects(again));
    }

    void canvasPressAndFinishedRun()
    {
        LeakPanelEditor e;
        EditorPropertyLightleak *panel = e.open();
        QVERIFY(panel && leakPanelIdle(panel));
        QCOMPARE(panel->lastActionProperty().parameters().value(QStringLiteral("resourceMap")), QVariant(0));
        // With the point handles hidden and the press far outside the photo, the panel itself has
        // to deal with the event.
        panel->points()->hide();
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setScenePos(QPointF(-5000, -5000));
        // A new event starts out accepted, so it is ignored first; an accepted state afterwards
        // can only come from the panel.
        press.ignore();
        panel->sceneMouseEvent(&press);
        QVERIFY(press.isAccepted());
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setScenePos(QPointF(-5000, -5000));
        move.ignore();
        panel->sceneMouseEvent(&move);
        // Accepting the press does not start a drag: the move that follows is left to others.
        QVERIFY(!move.isAccepted());
    }

    void applyRendersAtFullSize()
    {
        // Larger than the tab's screen: previews run on a reduced copy.
        LeakPanelEditor e(QSize(3000, 2000));
        EditorPropertyLightleak *panel = e.open();
        QVERIFY(panel && leakPanelIdle(panel));
        // Shows that the preview really was reduced, without which the full-size check after apply
        // would prove little.
        QVERIFY(panel->currentImage().width() < 3000);
        const int before = e.area()->historyManager()->undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        // Applying finishes later, and the new undo step marks its end. Exactly one step may be
        // added.
        QVERIFY(LvTest::waitFor([&] { return e.area()->historyManager()->undoCount() == before + 1; }, 30000));
        const QImage applied = EditorToolContext::of(e.area())->qImage();
        QCOMPARE(applied.size(), QSize(3000, 2000));
        // Both sides are converted to ARGB32 so that a difference in format cannot pass for a
        // difference in pixels.
        QVERIFY(applied.convertToFormat(QImage::Format_ARGB32) != e.photo.convertToFormat(QImage::Format_ARGB32));
        // The recorded step renders the same pixels again.
        HistoryManager *history = e.area()->historyManager();
        e.area()->undo();
        QVERIFY(LvTest::waitFor([&] { return history->undoCount() == before; }, 20000));
        // Undo must restore the photo pixel for pixel, which also rules out that the reduced
        // preview copy was put back.
        QCOMPARE(EditorToolContext::of(e.area())->qImage().convertToFormat(QImage::Format_ARGB32),
                 e.photo.convertToFormat(QImage::Format_ARGB32));
        e.area()->redo();
        // The undo count may rise before the step has been rendered again, so this also waits for
        // the replay to end.
        QVERIFY(LvTest::waitFor([&] { return history->undoCount() == before + 1 && !history->isReplaying(); }, 30000));
        // Equal pixels require the recorded step to hold everything the render depends on, the
        // seed included, since the redo does not take its values from the panel's controls.
        QCOMPARE(EditorToolContext::of(e.area())->qImage().convertToFormat(QImage::Format_ARGB32),
                 applied.convertToFormat(QImage::Format_ARGB32));
    }
};

} // namespace

LV_TEST_CLASS(TstLightleakPanel)
#include "tst_lightleakpanel.moc"
