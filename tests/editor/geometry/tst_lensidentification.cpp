/*
 * Checks how the engine turns Exif tags and maker notes into text for the lens, camera, aperture,
 * focal length and subject distance. Two tables drive the lens checks: one sends tags and maker
 * notes through the fixture into the full lens lookup, the other feeds specification strings
 * straight to the formatter. Many lookup rows supply competing sources, so the expected text shows
 * which source wins for that make. The last test covers the plain getters and their fallbacks
 * without a table.
 */
#include "LvTest.h"

#include "LensExifFixture.h"
#include "LensfunExifEngine.h"

using E = LensfunExifEngine;

namespace {

// Shortest focal length, longest focal length, then the aperture at each end, as fractions: 180/10
// is 18, 550/10 is 55, 35/10 is 3.5 and 56/10 is 5.6, which reads "18-55mm F/3.5-5.6".
const QString kSpec1855 = QStringLiteral("180/10 550/10 35/10 56/10");

} // namespace

// Qt Test runs each private slot and pairs a test with its table by name, so a "_data" slot must
// be renamed together with its test.
class TstLensIdentification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row must stream its values in the column order: tags, maker notes, expected lens. An
    // empty expected lens means that nothing could be identified.
    void lensModel_data()
    {
        QTest::addColumn<QVariantMap>("tags");
        QTest::addColumn<QVariantMap>("makerNotes");
        QTest::addColumn<QString>("lens");

        const QVariantMap none;
        const QVariantMap nikon24{{"Nikon.LensIDNumber", "9"},          {"Nikon.LensFStops", "72"},
                                  {"Nikon.MinFocalLength", "55"},       {"Nikon.MaxFocalLength", "55"},
                                  {"Nikon.MaxApertureAtMinFocal", "36"}, {"Nikon.MaxApertureAtMaxFocal", "36"},
                                  {"Nikon.MCUVersion", "4"},            {"Nikon.LensType", "0"}};

        // Both a lens model and a specification are present, yet the result is empty: without a
        // make neither is consulted.
        QTest::newRow("no make, lens model ignored")
            << QVariantMap{{"lensmodel", "XF35mmF1.4 R"}, {"lensspecification", kSpec1855}} << none << "";
        // The lens model competes here, so the result also shows that identification from the
        // numeric Nikon fields comes before it.
        QTest::newRow("NIKON CORPORATION reduced to NIKON")
            << QVariantMap{{"make", "NIKON CORPORATION"}, {"lensmodel", "Exif lens"}} << nikon24
            << "AF Nikkor 24mm f/2.8";
        QTest::newRow("nikon: lens model before lens data")
            << QVariantMap{{"make", "NIKON"}, {"lensmodel", "Exif lens"}}
            << QVariantMap{{"Nikon.Lens", kSpec1855}, {"Nikon.LensType", "6"}} << "Exif lens";
        // Type 6 gives the AF prefix; the next row differs only in type 1 and gives MF.
        QTest::newRow("nikon: autofocus lens data")
            << QVariantMap{{"make", "NIKON"}} << QVariantMap{{"Nikon.Lens", kSpec1855}, {"Nikon.LensType", "6"}}
            << "AF18-55mm F/3.5-5.6";
        QTest::newRow("nikon: manual lens data")
            << QVariantMap{{"make", "NIKON"}} << QVariantMap{{"Nikon.Lens", kSpec1855}, {"Nikon.LensType", "1"}}
            << "MF18-55mm F/3.5-5.6";
        // The specification is readable, but with no type to choose AF or MF the result stays
        // empty.
        QTest::newRow("nikon: lens data without type") << QVariantMap{{"make", "NIKON"}}
                                                       << QVariantMap{{"Nikon.Lens", kSpec1855}} << "";

        QTest::newRow("Canon upper-cased, identifier")
            << QVariantMap{{"make", "Canon"}} << QVariantMap{{"Canon.LensID", "1"}} << "Canon EF 50mm f/1.8";
        // Canon ID 0 names no lens, so the lookup goes on to the type text; a single letter is too
        // short to be used and the lens model is reached.
        QTest::newRow("canon: one-letter type runs on")
            << QVariantMap{{"make", "CANON"}, {"lensmodel", "Exif lens"}}
            << QVariantMap{{"Canon.LensID", "0"}, {"Canon.LensType", "X"}} << "Exif lens";
        QTest::newRow("canon: type text prefixed")
            << QVariantMap{{"make", "CANON"}, {"lensmodel", "Exif lens"}}
            << QVariantMap{{"Canon.LensID", "0"}, {"Canon.LensType", "EF-S18-55mm"}} << "Canon EF-S18-55mm";
        QTest::newRow("canon: DNG lens information before lens model")
            << QVariantMap{{"make", "CANON"}, {"lensmodel", "Exif lens"}}
            << QVariantMap{{"Canon.LensID", "0"}, {"DNG.LensInfo", kSpec1855}} << "18-55mm F/3.5-5.6";

        // Unlike Canon, ID 0 is a real entry for Minolta and must not be treated as missing.
        QTest::newRow("KONICA MINOLTA becomes MINOLTA")
            << QVariantMap{{"make", "KONICA MINOLTA"}} << QVariantMap{{"Minolta.LensID", "0"}}
            << "Minolta AF 28-85mm f/3.5-4.5 New";
        // Same ID as the row above, but this make is not reduced to MINOLTA, so the ID is left
        // unread and the lens model answers.
        QTest::newRow("Minolta Co., Ltd. runs no maker branch")
            << QVariantMap{{"make", "Minolta Co., Ltd."}, {"lensmodel", "Exif lens"}}
            << QVariantMap{{"Minolta.LensID", "0"}} << "Exif lens";
        // The specification reads 16-70mm at f/4, in line with the expected name. The next row has
        // the same ID and specification under another make and differs only in the kept "Sony"
        // prefix.
        QTest::newRow("SONY strips Sony")
            << QVariantMap{{"make", "SONY"}, {"lensspecification", "160/10 700/10 40/10 40/10"}}
            << QVariantMap{{"Sony.LensID", "65535"}} << "E 16-70mm f/4 ZA OSS";
        QTest::newRow("MINOLTA keeps Sony")
            << QVariantMap{{"make", "MINOLTA"}, {"lensspecification", "160/10 700/10 40/10 40/10"}}
            << QVariantMap{{"Minolta.LensID", "65535"}} << "Sony E 16-70mm f/4 ZA OSS";

        // The order is the reverse of Canon's, where the DNG information wins over the lens model.
        QTest::newRow("FUJIFILM lens model first")
            << QVariantMap{{"make", "FUJIFILM"}, {"lensmodel", "XF35mmF1.4 R"}}
            << QVariantMap{{"DNG.LensInfo", kSpec1855}} << "XF35mmF1.4 R";
        // The two sources disagree on purpose: the Exif specification would read 23mm at f/2, so
        // 18-55mm can only come from the DNG information.
        QTest::newRow("FUJIFILM without lens model: DNG lens information")
            << QVariantMap{{"make", "FUJIFILM"}, {"lensspecification", "230/10 230/10 20/10 20/10"}}
            << QVariantMap{{"DNG.LensInfo", kSpec1855}} << "18-55mm F/3.5-5.6";

        QTest::newRow("pentax") << QVariantMap{{"make", "PENTAX Corporation"}}
                                << QVariantMap{{"Pentax.LensType", "0 0"}} << "M-42";
        // Ricoh bodies are looked up through the Pentax key, as in the row above.
        QTest::newRow("ricoh") << QVariantMap{{"make", "RICOH IMAGING COMPANY, LTD."}}
                               << QVariantMap{{"Pentax.LensType", "1 0"}} << "K";
        QTest::newRow("olympus") << QVariantMap{{"make", "OLYMPUS IMAGING CORP."}}
                                 << QVariantMap{{"Olympus.Equipment.LensType", "0 0 1 0 0 0"}}
                                 << "Olympus Zuiko Digital ED 50mm f/2.0 Macro";
        // The maker's text gets no make prefix, unlike the Canon type text.
        QTest::newRow("panasonic text as it stands") << QVariantMap{{"make", "Panasonic"}}
                                                     << QVariantMap{{"Panasonic.LensType", "LUMIX G 20/F1.7"}}
                                                     << "LUMIX G 20/F1.7";
        QTest::newRow("samsung") << QVariantMap{{"make", "SAMSUNG"}} << QVariantMap{{"Samsung.LensType", "1"}}
                                 << "Samsung NX 30mm F2 Pancake";

        QTest::newRow("other make: lens model") << QVariantMap{{"make", "LEICA"}, {"lensmodel", "Summilux"},
                                                               {"lensspecification", kSpec1855}}
                                                << none << "Summilux";
        QTest::newRow("other make: lens specification last")
            << QVariantMap{{"make", "LEICA"}, {"lensspecification", kSpec1855}} << none << "18-55mm F/3.5-5.6";
        QTest::newRow("nothing") << QVariantMap{{"make", "LEICA"}} << none << "";
    }
    void lensModel()
    {
        // QFETCH finds a column by its name and type, so these variables must match the addColumn
        // calls.
        QFETCH(QVariantMap, tags);
        QFETCH(QVariantMap, makerNotes);
        QFETCH(QString, lens);
        QCOMPARE(E::getExifLensmodel(LensExifFixture::exif(tags, makerNotes)), lens);
    }

    void specificationText_data()
    {
        QTest::addColumn<QString>("specification");
        QTest::addColumn<QString>("model");
        // Equal focal lengths, 35 and 35, collapse into one number, and so do equal apertures.
        QTest::newRow("prime") << "350/10 350/10 18/10 18/10" << "35mm F/1.8";
        QTest::newRow("zoom, constant aperture") << "240/10 700/10 28/10 28/10" << "24-70mm F/2.8";
        QTest::newRow("zoom") << kSpec1855 << "18-55mm F/3.5-5.6";
        // 0/0 must come out as 0 and not as a division by zero; the two equal zeros then collapse
        // to "F/0".
        QTest::newRow("zero denominators") << "180/10 550/10 0/0 0/0" << "18-55mm F/0";
        // 194698/65536 is about 2.971, which rounds to 3.0 and keeps its decimal, while whole
        // focal lengths are written without one.
        QTest::newRow("one decimal") << "180/10 550/10 194698/65536 56/10" << "18-55mm F/3.0-5.6";
        QTest::newRow("plain numbers") << "18 55 3.5 5.6" << "18-55mm F/3.5-5.6";
        // Anything but a full set of four values cannot be formatted, so this text is returned as
        // it came.
        QTest::newRow("three parts unchanged") << "180/10 550/10 35/10" << "180/10 550/10 35/10";
    }
    void specificationText()
    {
        QFETCH(QString, specification);
        QFETCH(QString, model);
        QCOMPARE(E::getLensspectToModel(specification), model);
    }

    void cameraAndExposure()
    {
        namespace F = LensExifFixture;
        // With no Exif make or model, the maker note values stand in; when both exist, the Exif
        // tags win.
        const QVariantMap panasonic{{"Panasonic.Make", "Panasonic"}, {"Panasonic.Model", "DMC-GH1"}};
        const IMG::Exif raw = F::exif({}, panasonic);
        QCOMPARE(E::getCameraMake(raw), QString("Panasonic"));
        QCOMPARE(E::getCameraModel(raw), QString("DMC-GH1"));
        // The make is returned in full here; the shortening to NIKON belongs to the lens lookup
        // alone.
        const IMG::Exif both = F::exif({{"make", "NIKON CORPORATION"}, {"model", "NIKON D750"}}, panasonic);
        QCOMPARE(E::getCameraMake(both), QString("NIKON CORPORATION"));
        QCOMPARE(E::getCameraModel(both), QString("NIKON D750"));
        const IMG::Exif empty = F::exif({});
        QCOMPARE(E::getCameraMake(empty), QString());
        QCOMPARE(E::getAperture(empty), QString());
        QCOMPARE(E::getFocalLength(empty), QString());
        QCOMPARE(E::getSubjectDistance(empty), QString());

        // ApertureValue (APEX) only without an FNumber: 2^(4.65625 / 2).
        const QString apex = E::getAperture(F::exif({{"aperture", "149/32"}}));
        // 149/32 is 4.65625, and 2^2.328125 is about 5.0215; the tolerance leaves room for
        // rounding in the returned text.
        QVERIFY2(qAbs(apex.toDouble() - 5.0215) < 0.0005, qPrintable(apex));
        QCOMPARE(E::getAperture(F::exif({{"fstop", "49/10"}, {"aperture", "149/32"}})), QString("49/10"));
        // Fractions are handed back as stored, neither reduced nor divided out to 21.3125.
        QCOMPARE(E::getFocalLength(F::exif({{"focallength", "682/32"}})), QString("682/32"));

        QCOMPARE(E::getSubjectDistance(F::exif({{"subjectdistance", "3/2"}, {"subjectdistanceraw", "7"}})),
                 QString("3/2"));
        QCOMPARE(E::getSubjectDistance(F::exif({{"subjectdistanceraw", "7"}})), QString("7"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// after the definition.
LV_TEST_CLASS(TstLensIdentification)
#include "tst_lensidentification.moc"
