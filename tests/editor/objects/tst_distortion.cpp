// The distortion value of objects: its switch, quad and warp, the state map that
// projects and the clipboard keep (with values from outside held to what the
// dialog offers), and the bending, fitting and perspective of outlines.
#include "LvTest.h"

#include "EditorObjectDistortion.h"
#include "JsonConverter.h"
#include "TextWarpFilter.h"

#include <cmath>
#include <limits>

namespace {

// Corners run from top left clockwise, as fractions of the object's rectangle: 0 is its left or
// top edge, 1 its right or bottom. Code that reads a quad relies on this order.
const QPolygonF kIdentityQuad({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)});
// Its coordinates all lie within 0 to 1, so a setter keeps it unchanged, and it differs from the
// identity. A test can thus tell a quad that was kept from one that was reset.
const QPolygonF kLeaningQuad({QPointF(0.1, 0.2), QPointF(0.9, 0), QPointF(1, 1), QPointF(0, 0.8)});

// The saved state holds the quad as a list of points, not as a polygon, so the expected value has
// to be built the same way to compare equal.
QVariantList quadList(const QPolygonF &quad)
{
    QVariantList list;
    for (const QPointF &p : quad)
        list.append(p);
    return list;
}

// QPainterPath stores a cubic as one CurveToElement followed by two data elements. Counting only
// the first kind gives the number of cubics.
int curveCount(const QPainterPath &path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == QPainterPath::CurveToElement;
    return n;
}

// The line runs at y = 50, half way down the rectangles of height 100 that the tests warp it in.
QPainterPath horizontalLine(double length)
{
    QPainterPath path;
    path.moveTo(0, 50);
    path.lineTo(length, 50);
    return path;
}

// Points pass through single precision on their way through a style.
bool near(const QPointF &a, const QPointF &b, double epsilon = 1e-4)
{
    return std::abs(a.x() - b.x()) <= epsilon && std::abs(a.y() - b.y()) <= epsilon;
}

// A division by an empty width or height would show up as an infinite coordinate or as not a
// number, and this finds either.
bool finitePath(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!std::isfinite(path.elementAt(i).x) || !std::isfinite(path.elementAt(i).y))
            return false;
    }
    return true;
}

// The style has to be chosen before the amount: setTextWarpFilter writes the style's own defaults
// over amount and option, so the other order would lose the value passed in.
EditorObjectDistortion flagged(int amount, Qt::Orientation orientation = Qt::Horizontal)
{
    EditorObjectDistortion d;
    d.setEnabled(true);
    d.setTextWarpFilter(QStringLiteral("Flag"));
    d.setTextWarpAmount(amount);
    d.setTextWarpOrientation(orientation);
    return d;
}

} // namespace

class TstDistortion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newValueIsOffAndPlain()
    {
        const EditorObjectDistortion d;
        QVERIFY(!d.enabled());
        QCOMPARE(d.perspectiveQuad(), kIdentityQuad);
        // The filter is handed out as a pointer, and null means that no style is chosen. Callers
        // have to test it before asking for an id.
        QVERIFY(!d.textWarpFilter());
        QCOMPARE(d.textWarpAmount(), 50);
        QCOMPARE(d.textWarpOption(), 50);
        QCOMPARE(d.textWarpOrientation(), Qt::Horizontal);
        QVERIFY(!d.hasPerspectiveTransform());
        QVERIFY(!d.hasTextWarp());
    }

    void switchGatesQuadAndWarpButBothAreSaved()
    {
        EditorObjectDistortion d;
        d.setPerspectiveQuad(kLeaningQuad);
        d.setTextWarpFilter(QStringLiteral("Rise"));
        // The quad and the style are both set by now, but the two queries also ask for the switch.
        // Switching off therefore loses nothing: the values are still saved and take effect again
        // once it is on.
        QVERIFY(!d.hasPerspectiveTransform());
        QVERIFY(!d.hasTextWarp());
        const QVariantMap saved = d.save().toMap();
        QCOMPARE(saved.value("enabled").toBool(), false);
        QCOMPARE(saved.value("perspective").toList(), quadList(kLeaningQuad));
        QCOMPARE(saved.value("warp").toMap().value("id").toString(), QStringLiteral("Rise"));
        d.setEnabled(true);
        QVERIFY(d.hasPerspectiveTransform());
        QVERIFY(d.hasTextWarp());
    }

    void quadIsClampedAndNeedsFourFinitePoints_data()
    {
        QTest::addColumn<QPolygonF>("input");
        QTest::addColumn<QPolygonF>("expected");
        // With fewer than four points the call changes nothing, so the expected value is the quad
        // set before it.
        QTest::newRow("three points") << QPolygonF({QPointF(0.5, 0.5), QPointF(1, 0), QPointF(1, 1)}) << kLeaningQuad;
        // Coordinates are clamped one by one to 0 to 1: -0.2 becomes 0 and 1.3 becomes 1, while
        // the other three corners stay.
        QTest::newRow("clamped") << QPolygonF({QPointF(-0.2, 1.3), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)})
                                 << QPolygonF({QPointF(0, 1), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)});
        QTest::newRow("fifth point left out")
            << QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1), QPointF(0.5, 0.5)}) << kIdentityQuad;
        // Points that are not finite are refused rather than clamped, and one of them is enough to
        // refuse the whole quad. Clamping would turn -inf into a plausible 0 and hide the broken
        // input.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << QPolygonF({QPointF(0, 0), QPointF(nan, 0), QPointF(1, 1), QPointF(0, 1)})
                                      << kLeaningQuad;
        QTest::newRow("infinite") << QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(1, -inf), QPointF(0, 1)})
                                  << kLeaningQuad;
    }

    void quadIsClampedAndNeedsFourFinitePoints()
    {
        QFETCH(QPolygonF, input);
        QFETCH(QPolygonF, expected);
        EditorObjectDistortion d;
        // Starting from a quad other than the default shows that refused input keeps the previous
        // value instead of going back to the identity.
        d.setPerspectiveQuad(kLeaningQuad);
        d.setPerspectiveQuad(input);
        QCOMPARE(d.perspectiveQuad(), expected);
    }

    void identityWithinTolerance()
    {
        EditorObjectDistortion d;
        d.setEnabled(true);
        // A deviation of 1e-13 still counts as the plain rectangle and 1e-11 no longer does, so
        // rounding noise does not switch the perspective on.
        d.setPerspectiveQuad(QPolygonF({QPointF(0, 0), QPointF(1, 1e-13), QPointF(1, 1), QPointF(0, 1)}));
        QVERIFY(!d.hasPerspectiveTransform());
        d.setPerspectiveQuad(QPolygonF({QPointF(0, 0), QPointF(1, 1e-11), QPointF(1, 1), QPointF(0, 1)}));
        QVERIFY(d.hasPerspectiveTransform());
    }

    void restoreReadsWhatIsThere_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QPolygonF>("quad");
        // An empty text stands for no style, since the column cannot hold a null filter.
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("option");
        // The numbers are those of Qt::Orientation: 1 is horizontal and 2 is vertical.
        QTest::addColumn<int>("orientation");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QVariantList moved = quadList(QPolygonF({QPointF(0.2, 0.1), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)}));
        // States built here are switched on and have no perspective entry, so their rows expect
        // the quad that was set before restoring.
        auto warp = [](const QVariantMap &w) { return QVariantMap{{"enabled", true}, {"warp", w}}; };

        // Restoring treats the parts differently: without usable input the switch goes off and the
        // warp returns to no style, 50, 50 and horizontal, but the quad stays as it was.
        QTest::newRow("invalid value") << QVariant() << false << kLeaningQuad << "" << 50 << 50 << 1;
        QTest::newRow("no perspective") << QVariant(QVariantMap{{"enabled", true}}) << true << kLeaningQuad << "" << 50
                                        << 50 << 1;
        // The map has no "enabled" entry either, and a missing one reads as off even though the
        // value was on before.
        QTest::newRow("three points") << QVariant(QVariantMap{{"perspective", moved.mid(0, 3)}}) << false << kLeaningQuad
                                      << "" << 50 << 50 << 1;
        QTest::newRow("four points") << QVariant(QVariantMap{{"perspective", moved}}) << false
                                     << QPolygonF({QPointF(0.2, 0.1), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)}) << ""
                                     << 50 << 50 << 1;
        QVariantList clamped = moved;
        // Held to the range, (1.5, -3) becomes (1, 0), which puts the third corner on top of the
        // second. Such a quad is accepted.
        clamped[2] = QPointF(1.5, -3);
        QTest::newRow("clamped") << QVariant(QVariantMap{{"perspective", clamped}}) << false
                                 << QPolygonF({QPointF(0.2, 0.1), QPointF(1, 0), QPointF(1, 0), QPointF(0, 1)}) << ""
                                 << 50 << 50 << 1;
        QVariantList broken = moved;
        // One bad point drops the whole list. Taking over the three good ones would mix two quads.
        broken[1] = QPointF(nan, 0.5);
        QTest::newRow("point not finite") << QVariant(QVariantMap{{"perspective", broken}}) << false << kLeaningQuad
                                          << "" << 50 << 50 << 1;
        // Once a warp entry exists, a missing amount or option reads as 0, not as the style's
        // default. The 50 and 50 of the rows above apply only when there is no warp entry.
        QTest::newRow("id alone") << QVariant(warp({{"id", "Flag"}})) << true << kLeaningQuad << "Flag" << 0 << 0 << 1;
        // An unknown style leaves the filter null, yet amount and option are still read from the
        // map.
        QTest::newRow("unknown id") << QVariant(warp({{"id", "Wobble"}, {"amount", 30}, {"option", 70}})) << true
                                    << kLeaningQuad << "" << 30 << 70 << 1;
        QTest::newRow("vertical") << QVariant(warp({{"id", "Fish"}, {"orientation", "vertical"}})) << true
                                  << kLeaningQuad << "Fish" << 0 << 0 << 2;
        // The word is matched with its case, and anything but "vertical" gives horizontal.
        QTest::newRow("capital Vertical") << QVariant(warp({{"id", "Fish"}, {"orientation", "Vertical"}})) << true
                                          << kLeaningQuad << "Fish" << 0 << 0 << 1;
        // Beyond what the dialog offers some styles divide by zero (Arc at ±202).
        QTest::newRow("amount above") << QVariant(warp({{"id", "Arc"}, {"amount", 202}, {"option", 101}})) << true
                                      << kLeaningQuad << "Arc" << 100 << 100 << 1;
        // The amount is held to -100 to 100 and the option to 0 to 100, so -202 becomes -100 and
        // -1 becomes 0.
        QTest::newRow("amount below") << QVariant(warp({{"id", "Arc"}, {"amount", -202}, {"option", -1}})) << true
                                      << kLeaningQuad << "Arc" << -100 << 0 << 1;
        // The ends belong to the range and have to come through unchanged.
        QTest::newRow("range ends") << QVariant(warp({{"id", "Arc"}, {"amount", -100}, {"option", 100}})) << true
                                    << kLeaningQuad << "Arc" << -100 << 100 << 1;
    }

    void restoreReadsWhatIsThere()
    {
        QFETCH(QVariant, state);
        QFETCH(bool, enabled);
        QFETCH(QPolygonF, quad);
        QFETCH(QString, style);
        QFETCH(int, amount);
        QFETCH(int, option);
        QFETCH(int, orientation);
        // A value with everything set, so that what restore leaves alone shows.
        EditorObjectDistortion d;
        d.setEnabled(true);
        d.setPerspectiveQuad(kLeaningQuad);
        d.setTextWarpFilter(QStringLiteral("Prism"));
        d.setTextWarpAmount(-7);
        d.setTextWarpOption(9);
        d.setTextWarpOrientation(Qt::Vertical);
        d.restore(state);
        QCOMPARE(d.enabled(), enabled);
        QCOMPARE(d.perspectiveQuad(), quad);
        // The filter may be null here, so it is turned into an empty text before the comparison.
        QCOMPARE(d.textWarpFilter() ? d.textWarpFilter()->id() : QString(), style);
        QCOMPARE(d.textWarpAmount(), amount);
        QCOMPARE(d.textWarpOption(), option);
        QCOMPARE(int(d.textWarpOrientation()), orientation);
    }

    void choosingAStyleTakesItsDefaults()
    {
        EditorObjectDistortion d;
        // Orientation and amount are both set before the style: the -3 is overwritten by the
        // style's default, while the orientation must survive all three changes of style.
        d.setTextWarpOrientation(Qt::Vertical);
        d.setTextWarpAmount(-3);
        d.setTextWarpFilter(QStringLiteral("Circular"));
        QCOMPARE(d.textWarpFilter()->id(), QStringLiteral("Circular"));
        QCOMPARE(d.textWarpAmount(), 10);
        QCOMPARE(d.textWarpOption(), 50);
        d.setTextWarpFilter(QStringLiteral("Arch"));
        QCOMPARE(d.textWarpAmount(), 50);
        QCOMPARE(d.textWarpOption(), 100);
        // An empty id removes the style and puts amount and option back to 50, so the 50 and 100
        // of the last style do not linger.
        d.setTextWarpFilter(QString());
        QVERIFY(!d.textWarpFilter());
        QCOMPARE(d.textWarpAmount(), 50);
        QCOMPARE(d.textWarpOption(), 50);
        QCOMPARE(d.textWarpOrientation(), Qt::Vertical);
    }

    void saveRestoreSaveIsStable_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QPolygonF>("quad");
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("vertical");
        // Typed JSON text keeps six significant digits of a point.
        QTest::addColumn<bool>("viaText");
        QTest::newRow("plain") << false << kIdentityQuad << "" << 50 << 50 << false << true;
        QTest::newRow("quad") << true << kLeaningQuad << "" << 50 << 50 << false << true;
        QTest::newRow("arch") << true << kIdentityQuad << "Arch" << -100 << 0 << false << true;
        // The value is switched off but fully set, which shows that saving and restoring do not
        // depend on the switch.
        QTest::newRow("amplify vertical") << false << kLeaningQuad << "Amplify3" << 100 << 100 << true << true;
        // 1/3 and 2/3 would come back from the text rounded, so this row compares the state map
        // only.
        QTest::newRow("third") << true << QPolygonF({QPointF(1.0 / 3, 0), QPointF(1, 2.0 / 3), QPointF(1, 1), QPointF(0, 1)})
                               << "Circular" << 33 << 17 << false << false;
    }

    void saveRestoreSaveIsStable()
    {
        QFETCH(bool, enabled);
        QFETCH(QPolygonF, quad);
        QFETCH(QString, style);
        QFETCH(int, amount);
        QFETCH(int, option);
        QFETCH(bool, vertical);
        QFETCH(bool, viaText);
        EditorObjectDistortion d;
        d.setEnabled(enabled);
        d.setPerspectiveQuad(quad);
        d.setTextWarpFilter(style);
        // Amount and option follow the style, as choosing it resets them. The "arch" row would
        // otherwise save 50 and 100 instead of -100 and 0.
        d.setTextWarpAmount(amount);
        d.setTextWarpOption(option);
        d.setTextWarpOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        const QVariant saved = d.save();
        // Without a style no "warp" entry is written at all, so amount and option are not kept
        // either and come back as 50.
        QCOMPARE(saved.toMap().contains("warp"), !style.isEmpty());

        EditorObjectDistortion back;
        back.restore(saved);
        // Comparing the two saved states covers the switch, option and orientation as well, which
        // are not checked one by one below.
        QCOMPARE(back.save(), saved);
        QCOMPARE(back.perspectiveQuad(), quad);
        QCOMPARE(back.textWarpAmount(), style.isEmpty() ? 50 : amount);

        // Projects keep it as typed JSON text.
        if (!viaText)
            return;
        const QString text = JsonConverter::mapToJsonString({{"distortion", saved}}, true, nullptr);
        EditorObjectDistortion fromText;
        fromText.restore(JsonConverter::jsonStringToMap(text, nullptr).value("distortion"));
        QCOMPARE(fromText.save(), saved);
    }

    void warpWithoutStyleKeepsThePath()
    {
        EditorObjectDistortion d;
        d.setEnabled(true);
        // The path mixes a line with a curve and must come back equal, element by element. Without
        // a style it is therefore not cut into pieces either.
        QPainterPath path = horizontalLine(40);
        path.quadTo(10, 10, 5, 5);
        QCOMPARE(d.warpText(path, QRectF(0, 0, 40, 100), 100), path);
    }

    // A line piece is 0.03 times the tolerance long, so 3 units at 100. 10 units need 3.33 pieces,
    // rounded up to 4; at tolerance 200 a piece is 6 and 2 are enough. 96 units give exactly 32.
    // 1000 units would need 334, but the chain stops at 33, which bounds the work for long lines.
    void linesBecomeBoundedChainsOfCubics_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("cubics");
        QTest::newRow("2 units") << 2.0 << 100 << 1;
        QTest::newRow("3 units") << 3.0 << 100 << 1;
        QTest::newRow("10 units") << 10.0 << 100 << 4;
        QTest::newRow("1000 units") << 1000.0 << 100 << 33;
        QTest::newRow("96 units") << 96.0 << 100 << 32;
        QTest::newRow("tolerance 200") << 10.0 << 200 << 2;
        // A tolerance below 1 counts as 1 (line pieces of 0.03).
        QTest::newRow("tolerance 1") << 0.5 << 1 << 17;
        QTest::newRow("tolerance 0") << 0.5 << 0 << 17;
        QTest::newRow("tolerance -5") << 0.5 << -5 << 17;
    }

    void linesBecomeBoundedChainsOfCubics()
    {
        QFETCH(double, length);
        QFETCH(int, tolerance);
        QFETCH(int, cubics);
        const EditorObjectDistortion d = flagged(0);
        const QPainterPath warped = d.warpText(horizontalLine(length), QRectF(0, 0, 1000, 100), tolerance);
        // The path is one move followed by three elements for each cubic, so 4 cubics make 13
        // elements and the end point is the last of them.
        QCOMPARE(curveCount(warped), cubics);
        // Flag at amount 0 moves nothing, so the chain runs along the line to its end.
        QCOMPARE(warped.elementCount(), 1 + 3 * cubics);
        QVERIFY(near(warped.elementAt(warped.elementCount() - 1), QPointF(length, 50)));
        // The bounds also catch a control point that strays from the line, which the end point
        // alone would not show.
        const QRectF bounds = warped.boundingRect();
        QVERIFY(near(bounds.topLeft(), QPointF(0, 50)) && near(bounds.bottomRight(), QPointF(length, 50)));
    }

    void curvesAreHalvedUntilShort()
    {
        QPainterPath path;
        path.moveTo(0, 0);
        path.cubicTo(30, 80, 70, -80, 100, 0);
        // Winding is not QPainterPath's default. The warp builds a new path, so the rule has to be
        // carried over, or overlapping parts of an outline would fill differently.
        path.setFillRule(Qt::WindingFill);
        const EditorObjectDistortion d = flagged(0);
        const QPainterPath warped = d.warpText(path, QRectF(0, -50, 100, 100), 100);
        QCOMPARE(warped.fillRule(), Qt::WindingFill);
        // The curve is over 100 units long, and no piece may pass 5.
        QVERIFY(curveCount(warped) >= 20);
        // A cubic in the path does not store its own start, which is the end of the one before.
        // The loop keeps that point and reads two control points and the end at i, i + 1 and i +
        // 2.
        QPointF start = warped.elementAt(0);
        for (int i = 1; i + 2 < warped.elementCount(); i += 3) {
            EditorObjectDistortion::_Bezier piece{{start, QPointF(warped.elementAt(i)), QPointF(warped.elementAt(i + 1)),
                                                   QPointF(warped.elementAt(i + 2))}};
            QVERIFY(piece.length() <= 5.0f);
            start = piece.p[3];
        }
        // After the loop, start holds the end of the last piece, so this shows that the chain
        // reaches the end of the curve.
        QVERIFY(near(start, QPointF(100, 0)));
        // Halving keeps the curve where it was.
        const QRectF before = path.boundingRect();
        const QRectF after = warped.boundingRect();
        QVERIFY(std::abs(before.top() - after.top()) < 1e-4 && std::abs(before.bottom() - after.bottom()) < 1e-4);
    }

    void flagBendsTheBaselineOrTheOtherAxis()
    {
        // A path with a single move has nothing to cut, so the result is the filter's shift of one
        // point.
        QPainterPath point;
        point.moveTo(25, 10);
        const QRectF rect(0, 0, 100, 100);
        const QPointF horizontal = flagged(50).warpText(point, rect, 100).elementAt(0);
        // The point is a quarter of the way along the width, where the sine wave peaks: 50 * sin(2
        // * pi * 0.25) = 50, added to y = 10, gives 60. x does not change.
        QVERIFY(near(horizontal, QPointF(25, 60)));
        const QPointF vertical = flagged(50, Qt::Vertical).warpText(point, rect, 100).elementAt(0);
        // Vertical swaps the roles of the axes. The point is a tenth of the way down, so x moves
        // by 50 * sin(0.2 * pi), about 29.4, and y stays at 10.
        QVERIFY(near(vertical, QPointF(25 + 50 * std::sin(0.2 * M_PI), 10)));
    }

    void bezierHelpers()
    {
        const EditorObjectDistortion::_Bezier straight{{QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(3, 0)}};
        // With evenly spaced control points on a line the length is the plain distance, 3, and t =
        // 0.5 falls exactly half way.
        QCOMPARE(straight.length(), 3.0f);
        QCOMPARE(straight.point(0.5f), QPointF(1.5, 0));
        const EditorObjectDistortion::_Bezier bent{{QPointF(0, 0), QPointF(0, 4), QPointF(4, 4), QPointF(4, 0)}};
        const auto halves = bent.divide(0.5f);
        QCOMPARE(halves.first.p[0], QPointF(0, 0));
        // The middle of the curve is (p0 + 3 * p1 + 3 * p2 + p3) / 8: x = (12 + 4) / 8 = 2 and y =
        // (12 + 12) / 8 = 3. Both halves have to hold this point, or the outline would open where
        // it is cut.
        QCOMPARE(halves.first.p[3], QPointF(2, 3));
        QCOMPARE(halves.second.p[0], QPointF(2, 3));
        QCOMPARE(halves.second.p[3], QPointF(4, 0));
        // The second half covers t from 0.5 to 1 of the whole curve, so its own middle is the
        // point at 0.75.
        QCOMPARE(halves.second.point(0.5f), bent.point(0.75f));
    }

    void perspectiveTransformOfTheQuad()
    {
        EditorObjectDistortion d;
        // The value is never switched on in this test: the transform follows the quad alone, and
        // callers that respect the switch have to ask hasPerspectiveTransform first.
        QVERIFY(d.perspectiveTransform(QRectF(10, 20, 200, 100)).isIdentity());

        // Only the top right corner moves. In the rectangle at (10, 20), 200 wide and 100 high, it
        // lands at (10 + 0.5 * 200, 20 + 0.2 * 100) = (110, 40), while the bottom right corner
        // stays in place.
        d.setPerspectiveQuad(QPolygonF({QPointF(0, 0), QPointF(0.5, 0.2), QPointF(1, 1), QPointF(0, 1)}));
        const QTransform t = d.perspectiveTransform(QRectF(10, 20, 200, 100));
        const QPointF topRight = t.map(QPointF(210, 20));
        QVERIFY(std::abs(topRight.x() - 110) < 1e-6 && std::abs(topRight.y() - 40) < 1e-6);
        const QPointF bottomRight = t.map(QPointF(210, 120));
        QVERIFY(std::abs(bottomRight.x() - 210) < 1e-6 && std::abs(bottomRight.y() - 120) < 1e-6);

        // No projective map reaches three corners in one point.
        d.setPerspectiveQuad(QPolygonF({QPointF(0, 0), QPointF(0, 0), QPointF(0, 0), QPointF(0, 0.5)}));
        // When no transform can be found the result is the identity, so an object with such a quad
        // is drawn undistorted.
        QVERIFY(d.perspectiveTransform(QRectF(0, 0, 50, 50)).isIdentity());
    }

    void fitPathFillsTheTargetSize()
    {
        QPainterPath path;
        path.moveTo(3, 7);
        path.cubicTo(40, -20, 80, 90, 123, 44);
        path.lineTo(12, 60);
        // Only the size of the target rectangle counts. It lies at (10, 10), but the fitted path
        // starts at (0, 0), so placing the outline is left to the caller.
        const QRectF fitted = EditorObjectDistortion::warpFitPath(path.boundingRect(), QRectF(10, 10, 50, 20), path)
                                  .boundingRect();
        QVERIFY2(std::abs(fitted.x()) < 1e-4 && std::abs(fitted.y()) < 1e-4 && std::abs(fitted.width() - 50) < 1e-4
                     && std::abs(fitted.height() - 20) < 1e-4,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(fitted.x()).arg(fitted.y()).arg(fitted.width()).arg(fitted.height())));
    }

    void fitPathMovesAnEmptyAxis()
    {
        // A warped outline without width: x is moved into the middle, y scaled.
        QPainterPath upright;
        upright.moveTo(5, 0);
        upright.lineTo(5, 10);
        // Scaling x would divide by a width of 0, so x goes to 50 / 2 = 25 instead. y is scaled as
        // usual by 20 / 10, which takes 10 to 20.
        const QPainterPath fitted = EditorObjectDistortion::warpFitPath(upright.boundingRect(), QRectF(0, 0, 50, 20), upright);
        QVERIFY(finitePath(fitted));
        QCOMPARE(QPointF(fitted.elementAt(0)), QPointF(25, 0));
        QCOMPARE(QPointF(fitted.elementAt(1)), QPointF(25, 20));

        QPainterPath flat;
        flat.moveTo(0, 3);
        flat.lineTo(10, 3);
        // The same with the axes swapped: x is scaled by 40 / 10, and y moves to the middle of the
        // target height, 8 / 2 = 4.
        const QPainterPath wide = EditorObjectDistortion::warpFitPath(flat.boundingRect(), QRectF(0, 0, 40, 8), flat);
        QVERIFY(finitePath(wide));
        QCOMPARE(QPointF(wide.elementAt(1)), QPointF(40, 4));

        // Both rectangles are empty on both axes here. Where the point ends up is left open; it
        // only has to stay finite.
        const QPainterPath none = EditorObjectDistortion::warpFitPath(QRectF(), QRectF(), QPainterPath(QPointF(1, 1)));
        QVERIFY(finitePath(none));
    }
};

LV_TEST_CLASS(TstDistortion)
#include "tst_distortion.moc"
