// The tip sets of the drawing brushes: the reader of their settings files, the
// tip list's items, groups and order, the testing folder, and the thumbnails.
#include "CoResource.h"
#include "CoSettings.h"
#include "EditorBrushDraw.h"
#include "LvTest.h"

#include <QDir>
#include <QTest>

namespace {

// A resource folder with the draw tip root's folders.
struct TipSetFolder
{
    // The three fields are initialised in this order, each from the one before, so they must not
    // be reordered. The temporary folder is deleted with the fixture.
    QTemporaryDir holder;
    QString root = LvTest::newTempDir(holder);
    QString draw = root + "/res/brushes/draw";
    TipSetFolder()
    {
        for (const char *folder : {"free", "pro", "test"})
            QDir().mkpath(draw + "/" + folder);
        CoResource::setResourcePath(root);
    }
    // Runs even when a failed check leaves the test early, so the resource path and testing mode,
    // both shared by the whole run, do not leak into the next test.
    ~TipSetFolder()
    {
        CoResource::setResourcePath(QString());
        CoSettings::setTesting(false);
    }
    // A failed QVERIFY returns only from this helper: the test is marked as failed but goes on.
    void tip(const QString &relative) { QVERIFY(LvTest::writeFile(draw + "/" + relative, "mode = internal\n")); }
};

QStringList tipSetKeys(const QList<CoImageListGroup> &groups, int group)
{
    QStringList keys;
    // For an index past the end value() gives an empty group, so a missing group shows up as a
    // failed comparison and not as a crash.
    for (const CoImageListItem &item : groups.value(group).items)
        keys << item.key;
    return keys;
}

} // namespace

class TstTipSets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsFile()
    {
        QTemporaryDir holder;
        const QString path = LvTest::newTempDir(holder) + "/set.ini";
        // Only the last line yields a key. Comment lines are skipped even with an equals sign, a
        // line with no key is dropped, and the rest is split at the first equals sign with outer
        // spaces trimmed: a becomes "b = c".
        QVERIFY(LvTest::writeFile(path, "# comment = no\n; also = no\n[section]\n= orphan\n  a = b = c  \n"));
        QVariantMap map;
        QVERIFY(EditorBrushDraw::loadConfig(path, map));
        QCOMPARE(map, QVariantMap({{"a", "b = c"}}));
        QVERIFY(LvTest::writeFile(path, "spacing = 5\nspacing = 9\n"));
        map.clear();
        QVERIFY(EditorBrushDraw::loadConfig(path, map));
        QCOMPARE(map.value("spacing").toString(), QStringLiteral("9"));
        map.clear();
        QVERIFY(!EditorBrushDraw::loadConfig(path + ".missing", map));
        QVERIFY(map.isEmpty());
        // Only the first 64 KiB are read: a key beyond them is not seen.
        QVERIFY(LvTest::writeFile(path, "a = 1\n" + QByteArray(70 * 1024, '#') + "\nlate = 2\n"));
        map.clear();
        QVERIFY(EditorBrushDraw::loadConfig(path, map));
        QVERIFY(!map.contains("late"));
        QCOMPARE(map.value("a").toString(), QStringLiteral("1"));
    }

    void listItemsAndOrder()
    {
        TipSetFolder f;
        // Groups come in the order of this file, not sorted by name, and a category without tips
        // still gives an empty group.
        QVERIFY(LvTest::writeFile(f.draw + "/category.ini",
                                  "[second]\ntitle = Two\nprefix = dots, x.ini\n[first]\ntitle = One\nprefix = leaf\n"
                                  "[empty]\ntitle = None\nprefix = nothing\n"));
        f.tip("free/Leaf-Big-01.ini");
        f.tip("pro/leaf-a.ini");
        f.tip("free/leaf-c.ini");
        f.tip("free/dots.ini");
        // Only the last .ini is taken off, so the key is x.ini, which the prefix list names in
        // full.
        f.tip("free/x.ini.ini");
        f.tip("free/other-1.ini");
        f.tip("test/leaf-b.ini");
        // Tips from both folders are merged and sorted by lower-case key: leaf-a from pro comes
        // before leaf-big-01 from free.
        const QList<CoImageListGroup> groups = EditorBrushDraw::tipGroups(EditorBrushDraw::Draw);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(tipSetKeys(groups, 0), QStringList({"dots", "x.ini"}));
        QCOMPARE(tipSetKeys(groups, 1), QStringList({"leaf-a", "leaf-big-01", "leaf-c"}));
        QVERIFY(groups.at(2).items.isEmpty());
        const CoImageListItem big = groups.at(1).items.at(1);
        // The shown name is made from the file name: hyphens become spaces and only the first
        // letter stays a capital. The paths below keep the file's own case.
        QCOMPARE(big.name, QStringLiteral("Leaf big 01"));
        QCOMPARE(big.filePath, f.draw + "/free/Leaf-Big-01.ini");
        QCOMPARE(big.userData.toMap().value("defpath").toString(), f.draw + "/free/Leaf-Big-01");
        QCOMPARE(big.color, QColor(165, 172, 178));
        const CoImageListItem twice = groups.at(0).items.at(1);
        QCOMPARE(twice.userData.toMap().value("defpath").toString(), f.draw + "/free/x.ini");
        // The testing folder joins in testing mode only.
        CoSettings::setTesting(true);
        QCOMPARE(tipSetKeys(EditorBrushDraw::tipGroups(EditorBrushDraw::Draw), 1),
                 QStringList({"leaf-a", "leaf-b", "leaf-big-01", "leaf-c"}));
    }

    // A link among the tip sets is listed where it stays inside the tips folder,
    // left out where it leads out of it.
    void linksThatLeadOutAreLeftOut()
    {
        TipSetFolder f;
        QVERIFY(LvTest::writeFile(f.draw + "/category.ini", "[leaves]\ntitle = Leaves\nprefix = leaf\n"));
        f.tip("free/leaf-a.ini");
        QVERIFY(LvTest::writeFile(f.root + "/elsewhere/leaf-secret.ini", "mode = internal\n"));
        QVERIFY(QFile::link(f.draw + "/free/leaf-a.ini", f.draw + "/free/leaf-b.ini"));
        // The link's name matches the prefix, so only its target, outside the draw folder, can
        // keep it out.
        QVERIFY(QFile::link(f.root + "/elsewhere/leaf-secret.ini", f.draw + "/pro/leaf-c.ini"));
        QCOMPARE(tipSetKeys(EditorBrushDraw::tipGroups(EditorBrushDraw::Draw), 0), QStringList({"leaf-a", "leaf-b"}));
    }

    void noCategories()
    {
        TipSetFolder f;
        f.tip("free/dots.ini");
        QVERIFY(EditorBrushDraw::tipGroups(EditorBrushDraw::Draw).isEmpty());
    }

    void thumbnails()
    {
        TipSetFolder f;
        const QString base = f.draw + "/free/dots";
        EditorBrushDrawItemDelegate delegate;
        QVERIFY(delegate.pictureFile(base + ".xxx").isEmpty());
        // The jpg is written first so that the png, once it exists, is seen to win over it. The
        // content "x" is no picture: the lookup goes by the file's presence.
        QVERIFY(LvTest::writeFile(base + "-t.jpg", "x"));
        QCOMPARE(delegate.pictureFile(base + ".xxx"), base + "-t.jpg");
        QVERIFY(LvTest::writeFile(base + "-t.png", "x"));
        QCOMPARE(delegate.pictureFile(base + ".xxx"), base + "-t.png");
    }

    void shippedSets()
    {
        // The bundle's sets: every category of both kinds has tips, each tip set
        // a readable settings file and a thumbnail.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        for (EditorBrushDraw::BrushDrawType kind : {EditorBrushDraw::Draw, EditorBrushDraw::Scatter}) {
            const QList<CoImageListGroup> groups = EditorBrushDraw::tipGroups(kind);
            // Lower bounds instead of exact counts let sets be added; they also catch an empty
            // list, which the loops would pass without a check.
            QVERIFY(groups.size() >= 2);
            EditorBrushDrawItemDelegate delegate;
            int sets = 0;
            for (const CoImageListGroup &group : groups)
                for (const CoImageListItem &item : group.items) {
                    QVariantMap settings;
                    QVERIFY(EditorBrushDraw::loadConfig(item.filePath, settings));
                    QVERIFY2(!delegate.pictureFile(item.userData.toMap().value("defpath").toString() + ".xxx").isEmpty(),
                             qPrintable(item.filePath));
                    ++sets;
                }
            QVERIFY(sets >= 5);
        }
    }
};

LV_TEST_CLASS(TstTipSets)
#include "tst_tipsets.moc"
