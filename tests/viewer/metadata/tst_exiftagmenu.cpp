// The menu of metadata tags: its tree, the caller's property on its tag entries, the
// tag text of a choice, and labels in the user's language over a fixed set of tags.
#include "LvTest.h"

#include "CoLanguage.h"
#include "ExifTagMapper.h"
#include "IMGExif.h"
#include "TagNames.h"

#include <QMenu>
#include <QSignalSpy>
#include <memory>

namespace {

// A menu flattened by walk(). The action pointers belong to the menu, so a Tree must not be used
// after its menu is gone. The list of tags keeps duplicates, while the maps hold one entry per
// tag.
struct Tree
{
    QStringList tags;                 // in order, depth first
    QMap<QString, QString> placeOf;   // tag -> titles of the submenus above it, joined by "/"
    QMap<QString, QString> labelOf;   // tag -> label
    QList<QAction *> tagActions;
    QList<QAction *> submenuActions;
    int separators = 0;
};

// Adds the entries of a menu to tree in display order, going down into a submenu where it stands.
// The place grows with the depth: inside "Date taken", a submenu "More" gives "Date taken/More".
void walk(QMenu *menu, const QString &place, Tree &tree)
{
    for (QAction *action : menu->actions()) {
        // Separators are tested first: they have no submenu either and would otherwise be counted
        // as tag entries.
        if (action->isSeparator()) {
            ++tree.separators;
        } else if (action->menu()) {
            tree.submenuActions << action;
            walk(action->menu(), place.isEmpty() ? action->text() : place + "/" + action->text(), tree);
        } else {
            // Any other entry counts as a tag, and one without data would add an empty tag that
            // the comparison with the expected list exposes.
            const QString tag = action->data().toString();
            tree.tags << tag;
            tree.placeOf.insert(tag, place);
            tree.labelOf.insert(tag, action->text());
            tree.tagActions << action;
        }
    }
}

Tree walk(QMenu *menu)
{
    Tree tree;
    walk(menu, QString(), tree);
    return tree;
}

// The caller owns the menu and must keep the pointer while using its actions. With no arguments,
// no property is asked for.
std::unique_ptr<QMenu> newMenu(const char *propertyName = nullptr, const QVariant &value = QVariant())
{
    return std::unique_ptr<QMenu>(ExifTagMapper::createMenu(nullptr, propertyName, value));
}

} // namespace

// Builds a new menu for each test and mostly inspects it flattened into a Tree. The current
// language is shared by the tests, and the expected labels are English, so English has to be
// loaded whenever a test ends.
class TstExifTagMenu : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private Q_SLOTS:
    void initTestCase()
    {
        // "moremenu" stands before the first section header and so belongs to no section; the
        // other keys are grouped under savename and file.
        QVERIFY(TagNames::useLanguages(mDir.path(),
                                       "moremenu = Mehr\n[savename]\ndatetaken = Aufnahmedatum\ndate = Datum\n"
                                       "uppercase = Großbuchstaben\n[file]\nfilename = Dateiname\n"));
    }
    // Stops the resource path from pointing into the temporary directory, which is removed along
    // with this object.
    void cleanupTestCase() { CoLanguage::setResourcePath(QStringLiteral(":/res")); }

    void treeOfTags()
    {
        auto menu = newMenu();
        const Tree tree = walk(menu.get());
        // Compares order as well as content, so a missing, repeated or moved tag fails.
        QCOMPARE(tree.tags, TagNames::menuTags());
        // Date taken, File Name and the six "More" submenus make eight.
        QCOMPARE(tree.submenuActions.size(), 8);
        QCOMPARE(tree.separators, 8);
        for (QAction *action : tree.tagActions + tree.submenuActions) {
            QVERIFY(action->icon().isNull());
            QVERIFY(!action->isCheckable());
            QVERIFY(action->shortcut().isEmpty());
        }
        // Every tag the menu offers has a text in the tag map.
        const auto map = ExifTagMapper::mapping(IMG::Exif(), QString(), QDateTime());
        for (const QString &tag : tree.tags)
            QVERIFY2(map.contains(tag), qPrintable(tag));
        // The two submenus come first in the top menu.
        const QList<QAction *> top = menu->actions();
        QCOMPARE(top.at(0)->text(), QStringLiteral("Date taken"));
        QCOMPARE(top.at(1)->text(), QStringLiteral("File Name"));
    }

    void placeOfTags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("label");
        QTest::newRow("date") << "DATE-H" << "Date taken" << "Date: YYYY-MM-DD";
        QTest::newRow("date, more") << "DATE-S4" << "Date taken/More" << "Date: D/M/YYYY";
        // The date pattern in a label uses the signs of its own locale, even in an English menu.
        QTest::newRow("named date, more") << "DATE-KO" << "Date taken/More" << "Date: YYYY년 M월 D일";
        QTest::newRow("year") << "YY" << "Date taken" << "Year: YY";
        QTest::newRow("month, Spanish") << "MMMM-ES" << "Date taken/More" << "Month: 'enero' - 'diciembre'";
        QTest::newRow("day, German") << "DDD-DE" << "Date taken/More" << "Day: 'Mo.' - 'So.'";
        QTest::newRow("day, Japanese") << "DDDD-JA" << "Date taken/More" << "Day: '月曜日' - '日曜日'";
        QTest::newRow("time, Korean") << "TIME-HMA-KO" << "Date taken/More" << "Time: 오전/오후 HH:MM";
        QTest::newRow("name upper") << "NAME-UP" << "File Name" << "Name (Upper Case)";
        QTest::newRow("name ext lower") << "NAMEEXT-LO" << "File Name" << "Name with Extension (Lower Case)";
        // An empty place means the top menu itself, whereas "More" in the next row is the submenu
        // directly below it.
        QTest::newRow("camera") << "LENSMODEL" << "" << "Lens Model";
        QTest::newRow("camera, more") << "MODEL-LO" << "More" << "Camera Model (Lower Case)";
        QTest::newRow("aperture") << QString::fromUtf8("ƒ") << "" << QString::fromUtf8("Aperture (ƒ/2.8)");
        QTest::newRow("flash") << "FLASH-UP" << "" << "Flash (FLASH)";
    }
    void placeOfTags()
    {
        QFETCH(QString, tag);
        QFETCH(QString, place);
        QFETCH(QString, label);
        auto menu = newMenu();
        const Tree tree = walk(menu.get());
        // The default "absent" tells a missing tag from one in the top menu, whose place is an
        // empty string.
        QCOMPARE(tree.placeOf.value(tag, "absent"), place);
        QCOMPARE(tree.labelOf.value(tag), label);
    }

    void moreSubmenusEndTheirGroup()
    {
        // Each "More" submenu is followed by a separator or ends its menu.
        auto menu = newMenu();
        // findChildren searches all levels but leaves out the menu it is called on, so that one is
        // added by hand.
        QList<QMenu *> menus = menu->findChildren<QMenu *>();
        menus << menu.get();
        int more = 0;
        for (QMenu *owner : menus) {
            const QList<QAction *> items = owner->actions();
            for (int at = 0; at < items.size(); ++at) {
                if (!items.at(at)->menu() || items.at(at)->text() != QLatin1String("More"))
                    continue;
                ++more;
                // Testing at > 0 first keeps at - 1 in range. An entry has to stand directly
                // before "More", so the submenu closes a group and never opens one.
                QVERIFY(at > 0 && !items.at(at - 1)->isSeparator());
                QVERIFY(at == items.size() - 1 || items.at(at + 1)->isSeparator());
            }
        }
        // Without this count the test would pass even if no submenu were titled "More".
        QCOMPARE(more, 6);
    }

    void propertyOnTagEntriesOnly_data()
    {
        QTest::addColumn<QByteArray>("name");
        // A separate flag is needed because constData() of a null QByteArray still points to an
        // empty string and not to null.
        QTest::addColumn<bool>("null");
        QTest::newRow("named") << QByteArray("_ctx_cmd") << false;
        // An empty name must act like a null one and set no property, although a value is passed
        // along.
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("null") << QByteArray() << true;
    }
    void propertyOnTagEntriesOnly()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, null);
        auto menu = newMenu(null ? nullptr : name.constData(), QStringLiteral("texttag"));
        const Tree tree = walk(menu.get());
        for (QAction *action : tree.tagActions) {
            // QByteArray::isEmpty() holds for the empty and the null name alike, so both rows take
            // this branch.
            if (name.isEmpty())
                QVERIFY(action->dynamicPropertyNames().isEmpty());
            else
                QCOMPARE(action->property(name.constData()).toString(), QStringLiteral("texttag"));
        }
        // Submenu entries stay free of the property even when a name is given, so a caller can
        // tell tag entries by it.
        for (QAction *action : tree.submenuActions)
            QVERIFY(action->dynamicPropertyNames().isEmpty());
    }

    void chosenEntryGivesTagText_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        // F, f and ƒ are three separate tags, and the result must keep them apart.
        QTest::newRow("F") << "F" << "[F]";
        QTest::newRow("f") << "f" << "[f]";
        QTest::newRow("ƒ") << QString::fromUtf8("ƒ") << QString::fromUtf8("[ƒ]");
        QTest::newRow("ISO") << "ISO" << "[ISO]";
    }
    void chosenEntryGivesTagText()
    {
        // Clicked in the open menu, as the user picks it.
        QFETCH(QString, tag);
        QFETCH(QString, text);
        auto menu = newMenu();
        QAction *entry = nullptr;
        // Looks at the top level only, so the tags in the table have to be ones that stand there.
        for (QAction *action : menu->actions())
            if (action->data().toString() == tag)
                entry = action;
        QVERIFY(entry);
        QSignalSpy chosen(menu.get(), &QMenu::triggered);
        // popup() returns at once, where exec() would block before the click could be sent. The
        // entry's geometry is used only after the window is exposed.
        menu->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        QTest::mouseClick(menu.get(), Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QCOMPARE(chosen.size(), 1);
        // The signal's first argument is the chosen action, which is still alive because the menu
        // is.
        QCOMPARE(ExifTagMapper::tagFromAction(chosen.at(0).at(0).value<QAction *>()), text);
    }

    void tagTextOfOtherActions()
    {
        auto menu = newMenu();
        const Tree tree = walk(menu.get());
        QAction *date = tree.tagActions.at(tree.tags.indexOf("DATE-H"));
        QCOMPARE(ExifTagMapper::tagFromAction(date), QStringLiteral("[DATE-H]"));
        // Dismissed, or an entry of another menu.
        QCOMPARE(ExifTagMapper::tagFromAction(nullptr), QString());
        // An action without data carries no tag and gives an empty string, not "[]".
        QAction plain(QStringLiteral("Copy"), nullptr);
        QCOMPARE(ExifTagMapper::tagFromAction(&plain), QString());
        // The entry that opens a submenu is no tag either.
        QCOMPARE(ExifTagMapper::tagFromAction(tree.submenuActions.first()), QString());
    }

    void languageChangesLabelsOnly()
    {
        auto english = newMenu();
        // German is on only while the second menu is built. Both are walked after English is back,
        // so the German labels must have been fixed at creation.
        CoLanguage::load("de");
        auto german = newMenu();
        CoLanguage::load("en");
        const Tree before = walk(english.get());
        const Tree after = walk(german.get());
        // Tags are what a choice inserts, so they must be the same in every language.
        QCOMPARE(after.tags, before.tags);
        QCOMPARE(after.placeOf.value("DATE-S4"), QStringLiteral("Aufnahmedatum/Mehr"));
        QCOMPARE(after.labelOf.value("DATE-H"), QStringLiteral("Datum: YYYY-MM-DD"));
        // Only the part in brackets comes from the "uppercase" text.
        QCOMPARE(after.labelOf.value("NAME-UP"), QStringLiteral("Name (Großbuchstaben)"));
        // The locale examples stay those of their locale.
        QCOMPARE(after.labelOf.value("MMMM-ES"), before.labelOf.value("MMMM-ES"));
    }
};

LV_TEST_CLASS(TstExifTagMenu)
#include "tst_exiftagmenu.moc"
