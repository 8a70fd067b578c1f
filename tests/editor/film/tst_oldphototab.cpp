// The old-photos tab: titles of its files, its action with the soft-light box, the
// restore of the box, results of another tab, and the film panel that routes a
// stored old-photo step to this tab and an overlay step to the overlays tab.
#include "ContentFixture.h"

#include "CoResource.h"
#include "CoWaitingWidget.h"
#include "EditorFilmOldPhotoWidget.h"
#include "EditorFilmOverlayWidget.h"
#include "EditorFilmPanel.h"
#include "EditorImageItem.h"

#include <QCheckBox>

using ContentFixture::Driven;

// The old-photo tab with its result slot reachable by a typed call.
class OldPhotoTabProbe : public EditorFilmOldPhotoWidget
{
public:
    using EditorFilmOldPhotoWidget::EditorFilmOldPhotoWidget;
    // Calls the slot directly, so a test can hand the tab a result with an action of its choice
    // that no run of this tab produced.
    void deliver(const QImage &image, const ActionProperty &actionProperty, int filterResult)
    {
        onProcessFinished(image, actionProperty, filterResult);
    }
};

// The tests share the resource folder in mRoot, which initTestCase fills once; after that they
// just read from it.
class TstOldPhotoTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid());
        // One category takes two prefixes here. The first file is spelled "OldPhoto_A" against the
        // prefix "oldphoto_a", so a match that minded case would not find it.
        QVERIFY(ContentFixture::writeFolder(mRoot.path() + "/res/overlay/oldphoto",
                                            "[paper]\ntitle = Paper\nprefix = oldphoto_a, sepia\n",
                                            {"free/OldPhoto_A-03.png", "pro/sepia-2.png"}));
        QVERIFY(ContentFixture::writeFolder(mRoot.path() + "/res/overlay/overlay",
                                            "[grain]\ntitle = Grain\nprefix = grain\n", {"free/grain-1.png"}));
        // Comes after the files are written and before a tab is built, because the tabs and the
        // paths in panelRoutesStoredSteps resolve ":/res/..." through this setting.
        CoResource::setResourcePath(mRoot.path());
    }

    // The path is set through a static call and outlives this object, while mRoot deletes its
    // folder on destruction; without the reset it would point at a folder that is gone.
    void cleanupTestCase()
    {
        CoResource::setResourcePath(QString());
    }

    void titles()
    {
        EditorFilmOldPhotoWidget tab(nullptr);
        tab.enter(ActionProperty(), true);
        QStringList names;
        for (const auto &cell : tab.list()->listWidget()->cells)
            names << cell.name;
        // mid(1) leaves the first cell out, as it stands for no file. "OldPhoto_A-03.png" is
        // shortened to "A03", while "sepia-2.png" loses just its extension.
        QCOMPARE(names.mid(1), (QStringList{"A03", "sepia-2"}));
    }

    // Overlay mode in reverse order; the soft-light box changes only the blend.
    void actionWithSoftLight()
    {
        Driven<EditorFilmOldPhotoWidget> t;
        t.tab.enter(ActionProperty(), true);
        // The position is looked up by file name, so the test does not depend on how the list is
        // sorted.
        const int sepia = t.indexOfFile("sepia-2.png");
        t.click(sepia);
        QVERIFY(t.settle(1));
        const ActionProperty plain = t.tab.actionProperty();
        QCOMPARE(plain.action(), QStringLiteral("OldPhoto"));
        QCOMPARE(plain.value("mode"), QVariant("Overlay"));
        QCOMPARE(plain.value("blend"), QVariant("overlay"));
        QCOMPARE(plain.value("reverseorder"), QVariant(true));
        QCOMPARE(plain.value("path").toString(), t.pathOf(sepia));

        QTest::mouseClick(t.tab.softLightBox(), Qt::LeftButton);
        QVERIFY(t.settle(2));
        QCOMPARE(t.last("blend"), QVariant("softlight"));
        // take() and remove() strip "blend" from both copies, so the final comparison fails if the
        // box changed, added or dropped another key.
        QVariantMap soft = t.tab.actionProperty().parameters();
        QVariantMap unchanged = plain.parameters();
        QCOMPARE(soft.take("blend"), QVariant("softlight"));
        unchanged.remove("blend");
        QCOMPARE(soft, unchanged);
    }

    void restoreTheBox_data()
    {
        QTest::addColumn<QString>("blend");
        QTest::addColumn<bool>("checked");
        QTest::newRow("overlay") << "overlay" << false;
        QTest::newRow("soft light") << "softlight" << true;
    }

    void restoreTheBox()
    {
        QFETCH(QString, blend);
        QFETCH(bool, checked);
        EditorFilmOldPhotoWidget tab(nullptr);
        // Starts the box in the opposite state, so enter() has to move it. For "softlight" it
        // starts unchecked and must end checked; a box already in the expected state would pass
        // even if the blend were ignored.
        tab.softLightBox()->setChecked(!checked);
        tab.enter(ActionProperty("Film", {{"mode", "Overlay"}, {"blend", blend}}), true);
        QCOMPARE(tab.softLightBox()->isChecked(), checked);
    }

    // A result of the overlay tab is not this tab's: it is not shown and ends no run.
    void otherResultsDropped()
    {
        Driven<OldPhotoTabProbe> t;
        t.tab.enter(ActionProperty(), true);
        // The run started by entering must end first, or the running check below could see that
        // one instead of the requested one.
        QVERIFY(t.settle(1));
        t.tab.setTaskFastMode(true);
        t.tab.requestTask();
        QVERIFY(t.tab.isTaskRunning());
        // The foreign result arrives while the tab's own run is under way. The next check follows
        // without a turn of the event loop, so the run cannot have ended by itself in between.
        t.tab.deliver(FilmFixture::filled(4, 4, 0), ActionProperty("Overlay", {{"mode", "Overlay"}}), 0);
        QVERIFY(t.tab.isTaskRunning());
        QVERIFY(t.settle(2));
    }

    // The panel makes the tab that answers a stored step current and selects its picture.
    void panelRoutesStoredSteps()
    {
        QWidget host;
        host.resize(1100, 700);
        host.show();
        EditorImageItem item;
        item.setImage(FilmFixture::filled(300, 200, qRgb(90, 110, 130)));
        const QString oldPhoto = CoResource::path(":/res/overlay/oldphoto") + "/pro/sepia-2.png";
        const QString overlay = CoResource::path(":/res/overlay/overlay") + "/free/grain-1.png";
        struct Step
        {
            QString path;
            bool oldPhotoTab;
        };
        // Both steps carry the mode "Overlay" and differ just in their path, so the folder of the
        // picture has to decide the tab.
        for (const Step &step : {Step{oldPhoto, true}, Step{overlay, false}}) {
            // Each panel is destroyed at the end of its loop turn, before the item and the host it
            // points to.
            EditorFilmPanel panel(0, &host, QMargins(), 1);
            panel.setImageItem(&item);
            panel.restoreSelected(ActionProperty("Film", {{"mode", "Overlay"}, {"path", step.path}}), {});
            auto *current = qobject_cast<EditorFilmContentListWidget *>(panel.currentTab());
            QVERIFY(current);
            QCOMPARE(qobject_cast<EditorFilmOldPhotoWidget *>(current) != nullptr, step.oldPhotoTab);
            QCOMPARE(qobject_cast<EditorFilmOverlayWidget *>(current) != nullptr, !step.oldPhotoTab);
            panel.showPanel();
            // The selection is read once the list has loaded and the waiting widget is gone;
            // before that the picture may not be in the list yet.
            QVERIFY(LvTest::waitFor([&] { return !panel.waitingWidget()->isActive() && current->isLoaded(); }, 20000));
            QCOMPARE(current->list()->selectedFilePath(), step.path);
            // Lets running and pending work finish before the panel is rejected and destroyed.
            QVERIFY(LvTest::waitFor([&] { return !current->isTaskRunning() && !current->isTaskPending(); }, 20000));
            panel.reject();
        }
    }
};

LV_TEST_CLASS(TstOldPhotoTab)
#include "tst_oldphototab.moc"
