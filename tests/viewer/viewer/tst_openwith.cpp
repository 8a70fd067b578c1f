// The open-with submenu: its entries from a list of applications (default first,
// the others sorted without regard to case, twins told apart, hidden ones and the
// default not repeated), the submenu filled once and only for one file, and one
// real run through the desktop's registry with applications of the test's own.
#include "LvTest.h"

#include "ViewerActionsDoubles.h"

#include "OpenWithHelper.h"

#include <QDir>
#include <QWidget>

// Lets a list of applications be a column of test data. The macro specialises a Qt template, so it
// has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(OpenWithApplication)

namespace {

// Stands in for the desktop: it answers every path with the same list and only notes what it is
// asked to launch, so no program starts. The notes keep the order of the calls, and a repeated
// question shows up as a second entry in asked.
class FakeProvider : public OpenWithProvider
{
public:
    OpenWithList applicationsFor(const QString &filePath) override
    {
        asked << filePath;
        return list;
    }
    bool launch(const QString &applicationId, const QString &filePath) override
    {
        // Id and path are joined by a bar, so one string comparison checks that the right
        // application got the right file.
        launched << applicationId + "|" + filePath;
        return true;
    }
    OpenWithList list;
    QStringList asked;
    QStringList launched;
};

OpenWithApplication app(const QString &id, const QString &name, bool hidden = false)
{
    OpenWithApplication a;
    a.id = id;
    a.name = name;
    a.hidden = hidden;
    return a;
}

class TstOpenWith : public QObject
{
    Q_OBJECT

    FakeProvider mProvider;

    // Two applications, Paint the default.
    void paintAndAtlas()
    {
        // The default is among the applications too, so the menu has to leave it out of the second
        // group to show Paint only once.
        mProvider.list.applications = {app("org.paint.desktop", "Paint"), app("a.desktop", "Atlas")};
        mProvider.list.hasDefault = true;
        mProvider.list.defaultApplication = app("org.paint.desktop", "Paint");
    }

private Q_SLOTS:
    void initTestCase() { useEnglishQuietly(); }
    void init()
    {
        // A new provider drops the list and the notes of the test before; without this the checks
        // on asked would see earlier paths. The address of the member stays the same, and cleanup
        // takes it out of use after each test.
        mProvider = FakeProvider();
        OpenWithProvider::setInstance(&mProvider);
    }
    void cleanup() { OpenWithProvider::setInstance(nullptr); }

    void entriesOfTheMenu_data()
    {
        QTest::addColumn<QList<OpenWithApplication>>("apps");
        QTest::addColumn<bool>("hasDefault");
        QTest::addColumn<QStringList>("expected");
        const OpenWithApplication def = app("org.paint.desktop", "Paint");
        // Each expected list has the default first, then "-" for the separator, then the rest in
        // order.
        QTest::newRow("sorted without case, default once")
            << QList<OpenWithApplication>{app("z.desktop", "zebra View"), def, app("a.desktop", "Atlas"),
                                          app("m.desktop", "mosaic")}
            << true << QStringList{"Paint (default)", "-", "Atlas", "mosaic", "zebra View"};
        // Only names that occur twice get the id in brackets; Browser stays plain.
        QTest::newRow("twins carry their ids")
            << QList<OpenWithApplication>{app("one.desktop", "Viewer"), app("two.desktop", "Viewer"), def,
                                          app("b.desktop", "Browser")}
            << true << QStringList{"Paint (default)", "-", "Browser", "Viewer (one.desktop)", "Viewer (two.desktop)"};
        // The default's name does not make another application a twin.
        QTest::newRow("named like the default")
            << QList<OpenWithApplication>{def, app("paint2.desktop", "Paint")} << true
            << QStringList{"Paint (default)", "-", "Paint"};
        // The hidden application is the only other one, so nothing follows the default and there
        // is no separator either.
        QTest::newRow("hidden left out") << QList<OpenWithApplication>{def, app("h.desktop", "Hidden", true)} << true
                                         << QStringList{"Paint (default)"};
        // Qt menus read a single & as the mark of a shortcut key, so it is doubled to be shown. An
        // empty name falls back to the id without ".desktop", here "n", which sorts before "Rock"
        // only when case is ignored.
        QTest::newRow("names as text") << QList<OpenWithApplication>{def, app("r.desktop", "Rock & Roll"),
                                                                     app("n.desktop", "")}
                                       << true << QStringList{"Paint (default)", "-", "n", "Rock && Roll"};
        // With no applications, or with no default, the menu holds just a disabled placeholder. In
        // the second case Atlas is not offered although it is in the list.
        QTest::newRow("no applications") << QList<OpenWithApplication>{} << true << QStringList{"<None> (off)"};
        QTest::newRow("no default") << QList<OpenWithApplication>{app("a.desktop", "Atlas")} << false
                                    << QStringList{"<None> (off)"};
    }
    void entriesOfTheMenu()
    {
        QFETCH(QList<OpenWithApplication>, apps);
        QFETCH(bool, hasDefault);
        QFETCH(QStringList, expected);
        mProvider.list.applications = apps;
        mProvider.list.hasDefault = hasDefault;
        // The default is filled in for every row, even where hasDefault is false, so it is the
        // flag that decides.
        mProvider.list.defaultApplication = app("org.paint.desktop", "Paint");
        QObject parent;
        OpenWithHelper helper(&parent);
        QMenu menu;
        helper.setMenu("/p/a.jpg", &menu);
        QCOMPARE(menuEntries(&menu), expected);
        // One call of setMenu must ask the provider exactly once, and for the path it was given.
        QCOMPARE(mProvider.asked, QStringList{"/p/a.jpg"});
    }

    void entryOpensTheFileOfItsMenu()
    {
        paintAndAtlas();
        QObject parent;
        OpenWithHelper helper(&parent);
        QMenu menu;
        helper.setMenu("/p/a b.jpg", &menu);
        menu.actions().at(0)->trigger();
        // Action 1 is the separator, so Atlas is action 2. The blank in "a b.jpg" must reach the
        // provider as it is, neither quoted nor split.
        menu.actions().at(2)->trigger();
        QCOMPARE(mProvider.launched, (QStringList{"org.paint.desktop|/p/a b.jpg", "a.desktop|/p/a b.jpg"}));
        QCOMPARE(menu.actions().at(2)->property("_appPath").toString(), QStringLiteral("a.desktop"));
    }

    void submenuOfTheContextMenu()
    {
        paintAndAtlas();
        RecordingHandler handler;
        QWidget owner;
        ViewerActions table({}, false, &owner);
        table.setHandler(&handler);
        FileItem item = fileItem("a.jpg");
        for (int files : {1, 2}) {
            handler.selection = files == 1 ? QList<QString>{"/p/a.jpg"} : QList<QString>{"/p/a.jpg", "/p/b.jpg"};
            QStringList first, second;
            // The callback is set before the menu is opened and works on it while it is up. It
            // fills first and second by reference, and they are compared once showContextMenu has
            // returned.
            whenPopup([&](QMenu *) {
                QMenu *menu = table.action(7)->menu();
                // The signal is sent by hand, as if the user opened the submenu twice. The second
                // time must leave the entries as they were, not append them again.
                emit menu->aboutToShow();
                first = menuEntries(menu);
                emit menu->aboutToShow();
                second = menuEntries(menu);
            });
            table.showContextMenu(QPoint(10, 10), files, &item, true);
            QCOMPARE(first, files == 1 ? (QStringList{"Paint (default)", "-", "Atlas"}) : QStringList());
            QCOMPARE(second, first);
        }
        // Checked after both rounds: one question for the single file in spite of two openings,
        // and none for the selection of two.
        QCOMPARE(mProvider.asked, QStringList{"/p/a.jpg"});
    }

    // The desktop's registry with two applications of our own for JPEG files, one
    // the default; the other copies the file it is given into a folder.
    void realRegistryHandsOverTheFile()
    {
        // Takes out the fake that init has just installed, so this test goes through the real
        // provider.
        OpenWithProvider::setInstance(nullptr);
        const QString home = QDir::homePath();
        const QString out = home + "/arrived";
        QVERIFY(QDir().mkpath(out));
        const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
        // Stops the test before it writes entries outside the home directory. With XDG_DATA_HOME
        // unset the path would be "/applications", which fails here too.
        QVERIFY(apps.startsWith(home));
        // %f stands for the path of one file. Copying it into a folder leaves something to check
        // after the program has ended.
        QVERIFY(LvTest::writeFile(apps + "/lvtest-copier.desktop",
                                  "[Desktop Entry]\nType=Application\nName=LV Copier\nExec=/bin/cp %f " +
                                      out.toUtf8() + "/\nMimeType=image/jpeg;\n"));
        QVERIFY(LvTest::writeFile(apps + "/lvtest-viewer.desktop",
                                  "[Desktop Entry]\nType=Application\nName=LV Viewer\nExec=/bin/true %f\n"
                                  "MimeType=image/jpeg;\n"));
        // NoDisplay=true is what makes this entry hidden. It handles JPEG files and is in the
        // index below like the others, so only that key can keep it out of the menu.
        QVERIFY(LvTest::writeFile(apps + "/lvtest-hidden.desktop",
                                  "[Desktop Entry]\nType=Application\nName=LV Hidden\nExec=/bin/true %f\n"
                                  "NoDisplay=true\nMimeType=image/jpeg;\n"));
        // The index that update-desktop-database keeps beside the entries, and the
        // user's choice of default.
        QVERIFY(LvTest::writeFile(apps + "/mimeinfo.cache",
                                  "[MIME Cache]\nimage/jpeg=lvtest-copier.desktop;lvtest-hidden.desktop;"
                                  "lvtest-viewer.desktop;\n"));
        // Makes LV Viewer the default, which leaves LV Copier as an ordinary entry to trigger.
        QVERIFY(LvTest::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
                                  "[Default Applications]\nimage/jpeg=lvtest-viewer.desktop\n"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // The leading dash and the blank are there on purpose: a path split at blanks, or a bare
        // name taken for an option, would not arrive.
        const QString photo = home + "/pictures/-my photo.jpg";
        QVERIFY(QDir().mkpath(home + "/pictures"));
        QVERIFY(picture.save(photo, "JPEG"));

        QObject parent;
        OpenWithHelper helper(&parent);
        QMenu menu;
        helper.setMenu(photo, &menu);
        const QStringList shown = menuEntries(&menu);
        QCOMPARE(shown.first(), QStringLiteral("LV Viewer (default)"));
        // The menu is searched and not compared as a whole, because the machine may have other
        // programs for JPEG files. The message lists what was shown.
        QVERIFY2(shown.contains("LV Copier"), qPrintable(shown.join(", ")));
        QVERIFY(!shown.contains("LV Hidden"));
        // The default may appear only with its "(default)" mark, not a second time under its plain
        // name.
        QCOMPARE(shown.count("LV Viewer"), 0);

        for (QAction *action : menu.actions())
            if (action->text() == "LV Copier") {
                QCOMPARE(action->property("_appPath").toString(), QStringLiteral("lvtest-copier.desktop"));
                action->trigger();
            }
        // The copy is made by another process, so the test polls for up to ten seconds. A missing
        // file has size 0 and cannot match the saved photo, and a new QFileInfo in each round
        // avoids a stored old size.
        QVERIFY(LvTest::waitFor([&] { return QFileInfo(out + "/-my photo.jpg").size() == QFileInfo(photo).size(); },
                                10000));
        QCOMPARE(LvTest::readFile(out + "/-my photo.jpg"), LvTest::readFile(photo));
        // Exactly one file under the full name shows that the path arrived in one piece.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"-my photo.jpg"});
    }
};

} // namespace

LV_TEST_CLASS(TstOpenWith)
#include "tst_openwith.moc"
