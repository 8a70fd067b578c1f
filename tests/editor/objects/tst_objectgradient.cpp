// The fill gradient of objects: its state map (defaults, pairs, kinds, round trips
// through typed JSON), the brush it makes (solid when off, the duo ramp's stops, the
// scale that fits a turned gradient to the rectangle), the setters' rules for the
// stale caches, and which curve files it reads.
#include "LvTest.h"

#include "CoResource.h"
#include "EditorGradient.h"
#include "JsonConverter.h"

#include <QBrush>
#include <QLinearGradient>
#include <QtEndian>

#include <cmath>
#include <functional>

namespace {

// The ":/res/" form is the one CoResource::path() resolves; initTestCase() writes a file at the
// same place below the test's resource root, so the default curve read here is the test's own.
const QString kGradientDefaultCurve = QStringLiteral(":/res/object/gradient/curve-17-s.acv");

// An ".acv" file whose composite curve runs through points (input, output); the
// colour curves stay straight.
QByteArray gradientAcvData(const QVector<QPair<int, int>> &points)
{
    // The header ends with the number of points of the composite curve, which comes first; with
    // the three colour curves added below it makes the four curves announced by the second word.
    QVector<quint16> words{ 4, 4, quint16(points.size()) };
    // Within a point the output goes before the input, the reverse of the pairs passed in: (0,
    // 255) is written as 255, 0.
    for (const auto &p : points)
        words << quint16(p.second) << quint16(p.first);
    // A straight curve is two points, (0, 0) and (255, 255); being equal in both halves they need
    // no swapping.
    for (int i = 0; i < 3; ++i)
        words << 2 << 0 << 0 << 255 << 255;
    QByteArray bytes;
    for (quint16 w : words) {
        // The format stores its words with the high byte first, so 4 becomes the bytes 00 04
        // whatever the byte order of the machine.
        const quint16 big = qToBigEndian(w);
        bytes.append(reinterpret_cast<const char *>(&big), 2);
    }
    return bytes;
}

// The result has stops but no geometry, which is enough for setters and maps that are compared by
// stops.
QGradient gradientOfStopList(const QGradientStops &stops)
{
    QGradient g;
    g.setStops(stops);
    return g;
}

// A variant without a gradient gives a default QGradient, whose stops Qt reports as black to
// white, so the list is not empty even then.
QGradientStops gradientStopsOf(const QVariant &value)
{
    return value.value<QGradient>().stops();
}

// Maps compare their gradients by stops (a QVariant of a QGradient compares by
// identity), everything else as variants.
bool gradientSameState(const QVariantMap &a, const QVariantMap &b, QString *difference)
{
    // Map keys come out sorted, so the two lists match whatever the order of insertion, and once
    // they match each lookup in b below finds a value.
    if (a.keys() != b.keys()) {
        *difference = QStringLiteral("keys %1 / %2").arg(a.keys().join(','), b.keys().join(','));
        return false;
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const QVariant &other = b.value(it.key());
        // The type is read from a's value; a colour stored as a number or a path stored as text
        // takes the plain variant comparison.
        const bool gradient = it.value().userType() == JsonConverter::gradientMetaTypeId();
        if (gradient ? gradientStopsOf(it.value()) != gradientStopsOf(other) : it.value() != other) {
            *difference = it.key();
            return false;
        }
    }
    return true;
}

// A solid brush has no gradient and gives an empty list, so callers switch the value on before
// they take first() or last(). The stops are copied out before the local brush goes away.
QGradientStops gradientBrushStops(EditorGradient &gradient, const QRectF &rect = QRectF(0, 0, 200, 100))
{
    const QBrush brush = gradient.createBrush(rect);
    return brush.gradient() ? brush.gradient()->stops() : QGradientStops();
}

} // namespace

using GradientChange = std::function<void(EditorGradient &)>;
// The table of settersMarkStaleCaches() keeps functions in QVariants, which needs this
// declaration; the macro specialises a template and so must stand at global scope, after the
// unnamed namespace.
Q_DECLARE_METATYPE(GradientChange)

class TstObjectGradient : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Resource root for the whole class: set once in initTestCase(), then used by the tests to
    // build absolute curve paths.
    QString mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
        // The default course turned around, so that reading it shows; a flat course
        // inside the content and the same outside it.
        QVERIFY(LvTest::writeFile(mRoot + "/res/object/gradient/curve-17-s.acv", gradientAcvData({ { 0, 255 }, { 255, 0 } })));
        // Output 128 for both ends makes stops take ramp entry 128 throughout, a colour that
        // neither the straight nor the reversed course gives at stop 0.
        QVERIFY(LvTest::writeFile(mRoot + "/res/object/gradient/flat.acv", gradientAcvData({ { 0, 128 }, { 255, 128 } })));
        // The bytes equal those of the inside file, so a refusal can come only from the place. The
        // folder lies below mRoot but beside "res".
        QVERIFY(LvTest::writeFile(mRoot + "/outside/flat.acv", gradientAcvData({ { 0, 128 }, { 255, 128 } })));
    }
    // Runs before each test function and each data row. The path is a static setting, so cleanup()
    // clears it again, also after a failed row.
    void init() { CoResource::setResourcePath(mRoot); }
    void cleanup() { CoResource::setResourcePath(QString()); }

    void restoresDefaultsFromAnEmptyMap()
    {
        // Shows that a new value and one restored from an empty map differ: the first has no
        // curve, the second has the default curve file.
        EditorGradient fresh;
        QVERIFY(fresh.duoCurve().isEmpty());
        // A fresh value keeps the straight course: stop 0 is the first colour.
        fresh.setEnabled(true);
        QCOMPARE(gradientBrushStops(fresh).first().second, QColor(255, 0, 102));

        EditorGradient g;
        g.restore(QVariantMap());
        QCOMPARE(g.enabled(), false);
        QCOMPARE(g.type(), int(EditorGradient::Duo));
        QCOMPARE(g.duoColor0(), QColor(255, 0, 102));
        QCOMPARE(g.duoColor1(), QColor(255, 153, 0));
        QCOMPARE(g.monoColor(), QColor(Qt::white));
        QCOMPARE(g.angle(), 0);
        // The getter gives the resolved path, not the ":/res/" form.
        QCOMPARE(g.duoCurve(), CoResource::path(kGradientDefaultCurve));
        g.setEnabled(true);
        // The test's default curve sends input 0 to output 255, so stop 0 takes the far end of the
        // ramp, which is the second colour.
        QCOMPARE(gradientBrushStops(g).first().second, QColor(255, 153, 0));

        QGradient color, opacity;
        g.monoGradients(color, opacity);
        // Stops are compared exactly, positions included, so a changed digit in 0.49585 or in a
        // colour shows here.
        QCOMPARE(color.stops(), QGradientStops({ { 0.0, QColor(87, 87, 87) }, { 0.49585, QColor(193, 192, 192) },
                                    { 1.0, QColor(117, 117, 117) } }));
        const QGradientStops opaque{ { 0.0, QColor(255, 255, 255, 255) }, { 1.0, QColor(255, 255, 255, 255) } };
        QCOMPARE(opacity.stops(), opaque);
        // The same two variables are reused, so the poly pair has to overwrite both of them.
        g.polyGradients(color, opacity);
        QCOMPARE(color.stops(), QGradientStops({ { 0.0, QColor(255, 0, 0) }, { 1.0, QColor(255, 203, 0) } }));
        QCOMPARE(opacity.stops(), opaque);
    }

    // A pair is taken only whole; a missing half gives that pair's defaults and
    // leaves the other pair as the map says.
    void restoresGradientPairsWhole()
    {
        const QGradient blue = gradientOfStopList({ { 0, Qt::blue }, { 1, Qt::cyan } });
        const QGradient half = gradientOfStopList({ { 0, QColor(0, 0, 0, 128) }, { 1, QColor(0, 0, 0, 0) } });
        QVariantMap map;
        // No "monoOpacityGradient" goes with this one, which makes the mono pair incomplete, while
        // the poly pair below has both halves.
        map["monoColorGradient"] = QVariant::fromValue(blue);
        map["polyColorGradient"] = QVariant::fromValue(blue);
        map["polyOpacityGradient"] = QVariant::fromValue(half);

        EditorGradient g;
        // Set to something other than the defaults first, so that a restore that just left the old
        // pair alone would fail the checks below.
        g.setMonoGradients(blue, half);
        g.restore(map);
        QGradient color, opacity;
        g.monoGradients(color, opacity);
        // Three stops tell the default colour gradient from the two-stop blue one, both of the map
        // and of the earlier setter.
        QCOMPARE(color.stops().size(), 3);
        QCOMPARE(color.stops().at(1).second, QColor(193, 192, 192));
        // Alpha 255 is the default opacity; the half set before would give 128.
        QCOMPARE(opacity.stops().first().second.alpha(), 255);
        g.polyGradients(color, opacity);
        QCOMPARE(color.stops(), blue.stops());
        QCOMPARE(opacity.stops(), half.stops());
    }

    void restoresKinds_data()
    {
        // A QVariant column, since a stored map may hold something other than text under "type".
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<int>("expected");
        QTest::newRow("mono") << QVariant("mono") << int(EditorGradient::Mono);
        QTest::newRow("poly") << QVariant("poly") << int(EditorGradient::Poly);
        QTest::newRow("duo") << QVariant("duo") << int(EditorGradient::Duo);
        QTest::newRow("empty text") << QVariant("") << int(EditorGradient::Duo);
        QTest::newRow("number") << QVariant(7) << int(EditorGradient::Duo);
        // Names match by exact case, so "Mono" counts as unknown and falls back to Duo.
        QTest::newRow("capitals") << QVariant("Mono") << int(EditorGradient::Duo);
    }
    void restoresKinds()
    {
        QFETCH(QVariant, type);
        QFETCH(int, expected);
        EditorGradient g;
        // Starting from Poly shows that an unknown name really resets the kind to Duo instead of
        // leaving the old one.
        g.setType(EditorGradient::Poly);
        g.restore(QVariantMap{ { "type", type } });
        QCOMPARE(g.type(), expected);
    }

    void disabledBrushIsSolid()
    {
        for (int type : { EditorGradient::Duo, EditorGradient::Mono, EditorGradient::Poly }) {
            // The switch is off in a new value, so nothing has to turn it off here.
            EditorGradient g;
            g.setType(type);
            g.setAngle(30);
            const QBrush brush = g.createBrush(QRectF(0, 0, 200, 100));
            QCOMPARE(brush.style(), Qt::SolidPattern);
            // The solid colour is the first duo colour for the other two kinds too, not the mono
            // tint or a poly stop.
            QCOMPARE(brush.color(), QColor(255, 0, 102));
        }
    }

    // The ramp advances in premultiplied colour, 1/256 of the difference per entry.
    void duoStopsFollowTheRamp_data()
    {
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        QTest::addColumn<QColor>("middle"); // stop 128
        // Entry 128 is exactly half way: green 0 + 153 * 128/256 = 76.5, giving 77, and blue 102 -
        // 51 = 51.
        QTest::newRow("default colours") << QColor(255, 0, 102) << QColor(255, 153, 0) << QColor(255, 77, 51);
        // Transparent blue is all zeros once premultiplied, so half way gives red 127.5 at alpha
        // 127.5, which reads back as full red with alpha 128. The blue of the second colour does
        // not tint the middle.
        QTest::newRow("into transparency") << QColor(255, 0, 0) << QColor(0, 0, 255, 0) << QColor(255, 0, 0, 128);
    }
    void duoStopsFollowTheRamp()
    {
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        QFETCH(QColor, middle);
        EditorGradient g;
        // No curve is set, so the course is straight and stop i shows ramp entry i unchanged.
        g.setEnabled(true);
        g.setDuoColor0(from);
        g.setDuoColor1(to);
        const QGradientStops stops = gradientBrushStops(g);
        QCOMPARE(stops.size(), 256);
        // Positions divide by 255 while the colours step by 1/256, so the last stop sits exactly
        // at 1.0.
        for (int i = 0; i < 256; ++i)
            QCOMPARE(stops.at(i).first, i / 255.0);
        QCOMPARE(stops.first().second, from);
        // 255 steps of 1/256 would bring the default green to only 152.4 of 153, and
        // premultiplying would lose the blue of a transparent colour; the last stop must still
        // equal the given colour.
        QCOMPARE(stops.last().second, to);
        QCOMPARE(stops.at(128).second, middle);
    }

    void curveShapesTheRamp()
    {
        EditorGradient g;
        g.setEnabled(true);
        // The setter takes an absolute path directly, without going through a map.
        g.setDuoCurve(mRoot + "/res/object/gradient/flat.acv");
        const QGradientStops flat = gradientBrushStops(g);
        // This is the middle colour of the default ramp, entry 128, here already at stop 0.
        QCOMPARE(flat.first().second, QColor(255, 77, 51));
        QCOMPARE(flat.last().second, QColor(255, 77, 51));
        // An unreadable file gives the straight course.
        g.setDuoCurve(mRoot + "/missing.acv");
        // Getting the first colour also proves that the stops of the flat curve were not kept from
        // the earlier brush.
        QCOMPARE(gradientBrushStops(g).first().second, QColor(255, 0, 102));
    }

    // Curve paths from maps are read only under the resource root.
    void restoresCurvesOnlyFromTheContent_data()
    {
        QTest::addColumn<QString>("curve");
        QTest::addColumn<bool>("kept");
        // {R} is replaced by mRoot in the test function.
        QTest::newRow("inside") << "{R}/res/object/gradient/flat.acv" << true;
        QTest::newRow("outside") << "{R}/outside/flat.acv" << false;
        // Resolves to {R}/outside/flat.acv, although the text begins with the content folder;
        // comparing prefixes without resolving ".." first would let it through.
        QTest::newRow("climbing out") << "{R}/res/object/../../outside/flat.acv" << false;
        QTest::newRow("relative") << "outside/flat.acv" << false;
    }
    void restoresCurvesOnlyFromTheContent()
    {
        QFETCH(QString, curve);
        QFETCH(bool, kept);
        curve.replace("{R}", mRoot);
        EditorGradient g;
        // Enabled in the same map, since a solid brush would have no stops to look at.
        g.restore(QVariantMap{ { "enabled", true }, { "duoCurve", curve } });
        QCOMPARE(g.duoCurve(), kept ? curve : CoResource::path(kGradientDefaultCurve));
        // Three courses give three colours at stop 0: flat (255, 77, 51), the reversed default
        // (255, 153, 0) and straight (255, 0, 102). A refused path must therefore load the default
        // file, not merely report its name.
        QCOMPARE(gradientBrushStops(g).first().second, kept ? QColor(255, 77, 51) : QColor(255, 153, 0));
    }

    // s = the half-diagonal projected onto the turned axis over the half-height.
    void brushFitsTheTurnedRectangle_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("angle");
        QTest::addColumn<double>("scale");
        // Placed off the origin, so that a turn about (0, 0) instead of the rectangle's centre
        // would be noticed.
        const QRectF wide(10, 20, 200, 100);
        QTest::newRow("0") << wide << 0 << 1.0;
        // Half sides 100 and 50 at 30 degrees: (100 * 0.5 + 50 * 0.8660) / 50 = 1.8660. The rows
        // 150, -30 and 210 have the same absolute sine and cosine, hence the same scale.
        QTest::newRow("30") << wide << 30 << 1.8660;
        QTest::newRow("150") << wide << 150 << 1.8660;
        QTest::newRow("-30") << wide << -30 << 1.8660;
        QTest::newRow("210") << wide << 210 << 1.8660;
        // At a right angle the gradient runs across the width: 100 / 50 = 2.
        QTest::newRow("90") << wide << 90 << 2.0;
        // The half-height is the divisor, so a height of 0 needs its own case; the scale is then
        // 1.
        QTest::newRow("no height") << QRectF(0, 5, 200, 0) << 30 << 1.0;
    }
    void brushFitsTheTurnedRectangle()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, angle);
        QFETCH(double, scale);
        for (int type : { EditorGradient::Duo, EditorGradient::Mono, EditorGradient::Poly }) {
            EditorGradient g;
            g.setEnabled(true);
            g.setType(type);
            g.setAngle(angle);
            const QBrush brush = g.createBrush(rect);
            QCOMPARE(brush.style(), Qt::LinearGradientPattern);
            // The cast is valid because the style was compared just above, and QCOMPARE leaves the
            // function when it fails.
            const auto *linear = static_cast<const QLinearGradient *>(brush.gradient());
            // The gradient itself runs straight down the left edge, from (10, 20) to (10, 120) for
            // the wide rectangle. Turn and stretch live in the brush transform alone.
            QCOMPARE(linear->start(), rect.topLeft());
            QCOMPARE(linear->finalStop(), QPointF(rect.x(), rect.bottom()));
            const QTransform t = brush.transform();
            QVERIFY2(std::isfinite(t.m11()) && std::isfinite(t.m12()), "transform not finite");
            // m11 and m12 are the image of the x unit vector, so their length is the scale. The
            // tolerance fits table values rounded to four decimals.
            QVERIFY(std::abs(std::hypot(t.m11(), t.m12()) - scale) < 1e-4);
            // atan2 answers within -180 to 180, so the set angle is brought there too: 210 becomes
            // -150.
            QVERIFY(std::abs(std::atan2(t.m12(), t.m11()) * 180 / M_PI - std::remainder(angle, 360.0)) < 1e-6);
            const QPointF centre = t.map(rect.center());
            QVERIFY(std::abs(centre.x() - rect.center().x()) < 1e-6 && std::abs(centre.y() - rect.center().y()) < 1e-6);
        }
    }

    void mixesTheKindInUse()
    {
        EditorGradient g;
        g.setEnabled(true);
        g.setType(EditorGradient::Poly);
        // Colour comes from the first gradient and alpha from the second, whose black must not
        // darken the result.
        g.setPolyGradients(gradientOfStopList({ { 0, Qt::red }, { 1, Qt::blue } }),
            gradientOfStopList({ { 0, QColor(0, 0, 0, 255) }, { 1, QColor(0, 0, 0, 0) } }));
        QGradientStops stops = gradientBrushStops(g);
        QCOMPARE(stops.first().second, QColor(255, 0, 0, 255));
        QCOMPARE(stops.last().second.alpha(), 0);
        // Blue stays 255 at alpha 0, so the mixed stops are not premultiplied.
        QCOMPARE(stops.last().second.blue(), 255);

        // Mono: the grey course tinted by the colour, each stop keeping its lightness.
        g.setType(EditorGradient::Mono);
        // A flat grey has no hue of its own (Qt reports -1), so the hue found below must come from
        // the tint.
        g.setMonoGradients(gradientOfStopList({ { 0, QColor(128, 128, 128) }, { 1, QColor(128, 128, 128) } }),
            gradientOfStopList({ { 0, QColor(0, 0, 0, 255) }, { 1, QColor(0, 0, 0, 255) } }));
        g.setMonoColor(QColor(255, 0, 0));
        stops = gradientBrushStops(g);
        QCOMPARE(stops.first().second.hue(), 0);
        // Nothing but the tint changes here, so this also checks that mixed stops from the earlier
        // brush are not reused.
        g.setMonoColor(QColor(0, 0, 255));
        QCOMPARE(gradientBrushStops(g).first().second.hue(), 240);
    }

    void settersMarkStaleCaches_data()
    {
        QTest::addColumn<GradientChange>("change");
        QTest::addColumn<bool>("dirty");
        using Change = GradientChange;
        // The duo colours, the angle and the curve compare first and leave the caches valid when
        // the value is the same.
        QTest::newRow("same first colour") << Change([](EditorGradient &g) { g.setDuoColor0(g.duoColor0()); }) << false;
        QTest::newRow("new first colour") << Change([](EditorGradient &g) { g.setDuoColor0(Qt::green); }) << true;
        QTest::newRow("same second colour") << Change([](EditorGradient &g) { g.setDuoColor1(g.duoColor1()); }) << false;
        QTest::newRow("same angle") << Change([](EditorGradient &g) { g.setAngle(g.angle()); }) << false;
        QTest::newRow("new angle") << Change([](EditorGradient &g) { g.setAngle(45); }) << true;
        QTest::newRow("same curve") << Change([](EditorGradient &g) { g.setDuoCurve(g.duoCurve()); }) << false;
        // The kind, the switch, the tint and both pairs mark the caches stale even for an equal
        // value; the rows from here on record that rule.
        QTest::newRow("same kind") << Change([](EditorGradient &g) { g.setType(g.type()); }) << true;
        QTest::newRow("same switch") << Change([](EditorGradient &g) { g.setEnabled(g.enabled()); }) << true;
        QTest::newRow("same tint") << Change([](EditorGradient &g) { g.setMonoColor(g.monoColor()); }) << true;
        QTest::newRow("same mono pair") << Change([](EditorGradient &g) {
            QGradient c, o;
            g.monoGradients(c, o);
            g.setMonoGradients(c, o);
        }) << true;
        QTest::newRow("same poly pair") << Change([](EditorGradient &g) {
            QGradient c, o;
            g.polyGradients(c, o);
            g.setPolyGradients(c, o);
        }) << true;
    }
    void settersMarkStaleCaches()
    {
        QFETCH(GradientChange, change);
        QFETCH(bool, dirty);
        EditorGradient g;
        g.setEnabled(true);
        // Gives the row "same curve" a real path to set again, not an empty one.
        g.setDuoCurve(mRoot + "/res/object/gradient/flat.acv");
        // Called for its effect only: making a brush fills the caches and clears the mark, without
        // which the false rows could not be told from the true ones.
        g.createBrush(QRectF(0, 0, 10, 10));
        QVERIFY(!g.isDirty());
        change(g);
        QCOMPARE(g.isDirty(), dirty);
    }

    void roundTrips()
    {
        EditorGradient g;
        g.setEnabled(true);
        g.setType(EditorGradient::Mono);
        g.setDuoColor0(QColor(10, 20, 30, 40));
        g.setDuoCurve(mRoot + "/res/object/gradient/flat.acv");
        g.setMonoColor(QColor(0, 128, 255));
        // The two halves have different numbers of stops, and 0.25 has an exact binary form, so
        // its position can be compared exactly after passing through text.
        g.setMonoGradients(gradientOfStopList({ { 0, Qt::black }, { 0.25, Qt::gray }, { 1, Qt::white } }),
            gradientOfStopList({ { 0, QColor(255, 255, 255, 20) }, { 1, QColor(255, 255, 255, 200) } }));
        g.setAngle(-135);
        const QVariantMap saved = g.save().toMap();
        QCOMPARE(saved.value("type").toString(), QString("mono"));
        // Colours are stored as one unsigned number with alpha on top: (10, 20, 30, 40) is
        // 0x280a141e.
        QCOMPARE(saved.value("duoColor0").toUInt(), QColor(10, 20, 30, 40).rgba());

        EditorGradient restored;
        restored.restore(saved);
        // Restoring must leave the value stale, or its first brush would be built from old caches.
        QVERIFY(restored.isDirty());
        QString difference;
        QVERIFY2(gradientSameState(restored.save().toMap(), saved, &difference), qPrintable(difference));

        const QString json = JsonConverter::mapToJsonString(saved, true, nullptr);
        // With its quotes the word matches a type name standing alone, not keys such as
        // "monoColorGradient".
        QVERIFY(json.contains("\"gradient\""));
        // The parsed map is compared before it is restored, so a failure tells whether the JSON or
        // restore() lost something.
        QVERIFY2(gradientSameState(JsonConverter::jsonStringToMap(json, nullptr), saved, &difference), qPrintable(difference));
        EditorGradient fromJson;
        fromJson.restore(JsonConverter::jsonStringToMap(json, nullptr));
        QVERIFY2(gradientSameState(fromJson.save().toMap(), saved, &difference), qPrintable(difference));

    }

    // A value whose curve was never set paints its straight course again after a
    // round trip, through a map and through typed JSON; what stored maps say about
    // the curve keeps its meaning (nothing or "" is the default curve).
    void keepsTheStraightCourseThroughRoundTrips()
    {
        EditorGradient fresh;
        fresh.setEnabled(true);
        const QGradientStops straight = gradientBrushStops(fresh);
        // A missing or empty "duoCurve" means the default curve, so save() has to write something
        // else for a curve that was never set.
        const QVariantMap saved = fresh.save().toMap();
        const QString json = JsonConverter::mapToJsonString(saved, true, nullptr);
        for (const QVariantMap &map : { saved, JsonConverter::jsonStringToMap(json, nullptr) }) {
            EditorGradient again;
            again.restore(map);
            QCOMPARE(gradientBrushStops(again), straight);
            // The getter must still say that no curve is set, not show a path or whatever marks
            // the case in the map.
            QVERIFY(again.duoCurve().isEmpty());
            QString difference;
            QVERIFY2(gradientSameState(again.save().toMap(), saved, &difference), qPrintable(difference));
        }

        // An invalid variant means that the key is taken out; a QVariant holding a null QString is
        // valid and is stored as an empty curve.
        for (const QVariant &stored : { QVariant(), QVariant(QString()) }) {
            QVariantMap map = saved;
            if (stored.isValid())
                map["duoCurve"] = stored;
            else
                map.remove("duoCurve");
            EditorGradient old;
            old.restore(map);
            QCOMPARE(old.duoCurve(), CoResource::path(kGradientDefaultCurve));
            // The reversed default file gives the second colour at stop 0, so the curve was read
            // and not just named.
            QCOMPARE(gradientBrushStops(old).first().second, QColor(255, 153, 0));
        }
    }

    void travelsInVariants()
    {
        EditorGradient g;
        g.setAngle(33);
        // Comes before the lookup by name, since a declared type gets registered at its first use
        // at the latest.
        const QVariant v = QVariant::fromValue(g);
        QCOMPARE(QMetaType::type("EditorGradient"), v.userType());
        QCOMPARE(v.value<EditorGradient>().angle(), 33);
    }
};

LV_TEST_CLASS(TstObjectGradient)

#include "tst_objectgradient.moc"
