// Vector figures: what the reader makes of figure files (elements, numbers, path
// data, arcs, rejected data), compound figures and their gap, fitting into
// rectangles, the text form, and which files are read at all.
#include "LvTest.h"

#include "CoResource.h"
#include "EditorObjectShapeVector.h"

#include <QUrl>

#include <cmath>

namespace {

// The 100 x 100 of the root element never turns up in an expected value. Sizes come from the box
// of the outline itself: the ring below reports 80 x 80.
QByteArray shapeSvg(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">\n" + body
        + "\n</svg>\n";
}

// A fit that divides by a box side of 0 gives infinite or NaN coordinates, which this catches. An
// empty path passes, so callers check elements as well.
bool shapeFinitePath(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!std::isfinite(path.elementAt(i).x) || !std::isfinite(path.elementAt(i).y))
            return false;
    }
    return true;
}

// Each of the four numbers may differ by less than the tolerance. A NaN on either side fails,
// since every comparison with NaN is false.
bool shapeNearRect(const QRectF &a, const QRectF &b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance
        && std::abs(a.width() - b.width()) < tolerance && std::abs(a.height() - b.height()) < tolerance;
}

// The encoding turns every character but letters, digits and "-._~" into percent escapes, "/" into
// %2F for one. The result is plain ASCII, so reading it as Latin-1 loses nothing.
QString shapeEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The boxes of the closed pieces of a fitted compound, left of and right of x.
QPair<QRectF, QRectF> shapePieceBoxes(const QPainterPath &path, double x)
{
    // Both start as null rectangles, and uniting with a null one yields the other operand, so the
    // first box is taken as it is and does not get stretched to the origin.
    QRectF left, right;
    for (const QPolygonF &polygon : path.toSubpathPolygons()) {
        // The centre decides, so a piece is never split between the two sides; a centre exactly on
        // x counts as right.
        const QRectF box = polygon.boundingRect();
        (box.center().x() < x ? left : right) |= box;
    }
    return { left, right };
}

} // namespace

// The expected outlines travel through a test data column, which stores its values as a QVariant
// and so needs the type declared to the meta-type system.
Q_DECLARE_METATYPE(QPainterPath)

class TstShapeVector : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;

    // A figure file under the resource root's "res/fig" folder; its path.
    QString figure(const QString &name, const QByteArray &bytes)
    {
        // The name may hold a subfolder, as in "pair/left.svg". Writing the same name again
        // replaces the file, which the data rows rely on. A failed write gives a null path, so the
        // test then fails on its own checks.
        const QString path = mRoot + QStringLiteral("/res/fig/") + name;
        return LvTest::writeFile(path, bytes) ? path : QString();
    }

    // A new object for each call keeps a transform or figure of an earlier row out of the result.
    // The outline is returned in the file's own coordinates, not fitted into a rectangle.
    QPainterPath outlineOf(const QByteArray &body)
    {
        EditorObjectShapeVector vector;
        vector.setFilePath(figure(QStringLiteral("outline.svg"), shapeSvg(body)));
        return vector.currentPath();
    }

private Q_SLOTS:
    void initTestCase() { mRoot = LvTest::newTempDir(mHolder); }
    // Set before each test and data row and cleared after it, even after a failed one, so no other
    // test class inherits this root. The root decides which compound pieces and restored paths may
    // be read.
    void init() { CoResource::setResourcePath(mRoot); }
    void cleanup() { CoResource::setResourcePath(QString()); }

    void readsElements_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QPainterPath>("expected");
        QPainterPath p;

        p = {};
        // The box runs from centre minus radius: 10 - 5 = 5, with sides of 2 x 5 = 10.
        p.addEllipse(QRectF(5, 5, 10, 10));
        QTest::newRow("circle") << QByteArray("<circle cx=\"10\" cy=\"10\" r=\"5\"/>") << p;
        QTest::newRow("unit suffix, other attributes") << QByteArray("<circle fill=\"red\" cx=\"10px\" cy=\"10\" r=\"5\" />") << p;
        // The literal is split after \xa0 because a hex escape takes in every hex digit that
        // follows: joined up, the "c" of "cx" would become part of it. The two bytes are the UTF-8
        // form of a non-breaking space.
        QTest::newRow("non-breaking space after the name") << QByteArray("<circle\xc2\xa0" "cx=\"10\" cy=\"10\" r=\"5\"/>") << p;
        p = {};
        // Here cx counts as 0, so the box starts at 0 - 5 = -5. The next two rows share this
        // result: a number after a blank is not read, and "CX" is not taken for "cx".
        p.addEllipse(QRectF(-5, 5, 10, 10));
        QTest::newRow("blank before a number") << QByteArray("<circle cx=\" 10\" cy=\"10\" r=\"5\"/>") << p;
        QTest::newRow("keys are case-sensitive") << QByteArray("<circle CX=\"10\" cy=\"10\" r=\"5\"/>") << p;
        p = {};
        // x runs from 10 - 10 = 0 over 20, y from 10 - 4 = 6 over 8. The row also shows that
        // element names match in any case, unlike the attribute keys above.
        p.addEllipse(QRectF(0, 6, 20, 8));
        QTest::newRow("ellipse") << QByteArray("<ELLIPSE cx=\"10\" cy=\"10\" rx=\"10\" ry=\"4\"/>") << p;
        p = {};
        // The missing ry takes the value of rx, 8, and is then cut to half the height, 10 / 2 = 5.
        // The horizontal radius stays at 8, below half the width.
        p.addRoundedRect(QRectF(0, 0, 20, 10), 8, 5, Qt::AbsoluteSize);
        QTest::newRow("rect, only rx") << QByteArray("<rect width=\"20\" height=\"10\" rx=\"8\"/>") << p;
        p = {};
        p.addRoundedRect(QRectF(0, 0, 20, 10), 3, 3, Qt::AbsoluteSize);
        QTest::newRow("rect, only ry") << QByteArray("<rect width=\"20\" height=\"10\" ry=\"3\"/>") << p;
        p = {};
        p.addRect(QRectF(1, 2, 20, 10));
        QTest::newRow("rect, square corners") << QByteArray("<rect x=\"1\" y=\"2\" width=\"20\" height=\"10\"/>") << p;
        p = {};
        // The third number has no partner and is dropped, leaving two vertices. Closing adds a
        // line back to (0, 0), so the path has three elements.
        p.addPolygon(QPolygonF(QVector<QPointF>{ QPointF(0, 0), QPointF(10, 0) }));
        p.closeSubpath();
        QTest::newRow("polygon, odd number dropped") << QByteArray("<polygon points=\"0,0 10,0 10\"/>") << p;
        QTest::newRow("polygon, one vertex") << QByteArray("<polygon points=\"5 5\"/>") << QPainterPath();

        p = {};
        p.moveTo(0, 0);
        p.lineTo(10, 0);
        p.lineTo(10, 10);
        p.closeSubpath();
        QTest::newRow("closed triangle") << QByteArray("<path d=\"M0 0 L10 0 10 10 z\"/>") << p;
        // The first pair is taken from the origin, the later ones from the current point: (10,
        // 10), then + (10, 0) = (20, 10), then + (0, 10) = (20, 20).
        p = {};
        p.moveTo(10, 10);
        p.lineTo(20, 10);
        p.lineTo(20, 20);
        QTest::newRow("moveto pairs as relative lineto") << QByteArray("<path d=\"m10 10 10 0 0 10\"/>") << p;
        // A minus sign or a second decimal point starts a new number: "10-5" is 10 and -5, "1.5.5"
        // is 1.5 and 0.5. The last pair repeats the L command.
        p = {};
        p.moveTo(10, -5);
        p.lineTo(1.5, 0.5);
        p.lineTo(1, 1);
        QTest::newRow("numbers without separators") << QByteArray("<path d=\"M10-5L1.5.5 1,1\"/>") << p;
        p = {};
        p.moveTo(0, 0);
        p.lineTo(10, 0);
        p.lineTo(10, 7);
        p.lineTo(4, 7);
        p.lineTo(4, 2);
        QTest::newRow("H V h v") << QByteArray("<path d=\"M0 0H10V7h-6v-5\"/>") << p;
        // S takes its first control point by reflection only after a cubic command. After Q it is
        // the current point (10, 10), hence the first pair of the cubicTo.
        p = {};
        p.moveTo(0, 0);
        p.quadTo(10, 0, 10, 10);
        p.cubicTo(10, 10, 20, 20, 20, 0);
        QTest::newRow("S after Q starts at the point") << QByteArray("<path d=\"M0 0 Q10 0 10 10 S20 20 20 0\"/>") << p;
        // The last control point (10, 10) is reflected about the end (10, 0) to give (10, -10).
        // The pairs of the small s are relative to (10, 0), so they become (20, -10) and (20, 0).
        p = {};
        p.moveTo(0, 0);
        p.cubicTo(0, 10, 10, 10, 10, 0);
        p.cubicTo(10, -10, 20, -10, 20, 0);
        QTest::newRow("S after C reflects") << QByteArray("<path d=\"M0 0 C0 10 10 10 10 0 s10 -10 10 0\"/>") << p;
        p = {};
        p.moveTo(0, 0);
        p.quadTo(5, 10, 10, 0);
        p.quadTo(15, -10, 20, 0);
        p.quadTo(20, 0, 30, 0);
        QTest::newRow("T reflects after Q, not after L")
            << QByteArray("<path d=\"M0 0 Q5 10 10 0 T20 0 M0 0 L20 0 T30 0\"/>") << [] {
                   QPainterPath q;
                   q.moveTo(0, 0);
                   q.quadTo(5, 10, 10, 0);
                   // The control point (5, 10) reflected about (10, 0) is 2 x 10 - 5 = 15 and 0 -
                   // 10 = -10.
                   q.quadTo(15, -10, 20, 0);
                   q.moveTo(0, 0);
                   q.lineTo(20, 0);
                   // After L there is no control point to reflect, so T uses the current point
                   // (20, 0) and the curve is drawn as a straight run to (30, 0).
                   q.quadTo(20, 0, 30, 0);
                   return q;
               }();
        p = {};
        p.addEllipse(QRectF(0, 0, 4, 4));
        // The valid start "M0 0 L5 5" must go as well, not just the part from X on. The circle
        // shows that a rejected path does not stop the elements after it.
        QTest::newRow("data after a non-command is rejected whole")
            << QByteArray("<path d=\"M0 0 L5 5 X 1 2\"/><circle cx=\"2\" cy=\"2\" r=\"2\"/>") << p;
        QTest::newRow("blank data") << QByteArray("<path d=\"   \"/>") << QPainterPath();
        // Two elements remain, the move and the line. An added curve of no length would leave the
        // picture as it is but break the element count.
        p = {};
        p.moveTo(5, 5);
        p.lineTo(10, 5);
        QTest::newRow("arc to its own start adds nothing") << QByteArray("<path d=\"M5 5 L10 5 A5 5 0 0 1 10 5\"/>") << p;
        p = {};
        p.moveTo(0, 0);
        p.lineTo(10, 0);
        QTest::newRow("arc with a zero radius is a line") << QByteArray("<path d=\"M0 0 A0 5 0 0 1 10 0\"/>") << p;

        p = {};
        p.addEllipse(QRectF(0, 0, 4, 4));
        p.addEllipse(QRectF(10, 0, 4, 4));
        QTest::newRow("tags without a gap") << QByteArray("<circle cx=\"2\" cy=\"2\" r=\"2\"/><circle cx=\"12\" cy=\"2\" r=\"2\"/>") << p;
        p = {};
        p.addEllipse(QRectF(0, 0, 4, 4));
        // The length is given because a QByteArray made from a bare literal ends at the first zero
        // byte, and the second circle would never reach the reader. It is 29 bytes, the zero and
        // 30 bytes: 60.
        QTest::newRow("nothing after a zero byte")
            << QByteArray("<circle cx=\"2\" cy=\"2\" r=\"2\"/>\0<circle cx=\"12\" cy=\"2\" r=\"2\"/>", 60) << p;
        QTest::newRow("comments and unknown elements") << QByteArray("<!-- a --><g id=\"x\"><use href=\"#c\"/></g>")
                                                       << QPainterPath();
    }
    void readsElements()
    {
        QFETCH(QByteArray, body);
        QFETCH(QPainterPath, expected);
        const QPainterPath outline = outlineOf(body);
        // The counts are compared first because a mismatch then prints both numbers; the path
        // comparison can only report the element that was read.
        QCOMPARE(outline.elementCount(), expected.elementCount());
        QVERIFY2(outline == expected, body.constData());
    }

    // Arcs go by their centre: the side the flags pick, radii grown to reach the end.
    void readsArcs_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("segments");
        // The chord of 10 is the diameter of radius 5, so the centre is (5, 0). With y growing
        // downwards, the sweep flag sends the arc over the top, to y = -5. Half a turn takes one
        // cubic for each quarter, so 2.
        QTest::newRow("half turn, sweep") << QByteArray("M0 0 A5 5 0 0 1 10 0") << QRectF(0, -5, 10, 5) << 2;
        QTest::newRow("half turn, against") << QByteArray("M0 0 A5 5 0 0 0 10 0") << QRectF(0, 0, 10, 5) << 2;
        // Radius 1 cannot span a chord of 10. Both radii grow by the factor 5, to half the chord,
        // and the arc equals that of the first row.
        QTest::newRow("radii too small") << QByteArray("M0 0 A1 1 0 0 1 10 0") << QRectF(0, -5, 10, 5) << 2;
        // The centre lies sqrt(10² - 5²) = 8.660254 above the chord, so the top is at -(8.660254 +
        // 10) = -18.660254. The arc turns by 300 degrees, which is more than three quarters and
        // takes 4 cubics.
        QTest::newRow("large arc") << QByteArray("M0 0 a10 10 0 1 1 10 0") << QRectF(-5, -18.660254, 20, 18.660254) << 4;
        // The same circle size with its centre below the chord: the arc rises 10 - 8.660254 =
        // 1.339746. It turns by 60 degrees, so one cubic is enough.
        QTest::newRow("small arc") << QByteArray("M0 0 A10 10 0 0 1 10 0") << QRectF(0, -1.339746, 10, 1.339746) << 1;
        // Turned by 90 degrees, the radius 10 lies along y and 5 along x. The chord of 10 again
        // covers 60 degrees, and the bulge is 5 x (1 - 0.866025) = 0.669873.
        QTest::newRow("turned axes") << QByteArray("M0 0 A10 5 90 0 1 0 10") << QRectF(0, 0, 0.669873, 10) << 1;
    }
    void readsArcs()
    {
        QFETCH(QByteArray, data);
        QFETCH(QRectF, box);
        QFETCH(int, segments);
        const QPainterPath outline = outlineOf("<path d=\"" + data + "\"/>");
        // Cubic segments stray from the true arc by about 1e-4 of the radius.
        QVERIFY2(shapeNearRect(outline.boundingRect(), box, 5e-3), qPrintable(QStringLiteral("%1 %2 %3 %4")
            .arg(outline.boundingRect().x()).arg(outline.boundingRect().y())
            .arg(outline.boundingRect().width()).arg(outline.boundingRect().height())));
        // A move is one element and a cubic is stored as three, so the large arc with 4 segments
        // has 13.
        QCOMPARE(outline.elementCount(), 1 + 3 * segments);
    }

    void overlapsAreHoles()
    {
        EditorObjectShapeVector ring;
        ring.setFilePath(figure("ring.svg", shapeSvg("<circle cx=\"50\" cy=\"50\" r=\"40\"/><circle cx=\"50\" cy=\"50\" r=\"20\"/>")));
        const QPainterPath fitted = ring.path(QRectF(0, 0, 80, 80));
        // The fitted circles are centred on (40, 40) with radii 40 and 20. A point 30 from the
        // centre lies in the outer one alone and is filled; the centre lies in both, and an even
        // count makes it a hole.
        QVERIFY(fitted.contains(QPointF(40 + 30, 40)));
        QVERIFY(!fitted.contains(QPointF(40, 40)));
        QCOMPARE(ring.size(), QSizeF(80, 80));
    }

    void fitsIntoRectangles()
    {
        EditorObjectShapeVector vector;
        vector.setFilePath(figure("tri.svg", shapeSvg("<path d=\"M10 10 L30 10 L10 20 z\"/>")));
        QCOMPARE(vector.size(), QSizeF(20, 10));
        // The sides scale separately: the 20 x 10 box goes by 2 across and 4 down. So (30, 10)
        // lands on x = 100 + 20 x 2 = 140 and (10, 20) on y = 200 + 10 x 4 = 240.
        const QPainterPath fitted = vector.path(QRectF(100, 200, 40, 40));
        QVERIFY(shapeNearRect(fitted.boundingRect(), QRectF(100, 200, 40, 40)));
        QCOMPARE(fitted.elementAt(1).x, 140.0);
        QCOMPARE(fitted.elementAt(2).y, 240.0);

        // A straight line has a box side of 0: that side goes onto the centre line.
        vector.setFilePath(figure("line.svg", shapeSvg("<path d=\"M0 5 L10 5\"/>")));
        const QPainterPath line = vector.path(QRectF(0, 0, 20, 10));
        QVERIFY(shapeFinitePath(line));
        QCOMPARE(line.elementAt(0).y, 5.0);
        QCOMPARE(line.elementAt(1).x, 20.0);
        vector.setFilePath(figure("vline.svg", shapeSvg("<path d=\"M3 0 V10\"/>")));
        // The width is 0 here: x goes from 3 in the file to the centre, 20 / 2 = 10, while the
        // height still scales from 10 to 30.
        const QPainterPath vertical = vector.path(QRectF(0, 0, 20, 30));
        QVERIFY(shapeFinitePath(vertical));
        QCOMPARE(vertical.elementAt(1).x, 10.0);
        QCOMPARE(vertical.elementAt(1).y, 30.0);

        // The object still holds the vertical line at this point. A file that cannot be read must
        // clear it and not leave the former outline under the new path.
        vector.setFilePath(mRoot + "/res/fig/missing.svg");
        QCOMPARE(vector.size(), QSizeF(0, 0));
        QVERIFY(vector.path(QRectF(0, 0, 10, 10)).isEmpty());
    }

    // Two 10 x 10 pieces, the gap half their widths: wider than 30 x 10 the gap
    // grows and the pieces keep their size; narrower, everything is squeezed.
    void compoundsWidenTheGap_data()
    {
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("leftBox");
        QTest::addColumn<QRectF>("rightBox");
        // The offset of 3 must not show in the results: each piece is placed by its box, not by
        // its coordinates in the file.
        const QByteArray square = shapeSvg("<rect x=\"3\" y=\"3\" width=\"10\" height=\"10\"/>");
        QTest::newRow("wide") << square << QRectF(0, 0, 60, 10) << QRectF(0, 0, 10, 10) << QRectF(50, 0, 10, 10);
        QTest::newRow("natural") << square << QRectF(0, 0, 30, 10) << QRectF(0, 0, 10, 10) << QRectF(20, 0, 10, 10);
        // 15 is half of the natural 30, so pieces and gap all shrink by 0.5: left 0 to 5, gap to
        // 10, right to 15. The height keeps its own scale.
        QTest::newRow("narrow") << square << QRectF(0, 0, 15, 10) << QRectF(0, 0, 5, 10) << QRectF(10, 0, 5, 10);
        // The taller piece sets the height of 10, and the lower one is moved down by (10 - 4) / 2
        // = 3.
        QTest::newRow("lower piece centred") << shapeSvg("<rect width=\"10\" height=\"4\"/>") << QRectF(0, 0, 60, 10)
                                             << QRectF(0, 0, 10, 10) << QRectF(50, 3, 10, 4);
    }
    void compoundsWidenTheGap()
    {
        QFETCH(QByteArray, right);
        QFETCH(QRectF, rect);
        QFETCH(QRectF, leftBox);
        QFETCH(QRectF, rightBox);
        // The pieces are on disk before the compound is loaded, and are named relative to the
        // folder of the compound file.
        figure("pair/left.svg", shapeSvg("<rect width=\"10\" height=\"10\"/>"));
        figure("pair/right.svg", right);
        const QString path = figure("pair/pair.csvg",
            R"({"type": "left-right", "spacing": 0.5, "left": {"file": "left.svg"}, "right": {"file": "right.svg"}})");
        EditorObjectShapeVector vector;
        vector.setFilePath(path);
        QVERIFY(vector.isCompoundVector());
        // The gap is 0.5 x (10 + 10) = 10, so the natural width is 10 + 10 + 10 = 30, whatever
        // rectangle is asked for later.
        QCOMPARE(vector.size(), QSizeF(30, 10));
        const auto boxes = shapePieceBoxes(vector.path(rect), rect.center().x());
        QVERIFY(shapeNearRect(boxes.first, leftBox));
        QVERIFY(shapeNearRect(boxes.second, rightBox));
    }

    void compoundPiecesTurn_data()
    {
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QPointF>("inside");
        QTest::addColumn<QPointF>("outside");
        // The triangle fills x + y < 10, so (2, 2) is inside and (8, 8) is not. Each turn carries
        // the filled corner to another corner of the 10 x 10 box, and no two turns share an inside
        // point.
        QTest::newRow("none") << "" << QPointF(2, 2) << QPointF(8, 8);
        QTest::newRow("mirror") << "mirror" << QPointF(8, 2) << QPointF(2, 8);
        QTest::newRow("flip") << "flip" << QPointF(2, 8) << QPointF(8, 2);
        QTest::newRow("180") << "180" << QPointF(8, 8) << QPointF(2, 2);
        QTest::newRow("capitals are no turn") << "Mirror" << QPointF(2, 2) << QPointF(8, 8);
    }
    void compoundPiecesTurn()
    {
        QFETCH(QString, turn);
        QFETCH(QPointF, inside);
        QFETCH(QPointF, outside);
        figure("turn/tri.svg", shapeSvg("<path d=\"M0 0 L10 0 L0 10 z\"/>"));
        figure("turn/square.svg", shapeSvg("<rect width=\"10\" height=\"10\"/>"));
        const QString path = figure("turn/turn.csvg",
            QStringLiteral(R"({"type": "left-right", "spacing": 1, "left": {"file": "tri.svg", "transform": "%1"},
                              "right": {"file": "square.svg"}})").arg(turn).toUtf8());
        EditorObjectShapeVector vector;
        vector.setFilePath(path);
        QVERIFY(vector.currentPath().contains(inside));
        QVERIFY(!vector.currentPath().contains(outside));
        // With spacing 1 the gap is 20 and the square covers x from 30 to 40. Finding it there
        // shows that the turned left piece kept its place and width.
        QVERIFY(vector.currentPath().contains(QPointF(35, 5)));
    }

    void compoundsNeedTheirType()
    {
        figure("kind/a.svg", shapeSvg("<rect width=\"10\" height=\"10\"/>"));
        EditorObjectShapeVector vector;
        // Both pieces are readable here, so the type alone makes the figure empty.
        vector.setFilePath(figure("kind/kind.csvg",
            R"({"type": "top-bottom", "spacing": 0, "left": {"file": "a.svg"}, "right": {"file": "a.svg"}})"));
        QCOMPARE(vector.size(), QSizeF(0, 0));
        vector.setFilePath(figure("kind/broken.csvg", "{\"type\": \"left-right\""));
        QCOMPARE(vector.size(), QSizeF(0, 0));
    }

    // Piece names come from the file: only pieces under the resource root are read.
    void compoundPiecesStayInTheContent_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::newRow("climbs out of the content") << "../outside.svg";
        // This piece does lie in the content, yet an absolute name is refused for being absolute.
        // {R} stands for the root, which the test body fills in.
        QTest::newRow("absolute") << "{R}/res/fig/esc/abs.svg";
    }
    void compoundPiecesStayInTheContent()
    {
        QFETCH(QString, piece);
        piece.replace("{R}", mRoot);
        QVERIFY(LvTest::writeFile(mRoot + "/outside.svg", shapeSvg("<rect width=\"10\" height=\"10\"/>")));
        figure("esc/abs.svg", shapeSvg("<rect width=\"10\" height=\"10\"/>"));
        figure("esc/ok.svg", shapeSvg("<rect width=\"10\" height=\"10\"/>"));
        // The figure sits at the top of the content, so that "../" leaves it.
        const QString path = mRoot + "/res/escape.csvg";
        QVERIFY(LvTest::writeFile(path, QStringLiteral(R"({"type": "left-right", "spacing": 0,
            "left": {"file": "%1"}, "right": {"file": "fig/esc/ok.svg"}})").arg(piece).toUtf8()));
        EditorObjectShapeVector vector;
        vector.setFilePath(path);
        // The size comes from the piece that was read, but the fitted path is empty: one refused
        // piece keeps the whole compound from being drawn. A size above 0 is therefore no sign of
        // a usable figure.
        QCOMPARE(vector.size(), QSizeF(10, 10));
        QVERIFY(vector.path(QRectF(0, 0, 40, 10)).isEmpty());
    }

    void largeFilesAreNotRead()
    {
        QByteArray bytes = shapeSvg("<circle cx=\"5\" cy=\"5\" r=\"5\"/>");
        EditorObjectShapeVector vector;
        // Blanks after the closing tag bring the file to exactly the limit, which is still read;
        // one byte more is not. The second call uses the same path on the same object, so it must
        // read the file anew.
        vector.setFilePath(figure("big.svg", bytes + QByteArray(EditorObjectShapeVector::kMaxFigureFileSize - bytes.size(), ' ')));
        QCOMPARE(vector.size(), QSizeF(10, 10));
        vector.setFilePath(figure("big.svg", bytes + QByteArray(EditorObjectShapeVector::kMaxFigureFileSize + 1 - bytes.size(), ' ')));
        QCOMPARE(vector.size(), QSizeF(0, 0));
    }

    void savesAndRestoresTheTextForm()
    {
        const QString path = figure("tri-f.svg", shapeSvg("<path d=\"M0 0 L10 0 L0 20 z\"/>"));
        EditorObjectShapeVector flipped;
        flipped.setFilePath(path);
        flipped.transform(QTransform::fromScale(1, -1));
        // The nine numbers are the matrix row by row, and the -1 in fifth place is the vertical
        // scale. Commas are encoded too, so a bare "&" or "=" can only be a separator.
        QCOMPARE(flipped.save(), "filePath=" + shapeEncoded(path) + "&transform=1%2C0%2C0%2C0%2C-1%2C0%2C0%2C0%2C1");
        QVERIFY(flipped.save().startsWith("filePath=%2F"));

        EditorObjectShapeVector restored;
        // This mirroring must be replaced by the restored transform, not combined with it:
        // combined, the figure would lie at negative x and miss the point (2, -15).
        restored.transform(QTransform::fromScale(-1, 1));
        restored.restore(flipped.save());
        QCOMPARE(restored.filePath(), path);
        QVERIFY(restored.currentPath() == flipped.currentPath());
        QVERIFY(restored.currentPath().contains(QPointF(2, -15)));
        restored.resetTransform();
        QVERIFY(restored.currentPath().contains(QPointF(2, 15)));

        // The general format: six significant digits, exponents from 1e6 and below 1e-4.
        EditorObjectShapeVector moved;
        moved.setFilePath(path);
        moved.transform(QTransform::fromTranslate(1234567, 0.00001));
        // The "+" of the exponent has to be written as %2B. The seventh and eighth numbers are the
        // shifts, and the saved 1.23457e+06 is a rounded 1234567.
        QVERIFY(moved.save().endsWith("1%2C0%2C1.23457e%2B06%2C1e-05%2C1"));
    }

    void restoresTransformsOfNineFiniteNumbers_data()
    {
        QTest::addColumn<QString>("transform");
        QTest::addColumn<bool>("applied");
        QTest::newRow("nine") << "-1,0,0,0,1,0,0,0,1" << true;
        QTest::newRow("encoded commas") << "-1%2C0%2C0%2C0%2C1%2C0%2C0%2C0%2C1" << true;
        QTest::newRow("eight") << "-1,0,0,0,1,0,0,0" << false;
        QTest::newRow("ten") << "-1,0,0,0,1,0,0,0,1,0" << false;
        QTest::newRow("not a number") << "-1,0,0,0,1,0,0,nan,1" << false;
        QTest::newRow("infinite") << "-1,0,0,0,1,0,inf,0,1" << false;
    }
    void restoresTransformsOfNineFiniteNumbers()
    {
        QFETCH(QString, transform);
        QFETCH(bool, applied);
        const QString path = figure("tri.svg", shapeSvg("<path d=\"M0 0 L10 0 L0 20 z\"/>"));
        EditorObjectShapeVector vector;
        // A part without "=", one with two and an empty one stand between the known keys. They
        // must be passed over without losing the transform that follows.
        vector.restore("filePath=" + shapeEncoded(path) + "&junk&a=b=c&&transform=" + transform);
        QCOMPARE(vector.filePath(), path);
        QCOMPARE(vector.size(), QSizeF(10, 20));
        // The transform mirrors x, so (-2, 5) is inside only if it was applied. Otherwise the
        // saved text ends with the identity matrix.
        QCOMPARE(vector.currentPath().contains(QPointF(-2, 5)), applied);
        QCOMPARE(vector.save().endsWith("&transform=1%2C0%2C0%2C0%2C1%2C0%2C0%2C0%2C1"), !applied);
    }

    // Paths from state are read only under the resource root; the path is kept.
    void restoresFilesOnlyFromTheContent()
    {
        const QString outside = mRoot + "/outside.svg";
        QVERIFY(LvTest::writeFile(outside, shapeSvg("<rect width=\"10\" height=\"10\"/>")));
        EditorObjectShapeVector vector;
        vector.restore("filePath=" + shapeEncoded(outside));
        QCOMPARE(vector.filePath(), outside);
        QCOMPARE(vector.size(), QSizeF(0, 0));
        // This path begins with the content folder but leads out of it again, so comparing the
        // start of the text is not enough: the ".." parts must be resolved first.
        vector.restore("filePath=" + shapeEncoded(mRoot + "/res/fig/../../outside.svg"));
        QCOMPARE(vector.size(), QSizeF(0, 0));
        // A chosen file is read wherever it is.
        vector.setFilePath(outside);
        QCOMPARE(vector.size(), QSizeF(10, 10));
    }

    void strokesUnlessFillOnly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("stroke");
        QTest::newRow("fill-only") << "star-f.svg" << false;
        QTest::newRow("fill-only compound") << "pair-f.csvg" << false;
        QTest::newRow("capital extension") << "star-f.SVG" << true;
        QTest::newRow("plain") << "star.svg" << true;
        QTest::newRow("f elsewhere") << "f.svg" << true;
    }
    void strokesUnlessFillOnly()
    {
        QFETCH(QString, file);
        QFETCH(bool, stroke);
        EditorObjectShapeVector vector;
        // No file is written under these names, so the answer has to come from the name: it must
        // end in "-f" and a lower-case extension. "f.svg" lacks the hyphen.
        vector.setFilePath(mRoot + "/res/fig/" + file);
        QCOMPARE(vector.supportStroke(), stroke);
    }
};

LV_TEST_CLASS(TstShapeVector)

#include "tst_shapevector.moc"
