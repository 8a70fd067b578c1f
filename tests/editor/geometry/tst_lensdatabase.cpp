// The lens database over our own profiles: maker, model and lens lists in natural
// order, lenses of compatible mounts, the database's spellings of metadata names,
// and what a lens offers (corrections, the aperture list, the focal range).
#include "LensfunFixture.h"

#include "FilterLensfunEngine.h"

#include <QStringList>
#include <QVariantMap>

namespace {

// Builds an expected list entry with the engine's own prefix, so "2.8" becomes that prefix plus
// 2.8. The prefix itself is pinned separately in helpers().
QString lensDbAperture(const char *number)
{
    return FilterLensfunEngine::getAperturePrefix() + QLatin1String(number);
}

} // namespace

// Qt Test runs the private slots as tests in declaration order. A slot ending in _data supplies
// the rows for the slot of the same name.
class TstLensDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The fixture profiles have to be chosen before the engine is asked for its databases,
        // because the names and counts expected below come from them. If this slot fails, Qt Test
        // runs none of the others.
        LensfunFixture::useFixtureDatabase();
        QVERIFY(FilterLensfunEngine::getDatabases());
    }

    void makersAndModels()
    {
        const QStringList makers = FilterLensfunEngine::getCameraMakers();
        // QCOMPARE leaves the function on failure, so a shorter list never reaches the iterator
        // arithmetic below. The first two names are compared as a set, which leaves their mutual
        // order open.
        QCOMPARE(makers.size(), 4);
        // Names that differ only in case stay apart, side by side.
        QCOMPARE(QSet<QString>(makers.cbegin(), makers.cbegin() + 2), (QSet<QString>{"Kappa", "KAPPA"}));
        QCOMPARE(makers.mid(2), (QStringList{"Orbis", "Zeta"}));
        // Numbers sort by value: Z5 before Z10.
        QCOMPARE(FilterLensfunEngine::getCameraModels("Zeta"), (QStringList{"Zeta K1", "Zeta Z5", "Zeta Z10"}));
        QCOMPARE(FilterLensfunEngine::getCameraModels("Orbis"), QStringList{"Orbis One"});
        QVERIFY(FilterLensfunEngine::getCameraModels("Nobody").isEmpty());
    }

    void lensesOfACamera()
    {
        // The Z mount also takes the K mount's lenses.
        QCOMPARE(FilterLensfunEngine::getLensModels(QString("Zeta"), QString("Zeta Z5")),
                 (QStringList{"Zeta Circle 8-15mm f/3.5", "Zeta Pancake 35mm f/2.7", "Zeta Prime 50mm f/2.8",
                              "Zeta Zoom 18-55mm f/2.8-22"}));
        QCOMPARE(FilterLensfunEngine::getLensModels(QString("Zeta"), QString("Zeta K1")), QStringList{"Zeta Prime 50mm f/2.8"});
        QCOMPARE(FilterLensfunEngine::getLensModels(QString("Orbis"), QString("Orbis One")),
                 (QStringList{"Orbis Tele 90mm f/4", "Orbis Wide 20mm f/2.8-3.2"}));
        // A model that the maker does not have gives an empty list, not the lenses of the maker's
        // other cameras.
        QVERIFY(FilterLensfunEngine::getLensModels(QString("Zeta"), QString("Zeta Z99")).isEmpty());
        // This overload takes a writable char pointer, hence a QByteArray and its data() instead
        // of a literal.
        QByteArray mount = "Zeta K";
        QCOMPARE(FilterLensfunEngine::getLensModels(mount.data(), false), QStringList{"Zeta Prime 50mm f/2.8"});
        mount = "Zeta Z";
        QCOMPARE(FilterLensfunEngine::getLensModels(mount.data(), false).size(), 4);
        // With the flag true, the same mount drops from four lenses to one. Only the count is
        // checked here.
        QCOMPARE(FilterLensfunEngine::getLensModels(mount.data(), true).size(), 1);
        // The cast selects the char pointer overload. A null mount must give an empty list.
        QVERIFY(FilterLensfunEngine::getLensModels(static_cast<char *>(nullptr), false).isEmpty());
    }

    void databaseSpellings()
    {
        // Both arguments are read and written. The model alone is enough for a match here, and the
        // wrong maker is replaced by the database's.
        QString maker = "whoever";
        QString model = "Zeta Z10";
        QVERIFY(FilterLensfunEngine::dbCameraNames(maker, model));
        QCOMPARE(maker, QString("Zeta"));
        QCOMPARE(model, QString("Zeta Z10"));

        // Without a match the call returns false and leaves both strings as they were.
        maker = "Zeta";
        model = "Zeta Q77";
        QVERIFY(!FilterLensfunEngine::dbCameraNames(maker, model));
        QCOMPARE(maker, QString("Zeta"));
        QCOMPARE(model, QString("Zeta Q77"));

        QString lens = "Zeta Zoom 18-55mm f/2.8-22";
        QVERIFY(FilterLensfunEngine::dbLensModelNames(lens));
        QCOMPARE(lens, QString("Zeta Zoom 18-55mm f/2.8-22"));
        lens = "Nothing Like It 300mm";
        QVERIFY(!FilterLensfunEngine::dbLensModelNames(lens));
        QCOMPARE(lens, QString("Nothing Like It 300mm"));
    }

    void lensInformation_data()
    {
        QTest::addColumn<QString>("lens");
        QTest::addColumn<QStringList>("corrections");
        QTest::addColumn<QStringList>("apertures");
        QTest::addColumn<float>("minAperture");
        QTest::addColumn<float>("maxAperture");
        QTest::addColumn<float>("minFocal");
        QTest::addColumn<float>("maxFocal");

        // The list is compared in order, so 17.0 has to stay behind 22.0 although it is smaller.
        QStringList wide;
        for (const char *f : {"2.8", "3.2", "3.3", "3.5", "4.0", "4.5", "4.8", "5.0", "5.6", "6.3", "6.7", "7.1",
                              "8.0", "9.0", "9.5", "10.0", "11.0", "13.0", "14.0", "16.0", "18.0", "19.0", "20.0",
                              "22.0", "17.0"})
            wide << lensDbAperture(f);
        QTest::newRow("zoom 2.8 to 22: 17 listed last")
            << "Zeta Zoom 18-55mm f/2.8-22" << QStringList{"useDistortion", "useTCA", "useVignetting"} << wide
            << 2.8f << 22.0f << 18.0f << 55.0f;
        // Without a maximum in the profile, the maximum aperture equals the minimum, and the list
        // holds that single value.
        QTest::newRow("no maximum aperture, TCA only")
            << "Zeta Prime 50mm f/2.8" << QStringList{"useDistortion", "useTCA"}
            << QStringList{lensDbAperture("2.8")} << 2.8f << 2.8f << 50.0f << 50.0f;
        // With no table value matched, the minimum of 90 stays above the maximum of 0, so the pair
        // is no usable range. The focal lengths are still reported.
        QTest::newRow("2.7 is no table value, no calibration")
            << "Zeta Pancake 35mm f/2.7" << QStringList() << QStringList() << 90.0f << 0.0f << 35.0f << 35.0f;
        QTest::newRow("2.8 to 3.2")
            << "Orbis Wide 20mm f/2.8-3.2" << QStringList{"useDistortion", "useVignetting"}
            << QStringList{lensDbAperture("2.8"), lensDbAperture("3.2")} << 2.8f << 3.2f << 20.0f << 20.0f;
    }

    void lensInformation()
    {
        QFETCH(QString, lens);
        QFETCH(QStringList, corrections);
        const QVariantMap info = FilterLensfunEngine::getLensInfo(lens);
        QStringList found;
        // An unsupported correction is expressed by a missing key, never by false. Names are
        // collected in this loop's order, which the rows must follow.
        for (const char *key : {"useDistortion", "useTCA", "useVignetting"})
            if (info.contains(key)) {
                QVERIFY(info.value(key).toBool());
                found << key;
            }
        QCOMPARE(found, corrections);
        // A missing key reads as an empty list or 0 here, so these comparisons do not tell it from
        // an empty or zero entry.
        QTEST(info.value("apertureList").toStringList(), "apertures");
        QTEST(info.value("minAperture").toFloat(), "minAperture");
        QTEST(info.value("maxAperture").toFloat(), "maxAperture");
        QTEST(info.value("minFocal").toFloat(), "minFocal");
        QTEST(info.value("maxFocal").toFloat(), "maxFocal");
    }

    void unknownLens() { QVERIFY(FilterLensfunEngine::getLensInfo("Nothing Like It 300mm").isEmpty()); }

    void helpers()
    {
        // The first character lies outside Latin-1 and is written as two UTF-8 bytes, so
        // QLatin1String would turn it into two characters.
        QCOMPARE(FilterLensfunEngine::getAperturePrefix(), QString::fromUtf8("\xc6\x92/"));
        // Halves round away from zero. Adding 0.5 and truncating would turn -2.5 into -2 instead
        // of -3.
        QCOMPARE(FilterLensfunEngine::roundfloat2int(2.5f), 3);
        QCOMPARE(FilterLensfunEngine::roundfloat2int(-2.5f), -3);
        QCOMPARE(FilterLensfunEngine::roundfloat2int(2.49f), 2);
        QCOMPARE(FilterLensfunEngine::roundfloat2int(-0.4f), 0);
        // Case is ignored and digits compare as numbers: 5 sorts before 10, although the character
        // 1 comes before 5.
        QVERIFY(FilterLensfunEngine::SortStringItemLessThan("lens 5", "Lens 10"));
        QVERIFY(!FilterLensfunEngine::SortStringItemLessThan("lens 10", "Lens 5"));
    }
};

LV_TEST_CLASS(TstLensDatabase)
#include "tst_lensdatabase.moc"
