/*
 * Builds output file names from a rule and stores that rule in the settings. apply splits off the
 * extension and then follows either the basic rule, a single change to the name, or the advanced
 * one, a string of letters for name, serial number, date and time. dateSource chooses the instant
 * for the date letters and localDateTime turns it into a local reading. apply does not advance the
 * serial number: the caller runs increaseSerialNumber between names, and restoreConfig sets the
 * running number back to the start.
 */
#include "SaveNameConfig.h"

#include <QDateTime>

#include <algorithm>
#include <ctime>

namespace {

// Exists for its initialiser, which registers the type with Qt at program start.
[[maybe_unused]] const int nameTypeId = qRegisterMetaType<SaveNameConfig>("SaveNameConfig");

const QString DefaultNameFormat = QStringLiteral("N");
const QString DefaultSeparator = QStringLiteral("-");
const QString DefaultDateFormat = QStringLiteral("YYYYMMDD");
const QString DefaultTimeFormat = QStringLiteral("HHMMSS");
// The starting-number box of the naming panel goes no higher.
constexpr int MaxSerialNumber = 999999999;
// The widest zero padding accepted from stored settings; restoreConfig replaces a larger one by 2.
constexpr int MaxSerialDigit = 4;

// Fills the place markers ("%" and one or two digits) of pattern: each value goes
// to every occurrence of the lowest-numbered marker not yet filled. Inserted
// values are never read as markers; markers left over stay as they are.
QString fillMarkers(const QString &pattern, const QStringList &values)
{
    // The pattern is cut into pieces before any value goes in, which is why a "%" inside a value
    // cannot be taken for a marker.
    struct Piece {
        int marker; // -1 for literal text
        QString text;
    };
    QVector<Piece> pieces;
    QVector<int> markers;
    QString literal;
    // Gives -1 past the end as well, so the lookups one and two places ahead need no bounds check.
    auto digit = [&pattern](int i) {
        const ushort c = i < pattern.size() ? pattern.at(i).unicode() : 0;
        return c >= '0' && c <= '9' ? int(c - '0') : -1;
    };
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && digit(i + 1) >= 0) {
            int number = digit(i + 1);
            int length = 2;
            // Two digits are taken when present: "%10" is marker ten, not marker one followed by a
            // zero.
            if (digit(i + 2) >= 0) {
                number = number * 10 + digit(i + 2);
                length = 3;
            }
            if (!literal.isEmpty())
                pieces.append({-1, literal});
            literal.clear();
            pieces.append({number, pattern.mid(i, length)});
            // A repeated marker is listed once, so that all its occurrences share one value.
            if (!markers.contains(number))
                markers.append(number);
            // The loop's own ++i accounts for the last character of the marker.
            i += length - 1;
        } else {
            literal += c;
        }
    }
    if (!literal.isEmpty())
        pieces.append({-1, literal});
    std::sort(markers.begin(), markers.end());

    QString out;
    for (const Piece &piece : qAsConst(pieces)) {
        // The rank among the sorted markers picks the value, not the number itself: "%5-%2" with
        // the values "a" and "b" gives "b-a". With "a" alone it gives "%5-a".
        const int rank = piece.marker < 0 ? -1 : markers.indexOf(piece.marker);
        out += rank >= 0 && rank < values.size() ? values.at(rank) : piece.text;
    }
    return out;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

SaveNameConfig::SaveNameConfig()
    : SaveConfig(QStringLiteral(".SaveName"))
    , nameFormat(DefaultNameFormat)
    , separator(DefaultSeparator)
    , dateFormat(DefaultDateFormat)
    , timeFormat(DefaultTimeFormat)
{
}

void SaveNameConfig::localDateTime(qint64 seconds, QDate *date, QTime *clock)
{
    // localtime_r reads the zone rules once; the toolkit's local-time conversion
    // checks the zone file again on every call, which a list of thousands of names
    // renamed on every change of the rule feels.
    const time_t value = time_t(seconds);
    struct tm parts;
    // The comparison catches a time_t too narrow for the value; such times go to the toolkit
    // below. The fields count years from 1900 and months from 0, and a leap second of 60 is
    // lowered to 59, which QTime accepts.
    if (qint64(value) == seconds && localtime_r(&value, &parts)) {
        *date = QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
        *clock = QTime(parts.tm_hour, parts.tm_min, qMin(parts.tm_sec, 59));
        if (date->isValid() && clock->isValid())
            return;
    }
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    *date = local.date();
    *clock = local.time();
}

qint64 SaveNameConfig::localSeconds(const QDate &date, const QTime &clock)
{
    // As for localDateTime, localtime_r instead of the toolkit's conversion, which
    // checks the zone file twice per call. The instant is the reading less an offset
    // in force a day either side of it, checked by reading it back; a reading that
    // the clock skips or shows twice, and one outside 1970 to 2037, where the
    // toolkit has rules of its own, go to the toolkit.
    constexpr qint64 kDay = 86400;
    constexpr qint64 kLast = 2145916799; // 2037-12-31 23:59:59 UTC, the toolkit's end of time_t
    if (date.isValid() && clock.isValid()) {
        // The reading counted as if it were UTC: 1970-01-03 00:00:10 gives 2 * 86400 + 10 =
        // 172810.
        const qint64 wall = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kDay
                            + clock.msecsSinceStartOfDay() / 1000;
        // Two days of margin at both ends keep the probes, a day to either side, and the
        // candidates, shifted by the zone offset, inside the range.
        if (wall > 2 * kDay && wall < kLast - 2 * kDay) {
            qint64 found[3];
            int count = 0;
            // At a constant offset of one hour all three probes lead to the same candidate, wall -
            // 3600, and count ends at 1. Around a clock change the probes bring two offsets: a
            // reading shown twice confirms two candidates, a skipped one confirms none, and both
            // leave count different from 1.
            for (const qint64 probe : {wall - kDay, wall, wall + kDay}) {
                const time_t at = time_t(probe);
                struct tm parts;
                if (!localtime_r(&at, &parts)) {
                    // A failed conversion makes the count useless, so the toolkit decides.
                    count = -1;
                    break;
                }
                const time_t candidate = time_t(wall - parts.tm_gmtoff);
                struct tm back;
                // A candidate already found is not counted again, otherwise the ordinary case
                // would look ambiguous. A new one counts when it reads back as exactly the date
                // and time asked for. Three probes cannot overrun found.
                if (std::find(found, found + count, qint64(candidate)) == found + count
                    && localtime_r(&candidate, &back) && back.tm_year + 1900 == date.year()
                    && back.tm_mon + 1 == date.month() && back.tm_mday == date.day() && back.tm_hour == clock.hour()
                    && back.tm_min == clock.minute() && back.tm_sec == clock.second())
                    found[count++] = qint64(candidate);
            }
            if (count == 1)
                return found[0];
        }
    }
    return QDateTime(date, clock, Qt::LocalTime).toSecsSinceEpoch();
}

QString SaveNameConfig::apply(const QString &name, const QString &extension, qint64 fileTime, qint64 exifTime) const
{
    // Split at the last dot: "a.b.jpg" has the base "a.b" and the extension ".jpg". A new
    // extension is expected without its dot; an empty one keeps the old.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? name : name.left(dot);
    const QString oldExtension = dot < 0 ? QString() : name.mid(dot);
    const QString newExtension = extension.isEmpty() ? oldExtension : QLatin1Char('.') + extension;

    if (mode == Basic) {
        switch (basicType) {
        case Prefix:
            return basicPrefix + base + newExtension;
        case Suffix:
            return base + basicSuffix + newExtension;
        case Replace:
            // Replacing an empty text would insert the new one between all characters. Case is
            // ignored: "img" to "trip" turns "IMG_1" into "trip_1".
            if (!basicReplaceFrom.isEmpty())
                base.replace(basicReplaceFrom, basicReplaceTo, Qt::CaseInsensitive);
            return base + newExtension;
        case Original:
            break;
        }
        return base + newExtension;
    }

    QDate date;
    QTime clock;
    qint64 time = 0;
    // NoDate leaves date and clock invalid, which does no harm: it means here that the format has
    // neither D nor T, so nothing below reads them.
    if (dateSource(fileTime, exifTime, &time) != NoDate)
        localDateTime(time, &date, &clock);

    // The letters become markers for fillMarkers: "YYYYMMDD" turns into "%1%2%3", and 7 March 2024
    // gives "20240307". MM stands for the month here and for the minutes in the time pattern, so
    // the two are kept apart.
    QString datePattern = dateFormat;
    datePattern.replace(QLatin1String("YYYY"), QLatin1String("%1"))
        .replace(QLatin1String("MM"), QLatin1String("%2"))
        .replace(QLatin1String("DD"), QLatin1String("%3"));
    QString timePattern = timeFormat;
    timePattern.replace(QLatin1String("HH"), QLatin1String("%1"))
        .replace(QLatin1String("MM"), QLatin1String("%2"))
        .replace(QLatin1String("SS"), QLatin1String("%3"));

    QString result = prefix;
    for (int i = 0; i < nameFormat.size(); ++i) {
        // The separator goes between the letters, not next to prefix or suffix: "DN" with "-"
        // gives "20240307-IMG_1" for the base name IMG_1.
        if (i > 0)
            result += separator;
        switch (nameFormat.at(i).unicode()) {
        case 'N':
            result += base;
            break;
        // Number 7 with three digits gives "007"; 12345 is longer than the width and stays whole.
        case 'S':
            // A negative digit count pads on the right.
            result += QStringLiteral("%1").arg(runningSerialNumber, serialDigit, 10, QLatin1Char('0'));
            break;
        case 'D':
            result += fillMarkers(datePattern, {QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')),
                                                twoDigits(date.month()), twoDigits(date.day())});
            break;
        case 'T':
            result += fillMarkers(timePattern,
                                  {twoDigits(clock.hour()), twoDigits(clock.minute()), twoDigits(clock.second())});
            break;
        default:
            break;
        }
    }
    return result + suffix + newExtension;
}

SaveNameConfig::DateSource SaveNameConfig::dateSource(qint64 fileTime, qint64 exifTime, qint64 *used) const
{
    // Cleared first, so that *used is 0 whenever the answer is NoDate.
    if (used)
        *used = 0;
    if (mode != Advanced || (!nameFormat.contains(QLatin1Char('D')) && !nameFormat.contains(QLatin1Char('T'))))
        return NoDate;
    DateSource source = Today;
    qint64 time = 0;
    // The capture time falls back to the file time, and that to the present. A time of 0 or less
    // counts as missing: Exif with exifTime 0 and a valid fileTime gives FileDate.
    if (dateType == Exif && exifTime > 0) {
        source = CaptureDate;
        time = exifTime;
    } else if ((dateType == Exif || dateType == File) && fileTime > 0) {
        source = FileDate;
        time = fileTime;
    }
    // Still 0 when the rule asks for the present or no usable time was found.
    if (time < 1) {
        source = Today;
        time = QDateTime::currentSecsSinceEpoch();
    }
    if (used)
        *used = time;
    return source;
}

bool SaveNameConfig::isNameChanged() const
{
    // The separator is not compared, because the default format has a single letter and shows
    // none.
    if (mode == Advanced)
        return !prefix.isEmpty() || nameFormat != DefaultNameFormat || !suffix.isEmpty();
    switch (basicType) {
    case Prefix:
        return !basicPrefix.isEmpty();
    case Suffix:
        return !basicSuffix.isEmpty();
    case Replace:
        // Tells whether the rule can change a name; a given name may not contain the text at all.
        return !basicReplaceFrom.isEmpty();
    case Original:
        break;
    }
    return false;
}

void SaveNameConfig::increaseSerialNumber()
{
    // Without the letter S the number appears in no name and does not move.
    if (nameFormat.contains(QLatin1Char('S')))
        ++runningSerialNumber;
}

void SaveNameConfig::setBasicOriginalEnabled(bool allowed)
{
    basicOriginalEnabled = allowed;
    // Prefix takes the place of the forbidden choice; restoreConfig falls back the same way.
    if (!allowed && basicType == Original)
        basicType = Prefix;
}

void SaveNameConfig::saveConfig(QVariantMap &map) const
{
    // Both tables are indexed by the enum values, so their order must follow the enums. The words
    // are what restoreConfig compares with, so a change here needs the same change there.
    static const char *const basicTypes[] = {"original", "prefix", "suffix", "replace"};
    static const char *const dateTypes[] = {"now", "file", "exif"};
    map.insert(QStringLiteral("mode"), mode == Advanced ? QStringLiteral("advanced") : QStringLiteral("basic"));
    map.insert(QStringLiteral("basicType"), QLatin1String(basicTypes[basicType]));
    map.insert(QStringLiteral("basicPrefix"), basicPrefix);
    map.insert(QStringLiteral("basicSuffix"), basicSuffix);
    map.insert(QStringLiteral("basicReplaceFrom"), basicReplaceFrom);
    map.insert(QStringLiteral("basicReplaceTo"), basicReplaceTo);
    map.insert(QStringLiteral("prefix"), prefix);
    map.insert(QStringLiteral("nameFormat"), nameFormat);
    map.insert(QStringLiteral("suffix"), suffix);
    map.insert(QStringLiteral("separator"), separator);
    map.insert(QStringLiteral("dateType"), QLatin1String(dateTypes[dateType]));
    map.insert(QStringLiteral("dateFormat"), dateFormat);
    map.insert(QStringLiteral("timeFormat"), timeFormat);
    // The starting number is stored, not the running one, so a finished batch does not shift the
    // next start.
    map.insert(QStringLiteral("serialNumber"), serialNumber);
    map.insert(QStringLiteral("serialDigit"), serialDigit);
}

void SaveNameConfig::restoreConfig(const QVariantMap &map)
{
    // Numbers also pass through text, so an entry reads the same whether it was stored as a number
    // or as a string.
    auto text = [&map](const char *key) { return map.value(QLatin1String(key)).toString(); };
    // Settings may come from any version: every text that ends up in a file name
    // loses the characters that would take the name out of its folder.
    auto nameTextOf = [&text](const char *key) { return nameText(text(key)); };

    mode = text("mode") == QLatin1String("advanced") ? Advanced : Basic;

    // "original", a missing word and an unknown one all end in the last branch, where Original is
    // taken only if it is allowed.
    const QString type = text("basicType");
    if (type == QLatin1String("prefix"))
        basicType = Prefix;
    else if (type == QLatin1String("suffix"))
        basicType = Suffix;
    else if (type == QLatin1String("replace"))
        basicType = Replace;
    else
        basicType = basicOriginalEnabled ? Original : Prefix;

    basicPrefix = nameTextOf("basicPrefix");
    // Blank counts as missing here, while prefix and suffix of the advanced rule may be empty.
    if (basicPrefix.trimmed().isEmpty())
        basicPrefix = defaultBasicPrefix;
    basicSuffix = nameTextOf("basicSuffix");
    if (basicSuffix.trimmed().isEmpty())
        basicSuffix = defaultBasicSuffix;
    // For any other type both texts keep their current values.
    if (type == QLatin1String("replace")) {
        basicReplaceFrom = nameTextOf("basicReplaceFrom");
        basicReplaceTo = nameTextOf("basicReplaceTo");
    }

    prefix = nameTextOf("prefix");
    // Not filtered by nameText, because its characters only select parts in apply and are not
    // copied into the name.
    nameFormat = text("nameFormat");
    if (nameFormat.isEmpty())
        nameFormat = DefaultNameFormat;
    suffix = nameTextOf("suffix");
    // An empty separator is a valid choice, so the default depends on the entry being absent, not
    // on its text being empty.
    separator = map.contains(QStringLiteral("separator")) ? nameTextOf("separator") : DefaultSeparator;

    // A missing or unknown word means the file time.
    const QString date = text("dateType");
    if (date == QLatin1String("exif"))
        dateType = Exif;
    else if (date == QLatin1String("now"))
        dateType = Now;
    else
        dateType = File;
    dateFormat = nameTextOf("dateFormat");
    if (dateFormat.isEmpty())
        dateFormat = DefaultDateFormat;
    timeFormat = nameTextOf("timeFormat");
    if (timeFormat.isEmpty())
        timeFormat = DefaultTimeFormat;

    bool ok = false;
    serialNumber = text("serialNumber").toInt(&ok);
    // Text that is no number, and numbers below 1, start at 1.
    if (!ok || serialNumber < 1)
        serialNumber = 1;
    serialNumber = qMin(serialNumber, MaxSerialNumber);
    // Numbering begins again at the start value with every restore, even in the middle of a batch.
    runningSerialNumber = serialNumber;

    // Missing or unreadable means no padding. A negative count would pad on the
    // right, so that 7 and 70 would both become "700".
    serialDigit = text("serialDigit").toInt(&ok);
    if (!ok || serialDigit < 0)
        serialDigit = 0;
    else if (serialDigit > MaxSerialDigit)
        serialDigit = 2;
}
