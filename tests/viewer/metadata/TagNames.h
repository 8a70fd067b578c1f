// The metadata tag names, as text objects write them between brackets: those of the
// tag menu in its order (its submenus walked depth first), and the aliases that
// only the tag map knows; and the languages the tag tests switch between.
#pragma once

#include "CoLanguage.h"
#include "LvTest.h"

#include <QStringList>

namespace TagNames {

// The date-taken submenu: numeric dates, dates with month names, year, month, day, time.
inline QStringList dateTaken()
{
    return QStringList{
        "DATE-H",       "DATE-P1",     "DATE-S1",      "DATE-S2",     "DATE-S3",      "DATE-P2",     "DATE-S4",
        "DATE-S5",      "DATE-S6",     "DATE-P3",      "DATE-EN1",    "DATE-EN2",     "DATE-EN3",    "DATE-EN4",
        "DATE-CN",      "DATE-KO",     "YYYY",         "YY",          "M",            "MM",          "MMM",
        "MMMM",         "MMM-ES",      "MMMM-ES",      "MMM-PT",      "MMMM-PT",      "MMM-DE",      "MMMM-DE",
        "MMM-FR",       "MMMM-FR",     "MMM-IT",       "MMMM-IT",     "D",            "DD",          "DDD",
        "DDDD",         "DDD-ES",      "DDDD-ES",      "DDD-PT",      "DDDD-PT",      "DDD-DE",      "DDDD-DE",
        "DDD-FR",       "DDDD-FR",     "DDD-IT",       "DDDD-IT",     "DDD-CN",       "DDDD-CN",     "DDD-JA",
        "DDDD-JA",      "DDD-KO",      "DDDD-KO",      "TIME-HM",     "TIME-HMS",     "TIME-HMA",    "TIME-HMSA",
        "TIME-HMA-CN",  "TIME-HMSA-CN", "TIME-HMA-JA", "TIME-HMSA-JA", "TIME-HMA-KO", "TIME-HMSA-KO"};
}

inline QStringList menuTags()
{
    return dateTaken()
        + QStringList{// File name.
                      "NAME", "NAME-UP", "NAME-LO", "NAMEEXT", "NAMEEXT-UP", "NAMEEXT-LO",
                      // Camera.
                      "MAKE", "MODEL", "LENSMODEL", "MAKE-UP", "MAKE-LO", "MODEL-UP", "MODEL-LO", "LENSMODEL-UP",
                      "LENSMODEL-LO",
                      // Exposure.
                      "F", "f", QString::fromUtf8("ƒ"), "S", "S2", "ISO", "ISO2", "FL", "FL2", "EV", "EV2",
                      "FLASH", "FLASH-UP", "FLASH-LO"};
}

inline QStringList aliases()
{
    return QStringList{"DATE", "DATE-P", "S1", "ISO1", "FL1", "EV1", "FILENAME"};
}

// Every tag the date and time of a photo fill.
inline QStringList dateTags()
{
    return dateTaken() + QStringList{"DATE", "DATE-P"};
}

// Makes the shipped English texts and a German file with the given texts the
// languages of the process, English current; false when they cannot be written.
inline bool useLanguages(const QString &dir, const QByteArray &german)
{
    const QString res = dir + "/res";
    if (!LvTest::writeFile(res + "/lang/en.ini",
                           LvTest::readFile(LvTest::sourceDir() + "/resources/res/lang/en.ini"))
        || !LvTest::writeFile(res + "/lang/de.ini", german))
        return false;
    CoLanguage::setResourcePath(res);
    CoLanguage::load("en");
    return true;
}

} // namespace TagNames
