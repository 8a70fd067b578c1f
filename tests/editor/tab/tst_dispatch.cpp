// The basic mode's tool dispatch: instant actions and what they record, the rotate
// and flip animation, full-screen and kept panels, the curve command, failed runs
// and the history's replays.
#include "BasicModeDoubles.h"

#include <QOffscreenSurface>
#include <QSignalSpy>

using namespace BasicTest;

namespace {

// A photo whose corners differ, so that a turn or a flip shows.
QImage corners()
{
    // Both colour ramps stay below 256: red ends at 39 * 6 = 234 and green at 29 * 8 = 232, so no
    // value wraps and no two pixels are alike. The format matters too, because QImage's comparison
    // takes pictures of different formats for unequal.
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, 90));
    return image;
}

// Waits for exactly this many entries and only then lets the mode settle, so a caller that gets
// true can read both the history and the shown picture. The opened photo counts as one entry, so
// the first recorded step makes it 2.
bool recorded(Basic &b, int entries)
{
    return LvTest::waitFor([&] { return b.history()->entryCount() == entries; }) && b.settle();
}

// Reads the item through shownItem() so that looking at the transform in mid-animation does not
// disturb it.
QTransform shownTransform(Basic &b)
{
    return shownItem(b.area())->transform();
}

// Builds a property as a tool would hand it over. The default name "n" is for tests that do not
// look at the name.
ActionProperty named(const QString &action, const QVariantMap &parameters, const QString &name = QStringLiteral("n"))
{
    ActionProperty property(action, parameters);
    property.setActionName(name);
    return property;
}

} // namespace

// The tests build their own Basic, so a history starts anew in each. Entry 0 is the opened photo
// and entry 1 the first step, which is why an entryCount() of 1 means that nothing was recorded.
class TstDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Several tests compare action names with translated texts. A failure here makes Qt Test skip
    // the test functions, so they do not run without their texts.
    void initTestCase() { QVERIFY(loadTexts()); }

    // The undo columns hold the inverse step where there is one. A turn by 270 is undone by 90, as
    // both add up to 360, while a flip and a negative are their own inverse.
    void instantActionsRecordTheirAction_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("undoAction");
        QTest::addColumn<QVariantMap>("undoParameters");
        const QString rotate = QStringLiteral("Rotate");
        const QString flip = QStringLiteral("Flip");
        const QString color = QStringLiteral("Color");
        QTest::newRow("RotateLeft") << "RotateLeft" << rotate << QVariantMap{{"angle", 270}} << rotate
                                    << QVariantMap{{"angle", 90}};
        QTest::newRow("RotateRight") << "RotateRight" << rotate << QVariantMap{{"angle", 90}} << rotate
                                     << QVariantMap{{"angle", 270}};
        QTest::newRow("FlipH") << "FlipH" << flip << QVariantMap{{"direction", "x"}} << flip
                               << QVariantMap{{"direction", "x"}};
        QTest::newRow("FlipV") << "FlipV" << flip << QVariantMap{{"direction", "y"}} << flip
                               << QVariantMap{{"direction", "y"}};
        // Grey and black-and-white lose the colours, so no action can bring them back. The empty
        // undo action and parameters state that such a step carries no inverse.
        QTest::newRow("GrayScale") << "GrayScale" << color << QVariantMap{{"mode", "GrayScale"}} << QString()
                                   << QVariantMap();
        QTest::newRow("BlackAndWhite") << "BlackAndWhite" << color
                                       << QVariantMap{{"mode", "BlackAndWhite"}, {"contrast", 80}} << QString()
                                       << QVariantMap();
        QTest::newRow("Negative") << "Negative" << color << QVariantMap{{"mode", "Negative"}} << color
                                  << QVariantMap{{"mode", "Negative"}};
    }
    void instantActionsRecordTheirAction()
    {
        QFETCH(QString, id);
        QFETCH(QString, action);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, undoAction);
        QFETCH(QVariantMap, undoParameters);
        Basic b;
        b.open(corners());
        b.select(id, QStringLiteral("The name"));
        // The action's result arrives later, so the entry must be waited for before entry(1) is
        // read.
        QVERIFY(recorded(b, 2));
        const ActionProperty property = b.history()->entry(1).property;
        QCOMPARE(property.action(), action);
        QCOMPARE(property.actionName(), QStringLiteral("The name"));
        QCOMPARE(property.parameters(), parameters);
        const ActionProperty undo = property.undoProperty();
        QCOMPARE(undo.action(), undoAction);
        QCOMPARE(undo.parameters(), undoParameters);
        QVERIFY(undo.actionName().isEmpty());
        // corners() has no symmetry and its channels differ, so whichever row ran must leave
        // another picture. A step that was recorded but never shown would fail here.
        QVERIFY(b.area()->qImage() != corners());
    }

    void idsGoToPanelsTheBoxOrNowhere()
    {
        // Only these two ids get test panels, and the double logs what it makes. Checks on
        // panels.made therefore count real creations, not mere showings.
        Panels panels({QStringLiteral("Rotate"), QStringLiteral("Film")});
        Basic b;
        b.addWorker(QStringLiteral("Film"));
        b.open();
        // "Rotate" names a worker too, but as a tool it is the full-screen panel.
        b.select(QStringLiteral("Rotate"), QStringLiteral("Angle"));
        QCOMPARE(panels.made.size(), 1);
        // Type 0 goes with the full-screen parent, panelParentWidget(true). The film panel further
        // down gets type 1 and panelParentWidget(false).
        QCOMPARE(panels.types.last(), 0);
        QCOMPARE(panels.last()->parentWidget(), b.mode()->panelParentWidget(true));
        QCOMPARE(panels.last()->property("_id").toString(), QStringLiteral("Rotate"));
        QCOMPARE(panels.last()->property("_actionName").toString(), QStringLiteral("Angle"));
        QVERIFY(panels.last()->isVisible());
        // Rejected: nothing recorded, the panel goes.
        QPointer<TestPanel> rejected = panels.last();
        // The QPointer becomes null once the panel is destroyed, so deleted() can watch for that
        // without touching a dead object.
        rejected->reject();
        QVERIFY(deleted(rejected));
        QCOMPARE(b.history()->entryCount(), 1);

        b.select(QStringLiteral("Film"));
        QCOMPARE(panels.types.last(), 1);
        QCOMPARE(panels.last()->parentWidget(), b.mode()->panelParentWidget(false));
        QVERIFY(b.mode()->filmButton()->isChecked());
        panels.last()->reject();
        // Rejecting a kept panel releases its button but does not destroy the panel, unlike the
        // full-screen one above.
        QVERIFY(!b.mode()->filmButton()->isChecked());
        QVERIFY(!panels.made.last().isNull());

        // An id nobody entered opens nothing.
        b.select(QStringLiteral("NoSuchTool"));
        QVERIFY(!b.area()->propertyBox()->isVisible());
        // Still the two panels from before, Rotate and Film: the unknown id neither showed the box
        // nor made a panel.
        QCOMPARE(panels.made.size(), 2);

        // Sharpen has no test panel and opens its widget in the property box. Opening a tool is
        // not a step, so the history stays at the photo alone.
        b.select(QStringLiteral("Sharpen"));
        QVERIFY(b.area()->propertyBox()->isVisible());
        QVERIFY(b.area()->propertyBox()->currentWidget());
        QCOMPARE(b.history()->entryCount(), 1);
    }

    void colorTogglesItsWidgetAndShowsTheCatalogue()
    {
        Tools tools({QStringLiteral("Color")});
        Basic b;
        b.open();
        // The side frame is hidden first, so that its being visible after the selection proves
        // that the tool opened it.
        b.mode()->setSideFrameVisible(false);
        b.select(QStringLiteral("Color"));
        QVERIFY(b.side()->isVisible());
        QVERIFY(b.area()->propertyBox()->isVisible());
        QVERIFY(b.mode()->colorButton()->isChecked());
        QVERIFY(!b.mode()->editButton()->isChecked());
        // Selecting the same id again closes the widget. The edit and colour buttons swap their
        // checked state both ways, so exactly one of the two is checked after either selection.
        b.select(QStringLiteral("Color"));
        QVERIFY(!b.area()->propertyBox()->isVisible());
        QVERIFY(!b.mode()->colorButton()->isChecked());
        QVERIFY(b.mode()->editButton()->isChecked());
    }

    // Direction 1 applies the property and -1 undoes it. The factor runs from 0 to 1 over the
    // animation, and the last column is the transform expected at that point.
    void animationTurnsAndFoldsTheShownPicture_data()
    {
        QTest::addColumn<ActionProperty>("property");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QTransform>("transform");
        ActionProperty left = named(QStringLiteral("Rotate"), {{"angle", 270}});
        left.setUndoProperty(ActionProperty(QStringLiteral("Rotate"), {{"angle", 90}}));
        ActionProperty flipX = named(QStringLiteral("Flip"), {{"direction", "x"}});
        flipX.setUndoProperty(flipX);
        QTest::newRow("90 turns clockwise") << named(QStringLiteral("Rotate"), {{"angle", 90}}) << 1 << 1.0
                                            << QTransform().rotate(90);
        // 270 degrees is shown as the short way round, -90, so half of the way is -45. Turning by
        // 270 * 0.5 = 135 would spin the picture the long way.
        QTest::newRow("270 turns the other way") << left << 1 << 0.5 << QTransform().rotate(-45);
        // Undoing turns by 90, the angle in the undo property set on "left" above, and the full
        // factor shows all of it.
        QTest::newRow("undone 270 turns back") << left << -1 << 1.0 << QTransform().rotate(90);
        // A flip scales one axis by 1 - 2 * factor, which gives 0.5 at a quarter of the way, 0 in
        // the middle and -1 at the end, as in the row below.
        QTest::newRow("flip x folds the width") << flipX << 1 << 0.25 << QTransform::fromScale(0.5, 1);
        QTest::newRow("flip y folds the height") << named(QStringLiteral("Flip"), {{"direction", "y"}}) << 1 << 1.0
                                                 << QTransform::fromScale(1, -1);
    }
    void animationTurnsAndFoldsTheShownPicture()
    {
        QFETCH(ActionProperty, property);
        QFETCH(int, direction);
        QFETCH(double, factor);
        QFETCH(QTransform, transform);
        Basic b;
        b.open(corners());
        const QImage next = picture(90, QSize(30, 40));
        // The result is handed in directly, so this test needs no worker. The picture has the
        // swapped size 30 x 40 and a plain colour, which makes it easy to tell from the photo.
        b.mode()->setResultImage(next, property, direction);
        QVERIFY(b.mode()->isAnimating());
        QVERIFY(b.area()->isWaiting());
        // The position is set by hand and read back before the event loop runs again, so the
        // animation's own timer cannot move it in between.
        b.mode()->setFactor(factor);
        const QTransform shown = shownTransform(b);
        // Only the turning and scaling part is compared; the offsets m31 and m32 are left out. The
        // tolerance is there because the angles go through sine and cosine, which are not exact in
        // floating point.
        for (qreal m : {shown.m11() - transform.m11(), shown.m12() - transform.m12(), shown.m21() - transform.m21(),
                        shown.m22() - transform.m22()})
            QVERIFY2(qAbs(m) < 1e-9, qPrintable(QString::number(m)));
        // At the end the worker's bitmap stands upright.
        QVERIFY(b.settle());
        QVERIFY(shownTransform(b).isIdentity());
        QCOMPARE(b.area()->qImage(), next);
    }

    // Only a single quarter turn or flip is animated. These rows each miss that by one thing: an
    // angle that is no quarter turn, a half turn, a direction of 2, or an action that moves
    // nothing.
    void otherResultsShowAtOnce_data()
    {
        QTest::addColumn<ActionProperty>("property");
        QTest::addColumn<int>("direction");
        QTest::newRow("free angle") << named(QStringLiteral("Rotate"), {{"angle", 45}}) << 1;
        QTest::newRow("half turn") << named(QStringLiteral("Rotate"), {{"angle", 180}}) << 1;
        QTest::newRow("several steps") << named(QStringLiteral("Rotate"), {{"angle", 90}}) << 2;
        QTest::newRow("another action") << named(QStringLiteral("Color"), {{"mode", "Sepia"}}) << 1;
    }
    void otherResultsShowAtOnce()
    {
        QFETCH(ActionProperty, property);
        QFETCH(int, direction);
        Basic b;
        b.open(corners());
        const QImage next = picture(90, QSize(30, 40));
        b.mode()->setResultImage(next, property, direction);
        // Checked straight after the call, before any event is handled: the animation must not
        // even start, rather than end quickly.
        QVERIFY(!b.mode()->isAnimating());
        QVERIFY(b.settle());
        QCOMPARE(b.area()->qImage(), next);
    }

    void aResultDuringAnAnimationCompletesItFirst()
    {
        Basic b;
        b.open(corners());
        const QImage turned = picture(90, QSize(30, 40));
        b.mode()->setResultImage(turned, named(QStringLiteral("Rotate"), {{"angle", 90}}), 1);
        // At half way the picture stands at 45 degrees, so the identity expected below can only
        // come from the second result completing the first.
        b.mode()->setFactor(0.5);
        const QImage later = picture(120, QSize(30, 40));
        b.mode()->setResultImage(later, named(QStringLiteral("Color"), {{"mode", "Sepia"}}), 0);
        QVERIFY(!b.mode()->isAnimating());
        QVERIFY(shownTransform(b).isIdentity());
        // The animation's overlay went with it.
        QVERIFY(!b.area()->isWaiting());
        QVERIFY(b.settle());
        QCOMPARE(b.area()->qImage(), later);
    }

    void undoOfRotateLeftAnimatesTheInverse()
    {
        Basic b;
        b.open(corners());
        b.select(QStringLiteral("RotateLeft"), QStringLiteral("Left"));
        // recorded() also lets the forward animation end. Without that the isAnimating() check
        // below could be met by the first turn instead of its undo.
        QVERIFY(recorded(b, 2));
        b.area()->undo();
        QVERIFY(b.mode()->isAnimating());
        b.mode()->setFactor(1.0);
        // For a turn by +90 degrees m12 is sin(90) = 1. Replaying the forward step, -90 degrees,
        // would give -1 and fail.
        QVERIFY(qAbs(shownTransform(b).m12() - 1.0) < 1e-9);
        QVERIFY(b.settle());
        QCOMPARE(b.area()->qImage(), corners());
    }

    void rotateRightUndoAndRedoGiveBackTheSamePixels()
    {
        Basic b;
        const QImage photo = corners();
        b.open(photo);
        b.select(QStringLiteral("RotateRight"), QStringLiteral("Right"));
        QVERIFY(recorded(b, 2));
        const QImage turned = b.area()->qImage();
        QCOMPARE(turned.size(), QSize(30, 40));
        // A clockwise turn moves the top left corner to the top right. The turned picture is as
        // wide as the photo was high, so that corner is at x = 30 - 1 = 29.
        QCOMPARE(turned.pixel(29, 0), photo.pixel(0, 0));
        b.area()->undo();
        QVERIFY(b.settle());
        QCOMPARE(b.area()->qImage(), photo);
        b.area()->redo();
        QVERIFY(b.settle());
        QCOMPARE(b.area()->qImage(), turned);

        // A replay of the entry runs the worker again to the same pixels.
        QSignalSpy finished(b.history(), &HistoryManager::replayFinished);
        // The spy is connected before the replay starts, so an early answer is not missed. The
        // replay starts from the untouched photo and its result must be what entry 1 holds.
        b.history()->startReplay(b.mode(), b.history()->entry(1).property, photo, 1, 1, 1);
        QVERIFY(finished.wait());
        QCOMPARE(b.history()->entry(1).image, turned);
    }

    void anActionWithoutItsWorkerRunsNothing()
    {
        Basic b;
        b.open();
        b.mode()->doAction(b.area()->qImage(), named(QStringLiteral("NoSuchWorker"), {}));
        QVERIFY(!b.area()->isWaiting());
        // Gives a stray result time to arrive. Without the pause, the count would be read before a
        // late recording could show up.
        QTest::qWait(50);
        QCOMPARE(b.history()->entryCount(), 1);
        // Its replay fails instead of answering the unchanged photo.
        QSignalSpy failed(b.history(), &HistoryManager::replayFailed);
        b.history()->startReplay(b.mode(), named(QStringLiteral("NoSuchWorker"), {}), picture(10), -1, 0, 0);
        // There is no wait here: without a worker the failure must be reported within
        // startReplay() itself. The failing worker in the next test answers later and is waited
        // for.
        QCOMPARE(failed.count(), 1);
    }

    void aFailedRunIsNeitherRecordedNorShown()
    {
        Basic b;
        AddWorker *worker = b.addWorker(QStringLiteral("Add"));
        b.open(picture(10));
        b.mode()->doAction(b.area()->qImage(), named(QStringLiteral("Add"), {{"fail", true}}));
        QVERIFY(toastShows(QObject::tr("editor/applyfailed")));
        QVERIFY(b.settle());
        // One run proves that the worker was found and failed by itself, which tells this case
        // from the missing worker above.
        QCOMPARE(worker->runs.load(), 1);
        QCOMPARE(b.history()->entryCount(), 1);
        QCOMPARE(red(b.area()->qImage()), 10);

        QSignalSpy failed(b.history(), &HistoryManager::replayFailed);
        b.history()->startReplay(b.mode(), named(QStringLiteral("Add"), {{"fail", true}}), picture(10), -1, 0, 0);
        // During a replay the failure has to reach the history through its signal, as whoever
        // started the replay waits for an answer.
        QVERIFY(failed.wait());
        QCOMPARE(b.history()->entryCount(), 1);

        // A replay that works answers the history and records nothing.
        QSignalSpy finished(b.history(), &HistoryManager::replayFinished);
        b.history()->startReplay(b.mode(), named(QStringLiteral("Add"), {{"delta", 5}}), picture(10), -1, 0, 0);
        QVERIFY(finished.wait());
        QCOMPARE(b.history()->entryCount(), 1);
    }

    // The tool's id, the action it runs under and the key of its shown name may all differ. Warp
    // is the plainest case: it runs as "Transform" but is still named after "filter/warp".
    void acceptedFullScreenPanelsRunUnderTheirAction_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("nameKey");
        QTest::newRow("stretch") << "Stretch" << "Stretch" << "filter/stretch";
        QTest::newRow("warp runs as transform") << "Warp" << "Transform" << "filter/warp";
        QTest::newRow("3D plane") << "3DPlane" << "3D" << "filter/3dplane";
    }
    void acceptedFullScreenPanelsRunUnderTheirAction()
    {
        QFETCH(QString, id);
        QFETCH(QString, action);
        QFETCH(QString, nameKey);
        Panels panels({id});
        int surfaces = 0;
        EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(id);
        // Every row gets this counting factory, also those that must never call it. The counter is
        // captured by reference and declared before the Basic, so it outlives the mode that may
        // call the factory.
        entry.surface = [&surfaces] {
            ++surfaces;
            return new QOffscreenSurface;
        };
        EditorPanelRegistry::add(id, entry);
        Basic b;
        // The worker is registered under the action, not under the tool's id, because the action
        // decides which worker runs.
        AddWorker *worker = b.addWorker(action);
        b.open(picture(10));
        int entries = 1;
        // Two rounds add to the same photo: 10 + 5 = 15, then 15 + 7 = 22. The second round also
        // shows whether the surface is made again.
        for (int delta : {5, 7}) {
            b.select(id);
            QPointer<TestPanel> panel = panels.last();
            // The panel names its action "panel", for which there is no worker. The run works only
            // if the mode puts the tool's own action in its place and keeps the parameters.
            panel->setActionProperty(ActionProperty(QStringLiteral("panel"), {{"delta", delta}}));
            panel->accept();
            QVERIFY(deleted(panel));
            QVERIFY(recorded(b, ++entries));
        }
        const ActionProperty property = b.history()->entry(2).property;
        QCOMPARE(property.action(), action);
        QCOMPARE(property.actionName(), QObject::tr(nameKey.toLatin1()));
        QCOMPARE(red(b.area()->qImage()), 22);
        QCOMPARE(panels.accepted.size(), 2);
        // The 3D actions carry one surface, made once.
        QCOMPARE(property.contains(QStringLiteral("surface")), action == QLatin1String("3D"));
        QCOMPARE(surfaces, action == QLatin1String("3D") ? 1 : 0);
        if (action != QLatin1String("3D"))
            return;
        // The final render trims its output: no "display".
        QVERIFY(!property.contains(QStringLiteral("display")));
        void *own = property.value(QStringLiteral("surface")).value<void *>();
        QVERIFY(own);
        // The address in the recorded step and the one the worker was given must be the same, so
        // the render really used that surface.
        QCOMPARE(worker->surface.load(), own);
        // The step undoes like any other.
        b.area()->undo();
        QVERIFY(b.settle());
        // Undo takes back only the second step, from 22 to 15, the value after the first round.
        QCOMPARE(red(b.area()->qImage()), 15);
        // A replay renders on the mode's surface, whatever address the step holds.
        ActionProperty stored = property;
        int elsewhere = 0;
        // The address of a local int plays a surface the mode does not own. If the replay passed
        // it on, the worker would report this address instead of the mode's.
        stored.set(QStringLiteral("surface"), QVariant::fromValue(static_cast<void *>(&elsewhere)));
        QSignalSpy finished(b.history(), &HistoryManager::replayFinished);
        b.history()->startReplay(b.mode(), stored, picture(10), -1, 0, 0);
        QVERIFY(finished.wait());
        QCOMPARE(worker->surface.load(), own);
        QCOMPARE(surfaces, 1);
    }

    void keptPanels()
    {
        Panels panels({QStringLiteral("Film"), QStringLiteral("Light")});
        Basic b;
        b.addWorker(QStringLiteral("Film"));
        b.open(picture(10));
        b.select(QStringLiteral("Film"));
        // A plain pointer is enough here, because the film panel is kept between uses and the same
        // object is checked to the end of the test.
        TestPanel *film = panels.last();
        // Accepted without a selection: nothing recorded, the panel stays.
        film->accept();
        QTest::qWait(50);
        QCOMPARE(b.history()->entryCount(), 1);
        QCOMPARE(panels.accepted.size(), 1);
        QVERIFY(b.side()->isVisible());

        // The light panel's result runs under "Film" too.
        b.select(QStringLiteral("Light"));
        // The name "Glow" must survive while the action "light" is replaced by "Film", the only
        // worker this test adds.
        panels.last()->setActionProperty(named(QStringLiteral("light"), {{"delta", 3}}, QStringLiteral("Glow")));
        panels.last()->accept();
        QVERIFY(recorded(b, 2));
        QCOMPARE(b.history()->entry(1).property.action(), QStringLiteral("Film"));
        QCOMPARE(b.history()->entry(1).property.actionName(), QStringLiteral("Glow"));

        // A new photo while the film panel shows: it is shown again at once.
        b.select(QStringLiteral("Film"));
        QVERIFY(film->isVisible());
        b.open(picture(30));
        QVERIFY(film->isVisible());
        QVERIFY(!b.side()->isVisible());

        // Closing while the photo changes: it comes back when it has closed.
        film->startBusyTask();
        // The busy task holds the panel in its closing state, so the new photo arrives while the
        // panel is neither open nor closed.
        b.open(picture(40));
        QVERIFY(film->isClosing());
        film->finishTask();
        QVERIFY(film->isVisible());
        // The mark that asks for reopening must be gone once it has been served, or it would still
        // be set at the next closing.
        QVERIFY(!film->property("_panelReopen").toBool());
        QVERIFY(!b.side()->isVisible());
        // Film and Light were made once each; the reopenings showed the kept film panel again
        // instead of making a new one.
        QCOMPARE(panels.made.size(), 2);
    }

    void decorationChangeAndMerge()
    {
        Panels panels({QStringLiteral("Decoration")});
        Basic b;
        AddWorker *worker = b.addWorker(QStringLiteral("Add"));
        b.open(picture(10));
        // This second item serves only to produce a state with decoration mode 2. Its pixels equal
        // the photo's, so the change differs from the current state in the decoration alone.
        EditorImageItem shaped;
        shaped.setImage(picture(10));
        shaped.setDecorationMode(2);

        b.select(QStringLiteral("Decoration"));
        panels.last()->result = QStringLiteral("change");
        panels.last()->state = shaped.state(false);
        panels.last()->accept();
        // Read without waiting: decoration results are recorded within accept(), since no worker
        // takes part.
        QCOMPARE(b.history()->entryCount(), 2);
        const HistoryManager::HistoryEntry &change = b.history()->entry(1);
        QCOMPARE(change.property.value(QStringLiteral("cmd")).toString(), QStringLiteral("change"));
        QCOMPARE(change.property.actionName(), QObject::tr("decoration/shapes"));
        QCOMPARE(change.time, 0);
        // A change alters only how the item is decorated, so the step is marked as leaving the
        // pixels alone and its time is 0.
        QVERIFY(!change.imageChanged);
        QCOMPARE(red(b.area()->qImage()), 10);
        QCOMPARE(b.area()->imageItem()->decorationMode(), 2);

        b.select(QStringLiteral("Decoration"));
        panels.last()->result = QStringLiteral("merge");
        panels.last()->accept();
        QCOMPARE(b.history()->entryCount(), 3);
        const HistoryManager::HistoryEntry &merge = b.history()->entry(2);
        QCOMPARE(merge.property.actionName(), QObject::tr("decoration/merge"));
        QVERIFY(merge.property.contains(QStringLiteral("prevImageState")));
        // The photo's red is 10, so 200 can only come from the panel's render, which is counted
        // below. The shape is then part of the pixels and the decoration mode returns to 0, or it
        // would be drawn twice.
        QCOMPARE(red(merge.image), 200);
        QCOMPARE(b.area()->imageItem()->decorationMode(), 0);
        QCOMPARE(panels.renders, 1);

        // Its replay renders again from the merged state and runs no worker.
        QSignalSpy finished(b.history(), &HistoryManager::replayFinished);
        b.history()->startReplay(b.mode(), merge.property, picture(10), -1, 2, 2);
        // The replay may answer within startReplay(). In that case wait() alone would look for a
        // second signal and time out, so the count is tested first.
        QVERIFY(finished.count() == 1 || finished.wait());
        QCOMPARE(panels.renders, 2);
        // The Add worker exists in this test only for this check: neither the change, the merge
        // nor the replay may run it.
        QCOMPARE(worker->runs.load(), 0);
        QVERIFY(!b.area()->isWaiting());
        // Nothing else is recorded.
        b.select(QStringLiteral("Decoration"));
        panels.last()->result = QStringLiteral("other");
        panels.last()->accept();
        QCOMPARE(b.history()->entryCount(), 3);
    }

    void theCurveCommandRunsTheColourWorker()
    {
        Basic b;
        b.open(picture(10));
        // The curve file alone must not start anything; the command's name decides. The pause
        // gives a wrongly started run time to be recorded.
        b.mode()->runCommand({{"cmd", "Other"}, {"curveFile", "/nonexistent.acv"}});
        QTest::qWait(50);
        QCOMPARE(b.history()->entryCount(), 1);
        // The file does not exist, yet the step is recorded with its path. The test looks at how
        // the command becomes a "Color" action with mode "Curve", not at the resulting pixels.
        b.area()->applyCurveFile(QStringLiteral("/nonexistent.acv"));
        QVERIFY(recorded(b, 2));
        const ActionProperty property = b.history()->entry(1).property;
        QCOMPARE(property.action(), QStringLiteral("Color"));
        QCOMPARE(property.actionName(), QObject::tr("curves/title"));
        QCOMPARE(property.value(QStringLiteral("mode")).toString(), QStringLiteral("Curve"));
        QCOMPARE(property.value(QStringLiteral("curveFile")).toString(), QStringLiteral("/nonexistent.acv"));
    }
};

LV_TEST_CLASS(TstDispatch)
#include "tst_dispatch.moc"
