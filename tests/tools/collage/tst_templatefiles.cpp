// Reading ".cgt" template files: keys, options, numbering, the node check, region
// corners, the bounds on outside files, folder order and the bundle's list, and
// the bundled template set itself.
#include "CollageTemplateFixture.h"

#include "CoResource.h"

#include <QDir>
#include <QRandomGenerator>

using namespace CollageFixture;

namespace {

// Three nodes and a region over them: a file that loads, to which a case adds lines.
QByteArray filesTriangle(const QByteArray &extra = QByteArray())
{
    // The extra lines stand between the nodes and the closing region, so nodes added there get the
    // numbers 3 and up, and a region added there comes ahead of the valid one.
    return "size=800,600\nnode=0,0:\nnode=800,0:\nnode=800,600:\n" + extra + "region=0,1,2\n";
}

QByteArray filesRepeat(const QByteArray &line, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += line;
    return out;
}

// Node i lies at (i % 800, i / 800), so no two share a place, and the region takes (0, 0), (1, 0)
// and node 801 at (1, 1), a triangle with an area. The count must be at least 802 for that node to
// exist.
QByteArray filesManyNodes(int count)
{
    QByteArray text = "size=800,600\n";
    for (int i = 0; i < count; ++i)
        text += QByteArray("node=") + QByteArray::number(i % 800) + "," + QByteArray::number(i / 800) + ":\n";
    return text + "region=0,1,801\n";
}

} // namespace

// A Q_OBJECT class declared in a .cpp file needs its generated .moc included in that file, or the
// meta-object that finds the slots is missing.
class TstTemplateFiles : public QObject
{
    Q_OBJECT

private slots:
    void edgeCases_data();
    void edgeCases();
    void twoColumnExample();
    void fileNamesAndOrder();
    void linksThatLeadOutAreLeftOut();
    void freeBeforePro();
    void bundledTemplates();
};

// Qt Test runs edgeCases() once per row. A row with ok false and nodes 0 only claims that the load
// fails; a failing row with a node count also pins how many nodes and lines the template holds
// afterwards. Corners and size are compared only for files that load.
void TstTemplateFiles::edgeCases_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("corners");
    QTest::addColumn<QSize>("size");

    const QSize s(800, 600);
    QTest::newRow("plain") << filesTriangle() << true << 3 << 0 << 3 << s;
    // A node, line or region that cannot be read refuses the file: the numbers after
    // it would name other nodes than they meant.
    QTest::newRow("node without colon refuses the file")
        << QByteArray("size=800,600\nnode=10,20\nnode=0,0:\nnode=800,0:\nnode=800,600:\nregion=0,1,2\n") << false
        << 0 << 0 << 0 << s;
    // The two misspelt keys are passed over like unknown ones: the size stays (0, 0) and numbering
    // starts at the first lower-case node, which leaves three.
    QTest::newRow("keys are case-sensitive")
        << QByteArray("Size=800,600\nNODE=1,2:\nnode=0,0:\nnode=8,0:\nnode=8,6:\nregion=0,1,2\n") << true << 3 << 0
        << 3 << QSize(0, 0);
    // Only the third size counts: its empty middle item is dropped, which leaves 800 and 600.
    QTest::newRow("one-item and zero sizes skipped, empty items dropped")
        << QByteArray("size=800\nsize=0,600\nsize=800,,600\nnode=0,0:\nnode=8,0:\nnode=8,6:\nregion=0,1,2\n") << true
        << 3 << 0 << 3 << s;
    QTest::newRow("last valid size counts")
        << QByteArray("size=100,100\nsize=300,200\nsize=-4,5\nnode=0,0:\nnode=8,0:\nnode=8,6:\nregion=0,1,2\n")
        << true << 3 << 0 << 3 << QSize(300, 200);
    QTest::newRow("one-item line refused") << filesTriangle("line=2:move=1\n") << false << 0 << 0 << 0 << s;
    QTest::newRow("line to a missing node refused") << filesTriangle("line=1,99:move=1\n") << false << 0 << 0 << 0 << s;
    QTest::newRow("line without colon refused") << filesTriangle("line=0,1\n") << false << 0 << 0 << 0 << s;
    QTest::newRow("line with empty items") << filesTriangle("line=0,,1:\n") << true << 3 << 1 << 3 << s;
    QTest::newRow("line with a negative item refused") << filesTriangle("line=0,-1,1:\n") << false << 0 << 0 << 0 << s;
    QTest::newRow("line with a word refused") << filesTriangle("line=0,x,1:\n") << false << 0 << 0 << 0 << s;
    QTest::newRow("region naming a node beyond the list refused")
        << QByteArray("size=800,600\nnode=0,0:\nnode=800,0:\nnode=800,600:\nregion=0,1,2,3\n") << false << 0 << 0
        << 0 << s;
    // The faulty region stands before the good one in the text, and one bad region is enough to
    // refuse the file.
    QTest::newRow("second region with two corners refused")
        << filesTriangle("region=0,1\n") << false << 0 << 0 << 0 << s;
    // Covers a byte order mark, CRLF endings, both comment signs, an indented comment, a line with
    // no key, an unknown key and a region with no value. None of them may refuse the file or count
    // as a node or region.
    QTest::newRow("comments and blanks")
        << QByteArray("\xEF\xBB\xBF# c\r\n  ; c\r\n\r\n=x\r\nsize=800,600\r\nnode=0,0:\r\nnode=800,0:\r\n"
                      "node=800,600:\r\nfoo=1\r\nregion=\r\nregion=0,1,2\r\n")
        << true << 3 << 0 << 3 << s;
    QTest::newRow("region with two corners fails")
        << QByteArray("size=800,600\nnode=0,0:\nnode=800,0:\nregion=0,1,5\n") << false << 2 << 0 << 0 << s;
    QTest::newRow("no region fails") << QByteArray("size=800,600\nnode=0,0:\n") << false << 1 << 0 << 0 << s;
    // A corner in the middle of a side that continues straight along a line is dropped.
    QTest::newRow("mid-side corner dropped")
        << QByteArray("size=800,600\nnode=0,0:\nnode=400,0:\nnode=800,0:\nnode=800,600:\nnode=0,600:\n"
                      "line=0,1,2:\nregion=0,1,2,3,4\n")
        << true << 5 << 1 << 4 << s;
    // The same ring as in the row before, without its line: node 1 lies just as straight between
    // its neighbours, but only a line makes such a corner redundant.
    QTest::newRow("corner on no line kept")
        << QByteArray("size=800,600\nnode=0,0:\nnode=400,0:\nnode=800,0:\nnode=800,600:\nnode=0,600:\n"
                      "region=0,1,2,3,4\n")
        << true << 5 << 0 << 5 << s;
    // A node inside three lines fails the file.
    QTest::newRow("node inside three lines")
        << filesTriangle("node=400,300:\nnode=0,300:\nnode=800,300:\nnode=400,0:\nnode=400,600:\nnode=100,0:\n"
                         "node=700,600:\nline=4,3,5:\nline=6,3,7:\nline=8,3,9:\n")
        << false << 10 << 3 << 0 << s;
    // Bounds of outside files.
    QTest::newRow("design side above 100000 skipped")
        << QByteArray("size=100001,600\nnode=0,0:\nnode=8,0:\nnode=8,6:\nregion=0,1,2\n") << true << 3 << 0 << 3
        << QSize(0, 0);
    // The region uses nodes 0, 2 and 3, so the bad node 1 refuses the file although nothing refers
    // to it. 1e400 overflows a double, while 1e308 is finite and still out of range.
    for (const char *far : {"2000000,0", "nan,1", "1,inf", "1e400,0", "1e308,0"})
        QTest::newRow(qPrintable(QString("node at %1 refuses the file").arg(far)))
            << QByteArray("size=800,600\nnode=0,0:\nnode=") + far + ":\nnode=800,0:\nnode=800,600:\nregion=0,2,3\n"
            << false << 0 << 0 << 0 << s;
    QTest::newRow("4096 nodes") << filesManyNodes(4096) << true << 4096 << 0 << 3 << s;
    QTest::newRow("4097 nodes refused") << filesManyNodes(4097) << false << 0 << 0 << 0 << s;
    // 1024 repeated regions and the closing one of filesTriangle() make 1025.
    QTest::newRow("1025 regions refused")
        << filesTriangle(filesRepeat("region=0,1,2\n", 1024)) << false << 0 << 0 << 0 << s;
    QTest::newRow("4097 lines refused")
        << filesTriangle(filesRepeat("line=0,1:\n", 4097)) << false << 0 << 0 << 0 << s;
    QTest::newRow("1025 numbers in a region refused")
        << QByteArray("size=800,600\nnode=0,0:\nnode=800,0:\nnode=800,600:\nregion=0,1,2"
                      + filesRepeat(",2", 1022) + "\n")
        << false << 3 << 0 << 0 << s;
    // Three numbers and 1021 repeats make 1024, the largest count that loads. The repeats of node
    // 2 are not merged: each stays a corner.
    QTest::newRow("1024 numbers in a region")
        << QByteArray("size=800,600\nnode=0,0:\nnode=800,0:\nnode=800,600:\nregion=0,1,2"
                      + filesRepeat(",2", 1021) + "\n")
        << true << 3 << 0 << 1024 << s;
}

void TstTemplateFiles::edgeCases()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, nodes);
    QFETCH(int, lines);
    QFETCH(int, corners);
    QFETCH(QSize, size);

    // Starts as the opposite of the expected value, so a load that never wrote the flag would fail
    // the check.
    bool loaded = !ok;
    auto t = loadText(text, &loaded);
    QCOMPARE(loaded, ok);
    if (!ok && nodes == 0)
        return;
    QCOMPARE(t->nodeCount(), nodes);
    QCOMPARE(t->lineCount(), lines);
    // A file that failed may have no region at all, and regionAt(0) below needs one.
    if (!ok)
        return;
    QCOMPARE(t->regionAt(0)->nodeCount(), corners);
    QCOMPARE(t->size(), size);
    QCOMPARE(t->name(), QStringLiteral("fixture"));
    for (int i = 0; i < t->nodeCount(); ++i)
        QVERIFY(finite(t->nodeAt(i)->point()));
}

void TstTemplateFiles::twoColumnExample()
{
    bool ok = false;
    auto t = loadText(twoColumns(), &ok, "two columns");
    QVERIFY(ok);
    QCOMPARE(t->name(), QStringLiteral("two columns"));
    // Positions are counted from the middle of the design: a size of 800 x 600 starts at (-400,
    // -300), and a file position of (400, 0) becomes (0, -300).
    QCOMPARE(t->baseRect(), QRectF(-400, -300, 800, 600));
    QCOMPARE(t->nodeAt(1)->point(), QPointF(0, -300));
    QCOMPARE(t->nodeAt(4)->point(), QPointF(0, 300));
    QCOMPARE(t->lineCount(), 1);
    // The lower end comes first, the same order that sortNodes() gives a line that is taller than
    // wide.
    QCOMPARE(t->lineAt(0)->nodeAt(0), t->nodeAt(4));
    QCOMPARE(t->lineAt(0)->nodeAt(1), t->nodeAt(1));
    QVERIFY(t->lineAt(0)->movable());
    QCOMPARE(t->regionCount(), 2);
    QVERIFY(!t->regionAt(1)->vertices().isEmpty());

    // Options: spaces, "move" values, a fixed line.
    auto u = loadText(filesTriangle("node = 10 , 20 : move = 1\nnode=5,5:move=yes,move=0\nnode=6,6:x=1,move=TRUE\n"
                                    "node=7,7:move=False\nnode=8,8:move\nline=0,1:\n"),
                      &ok, "a.b");
    // The added nodes are 3 to 7. An unknown option such as x=1 is skipped, TRUE is read without
    // regard to case, and "move" without a value leaves the node fixed.
    QVERIFY(ok);
    QCOMPARE(u->name(), QStringLiteral("a.b"));
    QCOMPARE(u->nodeAt(3)->point(), QPointF(10 - 400, 20 - 300));
    QVERIFY(u->nodeAt(3)->movable());
    QVERIFY(!u->nodeAt(4)->movable());
    QVERIFY(u->nodeAt(5)->movable());
    QVERIFY(!u->nodeAt(6)->movable());
    QVERIFY(!u->nodeAt(7)->movable());
    // A loaded line is fixed unless its options say otherwise, although a CollageTemplateLine
    // built by itself starts out movable.
    QVERIFY(!u->lineAt(0)->movable());

    // A fixed node inside two lines moves to their crossing; a movable one fails the file.
    const QByteArray cross = "node=400,290:%\nnode=0,300:\nnode=800,300:\nnode=400,0:\nnode=400,600:\n"
                             "line=4,3,5:\nline=6,3,7:\n";
    // replace() works in place, so it is applied to a copy and cross keeps its "%" for the second
    // use. Node 3 starts 10 above the crossing of y = 300 and x = 400, which is (0, 0) from the
    // middle.
    auto fixed = loadText(filesTriangle(QByteArray(cross).replace("%", "")), &ok);
    QVERIFY(ok);
    QCOMPARE(fixed->nodeAt(3)->point(), QPointF(0, 0));
    loadText(filesTriangle(QByteArray(cross).replace("%", "move=1")), &ok);
    QVERIFY(!ok);
    // A node off its one line is put on it, and a junction gets its side.
    auto projected = loadText(filesTriangle("node=0,300:\nnode=800,300:\nnode=400,310:\nnode=400,0:\n"
                                            "line=3,5,4:\nline=5,6:\n"),
                              &ok);
    QVERIFY(ok);
    QCOMPARE(projected->nodeAt(5)->point(), QPointF(0, 0));
    QVERIFY(projected->nodeAt(5)->crossDirection() != 0);
    QCOMPARE(projected->nodeAt(3)->crossDirection(), 0);
}

void TstTemplateFiles::fileNamesAndOrder()
{
    QTemporaryDir dir;
    const QByteArray text = filesTriangle();
    // bad.cgt has a node but no region, so it does not load and must be absent from the list.
    // Where the file system ignores case, a.CGT and a.cgt are one file and the expected list is
    // the same.
    for (const char *name : {"c.cgt", "B.cgt", "a.cgt", "a.CGT", "a.cgt.txt", ".hidden.cgt", "bad.cgt"})
        QVERIFY(LvTest::writeFile(dir.path() + "/" + name, QByteArray(name) == "bad.cgt" ? "node=1,1:\n" : text));
    QDir().mkpath(dir.path() + "/folder.cgt");
    QList<CollageTemplate *> list;
    CollageTemplate::loadPath(dir.path(), list);
    QStringList names;
    for (CollageTemplate *t : list)
        names << t->name();
    // The caller owns what loadPath() adds. The templates are deleted before the comparison,
    // because a failing QCOMPARE leaves the function at once.
    qDeleteAll(list);
    // By character code "B" would come before "a", so this order shows that case is ignored.
    QCOMPARE(names, QStringList({"a", "B", "c"}));
    QList<CollageTemplate *> none;
    CollageTemplate::loadPath(dir.path() + "/missing", none);
    QVERIFY(none.isEmpty());
    CollageTemplate t;
    QVERIFY(!t.load(dir.path() + "/missing.cgt"));
}

// A link among the templates is read where it stays inside the folder, left out
// where it leads out of it.
void TstTemplateFiles::linksThatLeadOutAreLeftOut()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/free";
    QVERIFY(LvTest::writeFile(folder + "/a.cgt", filesTriangle()));
    QVERIFY(LvTest::writeFile(dir.path() + "/elsewhere/secret.cgt", filesTriangle()));
    // QFile::link() takes the target first and the link's name second. Both links lead to files
    // that would load, so only the place of the target decides between b and c.
    QVERIFY(QFile::link(folder + "/a.cgt", folder + "/b.cgt"));
    QVERIFY(QFile::link(dir.path() + "/elsewhere/secret.cgt", folder + "/c.cgt"));
    QList<CollageTemplate *> list;
    CollageTemplate::loadPath(folder, list);
    QStringList names;
    for (CollageTemplate *t : list)
        names << t->name();
    qDeleteAll(list);
    QCOMPARE(names, QStringList({"a", "b"}));
}

void TstTemplateFiles::freeBeforePro()
{
    QTemporaryDir root;
    // The pro file is named "a" and written first, so neither sorting both folders together nor
    // the order of writing would give the expected y, z, a.
    QVERIFY(LvTest::writeFile(root.path() + "/res/collage/pro/a.cgt", filesTriangle()));
    QVERIFY(LvTest::writeFile(root.path() + "/res/collage/free/z.cgt", filesTriangle()));
    QVERIFY(LvTest::writeFile(root.path() + "/res/collage/free/y.cgt", filesTriangle()));
    // The resource path is shared by the whole process. It is put back before the comparison, so a
    // failure there does not leave the temporary folder set for later tests.
    const QString previous = CoResource::resourcePath();
    CoResource::setResourcePath(root.path());
    const QList<CollageTemplate *> list = CollageTemplate::load();
    QStringList names;
    for (CollageTemplate *t : list)
        names << t->name();
    qDeleteAll(list);
    CoResource::setResourcePath(previous);
    QCOMPARE(names, QStringList({"y", "z", "a"}));
}

void TstTemplateFiles::bundledTemplates()
{
    QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
    const QList<CollageTemplate *> list = CollageTemplate::load();
    QVERIFY(list.size() >= 45 && list.size() <= 90);
    QSet<int> groups;
    int dragged = 0;
    // The fixed seed repeats the same drags in each run over the same templates, so a failure can
    // be reproduced.
    QRandomGenerator random(20260);
    for (CollageTemplate *t : list) {
        // The part before the dash is the number of regions: a template named "3-1" has to have
        // three.
        const QStringList parts = t->name().split('-');
        QCOMPARE(parts.size(), 2);
        const int group = parts.at(0).toInt();
        QCOMPARE(t->regionCount(), group);
        groups.insert(group);
        t->setSize(QSize(800, 800));
        t->setSpacing(2, "px");
        QList<int> movableNodes;
        QList<int> movableLines;
        for (int i = 0; i < t->nodeCount(); ++i) {
            if (t->nodeAt(i)->movable())
                movableNodes << i;
        }
        for (int i = 0; i < t->lineCount(); ++i) {
            if (t->lineAt(i)->movable())
                movableLines << i;
        }
        QVERIFY2(!movableNodes.isEmpty() || !movableLines.isEmpty(), qPrintable(t->name()));
        const double w = t->baseRect().width();
        const double h = t->baseRect().height();
        for (int drag = 0; drag < 20; ++drag) {
            t->beginTranslation();
            // generateDouble() lies in [0, 1), so a step goes at most a quarter of the width
            // either way: for a width of 800, from -200 to just under 200.
            const double dx = (random.generateDouble() - 0.5) * w / 2;
            const double dy = (random.generateDouble() - 0.5) * h / 2;
            // The coin is tossed only where both kinds exist. With one kind the choice is forced,
            // so the index below is never drawn from an empty list.
            const bool line = movableNodes.isEmpty() || (!movableLines.isEmpty() && random.bounded(2) == 0);
            if (line)
                dragged += t->translateLine(movableLines.at(random.bounded(movableLines.size())), dx, dy) ? 1 : 0;
            else
                dragged += t->translateNode(movableNodes.at(random.bounded(movableNodes.size())), dx, dy) ? 1 : 0;
            // A refused step is closed too before the next one begins. The layout is not reset in
            // between, so the twenty steps add up.
            t->endTranslation();
            for (int r = 0; r < t->regionCount(); ++r)
                QVERIFY2(t->regionAt(r)->vertices().size() >= 3, qPrintable(t->name()));
        }
    }
    // Only the templates are deleted; the pointers stay in the list, so its size can still be used
    // below. With 45 templates there are 900 steps, of which more than 450 must have worked.
    qDeleteAll(list);
    // Most random steps are possible; refused ones leave the layout as it was.
    QVERIFY(dragged > list.size() * 10);
    for (int group = 2; group <= 10; ++group)
        QVERIFY(groups.contains(group));
}

LV_TEST_CLASS(TstTemplateFiles)
#include "tst_templatefiles.moc"
