// Locations: components, child rules and the stored byte form.
#include "LvTest.h"

#include "FS.h"
#include "FSPathInfo.h"

#include <QDataStream>
#include <QDir>

using FS::PathId;
using FS::PathInfo;

namespace {

// Turns the component split into plain strings, since path() alone would not show where one
// component ends and the next begins.
QStringList idsOf(const PathInfo &info)
{
    QStringList list;
    for (const PathId &id : info.ids())
        list << id.path();
    return list;
}

// QDataStream writes big-endian by default, so this gives 12 bytes: header(PathInfo::Magic, 0, 1)
// is 00abcdef 00000000 00000001. Callers append the entries, which are a 4-byte length followed by
// that many bytes.
QByteArray header(qint32 magic, qint32 format, qint32 count)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << magic << format << count;
    return bytes;
}

} // namespace

// Checks a location as a list of components with a parallel list of display names, then as stored
// bytes that are turned back into such a list. initTestCase() has to run first, because the Card
// tests need a registered volume folder to get their split. The stored form is tested in both
// directions: exact bytes for what is written, and hand-built headers for what must be refused
// when read.
class TstFsPathInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mMedia;

private Q_SLOTS:
    void initTestCase()
    {
        // Resolved first because a temporary folder can lie behind a symbolic link, and the
        // expected paths are built from this string. The closing slash is part of the volume
        // folder's form.
        mMedia = FS::resolvePath(mTemp.path()) + QStringLiteral("/media/");
        QVERIFY(QDir().mkpath(mMedia + "Card/DCIM"));
        // From here on a folder directly below mMedia counts as a volume root, which makes mMedia
        // + "Card" a single component.
        FS::setVolumeFoldersForTesting({{mMedia, true}});
    }

    void componentsAndNames()
    {
        const PathInfo info = PathInfo::fromPath(QStringLiteral("/Users/anna"));
        QCOMPARE(idsOf(info), (QStringList{"/", "Users", "anna"}));
        // The first name is left out here because the root's display name is not a fixed text; the
        // next check takes it from displayNameOfPath().
        QCOMPARE(info.displayNames().mid(1), (QStringList{"Users", "anna"}));
        QCOMPARE(info.displayNames().first(), FS::displayNameOfPath(QStringLiteral("/")));
        QCOMPARE(info.path(), QStringLiteral("/Users/anna"));
        QCOMPARE(info.lastPathComponent(), QStringLiteral("anna"));
        QCOMPARE(info.displayName(), info.displayNames().first() + "/Users/anna");

        const PathInfo card = PathInfo::fromPath(mMedia + "Card/DCIM");
        // A volume path starts at its volume root instead of "/", so there are two components, and
        // going up twice leaves an empty location.
        QCOMPARE(idsOf(card), (QStringList{mMedia + "Card", "DCIM"}));
        QCOMPARE(card.parent().path(), mMedia + "Card");
        QCOMPARE(card.parent().lastPathComponent(), QStringLiteral("Card"));
        QVERIFY(card.parent().parent().isEmpty());
        QCOMPARE(card.parent().parent().path(), QString());

        QCOMPARE(PathInfo::fromPath(QStringLiteral("/")).lastPathComponent(), QString());
        // The index is that of the last component kept: 0 keeps just the root. An index past the
        // end, such as 9 with three components, gives the whole location, and an empty location
        // stays empty.
        QCOMPARE(info.subPathInfo(0).path(), QStringLiteral("/"));
        QCOMPARE(info.subPathInfo(9).path(), info.path());
        QVERIFY(PathInfo().subPathInfo(0).isEmpty());
    }

    void constructorKeepsListsInStep()
    {
        // The two empty ids at the end are dropped, so five ids give a count of 3.
        const QList<PathId> ids{PathId("/"), PathId("a"), PathId("b"), PathId(), PathId()};
        QCOMPARE(PathInfo(ids, {}).count(), 3);
        const PathInfo longNames(ids.mid(0, 3), {"1", "2", "3", "4", "5"});
        QCOMPARE(longNames.displayNames(), (QStringList{"1", "2", "3"}));
        // The ids decide the length: surplus names are cut off, and a missing name is filled with
        // "<unknown>" so that both lists can be indexed together.
        const PathInfo shortNames(ids.mid(0, 3), {"1"});
        QCOMPARE(shortNames.displayNames(), (QStringList{"1", "<unknown>", "<unknown>"}));
    }

    void editing()
    {
        PathInfo info = PathInfo::fromPath(QStringLiteral("/Users"));
        info.appendChild(PathId("anna"));
        QCOMPARE(info.path(), QStringLiteral("/Users/anna"));
        QCOMPARE(info.displayNames().last(), QStringLiteral("anna"));
        info.replaceLastId(PathId("bob"));
        QCOMPARE(info.path(), QStringLiteral("/Users/bob"));
        QCOMPARE(info.count(), 3);
        PathInfo empty;
        // With no last component to replace, the call must change nothing; it must not add "x" as
        // a first one.
        empty.replaceLastId(PathId("x"));
        QVERIFY(empty.isEmpty());
    }

    void childRule_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("anyDepth");
        QTest::addColumn<bool>("expected");
        QTest::newRow("direct child") << "/Users/anna/x" << "/Users/anna" << false << true;
        QTest::newRow("grandchild, direct only") << "/Users/anna/x/y" << "/Users/anna" << false << false;
        QTest::newRow("grandchild, any depth") << "/Users/anna/x/y" << "/Users/anna" << true << true;
        QTest::newRow("itself, direct only") << "/Users/anna" << "/Users/anna" << false << false;
        QTest::newRow("itself, any depth") << "/Users/anna" << "/Users/anna" << true << true;
        // Guards against comparing strings by prefix: "/Users/annabel/x" begins with
        // "/Users/anna", but the third components, annabel and anna, differ.
        QTest::newRow("sibling with common prefix") << "/Users/annabel/x" << "/Users/anna" << true << false;
        QTest::newRow("parent is not a child") << "/Users" << "/Users/anna" << true << false;
        QTest::newRow("empty child") << "" << "/Users" << true << false;
        // An empty location has no components that could contradict the child, so it needs its own
        // rule: it is nobody's parent, even at any depth.
        QTest::newRow("empty parent") << "/Users" << "" << true << false;
        QTest::newRow("everything below root") << "/Users" << "/" << false << true;
    }

    void childRule()
    {
        QFETCH(QString, child);
        QFETCH(QString, parent);
        QFETCH(bool, anyDepth);
        QFETCH(bool, expected);
        QCOMPARE(PathInfo::fromPath(child).isChildOf(PathInfo::fromPath(parent), anyDepth), expected);
    }

    void equality()
    {
        QVERIFY(PathInfo::fromPath("/a/b") == PathInfo::fromPath("/a//b/"));
        QVERIFY(PathInfo::fromPath("/a/b") != PathInfo::fromPath("/a/B"));
        QVERIFY(PathInfo::fromPath("/a/b") != PathInfo::fromPath("/a"));
        QVERIFY(PathInfo() == PathInfo());
    }

    void storedForm()
    {
        const QByteArray empty = PathInfo().save();
        // An empty location is stored as one entry, not as none. The last four bytes, ffffffff,
        // are the length QDataStream writes for a null QByteArray.
        QCOMPARE(empty.toHex(), QByteArray("00abcdef0000000000000001ffffffff"));
        // Starts with a path so that the check shows restore() replacing the old content.
        PathInfo restored = PathInfo::fromPath("/x");
        restored.restore(empty);
        QVERIFY(restored.isEmpty());

        const QByteArray users = PathInfo::fromPath(QStringLiteral("/Users")).save();
        // Count 1 and length 6, then the six bytes of the path without a terminator. No names or
        // component borders are stored, so restore() has to work them out again from the path.
        QCOMPARE(users, QByteArray::fromHex("00abcdef000000000000000100000006") + "/Users");
        QCOMPARE(PathInfo::saveList({PathInfo::fromPath("/Users")}), users);

        const PathInfo card = PathInfo::fromPath(mMedia + "Card/DCIM");
        restored.restore(card.save());
        QVERIFY(restored == card);
        QCOMPARE(idsOf(restored), idsOf(card));
        QCOMPARE(restored.displayNames(), card.displayNames());

        // The empty location sits in the middle to show that it keeps its place and does not shift
        // or end the list.
        const QList<PathInfo> list{card, PathInfo(), PathInfo::fromPath("/Users")};
        const QList<PathInfo> back = PathInfo::restoreList(PathInfo::saveList(list));
        QCOMPARE(back.size(), 3);
        QCOMPARE(back.at(0).path(), card.path());
        QVERIFY(back.at(1).isEmpty());
        QCOMPARE(back.at(2).path(), QStringLiteral("/Users"));
        QCOMPARE(PathInfo::restoreList(users).size(), 1);

        // A stored path with a zero byte ends there.
        QByteArray zero = header(PathInfo::Magic, 0, 1);
        {
            QDataStream out(&zero, QIODevice::Append);
            // The length 6 has to be passed, because a QByteArray built from the literal alone
            // would already stop at the zero byte.
            out << QByteArray("/ab\0cd", 6);
        }
        restored.restore(zero);
        QCOMPARE(restored.path(), QStringLiteral("/ab"));
    }

    void refusedForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A well-formed entry of length 2, so the first four rows can be refused only for their
        // header.
        const QByteArray body = QByteArray::fromHex("00000002") + "/x";
        QTest::newRow("wrong magic") << header(0x00ABCDEE, 0, 1) + body;
        QTest::newRow("format 1") << header(PathInfo::Magic, 1, 1) + body;
        QTest::newRow("count 0") << header(PathInfo::Magic, 0, 0) + body;
        QTest::newRow("negative count") << header(PathInfo::Magic, 0, -1) + body;
        // Ten of twelve bytes leave the magic and format whole and cut the count in half.
        QTest::newRow("truncated header") << header(PathInfo::Magic, 0, 1).left(10);
        QTest::newRow("nothing") << QByteArray();
    }

    void refusedForms()
    {
        QFETCH(QByteArray, bytes);
        // Begins with a filled location: refused bytes must clear it, names included, and not
        // leave the former path standing.
        PathInfo info = PathInfo::fromPath("/Users/anna");
        info.restore(bytes);
        QVERIFY(info.isEmpty());
        QCOMPARE(info.displayNames().size(), 0);
        QVERIFY(PathInfo::restoreList(bytes).isEmpty());
    }

    void hugeCountIsBoundedByTheData()
    {
        QByteArray bytes = header(PathInfo::Magic, 0, 0x7fffffff);
        {
            QDataStream out(&bytes, QIODevice::Append);
            out << QByteArray("/a") << QByteArray("/b");
        }
        const QList<PathInfo> list = PathInfo::restoreList(bytes);
        // The 24 bytes here are a 12-byte header and two entries of 4 + 2 bytes, so at most 6
        // locations may come back although the count claims 2147483647. An entry takes at least
        // its 4-byte length, hence the divisor.
        QVERIFY(list.size() <= bytes.size() / 4);
        QCOMPARE(list.at(0).path(), QStringLiteral("/a"));
        QCOMPARE(list.at(1).path(), QStringLiteral("/b"));
        // Places beyond the two real entries may exist within that bound, but they must hold no
        // path.
        for (int i = 2; i < list.size(); ++i)
            QVERIFY(list.at(i).isEmpty());
    }

    void debugText()
    {
        QString text;
        QDebug(&text) << PathInfo::fromPath(QStringLiteral("/Users")) << PathId(QStringLiteral("/x"));
        QVERIFY(text.contains(QStringLiteral("/Users(/Users)")));
        QVERIFY(text.contains(QStringLiteral("PathId: mData=/x")));
    }
};

// The moc include has to follow the class, because a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same translation unit.
LV_TEST_CLASS(TstFsPathInfo)
#include "tst_fspathinfo.moc"
