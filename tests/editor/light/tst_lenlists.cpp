// The light-effect lists: a folder of descriptions with thumbnails grouped by
// its category file, the paths between a description and its thumbnail, and the
// anchors read from descriptions, inside and outside the resource root.
#include "LvTest.h"

#include "CoResource.h"
#include "LensflareLists.h"

#include <QDir>
#include <QTemporaryDir>

using namespace LensflareEngine;

namespace {

// Keeps the order of the items, so comparing the result with a list also checks the sorting.
QStringList lenListKeys(const CoImageListGroup &group)
{
    QStringList keys;
    for (const CoImageListItem &item : group.items)
        keys << item.key;
    return keys;
}

} // namespace

// The tests share one folder tree, written once before the first of them, and only read from it
// afterwards. They depend on the resource path that initTestCase sets.
class TstLenLists : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mFolder; // <root>/res/filter/lensflare

    // The name is relative to the light-effect folder and may include a subfolder. Without bytes
    // it writes an empty JSON object, a valid description that has no anchor.
    void write(const QString &name, const QByteArray &bytes = "{}")
    {
        QVERIFY(LvTest::writeFile(mFolder + QLatin1Char('/') + name, bytes));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        const QString root = mDir.path() + QStringLiteral("/root");
        mFolder = root + QStringLiteral("/res/filter/lensflare");
        for (const char *sub : {"/free", "/pro", "/test"})
            QVERIFY(QDir().mkpath(mFolder + QLatin1String(sub)));
        // The order of the sections is the order of the groups that groupsByCategory expects.
        // "Ring" is capitalised and "none" fits no file, so both show what happens to a prefix
        // without a match.
        write(QStringLiteral("category.ini"), "[glows]\ntitle = Glows\nprefix = glow, Ring\n\n"
                                               "[stars]\ntitle = Stars\nprefix = star\n\n"
                                               "[empty]\ntitle = Empty\nprefix = none\n\n"
                                               "[tests]\ntitle = Tests\nprefix = test\n");
        // The files differ in case, folder and thumbnail. Only Star-Burst-Blue has a thumbnail,
        // "other-thing" fits no prefix and "notes.txt" is no description.
        write(QStringLiteral("free/Star-Burst-Blue.len"));
        write(QStringLiteral("free/Star-Burst-Blue-t.jpg"), "jpg");
        write(QStringLiteral("pro/star-a.len"));
        write(QStringLiteral("pro/star-zeta.len"));
        write(QStringLiteral("free/star-b-red.len"));
        write(QStringLiteral("free/glow.len"), R"({"anchor-pos": "0.5,0.25"})");
        write(QStringLiteral("free/Ring-wide.len"));
        write(QStringLiteral("free/other-thing.len"));
        write(QStringLiteral("free/notes.txt"));
        // The next files hold anchors that must be refused or repaired: one part, three parts and
        // a part that is not a number.
        write(QStringLiteral("test/test-one.len"), R"({"anchor-pos": "0.5"})");
        write(QStringLiteral("test/test-two.len"), R"({"anchor-pos": "1,2,3"})");
        write(QStringLiteral("test/test-nan.len"), R"({"anchor-pos": "nan, 0.75"})");
        // The anchor in this file is well formed; only the padding of 1,100,000 bytes sets it
        // apart, so a refused anchor here comes from the file's size.
        write(QStringLiteral("test/test-big.len"), "{\"anchor-pos\": \"0.5,0.5\", \"pad\": \""
                                                       + QByteArray(1100000, 'x') + "\"}");
        // Lies beside the resource root, not in it. It exists and has a good anchor, so a refusal
        // is due to its place alone.
        QVERIFY(LvTest::writeFile(mDir.path() + QStringLiteral("/outside.len"), R"({"anchor-pos": "0.5,0.5"})"));
        // From here on, paths that start with ":/res" lead into the temporary root.
        CoResource::setResourcePath(root);
    }

    // The path is set through a static call and would outlast this class, pointing into a
    // temporary directory that is removed with it.
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    void groupsByCategory()
    {
        // The flag chooses the folders: false lists "free" and "pro", true lists "test".
        const QList<CoImageListGroup> groups = loadLenList(QStringLiteral(":/res/filter/lensflare"), false);
        QCOMPARE(groups.size(), 4);
        for (const CoImageListGroup &g : groups)
            QVERIFY(g.name.isEmpty());
        // A capitalised prefix matches nothing: names are lower-cased.
        QCOMPARE(lenListKeys(groups[0]), QStringList{"glow"});
        // One prefix from both folders, sorted by key.
        QCOMPARE(lenListKeys(groups[1]), (QStringList{"star-a", "star-b-red", "star-burst-blue", "star-zeta"}));
        // Groups without items stay in the list, so a group has the same index whichever folders
        // are read.
        QVERIFY(groups[2].items.isEmpty());
        QVERIFY(groups[3].items.isEmpty());

        const CoImageListItem glow = groups[0].items[0];
        QCOMPARE(glow.name, QStringLiteral("glow"));
        // The key is the whole lower-cased name, but the displayed name is only its last part:
        // "star-burst-blue" shows as "blue".
        const CoImageListItem blue = groups[1].items[2];
        QCOMPARE(blue.name, QStringLiteral("blue"));
        // Keys are lower-cased but paths keep the case of the file on disk, which matters on a
        // case-sensitive file system.
        QCOMPARE(blue.filePath, mFolder + QStringLiteral("/free/Star-Burst-Blue-t.jpg"));
        QCOMPARE(blue.color, QColor(0xA5, 0xAC, 0xB2));
        QCOMPARE(blue.userData.toMap().value(QStringLiteral("lenpath")).toString(),
                 mFolder + QStringLiteral("/free/Star-Burst-Blue.len"));
        // A missing thumbnail still gets "-t.png".
        QCOMPARE(groups[1].items[0].filePath, mFolder + QStringLiteral("/pro/star-a-t.png"));

        const QList<CoImageListGroup> testing = loadLenList(QStringLiteral(":/res/filter/lensflare"), true);
        QCOMPARE(testing.size(), 4);
        QVERIFY(testing[0].items.isEmpty() && testing[1].items.isEmpty());
        // The oversized file is still listed; its size matters only when its anchor is read.
        QCOMPARE(lenListKeys(testing[3]), (QStringList{"test-big", "test-nan", "test-one", "test-two"}));
        QVERIFY(loadLenList(QStringLiteral(":/res/filter/missing"), false).isEmpty());
    }

    void paths()
    {
        // Both thumbnail endings are six characters long and are replaced by ".len". "ab-t.p" has
        // only six characters, so no name would remain and the result is empty, while "a-t.png"
        // leaves "a".
        QCOMPARE(makeLenPath(QStringLiteral("/a/b/flare-t.png")), QStringLiteral("/a/b/flare.len"));
        QCOMPARE(makeLenPath(QStringLiteral("/a/b/flare-t.jpg")), QStringLiteral("/a/b/flare.len"));
        QCOMPARE(makeLenPath(QStringLiteral("ab-t.p")), QString());
        QCOMPARE(makeLenPath(QStringLiteral("a-t.png")), QStringLiteral("a.len"));
        const QString free = QStringLiteral(":/res/filter/lensflare/free/");
        // The JPEG name is chosen because that file exists; otherwise the PNG name is returned
        // without the file having to be there.
        QCOMPARE(makeThumbPath(free + QStringLiteral("Star-Burst-Blue.len")), free + QStringLiteral("Star-Burst-Blue-t.jpg"));
        QCOMPARE(makeThumbPath(free + QStringLiteral("glow.len")), free + QStringLiteral("glow-t.png"));
        // An absolute path inside the root is accepted too, and the answer keeps the form in which
        // the path was given.
        QCOMPARE(makeThumbPath(mFolder + QStringLiteral("/free/Star-Burst-Blue.len")),
                 mFolder + QStringLiteral("/free/Star-Burst-Blue-t.jpg"));
        QCOMPARE(makeThumbPath(QStringLiteral(".len")), QString());
        QCOMPARE(makeThumbPath(mDir.path() + QStringLiteral("/outside.len")), QString());
        // Five steps up from "free" pass lensflare, filter, res and root and reach the temporary
        // directory, where outside.len does exist. The path must be judged by where it leads and
        // not by its prefix.
        QCOMPARE(makeThumbPath(free + QStringLiteral("../../../../../outside.len")), QString());
    }

    // getAnchor takes the path of a thumbnail and reads the description beside it. The thumbnail
    // need not exist: glow has none, and its anchor is still found.
    void anchors()
    {
        const QString free = QStringLiteral(":/res/filter/lensflare/free/");
        const QString test = QStringLiteral(":/res/filter/lensflare/test/");
        // The point (-1, -1) means that there is no usable anchor, and it is the answer to each
        // refusal. "nan, 0.75" is not refused: the part that is not a number becomes 0 and the
        // other is kept. The lone "x" is too short to hold a thumbnail ending.
        const struct {
            QString thumb;
            QPointF anchor;
        } cases[] = {
            {free + QStringLiteral("glow-t.png"), QPointF(0.5, 0.25)},
            {test + QStringLiteral("test-one-t.png"), QPointF(-1, -1)},
            {test + QStringLiteral("test-two-t.png"), QPointF(-1, -1)},
            {test + QStringLiteral("test-nan-t.png"), QPointF(0, 0.75)},
            {test + QStringLiteral("test-big-t.png"), QPointF(-1, -1)},
            {free + QStringLiteral("star-a-t.png"), QPointF(-1, -1)},
            {free + QStringLiteral("missing-t.png"), QPointF(-1, -1)},
            {mDir.path() + QStringLiteral("/outside-t.png"), QPointF(-1, -1)},
            {QStringLiteral("x"), QPointF(-1, -1)},
        };
        for (const auto &c : cases)
            QVERIFY2(getAnchor(c.thumb) == c.anchor, qPrintable(c.thumb));
    }
};

LV_TEST_CLASS(TstLenLists)
#include "tst_lenlists.moc"
