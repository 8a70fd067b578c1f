// The floating region panel driven as a user: where a click shows it, which
// region hides it, the pop-up sliders and when they run the filters, the colour
// box, the reset button with an accepted film (through a stand-in film panel),
// the removal keys, the wheel over the colour box, the live zoom and angle
// sliders in fast mode, what hides the panel, and sharing the region alone.
#include "CollageCanvasDriver.h"
#include "RegionFilterFixture.h"

#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSlider.h"
#include "CollageControlFrame.h"
#include "CollageRegionControlFrame.h"
#include "CollageTemplateImageFilter.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorPanel.h"
#include "EditorPanelRegistry.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QWheelEvent>

using namespace CollageTabFixture;
using namespace RegionFilterFixture;

namespace {

// A film panel that shows nothing; the test sets its result and accepts it.
class StandInFilmPanel : public EditorPanel
{
public:
    StandInFilmPanel(QWidget *parent, const QMargins &margins, int type)
        : EditorPanel(parent, margins, type)
    {
    }

protected:
    void onShow() override {}
    void onProcessFinished(QImage, ActionProperty, int) override {}
};

struct FilmPanelStandIn
{
    // Member initialisers run before the constructor body, so this copy is taken while the
    // registry still has the former entry.
    EditorPanelRegistry::Entry real = EditorPanelRegistry::entry(QStringLiteral("Film"));
    // Receives one element each time the panel is asked to restore its selection, so its size
    // tells how often that happened and its elements tell which film was handed over.
    QList<ActionProperty> restored;
    FilmPanelStandIn()
    {
        EditorPanelRegistry::Entry entry;
        entry.create = [](QWidget *parent, const QMargins &margins, int type) -> EditorPanel * {
            return new StandInFilmPanel(parent, margins, type);
        };
        // The lambda keeps a pointer to this object, so no panel may use the entry after the
        // object is gone.
        entry.restoreSelected = [this](EditorPanel *, const ActionProperty &current, const QList<ActionProperty> &) {
            restored.append(current);
        };
        EditorPanelRegistry::add(QStringLiteral("Film"), entry);
    }
    ~FilmPanelStandIn()
    {
        // An entry without a create function means no film panel was registered before. The name
        // is then removed, as adding the empty entry back would leave a panel that cannot be
        // created.
        if (real.create)
            EditorPanelRegistry::add(QStringLiteral("Film"), real);
        else
            EditorPanelRegistry::remove(QStringLiteral("Film"));
    }
};

// A 600 by 600 collage with four regions, of which fill(3) gives photos to 0, 1 and 2. Tests rely
// on region 3 being empty.
struct FrameRig : CanvasRig
{
    explicit FrameRig(double zoom = 1.0)
        : CanvasRig(QSize(600, 600), zoom)
    {
        fill(3);
    }
    CollageRegionControlFrame *frame() { return tab.regionControlFrame(); }
    CollageTemplateImageFilter *filter() { return layout()->imageFilter(); }
    CollageTemplateImageHolder *holder(int i) { return layout()->regionAt(i)->imageHolder(); }
    // mapFromScene() returns a polygon, so its bounding rectangle is taken. The result is in view
    // pixels and can be compared with the panel's geometry at any zoom.
    QRect regionInView(int i) { return view()->mapFromScene(layout()->regionAt(i)->pathBoundingRect()).boundingRect(); }
    // Goes through a real click on the canvas, 25 units right of and below the region's centre.
    // Unlike a call of showControl(), it closes the panel when the panel already shows this
    // region.
    void open(int region) { click(regionCentre(region) + QPointF(25, 25)); }
    CoIconButton *button(const char *name) { return LvTest::child<CoIconButton>(frame(), name); }
};

// Asks the style where the handle is, in the slider's own coordinates. A press beside the handle
// would hit the groove, where the style may page or jump the value instead of starting a drag.
QPoint sliderHandle(QSlider *slider)
{
    QStyleOptionSlider option;
    // The option is filled by hand because QSlider::initStyleOption() is protected.
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    // Follows QSlider's own rule. A vertical slider has its maximum at the top unless its
    // appearance is inverted, and the style calls that upside down. With the flag wrong, the
    // handle of a slider at its minimum would be looked for at the opposite end.
    option.upsideDown = slider->orientation() == Qt::Vertical ? !slider->invertedAppearance()
                                                              : slider->invertedAppearance();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

void mouseOn(QWidget *w, QEvent::Type type, const QPoint &pos)
{
    // Qt's convention for mouse events: a move has no causing button but reports the left one as
    // held, and a release names the left button but reports none as held. Without the held button
    // a move would not count as a drag.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Presses the pop-up slider's handle, moves it by dy pixels and lets go.
void dragPopupSlider(QSlider *slider, int dy)
{
    // Taken once before the press. The handle moves during the drag, so the later points are
    // offsets from this start and not from where the handle is by then.
    const QPoint h = sliderHandle(slider);
    mouseOn(slider, QEvent::MouseButtonPress, h);
    // With dy 0 there is only a press and a release, which leaves the value as it was. A negative
    // dy moves up, towards larger values.
    if (dy)
        mouseOn(slider, QEvent::MouseMove, h + QPoint(0, dy));
    mouseOn(slider, QEvent::MouseButtonRelease, h + QPoint(0, dy));
}

class TstRegionControlFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadCollageBundle()); }
    void init() { resetCollageSettings(); }

    void aClickShowsThePanelUnderTheRegion()
    {
        FrameRig rig;
        QVERIFY(!rig.frame()->isVisible());
        rig.open(0);
        QVERIFY(rig.frame()->isVisible());
        QCOMPARE(rig.frame()->regionIndex(), 0);
        const QRect r = rig.regionInView(0);
        const QRect g = rig.frame()->geometry();
        // The centre of a QRect is rounded to whole pixels, so an odd and an even width can differ
        // by one.
        QVERIFY2(qAbs(g.center().x() - r.center().x()) <= 1, qPrintable(QStringLiteral("%1 %2").arg(g.center().x()).arg(r.center().x())));
        // QRect::bottom() is top + height - 1, so top + height is the first row below the region:
        // the panel touches the region without covering it.
        QCOMPARE(g.top(), r.top() + r.height());
        QCOMPARE(rig.frame()->zoomSlider()->value(), 100);
        // The same region again closes it; another region moves it there.
        rig.open(0);
        QVERIFY(!rig.frame()->isVisible());
        rig.open(1);
        QVERIFY(rig.frame()->isVisible());
        QCOMPARE(rig.frame()->regionIndex(), 1);
        // A drag never opens it.
        rig.drag(rig.regionCentre(2) + QPointF(25, 25), {rig.regionCentre(2) + QPointF(45, 25)});
        QVERIFY(!rig.frame()->isVisible());
    }

    void atTheBottomOfTheViewThePanelIsPushedUp()
    {
        // At zoom 1.4 the 600 units of the collage take 840 pixels, and centring on y = 150
        // scrolls to its lower half. Region 2 then lies so low that the panel has no room beneath
        // it.
        FrameRig rig(1.4);
        rig.view()->centerOn(0, 150);
        const QRect r = rig.regionInView(2);
        // The click inside open() only works on a point the view shows, so the scrolling is
        // checked first.
        QVERIFY(rig.visible(rig.regionCentre(2) + QPointF(25, 25)));
        rig.open(2);
        QVERIFY(rig.frame()->isVisible());
        // Hung below the region it would reach past the view's bottom edge.
        QVERIFY(r.top() + r.height() + rig.frame()->height() > rig.view()->height());
        // height() - 1 is the last pixel row inside the view, so the panel ends flush with its
        // edge. The next check shows the price: it covers part of the region.
        QCOMPARE(rig.frame()->geometry().bottom(), rig.view()->height() - 1);
        QVERIFY(rig.frame()->geometry().top() < r.bottom());
    }

    void aRegionWithoutPhotoHidesIt()
    {
        FrameRig rig;
        rig.frame()->showControl(1);
        QVERIFY(rig.frame()->isVisible());
        // The visible panel must go away, not stay behind at region 1, and its index falls back to
        // -1. The click on region 3 below must give the same result.
        rig.frame()->showControl(3);
        QVERIFY(!rig.frame()->isVisible());
        QCOMPARE(rig.frame()->regionIndex(), -1);
        rig.open(3);
        QVERIFY(!rig.frame()->isVisible());
    }

    void thePopupSliderShowsTheParameter()
    {
        FrameRig rig;
        rig.holder(0)->setParameter(QStringLiteral("Temperature"), -40);
        rig.frame()->showControl(0);
        QTest::mouseClick(rig.button("temperatureButton"), Qt::LeftButton);
        QVERIFY(rig.frame()->popup()->isVisible());
        QSlider *slider = rig.frame()->popupSlider();
        QCOMPARE(slider->minimum(), -100);
        QCOMPARE(slider->maximum(), 100);
        QCOMPARE(slider->value(), -40);
        // isVisibleTo() asks whether the button itself is hidden within the pop-up, whatever the
        // state of the windows above it.
        QVERIFY(rig.frame()->popupResetButton()->isVisibleTo(rig.frame()->popup()));
        rig.frame()->popup()->hide();
        QTest::mouseClick(rig.button("deepenButton"), Qt::LeftButton);
        // The same slider serves every button, so the range, the value and the reset button must
        // be set anew each time. Here -100 to 100 with a reset button becomes 0 to 100 without
        // one, and the -40 must not be carried over.
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 100);
        QCOMPARE(slider->value(), 0);
        QVERIFY(!rig.frame()->popupResetButton()->isVisibleTo(rig.frame()->popup()));
        rig.frame()->popup()->hide();
    }

    void theFiltersRunOnlyWhenTheValueChanged()
    {
        FrameRig rig;
        QSignalSpy started(rig.filter(), &CollageTemplateImageFilter::filterStarted);
        QSignalSpy finished(rig.filter(), &CollageTemplateImageFilter::filterFinished);
        rig.frame()->showControl(0);
        QVERIFY(!rig.frame()->resetButton()->isEnabled());
        QTest::mouseClick(rig.button("brightenButton"), Qt::LeftButton);
        QSlider *slider = rig.frame()->popupSlider();
        // A press and release without a move closes the pop-up like a real change would, but must
        // not start the filters.
        dragPopupSlider(slider, 0);
        QVERIFY(!rig.frame()->popup()->isVisible());
        QCOMPARE(started.count(), 0);

        QTest::mouseClick(rig.button("brightenButton"), Qt::LeftButton);
        dragPopupSlider(slider, -60);
        QVERIFY(!rig.frame()->popup()->isVisible());
        // The value reached by 60 pixels depends on the slider's length in the current style, so
        // only its sign and its agreement with the slider are checked.
        const int value = rig.holder(0)->parameter(QStringLiteral("Brighten")).toInt();
        QVERIFY(value > 0);
        QCOMPARE(value, slider->value());
        // One run for the whole drag. The start is counted right after the release without
        // waiting; only the end of the run has to be waited for.
        QCOMPARE(started.count(), 1);
        QVERIFY(rig.frame()->resetButton()->isEnabled());
        QVERIFY(waitSignals(finished, 1));
        // Brightened: the red photo's green and blue rose.
        const QColor c = rig.item()->regionImage(0).pixelColor(5, 5);
        QVERIFY2(c.green() > photoColor(0).green(), qPrintable(c.name()));

        // The pop-up reset returns the temperature to neutral and runs again.
        rig.holder(0)->setParameter(QStringLiteral("Temperature"), 30);
        // Writing the temperature into the holder starts no run, so the second start counted below
        // belongs to the reset button alone.
        QTest::mouseClick(rig.button("temperatureButton"), Qt::LeftButton);
        QTest::mouseClick(rig.frame()->popupResetButton(), Qt::LeftButton);
        QCOMPARE(rig.holder(0)->parameter(QStringLiteral("Temperature")).toInt(), 0);
        QCOMPARE(started.count(), 2);
        QVERIFY(waitSignals(finished, 2));
    }

    void theColourBoxSetsAndClearsThePreset()
    {
        FrameRig rig;
        QSignalSpy started(rig.filter(), &CollageTemplateImageFilter::filterStarted);
        QSignalSpy finished(rig.filter(), &CollageTemplateImageFilter::filterFinished);
        rig.frame()->showControl(1);
        QComboBox *box = rig.frame()->colorBox();
        QCOMPARE(box->count(), 6);
        QCOMPARE(box->itemText(0), QObject::tr("color/original"));
        box->setCurrentIndex(2);
        QCOMPARE(started.count(), 1);
        // Entry 0 of the box means no preset, so the entries are one ahead of the action list:
        // index 2 stands for action 1.
        QCOMPARE(rig.holder(1)->parameter(QStringLiteral("Color")).value<QObject *>(),
                 static_cast<QObject *>(rig.filter()->colorActionList().at(1)));
        QVERIFY(waitSignals(finished, 1));
        // Reopened, the box shows the preset.
        rig.frame()->hideControl();
        rig.frame()->showControl(1);
        QCOMPARE(box->currentIndex(), 2);
        // Showing the stored preset again sets the box's index, and that must not be taken for a
        // choice by the user: the count stays at 1.
        QCOMPARE(started.count(), 1);
        box->setCurrentIndex(0);
        QCOMPARE(started.count(), 2);
        QVERIFY(!rig.holder(1)->parameter(QStringLiteral("Color")).value<QObject *>());
        QVERIFY(waitSignals(finished, 2));
        // The exact colour is back, so a run works from the untouched photo and not from the
        // tinted result of the run before.
        QCOMPARE(rig.item()->regionImage(1).pixelColor(5, 5), photoColor(1));
        // The mouse wheel passes over the box without changing it.
        QWheelEvent wheel(QPointF(10, 10), box->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // A delta of -120 is one notch down, with which an ordinary combo box would step from
        // entry 0 to entry 1 and so start the filters.
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(started.count(), 2);
    }

    void resetKeepsTheAcceptedFilmForThePanel()
    {
        FilmPanelStandIn stand;
        FrameRig rig;
        QSignalSpy finished(rig.filter(), &CollageTemplateImageFilter::filterFinished);
        rig.frame()->showControl(0);
        CoIconButton *film = rig.frame()->filmButton();
        QVERIFY(film);
        QCOMPARE(film->text(), QObject::tr("filter/film"));
        QTest::mouseClick(film, Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&rig] { return rig.frame()->filmPanel() && rig.frame()->filmPanel()->isVisible(); }));
        QCOMPARE(stand.restored.size(), 1);
        // No film has been accepted yet, so the first opening hands over an action without
        // parameters.
        QVERIFY(stand.restored.at(0).parameters().isEmpty());
        EditorPanel *panel = rig.frame()->filmPanel();
        QCOMPARE(panel->image().size(), rig.holder(0)->originalImage().size());

        // The second argument is the title that later appears on the film button; the parameters
        // are what the test compares when the film is handed back.
        const ActionProperty chosen(QStringLiteral("Film"), QStringLiteral("Old Film"),
                                    {{QStringLiteral("mode"), QStringLiteral("Film")},
                                     {QStringLiteral("path"), QStringLiteral(":/res/curves/none.acv")}});
        panel->setActionProperty(chosen);
        panel->accept();
        QCOMPARE(film->text(), QStringLiteral("Old Film"));
        QVERIFY(rig.frame()->resetButton()->isEnabled());
        // The numbers given to these waits are totals since the spy was made. Opening and
        // accepting the panel add two runs, the reset adds one, and the second opening and
        // accepting add two more: 2, 3, 5.
        QVERIFY(waitSignals(finished, 2));

        QTest::mouseClick(rig.frame()->resetButton(), Qt::LeftButton);
        QVERIFY(!rig.frame()->resetButton()->isEnabled());
        QCOMPARE(film->text(), QObject::tr("filter/film"));
        QVERIFY(rig.holder(0)->parameter(QStringLiteral("Film")).value<ActionProperty>().parameters().isEmpty());
        QVERIFY(waitSignals(finished, 3));

        QTest::mouseClick(film, Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&stand] { return stand.restored.size() == 2; }));
        // The reset emptied "Film" but left "FilmAccepted" alone, and the panel is given the
        // latter when it opens, so the user finds the last film still selected.
        QCOMPARE(stand.restored.at(1).parameters(), chosen.parameters());

        // Accepted without a film: no film, the last one still remembered.
        QVERIFY(LvTest::waitFor([panel] { return panel->isVisible(); }));
        panel->setActionProperty(ActionProperty());
        panel->accept();
        QCOMPARE(film->text(), QObject::tr("filter/film"));
        QVERIFY(rig.holder(0)->parameter(QStringLiteral("Film")).value<ActionProperty>().parameters().isEmpty());
        QCOMPARE(rig.holder(0)->parameter(QStringLiteral("FilmAccepted")).value<ActionProperty>().parameters(),
                 chosen.parameters());
        // A film that is only remembered does not count as a change to the photo, so there is
        // nothing to reset.
        QVERIFY(!rig.frame()->resetButton()->isEnabled());
        QVERIFY(waitSignals(finished, 5));
    }

    void theFilmButtonNeedsWorkerAndPanel()
    {
        // Copied before the removal, as the registry is the only other place that holds the entry.
        // The rig sits in its own block so that it is gone before the entry is put back.
        const EditorPanelRegistry::Entry real = EditorPanelRegistry::entry(QStringLiteral("Film"));
        EditorPanelRegistry::remove(QStringLiteral("Film"));
        {
            FrameRig rig;
            QVERIFY(!rig.frame()->filmButton());
            QVERIFY(!rig.frame()->findChild<CoIconButton *>(QStringLiteral("filmButton")));
        }
        if (real.create)
            EditorPanelRegistry::add(QStringLiteral("Film"), real);
    }

    void removalKeysTakeThePhoto_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << int(Qt::ControlModifier);
    }

    void removalKeysTakeThePhoto()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        FrameRig rig;
        QApplication::setActiveWindow(&rig.tab);
        // Qt lets key shortcuts fire only in the active window, so without this wait the key
        // presses could go unnoticed and the test would fail at random.
        QVERIFY(QTest::qWaitForWindowActive(&rig.tab));
        // Hidden, the panel's keys do nothing.
        QTest::keyClick(rig.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(photoIndexes(*rig.item()), (QList<int>{0, 1, 2, -1}));
        rig.open(1);
        QVERIFY(rig.frame()->isVisible());
        QTest::keyClick(rig.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Only region 1 loses its photo; the others keep their places and do not move up to close
        // the gap.
        QCOMPARE(photoIndexes(*rig.item()), (QList<int>{0, -1, 2, -1}));
        QVERIFY(!rig.frame()->isVisible());
    }

    void zoomAndAngleFollowTheSlidersInFastMode()
    {
        FrameRig rig;
        rig.frame()->showControl(2);
        for (CoSlider *slider : {rig.frame()->zoomSlider(), rig.frame()->angleSlider()}) {
            const int y = slider->height() / 2;
            mouseOn(slider, QEvent::MouseButtonPress, QPoint(slider->width() / 2, y));
            // Fast mode must start with the press, before any value has changed, and end with the
            // release.
            QVERIFY(rig.view()->isFastMode());
            mouseOn(slider, QEvent::MouseMove, QPoint(slider->width() * 9 / 10, y));
            QVERIFY(rig.view()->isFastMode());
            mouseOn(slider, QEvent::MouseButtonRelease, QPoint(slider->width() * 9 / 10, y));
            QVERIFY(!rig.view()->isFastMode());
        }
        const int zoom = rig.frame()->zoomSlider()->value();
        const int angle = rig.frame()->angleSlider()->value();
        // From the middle to nine tenths of the width is a large step, but the exact value depends
        // on the slider's width. The bounds are therefore loose, and the exact comparison is made
        // between slider and region.
        QVERIFY(zoom > 150);
        QVERIFY(angle > 90);
        QCOMPARE(rig.item()->regionZoom(2), zoom);
        QCOMPARE(rig.item()->regionAngle(2), angle);
        // Flips act at once too.
        QTest::mouseClick(rig.button("flipHButton"), Qt::LeftButton);
        // The argument picks the axis: the horizontal button must set the flip for true and leave
        // the one for false as it was.
        QVERIFY(rig.holder(2)->flip(true));
        QVERIFY(!rig.holder(2)->flip(false));
    }

    void changesUnderThePanelHideIt_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("zoom") << "zoom";
        QTest::newRow("view size") << "resize";
        QTest::newRow("object selected") << "object";
        QTest::newRow("line dragged") << "line";
        QTest::newRow("escape") << "escape";
    }

    void changesUnderThePanelHideIt()
    {
        QFETCH(QString, change);
        FrameRig rig;
        rig.open(0);
        QVERIFY(rig.frame()->isVisible());
        if (change == QLatin1String("zoom")) {
            rig.view()->setZoom(0.8);
        } else if (change == QLatin1String("resize")) {
            rig.tab.resize(1100, 760);
            // Lets the events posted by the resize be delivered, so the view has its new size
            // before the panel is checked.
            QCoreApplication::processEvents();
        } else if (change == QLatin1String("object")) {
            // A new text item becomes the selected object, which is what has to close the panel;
            // no click on the canvas is involved.
            rig.panel()->propertyDialog()->createNewTextItem();
        } else if (change == QLatin1String("line")) {
            // The vertical divider of the four squares, above the centre.
            QSignalSpy started(rig.band(), &CollageRubberBand::frameMovementStarted);
            // The scene's origin is the collage's centre, so x = 0 is the divider and y = -150 is
            // halfway up the upper half. The hover comes first because the band picks its line
            // from the pointer's position; an index of -1 means no line.
            rig.hover(QPointF(0, -150));
            QVERIFY(rig.band()->lineIndex() != -1);
            rig.press(QPointF(0, -150));
            QCOMPARE(started.count(), 1);
            // The panel has to be gone as soon as the line is grabbed, before it moves, since the
            // regions change size during the drag.
            QVERIFY(!rig.frame()->isVisible());
            rig.moveTo(QPointF(20, -150));
            rig.release(QPointF(20, -150));
        } else {
            QTest::keyClick(rig.view(), Qt::Key_Escape);
        }
        QVERIFY(!rig.frame()->isVisible());
        QCOMPARE(rig.frame()->regionIndex(), -1);
    }

    void sharingTakesTheRegionWhileThePanelShows()
    {
        FrameRig rig;
        QString name;
        // With no panel open the whole collage is shared; this gives the size that the region's
        // picture is compared against in meaning.
        const QSize whole = rig.tab.shareCurrentImage(name).qImage().size();
        QCOMPARE(whole, QSize(600, 600));
        rig.open(1);
        const IMG::Image region = rig.tab.shareCurrentImage(name);
        QCOMPARE(name, QStringLiteral("collage.png"));
        QCOMPARE(region.qImage().size(), rig.panel()->makeRegionImage(1).size());
        // A region of the four squares is at most about half of 600 wide, so a width under 320
        // rules out that the whole collage was shared again.
        QVERIFY(region.qImage().width() < 320);
    }
};

} // namespace

LV_TEST_CLASS(TstRegionControlFrame)
#include "tst_regioncontrolframe.moc"
