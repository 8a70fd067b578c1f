/*
 * Checks how EditorFrameEngine reads frame templates: the key lines of a .frt file, the drawings
 * beside it, and the places a template may be loaded from. The parsing test writes the files of a
 * table entry below the frames folder of a Root, parses the template and hands the result to that
 * entry's own check. A second test offers names outside that folder to both parseTemplate and
 * image. The last one runs parseIntegerList alone, over data rows, to pin the number syntax that
 * lists of integers follow.
 */
#include "LvTest.h"

#include "EditorFrameEngine.h"
#include "FrameFixture.h"

#include <QFile>

#include <functional>

namespace {

using FrameFixture::Root;

// One row of the table in parsing(), filled by aggregate initialisation, so the order of the
// fields is the order of the values in each entry.
struct ParseCase {
    // Printed when the check fails, since all entries run inside one test function and Qt Test
    // can't tell them apart.
    const char *name;
    // The template text of "free/t.frt" and the files beside it.
    QByteArray text;
    // Paths relative to the frames folder, each with its content; they are on disk before the
    // template is parsed.
    QList<QPair<QString, QByteArray>> files;
    // Takes the Root as well, because the expected paths are absolute and depend on where that
    // root lies.
    std::function<void(const EditorFrameTemplate &, const Root &)> check;
};

// Encoded once and shared, as most entries need only a readable drawing of known size. Corner and
// margin results below are worked out from its 300 by 200 pixels.
const QByteArray kPng300x200 = FrameFixture::encoded(FrameFixture::filled(300, 200, Qt::red));

QList<QPair<QString, QByteArray>> png300x200()
{
    return {{QStringLiteral("free/t.png"), kPng300x200}};
}

// The SVG counterpart of the same size; here the 300 by 200 comes from the view box.
QList<QPair<QString, QByteArray>> svg300x200()
{
    return {{QStringLiteral("free/t.svg"), FrameFixture::svg(QStringLiteral("0 0 300 200"))}};
}

// The folder holding the template of each table entry, from which the expected absolute paths are
// built.
QString folderOf(const Root &root)
{
    return root.frames() + QStringLiteral("/free");
}

// Compares the eight border pieces in one go. A failing QCOMPARE returns only from this helper, so
// the calling check runs on; the failure is still picked up by the loop at the end of parsing().
void comparePieces(const EditorFrameTemplate &t, const QList<QSize> &expected)
{
    // Row by row from the upper left, with no entry for the centre. Expected lists must keep this
    // order.
    const QList<QSize> pieces{t.cornerUpLeft, t.cornerUpMid,  t.cornerUpRight, t.cornerCtLeft,
                              t.cornerCtRight, t.cornerBtLeft, t.cornerBtMid,  t.cornerBtRight};
    QCOMPARE(pieces, expected);
}

// The zeros are spelled out because a default QSize is (-1, -1), which would not equal an unset
// piece.
const QList<QSize> kNoPieces = QVector<QSize>(8, QSize(0, 0)).toList();

} // namespace

// Qt Test runs the private slots as tests, except that integerLists_data only supplies rows to
// integerLists, matched by its name.
class TstFrameTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsing()
    {
        // The template is free/t.frt in each entry, so t.png, t.svg, t-b.svg, t-m.png and t-m.svg
        // are found through its base name, without any key naming them.
        const QList<ParseCase> cases{
            {"png alone", "format=png\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &root) {
                 QVERIFY(t.valid);
                 // With format as the only key, the remaining values are the defaults that later
                 // entries fall back to: type 0, zOrder 1, referenceSize 720, resize 0, no pieces
                 // and an inner rectangle equal to the whole image.
                 QCOMPARE(t.type, 0);
                 QCOMPARE(t.format, 1);
                 QCOMPARE(t.imageRect, QRect(0, 0, 300, 200));
                 QCOMPARE(t.innerRect, QRect(0, 0, 300, 200));
                 comparePieces(t, kNoPieces);
                 QCOMPARE(t.zOrder, 1);
                 QCOMPARE(t.referenceSize, 720);
                 QCOMPARE(t.resize, 0);
                 QCOMPARE(t.pieceFile, folderOf(root) + "/t.png");
                 QVERIFY(t.backgroundFile.isEmpty());
                 QVERIFY(t.maskFile.isEmpty());
                 QCOMPARE(t.path, folderOf(root) + "/t.frt");
             }},
            {"png size from the content, not the name", "format=png\n",
             {{QStringLiteral("free/t.png"), FrameFixture::encoded(FrameFixture::filled(64, 48, Qt::blue), "JPEG")}},
             [](const EditorFrameTemplate &t, const Root &) {
                 QVERIFY(t.valid);
                 // The file holds JPEG data under a .png name, so the size can be read only if the
                 // decoder goes by the content.
                 QCOMPARE(t.imageRect, QRect(0, 0, 64, 48));
             }},
            {"keys and keywords are case sensitive", "Type=stretch\nZORDER=5\nformat=png\nresize=Stretch\n",
             png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // Two lines fail by their key and one by its value: Type and ZORDER are unknown
                 // keys, while resize is known but Stretch is no keyword. All three leave the
                 // default.
                 QCOMPARE(t.type, 0);
                 QCOMPARE(t.zOrder, 1);
                 QCOMPARE(t.resize, 0);
             }},
            {"capital type value", "type=STRETCH\nformat=png\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QCOMPARE(t.type, 0); }},
            {"keywords", "type=edge\nresize=justify\nformat=png\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // The keywords become numbers: edge is type 3 and justify is resize 2.
                 QCOMPARE(t.type, 3);
                 QCOMPARE(t.resize, 2);
             }},
            {"corner with three numbers", "format=png\ncorner=10 20 30\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { comparePieces(t, kNoPieces); }},
            {"corner with a double space", "format=png\ncorner=10 20  30 40\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { comparePieces(t, kNoPieces); }},
            {"corner with tabs", "format=png\ncorner=10\t20 30 40\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { comparePieces(t, kNoPieces); }},
            {"corner with five numbers", "format=png\ncorner=10 20 30 40 50\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // The fifth number is ignored. The others are left 10, top 20, right 30 and
                 // bottom 40, so the middle pieces get 300 - 10 - 30 = 260 in width and the side
                 // pieces 200 - 20 - 40 = 140 in height.
                 comparePieces(t, {{10, 20}, {260, 20}, {30, 20}, {10, 140}, {30, 140}, {10, 40}, {260, 40}, {30, 40}});
             }},
            {"corner wider than the drawing", "format=png\ncorner=200 150 200 150\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // What is left between the corners is 300 - 200 - 200 = -100 wide and 200 - 150 -
                 // 150 = -100 high. Both are clamped to 0, and the template stays valid.
                 QCOMPARE(t.cornerUpMid, QSize(0, 150));
                 QCOMPARE(t.cornerCtLeft, QSize(200, 0));
                 QVERIFY(t.valid);
             }},
            {"corner overrides the piece keys", "format=png\ncorner_upleft=5 6\ncorner=1 2 3 4\ncorner_btmid=7 8\n",
             png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // The corner key wins over piece keys both before and after it, so the order of
                 // lines does not matter. The lower middle piece is 300 - 1 - 3 = 296 wide and 4
                 // high, not 7 by 8.
                 QCOMPARE(t.cornerUpLeft, QSize(1, 2));
                 QCOMPARE(t.cornerBtMid, QSize(296, 4));
             }},
            {"piece keys alone", "format=png\ncorner_upleft=5 6\ncorner_ctright=7 8 9\ncorner_btmid=1\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // Without a corner key each piece key counts by itself. It needs two numbers: a
                 // third is ignored, and a single one leaves the piece at zero.
                 QCOMPARE(t.cornerUpLeft, QSize(5, 6));
                 QCOMPARE(t.cornerCtRight, QSize(7, 8));
                 QCOMPARE(t.cornerBtMid, QSize(0, 0));
             }},
            {"a rejected corner keeps the earlier one", "format=png\ncorner=1 2 3 4\ncorner=5 6 -7 8\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QCOMPARE(t.cornerUpLeft, QSize(1, 2)); }},
            {"negative margin", "format=png\nmargin=-1 0 0 0\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QCOMPARE(t.innerRect, QRect(0, 0, 300, 200)); }},
            {"margin", "format=png\nmargin=10 20 30 40\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // The margins are left, top, right and bottom: the rectangle starts at (10, 20)
                 // and measures 300 - 10 - 30 = 260 by 200 - 20 - 40 = 140.
                 QCOMPARE(t.innerRect, QRect(10, 20, 260, 140));
                 QVERIFY(t.valid);
             }},
            {"margin closing the window", "format=png\nmargin=150 0 150 0\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QVERIFY(!t.valid); }},
            {"later zorder wins", "format=png\nzorder=3\nzorder=-2\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QCOMPARE(t.zOrder, -2); }},
            {"zorder not a number", "format=png\nzorder=above\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QCOMPARE(t.zOrder, 1); }},
            {"a rejected zorder keeps the earlier one", "format=png\nzorder=4\nzorder=4.5\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QCOMPARE(t.zOrder, 4); }},
            {"comments and lines without a key", "# zorder=7\n; zorder=8\n=zorder=9\nzorder 6\n  format = png  \n",
             png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // Lines starting with # or ;, a line with an empty key and one without an equals
                 // sign are all skipped, so zOrder keeps its default. Blanks around key and value
                 // are trimmed, which is why the last line still sets the format.
                 QCOMPARE(t.zOrder, 1);
                 QCOMPARE(t.format, 1);
             }},
            {"reference size", "format=png\nreference_size=+360\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QCOMPARE(t.referenceSize, 360); }},
            {"integers above a million", "format=png\nreference_size=1000001\ncorner=1000001 0 0 0\nzorder=-1000001\n",
             png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // Each number lies one past the limit of a million, in either direction for
                 // zorder, and is dropped as if its line were absent.
                 QCOMPARE(t.referenceSize, 720);
                 QCOMPARE(t.zOrder, 1);
                 comparePieces(t, kNoPieces);
             }},
            {"a million is still a number", "format=png\ncorner=1000000 0 0 0\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // The limit itself is accepted, even though it is far wider than the drawing; the
                 // middle piece is clamped to 0 again.
                 QCOMPARE(t.cornerUpLeft, QSize(1000000, 0));
                 QCOMPARE(t.cornerUpMid, QSize(0, 0));
             }},
            {"svg background drawing beats the key", "background=fill\n",
             svg300x200() + QList<QPair<QString, QByteArray>>{{"free/t-b.svg", FrameFixture::svg("0 0 10 10")}},
             [](const EditorFrameTemplate &t, const Root &root) {
                 // Format 0 is SVG, the result when no format key is given. The t-b.svg file takes
                 // the place of the fill value, while the image rectangle still comes from t.svg
                 // and not from the 10 by 10 background.
                 QCOMPARE(t.format, 0);
                 QCOMPARE(t.backgroundFile, "file://" + folderOf(root) + "/t-b.svg");
                 QCOMPARE(t.imageRect, QRect(0, 0, 300, 200));
             }},
            {"svg keeps a file: background as written", "background=file:bg.svg\n", svg300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QCOMPARE(t.backgroundFile, QString("file:bg.svg")); }},
            {"svg mask", "",
             svg300x200() + QList<QPair<QString, QByteArray>>{{"free/t-m.svg", FrameFixture::svg("0 0 10 10")}},
             [](const EditorFrameTemplate &t, const Root &root) {
                 QCOMPARE(t.maskFile, folderOf(root) + "/t-m.svg");
                 QCOMPARE(t.pieceFile, folderOf(root) + "/t.svg");
             }},
            {"png file: background resolves", "format=png\nbackground=file:bg.svg\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &root) {
                 // No bg.svg is written for this entry: the path is resolved against the
                 // template's folder without the file having to exist.
                 QCOMPARE(t.backgroundFile, "file://" + folderOf(root) + "/bg.svg");
             }},
            {"png file: background is cleaned", "format=png\nbackground=file:sub/../bg.svg\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &root) {
                 // The sub/.. part is folded away textually, since no folder named sub was written
                 // either.
                 QCOMPARE(t.backgroundFile, "file://" + folderOf(root) + "/bg.svg");
             }},
            {"png file: background cannot leave the folder", "format=png\nbackground=file:../x.svg\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // One step up still lies inside the frames folder, yet it is refused: the limit
                 // is the template's own folder. Only the background is dropped, the template
                 // remains valid.
                 QVERIFY2(t.backgroundFile.isEmpty(), qPrintable(t.backgroundFile));
                 QVERIFY(t.valid);
             }},
            {"png file: background cannot climb far", "format=png\nbackground=file:../../../../etc/x.svg\n",
             png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QVERIFY(t.backgroundFile.isEmpty()); }},
            {"png other background", "format=png\nbackground=fill\n", png300x200(),
             [](const EditorFrameTemplate &t, const Root &) { QCOMPARE(t.backgroundFile, QString("fill")); }},
            {"png mask recorded", "format=png\n",
             png300x200() + QList<QPair<QString, QByteArray>>{{"free/t-m.png", kPng300x200}},
             [](const EditorFrameTemplate &t, const Root &root) {
                 QCOMPARE(t.maskFile, folderOf(root) + "/t-m.png");
             }},
            {"missing drawing", "format=png\n", {},
             [](const EditorFrameTemplate &t, const Root &) {
                 // The template text is fine here; the absent drawing alone makes it invalid.
                 QVERIFY(!t.valid);
                 QVERIFY(t.imageRect.isEmpty());
             }},
            {"view box too wide", "", {{"free/t.svg", FrameFixture::svg("0 0 70000 10")}},
             [](const EditorFrameTemplate &t, const Root &) { QVERIFY(!t.valid); }},
            {"view box too thin", "", {{"free/t.svg", FrameFixture::svg("0 0 100 0.4")}},
             [](const EditorFrameTemplate &t, const Root &) { QVERIFY(!t.valid); }},
            {"view box far away", "", {{"free/t.svg", FrameFixture::svg("-5000000 0 100 100")}},
             [](const EditorFrameTemplate &t, const Root &) { QVERIFY(!t.valid); }},
            {"view box at its widest", "", {{"free/t.svg", FrameFixture::svg("0 0 65536 2")}},
             [](const EditorFrameTemplate &t, const Root &) {
                 // 65536 units is still accepted, against the 70000 refused above.
                 QVERIFY(t.valid);
                 QCOMPARE(t.imageRect, QRect(0, 0, 65536, 2));
             }},
            {"drawing too large to read", "",
             {{"free/t.svg", FrameFixture::svg("0 0 100 100", QString(5 * 1024 * 1024, QLatin1Char(' ')))}},
             [](const EditorFrameTemplate &t, const Root &) { QVERIFY(!t.valid); }},
            {"template too large to read", "format=png\n" + QByteArray(70 * 1024, '#'), png300x200(),
             [](const EditorFrameTemplate &t, const Root &) {
                 // The padding is one long comment line, so nothing but the size can be the reason
                 // for the refusal. Format stays 0 although the first line says png, which shows
                 // that no line was evaluated.
                 QVERIFY(!t.valid);
                 QCOMPARE(t.format, 0);
             }},
        };
        // Entries run in order, and the first one that fails ends the test.
        for (const ParseCase &c : cases) {
            // Declared inside the loop so that drawings of one entry are not there for the next;
            // several entries depend on a file being absent.
            Root root;
            for (const auto &file : c.files)
                root.write(file.first, file.second);
            const QString name = root.write(QStringLiteral("free/t.frt"), c.text);
            const EditorFrameTemplate t = EditorFrameEngine::parseTemplate(name);
            c.check(t, root);
            // A failed check has only returned from its lambda, so the failure must be asked for
            // here. QFAIL then adds the name of the entry.
            if (QTest::currentTestFailed())
                QFAIL(c.name);
        }
    }

    // Template names come from stored maps: only files below the frames folder count.
    void namesOutsideTheFramesFolder()
    {
        Root root;
        const QByteArray text = "format=png\n";
        const QByteArray png = FrameFixture::encoded(FrameFixture::filled(30, 30, Qt::red));
        root.write("free/in.frt", text);
        root.write("free/in.png", png);
        // A complete template with its drawing is placed outside as well, so a refusal can come
        // only from its location and not from a missing file.
        LvTest::writeFile(root.path() + "/res/shapes/out.frt", text);
        LvTest::writeFile(root.path() + "/res/shapes/out.png", png);

        // Control cases: the same template is accepted by its file path and by its :/res/frames
        // name.
        QVERIFY(EditorFrameEngine::parseTemplate(root.frames() + "/free/in.frt").valid);
        QVERIFY(EditorFrameEngine::parseTemplate(":/res/frames/free/in.frt").valid);
        // Covers a direct path, climbing out with .. in both notations, a resource name of another
        // folder, a relative name and a null string.
        for (const QString &name : {root.path() + "/res/shapes/out.frt", root.frames() + "/../shapes/out.frt",
                                    QString(":/res/frames/../shapes/out.frt"), QString(":/res/shapes/out.frt"),
                                    QString("shapes/out.frt"), QString()}) {
            const EditorFrameTemplate t = EditorFrameEngine::parseTemplate(name);
            // The path must be empty too, unlike that of an accepted template, which carries its
            // file name.
            QVERIFY2(!t.valid && t.path.isEmpty(), qPrintable(name));
            QVariantMap data;
            QVERIFY(EditorFrameEngine::instance()->image(name, QRectF(0, 0, 100, 100), true, data).isNull());
            // A refused name still fills in the data. A missing key would read as 0, so the 1
            // proves that the default was written.
            QCOMPARE(data.value("zOrder").toInt(), 1);
            QCOMPARE(data.value("frameRect").toRectF(), QRectF());
        }
    }

    // Rows give the text, how many numbers are wanted and the values expected.
    void integerLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected"); // empty: rejected
        QTest::newRow("four") << "1 2 3 4" << 4 << QList<int>{1, 2, 3, 4};
        QTest::newRow("more than needed") << "1 2 3 4 5" << 4 << QList<int>{1, 2, 3, 4};
        // Reading stops after the wanted count, so what follows is not even checked for being a
        // number.
        QTest::newRow("junk beyond the needed") << "1 2 x" << 2 << QList<int>{1, 2};
        QTest::newRow("too few") << "1 2 3" << 4 << QList<int>{};
        // Exactly one space separates two numbers; a second space, a leading one or a tab makes
        // the list fail.
        QTest::newRow("double space") << "1  2" << 2 << QList<int>{};
        QTest::newRow("leading space") << " 1 2" << 2 << QList<int>{};
        QTest::newRow("tab") << "1\t2" << 2 << QList<int>{};
        QTest::newRow("negative") << "1 -2" << 2 << QList<int>{};
        QTest::newRow("fraction") << "1 2.5" << 2 << QList<int>{};
        QTest::newRow("hexadecimal") << "0x10 2" << 2 << QList<int>{};
        QTest::newRow("zero") << "0 0" << 2 << QList<int>{0, 0};
        // The same limit as for the template keys: 1000000 passes and 1000001 does not.
        QTest::newRow("a million") << "1000000 7" << 2 << QList<int>{1000000, 7};
        QTest::newRow("above a million") << "1000001 7" << 2 << QList<int>{};
        QTest::newRow("beyond int") << "99999999999 7" << 2 << QList<int>{};
        QTest::newRow("empty") << "" << 1 << QList<int>{};
    }
    void integerLists()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        // No row expects -7, as negative numbers are refused, so it marks slots that were not
        // written. Four slots cover the largest count in the rows.
        int values[4] = {-7, -7, -7, -7};
        const bool ok = EditorFrameEngine::parseIntegerList(text, values, count);
        // An empty expected list stands for refusal, so a row can't describe a successful call
        // that yields no values.
        QCOMPARE(ok, !expected.isEmpty());
        // On refusal the output must be untouched, also where the first number was good: for "1
        // -2" both slots still hold -7.
        for (int i = 0; i < count; ++i)
            QCOMPARE(values[i], ok ? expected.at(i) : -7);
    }
};

LV_TEST_CLASS(TstFrameTemplate)
#include "tst_frametemplate.moc"
