/*
 * Builds tiny GIF files byte by byte, lets AniGifSaver::copyGif copy them with a requested loop
 * count, and compares the target with the exact bytes expected. The helpers at the top each append
 * one part of a GIF, so a source and its expected copy can differ in the loop block alone. The
 * tests then look at what surrounds the bytes: the mode of the target, an old target surviving a
 * failed copy, and no extra file left in the folder. Two tests change process-wide state, the
 * umask and the file size limit, and put it back before they check the result of the copy.
 */
#include "LvTest.h"

#include "AniGifSaver.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Pieces of hand-made GIF files.
QByteArray gifScreen(bool globalTable)
{
    // 2 x 1, packed: global table of 4 entries when asked.
    QByteArray b("\x02\x00\x01\x00", 4);
    // 0x81 sets the table flag and size bits of 1, which stand for 2^(1+1) = 4 entries, so 12
    // table bytes must follow. With 0x00 the next block starts right after the 7 bytes of the
    // screen.
    b += char(globalTable ? 0x81 : 0x00);
    b += QByteArray("\x00\x00", 2);
    if (globalTable)
        b += QByteArray::fromHex("ff000000ff000000ffffffff");
    return b;
}

QByteArray gifLoopBlock(int lo, int hi)
{
    // The length is given because the array is binary: 3 introducing bytes, 11 of the application
    // name and 2 that open the sub-block make 16. With the two count bytes and the terminator the
    // block has 19.
    QByteArray b("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
    b += char(lo);
    b += char(hi);
    b += '\0';
    return b;
}

// A frame and, so that the copy takes several chunks, a long comment; the trailer.
QByteArray gifBody()
{
    // A graphic control block of 8 bytes, then a 2 x 1 image at the origin without a table of its
    // own, then its few bytes of LZW data.
    QByteArray b = QByteArray::fromHex("21f9040400050000");
    b += QByteArray::fromHex("2c000000000200010000");
    b += QByteArray::fromHex("0202440100");
    b += QByteArray("\x21\xfe", 2);
    // A sub-block holds at most 255 bytes, so the comment is 40 of them, each behind its length
    // byte: 40 * 256 = 10240 bytes. The letter changes from one to the next, so a lost or swapped
    // chunk shows in the comparison.
    for (int i = 0; i < 40; ++i) {
        b += char(255);
        b += QByteArray(255, char('a' + i % 26));
    }
    b += '\0';
    b += ';';
    return b;
}

QByteArray gif(const QByteArray &version, bool globalTable, const QByteArray &firstBlock)
{
    return version + gifScreen(globalTable) + firstBlock + gifBody();
}

int fileMode(const QString &path)
{
    // A file that can't be examined gives -1, which equals no real mode, so a missing target fails
    // the comparison.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

mode_t currentUmask()
{
    // The umask can only be read by setting another one, so it is replaced for a moment and put
    // back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

class TstGifCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copy_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("loopCount");
        QTest::addColumn<QByteArray>("existing"); // null: no target before
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("expected"); // the target after; null: none

        // The rows below reuse these sources as expected results: dropping the loop block from
        // looped must give plain, and adding an endless one to plain must give looped.
        const QByteArray looped = gif("GIF89a", false, gifLoopBlock(0, 0));
        const QByteArray plain = gif("GIF89a", false, QByteArray());
        const QByteArray tabled = gif("GIF89a", true, QByteArray());
        const QByteArray other = gif("GIF89a", false, QByteArray("\x21\xff\x0bXMP DataXMP\x02hi\x00", 19));
        const QByteArray old("old bytes of the target");

        QTest::newRow("not a GIF") << QByteArray("\x89PNG\r\n\x1a\n and more bytes") << 0 << QByteArray() << false
                                   << QByteArray();
        // An empty but non-null array: the source file exists and has no bytes. Null is kept for
        // the target columns, where it means no file.
        QTest::newRow("empty source") << QByteArray("") << 0 << QByteArray() << false << QByteArray();
        QTest::newRow("GIF87a copied as it is") << gif("GIF87a", false, QByteArray()) << 1 << QByteArray() << true
                                                << gif("GIF87a", false, QByteArray());
        QTest::newRow("loop block, once drops it") << looped << 1 << QByteArray() << true << plain;
        QTest::newRow("loop block, forever") << gif("GIF89a", false, gifLoopBlock(7, 1)) << 0 << QByteArray()
                                             << true << looped;
        // The block stores repeats after the first play, so 5 plays are written as 4.
        QTest::newRow("loop block, 5 plays") << looped << 5 << QByteArray() << true
                                             << gif("GIF89a", false, gifLoopBlock(4, 0));
        // 300 plays are 299 repeats, low byte first: 299 = 1 * 256 + 43 gives 43 and then 1, which
        // catches a count written as one byte.
        QTest::newRow("loop block, 300 plays") << looped << 300 << QByteArray() << true
                                               << gif("GIF89a", false, gifLoopBlock(299 & 0xff, 299 >> 8));
        QTest::newRow("loop block, -1 keeps it") << gif("GIF89a", false, gifLoopBlock(9, 0)) << -1 << QByteArray()
                                                 << true << gif("GIF89a", false, gifLoopBlock(9, 0));
        QTest::newRow("no loop block, table, 5 plays")
            << tabled << 5 << QByteArray() << true << gif("GIF89a", true, gifLoopBlock(4, 0));
        QTest::newRow("no loop block, forever") << plain << 0 << QByteArray() << true << looped;
        QTest::newRow("no loop block, once") << tabled << 1 << QByteArray() << true << tabled;
        // Another application block in first place leaves the copy as it was, even though 5 plays
        // are asked for.
        QTest::newRow("other application block first") << other << 5 << QByteArray() << true << other;
        QTest::newRow("truncated screen") << QByteArray("GIF89a\x02\x00", 8) << 0 << QByteArray() << false
                                          << QByteArray();
        // The screen announces a table of 12 bytes and the file ends after 3 of them.
        QTest::newRow("truncated table") << QByteArray("GIF89a") + gifScreen(true).left(10) << 0 << QByteArray()
                                         << false << QByteArray();
        QTest::newRow("truncated loop block") << QByteArray("GIF89a") + gifScreen(false) + gifLoopBlock(0, 0).left(15)
                                              << 0 << QByteArray() << false << QByteArray();
        QTest::newRow("failed copy keeps the target")
            << QByteArray("GIF89a") + gifScreen(false).left(3) << 0 << old << false << old;
        QTest::newRow("not a GIF keeps the target") << QByteArray("no GIF here") << 0 << old << false << old;
        QTest::newRow("target replaced") << looped << 1 << old << true << plain;
    }
    void copy()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, loopCount);
        QFETCH(QByteArray, existing);
        QFETCH(bool, ok);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString root = LvTest::newTempDir(dir);
        const QString from = root + "/from.gif";
        const QString to = root + "/to.gif";
        QVERIFY(LvTest::writeFile(from, source));
        // The old target gets mode 0600, which differs from the 0644 of a new file under the
        // common umask 022, so the later check can tell a kept mode from a fresh one.
        if (!existing.isNull()) {
            QVERIFY(LvTest::writeFile(to, existing));
            QVERIFY(QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QCOMPARE(AniGifSaver::copyGif(from, to, loopCount), ok);
        if (expected.isNull()) {
            QVERIFY(!QFile::exists(to));
        } else {
            QCOMPARE(LvTest::readFile(to), expected);
            // A new file has the mode of any new file; one replaced keeps its own.
            QCOMPARE(fileMode(to), existing.isNull() ? int(0666 & ~currentUmask()) : 0600);
        }
        // Nothing else is left in the folder.
        QStringList names = QDir(root).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("from.gif");
        names.removeAll("to.gif");
        QCOMPARE(names, QStringList());
    }

    // A new GIF takes the mode any new file takes under the umask, whatever it is.
    void newFileTakesTheUmask_data()
    {
        // The mode is 0666 without the bits of the mask: 0666 & ~022 is 0644.
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("077") << 077 << 0600;
        QTest::newRow("002") << 002 << 0664;
    }
    void newFileTakesTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString root = LvTest::newTempDir(dir);
        QVERIFY(LvTest::writeFile(root + "/from.gif", gif("GIF89a", false, QByteArray())));
        // The umask belongs to the whole process. It is restored before the first check, because a
        // failing QVERIFY returns at once and would leave it changed for later tests.
        const mode_t before = ::umask(mode_t(mask));
        const bool copied = AniGifSaver::copyGif(root + "/from.gif", root + "/to.gif", 0);
        ::umask(before);
        QVERIFY(copied);
        QCOMPARE(fileMode(root + "/to.gif"), mode);
    }

    // A write that fails halfway (files held to 4 KiB here) leaves the old target
    // as it was and no partial file beside it.
    void failedWriteKeepsTheTarget()
    {
        QTemporaryDir dir;
        const QString root = LvTest::newTempDir(dir);
        const QByteArray source = gif("GIF89a", false, QByteArray());
        // The source must be well past the limit, or the copy would succeed: 6 + 7 + 10267 bytes
        // make 10280.
        QVERIFY(source.size() > 8192);
        QVERIFY(LvTest::writeFile(root + "/from.gif", source));
        QVERIFY(LvTest::writeFile(root + "/to.gif", "old"));
        struct rlimit before;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error that the copy can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        // Only the soft limit is lowered, since a process without privileges can't raise a lowered
        // hard limit again.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool copied = AniGifSaver::copyGif(root + "/from.gif", root + "/to.gif", 0);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!copied);
        QCOMPARE(LvTest::readFile(root + "/to.gif"), QByteArray("old"));
        QStringList names = QDir(root).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        QCOMPARE(names, (QStringList{"from.gif", "to.gif"}));
    }

    void unreadableSourceOrUnwritableTarget()
    {
        QTemporaryDir dir;
        const QString root = LvTest::newTempDir(dir);
        // The source fails first here, and the target must not be created on the way.
        QVERIFY(!AniGifSaver::copyGif(root + "/missing.gif", root + "/to.gif", 0));
        QVERIFY(!QFile::exists(root + "/to.gif"));
        QVERIFY(LvTest::writeFile(root + "/from.gif", gif("GIF89a", false, QByteArray())));
        QVERIFY(!AniGifSaver::copyGif(root + "/from.gif", root + "/missing/to.gif", 0));
        QVERIFY(!AniGifSaver::copyGif(root + "/from.gif", root, 0)); // a folder
        QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{"from.gif"});
    }
};

LV_TEST_CLASS(TstGifCopy)
#include "tst_gifcopy.moc"
