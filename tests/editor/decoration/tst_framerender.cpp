/*
 * Asks EditorFrameEngine for frames and compares image and geometry with values worked out by
 * hand, first for small templates written into a Root and then for those in the resource bundle.
 * Most tests go through frameOf(), which calls the shared engine instance and keeps the returned
 * image together with the map the engine fills in. The tiling rules and the parsing of templates
 * are also called directly, without drawing. The last test follows a bundled template through the
 * registry onto an image item and into its rendered picture.
 */
#include "LvTest.h"

#include "CategoryInfo.h"
#include "EditorDecorationRegistry.h"
#include "EditorFrameEngine.h"
#include "EditorImageItem.h"
#include "FrameFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

namespace {

using FrameFixture::raw;
using FrameFixture::Root;

// Eight different opaque colours, so a single pixel tells which part of the drawing it came from.
// The two side edges share one colour.
const QRgb kUpLeft = qRgb(255, 0, 0);
const QRgb kUpRight = qRgb(0, 255, 0);
const QRgb kBtLeft = qRgb(0, 0, 255);
const QRgb kBtRight = qRgb(255, 255, 0);
const QRgb kTop = qRgb(0, 255, 255);
const QRgb kTopMark = qRgb(255, 0, 255);
const QRgb kBottom = qRgb(128, 0, 0);
const QRgb kSide = qRgb(0, 128, 0);

// A 90 x 90 drawing cut in corners of 30: four coloured corners, a top edge whose
// first column is marked, a bottom edge and side edges, and a transparent window.
QImage ninePartDrawing()
{
    QImage image(90, 90, QImage::Format_ARGB32);
    // The middle square from 30 to 59 in both directions is never painted, so it stays transparent
    // and serves as the window.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, 30, 30, QColor(kUpLeft));
    p.fillRect(60, 0, 30, 30, QColor(kUpRight));
    p.fillRect(0, 60, 30, 30, QColor(kBtLeft));
    p.fillRect(60, 60, 30, 30, QColor(kBtRight));
    p.fillRect(30, 0, 30, 30, QColor(kTop));
    // Painted after the top edge, as it covers its first column. A tiled edge repeats this line at
    // the start of each copy, which tells tiling from stretching.
    p.fillRect(30, 0, 1, 30, QColor(kTopMark));
    p.fillRect(30, 60, 30, 30, QColor(kBottom));
    p.fillRect(0, 30, 30, 30, QColor(kSide));
    p.fillRect(60, 30, 30, 30, QColor(kSide));
    return image;
}

struct Geometry {
    QImage image;
    QVariantMap data;
};

// The engine writes the geometry into g.data whether or not it draws, so a null image can still
// come with useful data.
Geometry frameOf(const QString &name, const QRectF &target, bool render = true)
{
    Geometry g;
    g.image = EditorFrameEngine::instance()->image(name, target, render, g.data);
    return g;
}

// A key that is not in the map reads as an empty rectangle at 0, 0.
QRectF rectOf(const Geometry &g, const char *key)
{
    return g.data.value(QLatin1String(key)).toRectF();
}

class TstFrameRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layouts()
    {
        Root root;
        const QString nine = root.write("free/nine.frt", "reference_size=720\ncorner=100 100 100 100\nzorder=0\n");
        root.write("free/nine.svg", FrameFixture::svg("0 0 720 720", "<rect width='720' height='720' fill='red'/>"));
        const QString stretch = root.write("free/stretch.frt", "type=stretch\nmargin=20 10 20 10\n");
        root.write("free/stretch.svg", FrameFixture::svg("0 0 200 100"));
        const QString crop = root.write("free/crop.frt", "type=crop\nbackground=fill\n");
        root.write("free/crop.svg", FrameFixture::svg("0 0 100 50"));

        // Nine parts: the scaled window lands on the target, the frame grows with it.
        Geometry g = frameOf(nine, QRectF(0, 0, 720, 480));
        // The shorter side sets the scale, 480 / 720, and the corners of 100 shrink to about 67
        // pixels. With no margin given, the frame is exactly the target.
        QCOMPARE(rectOf(g, "frameRect"), QRectF(0, 0, 720, 480));
        QCOMPARE(rectOf(g, "cropRect"), QRectF(0, 0, 0, 0));
        QCOMPARE(g.image.size(), QSize(720, 480));
        QCOMPARE(g.data.value("zOrder").toInt(), 0);
        QVERIFY(g.data.value("backgroundFile").toString().isEmpty());
        // A nine-part frame draws its edges and keeps its window clear.
        QCOMPARE(qAlpha(raw(g.image, 5, 5)), 255);
        QCOMPARE(qAlpha(raw(g.image, 360, 5)), 255);
        QCOMPARE(qAlpha(raw(g.image, 360, 240)), 0);

        // Stretch: twice the window across, three times down.
        g = frameOf(stretch, QRectF(0, 0, 320, 240));
        // The margins leave a window of 160 x 80 in the 200 x 100 drawing. 320 / 160 is 2 and 240
        // / 80 is 3, so the margins grow to 40 and 30 and the frame starts at -40, -30.
        QCOMPARE(rectOf(g, "frameRect"), QRectF(-40, -30, 400, 300));
        QCOMPARE(rectOf(g, "cropRect"), QRectF(0, 0, 0, 0));
        QCOMPARE(g.image.size(), QSize(400, 300));
        QCOMPARE(g.data.value("zOrder").toInt(), 1);

        // Crop: the window fitted inside and centred; the photo is cut to it.
        g = frameOf(crop, QRectF(0, 0, 300, 300));
        // The 100 x 50 drawing fits into 300 x 300 at scale 3, the smaller of 3 and 6. That gives
        // 300 x 150, and half of the 150 left over puts it at y 75. Without a margin, window and
        // frame are the same rectangle.
        QCOMPARE(rectOf(g, "frameRect"), QRectF(0, 75, 300, 150));
        QCOMPARE(rectOf(g, "cropRect"), QRectF(0, 75, 300, 150));
        QCOMPARE(g.image.size(), QSize(300, 150));
        QCOMPARE(g.data.value("backgroundFile").toString(), QString("fill"));
        QVERIFY(EditorFrameEngine::instance()->isBackgroundEnabled(crop));
        QVERIFY(!EditorFrameEngine::instance()->isBackgroundEnabled(stretch));

        // Without rendering the geometry is the same and no image is made.
        for (const QString &name : {nine, stretch, crop}) {
            // The target is off the origin and has sides that do not divide evenly, so a step that
            // rounds only while drawing would show up as a difference between the two maps.
            const Geometry with = frameOf(name, QRectF(10, 20, 333, 222));
            const Geometry without = frameOf(name, QRectF(10, 20, 333, 222), false);
            QVERIFY(!with.image.isNull());
            QVERIFY(without.image.isNull());
            QCOMPARE(without.data, with.data);
        }

        // A target without width: nothing, and zero geometry.
        for (const QRectF &empty : {QRectF(0, 0, 0, 100), QRectF(0, 0, 100, -1), QRectF(0, 0, qQNaN(), 5)}) {
            g = frameOf(nine, empty);
            QVERIFY(g.image.isNull());
            QCOMPARE(rectOf(g, "frameRect"), QRectF(0, 0, 0, 0));
            QCOMPARE(rectOf(g, "cropRect"), QRectF(0, 0, 0, 0));
            QCOMPARE(g.data.value("zOrder").toInt(), 0);
            QVERIFY(g.data.value("backgroundFile").toString().isNull());
        }

        // An unknown template: no image, the unknown-frame data.
        g = frameOf(root.frames() + "/free/missing.frt", QRectF(0, 0, 100, 100));
        // These are the same data the generator hands out for an empty name: zOrder 1 and an empty
        // rectangle.
        QVERIFY(g.image.isNull());
        QCOMPARE(g.data.value("zOrder").toInt(), 1);
        QCOMPARE(rectOf(g, "frameRect"), QRectF());
    }

    void edgeTemplates()
    {
        Root root;
        // A 100 x 100 drawing: top strip red, bottom strip blue, side strips green.
        const QString body = "<rect width='100' height='10' fill='#ff0000'/><rect y='90' width='100' height='10' "
                             "fill='#0000ff'/><rect y='10' width='10' height='80' fill='#00ff00'/>"
                             "<rect x='90' y='10' width='10' height='80' fill='#00ff00'/>";
        root.write("free/h.svg", FrameFixture::svg("0 0 100 100", body));
        root.write("free/v.svg", FrameFixture::svg("0 0 100 100", body));
        // Each pair gives the width and height of a strip in the drawing: here the full 100 across
        // and 10 down, at the top and at the bottom.
        const QString h = root.write("free/h.frt", "type=edge\ncorner_upmid=100 10\ncorner_btmid=100 10\n");
        const QString v = root.write("free/v.frt", "type=edge\ncorner_ctleft=10 100\ncorner_ctright=10 100\n");

        // Horizontal: scaled by the width; the strips at the top and the bottom.
        Geometry g = frameOf(h, QRectF(5, 6, 200, 300.7));
        QCOMPARE(rectOf(g, "frameRect"), QRectF(5, 6, 200, 300.7));
        // The image has whole pixels and drops the fraction of 300.7, while frameRect keeps it.
        QCOMPARE(g.image.size(), QSize(200, 300));
        // At scale 200 / 100 each strip is 20 pixels high, so rows 0 to 19 are red and rows 280 to
        // 299 blue. The clear pixel at 5, 150 shows that the green side strips are left out.
        QCOMPARE(raw(g.image, 100, 5), qRgb(255, 0, 0));
        QCOMPARE(raw(g.image, 100, 295), qRgb(0, 0, 255));
        QCOMPARE(qAlpha(raw(g.image, 5, 150)), 0);
        QCOMPARE(qAlpha(raw(g.image, 100, 150)), 0);

        // Vertical: scaled by the height; the strips at the left and the right.
        g = frameOf(v, QRectF(0, 0, 300, 200));
        QCOMPARE(rectOf(g, "frameRect"), QRectF(0, 0, 300, 200));
        QCOMPARE(g.image.size(), QSize(300, 200));
        // The scale is again 2, now from the height, so the strips cover columns 0 to 19 and 280
        // to 299. The clear pixel at 150, 5 shows that the top strip is not drawn.
        QCOMPARE(raw(g.image, 5, 100), qRgb(0, 255, 0));
        QCOMPARE(raw(g.image, 295, 100), qRgb(0, 255, 0));
        QCOMPARE(qAlpha(raw(g.image, 150, 5)), 0);
    }

    // Corners keep their place and size; the top edge is tiled in copies of 30.
    void ninePartPixels()
    {
        Root root;
        root.write("free/p.png", FrameFixture::encoded(ninePartDrawing()));
        const QString name = root.write("free/p.frt", "format=png\nreference_size=90\ncorner=30 30 30 30\n");
        // The shorter side equals the reference size of 90, so the scale is 1 and each source
        // pixel can be compared exactly. Between the corners 150 - 60 = 90 pixels remain, room for
        // three whole copies of the top edge.
        const Geometry g = frameOf(name, QRectF(0, 0, 150, 90));
        QCOMPARE(rectOf(g, "frameRect"), QRectF(0, 0, 150, 90));
        QCOMPARE(g.image.size(), QSize(150, 90));
        const QImage &im = g.image;
        for (int x = 0; x < 150; ++x) {
            const QRgb top = raw(im, x, 10);
            // The corners are tested first. What is left runs from 30 to 119, where the marked
            // column must return at 30, 60 and 90, the start of each copy.
            const QRgb expected = x < 30                                           ? kUpLeft
                                  : x >= 120                                       ? kUpRight
                                  : (x == 30 || x == 60 || x == 90)                ? kTopMark
                                                                                   : kTop;
            QVERIFY2(top == expected, qPrintable(QString("x %1: %2").arg(x).arg(FrameFixture::describe(top))));
            const QRgb bottom = raw(im, x, 80);
            QCOMPARE(bottom, x < 30 ? kBtLeft : x >= 120 ? kBtRight : kBottom);
        }
        QCOMPARE(raw(im, 10, 45), kSide);
        QCOMPARE(raw(im, 140, 45), kSide);
        QCOMPARE(qAlpha(raw(im, 75, 45)), 0);
    }

    void tilingRules_data()
    {
        using Copies = QList<QList<double>>; // position, length, source length
        // p is the length of the edge in the drawing and e is how much longer the space to fill
        // is, so the space is p + e: 30 and 70 make 100.
        QTest::addColumn<int>("resize");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("e");
        QTest::addColumn<Copies>("expected");
        // Three whole copies cover 90 of the 100. The last one is cut to 10 in both target and
        // source, so it is not squeezed.
        QTest::newRow("tiles, cut at the end") << 0 << 30.0 << 70.0
                                               << Copies{{0, 30, 30}, {30, 30, 30}, {60, 30, 30}, {90, 10, 10}};
        QTest::newRow("tiles, exact") << 0 << 30.0 << 60.0 << Copies{{0, 30, 30}, {30, 30, 30}, {60, 30, 30}};
        // The space is 20, less than one tile, and the rule still gives one copy at its full
        // length of 30. Only a space of zero, in the next row, gives none.
        QTest::newRow("tiles, shorter span") << 0 << 30.0 << -10.0 << Copies{{0, 30, 30}};
        QTest::newRow("tiles, no span") << 0 << 30.0 << -30.0 << Copies{};
        // 100 holds three whole tiles, and these are stretched to 33.3 each to fill it. By the
        // same count a space of 20 holds none, so the row after this one expects an empty list.
        QTest::newRow("stretched tiles") << 1 << 30.0 << 70.0
                                         << Copies{{0, 100 / 3.0, 30}, {100 / 3.0, 100 / 3.0, 30},
                                                   {200 / 3.0, 100 / 3.0, 30}};
        QTest::newRow("stretched tiles, shorter span") << 1 << 30.0 << -10.0 << Copies{};
        // Three tiles keep their length of 30, and the 10 left over is shared among four gaps of
        // 2.5: before, between and after them. So they start at 2.5, 35 and 67.5.
        QTest::newRow("justified tiles") << 2 << 30.0 << 70.0
                                         << Copies{{2.5, 30, 30}, {35, 30, 30}, {67.5, 30, 30}};
        QTest::newRow("stretch") << 3 << 30.0 << 70.0 << Copies{{0, 100, 30}};
        // A number without a rule of its own behaves like 0: the space of 40 takes one whole copy
        // and a cut one of 10.
        QTest::newRow("unknown rule tiles") << 9 << 30.0 << 10.0 << Copies{{0, 30, 30}, {30, 10, 10}};
    }
    void tilingRules()
    {
        using Copies = QList<QList<double>>;
        QFETCH(int, resize);
        QFETCH(double, p);
        QFETCH(double, e);
        QFETCH(Copies, expected);
        const QVector<EditorFrameEngine::EdgeCopy> copies = EditorFrameEngine::edgeCopies(resize, 0, p, e);
        // Must come before the loop, which uses the index of one list on the other.
        QCOMPARE(copies.size(), expected.size());
        for (int i = 0; i < copies.size(); ++i) {
            // qFuzzyCompare works relative to the size of its values and is of no use next to
            // zero. Positions can be 0, so 1 is added to both sides; the expected lengths are
            // never 0 and are compared as they are.
            QVERIFY(qFuzzyCompare(1 + copies[i].position, 1 + expected[i][0]));
            QVERIFY(qFuzzyCompare(copies[i].length, expected[i][1]));
            QVERIFY(qFuzzyCompare(copies[i].sourceLength, expected[i][2]));
        }
    }

    // Outside sizes never make images above the cap; the geometry still comes back.
    void boundedImages()
    {
        Root root;
        const QString stretch = root.write("free/s.frt", "type=stretch\nmargin=0 0 0 0\n");
        root.write("free/s.svg", FrameFixture::svg("0 0 100 100"));
        const QString nine = root.write("free/n.frt", "reference_size=1\ncorner=10 10 10 10\n");
        root.write("free/n.svg", FrameFixture::svg("0 0 100 100"));
        Geometry g = frameOf(stretch, QRectF(0, 0, 20000, 20000));
        QVERIFY(g.image.isNull());
        QCOMPARE(rectOf(g, "frameRect"), QRectF(0, 0, 20000, 20000));
        // Sides of 1e12 do not fit into an int, so such a size has to be turned down while it is
        // still a floating point number.
        g = frameOf(nine, QRectF(0, 0, 1e12, 1e12));
        QVERIFY(g.image.isNull());
        // The target itself is of ordinary size. What is too large is the scaled drawing: 2000 / 1
        // times its 100 units would be 200000 pixels on each side.
        g = frameOf(nine, QRectF(0, 0, 3000, 2000));
        QVERIFY(g.image.isNull()); // the drawing at 2000 times its size
        QVERIFY(rectOf(g, "frameRect").isValid());
        // Used as it stands, a reference size of 0 would mean a division by zero in the scale, yet
        // the frame has to come out finite and equal to the target.
        const QString zero = root.write("free/z.frt", "reference_size=0\ncorner=10 10 10 10\n");
        root.write("free/z.svg", FrameFixture::svg("0 0 720 720"));
        g = frameOf(zero, QRectF(0, 0, 720, 480));
        QCOMPARE(rectOf(g, "frameRect"), QRectF(0, 0, 720, 480)); // as with 720
    }

    void changedTemplatesAreReadAgain()
    {
        Root root;
        root.write("free/m.svg", FrameFixture::svg("0 0 100 100"));
        const QString name = root.write("free/m.frt", "zorder=1\n");
        QCOMPARE(frameOf(name, QRectF(0, 0, 50, 50)).data.value("zOrder").toInt(), 1);
        // The new text is as long as the old one, so the size of the file does not give the change
        // away.
        root.write("free/m.frt", "zorder=5\n");
        QFile file(name);
        // setFileTime needs an open file. ReadWrite leaves the contents in place, where WriteOnly
        // alone would empty the file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Two writes in quick succession can carry the same time, so it is moved by hand. It moves
        // into the past, so a template must be read again when its time differs, not only when it
        // is newer.
        QVERIFY(file.setFileTime(QFileInfo(name).lastModified().addSecs(-100), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(frameOf(name, QRectF(0, 0, 50, 50)).data.value("zOrder").toInt(), 5);
    }

    // Eight threads asking for four templates, parsed for the first time while they
    // ask, get what one thread gets.
    void manyThreadsAgree()
    {
        Root root;
        const QList<QPair<QString, QByteArray>> files{
            {"a.png", FrameFixture::encoded(ninePartDrawing())},
            {"a.frt", "format=png\nreference_size=90\ncorner=30 30 30 30\nresize=stile\n"},
            {"b.svg", FrameFixture::svg("0 0 120 80", "<circle cx='60' cy='40' r='30' fill='blue'/>")},
            {"b.frt", "type=stretch\nmargin=10 10 10 10\n"},
            {"c.svg", FrameFixture::svg("0 0 100 50", "<rect width='100' height='10' fill='red'/>")},
            {"c.frt", "type=crop\nmargin=5 5 5 5\n"},
            {"d.svg", FrameFixture::svg("0 0 100 100", "<rect width='100' height='10' fill='red'/>")},
            {"d.frt", "type=edge\ncorner_upmid=100 10\n"},
        };
        QStringList alone, shared;
        for (const auto &f : files) {
            // The same contents go into two folders. One thread draws the copies in "free" for
            // reference, so those in "pro" have not been asked for when the threads start on them.
            const QString a = root.write("free/" + f.first, f.second);
            const QString b = root.write("pro/" + f.first, f.second);
            if (f.first.endsWith(".frt")) {
                alone << a;
                shared << b;
            }
        }
        const QRectF target(-150, -100, 300, 200);
        QList<Geometry> expected;
        for (const QString &name : alone)
            expected << frameOf(name, target);

        // The threads only count, and the result is checked after they have ended: a QVERIFY
        // inside the lambda would return from the lambda and not from the test.
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 3; ++round) {
                    for (int i = 0; i < shared.size(); ++i) {
                        // Each thread starts at another template: thread 0 with a, thread 1 with
                        // b, and thread 5 again with b, as (0 + 5) % 4 is 1. Eight threads over
                        // four templates put two on each at the start, so first readings can meet.
                        const int k = (i + t) % shared.size();
                        const Geometry g = frameOf(shared.at(k), target);
                        if (g.image != expected.at(k).image || g.data != expected.at(k).data)
                            ++mismatches;
                    }
                }
            });
        }
        // The threads use local variables by reference, so all of them have to be joined before
        // the test may return or read the count.
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(mismatches.load(), 0);
        // Two null images compare as equal, so without this check the threads could agree on
        // nothing at all.
        for (const Geometry &g : expected)
            QVERIFY(!g.image.isNull());
    }

    // Every template of the bundle reads, draws and has a swatch; the set covers the
    // four layouts, the four edge rules and both drawing formats, and each template
    // outside the test folder belongs to a category of the frame list.
    void bundledSet()
    {
        // The paths under ":/res/frames" can only be found once the bundle is loaded, so this
        // comes before the categories and the folders are read.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QStringList prefixes;
        for (const CategoryInfo &c : CategoryInfo::load(QStringLiteral(":/res/frames")))
            prefixes << c.prefixes;
        QSet<int> types, rules, formats;
        bool background = false, mask = false, fill = false, fileBackground = false, under = false;
        int count = 0;
        for (const char *folder : {"free", "pro", "test"}) {
            const QDir dir(QStringLiteral(":/res/frames/") + QLatin1String(folder));
            for (const QString &file : dir.entryList({"*.frt"}, QDir::Files)) {
                const QString name = dir.filePath(file);
                const EditorFrameTemplate t = EditorFrameEngine::parseTemplate(name);
                QVERIFY2(t.valid, qPrintable(name));
                // Cuts off the four characters of ".frt", so "classic-01.frt" leads to
                // "classic-01-t.png".
                const QString swatch = name.left(name.size() - 4) + "-t.png";
                QVERIFY2(!QImage(swatch).isNull(), qPrintable(swatch));
                // One wide and one tall target, both centred on the origin, so a template has to
                // draw with either side as the shorter one.
                for (const QRectF &target : {QRectF(-300, -200, 600, 400), QRectF(-100, -250, 200, 500)}) {
                    const Geometry g = frameOf(name, target);
                    QVERIFY2(!g.image.isNull(), qPrintable(name));
                }
                // The prefix is the part before the first dash, "classic" for "classic-01.frt". A
                // template whose prefix no category names would fail here.
                if (QLatin1String(folder) != QLatin1String("test"))
                    QVERIFY2(prefixes.contains(file.section('-', 0, 0)), qPrintable(name));
                types << t.type;
                formats << t.format;
                // The edge rule is collected from nine-part templates only, so a value that
                // another layout carries does not count as a rule covered.
                if (t.type == EditorFrameTemplate::NinePart)
                    rules << t.resize;
                fill = fill || t.backgroundFile == QLatin1String("fill");
                background = background || t.backgroundFile.endsWith(QLatin1String("-b.svg"));
                fileBackground = fileBackground || (t.format == EditorFrameTemplate::Png
                                                    && t.backgroundFile.startsWith(QLatin1String("file://")));
                mask = mask || t.maskFile.endsWith(QLatin1String("-m.svg"));
                under = under || t.zOrder < 1;
                ++count;
            }
        }
        QVERIFY(count >= 8);
        // Sets ignore order and repeats, and they are compared whole: a missing value fails, and
        // so does one outside the list.
        QCOMPARE(types, QSet<int>({0, 1, 2, 3}));
        QCOMPARE(rules, QSet<int>({0, 1, 2, 3}));
        QCOMPARE(formats, QSet<int>({0, 1}));
        QVERIFY(background && mask && fill && fileBackground && under);
    }

    // The engine the editor library registers draws bundled templates on the item.
    void bundledTemplateOnTheItem()
    {
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        // The item code reaches its engine through the registry, so the checks below say something
        // about this engine only if both are the same object.
        QCOMPARE(EditorDecorationRegistry::frameEngine(), EditorFrameEngine::instance());
        const QString name = QStringLiteral(":/res/frames/free/classic-01.frt");
        QVERIFY(EditorFrameEngine::parseTemplate(name).valid);
        EditorImageItem item;
        QImage photo(600, 400, QImage::Format_ARGB32_Premultiplied);
        photo.fill(QColor(20, 200, 20));
        item.setImage(photo);
        const QVariantMap frame{{"file", name}};
        item.restoreDecoration(QVariantMap{{"mode", "frame"}, {"frame", frame}}, true);
        QCOMPARE(item.frameFile(), name);
        // Read straight after the call with no waiting, so the frame has to be finished when
        // restoreDecoration() returns.
        QVERIFY(!item.frameImage().isNull());
        QVERIFY(item.frameRect().isValid());
        QImage render = item.renderImage();
        QVERIFY(!render.isNull());
        // Somewhere the frame's own colours show instead of the photo's green.
        int framePixels = 0;
        // Looking at every fourth pixel in both directions takes one in sixteen, which is enough
        // for an area as large as a frame and keeps the loop short.
        for (int y = 0; y < render.height(); y += 4)
            for (int x = 0; x < render.width(); x += 4) {
                const QRgb c = render.pixel(x, y);
                // Transparent pixels are left out, as they are neither photo nor frame. More than
                // 100 hits are asked for below, so a few blended pixels at an edge do not pass for
                // a frame.
                if (qAlpha(c) > 0 && !(qRed(c) == 20 && qGreen(c) == 200 && qBlue(c) == 20))
                    ++framePixels;
            }
        QVERIFY2(framePixels > 100, qPrintable(QString::number(framePixels)));

        // A stored name outside the frames folder stays stored but draws nothing.
        const QVariantMap outside{{"file", ":/res/frames/../themes/x.frt"}};
        item.restoreDecoration(QVariantMap{{"mode", "frame"}, {"frame", outside}}, true);
        QCOMPARE(item.frameFile(), QString(":/res/frames/../themes/x.frt"));
        QVERIFY(item.frameImage().isNull());
    }
};

} // namespace

LV_TEST_CLASS(TstFrameRender)
#include "tst_framerender.moc"
