/*
 * Pins the tone-mapping engine's static tables to exact values and checks the frame that operators
 * run in. An operator id leads to parameter rows, to typed defaults and to a spec that clamps
 * incoming values, and the cases compare these views of the same vocabulary. Ids are matched
 * exactly, case included; an unknown one gives an empty table or spec instead of an error. Further
 * cases cover the operator lookup, the plane container, a newly built engine and the division of a
 * progress range into named stages. Only engineBorrowsItsCallersRun needs a caller from runEngine.
 */
#include "LvTest.h"

#include "TonemapEngineRuns.h"

#include <QMetaType>

using namespace TonemapEngineRuns;

namespace {

QVariantMap engineRow(const char *name, const char *dispname, const char *type, const char *range, const char *def,
                      const char *related = "")
{
    // Limits and defaults stay text here, as in the tables, so a comparison of rows is sensitive
    // to spacing and to the way a number is written ("0.30" is not "0.3").
    return {{"name", name}, {"dispname", dispname}, {"type", type},
            {"range", range}, {"def", def},         {"related", related}};
}

} // namespace

// The tone-mapping vocabulary (operator list, parameter tables, defaults and
// bounds), the table of built operators and the engine's frame.
class TstTonemapEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void operatorListWalksToNinePairs()
    {
        QList<QPair<QString, QString>> pairs;
        const char *const *defines = FilterTonemappingEngine::getTonemapDefines();
        // The array is flat: the id sits at an even index and its operator at the next odd one.
        // The end marker is looked for at even indexes only, so the step must stay 2.
        for (int i = 0; defines[i][0] != '\0'; i += 2)
            pairs.append({QString::fromLatin1(defines[i]), QString::fromLatin1(defines[i + 1])});
        const QList<QPair<QString, QString>> expected = {
            {"none", ""},           {"reinhard", "reinhard05"}, {"reinhard02", "reinhard02"},
            {"fattal", "fattal02"}, {"durand", "durand"},       {"drago", "drago"},
            {"ashikhmin", "ashikhmin"}, {"pattanaik", "pattanaik00"}, {"mai", "mai"}};
        QCOMPARE(pairs, expected);
        for (const auto &pair : pairs) {
            // These three have parameter tables, as tablesHoldTheirRows shows, yet the operator
            // list must not offer them.
            for (const char *hidden : {"mantiuk06", "ferradans11", "laplacian"})
                QVERIFY(pair.second != QLatin1String(hidden));
        }
    }

    void dragoRowsAreExact()
    {
        // The lookup is case-sensitive: "Drago" finds nothing, "drago" finds five rows.
        QVERIFY(FilterTonemappingEngine::tonemapParams("Drago").isEmpty());
        QVERIFY(FilterTonemappingEngine::tonemapParams("").isEmpty());
        // Comparing lists fixes the order of the rows as well as their text, down to the three
        // spaces in "0,   100".
        const QList<QVariant> expected = {
            engineRow("amount", "amount", "sliderint", "0,   100", "50"),
            engineRow("skintones", "filteroption/protectskintones", "checkbox", "", "false"),
            engineRow("bluetones", "filteroption/protectbluetones", "checkbox", "", "false"),
            engineRow("gamma", "gamma", "slider", "0.1, 1.0", "0.7"),
            engineRow("bias", "bias", "slider", "0.0, 1.0", "0.85"),
        };
        QCOMPARE(FilterTonemappingEngine::tonemapParams("drago"), expected);
    }

    // Row counts and one telling row of every table.
    void tablesHoldTheirRows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("expected");
        // The row index is zero-based, so 4 means the fifth of the seven rows. The map is wrapped
        // in a QVariant to match the type of the "expected" column.
        QTest::newRow("reinhard05 brightness") << "reinhard05" << 7 << 4
                                               << QVariant(engineRow("brightness", "brightness", "slider", "-20, 0, 20", "2.4"));
        QTest::newRow("reinhard02 high") << "reinhard02" << 10 << 9
                                         << QVariant(engineRow("high", "high", "int", "1, 100", "30", "usescale"));
        // A range can hold three numbers; the outer two are its limits, as the brightness case in
        // paramSpecClamps shows for "-20, 0, 20".
        QTest::newRow("fattal02 saturation") << "fattal02" << 9 << 6
                                             << QVariant(engineRow("saturation", "saturation", "slider", "0.0, 1.0, 1.5", "0.8"));
        QTest::newRow("durand sigmar") << "durand" << 7 << 6
                                       << QVariant(engineRow("sigmar", "sigmar", "slider", "0.01, 1.0", "0.2"));
        QTest::newRow("ashikhmin amount") << "ashikhmin" << 7 << 0
                                          << QVariant(engineRow("amount", "amount", "sliderint", "0, 100", "50"));
        QTest::newRow("ashikhmin lc") << "ashikhmin" << 7 << 5
                                      << QVariant(engineRow("lc", "lc", "float", "0.0, 1.0", "0.3", "-simple"));
        // The key and the displayed name may differ: this parameter is stored as "scale" but shown
        // as "contrast".
        QTest::newRow("mantiuk06 scale") << "mantiuk06" << 8 << 4
                                         << QVariant(engineRow("scale", "contrast", "slider", "0.01, 1.0", "1.0"));
        QTest::newRow("ferradans11 rho") << "ferradans11" << 6 << 4
                                         << QVariant(engineRow("rho", "rho", "slider", "-10.0, 0.0, 10.0", "-2.0"));
        QTest::newRow("pattanaik00 brod") << "pattanaik00" << 9 << 8
                                          << QVariant(engineRow("brod", "brod", "slider", "0.01, 1.0", "0.30", "-local,-autolum"));
        // The default of a shared switch belongs to the operator: skintones is on here and off for
        // drago.
        QTest::newRow("mai skintones") << "mai" << 4 << 1
                                       << QVariant(engineRow("skintones", "filteroption/protectskintones", "checkbox", "", "true"));
        QTest::newRow("laplacian gamma last") << "laplacian" << 5 << 4
                                              << QVariant(engineRow("gamma", "gamma", "slider", "0.1, 1.0", "0.45"));
    }
    void tablesHoldTheirRows()
    {
        QFETCH(QString, type);
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(QVariant, expected);
        const QList<QVariant> rows = FilterTonemappingEngine::tonemapParams(type);
        // A failing QCOMPARE leaves the function, so the index below is not used on a table that
        // is too short.
        QCOMPARE(rows.size(), count);
        QCOMPARE(rows.at(row).toMap(), expected.toMap());
    }

    void defaultsAreTyped()
    {
        const QVariantMap reinhard = FilterTonemappingEngine::tonemapDefaultParams("reinhard05");
        // Seven rows of the table plus the "type" entry that names the operator.
        QCOMPARE(reinhard.size(), 8);
        QCOMPARE(reinhard.value("amount").userType(), int(QMetaType::Int));
        QCOMPARE(reinhard.value("amount").toInt(), 50);
        QCOMPARE(reinhard.value("skintones"), QVariant(false));
        QCOMPARE(reinhard.value("bluetones"), QVariant(false));
        const QList<QPair<const char *, double>> reals = {
            {"gamma", 0.6}, {"brightness", 2.4}, {"chadapt", 0.1}, {"liadapt", 0.9}};
        for (const auto &real : reals) {
            QCOMPARE(reinhard.value(real.first).userType(), int(QMetaType::Double));
            QCOMPARE(reinhard.value(real.first).toDouble(), real.second);
        }
        QCOMPARE(reinhard.value("type"), QVariant(QString("reinhard05")));

        const QVariantMap ashikhmin = FilterTonemappingEngine::tonemapDefaultParams("ashikhmin");
        // A "float" row gives a real float, unlike a "slider" row, so the expected value is 0.3f
        // and not 0.3.
        QCOMPARE(ashikhmin.value("lc").userType(), int(QMetaType::Float));
        QCOMPARE(ashikhmin.value("lc").toFloat(), 0.3f);
        QCOMPARE(ashikhmin.value("simple"), QVariant(true));
        QCOMPARE(ashikhmin.value("eq"), QVariant(4));

        const QVariantMap ferradans = FilterTonemappingEngine::tonemapDefaultParams("ferradans11");
        QCOMPARE(ferradans.value("alpha").userType(), int(QMetaType::Float));
        QCOMPARE(ferradans.value("alpha").toFloat(), 5.0f);
        // Both kinds of real number can occur in one operator: alpha is a float, rho a double.
        QCOMPARE(ferradans.value("rho").userType(), int(QMetaType::Double));
        QCOMPARE(ferradans.value("rho").toDouble(), -2.0);

        const QVariantMap laplacian = FilterTonemappingEngine::tonemapDefaultParams("laplacian");
        // No default is made up for a parameter without a row. "iteration" is still known to the
        // spec, which limits it to 200 in paramSpecClamps. The key doubles as the failure message.
        for (const char *absent : {"skintones", "bluetones", "iteration"})
            QVERIFY2(!laplacian.contains(absent), absent);
        QCOMPARE(laplacian.value("amount"), QVariant(50));

        // An unknown id is handed back under "type" with no other entry, so a caller has to expect
        // a map without "amount" or "gamma".
        QCOMPARE(FilterTonemappingEngine::tonemapDefaultParams("Drago"), (QVariantMap{{"type", "Drago"}}));
        QCOMPARE(FilterTonemappingEngine::tonemapDefaultParams(""), (QVariantMap{{"type", ""}}));
    }

    // Values from presets, recipes and history, clamped to the tables' ranges.
    void paramSpecClamps_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("drago gamma 0") << "drago" << "gamma" << QVariant(0.0) << QVariant(0.1);
        QTest::newRow("drago bias 3") << "drago" << "bias" << QVariant(3.0) << QVariant(1.0);
        QTest::newRow("drago bias inside") << "drago" << "bias" << QVariant(0.5) << QVariant(0.5);
        QTest::newRow("drago amount 150") << "drago" << "amount" << QVariant(150) << QVariant(100);
        QTest::newRow("drago amount -5") << "drago" << "amount" << QVariant(-5) << QVariant(0);
        QTest::newRow("drago skintones text") << "drago" << "skintones" << QVariant("true") << QVariant(true);
        QTest::newRow("reinhard02 num 40") << "reinhard02" << "num" << QVariant(40) << QVariant(32);
        // The lower limit is the first of the three numbers in "-20, 0, 20", so -30 ends at -20
        // and not at the middle 0.
        QTest::newRow("reinhard05 brightness -30") << "reinhard05" << "brightness" << QVariant(-30.0) << QVariant(-20.0);
        QTest::newRow("mantiuk06 gamma 4") << "mantiuk06" << "gamma" << QVariant(4.0) << QVariant(4.0);
        QTest::newRow("laplacian alpha 2 (panel)") << "laplacian" << "alpha" << QVariant(2.0) << QVariant(2.0);
        // The table row for this gamma says "0.1, 1.0", yet 0.01 has to pass unchanged: the spec's
        // limits may be wider than the range text of the table.
        QTest::newRow("laplacian gamma 0.01 (panel)") << "laplacian" << "gamma" << QVariant(0.01) << QVariant(0.01);
        QTest::newRow("laplacian iteration 500") << "laplacian" << "iteration" << QVariant(500) << QVariant(200);
    }
    void paramSpecClamps()
    {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QVariantMap bounded = FilterTonemappingEngine::tonemapParamSpec(type).bounded({{key, value}});
        // Comparing as doubles lets one check serve int, real and bool parameters.
        QCOMPARE(bounded.value(key).toDouble(), expected.toDouble());
    }

    void paramSpecOfUnknownIdIsEmpty()
    {
        QVERIFY(FilterTonemappingEngine::tonemapParamSpec("Drago").isEmpty());
        // The spec also knows "type", which is not a row of the parameter table.
        QVERIFY(FilterTonemappingEngine::tonemapParamSpec("drago").key("type"));
    }

    void operatorsAreFoundByExactId()
    {
        const FilterTonemappingEngine::Operator *drago = FilterTonemappingEngine::findOperator("drago");
        QVERIFY(drago);
        QCOMPARE(QString::fromLatin1(drago->id), QString("drago"));
        // A built operator has to supply these three members; an id alone is not enough.
        QVERIFY(drago->onLookupImage);
        QVERIFY(drago->statistics);
        QVERIFY(drago->run);
        QVERIFY(!FilterTonemappingEngine::findOperator("Drago"));
        QVERIFY(!FilterTonemappingEngine::findOperator(""));
        QVERIFY(!FilterTonemappingEngine::findOperator("mantiuk"));
    }

    void arrayIsRowMajorAndReportsFailedAllocations()
    {
        Array2D<float> plane;
        QVERIFY(plane.isEmpty());
        QVERIFY(plane.resize(3, 2));
        QCOMPARE(plane.getCols(), qint64(3));
        QCOMPARE(plane.getRows(), qint64(2));
        // Fills by linear index. With 3 columns, cell (2, 1) is index 1 * 3 + 2 = 5 and cell (0,
        // 1) is index 3, which proves that the column comes first in the call and that rows lie
        // one after another.
        for (qint64 i = 0; i < plane.size(); ++i)
            plane(i) = float(i);
        QCOMPARE(plane(2, 1), 5.0f);
        QCOMPARE(plane(0, 1), 3.0f);
        // Too large to address, too large to allocate, and no area: empty.
        QVERIFY(!plane.resize(qint64(1) << 40, qint64(1) << 30));
        // The request was for 2^70 elements, more than a qint64 can count. The earlier 3 × 2 plane
        // is gone too: a failed resize leaves an empty plane, not the old one.
        QVERIFY(plane.isEmpty());
        QCOMPARE(plane.getCols(), qint64(0));
        QVERIFY(plane.resize(1, 1));
        // 2^55 elements can be counted, but as floats they take 2^57 bytes, so here the allocation
        // itself fails. The 1 × 1 plane made just before shows that this call is what empties it.
        QVERIFY(!plane.resize(qint64(1) << 30, qint64(1) << 25));
        QVERIFY(plane.isEmpty());
        QCOMPARE(plane.size(), qint64(0));
        QVERIFY(!plane.resize(0, 5));
        QVERIFY(!plane.resize(4, -1));
        QVERIFY(plane.isEmpty());
    }

    void engineBorrowsItsCallersRun()
    {
        const EngineRun run = runEngine(2, filledImage(4, 3, qRgb(10, 20, 30)), [](EngineCaller &caller, const QImage &image) {
            FilterTonemappingEngine engine(&caller);
            const bool bound = engine.controller() == caller.controller() && engine.controller();
            // A new engine starts at full amount with both protections off, no planes and no
            // stages.
            const bool fresh = engine.amount == 100 && !engine.skintones && !engine.bluetones && engine.red.isEmpty()
                               && engine.gray.isEmpty() && engine.progress.stageCount() == 0;
            // Without parameters there is no operator to run, and the engine answers with a null
            // image.
            const bool nothing = engine.processImage(image, {}, 0, 100).isNull();
            // The checks are folded into the returned image, since QVERIFY returns without a value
            // and cannot be used in a lambda that returns a QImage. A null image then fails the
            // test below.
            return bound && fresh && nothing ? image : QImage();
        });
        QCOMPARE(run.result, 0);
        QVERIFY(!run.image.isNull());
    }

    void stageTablesSplitTheRange()
    {
        // Drago over 0 .. 432 (its weights 29, 77, 253, 19, 54 add up to 432).
        ProgressUtil::ProgressHelper helper(0, 432);
        helper.add(FilterTonemappingEngine::stageTable(FilterTonemappingEngine::Stages::Drago));
        QCOMPARE(helper.stageCount(), 5);
        helper.analyze();
        QCOMPARE(helper.range("prepare"), qMakePair(0.0, 29.0));
        // Each stage starts where the previous one ends: 29 + 77 = 106, then 106 + 253 = 359. The
        // fourth ends at 378, where "result" begins.
        QCOMPARE(helper.range("level"), qMakePair(106.0, 359.0));
        QCOMPARE(helper.range("result"), qMakePair(378.0, 432.0));
        ProgressUtil::ProgressHelper fattal(0, 35583);
        // The table can also go straight to analyze(), without a separate add().
        fattal.analyze(FilterTonemappingEngine::stageTable(FilterTonemappingEngine::Stages::Fattal02));
        QCOMPARE(fattal.range("solvepde"), qMakePair(8354.0, 29266.0));
        QCOMPARE(fattal.range("result"), qMakePair(34351.0, 35583.0));
    }
};

LV_TEST_CLASS(TstTonemapEngine)
#include "tst_tonemapengine.moc"
