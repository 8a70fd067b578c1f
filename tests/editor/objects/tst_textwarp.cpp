// The fifteen text warp styles: their registry, labels and defaults, and the points
// each style must leave in place or move by a known distance.
#include "LvTest.h"

#include "CoLanguage.h"
#include "TextWarpFilter.h"

#include <cmath>

namespace {

TextWarpFilter *warpStyle(const char *id)
{
    return TextWarpFilterFactory::instance()->filter(QString::fromLatin1(id));
}

bool nearlyEqual(const QPointF &a, const QPointF &b, double epsilon = 1e-6)
{
    return std::abs(a.x() - b.x()) <= epsilon && std::abs(a.y() - b.y()) <= epsilon;
}

} // namespace

class TstTextWarp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registryListsTheStylesInOrder()
    {
        struct Expected
        {
            const char *id;
            const char *name;
            const char *amountName;
            const char *optionName;
            int amount;
            int option;
        };
        const Expected expected[] = {
            {"Arch", "filteroption/warp.arch", "amount", "filteroption/innerradius", 50, 100},
            {"Arc", "filteroption/warp.arc", "amount", "filteroption/innerradius", 50, 50},
            {"ArcLower", "filteroption/warp.arclower", "amount", "", 50, 50},
            {"ArcUpper", "filteroption/warp.arcupper", "amount", "", 50, 50},
            {"Circular", "object/circle", "angle", "filteroption/innerradius", 10, 50},
            {"Bulge", "filteroption/warp.bulge", "amount", "", 50, 50},
            {"Inflate", "filteroption/warp.inflate", "amount", "round", 50, 50},
            {"Squeeze", "filteroption/warp.squeeze", "amount", "round", 50, 50},
            {"Flag", "filteroption/warp.flag", "amount", "", 50, 50},
            {"Fish", "filteroption/warp.fish", "amount", "", 50, 50},
            {"Rise", "filteroption/warp.rise", "amount", "level", 50, 50},
            {"Prism", "filteroption/warp.prism", "amount", "offset", 50, 50},
            {"Amplify1", "filteroption/warp.amplify1", "amount", "offset", 50, 50},
            {"Amplify2", "filteroption/warp.amplify2", "amount", "offset", 50, 50},
            {"Amplify3", "filteroption/warp.amplify3", "amount", "offset", 50, 50},
        };
        // Every text is that of its key in the language loaded, if any (the key itself
        // when none is).
        const QList<TextWarpFilter *> list = TextWarpFilterFactory::instance()->list();
        QCOMPARE(list.size(), int(std::size(expected)));
        for (int i = 0; i < list.size(); ++i) {
            const Expected &e = expected[i];
            QCOMPARE(list.at(i)->id(), QString::fromLatin1(e.id));
            QCOMPARE(list.at(i)->displayName(), CoLanguage::value(QString::fromLatin1(e.name)));
            QCOMPARE(list.at(i)->amountName(), CoLanguage::value(QString::fromLatin1(e.amountName)));
            QCOMPARE(list.at(i)->optionName(), CoLanguage::value(QString::fromLatin1(e.optionName)));
            QCOMPARE(list.at(i)->amountDefaultValue(), e.amount);
            QCOMPARE(list.at(i)->optionDefaultValue(), e.option);
            QCOMPARE(TextWarpFilterFactory::instance()->filter(list.at(i)->id()), list.at(i));
        }
        QCOMPARE(TextWarpFilterFactory::instance(), TextWarpFilterFactory::instance());
        QVERIFY(!warpStyle("arch"));
        QVERIFY(!warpStyle(""));
        QVERIFY(!warpStyle("Arch "));
    }

    void pointsKeptOrMoved_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("option");
        QTest::addColumn<QPointF>("expected");

        const QList<QPointF> inside{{0.3, 0.7}, {0.0, 1.0}, {0.125, 0.25}};
        int n = 0;
        for (const QPointF &p : inside) {
            for (const char *id : {"Arch", "Arc", "ArcLower", "ArcUpper", "Bulge"}) {
                QTest::addRow("%s at amount 0, %d", id, n) << id << p << 0 << 37 << p;
            }
            ++n;
        }
        // At amount 100 the ends of the bent edge move by 0.9 of the height (0.45
        // for each edge of Bulge); the straight edge and the middle stay.
        QTest::newRow("ArcLower bottom left") << "ArcLower" << QPointF(0, 1) << 100 << 50 << QPointF(0, 0.1);
        QTest::newRow("ArcLower bottom right") << "ArcLower" << QPointF(1, 1) << 100 << 50 << QPointF(1, 0.1);
        QTest::newRow("ArcLower bottom middle") << "ArcLower" << QPointF(0.5, 1) << 100 << 50 << QPointF(0.5, 1);
        QTest::newRow("ArcLower top left") << "ArcLower" << QPointF(0, 0) << 100 << 50 << QPointF(0, 0);
        QTest::newRow("ArcUpper top left") << "ArcUpper" << QPointF(0, 0) << 100 << 50 << QPointF(0, 0.9);
        QTest::newRow("ArcUpper top right") << "ArcUpper" << QPointF(1, 0) << 100 << 50 << QPointF(1, 0.9);
        QTest::newRow("ArcUpper bottom left") << "ArcUpper" << QPointF(0, 1) << 100 << 50 << QPointF(0, 1);
        QTest::newRow("Bulge top left") << "Bulge" << QPointF(0, 0) << 100 << 50 << QPointF(0, 0.45);
        QTest::newRow("Bulge bottom right") << "Bulge" << QPointF(1, 1) << 100 << 50 << QPointF(1, 0.55);
        QTest::newRow("Bulge top middle") << "Bulge" << QPointF(0.5, 0) << 100 << 50 << QPointF(0.5, 0);

        for (double x : {0.0, 0.5, 1.0})
            QTest::addRow("Flag at x = %g", x) << "Flag" << QPointF(x, 0.3) << 80 << 50 << QPointF(x, 0.3);
        QTest::newRow("Flag at a quarter") << "Flag" << QPointF(0.25, 0.3) << 50 << 50 << QPointF(0.25, 0.8);
        QTest::newRow("Flag at three quarters") << "Flag" << QPointF(0.75, 0.3) << 50 << 50 << QPointF(0.75, -0.2);

        // Prism with the offset at the far edge moves nothing before it.
        for (double x : {0.0, 0.4, 0.99})
            QTest::addRow("Prism at x = %g", x) << "Prism" << QPointF(x, 0.1) << 60 << 100 << QPointF(x, 0.1);
        // With offset 0, the text past its start is stretched about the middle row:
        // at t = 1, amount 100, the factor is 1 + 7.
        QTest::newRow("Prism at the end") << "Prism" << QPointF(1, 0.25) << 100 << 0 << QPointF(1, 0.25 - 7 * 0.25);
        QTest::newRow("Prism mirrored") << "Prism" << QPointF(0, 0.25) << -100 << 0 << QPointF(0, 0.25 - 7 * 0.25);

        // The Amplify styles keep the row at option/100, anywhere along the text.
        for (const char *id : {"Amplify1", "Amplify2", "Amplify3"}) {
            for (double x : {0.0, 0.6, 1.0}) {
                QTest::addRow("%s keeps row 0.3 at x = %g", id, x) << id << QPointF(x, 0.3) << 90 << 30 << QPointF(x, 0.3);
                QTest::addRow("%s keeps row 0.75 at x = %g", id, x) << id << QPointF(x, 0.75) << -40 << 75 << QPointF(x, 0.75);
            }
            // At the far end the distance from that row grows by 1 + |a|/10.
            QTest::addRow("%s at the end", id) << id << QPointF(1, 0.5) << 50 << 30 << QPointF(1, 0.3 + 0.2 * 6);
        }
        QTest::newRow("Amplify1 at the start") << "Amplify1" << QPointF(0, 0.5) << 50 << 30 << QPointF(0, 0.5);

        // Circular: the top edge on the unit circle starting at the left, the bottom
        // edge on radius option/110.
        QTest::newRow("Circular start top") << "Circular" << QPointF(0, 0) << 0 << 55 << QPointF(-1, 0);
        QTest::newRow("Circular start bottom") << "Circular" << QPointF(0, 1) << 0 << 55 << QPointF(-0.5, 0);
        QTest::newRow("Circular quarter") << "Circular" << QPointF(0.25, 0) << 0 << 55 << QPointF(0, -1);
        // Amount 100 halves the turn: the end lands where a quarter would without it.
        QTest::newRow("Circular half turn") << "Circular" << QPointF(1, 0) << 100 << 55 << QPointF(1, 0);

        // Arch at amount 100: the top edge rises by f = 2 at the middle, 0 at the ends;
        // the bottom follows by the option's share.
        QTest::newRow("Arch middle top") << "Arch" << QPointF(0.5, 0) << 100 << 100 << QPointF(0.5, -2);
        QTest::newRow("Arch middle bottom") << "Arch" << QPointF(0.5, 1) << 100 << 25 << QPointF(0.5, 0.5);
        QTest::newRow("Arch end") << "Arch" << QPointF(0, 1) << 100 << 25 << QPointF(0, 1);
        QTest::newRow("Arch sinks") << "Arch" << QPointF(0.5, 1) << -50 << 25 << QPointF(0.5, 2);

        // Rise: a step of 4a/100, half of it at the middle.
        QTest::newRow("Rise middle") << "Rise" << QPointF(0.5, 0.2) << 50 << 50 << QPointF(0.5, -0.8);
        QTest::newRow("Rise flat") << "Rise" << QPointF(0.9, 0.2) << 50 << 0 << QPointF(0.9, -0.8);

        // Inflate and Squeeze keep the centre; at the middle row Squeeze keeps the
        // width where Inflate widens it.
        QTest::newRow("Inflate centre") << "Inflate" << QPointF(0.5, 0.5) << 100 << 100 << QPointF(0.5, 0.5);
        QTest::newRow("Squeeze centre") << "Squeeze" << QPointF(0.5, 0.5) << 100 << 100 << QPointF(0.5, 0.5);
        QTest::newRow("Inflate middle row") << "Inflate" << QPointF(1, 0.5) << 100 << 0 << QPointF(1, 0.5);
        QTest::newRow("Squeeze middle row") << "Squeeze" << QPointF(1, 0.5) << 100 << 0 << QPointF(0.8, 0.5);
        QTest::newRow("Inflate corner") << "Inflate" << QPointF(1, 0) << 100 << 0 << QPointF(0.8, 0);
        QTest::newRow("Squeeze corner") << "Squeeze" << QPointF(1, 0) << 100 << 0 << QPointF(1, 0);

        // Fish keeps the middle row.
        QTest::newRow("Fish middle row") << "Fish" << QPointF(0.3, 0.5) << 100 << 50 << QPointF(0.3, 0.5);
    }

    void pointsKeptOrMoved()
    {
        QFETCH(QString, id);
        QFETCH(QPointF, point);
        QFETCH(int, amount);
        QFETCH(int, option);
        QFETCH(QPointF, expected);
        TextWarpFilter *style = TextWarpFilterFactory::instance()->filter(id);
        QVERIFY(style);
        const QPointF result = style->map(float(point.x()), float(point.y()), amount, option);
        QVERIFY2(nearlyEqual(result, expected),
                 qPrintable(QStringLiteral("(%1, %2)").arg(result.x(), 0, 'g', 10).arg(result.y(), 0, 'g', 10)));
    }

    void archAndArcAtAmountZeroAreExact()
    {
        for (const char *id : {"Arch", "Arc"}) {
            for (float v : {0.1f, 0.33333334f, 1.7f, -0.2f}) {
                const QPointF result = warpStyle(id)->map(v, 1.0f - v, 0, 100);
                QCOMPARE(result.x(), double(v));
                QCOMPARE(result.y(), double(1.0f - v));
            }
        }
    }
};

LV_TEST_CLASS(TstTextWarp)
#include "tst_textwarp.moc"
