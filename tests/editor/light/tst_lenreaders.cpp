// The value readers of light-effect descriptions on the written forms of a key,
// the random ranges and their shaping, and the per-thread generator.
#include "LvTest.h"

#include "LenFixture.h"
#include "LensflareEngine.h"

#include <QSet>
#include <QThread>

#include <cmath>
#include <functional>
#include <vector>

using namespace LensflareEngine;

namespace {

const QVariantMap kReaderDefines = LenFixture::json(
    R"({"two": 2, "text": "0.25", "list": [4, 5], "empty": [], "word": "3,x", "flag": true})");

QVariantMap objectWith(const QVariant &value)
{
    return QVariantMap{{QStringLiteral("k"), value}};
}

// The values a range gives for draws of a fresh sequence.
std::vector<double> drawsOf(const LensflareRange &range, int count, const std::function<double(int)> &position)
{
    seedRandom(99);
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(range.getRange(position(i), -1));
    return out;
}

std::vector<int> sequenceOnThread(unsigned int seed, int count)
{
    std::vector<int> out;
    QThread *thread = QThread::create([&] {
        seedRandom(seed);
        for (int i = 0; i < count; ++i)
            out.push_back(nextRandom());
    });
    thread->start();
    thread->wait();
    delete thread;
    return out;
}

} // namespace

class TstLenReaders : public QObject
{
    Q_OBJECT

private slots:
    void scalarReaders()
    {
        struct Row {
            const char *name;
            QVariant value; // invalid: the key is absent
            QString text;   // getObjectString with the default "dflt"
            double number;  // getObjectDouble with the default 9
        };
        const Row rows[] = {
            {"absent", QVariant(), QStringLiteral("dflt"), 9},
            {"number", 2.5, QStringLiteral("2.5"), 2.5},
            {"whole number", 2.0, QStringLiteral("2"), 2},
            {"text with blanks", QStringLiteral(" 1.5 "), QStringLiteral(" 1.5 "), 1.5},
            {"comma text", QStringLiteral(" 1, 2.5 , x"), QStringLiteral(" 1, 2.5 , x"), 0},
            {"word", QStringLiteral("abc"), QStringLiteral("abc"), 0},
            {"decimal comma is no number", QStringLiteral("1,5"), QStringLiteral("1,5"), 0},
            {"define of a number", QStringLiteral("#two"), QStringLiteral("2.000000"), 2},
            {"define of a text", QStringLiteral("#text"), QStringLiteral("0.25"), 0.25},
            {"define of a list", QStringLiteral("#list"), QStringLiteral("0.000000"), 4},
            {"define of an empty list", QStringLiteral("#empty"), QStringLiteral("0.000000"), 9},
            {"define of a boolean", QStringLiteral("#flag"), QStringLiteral("1.000000"), 1},
            {"missing define", QStringLiteral("#nope"), QStringLiteral("0.000000"), 0},
            {"list", LenFixture::jsonList("[7, 8]"), QString(), 7},
            {"empty list", QVariantList(), QString(), 9},
            {"boolean", true, QStringLiteral("true"), 1},
        };
        for (const Row &row : rows) {
            const QVariantMap object = row.value.isValid() ? objectWith(row.value) : QVariantMap();
            const QString k = QStringLiteral("k");
            QVERIFY2(getObjectString(object, kReaderDefines, k, QStringLiteral("dflt")) == row.text, row.name);
            QVERIFY2(getObjectDouble(object, kReaderDefines, k, 9) == row.number, row.name);
        }
    }

    void listReader()
    {
        struct Row {
            const char *name;
            QVariant value;
            QVariantList expected;
        };
        const QString nd = QString::fromUtf8("\u0663\u0665"); // Arabic-Indic 3 and 5
        const Row rows[] = {
            {"absent", QVariant(), {}},
            {"trimmed parts, digits become numbers", QStringLiteral(" 1, 2.5 , x"),
             {1.0, QStringLiteral("2.5"), QStringLiteral("x")}},
            {"an empty part is 0", QStringLiteral("1,,2"), {1.0, 0.0, 2.0}},
            {"digits of any script", nd + QStringLiteral(",-1"), {35.0, QStringLiteral("-1")}},
            {"a number is a list of one", 0.5, {0.5}},
            {"an array stands as it is", LenFixture::jsonList(R"([1, "a"])"), {1.0, QStringLiteral("a")}},
            {"define of a list", QStringLiteral("#list"), {4.0, 5.0}},
            {"define of a number", QStringLiteral("#two"), {2.0}},
            {"define of a text is split", QStringLiteral("#word"), {3.0, QStringLiteral("x")}},
            {"a missing define is its own text", QStringLiteral("#nope"), {QStringLiteral("#nope")}},
            {"a boolean is no list", true, {}},
        };
        for (const Row &row : rows) {
            const QVariantMap object = row.value.isValid() ? objectWith(row.value) : QVariantMap();
            const QVariantList got = getObjectList(object, kReaderDefines, QStringLiteral("k"));
            QVERIFY2(got == row.expected, row.name);
            for (int i = 0; i < got.size(); ++i)
                QVERIFY2(got.at(i).userType() == row.expected.at(i).userType(), row.name);
        }
    }

    void colourAndScaleReaders()
    {
        const QColor fallback(1, 2, 3);
        const QString k = QStringLiteral("k");
        QCOMPARE(getObjectColor(objectWith(QStringLiteral("255, 128, 0, 7")), {}, k, fallback), QColor(255, 128, 0));
        QCOMPARE(getObjectColor(objectWith(QStringLiteral("255, 128, 0, 7")), {}, k, fallback).alpha(), 255);
        QCOMPARE(getObjectColor(objectWith(QStringLiteral("255,128")), {}, k, fallback), fallback);
        QCOMPARE(getObjectColor(objectWith(QStringLiteral("a,b,c")), {}, k, fallback), QColor(0, 0, 0));
        QCOMPARE(getObjectColor(objectWith(QStringLiteral("#c")), LenFixture::json(R"({"c": "9,8,7"})"), k, fallback),
                 QColor(9, 8, 7));
        QCOMPARE(getObjectColor({}, {}, k, fallback), fallback);

        struct Row {
            const char *name;
            QVariant value;
            double x, y;
            bool present;
        };
        const Row rows[] = {
            {"absent", QVariant(), 2, 4, false},
            {"number", 0.5, 1, 2, true},
            {"text", QStringLiteral("0.5"), 1, 2, true},
            {"two-part text", QStringLiteral("2, 3"), 4, 12, true},
            {"define", QStringLiteral("#two"), 4, 8, true},
            {"list of one", LenFixture::jsonList("[3]"), 6, 12, true},
            {"list of two", LenFixture::jsonList("[3, 0.5]"), 6, 2, true},
            {"empty list", QVariantList(), 2, 4, true},
        };
        for (const Row &row : rows) {
            double scale[2] = {2, 4};
            const QVariantMap object
                = row.value.isValid() ? QVariantMap{{QStringLiteral("scale"), row.value}} : QVariantMap();
            QVERIFY2(getScaleValue(object, kReaderDefines, scale) == row.present, row.name);
            QVERIFY2(scale[0] == row.x && scale[1] == row.y, row.name);
        }
    }

    void keyframes()
    {
        struct Row {
            const char *keys;
            double position;
            double expected;
        };
        const Row rows[] = {
            {"[0, 1, 1, 0]", 0.25, 0.75},  {"[0, 1, 1, 0]", -0.25, 0.75}, {"[0, 1, 1, 0]", 2, 0},
            {"[0, 1, 1, 0]", 0, 1},        {"[-1, 0, 1, 2]", -0.5, 0.5},  {"[-1, 0, 1, 2]", -3, 0},
            {"[0, 5]", -7, 5},             {"[0, 5]", 100, 5},            {"[3]", 0.5, -1},
            {"[0, 0, 1, 10, 2]", 0.5, 5},  {"[0.5, 2, 1, 4]", 0.2, 2},    {"[]", 0, -1},
        };
        for (const Row &row : rows) {
            const QVariantList keys = LenFixture::jsonList(row.keys);
            QVERIFY2(qFuzzyCompare(1 + getAniValue(keys, row.position, -1), 1 + row.expected),
                     qPrintable(QStringLiteral("%1 at %2").arg(row.keys).arg(row.position)));
        }
        // Through a key: a comma text, and a list too short to be a curve.
        const QVariantMap object{{QStringLiteral("a"), QStringLiteral("0,2,1,4")}, {QStringLiteral("b"), 3.0}};
        QCOMPARE(getAniValue(object, {}, QStringLiteral("a"), 0.5, -1), 3.0);
        QCOMPARE(getAniValue(object, {}, QStringLiteral("b"), 0.5, -1), -1.0);
    }

    void rangeReading()
    {
        LensflareRange r;
        QVERIFY(!getRangeValue({}, {}, QStringLiteral("k"), r));
        QVERIFY(!getRangeValue(objectWith(3.0), {}, QStringLiteral("k"), r));
        QVERIFY(!r.valid);
        QCOMPARE(r.getRange(0.5, 7.0), 7.0);

        QVERIFY(getRangeValue(objectWith(LenFixture::jsonList(R"([1, 2, "right", 5])")), {}, QStringLiteral("k"), r));
        QVERIFY(r.valid);
        QCOMPARE(r.weight, 1.0);
        QCOMPARE(r.distribution, QStringLiteral("right"));

        LensflareRange negative;
        // Integers, as a map made in code holds them, count as numbers too.
        QVERIFY(getRangeValue(objectWith(QVariantList{1, 2, QStringLiteral("left"), -3}), {}, QStringLiteral("k"), negative));
        QCOMPARE(negative.weight, 0.0);

        LensflareRange option;
        QVERIFY(getRangeValue(objectWith(QStringLiteral("0,90,left,ignore")), {}, QStringLiteral("k"), option));
        QCOMPARE(option.option, QStringLiteral("ignore"));
        QCOMPARE(option.weight, 1.0);
    }

    void rangeDraws()
    {
        // Three steps give 0, 1/2 or 1 before shaping, and the eased curve passes
        // through the same three values, so every draw is 2, 3 or 4.
        LensflareRange stepped;
        QVERIFY(getRangeValue(objectWith(LenFixture::jsonList(R"([2, 4, "both", 0.5, 3])")), {}, QStringLiteral("k"),
                              stepped));
        QCOMPARE(stepped.steps, 3);
        QSet<double> seen;
        for (double v : drawsOf(stepped, 200, [](int) { return 0.5; }))
            seen.insert(v);
        QCOMPARE(seen, (QSet<double>{2, 3, 4}));

        // Uniform with weight 1 spreads five instances evenly, in drawing order.
        LensflareRange uniform;
        QVERIFY(getRangeValue(objectWith(QStringLiteral("10,20,uniform")), {}, QStringLiteral("k"), uniform));
        QCOMPARE(drawsOf(uniform, 5, [](int i) { return i / 4.0; }), (std::vector<double>{10, 12.5, 15, 17.5, 20}));

        // The shaping words against the plain draw of the same sequence.
        LensflareRange plain;
        plain.minValue = 0;
        plain.maxValue = 1;
        plain.valid = true;
        const std::vector<double> base = drawsOf(plain, 50, [](int) { return 0.0; });
        struct Shape {
            const char *word;
            double (*of)(double);
        };
        const Shape shapes[] = {
            {"leftQuad", [](double b) { return b * b; }},
            {"right", [](double b) { return std::cbrt(b); }},
            {"rightQuad", [](double b) { return std::sqrt(b); }},
            {"center", [](double b) { return b < 0.5 ? (1 - std::pow(2 * b - 1, 4)) / 2 : std::pow(2 * b - 1, 4) / 2 + 0.5; }},
            {"both", [](double b) { return b < 0.5 ? 8 * std::pow(b, 4) : 1 - 8 * std::pow(b - 1, 4); }},
            {"left", [](double b) { return b; }},
            {"", [](double b) { return b; }},
        };
        for (const Shape &shape : shapes) {
            LensflareRange r = plain;
            r.minValue = -2;
            r.maxValue = 6;
            r.distribution = QString::fromLatin1(shape.word);
            r.weight = 0.75;
            const std::vector<double> got = drawsOf(r, 50, [](int) { return 0.0; });
            for (size_t i = 0; i < got.size(); ++i) {
                const double want = -2 + 8 * (shape.of(base[i]) * 0.75 + base[i] * 0.25);
                QVERIFY2(std::abs(got[i] - want) < 1e-9, shape.word);
            }
        }
    }

    void generatorPerThread()
    {
        const std::vector<int> a = sequenceOnThread(1234, 64);
        const std::vector<int> b = sequenceOnThread(1234, 64);
        QCOMPARE(a, b);
        QVERIFY(sequenceOnThread(1235, 64) != a);
        for (int v : a)
            QVERIFY(v >= 0);

        // Draws on another thread leave this thread's sequence where it was.
        seedRandom(1234);
        const int first = nextRandom();
        sequenceOnThread(77, 10);
        QCOMPARE(nextRandom(), a.at(1));
        QCOMPARE(first, a.at(0));

        // The draws cover the whole 31-bit span, not only its low part.
        seedRandom(5);
        int high = 0;
        for (int i = 0; i < 1000; ++i)
            high = qMax(high, nextRandom());
        QVERIFY(high > 2000000000);
    }
};

LV_TEST_CLASS(TstLenReaders)
#include "tst_lenreaders.moc"
