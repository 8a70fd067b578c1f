// The smart-object list: entries made from description files, grouping by the
// categories' prefixes, and the popup driven as a user does: confirming without
// a choice, cancelling and reopening, double-clicking a thumbnail.
#include "LvTest.h"

#include "CategoryInfo.h"
#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "EditorObjectSmartListPopup.h"
#include "SmartContentFixture.h"

#include <QSignalSpy>

namespace
{

// Sections are matched to entries by prefix, and a section may list several prefixes with a comma
// and a space between them. The third one names a prefix that no file of writeSmartList has, so it
// stands for a category that stays empty but still takes its place among the groups.
const char kSmartCategories[] = "[shapes]\ntitle = Shapes\nprefix = star, sun\n\n"
                                "[waves]\ntitle = Waves\nprefix = ocean\n\n"
                                "[empty]\ntitle = Empty\nprefix = moon\n";

// The content folder of the popup tests: two shapes, a wave and an entry no
// category names.
void writeSmartList(const SmartContentFixture &content)
{
    content.write("category.ini", kSmartCategories);
    // Capitals in the file names are deliberate: the keys expected later are lower-case, as in
    // Star-Five.len giving star-five. The cloud entry gets no picture below and must not turn up
    // in a group.
    for (const char *file : { "free/Star-Five.len", "free/sun.len", "pro/Ocean-Wave.len", "pro/cloud.len" })
        content.write(file, "{\"name\": \"singlepoly\"}");
    content.writeImage("free/Star-Five-t.png", Qt::yellow);
    content.writeImage("free/sun-t.png", Qt::red);
    content.writeImage("pro/Ocean-Wave-t.png", Qt::blue);
}

// Gives one string per group, in the order of the groups. Keys are sorted inside a group, so the
// order in which files are found does not matter, while the order of the groups does. An empty
// group gives an empty string and so keeps its position in the comparison.
QStringList smartKeys(const QList<CoImageListGroup> &groups)
{
    QStringList keys;
    for (const CoImageListGroup &group : groups) {
        QStringList inGroup;
        for (const CoImageListItem &item : group.items)
            inGroup << item.key;
        inGroup.sort();
        keys << inGroup.join(',');
    }
    return keys;
}

} // namespace

class TestSmartList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first two rows use the same description and differ only in whether a jpg lies beside it.
    // No row gets a png file written, so the png names are what an entry falls back to when there
    // is no jpg.
    void entryOfADescription_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("thumbnail");
        QTest::newRow("jpeg thumbnail") << "Ocean-Wave.len" << true << "ocean-wave"
                                        << "Ocean wave"
                                        << "ocean"
                                        << "Ocean-Wave-t.jpg";
        QTest::newRow("png thumbnail") << "Ocean-Wave.len" << false << "ocean-wave"
                                       << "Ocean wave"
                                       << "ocean"
                                       << "Ocean-Wave-t.png";
        // Without a dash the whole key is the prefix.
        QTest::newRow("no dash") << "sun.len" << false << "sun"
                                 << "Sun"
                                 << "sun"
                                 << "sun-t.png";
        // The prefix ends at the first dash, while the name turns each dash into a space and keeps
        // only its first letter as a capital.
        QTest::newRow("two dashes") << "Rainbow-Ring-Wide.len" << false << "rainbow-ring-wide"
                                    << "Rainbow ring wide"
                                    << "rainbow"
                                    << "Rainbow-Ring-Wide-t.png";
    }

    void entryOfADescription()
    {
        QFETCH(QString, file);
        QFETCH(bool, jpeg);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        QFETCH(QString, thumbnail);
        SmartContentFixture content;
        const QString path = content.write("free/" + file, "{}");
        // Chopping four characters removes ".len", so Ocean-Wave.len leads to Ocean-Wave-t.jpg.
        // The content is plain text and no picture, so the entry must be made without decoding it.
        if (jpeg)
            content.write("free/" + file.chopped(4) + "-t.jpg", "jpeg");
        const CoImageListItem item = EditorObjectSmartListPopup::itemFor(path);
        QCOMPARE(item.key, key);
        QCOMPARE(item.name, name);
        QCOMPARE(EditorObjectSmartListPopup::prefixOf(item.key), prefix);
        QCOMPARE(item.filePath, content.folder() + "/free/" + thumbnail);
        // The entry shows the thumbnail's path as its file path; the description's own path
        // travels in the user data under "lenpath".
        QCOMPARE(item.userData.toMap().value("lenpath").toString(), path);
    }

    // A link among the descriptions is listed where it stays in the folder, left
    // out where it leads out of it.
    void linksLeadingOutAreLeftOut()
    {
        SmartContentFixture content;
        content.write("category.ini", "[s]\ntitle = S\nprefix = star\n");
        // All three names have the prefix star, so only where a link leads can keep star-c out of
        // the group.
        QVERIFY(LvTest::linkInAndOut(content.write("free/star-a.len", "{}"), "star-b.len", "star-c.len"));
        const QList<CoImageListGroup> groups = EditorObjectSmartListPopup::groupsFor(
            content.folder(), CategoryInfo::load(QStringLiteral(":/res/object/smart")));
        QCOMPARE(smartKeys(groups), QStringList({ "star-a,star-b" }));
    }

    void groupsFollowTheCategories()
    {
        SmartContentFixture content;
        writeSmartList(content);
        // "star" twice: listed once for each time a category names it.
        content.write(
            "category.ini", QByteArray(kSmartCategories) + "\n[again]\ntitle = Again\nprefix = star\n");
        const QList<CoImageListGroup> groups = EditorObjectSmartListPopup::groupsFor(
            content.folder(), CategoryInfo::load(QStringLiteral(":/res/object/smart")));
        // Four sections give four groups: the two shapes, the wave, nothing for moon, and
        // star-five once more for the repeated prefix. The cloud entry is in none of them.
        QCOMPARE(smartKeys(groups), QStringList({ "star-five,sun", "ocean-wave", "", "star-five" }));
        // The sections have titles, but the groups are expected to carry no name.
        for (const CoImageListGroup &group : groups)
            QVERIFY(group.name.isEmpty());
    }

    void confirmingWithoutAChoiceGivesNothing()
    {
        SmartContentFixture content;
        writeSmartList(content);
        EditorObjectSmartListPopup popup;
        QSignalSpy chosen(&popup, &EditorObjectSmartListPopup::fileSelected);
        popup.prepareShow();
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // Spied on only once the window is exposed, so the count covers the button click alone.
        QSignalSpy accepted(&popup, &CoPopup::accepted);
        QTest::mouseClick(LvTest::child<CoIconButton>(&popup, "applyButton"), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(popup.filePath(), QString());
        // The signal is still sent once, with an empty string, so a receiver has to expect an
        // empty path after a confirmed popup.
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QString());
    }

    void cancelThenReopen()
    {
        SmartContentFixture content;
        writeSmartList(content);
        EditorObjectSmartListPopup popup;
        auto *cells = popup.list()->listWidget();
        popup.prepareShow();
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // Two shapes and one wave make at least three cells, which also makes index 1 below valid.
        QVERIFY(cells->cells.size() >= 3);
        // A single click only selects: the list has a selected path afterwards and the popup stays
        // open.
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cells->cells.at(1).hitRect.center());
        QVERIFY(!popup.list()->selectedFilePath().isEmpty());
        QVERIFY(popup.isVisible());
        QSignalSpy rejected(&popup, &CoPopup::rejected);
        QTest::mouseClick(LvTest::child<CoIconButton>(&popup, "cancelButton"), Qt::LeftButton);
        QCOMPARE(rejected.count(), 1);
        // The click had selected a thumbnail, but cancelling must not let that selection reach
        // filePath.
        QCOMPARE(popup.filePath(), QString());

        popup.prepareShow();
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // The same popup object is shown again, so the selection of the first round has to be gone
        // by now.
        QCOMPARE(popup.list()->selectedFilePath(), QString());
        // Escape must take the same way out as the cancel button, so the same spy goes from 1 to
        // 2.
        QTest::keyClick(&popup, Qt::Key_Escape);
        QCOMPARE(rejected.count(), 2);
        QCOMPARE(popup.filePath(), QString());
    }

    void doubleClickAccepts()
    {
        SmartContentFixture content;
        writeSmartList(content);
        EditorObjectSmartListPopup popup;
        QSignalSpy chosen(&popup, &EditorObjectSmartListPopup::fileSelected);
        QSignalSpy accepted(&popup, &CoPopup::accepted);
        auto *cells = popup.list()->listWidget();
        popup.prepareShow();
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // The cell is looked up by its picture instead of a fixed index, so the test does not
        // depend on the layout. If nothing matches, -1 remains and the check below stops the test
        // before it is used as an index.
        int wave = -1;
        for (int i = 0; i < cells->cells.size(); ++i)
            if (cells->cells.at(i).filePath.endsWith("Ocean-Wave-t.png"))
                wave = i;
        QVERIFY(wave >= 0);
        const QPoint at = cells->cells.at(wave).hitRect.center();
        QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(chosen.count(), 1);
        // What is chosen is the thumbnail's path and not that of the .len file; the signal and
        // filePath must agree on it.
        const QString expected = content.folder() + "/pro/Ocean-Wave-t.png";
        QCOMPARE(chosen.at(0).at(0).toString(), expected);
        QCOMPARE(popup.filePath(), expected);
        QVERIFY(!popup.isVisible());
    }
};

LV_TEST_CLASS(TestSmartList)
#include "tst_smartlist.moc"
