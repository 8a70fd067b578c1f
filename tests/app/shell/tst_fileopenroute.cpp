/*
 * Checks how a path given to the program from outside is sorted before it is opened. The first
 * half asks classify() for two flags, extension and overwrite, which follow from the text of the
 * path and the home folder. The second half makes real files, links, a folder and a pipe in a
 * temporary folder and checks how acceptablePaths() and missingPaths() pick from one mixed list.
 * Both return full local paths in the order given, and some entries end up in neither result.
 */
#include "LvTest.h"

#include "AppInstance.h"
#include "MainApplicationPrivate.h"

#include <sys/stat.h>

class TstFileOpenRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data()
    {
        // The folders, below the home folder, in which the photo library's host and
        // the two editors hand photos over.
        const QStringList prefixes{
            "Pictures/Photos Library.photoslibrary/private/org.lumivandra.photohost/ExternalEditSessions/",
            "Library/Containers/org.lumivandra.photoeditor/Data/Library/Caches/",
            "Library/Containers/org.lumivandra.photoretouch/Data/Documents/"};
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("extension");
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("plain photo") << "/home/u/Pictures/a.jpg" << false << false;
        QTest::newRow("extension file anywhere") << "/tmp/x/20240101120000.lvqext" << true << false;
        QTest::newRow("suffix in capitals") << "/tmp/x/20240101120000.LVQEXT" << false << false;
        QTest::newRow("suffix not at the end") << "/tmp/x/a.lvqext.jpg" << false << false;
        for (int i = 0; i < prefixes.size(); ++i) {
            // The extra folder "s1/" shows that a photo deeper inside a hand-over folder counts
            // too, not just one directly in it.
            QTest::addRow("hand-over folder %d", i) << "/home/u/" + prefixes.at(i) + "s1/a.jpg" << true << true;
            // The same folder below /home/v gives no flag, because classify() is told that the
            // home is /home/u.
            QTest::addRow("hand-over folder %d of another home", i)
                << "/home/v/" + prefixes.at(i) + "a.jpg" << false << false;
            // The folder names are compared with their case, so a lower-case spelling is an
            // ordinary path.
            QTest::addRow("hand-over folder %d in other case", i)
                << "/home/u/" + prefixes.at(i).toLower() + "a.jpg" << false << false;
        }
        // This path stops at Data, one step short of Library/Caches, so sharing the start of a
        // hand-over folder is not enough.
        QTest::newRow("beside a hand-over folder")
            << "/home/u/Library/Containers/org.lumivandra.photoeditor/Data/a.jpg" << false << false;
        QTest::newRow("another host's sessions")
            << "/home/u/Pictures/Photos Library.photoslibrary/private/org.example.other/ExternalEditSessions/a.jpg"
            << false << false;
        // Both rules fit here and the suffix wins: extension is set and overwrite stays false,
        // unlike a.jpg in the same folder.
        QTest::newRow("hand-over folder with extension file")
            << "/home/u/" + prefixes.at(0) + "a.lvqext" << true << false;
    }
    void classify()
    {
        QFETCH(QString, path);
        QFETCH(bool, extension);
        QFETCH(bool, overwrite);
        const auto route = MainApplicationPrivate::classify(path, QStringLiteral("/home/u"));
        QCOMPARE(route.extension, extension);
        QCOMPARE(route.overwrite, overwrite);
    }

    void decomposedNamesArePassedOnUnchanged()
    {
        // "e" and a combining acute accent: the bytes of the name stay as they are.
        const QString decomposed = QStringLiteral("/tmp/cafe\u0301.lvqext");
        // No such file is made: classify() goes by the text alone.
        QVERIFY(MainApplicationPrivate::classify(decomposed, "/home/u").extension);
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/cafe\u0301.jpg");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        // QString compares code unit by code unit, so a result with a precomposed "é" would fail
        // here although it looks the same.
        QCOMPARE(AppInstance::acceptablePaths({file}), QStringList({file}));
    }

    void acceptablePaths()
    {
        QTemporaryDir dir;
        const QString base = dir.path();
        QFile file(base + "/a.jpg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(base).mkdir("folder"));
        QVERIFY(::mkfifo(QFile::encodeName(base + "/pipe").constData(), 0600) == 0);
        QVERIFY(QFile::link(base + "/a.jpg", base + "/link.jpg"));
        // The target gone.jpg is never made, so this link exists but leads nowhere.
        QVERIFY(QFile::link(base + "/gone.jpg", base + "/dangling.jpg"));
        // 300 characters are more than the 255 bytes that common file systems allow for one name.
        const QString longName = base + "/" + QString(300, QLatin1Char('x'));
        QString tooLong = base;
        // The limit is counted in UTF-8 bytes, not characters. Each round adds four bytes, so the
        // path ends one to four bytes above the limit.
        while (tooLong.toUtf8().size() <= AppInstance::kMaxPathBytes)
            tooLong += QStringLiteral("/sub");

        // Four entries are accepted: the plain path, the file URL turned into a path, the link
        // under its own name, and "folder/../a.jpg" cleaned to "a.jpg". So a.jpg comes back three
        // times, as duplicates are kept.
        const QStringList given{base + "/a.jpg",
                                "a.jpg",
                                QUrl::fromLocalFile(base + "/a.jpg").toString(),
                                "http://example.org/a.jpg",
                                base + "/folder",
                                base + "/pipe",
                                base + "/missing.jpg",
                                base + "/link.jpg",
                                base + "/dangling.jpg",
                                base + "/folder/../a.jpg",
                                longName,
                                tooLong,
                                ""};
        // Relative names need a base folder.
        QCOMPARE(AppInstance::acceptablePaths(given),
                 QStringList({base + "/a.jpg", base + "/a.jpg", base + "/link.jpg", base + "/a.jpg"}));
        QCOMPARE(AppInstance::acceptablePaths({"a.jpg"}, base), QStringList({base + "/a.jpg"}));
        // What names nothing on disk is told about: a name no file has (one too long
        // for any file too) and a link to nothing; folders, pipes, other schemes and
        // names that cannot be resolved are not.
        QCOMPARE(AppInstance::missingPaths(given),
                 QStringList({base + "/missing.jpg", base + "/dangling.jpg", longName}));
        // A relative name is reported with the base folder in front; a.jpg exists there and is
        // left out.
        QCOMPARE(AppInstance::missingPaths({"typo.jgp", "a.jpg"}, base), QStringList({base + "/typo.jgp"}));
        QStringList many;
        for (int i = 0; i < AppInstance::kMaxPaths + 10; ++i)
            many << base + "/a.jpg";
        // The ten paths above the limit are dropped. The repeated path also shows that duplicates
        // count towards the limit one by one.
        QCOMPARE(AppInstance::acceptablePaths(many).size(), AppInstance::kMaxPaths);
    }
};

LV_TEST_CLASS(TstFileOpenRoute)
#include "tst_fileopenroute.moc"
