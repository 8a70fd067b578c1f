// User control values mapped into light-effect keys: the control types, the
// references with offsets, texts and colours, lists of maps, groups and the
// typed drawing readers.
#include "LvTest.h"

#include "LenFixture.h"
#include "LensflareEngine.h"

using namespace LensflareEngine;

namespace {

// Builds a declaration list with a single control. The valuetype key is left out altogether when
// no type is passed, so a row can stand for a control that declares none.
QVariantList controlsDeclaring(const char *name, const char *control, const char *valueType = nullptr)
{
    // The name is stored just as given, because a text reference is declared under its whole text
    // without the first percent sign: "%a,%b" belongs to the control named "a,%b".
    QVariantMap c{{QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("control"), QString::fromUtf8(control)}};
    if (valueType)
        c.insert(QStringLiteral("valuetype"), QString::fromUtf8(valueType));
    return QVariantList{c};
}

} // namespace

// Goes from single parts to whole maps: the type a declaration gives, one resolved reference, a
// resolved map with its lists, the merging of groups, and last the typed readers that work on a
// finished map.
class TstLenControls : public QObject
{
    Q_OBJECT

private slots:
    void controlTypes()
    {
        // The declarations hold the awkward cases on purpose: "count" has no valuetype, "k"
        // appears twice with different types, and "-neg" starts with a character that otherwise
        // opens an offset.
        const QVariantList controls = LenFixture::jsonList(R"([
            {"name": "size", "control": "sliderbox", "valuetype": "real"},
            {"name": "count", "control": "sliderbox"},
            {"name": "flag", "control": "checkbox"},
            {"name": "tint", "control": "color"},
            {"name": "shape", "control": "lightshape"},
            {"name": "k", "control": "constant", "valuetype": "vector"},
            {"name": "k", "control": "constant", "valuetype": "int"},
            {"name": "v", "control": "value", "valuetype": "real"},
            {"name": "-neg", "control": "checkbox"}])");
        struct Row {
            const char *name;
            int type;
        };
        // A lookup must ignore offsets, even chained ones: "size+2-1" still finds "size". A slider
        // without a valuetype counts as Int, the doubled "k" comes out as Int and not as a vector,
        // and a control of kind "value" stays unknown although it declares "real". The leading
        // minus of "-neg" belongs to the name and must not be cut off as an offset.
        const Row rows[] = {
            {"size", QMetaType::Double},   {"size-10", QMetaType::Double}, {"size+2-1", QMetaType::Double},
            {"count", QMetaType::Int},     {"flag-1", QMetaType::Bool},    {"tint", QMetaType::QColor},
            {"shape", QMetaType::QString}, {"k", QMetaType::Int},          {"v", QMetaType::UnknownType},
            {"nope", QMetaType::UnknownType}, {"-neg", QMetaType::Bool},
        };
        for (const Row &row : rows)
            QVERIFY2(getControlType(QString::fromUtf8(row.name), controls) == row.type, row.name);
    }

    void references()
    {
        // The controls declare what exists, the values hold what the user set under each control's
        // name, and the params are the map in which the reference under "k" stands.
        struct Row {
            const char *name;
            QVariantList controls;
            QVariantMap values;
            QVariantMap params;
            QVariant expected; // invalid: the key reads as absent
        };
        // These two lists differ only in the valuetype, which decides the type of the result: 40.0
        // with "-10" gives the double 30.0, while 7.0 with "-2" gives the integer 5.
        const QVariantList realSize = controlsDeclaring("size", "sliderbox", "real");
        const QVariantList intSize = controlsDeclaring("size", "sliderbox", "int");
        const QVariantMap size40{{QStringLiteral("size"), 40.0}};
        // The value is a double even for the integer control, so the integer rows also cover the
        // conversion from the stored type to the declared one.
        const QVariantMap size7{{QStringLiteral("size"), 7.0}};
        const auto ref = [](const char *text) { return QVariantMap{{QStringLiteral("k"), QString::fromUtf8(text)}}; };
        // An undeclared control gives an invalid result, but a declared one without a value gives
        // the zero of its type, and the offset is then not applied: "%size-1" yields 0.0, not
        // -1.0. A check box counts as a number, so true with "-1" becomes false. In 0x80ff8000 the
        // 0x80 is alpha and is dropped, leaving 255, 128, 0. Text pieces are joined with commas
        // and a missing piece takes its comma with it; a piece without a percent sign is looked up
        // in the same map, as "file" is.
        const Row rows[] = {
            {"double", realSize, size40, ref("%size"), 40.0},
            {"double minus", realSize, size40, ref("%size-10"), 30.0},
            {"double plus", realSize, size40, ref("%size+2.5"), 42.5},
            {"integer minus", intSize, size7, ref("%size-2"), 5},
            {"integer plus", intSize, size7, ref("%size+3"), 10},
            {"integer bad suffix", intSize, size7, ref("%size-x"), 7},
            {"declared but missing (integer)", intSize, {}, ref("%size"), 0},
            {"declared but missing (double)", realSize, {}, ref("%size-1"), 0.0},
            {"undeclared", realSize, size40, ref("%width"), QVariant()},
            {"not a reference", realSize, size40, ref("size"), QStringLiteral("size")},
            {"empty text", realSize, size40, ref(""), QStringLiteral("")},
            {"a number stands", realSize, size40, QVariantMap{{QStringLiteral("k"), 3.0}}, 3.0},
            {"check box", controlsDeclaring("flag", "checkbox"), {{QStringLiteral("flag"), true}}, ref("%flag"), true},
            {"check box with a suffix", controlsDeclaring("flag", "checkbox"), {{QStringLiteral("flag"), true}},
             ref("%flag-1"), false},
            {"colour drops the stored alpha", controlsDeclaring("c", "color"), {{QStringLiteral("c"), 0x80ff8000u}},
             ref("%c"), QColor(255, 128, 0, 255)},
            {"colour text", controlsDeclaring("c", "color"), {{QStringLiteral("c"), QStringLiteral("1,2,3")}},
             ref("%c"), QColor(1, 2, 3)},
            {"colour text of two parts", controlsDeclaring("c", "color"),
             {{QStringLiteral("c"), QStringLiteral("255,128")}}, ref("%c"), QColor(255, 255, 255)},
            {"colour missing", controlsDeclaring("c", "color"), {}, ref("%c"), QColor(255, 255, 255)},
            {"text of two controls, first missing", controlsDeclaring("a,%b", "lightshape"),
             {{QStringLiteral("b"), QStringLiteral("y")}}, ref("%a,%b"), QStringLiteral("y")},
            {"text of two controls", controlsDeclaring("a,%b", "lightshape"),
             {{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("y")}}, ref("%a,%b"),
             QStringLiteral("x,y")},
            {"text with a missing first piece", controlsDeclaring("lit,%a", "lightshape"),
             {{QStringLiteral("a"), QStringLiteral("x")}}, ref("%lit,%a"), QStringLiteral("x")},
            {"text naming a key of the same map", controlsDeclaring("a,file", "constant", "string"),
             {{QStringLiteral("a"), QStringLiteral("x")}},
             QVariantMap{{QStringLiteral("k"), QStringLiteral("%a,file")}, {QStringLiteral("file"), QStringLiteral("f.png")}},
             QStringLiteral("x,f.png")},
        };
        for (const Row &row : rows) {
            // The key is "k" in each row, the one under which the ref helper stores its text.
            const QVariant got = makeControlParamValue(row.params, QStringLiteral("k"), row.controls, row.values);
            // Validity is compared first, because an invalid expectation means there is no type or
            // value left to compare.
            QVERIFY2(got.isValid() == row.expected.isValid(), row.name);
            if (row.expected.isValid()) {
                // The type needs its own check: comparing variants converts between numeric types,
                // so an integer 5 would equal a double 5.0 and a wrong result type would go
                // unnoticed.
                QVERIFY2(got.userType() == row.expected.userType(), row.name);
                QVERIFY2(got == row.expected, row.name);
            }
            if (row.expected.userType() == QMetaType::QColor)
                QVERIFY2(got.value<QColor>().alpha() == 255, row.name);
        }
    }

    // Covers two separate steps: makeControlParams resolves references through nested lists, and
    // makeGroupParams then merges named groups into an element.
    void wholeMaps()
    {
        const QVariantList controls = controlsDeclaring("size", "sliderbox", "real");
        const QVariantMap values{{QStringLiteral("size"), 40.0}};
        // A list is taken as a list of maps. Its first entry is resolved like any other map, so
        // "%size" becomes 40.0, while the plain 5 is no map and turns into an empty one instead of
        // being dropped, which keeps the positions in the list.
        const QVariantMap resolved = makeControlParams(
            LenFixture::json(R"({"list": [{"w": "%size"}, 5], "n": 2, "t": "plain", "u": "%nope"})"), controls, values);
        QCOMPARE(resolved.value(QStringLiteral("list")).toList(),
                 (QVariantList{QVariantMap{{QStringLiteral("w"), 40.0}}, QVariantMap()}));
        QCOMPARE(resolved.value(QStringLiteral("n")).toDouble(), 2.0);
        QCOMPARE(resolved.value(QStringLiteral("t")).toString(), QStringLiteral("plain"));
        // A reference to an undeclared control keeps its key with an invalid value. Both checks
        // are needed, since value() also returns an invalid variant for a key that is not there.
        QVERIFY(resolved.contains(QStringLiteral("u")));
        QVERIFY(!resolved.value(QStringLiteral("u")).isValid());

        struct Row {
            const char *name;
            const char *element;
            const char *expected;
        };
        // "g1" and "g2" share "hue", so the order of merging shows; only "g2" has "clip", which
        // shows that keys from the losing group survive.
        const QVariantMap groups = LenFixture::json(
            R"({"g": {"blend": "add", "scale": 3}, "g1": {"hue": 1}, "g2": {"hue": 2, "clip": "1,1"}})");
        // The outcome follows the sorted order of the map's keys. "blend" sorts before "group", so
        // the group's "add" replaces "screen"; "scale" sorts after it, so the element's 2 replaces
        // the group's 3. With "g2,g1" the hue goes from 2 to 1 and ends at the element's own 9.
        // The name " g1" keeps its leading space and therefore matches no group.
        const Row rows[] = {
            {"before and after group", R"({"blend": "screen", "group": "g", "scale": 2})",
             R"({"blend": "add", "scale": 2})"},
            {"a later group wins", R"({"group": "g1,g2"})", R"({"hue": 2, "clip": "1,1"})"},
            {"the element's own key wins", R"({"group": "g2,g1", "hue": 9})", R"({"hue": 9, "clip": "1,1"})"},
            {"names are not trimmed; unknown and empty names merge nothing", R"({"group": " g1,,nope", "x": 1})",
             R"({"x": 1})"},
            {"no group", R"({"x": 1})", R"({"x": 1})"},
        };
        // Whole maps are compared, so a "group" key left over in the result would fail the row as
        // well.
        for (const Row &row : rows)
            QVERIFY2(makeGroupParams(LenFixture::json(row.element), groups) == LenFixture::json(row.expected), row.name);
    }

    // The third argument is the fallback, and it stands in for an absent key only. A value that is
    // present but unreadable gives zero instead, as "abc" does.
    void drawReaders()
    {
        // "f" and "F" are two different keys, because map keys are case-sensitive; they hold the
        // two spellings of the false text.
        const QVariantMap p = LenFixture::json(
            R"({"t": "1.5", "w": "abc", "i": "2.7", "n": 2.7, "f": "false", "F": "FALSE", "z": "0", "y": "yes", "b": true})");
        QCOMPARE(getDrawDouble(QStringLiteral("t"), p, 9), 1.5);
        QCOMPARE(getDrawDouble(QStringLiteral("w"), p, 9), 0.0);
        QCOMPARE(getDrawDouble(QStringLiteral("n"), p, 9), 2.7);
        QCOMPARE(getDrawDouble(QStringLiteral("absent"), p, 9), 9.0);
        // The text "2.7" is no whole number, so reading it as an integer gives 0: neither 2 nor
        // the fallback 9.
        QCOMPARE(getDrawInt(QStringLiteral("i"), p, 9), 0);
        // A real number goes through QVariant's own conversion, so the expectation is computed in
        // the same way instead of being written out as a rounded or truncated number.
        QCOMPARE(getDrawInt(QStringLiteral("n"), p, 9), QVariant(2.7).toInt());
        QCOMPARE(getDrawInt(QStringLiteral("absent"), p, 9), 9);
        // For the keys that are present, the fallback is the opposite of the expected result, so a
        // reader that wrongly returned its fallback would fail.
        QCOMPARE(getDrawBool(QStringLiteral("f"), p, true), false);
        QCOMPARE(getDrawBool(QStringLiteral("F"), p, true), false);
        QCOMPARE(getDrawBool(QStringLiteral("z"), p, true), false);
        QCOMPARE(getDrawBool(QStringLiteral("y"), p, false), true);
        QCOMPARE(getDrawBool(QStringLiteral("b"), p, false), true);
        QCOMPARE(getDrawBool(QStringLiteral("absent"), p, true), true);
    }
};

// The moc file is included below because the Q_OBJECT class is declared in a source file and not
// in a header.
LV_TEST_CLASS(TstLenControls)
#include "tst_lencontrols.moc"
