/*
 * Turns one photo's metadata, file name and time into a map from tag to text, and builds the menu
 * that offers tags. mapping() renders the date patterns and locale names, then derives the
 * exposure, camera and file name variants. createMenu() turns label tables and locale-generated
 * rows into lists of one type and passes them to MenuBuilder, which stores the tag as the action's
 * data; tagFromAction() later puts that data in brackets. The two sides meet just in the spelling
 * of the tags, so a tag renamed on one side must be renamed on the other.
 */
#include "ExifTagMapper.h"

#include "IMGExif.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QMenu>

namespace {

// Has to equal the context written in the QT_TRANSLATE_NOOP rows below, or the lookup at run time
// misses their translations and shows the bare key.
const char *const kContext = "ExifTagMapper";

// ExifTagMapper is no QObject and has no tr() of its own, so the calls in its methods and in
// MenuBuilder land here.
QString tr(const char *key)
{
    return QCoreApplication::translate(kContext, key);
}

// Needed for table text beyond Latin-1, such as the tag "ƒ" or the "年" in a date pattern;
// fromLatin1() would garble it.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The locales whose month and day names have tags of their own: the tag suffix and
// the locale that renders it. The menu offers them in this order.
struct LocaleSuffix
{
    const char *suffix;
    const char *locale;
};
// These get month and weekday names, both in mapping() and in the menu through localeRanges().
const LocaleSuffix kEuropean[] = {{"ES", "es"}, {"PT", "pt"}, {"DE", "de"}, {"FR", "fr"}, {"IT", "it"}};
// These get weekday names alone. Their menu labels are fixed rows in kEastAsianDays, so a locale
// added here needs rows there too.
const LocaleSuffix kEastAsian[] = {{"CN", "zh_cn"}, {"JA", "ja"}, {"KO", "ko"}};

// One row gives one tag in mapping(). The menu does not read this table: a row without a menu
// entry, such as "DATE" or "DATE-P", still yields text but is not offered to the user.
struct DatePattern
{
    const char *tag;
    const char *pattern;
    // Matters where the pattern holds a name or the AP marker. "DATE-CN" and "DATE-KO" consist of
    // digits and literal characters, so "en" serves for them.
    const char *locale;
};
// "AP" renders the locale's upper-case morning or afternoon marker and turns "hh"
// into the 12-hour clock.
const DatePattern kDatePatterns[] = {
    {"DATE", "yyyy-MM-dd", "en"},
    {"DATE-H", "yyyy-MM-dd", "en"},
    {"DATE-P", "yyyy.MM.dd", "en"},
    {"DATE-P1", "yyyy.MM.dd", "en"},
    {"DATE-P2", "dd.MM.yyyy", "en"},
    {"DATE-P3", "d.M.yyyy", "en"},
    {"DATE-S1", "yyyy/MM/dd", "en"},
    {"DATE-S2", "M/d/yyyy", "en"},
    {"DATE-S3", "M/dd/yy", "en"},
    {"DATE-S4", "d/M/yyyy", "en"},
    {"DATE-S5", "dd/MM/yyyy", "en"},
    {"DATE-S6", "d/M/yy", "en"},
    {"DATE-EN1", "MMM d, yyyy", "en"},
    {"DATE-EN2", "MMMM d, yyyy", "en"},
    {"DATE-EN3", "d MMM yyyy", "en"},
    {"DATE-EN4", "d MMMM yyyy", "en"},
    {"DATE-CN", "yyyy年M月d日", "en"},
    {"DATE-KO", "yyyy년 M월 d일", "en"},
    {"TIME-HM", "hh:mm", "en"},
    {"TIME-HMS", "hh:mm:ss", "en"},
    {"TIME-HMA", "hh:mm AP", "en"},
    {"TIME-HMSA", "hh:mm:ss AP", "en"},
    {"TIME-HMA-CN", "APhh:mm", "zh_cn"},
    {"TIME-HMSA-CN", "APhh:mm:ss", "zh_cn"},
    {"TIME-HMA-JA", "APhh:mm", "ja"},
    {"TIME-HMSA-JA", "APhh:mm:ss", "ja"},
    {"TIME-HMA-KO", "AP hh:mm", "ko"},
    {"TIME-HMSA-KO", "AP hh:mm:ss", "ko"},
    {"YYYY", "yyyy", "en"},
    {"YY", "yy", "en"},
    {"M", "M", "en"},
    {"MM", "MM", "en"},
    {"MMM", "MMM", "en"},
    {"MMMM", "MMMM", "en"},
    {"D", "d", "en"},
    {"DD", "dd", "en"},
    {"DDD", "ddd", "en"},
    {"DDDD", "dddd", "en"},
};

QString locally(const char *locale, const QDateTime &time, const QString &pattern)
{
    return QLocale(QString::fromLatin1(locale)).toString(time, pattern);
}

// The pattern of a month or weekday name tag ("MMM", "DDDD"): the tag spells days
// in upper case, the pattern in lower case.
QString namePattern(const char *tag)
{
    // Months must keep their case, since a lower-case 'm' means minutes in a Qt pattern: "DDD"
    // becomes "ddd", while "MMM" stays.
    const QString text = QString::fromLatin1(tag);
    return text.startsWith(QLatin1Char('D')) ? text.toLower() : text;
}

// "MMM" and "ES" give "MMM-ES". mapping() and localeRanges() both build their tags here, which
// keeps the map keys and the menu data alike.
QString suffixed(const char *base, const char *suffix)
{
    return QString::fromLatin1(base) + QLatin1Char('-') + QString::fromLatin1(suffix);
}

// text, or nothing when the field it was made from is empty.
QString ifPresent(const QString &field, const QString &text)
{
    // Keeps a prefix from standing alone: a photo without an ISO value gets an empty text instead
    // of "ISO ".
    return field.isEmpty() ? QString() : text;
}

// Works on its own copy, so the caller's text stays whole for the other variants. A text without
// the part, or an empty one, comes back unchanged.
QString removed(QString text, const char *part)
{
    return text.remove(QString::fromLatin1(part));
}

// The replacement is read as UTF-8 because "ƒ/" does not exist in Latin-1. The match is
// case-sensitive.
QString replaced(QString text, const char *from, const char *to)
{
    return text.replace(QString::fromLatin1(from), utf8(to));
}

// ---- the menu

enum Note { Plain, Upper, Lower };

// One entry as the tables give it: its label is the translated key, then the
// example, then the case note in brackets.
struct FixedEntry
{
    // Must equal a key that mapping() fills, because this is what ends up in the text object.
    const char *tag;
    const char *key;
    // Appended to the translated key without translation, so it brings its own separator (": " or
    // " (").
    const char *example;
    // True moves the entry into the group's "more" submenu.
    bool more;
    Note note;
};

// The common form of table rows and locale-generated rows. It owns its strings because the labels
// are put together at run time, and it lets both kinds be joined into one group.
struct Entry
{
    QString tag;
    QString label;
    bool more;
};

// The row order is the menu order. The key is the same throughout, so the example is what tells
// the entries apart.
const FixedEntry kNumericDates[] = {
    {"DATE-H", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": YYYY-MM-DD", false, Plain},
    {"DATE-P1", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": YYYY.MM.DD", false, Plain},
    {"DATE-S1", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": YYYY/MM/DD", false, Plain},
    {"DATE-S2", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": M/D/YYYY", false, Plain},
    {"DATE-S3", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": M/DD/YY", false, Plain},
    {"DATE-P2", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": DD.MM.YYYY", false, Plain},
    {"DATE-S4", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": D/M/YYYY", true, Plain},
    {"DATE-S5", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": DD/MM/YYYY", true, Plain},
    {"DATE-S6", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": D/M/YY", true, Plain},
    {"DATE-P3", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": D.M.YYYY", true, Plain},
};
// Month names appear here in English; "DATE-CN" and "DATE-KO" use month numbers with their own
// characters between them.
const FixedEntry kNamedDates[] = {
    {"DATE-EN1", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": Jan D, YYYY", false, Plain},
    {"DATE-EN2", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": January D, YYYY", false, Plain},
    {"DATE-EN3", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": D Jan YYYY", false, Plain},
    {"DATE-EN4", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": D January YYYY", false, Plain},
    {"DATE-CN", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": YYYY年M月D日", true, Plain},
    {"DATE-KO", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/date"), ": YYYY년 M월 D일", true, Plain},
};
const FixedEntry kYears[] = {
    {"YYYY", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/year"), ": YYYY", false, Plain},
    {"YY", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/year"), ": YY", false, Plain},
};
// The quotes mark entries that produce names rather than numbers. The same names in other
// languages are appended by createMenu() from localeRanges().
const FixedEntry kMonths[] = {
    {"M", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/month"), ": 1 - 12", false, Plain},
    {"MM", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/month"), ": 01 - 12", false, Plain},
    {"MMM", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/month"), ": 'Jan' - 'Dec'", false, Plain},
    {"MMMM", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/month"), ": 'January' - 'December'", false, Plain},
};
const FixedEntry kDays[] = {
    {"D", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": 1 - 31", false, Plain},
    {"DD", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": 01 - 31", false, Plain},
    {"DDD", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": 'Mon' - 'Sun'", false, Plain},
    {"DDDD", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": 'Monday' - 'Sunday'", false, Plain},
};
// Shown as written: the locale data of these differ between library versions more
// than the user's expectation does.
const FixedEntry kEastAsianDays[] = {
    {"DDD-CN", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": '周一' - '周日'", true, Plain},
    {"DDDD-CN", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": '星期一' - '星期日'", true, Plain},
    {"DDD-JA", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": '月' - '日'", true, Plain},
    {"DDDD-JA", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": '月曜日' - '日曜日'", true, Plain},
    {"DDD-KO", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": '월' - '일'", true, Plain},
    {"DDDD-KO", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/day"), ": '월요일' - '일요일'", true, Plain},
};
// The first two use the 24-hour clock. The others carry a morning or afternoon marker, and with it
// hours from 1 to 12, although their examples also say HH.
const FixedEntry kTimes[] = {
    {"TIME-HM", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": HH:MM", false, Plain},
    {"TIME-HMS", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": HH:MM:SS", false, Plain},
    {"TIME-HMA", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": HH:MM AM/PM", false, Plain},
    {"TIME-HMSA", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": HH:MM:SS AM/PM", false, Plain},
    {"TIME-HMA-CN", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": 上午/下午HH:MM", true, Plain},
    {"TIME-HMSA-CN", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": 上午/下午HH:MM:SS", true, Plain},
    {"TIME-HMA-JA", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": 午前/午後HH:MM", true, Plain},
    {"TIME-HMSA-JA", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": 午前/午後HH:MM:SS", true, Plain},
    {"TIME-HMA-KO", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": 오전/오후 HH:MM", true, Plain},
    {"TIME-HMSA-KO", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/time"), ": 오전/오후 HH:MM:SS", true, Plain},
};
// With an empty example the label is the translated key, and the case note alone separates the
// three entries.
const FixedEntry kNames[] = {
    {"NAME", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/name"), "", false, Plain},
    {"NAME-UP", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/name"), "", false, Upper},
    {"NAME-LO", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/name"), "", false, Lower},
};
const FixedEntry kNameExts[] = {
    {"NAMEEXT", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/nameext"), "", false, Plain},
    {"NAMEEXT-UP", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/nameext"), "", false, Upper},
    {"NAMEEXT-LO", QT_TRANSLATE_NOOP("ExifTagMapper", "savename/nameext"), "", false, Lower},
};
// The unchanged texts come first and the case variants follow as "more" entries, an order
// addGroup() relies on.
const FixedEntry kCamera[] = {
    {"MAKE", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/make"), "", false, Plain},
    {"MODEL", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/model"), "", false, Plain},
    {"LENSMODEL", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/lensmodel"), "", false, Plain},
    {"MAKE-UP", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/make"), "", true, Upper},
    {"MAKE-LO", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/make"), "", true, Lower},
    {"MODEL-UP", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/model"), "", true, Upper},
    {"MODEL-LO", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/model"), "", true, Lower},
    {"LENSMODEL-UP", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/lensmodel"), "", true, Upper},
    {"LENSMODEL-LO", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/lensmodel"), "", true, Lower},
};
// "F", "f" and "ƒ" are three different tags, as map keys are case-sensitive. The flash rows need
// no case note because their examples already show the case.
const FixedEntry kExposure[] = {
    {"F", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/aperture"), " (F2.8)", false, Plain},
    {"f", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/aperture"), " (f/2.8)", false, Plain},
    {"ƒ", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/aperture"), " (ƒ/2.8)", false, Plain},
    {"S", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/shutterspeed"), " (1/60 s)", false, Plain},
    {"S2", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/shutterspeed"), " (1/60)", false, Plain},
    {"ISO", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/iso"), " (ISO 400)", false, Plain},
    {"ISO2", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/iso"), " (400)", false, Plain},
    {"FL", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/focallength"), " (36.0 mm)", false, Plain},
    {"FL2", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/focallength"), " (36.0)", false, Plain},
    {"EV", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/exposurebias"), " (0.33 EV)", false, Plain},
    {"EV2", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/exposurebias"), " (0.33)", false, Plain},
    {"FLASH", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/flash"), " (Flash)", false, Plain},
    {"FLASH-UP", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/flash"), " (FLASH)", false, Plain},
    {"FLASH-LO", QT_TRANSLATE_NOOP("ExifTagMapper", "metadata/flash"), " (flash)", false, Plain},
};

// Takes the array by reference so that its length is deduced and the loop covers the whole table;
// a plain pointer would not compile.
template<size_t N> QList<Entry> entries(const FixedEntry (&table)[N])
{
    QList<Entry> list;
    for (const FixedEntry &e : table) {
        QString label = tr(e.key) + utf8(e.example);
        // If the key translates to "Make" and the note to "uppercase", the "MAKE-UP" row reads
        // "Make (uppercase)".
        if (e.note != Plain)
            label += QStringLiteral(" (") + (e.note == Upper ? tr("savename/uppercase") : tr("savename/lowercase"))
                + QLatin1Char(')');
        list.append({utf8(e.tag), label, e.more});
    }
    return list;
}

// The European variants of a short and a long name tag, labelled with how each
// locale names the first and the last of the range.
QList<Entry> localeRanges(const char *shortTag, const char *longTag, const QString &title, const char *first,
                          const char *last)
{
    // The dates merely carry a month or a weekday to be named; the rest of each date never shows
    // in the label.
    const QDate from = QDate::fromString(QString::fromLatin1(first), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromLatin1(last), Qt::ISODate);
    QList<Entry> list;
    for (const LocaleSuffix &s : kEuropean) {
        const QLocale locale(QString::fromLatin1(s.locale));
        // Short and long form of one locale stay next to each other: MMM-ES, MMMM-ES, MMM-PT and
        // so on.
        for (const char *base : {shortTag, longTag}) {
            const QString pattern = namePattern(base);
            // The names come from the same pattern and locale that mapping() uses, so the label
            // shows what the tag will produce. For "MMMM-DE" the range reads 'Januar' -
            // 'Dezember'.
            const QString label = title + QStringLiteral(": '") + locale.toString(from, pattern)
                + QStringLiteral("' - '") + locale.toString(to, pattern) + QLatin1Char('\'');
            list.append({suffixed(base, s.suffix), label, true});
        }
    }
    return list;
}

// Creates submenus and tag entries with the one property that createMenu() was given. It keeps no
// menu, so the target is passed with each call.
class MenuBuilder
{
public:
    // A null and an empty property name both become null, which leaves addGroup() a single test.
    MenuBuilder(const char *propertyName, const QVariant &propertyValue)
        : mPropertyName(propertyName && *propertyName ? propertyName : nullptr), mPropertyValue(propertyValue)
    {
    }

    // The menu is passed as the Qt parent because addMenu() does not take ownership; without it
    // the submenu would outlive the tree.
    QMenu *submenu(QMenu *menu, const QString &title) const
    {
        auto *sub = new QMenu(title, menu);
        menu->addMenu(sub);
        return sub;
    }

    // The group's entries, its less common ones in a "more" submenu at its end.
    void addGroup(QMenu *menu, const QList<Entry> &group) const
    {
        // Created at the first flagged entry, so a group without any gets no empty submenu. It
        // sits where that entry occurs, which is why a group must list its unflagged entries
        // first.
        QMenu *more = nullptr;
        for (const Entry &e : group) {
            QMenu *target = menu;
            if (e.more) {
                if (!more)
                    more = submenu(menu, tr("moremenu"));
                target = more;
            }
            // Parented to the menu that shows it, so deleting the root menu deletes the entries as
            // well.
            auto *action = new QAction(e.label, target);
            if (mPropertyName)
                action->setProperty(mPropertyName, mPropertyValue);
            // The bare tag, without brackets; tagFromAction() adds them.
            action->setData(e.tag);
            target->addAction(action);
        }
    }

private:
    // Just the pointer is kept, so the name must stay valid while the builder is in use.
    // createMenu() uses its builder within one call.
    const char *mPropertyName;
    QVariant mPropertyValue;
};

} // namespace

QMap<QString, QString> ExifTagMapper::mapping(const IMG::Exif &exif, const QString &fileName,
                                              const QDateTime &fallback)
{
    QMap<QString, QString> map;
    auto put = [&map](const char *tag, const QString &text) { map.insert(utf8(tag), text); };

    // The metadata's own time wins, and the fallback is used when that is missing or unreadable.
    QDateTime time = exif.dateTime();
    if (!time.isValid())
        time = fallback;
    // False when both times are invalid. The loops below still run then and insert empty texts,
    // which keeps the set of keys constant.
    const bool timed = time.isValid();
    // For 5 March 2017, 14:07, "DATE-S3" becomes "3/05/17" and "TIME-HMA" becomes "02:07 PM".
    for (const DatePattern &p : kDatePatterns)
        put(p.tag, timed ? locally(p.locale, time, utf8(p.pattern)) : QString());
    // The same date gives "mars" for "MMMM-FR".
    auto putName = [&](const LocaleSuffix &s, const char *base) {
        map.insert(suffixed(base, s.suffix), timed ? locally(s.locale, time, namePattern(base)) : QString());
    };
    for (const LocaleSuffix &s : kEuropean) {
        for (const char *base : {"MMM", "MMMM", "DDD", "DDDD"})
            putName(s, base);
    }
    // No month loop here: the map has no "MMM-CN" or similar key.
    for (const LocaleSuffix &s : kEastAsian) {
        for (const char *base : {"DDD", "DDDD"})
            putName(s, base);
    }

    // The variants rest on a display text of the form "F2.8", which turns into "f/2.8" and
    // "ƒ/2.8". A text without a capital F would pass unchanged.
    const QString fNumber = exif.displayValue(IMG::Exif::TagFStop);
    put("F", fNumber);
    put("f", replaced(fNumber, "F", "f/"));
    put("ƒ", replaced(fNumber, "F", "ƒ/"));

    // "S" and "S1" hold the same text; "S2" drops the unit, so "1/60 s" becomes "1/60".
    const QString exposure = exif.displayValue(IMG::Exif::TagExposureTime);
    put("S", exposure);
    put("S1", exposure);
    put("S2", removed(exposure, " s"));

    // The display text is used as the bare number, so here the prefix is added rather than
    // removed: "400" gives "ISO 400" for the first two tags.
    const QString iso = exif.displayValue(IMG::Exif::TagIso);
    put("ISO", ifPresent(iso, QStringLiteral("ISO ") + iso));
    put("ISO1", ifPresent(iso, QStringLiteral("ISO ") + iso));
    put("ISO2", iso);

    const QString focal = exif.displayValue(IMG::Exif::TagFocalLength);
    put("FL", focal);
    put("FL1", focal);
    put("FL2", removed(focal, " mm"));

    const QString bias = exif.displayValue(IMG::Exif::TagExposureBias);
    put("EV", bias);
    put("EV1", bias);
    put("EV2", removed(bias, " EV"));

    const QString flash = exif.displayValue(IMG::Exif::TagFlash);
    // Both tests look at the display text. "Fired" or "Yes" at the start counts as a flash, unless
    // "did not fire" follows, so "Yes, did not fire" leaves all three tags empty.
    const bool fired = (flash.startsWith(QLatin1String("Fired")) || flash.startsWith(QLatin1String("Yes")))
        && !flash.contains(QLatin1String("did not fire"));
    put("FLASH", fired ? QStringLiteral("Flash") : QString());
    put("FLASH-UP", fired ? QStringLiteral("FLASH") : QString());
    put("FLASH-LO", fired ? QStringLiteral("flash") : QString());

    // Each field yields three keys, for example MAKE, MAKE-UP and MAKE-LO. An empty text stays
    // empty in all of them.
    const std::pair<const char *, int> camera[] = {
        {"MAKE", IMG::Exif::TagMake}, {"MODEL", IMG::Exif::TagModel}, {"LENSMODEL", IMG::Exif::TagLensModel}};
    for (const auto &field : camera) {
        const QString text = exif.displayValue(field.second);
        map.insert(QString::fromLatin1(field.first), text);
        map.insert(suffixed(field.first, "UP"), text.toUpper());
        map.insert(suffixed(field.first, "LO"), text.toLower());
    }

    // Cuts at the last dot: "a.b.jpg" gives "a.b", a name without a dot stays whole, and ".jpg"
    // gives an empty name.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    put("FILENAME", fileName);
    put("NAMEEXT", fileName);
    put("NAMEEXT-UP", fileName.toUpper());
    put("NAMEEXT-LO", fileName.toLower());
    put("NAME", name);
    put("NAME-UP", name.toUpper());
    put("NAME-LO", name.toLower());
    return map;
}

QMenu *ExifTagMapper::createMenu(QWidget *parent, const char *propertyName, const QVariant &propertyValue)
{
    const MenuBuilder builder(propertyName, propertyValue);
    auto *menu = new QMenu(parent);

    QMenu *dates = builder.submenu(menu, tr("savename/datetaken"));
    builder.addGroup(dates, entries(kNumericDates));
    dates->addSeparator();
    builder.addGroup(dates, entries(kNamedDates));
    dates->addSeparator();
    builder.addGroup(dates, entries(kYears));
    dates->addSeparator();
    // Joined before the call so that the group gets a single "more" submenu; two calls would start
    // a second group with a submenu of its own.
    builder.addGroup(dates, entries(kMonths)
                                + localeRanges("MMM", "MMMM", tr("savename/month"), "2017-01-15", "2017-12-15"));
    dates->addSeparator();
    // 2017-11-20 is a Monday, 2017-11-26 a Sunday.
    builder.addGroup(dates, entries(kDays)
                                + localeRanges("DDD", "DDDD", tr("savename/day"), "2017-11-20", "2017-11-26")
                                + entries(kEastAsianDays));
    dates->addSeparator();
    builder.addGroup(dates, entries(kTimes));

    QMenu *names = builder.submenu(menu, tr("file/filename"));
    builder.addGroup(names, entries(kNames));
    names->addSeparator();
    builder.addGroup(names, entries(kNameExts));

    menu->addSeparator();
    // Camera and exposure entries go straight into the root menu, below the date and file name
    // submenus.
    builder.addGroup(menu, entries(kCamera));
    menu->addSeparator();
    builder.addGroup(menu, entries(kExposure));
    return menu;
}

QString ExifTagMapper::tagFromAction(QAction *action)
{
    if (!action)
        return QString();
    // Submenu titles and separators carry no data and end up empty. The check looks at the data
    // alone, so a foreign entry whose data converts to text would be bracketed too; the property
    // given to createMenu() is what separates those.
    const QString tag = action->data().toString();
    return tag.isEmpty() ? QString() : QStringLiteral("[%1]").arg(tag);
}
