/*
 * Pins down the JSON text that JsonConverter writes for QVariant values and what it makes of such
 * text when reading. A value becomes an object with its type name in _t and its content in _v. The
 * tables check exact texts and tolerant reading, and the later tests cover maps, lists, nesting
 * and the resource handler hook, for which HexHandler stands in. Expected warnings are announced
 * with ignoreMessage before the call that causes them, because Qt Test fails a test whose
 * announced message does not arrive.
 */
#include "LvTest.h"

#include "JsonConverter.h"

#include <QFont>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QTransform>

namespace {
// JSON written with single quotes, which read better here than escaped double ones.
QByteArray j(const char *text)
{
    // Each single quote is replaced, so the text passed in cannot contain an apostrophe as data.
    return QByteArray(text).replace('\'', '"');
}

QByteArray compact(const QJsonObject &o)
{
    // QJsonObject keeps its keys sorted and the compact form has no white space, so results can be
    // compared byte for byte.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject parse(const QByteArray &text)
{
    // Text that is malformed or has no object at the top gives an empty object, not an error.
    return QJsonDocument::fromJson(text).object();
}

QGradient blackToWhite()
{
    QGradient g;
    g.setStops({{0.0, QColor(0, 0, 0)}, {1.0, QColor(255, 255, 255)}});
    return g;
}

// Stores byte arrays as hex text under the type "blob".
class HexHandler : public JsonConverter::ResourceHandler
{
public:
    // Counts the byte arrays converted, which lets a test see how many the converter passed in.
    int written = 0;
    // Returning false declines a value and leaves it to the converter. The replacement is itself a
    // variant that the converter writes with its own type, so the bytes "ab" end up as a string
    // value 6162 inside the blob.
    bool convertToJson(const QVariant &value, QString &typeName, QVariant &replacement) override
    {
        if (value.userType() != QMetaType::QByteArray)
            return false;
        ++written;
        typeName = QStringLiteral("blob");
        replacement = QString::fromLatin1(value.toByteArray().toHex());
        return true;
    }
    // The value arrives already decoded from its inner JSON object, hence the check for a QString
    // and not for a JSON type.
    bool convertFromJson(const QVariant &value, const QString &typeName, QVariant &result) override
    {
        if (typeName != QLatin1String("blob") || value.userType() != QMetaType::QString)
            return false;
        result = QByteArray::fromHex(value.toString().toLatin1());
        return true;
    }
};
} // namespace

// The macro specialises a template of Qt's global namespace, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(QGradient *)

class TstJsonConverter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every built-in type: the exact typed value written and the value read back.
    void types_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("back");

        QTest::newRow("bool") << QVariant(true) << j("{'_t':'bool','_v':'true'}") << QVariant(true);
        QTest::newRow("int") << QVariant(-5) << j("{'_t':'int','_v':'-5'}") << QVariant(-5);
        // 4000000000 is above the int limit of 2147483647, so this row fails if the value passes
        // through a signed 32-bit integer.
        QTest::newRow("uint") << QVariant(4000000000u) << j("{'_t':'uint','_v':'4000000000'}")
                              << QVariant(4000000000u);
        QTest::newRow("longlong") << QVariant(qlonglong(-9000000000LL))
                                  << j("{'_t':'longlong','_v':'-9000000000'}")
                                  << QVariant(qlonglong(-9000000000LL));
        // The largest 64-bit unsigned value. A JSON number held as a double could not keep all its
        // digits, but text does.
        QTest::newRow("ulonglong") << QVariant(qulonglong(18446744073709551615ULL))
                                   << j("{'_t':'ulonglong','_v':'18446744073709551615'}")
                                   << QVariant(qulonglong(18446744073709551615ULL));
        QTest::newRow("double 0.1") << QVariant(0.1) << j("{'_t':'double','_v':'0.1'}") << QVariant(0.1);
        QTest::newRow("double 1") << QVariant(1.0) << j("{'_t':'double','_v':'1'}") << QVariant(1.0);
        // A double is written with as many digits as it needs to read back unchanged. Six digits
        // would give 1.23457e+06, as in the sizef row below.
        QTest::newRow("double shortest") << QVariant(1234567.125) << j("{'_t':'double','_v':'1234567.125'}")
                                         << QVariant(1234567.125);
        QTest::newRow("float") << QVariant::fromValue(0.5f) << j("{'_t':'float','_v':'0.5'}")
                               << QVariant::fromValue(0.5f);
        // A character is stored as its decimal code: 'A' is 65.
        QTest::newRow("char") << QVariant(QChar('A')) << j("{'_t':'char','_v':'65'}") << QVariant(QChar('A'));
        QTest::newRow("string") << QVariant(QStringLiteral("h\u00e9")) << QByteArray("{\"_t\":\"string\",\"_v\":\"h\xc3\xa9\"}")
                                << QVariant(QStringLiteral("h\u00e9"));
        // The keys go in as b, a and come out sorted as a, b. Members carry their own type at each
        // level.
        QTest::newRow("map") << QVariant(QVariantMap{{"b", 2}, {"a", QVariantMap{{"x", true}}}})
                             << j("{'_t':'map','_v':{'a':{'_t':'map','_v':{'x':{'_t':'bool','_v':'true'}}},'b':{'_t':'int','_v':'2'}}}")
                             << QVariant(QVariantMap{{"b", 2}, {"a", QVariantMap{{"x", true}}}});
        QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("x")})
                              << j("{'_t':'list','_v':[{'_t':'int','_v':'1'},{'_t':'string','_v':'x'}]}")
                              << QVariant(QVariantList{1, QStringLiteral("x")});
        // Elements are bare strings here, unlike those of a list, which are typed objects.
        QTest::newRow("stringlist") << QVariant(QStringList{"a", "b"})
                                    << j("{'_t':'stringlist','_v':['a','b']}") << QVariant(QStringList{"a", "b"});
        QTest::newRow("rect") << QVariant(QRect(10, 20, 30, 40)) << j("{'_t':'rect','_v':'10,20,30,40'}")
                              << QVariant(QRect(10, 20, 30, 40));
        QTest::newRow("null rect") << QVariant(QRect()) << j("{'_t':'rect','_v':'0,0,0,0'}") << QVariant(QRect());
        // The parts of floating-point geometry keep six significant digits, so 0.1234567 is
        // written as 0.123457 and the value read back differs from the one written.
        QTest::newRow("rectf 6 digits") << QVariant(QRectF(0.1234567, 0, 1, 1))
                                        << j("{'_t':'rectf','_v':'0.123457,0,1,1'}")
                                        << QVariant(QRectF(0.123457, 0, 1, 1));
        QTest::newRow("size") << QVariant(QSize(-1, -1)) << j("{'_t':'size','_v':'-1,-1'}") << QVariant(QSize(-1, -1));
        // The same rounding on a large number: 1234567 becomes 1.23457e+06 and reads as 1234570.
        QTest::newRow("sizef") << QVariant(QSizeF(1234567.0, 0.5)) << j("{'_t':'sizef','_v':'1.23457e+06,0.5'}")
                               << QVariant(QSizeF(1234570.0, 0.5));
        QTest::newRow("line") << QVariant(QLine(1, 2, 3, 4)) << j("{'_t':'line','_v':'1,2,3,4'}") << QVariant(QLine(1, 2, 3, 4));
        QTest::newRow("linef") << QVariant(QLineF(0.5, -2, 3, 4.25)) << j("{'_t':'linef','_v':'0.5,-2,3,4.25'}")
                               << QVariant(QLineF(0.5, -2, 3, 4.25));
        QTest::newRow("point") << QVariant(QPoint(-7, 8)) << j("{'_t':'point','_v':'-7,8'}") << QVariant(QPoint(-7, 8));
        QTest::newRow("pointf") << QVariant(QPointF(1.5, 2)) << j("{'_t':'pointf','_v':'1.5,2'}") << QVariant(QPointF(1.5, 2));
        // Only the family survives. Size 24, bold and italic are lost, and the font read back has
        // default settings.
        QTest::newRow("font") << QVariant(QFont(QStringLiteral("DejaVu Sans"), 24, QFont::Bold, true))
                              << j("{'_t':'font','_v':'DejaVu Sans'}")
                              << QVariant(QFont(QStringLiteral("DejaVu Sans"), -1, -1, false));
        // The nine parts go row by row, with the translation 5,6 in the last row. The expected
        // value uses 0.1f widened to qreal, about 0.1000000015, because the parts come back with
        // float precision.
        QTest::newRow("transform") << QVariant(QTransform(0.1, 0, 0, 0, 1, 0, 5, 6, 1))
                                   << j("{'_t':'transform','_v':'0.1,0,0,0,1,0,5,6,1'}")
                                   << QVariant(QTransform(qreal(0.1f), 0, 0, 0, 1, 0, 5, 6, 1));
    }
    void types()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, json);
        QFETCH(QVariant, back);
        const QJsonObject written = JsonConverter::convertVariantToJson(value, "k", nullptr);
        QCOMPARE(compact(written), json);
        // Reads the expected text and not the written object, so the reader is held to the fixed
        // format by itself.
        const QVariant read = JsonConverter::convertJsonToVariant(parse(json), nullptr);
        // Types are compared first because QVariant can call values of different numeric types
        // equal, such as an int 1 and a uint 1.
        QCOMPARE(read.userType(), back.userType());
        QCOMPARE(read, back);
    }

    void gradientKeepsStopsInRange()
    {
        const QJsonObject written =
            JsonConverter::convertVariantToJson(QVariant::fromValue(blackToWhite()), "g", nullptr);
        // Positions and colours alternate, each colour as a decimal ARGB number: opaque black is
        // 0xff000000, or 4278190080, and opaque white is 0xffffffff, or 4294967295.
        QCOMPARE(compact(written),
                 j("{'_t':'gradient','_v':{'_t':'string','_v':'0,4278190080,1,4294967295'}}"));
        QGradient back = JsonConverter::convertJsonToVariant(written, nullptr).value<QGradient>();
        QCOMPARE(back.stops(), blackToWhite().stops());

        const auto read = [](const char *type, const char *text) {
            const QByteArray json = j("{'_t':'") + type + j("','_v':{'_t':'string','_v':'") + text + j("'}}");
            const QVariant v = JsonConverter::convertJsonToVariant(parse(json), nullptr);
            return v.userType() == JsonConverter::gradientMetaTypeId() ? v.value<QGradient>() : QLinearGradient();
        };
        // A stop at 1.5 lies outside 0 to 1 and is dropped, while the stop before it is kept. The
        // type name QGradient is read like gradient.
        QCOMPARE(read("QGradient", "0,4278190080,1.5,4294967295").stops(), (QGradientStops{{0.0, QColor(0, 0, 0)}}));
        // An odd count leaves the gradient without stops of its own, for which Qt
        // reports its black-to-white fallback.
        QCOMPARE(read("gradient", "0,4278190080,1").stops(), QGradient().stops());
    }

    void compactExampleOfAMap()
    {
        const QVariantMap map{{"opacity", 0.5}, {"rect", QRect(10, 20, 30, 40)}, {"names", QStringList{"a", "b"}}};
        // The flag true asks for the compact form; with false the text has line breaks, as checked
        // below.
        const QString text = JsonConverter::mapToJsonString(map, true, nullptr);
        QCOMPARE(text, QString::fromUtf8(j("{'names':{'_t':'stringlist','_v':['a','b']},'opacity':{'_t':'double','_v':'0.5'},'rect':{'_t':'rect','_v':'10,20,30,40'}}")));
        QCOMPARE(JsonConverter::jsonStringToMap(text, nullptr), map);
        QCOMPARE(JsonConverter::mapToJsonString({}, true, nullptr), QStringLiteral("{}"));
        QVERIFY(JsonConverter::mapToJsonString(map, false, nullptr).contains('\n'));
    }

    void unknownTypesAreLeftOutOfMapsAndEmptyInLists()
    {
        const QRegularExpression unknown(QStringLiteral("^Unknown type: key:"));
        // One announcement covers one message, so three are needed: for the colour, the time and
        // the invalid variant.
        QTest::ignoreMessage(QtWarningMsg, unknown);
        QTest::ignoreMessage(QtWarningMsg, unknown);
        QTest::ignoreMessage(QtWarningMsg, unknown);
        const QVariantMap map{{"color", QColor(Qt::red)}, {"time", QDateTime::currentDateTime()}, {"none", QVariant()}, {"n", 1}};
        QCOMPARE(JsonConverter::mapToJson(map, nullptr).keys(), QStringList{"n"});

        QTest::ignoreMessage(QtWarningMsg, unknown);
        const QJsonObject list = JsonConverter::convertVariantToJson(QVariantList{QColor(Qt::red), 2}, "l", nullptr);
        // The colour leaves an empty object in its place, so the 2 keeps index 1. A map drops the
        // key instead.
        QCOMPARE(compact(list), j("{'_t':'list','_v':[{},{'_t':'int','_v':'2'}]}"));
        // The empty object has no type name, so reading it warns once more and gives an invalid
        // variant.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unknown type: ")));
        const QVariantList back = JsonConverter::convertJsonToVariant(list, nullptr).toList();
        QCOMPARE(back.size(), 2);
        QVERIFY(!back.at(0).isValid());
        QCOMPARE(back.at(1), QVariant(2));
    }

    void lenientReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("bool is case-sensitive") << j("{'_t':'bool','_v':'TRUE'}") << QVariant(false);
        // The content has to be text: the JSON number 12 reads as 0, not as 12.
        QTest::newRow("number as _v") << j("{'_t':'int','_v':12}") << QVariant(0);
        // A part that is no number becomes 0 and the other parts are kept.
        QTest::newRow("bad int part") << j("{'_t':'point','_v':'x,4'}") << QVariant(QPoint(0, 4));
        // With too few parts the whole value falls back to the default-constructed one; the parts
        // that are there are not used.
        QTest::newRow("rect of three") << j("{'_t':'rect','_v':'1,2,3'}") << QVariant(QRect());
        QTest::newRow("sizef of one") << j("{'_t':'sizef','_v':'5'}") << QVariant(QSizeF(-1, -1));
        QTest::newRow("empty rectf") << j("{'_t':'rectf','_v':''}") << QVariant(QRectF(0, 0, 0, 0));
        QTest::newRow("extra parts") << j("{'_t':'size','_v':'3,4,5'}") << QVariant(QSize(3, 4));
        // The default here is the identity matrix, so the 2 has no effect.
        QTest::newRow("short transform") << j("{'_t':'transform','_v':'2,0,0'}") << QVariant(QTransform());
        QTest::newRow("map not object") << j("{'_t':'map','_v':'x'}") << QVariant(QVariantMap());
        // The bare 3 vanishes without leaving a place, so 4 moves up to index 0. An empty object,
        // by contrast, keeps its place as an invalid value.
        QTest::newRow("list skips non-objects")
            << j("{'_t':'list','_v':[3,{'_t':'int','_v':'4'}]}") << QVariant(QVariantList{4});
        QTest::newRow("stringlist not array") << j("{'_t':'stringlist','_v':{}}") << QVariant(QStringList());
        QTest::newRow("other members ignored") << j("{'_t':'int','_v':'7','x':1}") << QVariant(7);
    }
    void lenientReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        const QVariant v = JsonConverter::convertJsonToVariant(parse(json), nullptr);
        QCOMPARE(v.userType(), expected.userType());
        QCOMPARE(v, expected);
    }

    void unknownTypeNameReadsAsInvalidUnderItsKey()
    {
        // The text must match exactly. It has two spaces because the debug stream adds one after
        // the literal, and quotes because it quotes a QString.
        QTest::ignoreMessage(QtWarningMsg, "Unknown type:  \"CURVE\"");
        const QVariantMap map = JsonConverter::jsonStringToMap(j("{'a':{'_t':'CURVE','_v':{}},'b':3}"), nullptr);
        // The two bad members differ: a is an object of unknown type and keeps its key with an
        // invalid value, while b is not an object and is left out.
        QCOMPARE(map.keys(), QStringList{"a"});
        QVERIFY(!map.value("a").isValid());
    }

    void malformedTextGivesEmptyMap()
    {
        QVERIFY(JsonConverter::jsonStringToMap(QStringLiteral("{\"a\":"), nullptr).isEmpty());
        // This is valid JSON, but a map needs an object at the top.
        QVERIFY(JsonConverter::jsonStringToMap(QStringLiteral("[1,2]"), nullptr).isEmpty());
        QVERIFY(JsonConverter::jsonStringToMap(QString(), nullptr).isEmpty());
    }

    void handlerReachesEveryLevel()
    {
        HexHandler handler;
        const QVariantMap inner{{"bytes", QByteArray("\x01\x02", 2)}};
        const QVariantMap map{{"top", QByteArray("ab")},
                              {"list", QVariantList{QByteArray("c"), QVariantList{QByteArray("d")}}},
                              {"map", inner}};
        const QString text = JsonConverter::mapToJsonString(map, true, &handler);
        // The four are top, the c in the list, the d in the list within it, and bytes in the inner
        // map.
        QCOMPARE(handler.written, 4);
        QVERIFY(text.contains(QString::fromUtf8(j("'top':{'_t':'blob','_v':{'_t':'string','_v':'6162'}}"))));
        // The same handler is needed for reading, since the converter does not know the type blob
        // by itself.
        QCOMPARE(JsonConverter::jsonStringToMap(text, &handler), map);

        // Without a handler, byte arrays are values the converter cannot write.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unknown type: key:")));
        QVERIFY(JsonConverter::mapToJson({{"x", QByteArray("1")}}, nullptr).isEmpty());
    }

    void handlerRefusingAReferenceLeavesAnInvalidValue()
    {
        HexHandler handler;
        // HexHandler accepts blob alone. When it declines image, the converter warns as for any
        // unknown type and goes on to read n.
        QTest::ignoreMessage(QtWarningMsg, "Unknown type:  \"image\"");
        const QVariantMap map = JsonConverter::jsonStringToMap(
            j("{'m':{'_t':'image','_v':{'_t':'string','_v':'embed0.png'}},'n':{'_t':'int','_v':'1'}}"), &handler);
        QCOMPARE(map.size(), 2);
        QVERIFY(map.contains("m"));
        QVERIFY(!map.value("m").isValid());
    }

    void deepNestingRoundTrips()
    {
        QVariant v = QVariantMap{{"leaf", QPointF(1.5, -2)}};
        // Even rounds wrap the value in a list and odd rounds in a map, which gives 40 containers
        // around the innermost map. The point 1.5,-2 fits in six digits, so the comparison can be
        // exact.
        for (int i = 0; i < 40; ++i)
            v = (i % 2) ? QVariant(QVariantMap{{"k", v}, {"i", i}}) : QVariant(QVariantList{v, i});
        const QVariantMap map{{"root", v}};
        QCOMPARE(JsonConverter::jsonStringToMap(JsonConverter::mapToJsonString(map, false, nullptr), nullptr), map);
    }
};

LV_TEST_CLASS(TstJsonConverter)
#include "tst_jsonconverter.moc"
