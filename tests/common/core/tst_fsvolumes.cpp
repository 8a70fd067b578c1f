// Volumes, path rules and path identifiers over a fake mount table whose volume
// folders lie in a temporary folder.
#include "LvTest.h"

#include "FS.h"
#include "FSEjector.h"
#include "FSMountTable.h"
#include "FSPathId.h"
#include "FSPathInfo.h"

#include <QDir>
#include <QFile>

using FS::PathId;

// Runs the path rules against a made-up mount table whose mount points are real folders in a
// temporary directory, so table lookups and disk reads agree. initTestCase() builds the folders
// and registers the two volume folders once; init() puts the standard table back before each test,
// so a test may change the table without undoing it. Files on disk are not reset, so a test
// removes what would disturb a later check. The table, the volume folders and the package folders
// are global state in FS, not members of this class.
class TstFsVolumes : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mRoot;  // resolved temporary folder
    QString mMedia; // removable volume folder, ends with '/'
    QString mMnt;   // fixed volume folder, ends with '/'

    // Builds text in the layout of Linux's mountinfo: mount point in the fifth field, then
    // options, then optional fields up to a lone "-", then type and source. Some lines have a
    // "shared:" field and others none, so the type can be found only by looking for the "-".
    // rootType changes the entry for "/" alone.
    QByteArray mountInfo(const QString &rootType = QStringLiteral("ext4")) const
    {
        QString text;
        text += QStringLiteral("1 0 8:1 / / rw,relatime shared:1 - %1 /dev/sda1 rw\n").arg(rootType);
        text += QStringLiteral("2 1 250:901 / %1Card rw shared:2 - vfat /dev/sdz1 rw\n").arg(mMedia);
        // The kernel writes a space in a mount point as the octal escape \040; the parser must
        // turn it back, giving "My Disk".
        text += QStringLiteral("3 1 250:902 / %1My\\040Disk rw - exfat /dev/sdz2 rw\n").arg(mMedia);
        text += QStringLiteral("4 1 250:903 / %1Data rw - ext4 /dev/sdz3 rw\n").arg(mMnt);
        // An autofs entry is a volume by its position but has to be treated as hidden.
        text += QStringLiteral("5 1 0:99 / %1Auto rw - autofs systemd-1 rw\n").arg(mMnt);
        // This mount point is a symbolic link on disk, which the volume list must leave out.
        text += QStringLiteral("6 1 250:904 / %1Link rw - ext4 /dev/sdz4 rw\n").arg(mMnt);
        // Must be skipped without losing the valid lines: seven lines give six entries.
        text += QStringLiteral("garbage line without fields\n");
        return text.toUtf8();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        // Without resolving, a temporary folder reached through a link would make the later
        // comparisons with resolvePath() results fail.
        mRoot = FS::resolvePath(mTemp.path());
        mMedia = mRoot + QStringLiteral("/media/");
        mMnt = mRoot + QStringLiteral("/mnt/");
        QVERIFY(QDir().mkpath(mMedia + "Card/DCIM"));
        QVERIFY(QDir().mkpath(mMedia + "My Disk"));
        QVERIFY(QDir().mkpath(mMnt + "Data"));
        QVERIFY(QDir().mkpath(mMnt + "Auto"));
        // Points back at the temporary root, so resolving mMnt + "Link" must give mRoot.
        QVERIFY(QFile::link(mRoot, mMnt + "Link"));
        // The flag says whether volumes directly below the folder count as removable. It belongs
        // to the folder, not to the file system type.
        FS::setVolumeFoldersForTesting({{mMedia, true}, {mMnt, false}});
    }

    // Besides setting the table this also drops remembered volume answers, unlike
    // MountTable::setOverride(); otherwise the ext4 answer cached for Card in one test would reach
    // the next.
    void init() { FS::setMountInfoForTesting(mountInfo()); }

    // Empty bytes end the faking, and the system's own mount table is used again.
    void cleanupTestCase() { FS::setMountInfoForTesting(QByteArray()); }

    void mountTableParsing()
    {
        const QList<FS::MountEntry> table = FS::MountTable::parse(mountInfo());
        QCOMPARE(table.size(), 6);
        QCOMPARE(table.at(2).mountPoint, mMedia + "My Disk");
        QCOMPARE(table.at(2).fsType, QStringLiteral("exfat"));
        QCOMPARE(table.at(1).device, QStringLiteral("250:901"));
        FS::MountEntry entry;
        // Both "/" and the Card mount contain this path; the deeper mount point must win.
        QVERIFY(FS::MountTable::entryFor(table, mMedia + "Card/DCIM/x.jpg", entry));
        QCOMPARE(entry.mountPoint, mMedia + "Card");
        // "Cardx" shares letters with "Card" but is a different component, so the match falls back
        // to "/".
        QVERIFY(FS::MountTable::entryFor(table, mMedia + "Cardx", entry));
        QCOMPARE(entry.mountPoint, QStringLiteral("/"));
        // The separator is there but no type or source follows, so the line is no entry.
        QVERIFY(FS::MountTable::parse(QByteArray("1 2 3 4 5 6 - \n\n")).isEmpty());
    }

    void systemMountTableHasRoot()
    {
        FS::setMountInfoForTesting(QByteArray());
        FS::MountEntry entry;
        QVERIFY(FS::MountTable::entryFor(FS::MountTable::current(), QStringLiteral("/"), entry));
        QVERIFY(!entry.fsType.isEmpty());
    }

    void splitVolume_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isVolume");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("rest");
        QTest::newRow("root with slash") << "@M/Card/" << true << "@M/Card" << "";
        QTest::newRow("root") << "@M/Card" << true << "@M/Card" << "";
        QTest::newRow("inside") << "@M/Card/DCIM/100" << true << "@M/Card" << "DCIM/100";
        QTest::newRow("fixed folder") << "@N/Data/x" << true << "@N/Data" << "x";
        // Without its closing slash the volume folder is an ordinary folder, not a volume.
        QTest::newRow("the folder itself") << "@M" << false << "" << "";
        QTest::newRow("elsewhere") << "/home/anna" << false << "" << "";
    }

    void splitVolume()
    {
        QFETCH(QString, path);
        QFETCH(bool, isVolume);
        QFETCH(QString, volume);
        QFETCH(QString, rest);
        // Takes a copy because QString::replace() edits in place. It matches just "@M/" and "@N/"
        // with the slash, which is why the bare "@M" row is handled separately below.
        auto expand = [this](QString s) {
            return s.replace(QLatin1String("@M/"), mMedia).replace(QLatin1String("@N/"), mMnt);
        };
        QString v, r;
        if (path == QLatin1String("@M"))
            path = mMedia.chopped(1);
        QCOMPARE(FS::splitVolumePath(expand(path), v, r), isVolume);
        // For a path outside any volume only the result is checked, not what the two output
        // strings hold.
        if (isVolume) {
            QCOMPARE(v, expand(volume));
            QCOMPARE(r, rest);
        }
    }

    void removableOnlyAtTheVolumeRoot()
    {
        // Two things must hold: the path is the volume root, with or without a closing slash, and
        // the folder was registered as removable. DCIM fails the first, Data the second.
        QVERIFY(FS::isRemovable(mMedia + "Card"));
        QVERIFY(FS::isRemovable(mMedia + "Card/"));
        QVERIFY(!FS::isRemovable(mMedia + "Card/DCIM"));
        QVERIFY(!FS::isRemovable(mMnt + "Data"));
        QVERIFY(!FS::isRemovable(QStringLiteral("/")));
    }

    void caseRuleFollowsTheVolume()
    {
        // The type in the mount table decides: vfat and exfat ignore case, ext4 does not. mRoot
        // has no mount of its own and takes the rule of "/".
        QVERIFY(!FS::isCaseSensitive(mMedia + "Card/DCIM"));
        QVERIFY(!FS::isCaseSensitive(mMedia + "My Disk"));
        QVERIFY(FS::isCaseSensitive(mMnt + "Data/x"));
        QVERIFY(FS::isCaseSensitive(mRoot));
        // A link is judged by where it points.
        QVERIFY(QFile::link(mMedia + "Card/DCIM", mRoot + "/toCard"));
        QVERIFY(!FS::isCaseSensitive(mRoot + "/toCard"));
        QFile::remove(mRoot + "/toCard");

        // Neither file exists, so equality comes from the volume's rule and not from looking at
        // the disk.
        QVERIFY(PathId(mMedia + "Card/DCIM/IMG.JPG") == PathId(mMedia + "Card/dcim/img.jpg"));
        QVERIFY(PathId(mRoot + "/A") != PathId(mRoot + "/a"));
        // Different rules never compare equal, whatever the strings.
        QVERIFY(PathId(mMedia + "Card/x") != PathId(mMnt + "Data/x"));
        // Relative names carry no volume, so the comparator takes the rule from the id it was
        // built with. The same pair, IMG.JPG and img.jpg, is equal for Card and different for
        // mRoot.
        FS::PathIdComparator onCard{PathId(mMedia + "Card")};
        QVERIFY(onCard.compare(PathId("IMG.JPG"), PathId("img.jpg")));
        QVERIFY(!onCard.compare(PathId("IMG.JPG"), PathId("img.jpeg")));
        FS::PathIdComparator onRoot{PathId(mRoot)};
        QVERIFY(!onRoot.compare(PathId("IMG.JPG"), PathId("img.jpg")));
    }

    void cacheIsClearedByMountEvents()
    {
        // This first question fills the cache with the vfat answer that the following steps depend
        // on.
        QVERIFY(!FS::isCaseSensitive(mMedia + "Card"));
        // The table changes, the cache keeps its answer until the mount event.
        FS::MountTable::setOverride(QString::fromUtf8(mountInfo()).replace("vfat", "ext4").toUtf8());
        QVERIFY(!FS::isCaseSensitive(mMedia + "Card"));
        FS::onMountChanged(FS::PathInfo::fromPath(mMedia + "Card/DCIM")); // not a volume root
        QVERIFY(!FS::isCaseSensitive(mMedia + "Card"));
        FS::onMountChanged(FS::PathInfo::fromPath(mMedia + "Card"));
        QVERIFY(FS::isCaseSensitive(mMedia + "Card"));
    }

    void caseInsensitiveRootSharesCacheEntries()
    {
        // With vfat at "/", case is ignored in the path leading to the mount as well, so Card and
        // CARD name the same volume root.
        FS::setMountInfoForTesting(mountInfo(QStringLiteral("vfat")));
        QVERIFY(!FS::isCaseSensitive(mMedia + "Card"));
        // The device is part of the pattern because the root entry is vfat too and has to stay so.
        FS::MountTable::setOverride(QString::fromUtf8(mountInfo("vfat")).replace("- vfat /dev/sdz1", "- ext4 /dev/sdz1").toUtf8());
        // Another spelling of the same root hits the cached entry.
        QVERIFY(!FS::lookupVolumeAttributes(mMedia + "CARD").caseSensitive);
    }

    void hiddenAreas_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hidden");
        // A path without a leading slash cannot be placed in the tree and counts as hidden.
        QTest::newRow("relative") << "DCIM/x" << true;
        QTest::newRow("dot top-level folder") << "/.snapshots/a/b" << true;
        QTest::newRow("root") << "/" << false;
        // Only the top-level name is tested for a dot: "/.snapshots/a/b" is hidden as a whole,
        // while a dot folder further down does not hide its content.
        QTest::newRow("inside a visible top-level folder") << "@T/.hidden/file" << false;
        QTest::newRow("autofs volume") << "@N/Auto/x" << true;
        QTest::newRow("visible volume") << "@M/Card/.x" << false;
    }

    void hiddenAreas()
    {
        QFETCH(QString, path);
        QFETCH(bool, hidden);
        path.replace(QLatin1String("@M/"), mMedia).replace(QLatin1String("@N/"), mMnt);
        // mid(2) removes "@T" and keeps the slash, because mRoot, unlike mMedia and mMnt, does not
        // end with one.
        if (path.startsWith(QLatin1String("@T/")))
            path = mRoot + path.mid(2);
        QCOMPARE(FS::isHiddenPath(path), hidden);
    }

    void hiddenListFile()
    {
        QVERIFY(QDir().mkpath(mRoot + "/listed"));
        // A ".hidden" file names entries of its own folder, one per line; here it hides "listed"
        // but not "media" beside it.
        QFile list(mRoot + "/.hidden");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("other\nlisted\n");
        // Closing flushes the buffered names to disk, so the check that follows can read them.
        list.close();
        QVERIFY(FS::_isHiddenPath(mRoot + "/listed"));
        QVERIFY(!FS::_isHiddenPath(mRoot + "/media"));
        // The file lies in the shared temporary root and would otherwise affect later tests.
        list.remove();
    }

    void resolveAndDisplayNames()
    {
        // A path that cannot be resolved comes back unchanged, not empty.
        QCOMPARE(FS::resolvePath(mRoot + "/missing"), mRoot + "/missing");
        QCOMPARE(FS::resolvePath(mMnt + "Link"), mRoot);
        // A decomposed name stays decomposed for opening and is composed for display.
        const QString decomposed = mRoot + QString::fromUtf8("/Cafe\u0301");
        QVERIFY(QDir().mkpath(decomposed));
        QCOMPARE(FS::resolvePath(decomposed), decomposed);
        // On a file system that compares names byte by byte, the composed form would name another
        // file, so opening needs the spelling found on disk.
        QVERIFY(QFileInfo::exists(FS::resolvePath(decomposed)));
        QCOMPARE(FS::displayNameOfPath(decomposed), QString::fromUtf8("Caf\u00e9"));

        // A path without a slash has no last component to show. A closing slash, as in "/a/b/", is
        // ignored and gives "b".
        QCOMPARE(FS::displayNameOfPath(QString()), QStringLiteral("<unknown>"));
        QCOMPARE(FS::displayNameOfPath(QStringLiteral("noslash")), QStringLiteral("<unknown>"));
        QCOMPARE(FS::displayNameOfPath(QStringLiteral("/a/b/")), QStringLiteral("b"));
        QVERIFY(!FS::displayNameOfPath(QStringLiteral("/")).isEmpty());
        QVERIFY(!FS::isBundlePath(mMedia + "Card/DCIM"));
        QVERIFY(!FS::isBundlePath(mRoot + "/missing"));
    }

    // Many paths asked in turn with one store of folder answers: a package beside a
    // plain file, what lies in it, and missing files, each answered as when asked
    // alone.
    void packagesAmongManyPaths()
    {
        const QString folder = mRoot + "/shots";
        const QString package = folder + "/Trip.photoslibrary";
        QVERIFY(QDir().mkpath(package + "/originals"));
        QVERIFY(LvTest::writeFile(folder + "/plain.jpg", "x"));
        QVERIFY(LvTest::writeFile(package + "/originals/a.jpg", "x"));
        // The package is registered by the test, so the result does not depend on what the desktop
        // knows about such folders.
        FS::setBundleFoldersForTesting({package});
        // The order matters: plain.jpg comes before and again after the package, and the parent
        // folder comes last, so a stored "true" that leaked to a sibling or upwards would show.
        const QList<QPair<QString, bool>> asked{
            {folder + "/plain.jpg", false},
            {package, true},
            {package + "/originals/a.jpg", true},
            {folder + "/missing.jpg", false},
            {package + "/originals", true},
            {folder + "/plain.jpg", false},
            {folder, false},
        };
        // Shared by the whole loop on purpose; a fresh hash per path would not test the reuse of
        // stored answers.
        QHash<QString, bool> answers;
        for (const auto &path : asked) {
            QCOMPARE(FS::isBundlePath(path.first, answers), path.second);
            QCOMPARE(FS::isBundlePath(path.first), path.second);
        }
        // Package folders are global and init() does not reset them, so the test has to.
        FS::setBundleFoldersForTesting({});
    }

    void ejectGoesThroughTheEjector()
    {
        struct Recorder : FS::Ejector
        {
            QStringList *calls;
            void eject(const QString &mountPoint) override { calls->append(mountPoint); }
        };
        QStringList calls;
        auto *recorder = new Recorder;
        recorder->calls = &calls;
        FS::Ejector::setInstance(recorder);
        // Three requests give one call: the closing slash is dropped from Card, and the other two
        // are not volume roots, so the ejector does not hear of them.
        FS::unmountAndEjectDevice(mMedia + "Card/");
        FS::unmountAndEjectDevice(mMedia + "Card/DCIM"); // not a volume root
        FS::unmountAndEjectDevice(mRoot);
        // The recorder points at the local list, so it must be replaced before the list goes out
        // of scope.
        FS::Ejector::setInstance(nullptr);
        QCOMPARE(calls, QStringList{mMedia + "Card"});
    }

    void joinAndSplit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("root") << "/" << QStringList{"/"};
        QTest::newRow("trailing slash") << "/Users/anna/" << QStringList{"/", "Users", "anna"};
        // Cleaning comes before splitting: "/a/../b//c/" becomes "/b/c", which gives "/", "b" and
        // "c".
        QTest::newRow("cleaned") << "/a/../b//c/" << QStringList{"/", "b", "c"};
        // A relative path gets no "/" component in front.
        QTest::newRow("relative") << "a/b" << QStringList{"a", "b"};
        QTest::newRow("volume") << "@M/Card/DCIM/100" << QStringList{"@M/Card", "DCIM", "100"};
        QTest::newRow("volume root") << "@M/Card" << QStringList{"@M/Card"};
        QTest::newRow("volume folder") << "/mediaX" << QStringList{"/", "mediaX"};
    }

    void joinAndSplit()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, parts);
        path.replace(QLatin1String("@M/"), mMedia);
        parts.replaceInStrings(QStringLiteral("@M/"), mMedia);
        QStringList got;
        PathId joined;
        for (const PathId &id : PathId(path).split()) {
            got << id.path();
            joined += id;
        }
        QCOMPARE(got, parts);
        // Joining the parts again must give the cleaned path. Joining onto an empty id puts a
        // slash in front, so "a/b" comes back as "/a/b". The empty path is left out because it has
        // no parts and stays empty, while the expression below would expect "/".
        if (!path.isEmpty()) {
            const QString clean = QDir::cleanPath(path);
            QCOMPARE(joined.path(), clean.startsWith('/') ? clean : "/" + clean);
        }
    }

    void slashRule()
    {
        // Joining adds a slash unless the left side already ends with one, and does not look at
        // the right side. So "/" and "Users" give "/Users", but "/a/" and "/b" give "/a//b".
        QCOMPARE((PathId() + QStringLiteral("DCIM")).path(), QStringLiteral("/DCIM"));
        QCOMPARE((PathId("/") + PathId("Users")).path(), QStringLiteral("/Users"));
        QCOMPARE((PathId("/a/") + QStringLiteral("/b")).path(), QStringLiteral("/a//b"));
        PathId id("/x");
        // append() returns the id itself, so the += extends the same object.
        id.append(QStringLiteral("y")) += QStringLiteral("z");
        QCOMPARE(id.path(), QStringLiteral("/x/y/z"));
        // Here count() is the number of characters, unlike PathInfo::count(), which counts
        // components.
        QCOMPARE(PathId("/Users").count(), 6);
    }

    void byteForms()
    {
        // The length is passed so that the zero byte and the rest really reach the function, which
        // must stop there.
        QCOMPARE(PathId::fromByteArray(QByteArray("abc\0def", 7)).path(), QStringLiteral("abc"));
        QVERIFY(PathId::fromByteArray(QByteArray()).isEmpty());
        // Null and not just empty: QDataStream writes the two with different lengths.
        QVERIFY(PathId().toByteArray().isNull());
        QCOMPARE(PathId(QString::fromUtf8("/\u00e9")).toByteArray(), QByteArray("/\xc3\xa9"));
    }

    void iteratorKinds()
    {
        const QString dir = mRoot + "/it";
        QVERIFY(QDir().mkpath(dir + "/sub"));
        QVERIFY(QDir().mkpath(dir + "/.hiddendir"));
        // The files stay empty because only names and kinds matter. The dot file and the dot
        // folder must not turn up in the lists below.
        for (const char *name : {"a.jpg", "b.JPG", "c.txt", ".secret.jpg"}) {
            QFile f(dir + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(dir + "/sub", dir + "/linkdir"));
        // The target does not exist; such a link is listed only when links are asked for.
        QVERIFY(QFile::link(dir + "/gone", dir + "/broken"));

        // next() must be called before the first entry is read. Sorting is needed because a
        // directory has no fixed order.
        auto list = [&](int flags) {
            QStringList names;
            FS::PathIdIterator it(PathId(dir), flags);
            while (it.next())
                names << it.relativeId().path();
            names.sort();
            return names;
        };
        // The modes combine as bits: 1 gives folders, 2 files and 3 both, with linkdir counted as
        // the folder it points to. Mode 4 gives links.
        QCOMPARE(list(1), (QStringList{"linkdir", "sub"}));
        QCOMPARE(list(2), (QStringList{"a.jpg", "b.JPG", "c.txt"}));
        QCOMPARE(list(3), (QStringList{"a.jpg", "b.JPG", "c.txt", "linkdir", "sub"}));
        QCOMPARE(list(4), (QStringList{"broken", "linkdir"}));

        FS::PathIdIterator it(PathId(dir), 4);
        while (it.next()) {
            const FS::PathIdAttr attr = it.attributes();
            if (it.relativeId().path() == QLatin1String("linkdir")) {
                // The type tells what a link leads to: 5 for a folder, 6 for a file and 4 for a
                // missing target. A broken link reports exists as false even though the link
                // itself is there.
                QCOMPARE(attr.type, 5);
                QVERIFY(attr.exists);
                QCOMPARE(it.linkId().path(), dir + "/sub");
            } else {
                QCOMPARE(attr.type, 4);
                QVERIFY(!attr.exists);
                QVERIFY(it.linkId().isEmpty());
            }
        }
        // The folders-only mode reads the directory itself; its answers are those of
        // the attribute read of each path.
        FS::PathIdIterator folders(PathId(dir), 1);
        while (folders.next()) {
            const FS::PathIdAttr read = folders.absoluteId().attributes();
            const FS::PathIdAttr listed = folders.attributes();
            QCOMPARE(listed.type, read.type);
            QCOMPARE(listed.exists, read.exists);
            QCOMPARE(listed.canCreate, read.canCreate);
            QCOMPARE(listed.readOnly, read.readOnly);
            QCOMPARE(folders.absoluteId().path(), dir + "/" + folders.relativeId().path());
            QCOMPARE(folders.icon().isNull(), folders.absoluteId().icon().isNull());
        }
        // The other modes read an entry's attributes beyond its kind only when asked
        // for them; they are still those of the entry's own path, volumes and a link
        // to a file included.
        QVERIFY(QFile::link(dir + "/a.jpg", dir + "/alias.jpg"));
        for (const int flags : {2, 3, 4}) {
            for (const QString &where : {dir, mMedia}) {
                FS::PathIdIterator it(PathId(where), flags);
                int listed = 0;
                while (it.next()) {
                    const QString name = it.relativeId().path();
                    const FS::PathIdAttr read = it.absoluteId().attributes();
                    // Asked twice so that a kept answer is compared as well as a freshly read one.
                    for (int twice = 0; twice < 2; ++twice) {
                        const FS::PathIdAttr attr = it.attributes();
                        QVERIFY2(attr.exists == read.exists && attr.type == read.type &&
                                     attr.removable == read.removable && attr.readOnly == read.readOnly &&
                                     attr.canCreate == read.canCreate && attr.canRename == read.canRename &&
                                     attr.canDelete == read.canDelete,
                                 qPrintable(QStringLiteral("%1 in mode %2").arg(name).arg(flags)));
                    }
                    ++listed;
                }
                // Keeps the comparison from passing on an empty listing. mMedia holds just the
                // folders Card and My Disk, so modes 2 and 4 rightly find nothing there.
                QVERIFY(listed > 0 || (where == mMedia && flags != 3));
            }
        }
        FS::PathIdIterator files(PathId(dir), 2);
        QStringList linked;
        while (files.next()) {
            // Before the attributes are asked for.
            const QString target = files.linkId().path();
            // An entry that is no link gives an empty target, and the answer must not depend on
            // attributes() having been called.
            QCOMPARE(target, files.relativeId().path() == QLatin1String("alias.jpg") ? dir + "/a.jpg" : QString());
            if (files.attributes().type == 6)
                linked << files.relativeId().path();
        }
        QCOMPARE(linked, QStringList{"alias.jpg"});
        QVERIFY(QFile::remove(dir + "/alias.jpg"));
        FS::PathIdIterator volumes(PathId(mMedia), 3);
        bool removableSeen = false;
        while (volumes.next())
            removableSeen = removableSeen || volumes.attributes().removable;
        QVERIFY(removableSeen);

        const FS::PathIdAttr sub = PathId(dir + "/sub").attributes();
        QCOMPARE(sub.type, 1);
        QVERIFY(sub.exists && !sub.removable);
        QCOMPARE(sub.canCreate, !sub.readOnly);
        QVERIFY(PathId(mMedia + "Card").attributes().removable);

        // No patterns means no filter: a.jpg, b.JPG and c.txt remain, while hidden files, folders
        // and the broken link are left out.
        QCOMPARE(PathId(dir).fileList({}, Qt::CaseSensitive).size(), 3);
        QStringList jpegs = PathId(dir).fileList({QStringLiteral("*.JPG")}, Qt::CaseInsensitive);
        jpegs.sort();
        QCOMPARE(jpegs, (QStringList{dir + "/a.jpg", dir + "/b.JPG"}));
        // With case respected, "*.JPG" no longer matches a.jpg. The results are full paths, not
        // names.
        QCOMPARE(PathId(dir).fileList({QStringLiteral("*.JPG")}, Qt::CaseSensitive), QStringList{dir + "/b.JPG"});
        // An empty id must give nothing, not the content of the current directory.
        QVERIFY(PathId().fileList({}, Qt::CaseSensitive).isEmpty());
    }

    void volumeList()
    {
        QStringList volumes;
        for (const PathId &id : FS::PathIdIterator::listVolumes())
            volumes << id.path();
        // Links and hidden (autofs) volumes are left out.
        QCOMPARE(volumes, (QStringList{"/", mMedia + "Card", mMedia + "My Disk", mMnt + "Data"}));
        // With only "/" mounted the other folders still exist on disk, which shows that the list
        // comes from the table and not from the volume folders' content.
        FS::setMountInfoForTesting(QByteArray("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"));
        QCOMPARE(FS::PathIdIterator::listVolumes().size(), 1);
    }
};

LV_TEST_CLASS(TstFsVolumes)
#include "tst_fsvolumes.moc"
