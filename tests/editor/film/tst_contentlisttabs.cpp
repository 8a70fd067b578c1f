// What the film panel's content-list tabs share, on the overlays tab: the list read
// from a content folder's categories, "none", the placement transform and its
// preview cycle under hover and clicks, the double click, the action and the
// restore of a step.
#include "ContentFixture.h"

#include "BlendModeComboBox.h"
#include "ColorUtil.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "DecorationContentList.h"
#include "EditorFilmContentListWidget.h"
#include "EditorFilmCurveWidget.h"
#include "EditorFilmLightLeakWidget.h"
#include "EditorFilmOverlayWidget.h"
#include "EditorPropertyPaper.h"

#include <QCheckBox>

using ContentFixture::Driven;

namespace ContentListTest {

QStringList keysOf(const CoImageListGroup &group)
{
    QStringList keys;
    for (const CoImageListItem &item : group.items)
        keys << item.key;
    return keys;
}

} // namespace ContentListTest

using namespace ContentListTest;

class TstContentListTabs : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    QString mOverlay;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid());
        mOverlay = mRoot.path() + "/res/overlay/overlay";
        QVERIFY(ContentFixture::writeFolder(mOverlay,
                                            "[lights]\ntitle = Lights\nprefix = light_a, scratch\n"
                                            "[order]\ntitle = Order\nprefix = b, a\n"
                                            "[empty]\ntitle = Empty\nprefix = nothing\n"
                                            "[late]\ntitle = Late\nprefix = late\n",
                                            {"free/light_a-01.png", "free/Scratch.png", "free/b-2.png", "pro/b-1.png",
                                             "free/a-3.PNG", "pro/a-1.jpg", "free/stray-1.png", "pro/late-1.png"}));
        QVERIFY(LvTest::writeFile(mOverlay + "/free/a-9.txt", "not a picture name"));
        CoResource::setResourcePath(mRoot.path());
    }

    void cleanupTestCase()
    {
        CoResource::setResourcePath(QString());
    }

    // Each list of a content folder holds its files and a link among them that
    // stays inside the folder, never one that leads out of it.
    void listsLeaveOutLinksThatLeadOut_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("papers") << "papers" << "jpg";
        QTest::newRow("light leaks") << "light leaks" << "png";
        QTest::newRow("curves") << "curves" << "acv";
        QTest::newRow("content lists") << "content" << "png";
    }
    void listsLeaveOutLinksThatLeadOut()
    {
        QFETCH(QString, list);
        QFETCH(QString, suffix);
        QTemporaryDir holder;
        const QString folder = holder.path() + "/content";
        QVERIFY(LvTest::writeFile(folder + "/kept-1." + suffix, "x"));
        QVERIFY(LvTest::writeFile(holder.path() + "/secret." + suffix, "secret"));
        QVERIFY(QFile::link(folder + "/kept-1." + suffix, folder + "/inside-2." + suffix));
        QVERIFY(QFile::link(holder.path() + "/secret." + suffix, folder + "/outside-3." + suffix));
        QStringList paths;
        if (list == "papers") {
            for (const ResourceImageEntry &entry : EditorPropertyPaper::listPapers(folder))
                paths << entry.path;
        } else if (list == "light leaks") {
            QList<EditorFilmLightLeakInfo> leaks;
            EditorFilmLightLeakWidget::loadLightLeaks(leaks, folder);
            for (const EditorFilmLightLeakInfo &leak : qAsConst(leaks))
                paths << leak.path;
        } else if (list == "curves") {
            QList<EditorFilmCurveInfo> curves;
            EditorFilmCurveWidget::loadCurves(curves, folder, false);
            for (const EditorFilmCurveInfo &curve : qAsConst(curves))
                paths << curve.path;
        } else {
            DecorationContentList::PrefixTable table;
            DecorationContentList::scanFolder(folder, "*." + suffix, table);
            for (const QList<CoImageListItem> &items : qAsConst(table))
                for (const CoImageListItem &item : items)
                    paths << item.filePath;
        }
        paths.sort();
        QCOMPARE(paths, (QStringList{folder + "/inside-2." + suffix, folder + "/kept-1." + suffix}));
    }

    // Keys in lower case, each category's prefixes in its order with every prefix's
    // files of both folders sorted by key; an empty category keeps its group;
    // files of no category and other names are left out; "none" heads the list.
    void groupsOfTheFolder()
    {
        const QList<CoImageListGroup> groups = EditorFilmContentListWidget::loadGroups(
            mOverlay, [](const QString &key) { return key.toUpper(); }, "None", QVariant(7));
        QCOMPARE(groups.size(), 4);
        QCOMPARE(keysOf(groups.at(0)), (QStringList{"", "light_a-01", "scratch"}));
        QCOMPARE(keysOf(groups.at(1)), (QStringList{"b-1", "b-2", "a-1", "a-3"}));
        QVERIFY(groups.at(2).items.isEmpty());
        QCOMPARE(keysOf(groups.at(3)), (QStringList{"late-1"}));
        for (const CoImageListGroup &group : groups) {
            QVERIFY(group.name.isEmpty());
            for (const CoImageListItem &item : group.items)
                QCOMPARE(item.userData, QVariant(7));
        }
        const CoImageListItem none = groups.at(0).items.at(0);
        QCOMPARE(none.name, QStringLiteral("None"));
        QVERIFY(none.filePath.isEmpty());
        QCOMPARE(groups.at(1).items.at(0).name, QStringLiteral("B-1"));
        QCOMPARE(QFileInfo(groups.at(1).items.at(0).filePath).fileName(), QStringLiteral("b-1.png"));

        // Colours by category number: "none" 0, the empty category uses up 3.
        QCOMPARE(none.color, EditorFilmWidget::titleBackgroundColor(0));
        QCOMPARE(groups.at(0).items.at(1).color, EditorFilmWidget::titleBackgroundColor(1));
        QCOMPARE(groups.at(1).items.at(3).color, EditorFilmWidget::titleBackgroundColor(2));
        QCOMPARE(groups.at(3).items.at(0).color, EditorFilmWidget::titleBackgroundColor(4));
    }

    // A folder without a "category.ini", or whose file names no category, offers "none" alone.
    void folderWithoutCategories()
    {
        QTemporaryDir bare;
        QVERIFY(ContentFixture::writePicture(bare.path() + "/free/a-1.png", FilmFixture::filled(4, 4, 0)));
        for (const QByteArray &ini : {QByteArray(), QByteArray("[x]\ntitle = X\n")}) {
            if (!ini.isEmpty())
                QVERIFY(LvTest::writeFile(bare.path() + "/category.ini", ini));
            const QList<CoImageListGroup> groups = EditorFilmContentListWidget::loadGroups(
                bare.path(), [](const QString &key) { return key; }, "None", QVariant());
            QCOMPARE(groups.size(), 1);
            QCOMPARE(keysOf(groups.at(0)), QStringList{QString()});
        }
    }

    // The overlay tab's titles: the first letter raised, "_a-" and "_b-" shortened.
    void overlayTitles()
    {
        EditorFilmOverlayWidget tab(nullptr);
        tab.enter(ActionProperty(), true);
        QStringList names;
        for (const auto &cell : tab.list()->listWidget()->cells)
            names << cell.name;
        QCOMPARE(names.mid(1), (QStringList{"Light A01", "Scratch", "B-1", "B-2", "A-1", "A-3", "Late-1"}));
    }

    // "none" applies nothing; a chosen overlay gives its action by path with the
    // controls' values; the panel's restore sends only overlays here.
    void noneAndAction()
    {
        Driven<EditorFilmOverlayWidget> t;
        t.tab.enter(ActionProperty(), true);
        QVERIFY(t.settle(1));
        QVERIFY(t.last("path").toString().isEmpty());
        QVERIFY(t.tab.actionProperty().isNull());

        const int light = t.indexOfFile("light_a-01.png");
        t.click(light);
        t.tab.amountSlider()->setValue(35);
        QTest::mouseClick(t.tab.reverseOrderBox(), Qt::LeftButton);
        QVERIFY(t.settle(2));
        const ActionProperty action = t.tab.actionProperty();
        QCOMPARE(action.action(), QStringLiteral("Overlay"));
        QCOMPARE(action.actionName(), t.tab.name() + " > Light A01");
        const QVariantMap expected{{"mode", "Overlay"},    {"name", "Light A01"},  {"path", t.pathOf(light)},
                                   {"opacity", 35.0},      {"blend", "overlay"},   {"stretch", true},
                                   {"reverseorder", true}, {"transform", QTransform()}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(action.value(it.key()), it.value());
        QCOMPARE(t.jobs.last().parameters.value("opacity"), QVariant(35.0));
        QVERIFY(t.tab.canHandle(action));
        QVERIFY(!t.tab.canHandle(ActionProperty("Film", {{"mode", "Dirt"}, {"path", t.pathOf(light)}})));
    }

    // Flips and turns compose and undo each other.
    void transformSteps_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QTransform>("expected");
        QTest::newRow("flip twice") << QStringList{"flipX", "flipX"} << QTransform();
        QTest::newRow("turn right then left") << QStringList{"rotate90", "rotate270"} << QTransform();
        QTest::newRow("flip up and down") << QStringList{"flipY"} << QTransform().scale(1, -1);
        QTest::newRow("turn left") << QStringList{"rotate270"} << QTransform().rotate(270);
    }

    void transformSteps()
    {
        QFETCH(QStringList, commands);
        QFETCH(QTransform, expected);
        Driven<EditorFilmOverlayWidget> t;
        t.tab.enter(ActionProperty(), true);
        QVERIFY(t.settle(1));
        t.click(t.indexOfFile("b-1.png"));
        for (const QString &command : commands)
            t.command(command.toLatin1().constData());
        QVERIFY(t.settle(2));
        QCOMPARE(t.tab.transform(), expected);
        QCOMPARE(t.last("transform").value<QTransform>(), expected);
        QCOMPARE(t.tab.actionProperty().value("transform").value<QTransform>(), expected);
    }

    // The transform belongs to the selected overlay: a hovered one previews without
    // it, back on the selection it returns, and selecting another drops it.
    void transformFollowsTheSelection()
    {
        Driven<EditorFilmOverlayWidget> t;
        t.tab.enter(ActionProperty(), true);
        const int b1 = t.indexOfFile("b-1.png");
        const int a1 = t.indexOfFile("a-1.jpg");
        // A restored selection, so that the list still follows the pointer.
        t.tab.enter(ActionProperty("Film", {{"mode", "Overlay"}, {"path", t.pathOf(b1)}}), false);
        QVERIFY(t.settle(1));
        t.command("flipX");
        QVERIFY(t.settle(2));
        const QTransform flipped = QTransform().scale(-1, 1);
        QCOMPARE(t.last("transform").value<QTransform>(), flipped);

        t.hover(a1);
        QVERIFY(t.settle(3));
        QCOMPARE(t.last("path").toString(), t.pathOf(a1));
        QVERIFY(t.last("transform").value<QTransform>().isIdentity());
        QCOMPARE(t.tab.actionProperty().value("transform").value<QTransform>(), flipped);

        t.leaveList();
        QVERIFY(t.settle(4));
        QCOMPARE(t.last("path").toString(), t.pathOf(b1));
        QCOMPARE(t.last("transform").value<QTransform>(), flipped);

        t.click(a1);
        QVERIFY(t.settle(5));
        QVERIFY(t.tab.transform().isIdentity());
        QVERIFY(t.last("transform").value<QTransform>().isIdentity());
    }

    // A double click confirms and starts no preview of its own.
    void doubleClickConfirms()
    {
        Driven<EditorFilmOverlayWidget> t;
        t.tab.enter(ActionProperty(), true);
        QVERIFY(t.settle(1));
        const int b2 = t.indexOfFile("b-2.png");
        t.click(b2);
        QVERIFY(t.settle(2));
        QSignalSpy accepted(&t.tab, &EditorFilmWidget::accepted);
        QSignalSpy selected(t.tab.list(), &CoImageListWidget::fileSelected);
        QTest::mouseDClick(t.listWidget(), Qt::LeftButton, {}, t.cell(b2));
        QCOMPARE(accepted.size(), 1);
        // The presses of a double click select as clicks do; only those ask for runs.
        int presses = 0;
        for (const QList<QVariant> &args : qAsConst(selected))
            presses += args.at(1).toBool() ? 0 : 1;
        QTest::qWait(250);
        QVERIFY(t.settle(2 + (presses > 0 ? 1 : 0)));
    }

    // Restoring a step: the blend mode by its id (a missing one is normal), the
    // overlay by path also when the selection is reset, the controls from the step,
    // without a run of its own before the one entering asks for.
    void restoreAStep_data()
    {
        QTest::addColumn<QVariant>("blend");
        QTest::addColumn<int>("mode");
        QTest::newRow("soft light") << QVariant("softlight") << int(ColorUtil::BlendSoftLight);
        QTest::newRow("missing") << QVariant() << int(ColorUtil::BlendNormal);
        QTest::newRow("unknown") << QVariant("glow") << int(ColorUtil::BlendNormal);
    }

    void restoreAStep()
    {
        QFETCH(QVariant, blend);
        QFETCH(int, mode);
        Driven<EditorFilmOverlayWidget> t;
        t.tab.enter(ActionProperty(), true);
        QVERIFY(t.settle(1));
        const QString scratch = t.pathOf(t.indexOfFile("Scratch.png"));
        QVariantMap step{{"mode", "Overlay"},
                         {"path", scratch},
                         {"opacity", 42},
                         {"stretch", false},
                         {"transform", QTransform().rotate(90)}};
        if (blend.isValid())
            step.insert("blend", blend);
        t.tab.enter(ActionProperty("Film", step), true);
        QVERIFY(t.settle(2));
        QCOMPARE(t.tab.list()->selectedFilePath(), scratch);
        QCOMPARE(BlendModeComboBox::indexToBlendMode(t.tab.blendModeBox()->currentIndex()), mode);
        QCOMPARE(t.tab.amountSlider()->value(), 42.0);
        QVERIFY(!t.tab.stretchBox()->isChecked());
        QCOMPARE(t.last("transform").value<QTransform>(), QTransform().rotate(90));

        // A path no longer listed selects "none".
        t.tab.enter(ActionProperty("Film", {{"mode", "Overlay"}, {"path", mRoot.path() + "/gone.png"}}), false);
        QCOMPARE(t.tab.list()->selectedIndex(), 0);
    }
};

LV_TEST_CLASS(TstContentListTabs)
#include "tst_contentlisttabs.moc"
