/*
 * Checks the lens tables of LensfunExifEngine and the decoders that turn EXIF values into a single
 * lens name. The tables come first, since the decoder tests expect names that depend on their
 * contents and row order. The decoder rows then hold tags and maker notes as plain maps, which
 * LensExifFixture turns into the EXIF object handed to the engine. The remaining tests call the
 * candidate choice, the rational parser, the lens-name parser and the Pentax record reader
 * directly, so a failure can be narrowed down to one step.
 */
#include "LvTest.h"

#include "LensExifFixture.h"
#include "LensfunExifEngine.h"

#include <cmath>
#include <type_traits>

using E = LensfunExifEngine;

namespace {

// Walks the whole table instead of stopping at the first hit, because several lenses can share a
// key. Names come back in table order, and an unknown key gives an empty list.
QStringList namesOf(const E::Table<E::TextRow> &table, const QString &key)
{
    QStringList names;
    for (const E::TextRow &row : table)
        if (key == QLatin1String(row.key))
            names << QLatin1String(row.name);
    return names;
}

QStringList namesOf(const E::Table<E::NumberRow> &table, int key)
{
    QStringList names;
    for (const E::NumberRow &row : table)
        if (row.key == key)
            names << QLatin1String(row.name);
    return names;
}

// The row type is deduced from the table, so one function serves both text and number keys.
template<class Row>
QStringList allNames(const E::Table<Row> &table)
{
    QStringList names;
    for (const Row &row : table)
        names << QLatin1String(row.name);
    return names;
}

// The eight Nikon lens-data entries from their bytes in decimal.
QVariantMap nikonMap(const QList<int> &bytes)
{
    // The order here is the byte order of the table key, so position i in the argument fills
    // keys[i]. Callers may pass at most eight values.
    static const char *const keys[] = {"Nikon.LensIDNumber",          "Nikon.LensFStops",
                                       "Nikon.MinFocalLength",        "Nikon.MaxFocalLength",
                                       "Nikon.MaxApertureAtMinFocal", "Nikon.MaxApertureAtMaxFocal",
                                       "Nikon.MCUVersion",            "Nikon.LensType"};
    QVariantMap map;
    // A negative number leaves its entry out, which is how a row simulates a missing tag. Zero is
    // a real byte value and is inserted.
    for (int i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) >= 0)
            map.insert(QLatin1String(keys[i]), QString::number(bytes.at(i)));
    return map;
}

// A Pentax lens-information record of count bytes, all 0 but one.
QString pentaxInfo(int count, int index, int value)
{
    // For example, count 3, index 1 and value 49 give "0 49 0". An index outside the count would
    // give only zeros.
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::number(i == index ? value : 0);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TstLensDecoders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableRows()
    {
        // Looking at rows[0] directly pins which row comes first, which a search by key would not
        // show.
        QCOMPARE(QLatin1String(E::s_nikon_lenstype.rows[0].key), QLatin1String("00 00 00 00 00 00 00 01"));
        QCOMPARE(QLatin1String(E::s_nikon_lenstype.rows[0].name), QLatin1String("Manual Lens No CPU"));
        QCOMPARE(namesOf(E::s_nikon_lenstype, "09 48 37 37 24 24 04 00"), QStringList{"AF Nikkor 24mm f/2.8"});
        // Two lenses share this key, and their order matters: the decoder returns the first, as
        // the "shared key" row below expects.
        QCOMPARE(namesOf(E::s_nikon_lenstype, "32 54 6A 6A 24 24 35 02"),
                 (QStringList{"AF Micro-Nikkor 105mm f/2.8D", "Sigma Macro 105mm f/2.8 EX DG"}));
        QCOMPARE(namesOf(E::s_canon_lenstype, 1), QStringList{"Canon EF 50mm f/1.8"});
        QCOMPARE(namesOf(E::s_pentax_lenstype, 0), QStringList{"M-42 or No Lens"});
        QCOMPARE(namesOf(E::s_pentax_lenstype, 256), QStringList{"K or M Lens"});
        QCOMPARE(QLatin1String(E::s_olympus_lenstype.rows[0].key), QLatin1String("00 01 00"));
        QCOMPARE(QLatin1String(E::s_olympus_lenstype.rows[0].name),
                 QLatin1String("Olympus Zuiko Digital ED 50mm f/2.0 Macro"));
        QCOMPARE(namesOf(E::s_sony_lenstype, 0), QStringList{"Minolta AF 28-85mm f/3.5-4.5 New"});
        // 65535: the E-mount lenses, then the other lenses without an identifier,
        // never the catch-all name.
        const QStringList emount = namesOf(E::s_sony_lenstype, 65535);
        // This check also guards last() below, which must not be called on an empty list.
        QVERIFY(emount.size() > 3);
        QCOMPARE(emount.mid(0, 2), (QStringList{"Sony E 16mm f/2.8", "Sony E 18-55mm f/3.5-5.6 OSS"}));
        QCOMPARE(emount.last(), QString("Helios 44-2 58mm f/2.0"));
        // Joining the names lets one search cover the whole list.
        QVERIFY(!emount.join('|').contains("Other Lens"));
        QCOMPARE(namesOf(E::s_samsung_lenstype, 20), QStringList{"Samsung NX 50-150mm F2.8 S ED OIS"});
        // There is no row for 16. The decoder's "samsung: gap" row relies on this hole.
        QCOMPARE(namesOf(E::s_samsung_lenstype, 16), QStringList());
    }

    // Keys ascend (a shared key's rows stay together) and the generated names carry
    // the f-number in the one form the lens-name parser reads.
    void tableOrderAndNames()
    {
        // Neighbouring rows are compared with a strict greater-than, so equal keys pass and only a
        // step backwards fails. A table of one row passes without a comparison.
        auto ascending = [](auto &table) {
            for (int i = 1; i < table.size; ++i) {
                const auto &a = table.rows[i - 1];
                const auto &b = table.rows[i];
                // The branch is chosen at compile time, because keys are either int or text. Text
                // keys are wrapped in QLatin1String so that characters are compared and not
                // pointer addresses.
                if constexpr (std::is_same_v<std::decay_t<decltype(a.key)>, int>) {
                    if (a.key > b.key)
                        return false;
                } else if (QLatin1String(a.key) > QLatin1String(b.key)) {
                    return false;
                }
            }
            return true;
        };
        QVERIFY(ascending(E::s_nikon_lenstype));
        QVERIFY(ascending(E::s_canon_lenstype));
        QVERIFY(ascending(E::s_pentax_lenstype));
        QVERIFY(ascending(E::s_olympus_lenstype));
        QVERIFY(ascending(E::s_sony_lenstype));
        QVERIFY(ascending(E::s_samsung_lenstype));

        // Matches a form such as "55mm F3". The Samsung table is left out of the loop below
        // because its names do use the upper-case F.
        const QRegularExpression upperAperture("\\dmm F\\d");
        for (const QStringList &names : {allNames(E::s_nikon_lenstype), allNames(E::s_canon_lenstype),
                                         allNames(E::s_pentax_lenstype), allNames(E::s_olympus_lenstype),
                                         allNames(E::s_sony_lenstype)})
            for (const QString &name : names)
                QVERIFY2(!upperAperture.match(name).hasMatch(), qPrintable(name));
    }

    // The argument column is the lens identifier text from the file. It stays empty for Nikon,
    // whose decoder takes its key from the maker notes alone.
    void decoders_data()
    {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QVariantMap>("tags");
        QTest::addColumn<QVariantMap>("makerNotes");
        QTest::addColumn<QString>("lens");

        const QVariantMap none;
        auto notes = [](const char *key, const QString &value) { return QVariantMap{{key, value}}; };

        // The text holds the long end, the short end and the units per millimetre: 250/1 and 18/1
        // select the 18-250mm lens among those sharing identifier 137.
        QTest::newRow("canon: focal text picks the zoom") << "canon" << "137" << none
                                                          << notes("Canon.Lens", "250 18 1")
                                                          << "Sigma 18-250mm f/3.5-6.3 DC OS HSM";
        QTest::newRow("canon: no focal text, first cut") << "canon" << "137" << none << none
                                                         << "Canon EF 85mm f/1.2L USM";
        // Zero units cannot be divided by, so the focal text is ignored and the result is the same
        // as without it.
        QTest::newRow("canon: zero units keep the first") << "canon" << "137" << none
                                                          << notes("Canon.Lens", "250 18 0")
                                                          << "Canon EF 85mm f/1.2L USM";
        QTest::newRow("canon: units no number") << "canon" << "137" << none << notes("Canon.Lens", "250 18 x")
                                                << "Canon EF 85mm f/1.2L USM";
        QTest::newRow("canon: two numbers only") << "canon" << "137" << none << notes("Canon.Lens", "250 18")
                                                 << "Canon EF 85mm f/1.2L USM";
        // Dividing by the units gives 500/10 = 50 and 180/10 = 18, hence the 18-50mm lens.
        QTest::newRow("canon: shortest first, units divide") << "canon" << "6" << none
                                                             << notes("Canon.Lens", "500 180 10")
                                                             << "Sigma 18-50mm f/3.5-5.6 DC";
        // 400 mm fits none of the candidates. The decoder then falls back to the first name
        // instead of returning nothing.
        QTest::newRow("canon: no focal match keeps first") << "canon" << "6" << none
                                                           << notes("Canon.Lens", "400 400 1")
                                                           << "Canon EF 28-70mm f/3.5-4.5";
        QTest::newRow("canon: unknown") << "canon" << "abc" << none << none << "";

        // The table text "M-42 or No Lens" is cut before " or ", leaving "M-42".
        QTest::newRow("pentax: 0 0 cut") << "pentax" << "0 0" << none << none << "M-42";
        QTest::newRow("pentax: one number") << "pentax" << "0" << none << none << "";
        QTest::newRow("pentax: unknown") << "pentax" << "99 99" << none << none << "";
        // 682/32 is 21.3125 mm, which no lens under this identifier covers, so the first name is
        // returned.
        QTest::newRow("pentax: focal outside every lens, first cut")
            << "pentax" << "3 23" << QVariantMap{{"focallength", "682/32"}} << none
            << "smc PENTAX-F 100-300mm f/4.5-5.6";
        // The f/3.5-6.3 zoom of the next row also covers 28 mm, so the focal length alone cannot
        // separate the two. An aperture is needed for that.
        QTest::newRow("pentax: focal, aperture unknown") << "pentax" << "3 23" << QVariantMap{{"focallength", "28/1"}}
                                                         << none << "Sigma AF 28-300mm f/3.5-5.6 DL IF";
        // f/6.31 at 300 mm from byte 18 of the lens information: only the f/6.3 zoom.
        QTest::newRow("pentax: focal and aperture")
            << "pentax" << "3 23" << QVariantMap{{"focallength", "300/1"}, {"model", "PENTAX K-3"}}
            << notes("Pentax.LensInfo", pentaxInfo(19, 18, 86)) << "Sigma AF 28-300mm f/3.5-6.3 DG IF Macro";

        // In hexadecimal these bytes read 09 48 37 37 24 24 04 00, the key looked up in
        // tableRows().
        QTest::newRow("nikon: eight bytes") << "nikon" << "" << none << nikonMap({9, 72, 55, 55, 36, 36, 4, 0})
                                            << "AF Nikkor 24mm f/2.8";
        QTest::newRow("nikon: shared key, first row") << "nikon" << "" << none
                                                      << nikonMap({50, 84, 106, 106, 36, 36, 53, 2})
                                                      << "AF Micro-Nikkor 105mm f/2.8D";
        // The last two bytes are F1 0C in hexadecimal. Unlike the Pentax name above, a Nikon name
        // containing " or " is not cut.
        QTest::newRow("nikon: name with or kept whole")
            << "nikon" << "" << none << nikonMap({0, 0, 0, 0, 0, 0, 241, 12})
            << "TC-14E [II] or Sigma APO Tele Converter 1.4x EX DG or Kenko Teleplus PRO 300 DG 1.4x";
        // The bytes are those of the 24mm row above, with -1 leaving out the MCU version. Seven of
        // eight bytes are not enough for a match.
        QTest::newRow("nikon: no MCU version") << "nikon" << "" << none << nikonMap({9, 72, 55, 55, 36, 36, -1, 0})
                                               << "";

        // Many lenses share 65535, so the identifier decides nothing by itself. The rationals give
        // 16, 70, 4 and 4, which equals the numbers in this lens name.
        QTest::newRow("sony: lens specification matched exactly")
            << "sony" << "65535" << QVariantMap{{"lensspecification", "160/10 700/10 40/10 40/10"}} << none
            << "Sony E 16-70mm f/4 ZA OSS";
        // The 100-300mm lenses under the same identifier do not reach 400 mm.
        QTest::newRow("sony: focal length") << "sony" << "7" << QVariantMap{{"focallength", "400/1"}} << none
                                            << "Minolta AF 100-400mm f/4.5-6.7 APO";
        // The tag holds an APEX value, not an f-number: 2^(4/2) = 4, which picks the f/4 lens over
        // the f/4.5 ones that also cover 100 mm.
        QTest::newRow("sony: focal and APEX aperture")
            << "sony" << "7" << QVariantMap{{"focallength", "100/1"}, {"maxaperture", "4/1"}} << none
            << "Sigma AF 100-300mm f/4 EX DG IF";
        QTest::newRow("sony: nothing known, first cut") << "sony" << "7" << none << none
                                                        << "Minolta AF 100-300mm f/4.5-5.6 APO [New]";
        QTest::newRow("sony: unknown") << "sony" << "12345678" << none << none << "";

        // The result is the row with key 00 01 00, so the 9 in second place has no part in the
        // lookup.
        QTest::newRow("olympus: first row") << "olympus" << "0 9 1 0 0 0" << none << none
                                            << "Olympus Zuiko Digital ED 50mm f/2.0 Macro";
        QTest::newRow("olympus: maker 2") << "olympus" << "2 0 1 0 0 0" << none << none
                                          << "Leica D Vario Elmarit 14-50mm f/2.8-3.5 Asph.";
        // Only when no table row matches is the camera's own lens model text used, and it is
        // returned unchanged.
        QTest::newRow("olympus: unknown, lens model entry")
            << "olympus" << "0 0 0 0 0 0" << none << notes("Olympus.Equipment.LensModel", "Some Lens")
            << "Some Lens";
        // Three numbers are too few to form a key, and there is no lens model entry to fall back
        // on.
        QTest::newRow("olympus: three numbers") << "olympus" << "0 0 1" << none << none << "";

        QTest::newRow("samsung: row") << "samsung" << "2" << none << none << "Samsung NX 18-55mm F3.5-5.6 OIS";
        // The Samsung name keeps its " or ", unlike the Pentax one.
        QTest::newRow("samsung: no cut") << "samsung" << "0" << none << none << "Built-in or Manual Lens";
        QTest::newRow("samsung: gap") << "samsung" << "16" << none << none << "";
    }
    void decoders()
    {
        QFETCH(QString, decoder);
        QFETCH(QString, argument);
        QFETCH(QVariantMap, tags);
        QFETCH(QVariantMap, makerNotes);
        QFETCH(QString, lens);
        const IMG::Exif exif = LensExifFixture::exif(tags, makerNotes);
        QString got;
        // Any decoder name not tested here ends in the Samsung call, so a new decoder needs its
        // own branch as well as its rows.
        if (decoder == "canon")
            got = E::getCanonLense(argument, exif);
        else if (decoder == "pentax")
            got = E::getPentaxLense(argument, exif);
        else if (decoder == "nikon")
            got = E::getNikonLense(exif);
        else if (decoder == "sony")
            got = E::getSonyLense(argument, exif);
        else if (decoder == "olympus")
            got = E::getOlympusLense(argument, exif);
        else
            got = E::getSamsungLense(argument);
        QCOMPARE(got, lens);
    }

    // A focal length or aperture of 0 stands for unknown, and an empty lensInfo list becomes a
    // null pointer in guess().
    void guess_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<double>("focal");
        QTest::addColumn<double>("aperture");
        QTest::addColumn<QList<double>>("lensInfo");
        QTest::addColumn<QString>("lens");

        const QStringList three{"Lens A 10-20mm f/4", "Lens B 50mm f/1.8", "Lens C 24-105mm f/4"};
        QTest::newRow("focal 0") << three << 0.0 << 0.0 << QList<double>() << "";
        // 50.4 mm is within 0.5 of the 50mm prime, which precedes the 24-105mm zoom that also
        // covers it. At 50.6 mm, in the next row, only the zoom is left.
        QTest::newRow("within half a millimetre") << three << 50.4 << 0.0 << QList<double>() << "Lens B 50mm f/1.8";
        QTest::newRow("beyond half a millimetre") << three << 50.6 << 0.0 << QList<double>()
                                                  << "Lens C 24-105mm f/4";
        // An aperture of f/1.4 is wider than f/1.8 and f/4, the limits of the two lenses that
        // cover 50 mm. Here the result is empty, with no fallback to the first candidate.
        QTest::newRow("aperture outside every lens") << three << 50.0 << 1.4 << QList<double>() << "";
        QTest::newRow("upper-case F never parses")
            << QStringList{"Sigma 18-250mm F3.5-6.3 DC OS HSM"} << 50.0 << 0.0 << QList<double>() << "";
        // At 100 mm an 18-200mm f/3.5-6.3 opens to about f/5.3 (log-linear, not the
        // f/4.8 of a straight line).
        const QStringList zoomAndPrime{"Zoom 18-200mm f/3.5-6.3", "Prime 100mm f/5.2"};
        // The zoom's f/5.32 is 0.02 away from 5.3 and the prime's f/5.2 is 0.1 away, so the zoom
        // wins. With straight-line interpolation the prime would win.
        QTest::newRow("zoom aperture at 100 mm") << zoomAndPrime << 100.0 << 5.3 << QList<double>()
                                                 << "Zoom 18-200mm f/3.5-6.3";
        QTest::newRow("prime closer") << zoomAndPrime << 100.0 << 5.2 << QList<double>() << "Prime 100mm f/5.2";
        // Both lenses are at f/2 for 50 mm, so the distances tie. A later candidate must be
        // strictly closer to replace an earlier one, which makes the candidate order significant.
        QTest::newRow("equal distance, earlier stays")
            << QStringList{"First 50mm f/2", "Second 35-70mm f/2"} << 50.0 << 2.0 << QList<double>()
            << "First 50mm f/2";
        const QStringList sony{"Sony E PZ 16-50mm f/3.5-5.6 OSS", "Sony E 16-70mm f/4 ZA OSS"};
        // The four numbers decide even though focal length and aperture are unknown.
        QTest::newRow("exact lens information") << sony << 0.0 << 0.0 << QList<double>{16, 70, 4, 4}
                                                << "Sony E 16-70mm f/4 ZA OSS";
        // A 0 among the four numbers makes the lens information unusable, and the choice goes by
        // focal length. Both lenses cover 30 mm, so the first is returned.
        QTest::newRow("lens information unknown") << sony << 30.0 << 0.0 << QList<double>{0, 70, 4, 4}
                                                  << "Sony E PZ 16-50mm f/3.5-5.6 OSS";
    }
    void guess()
    {
        QFETCH(QStringList, candidates);
        QFETCH(double, focal);
        QFETCH(double, aperture);
        QFETCH(QList<double>, lensInfo);
        QFETCH(QString, lens);
        // The local vector owns the numbers for the duration of the call, since the function takes
        // a bare pointer to them.
        QVector<double> info = lensInfo.toVector();
        QCOMPARE(E::guess_lenstype(candidates, focal, aperture, info.isEmpty() ? nullptr : info.data()), lens);
    }

    void rational_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("rational") << "682/32" << 21.3125;
        QTest::newRow("0/0") << "0/0" << 0.0;
        // A zero denominator gives 0, not infinity, so callers can treat 0 as unknown.
        QTest::newRow("zero denominator") << "5/0" << 0.0;
        QTest::newRow("not a number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // Text without a slash is read as a plain number.
        QTest::newRow("integer") << "7" << 7.0;
        QTest::newRow("decimal") << "12.5" << 12.5;
    }
    void rational()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(E::tagRationalToDouble(text), value);
    }

    void lensInfo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<double>>("numbers");
        QTest::addColumn<bool>("parsed");
        QTest::newRow("zoom") << "Sigma 18-200mm f/3.5-6.3 DC" << QList<double>{18, 200, 3.5, 6.3} << true;
        // A single focal length or aperture fills both ends of its range.
        QTest::newRow("prime") << "Canon EF 50mm f/1.8" << QList<double>{50, 50, 1.8, 1.8} << true;
        QTest::newRow("at the start") << "50mm f/2" << QList<double>{50, 50, 2, 2} << true;
        // A missing number after "f/" leaves the apertures at 0, yet the parse still counts as
        // successful.
        QTest::newRow("no aperture number") << "Lens 35mm f/" << QList<double>{35, 35, 0, 0} << true;
        QTest::newRow("upper-case F") << "Sigma 18-250mm F3.5-6.3 DC OS HSM" << QList<double>{0, 0, 0, 0} << false;
        // The apertures are filled in although the result is false, so a caller must check the
        // return value before using any of the numbers.
        QTest::newRow("nothing between mm and f/") << "Lens 50mmf/1.8" << QList<double>{0, 0, 1.8, 1.8} << false;
        // The 1030 leading characters push "f/" past the searched length, and nothing is found.
        QTest::newRow("f/ beyond 1023 bytes")
            << QString(1030, 'x') + " 50mm f/2" << QList<double>{0, 0, 0, 0} << false;
    }
    void lensInfo()
    {
        QFETCH(QString, name);
        QFETCH(QList<double>, numbers);
        QFETCH(bool, parsed);
        // Starting at -1 shows that all four outputs are written, even when parsing fails: the
        // expected value there is 0, not -1.
        double minFocal = -1, maxFocal = -1, apertureMin = -1, apertureMax = -1;
        QCOMPARE(E::extractLensInfo(name.toStdString(), minFocal, maxFocal, apertureMin, apertureMax), parsed);
        QCOMPARE((QList<double>{minFocal, maxFocal, apertureMin, apertureMax}), numbers);
    }

    // Each record is zero except for one byte, so reading the wrong index for a camera finds 0 and
    // yields no entry. The rows thereby pin which index belongs to which model.
    void pentaxLensData_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("info");
        QTest::addColumn<double>("maxAperture"); // 0: no entry

        // The byte 49 is reduced by one and divided by 32 to give the exponent: 2^(48/32) is about
        // f/2.83.
        const double f283 = std::pow(2.0, 48 / 32.0);
        // The K-3 value sits at index 18, but 18 parts end at index 17. The 49 placed there must
        // not be taken instead.
        QTest::newRow("18 parts, index 18") << "PENTAX" << "K-3" << pentaxInfo(18, 17, 49) << 0.0;
        QTest::newRow("index 18") << "PENTAX" << "K-3" << pentaxInfo(19, 18, 49) << f283;
        // 49 | 0x80 is 177. Only the low seven bits count, so the result is the same as for 49.
        QTest::newRow("high bit masked") << "PENTAX" << "K-3" << pentaxInfo(19, 18, 49 | 0x80) << f283;
        QTest::newRow("below 2") << "PENTAX" << "K-3" << pentaxInfo(19, 18, 1) << 0.0;
        // The K100D uses index 17 and the K100D Super index 18, so the shorter model name must not
        // match as a prefix of the longer one.
        QTest::newRow("K100D") << "PENTAX" << "PENTAX K100D" << pentaxInfo(19, 17, 49) << f283;
        QTest::newRow("K100D Super") << "PENTAX" << "PENTAX K100D Super" << pentaxInfo(19, 18, 49) << f283;
        QTest::newRow("645D") << "PENTAX" << "PENTAX 645D" << pentaxInfo(28, 27, 49) << f283;
        // "K-50" also contains "K-5", yet its index is 29 and not 26. The two models have to be
        // told apart before the index is chosen.
        QTest::newRow("K-50") << "PENTAX" << "PENTAX K-50" << pentaxInfo(30, 29, 49) << f283;
        QTest::newRow("K-5") << "PENTAX" << "PENTAX K-5 II" << pentaxInfo(27, 26, 49) << f283;
        QTest::newRow("Ricoh") << "RICOH IMAGING COMPANY, LTD." << "GR" << pentaxInfo(30, 29, 49) << f283;
        QTest::newRow("no lens information") << "PENTAX" << "K-3" << QString() << 0.0;
    }
    void pentaxLensData()
    {
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(QString, info);
        QFETCH(double, maxAperture);
        QVariantMap notes{{"Pentax.LensType", "0 0"}};
        // An empty info column leaves the entry out altogether, which differs from passing an
        // empty record.
        if (!info.isEmpty())
            notes.insert("Pentax.LensInfo", info);
        const QVariantMap data =
            E::getPentaxLensData(LensExifFixture::exif({{"make", make}, {"model", model}}, notes));
        // Comparing exactly with 0.0 is fine because the rows use the literal as a marker. In that
        // case the whole map must be empty, without even a zero maxAperture.
        if (maxAperture == 0.0) {
            QCOMPARE(data, QVariantMap());
        } else {
            QCOMPARE(data.keys(), QStringList{"maxAperture"});
            QVERIFY(qAbs(data.value("maxAperture").toDouble() - maxAperture) < 1e-9);
        }
    }
};

LV_TEST_CLASS(TstLensDecoders)
#include "tst_lensdecoders.moc"
