// Light-effect description files as the render reads them: the file reader, and
// elements taken through control references, groups, defines and defaults into
// their variables.
#include "LvTest.h"

#include "LenFixture.h"
#include "LensflareEngine.h"

#include <QTemporaryDir>

#include <functional>

using namespace LensflareEngine;

namespace {

// The first element of a description, prepared and loaded as a render does.
LensflareObjVar firstElementOf(const QVariantMap &description, const QVariantMap &controlValues = {})
{
    // The layout is loaded first because the element's variables are computed against it. Its size
    // of 960 by 640 is what the expected offsets further down rest on.
    LensflareVar layout;
    layout.load(QSize(960, 640), description, QVariantMap());
    // Takes the element as written, resolves its control references and merges its groups. With no
    // objects in the description, value(0) gives an invalid variant and so an empty map, not an
    // access past the end of the list.
    const QVariantMap element = prepareElement(description.value(QStringLiteral("objects")).toList().value(0).toMap(),
                                               description, controlValues);
    LensflareObjVar var;
    // The defines come in only at this stage, so "#op" and "#r" are still plain texts when
    // prepareElement returns.
    var.load(element, description.value(QStringLiteral("defines")).toMap(), layout);
    return var;
}

} // namespace

// Starts with the reading of files, then checks elements at the end of the whole preparation, and
// closes with resources, which go through a shorter one.
class TstLenDescription : public QObject
{
    Q_OBJECT

private slots:
    void fileReader()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Whatever goes wrong, the reader answers with an empty map: for valid JSON whose top
        // level is an array, for a truncated text, for an empty file and for a path that does not
        // exist.
        QVERIFY(LenFixture::readThroughFile(dir, QStringLiteral("array"), "[{\"objects\": []}]").isEmpty());
        QVERIFY(LenFixture::readThroughFile(dir, QStringLiteral("broken"), "{\"objects\": [").isEmpty());
        QVERIFY(LenFixture::readThroughFile(dir, QStringLiteral("empty"), "").isEmpty());
        QVERIFY(readLenFile(dir.filePath(QStringLiteral("missing.len"))).isEmpty());
        QVERIFY(readControls(dir.filePath(QStringLiteral("missing.len"))).isEmpty());

        // The file stays in the directory as "full.len", and readControls opens it again below.
        const QVariantMap d = LenFixture::readThroughFile(
            dir, QStringLiteral("full"),
            "{\"objects\": [{\"number\": 3, \"view\": null}], \"anchorAngle\": 15,"
            " \"controls\": [{\"name\": \"size\", \"control\": \"sliderbox\"}]}");
        const QVariant number = d.value(QStringLiteral("objects")).toList().value(0).toMap().value(QStringLiteral("number"));
        // A number written without a fraction must still arrive as a double, so code further on
        // meets one numeric type for 3 and 3.0 alike.
        QCOMPARE(number.userType(), int(QMetaType::Double));
        QCOMPARE(number.toDouble(), 3.0);
        // A null keeps its key but has an invalid value. Only contains() can tell this from a key
        // that was never written.
        QVERIFY(d.value(QStringLiteral("objects")).toList().value(0).toMap().contains(QStringLiteral("view")));
        QVERIFY(!d.value(QStringLiteral("objects")).toList().value(0).toMap().value(QStringLiteral("view")).isValid());
        QCOMPARE(d.value(QStringLiteral("anchorAngle")).toDouble(), 15.0);
        const QVariantList controls = readControls(dir.filePath(QStringLiteral("full.len")));
        QCOMPARE(controls.size(), 1);
        QCOMPARE(controls.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("size"));
    }

    // One description per row; the check looks at the first element's variables.
    void elementsThroughTheWholeOrder()
    {
        // Each row brings its own predicate, since the rows look at different variables; the name
        // is the message when a row fails.
        struct Row {
            const char *name;
            const char *description;
            std::function<bool(const LensflareObjVar &)> holds;
        };
        // The same array means different things by where it stands. In the defaults, [2] scales by
        // 2. In an element it first passes the resolving of control references, where a list entry
        // that is no map becomes an empty one, so the scale ends at 0. An empty array leaves the
        // scale from the defaults, 3, in force. Partial positions overwrite only the entries they
        // have: "-1,2" leaves the third at 1.
        const Row rows[] = {
            {"a fractional number is truncated", R"({"objects": [{"number": 2.9}]})",
             [](const LensflareObjVar &v) { return v.number == 2; }},
            {"a text scale scales both axes", R"({"objects": [{"scale": "0.5"}]})",
             [](const LensflareObjVar &v) { return v.scale[0] == 0.5 && v.scale[1] == 0.5; }},
            {"a two-part scale text scales x and y", R"({"objects": [{"scale": "2,3"}]})",
             [](const LensflareObjVar &v) { return v.scale[0] == 2 && v.scale[1] == 3; }},
            {"an array scale in the defaults scales by its number",
             R"({"defaults": {"scale": [2]}, "objects": [{}]})",
             [](const LensflareObjVar &v) { return v.scale[0] == 2 && v.scale[1] == 2; }},
            {"an array scale in an element becomes an empty object", R"({"objects": [{"scale": [2]}]})",
             [](const LensflareObjVar &v) { return v.scale[0] == 0 && v.scale[1] == 0; }},
            {"an empty array scale changes nothing", R"({"defaults": {"scale": "3"}, "objects": [{"scale": []}]})",
             [](const LensflareObjVar &v) { return v.scale[0] == 3 && v.scale[1] == 3; }},
            {"a short pos keeps its other entries", R"({"objects": [{"pos": [0.5]}]})",
             [](const LensflareObjVar &v) { return v.pos[1] == 1 && v.pos[2] == 1; }},
            {"a pos text replaces the entries it has", R"({"objects": [{"pos": "-1,2"}]})",
             [](const LensflareObjVar &v) { return v.pos[0] == -1 && v.pos[1] == 2 && v.pos[2] == 1; }},
            {"an opacity define holding a text",
             R"({"defines": {"op": "0.25"}, "objects": [{"opacity": "#op"}]})",
             [](const LensflareObjVar &v) { return qFuzzyCompare(v.opacityValue, 0.25); }},
            {"an opacity define that is missing", R"({"objects": [{"opacity": "#op"}]})",
             [](const LensflareObjVar &v) { return v.opacityValue == 0; }},
            {"the defaults' opacity, rotation and rotate type stand in for absent keys",
             R"({"defaults": {"opacity": 0.4, "rotate": "#r", "rotate-type": "rotate", "angle-head": 30},
                 "defines": {"r": 12}, "objects": [{}]})",
             [](const LensflareObjVar &v) {
                 // The element is empty, so all four values come from the defaults. The rotation
                 // also shows that a define is looked up for a default: "#r" leads to 12.
                 return v.opacityValue == 0.4 && v.rotate == 12 && v.rotateType == QLatin1String("rotate")
                     && v.angleHead == 30;
             }},
            {"no rotate type anywhere is fix", R"({"objects": [{}]})",
             [](const LensflareObjVar &v) { return v.rotateType == QLatin1String("fix"); }},
            {"the second of two groups wins",
             R"({"groups": {"g1": {"hue": 10}, "g2": {"hue": 20}}, "objects": [{"group": "g1,g2"}]})",
             [](const LensflareObjVar &v) { return v.hue == 20; }},
            {"an element's own hue wins over its groups",
             R"({"groups": {"g1": {"hue": 10}, "g2": {"hue": 20}}, "objects": [{"group": "g1,g2", "hue": 5}]})",
             [](const LensflareObjVar &v) { return v.hue == 5; }},
            {"a group replaces a key sorting before \"group\"",
             R"({"groups": {"g": {"blend": "add"}}, "objects": [{"blend": "screen", "group": "g"}]})",
             [](const LensflareObjVar &v) { return v.blend == QLatin1String("add"); }},
            {"a control reference reaches the element before its groups",
             R"({"controls": [{"name": "size", "control": "sliderbox", "valuetype": "real"}],
                 "groups": {"g": {"opacity": "%size"}}, "objects": [{"rotate": "%size-10", "group": "g"}]})",
             [](const LensflareObjVar &v) { return v.rotate == 30 && v.opacityValue == 0; }},
            {"an unknown group name merges nothing", R"({"objects": [{"group": "nope,", "hue": 7}]})",
             [](const LensflareObjVar &v) { return v.hue == 7; }},
            {"hue from the background leaves the shift at 0",
             R"({"objects": [{"hue": "background", "saturation": 40.7}]})",
             [](const LensflareObjVar &v) {
                 // A hue of "background" sets a flag and leaves the number at 0, and the flag for
                 // saturation stays off. The saturation of 40.7 is truncated to 40.
                 return v.hue == 0 && v.hueFromBackground && v.saturation == 40 && !v.saturationFromBackground;
             }},
            {"offsets count in 960ths", R"({"objects": [{"offset": "0.5,-0.25", "drawoffset": "1,0"}]})",
             [](const LensflareObjVar &v) {
                 // Both axes are multiplied by 960: 0.5 gives 480 and -0.25 gives -240. With the
                 // layout's height of 640 the second would be -160.
                 return v.offset == QPointF(480, -240) && v.drawOffset == QPointF(960, 0);
             }},
            {"a clip text with an oval shape", R"({"objects": [{"clip": "0.8,0.8,0,oval"}]})",
             [](const LensflareObjVar &v) {
                 // The text is read as width, height, padding and shape, in that order.
                 return v.clip && v.clipShape == LensflareObjVar::ClipEllipse && v.clipPaddingValue == 0
                     && v.clipSize[0] == 0.8;
             }},
            {"a clip of one number is no clip", R"({"objects": [{"clip": "0.8"}]})",
             [](const LensflareObjVar &v) { return !v.clip; }},
            {"an unreadable tint is white", R"({"objects": [{"tint": "red"}]})",
             [](const LensflareObjVar &v) { return v.hasTint && v.tintColor == QColor(Qt::white); }},
            {"a huge number is bounded", R"({"objects": [{"number": 1e12}]})",
             [](const LensflareObjVar &v) { return v.number == kMaxInstances; }},
            {"a resource reference", R"({"objects": [{"file": "$glow"}]})",
             [](const LensflareObjVar &v) { return v.typeResource() && v.file == QLatin1String("$glow"); }},
        };
        // Passed to each row, but only one refers to it. There the element's own "%size-10"
        // becomes 40 - 10 = 30, while the "%size" that the group brings in arrives after
        // references have been resolved, stays a text and reads as opacity 0. Resolving again
        // after the merge would change that result.
        const QVariantMap controlValues{{QStringLiteral("size"), 40.0}};
        for (const Row &row : rows) {
            const QVariantMap description = LenFixture::json(row.description);
            // Guards the table itself: a description that does not parse would leave an empty
            // element, and a check such as the "fix" rotate type could then pass without testing
            // its row.
            QVERIFY2(!description.isEmpty(), row.name);
            QVERIFY2(row.holds(firstElementOf(description, controlValues)), row.name);
        }
    }

    // A resource has its control references resolved but keeps "group" as plain text, unlike an
    // element, where the group is merged.
    void resourcesPassControlReferencesOnly()
    {
        const QVariantMap d = LenFixture::json(
            R"({"controls": [{"name": "size", "control": "sliderbox", "valuetype": "real"}],
                "groups": {"g": {"w": 1}},
                "resources": {"glow": {"type": "gradient", "w": "%size+2.5", "group": "g"}}})");
        const QVariantMap values{{QStringLiteral("size"), 40.0}};
        // The name is passed with its leading "$", as an element's "file" key writes it.
        const QVariantMap r = prepareResource(QStringLiteral("$glow"), d, values);
        // The slider's 40.0 plus the offset 2.5. The "w" of 1 in the group must not show up here.
        QCOMPARE(r.value(QStringLiteral("w")).toDouble(), 42.5);
        QCOMPARE(r.value(QStringLiteral("group")).toString(), QStringLiteral("g"));
        // An unknown name and a known name without the "$" both give an empty map.
        QVERIFY(prepareResource(QStringLiteral("$nope"), d, values).isEmpty());
        QVERIFY(prepareResource(QStringLiteral("glow"), d, values).isEmpty());
    }
};

LV_TEST_CLASS(TstLenDescription)
#include "tst_lendescription.moc"
