/*
 * Formats date-times for display with one row of a fixed table: a pattern and the locale that
 * supplies its names and AM/PM markers. The row comes from the stored setting or else from the
 * language in use, and _initCache() loads it into a pair guarded by a mutex on first need. Storing
 * another row leaves that pair alone, so resetCache() must follow before the new format shows.
 */
#include "DateTimeUtil.h"

#include "CoConfig.h"
#include "CoLanguage.h"

#include <QLocale>
#include <QMutex>

namespace {

const QString kSettingKey = QStringLiteral("System/DateTimeFormat");

// The position of a row is the index callers use, so the format list, the samples and the index
// functions must all follow this order.
const QList<DateTimeUtil::FormatEntry> &table()
{
    static const QList<DateTimeUtil::FormatEntry> rows{
        {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("en"), QString()},
        {QStringLiteral("yyyy-MM-dd h:mm:ss AP"), QStringLiteral("en"), QString()},
        {QStringLiteral("d/M/yy H:mm:ss"), QStringLiteral("en"), QStringLiteral("es")},
        {QStringLiteral("d/M/yy h:mm:ss AP"), QStringLiteral("en"), QString()},
        {QStringLiteral("dd.MM.yy HH:mm:ss"), QStringLiteral("en"), QStringLiteral("de")},
        {QStringLiteral("dd.MM.yyyy HH:mm:ss"), QStringLiteral("en"), QString()},
        {QStringLiteral("dd/MM/yy HH:mm:ss"), QStringLiteral("en"), QStringLiteral("pt,it")},
        {QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("en"), QStringLiteral("fr")},
        {QStringLiteral("M/d/yy h:mm:ss AP"), QStringLiteral("en"), QStringLiteral("en")},
        {QStringLiteral("M/d/yyyy h:mm:ss AP"), QStringLiteral("en"), QString()},
        {QStringLiteral("MMM d, yyyy h:mm:ss AP"), QStringLiteral("en"), QString()},
        {QStringLiteral("yyyy/MM/dd H:mm:ss"), QStringLiteral("en"), QStringLiteral("ja")},
        {QStringLiteral("yyyy. M. d. AP h:mm:ss"), QStringLiteral("ko"), QStringLiteral("ko")},
        {QStringLiteral("yyyy/M/d APh:mm:ss"), QStringLiteral("zh"), QStringLiteral("zh_cn,zh_tw")},
        {QStringLiteral("d/M/yyyy APh:mm:ss"), QStringLiteral("zh"), QString()},
    };
    return rows;
}

// The format in use; an empty format means "not loaded". Information summaries may
// be built off the GUI thread, so the pair is guarded.
QMutex gCacheMutex;
QString gFormat;
QString gLocale;

// The setting holds the row's text, such as "d/M/yy H:mm:ss@en", not its index, so moving rows
// does not change a user's stored choice.
QString storedText(int index)
{
    const DateTimeUtil::FormatEntry &row = table().at(index);
    return row.format + QLatin1Char('@') + row.locale;
}

} // namespace

QList<DateTimeUtil::FormatEntry> DateTimeUtil::formatList()
{
    return table();
}

QStringList DateTimeUtil::formatSampleList()
{
    // One-digit values show which patterns pad with zeros: "d/M" reads 5/1 where "dd/MM" reads
    // 05/01.
    const QDateTime sample(QDate(QDate::currentDate().year(), 1, 5), QTime(7, 8, 9), Qt::LocalTime);
    QStringList samples;
    for (const FormatEntry &row : table())
        samples << QLocale(row.locale).toString(sample, row.format);
    return samples;
}

int DateTimeUtil::getFormatIndex(const QString &languageCode)
{
    // The code is searched for inside the joined list, so "zh_tw" is found in "zh_cn,zh_tw". The
    // first matching row wins, and an unknown language gets row 0.
    const QList<FormatEntry> &rows = table();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).languages.contains(languageCode))
            return i;
    }
    return 0;
}

int DateTimeUtil::getFormatIndex()
{
    // Must run before the lock is taken: it locks the same mutex, which is not recursive.
    _initCache();
    QMutexLocker locker(&gCacheMutex);
    const QList<FormatEntry> &rows = table();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).format == gFormat && rows.at(i).locale == gLocale)
            return i;
    }
    return 0;
}

bool DateTimeUtil::setConfigFormatIndex(int index)
{
    if (index < 0 || index >= table().size())
        return false;
    const QString text = storedText(index);
    // Compared with the stored text, not with the format in use: choosing the language's default
    // for the first time still stores it and answers true.
    if (CoConfig::stringValue(kSettingKey, QString()) == text)
        return false;
    CoConfig::setValue(kSettingKey, text);
    return true;
}

void DateTimeUtil::resetCache()
{
    QMutexLocker locker(&gCacheMutex);
    gFormat.clear();
    gLocale.clear();
}

QString DateTimeUtil::dateTimeFormatForEditing()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString DateTimeUtil::toDateTimeString(const QDateTime &dateTime)
{
    _initCache();
    QString format;
    QString locale;
    {
        // Both values are copied under one lock so that they belong to the same row; the
        // formatting itself needs no lock.
        QMutexLocker locker(&gCacheMutex);
        format = gFormat;
        locale = gLocale;
    }
    return QLocale(locale).toString(dateTime, format);
}

void DateTimeUtil::_initCache()
{
    {
        QMutexLocker locker(&gCacheMutex);
        if (!gFormat.isEmpty())
            return;
    }
    // Read outside the lock: the settings store has its own.
    QString format;
    QString locale;
    const QString value = CoConfig::stringValue(kSettingKey, QString());
    if (!value.isEmpty()) {
        const QStringList parts = value.split(QLatin1Char('@'), Qt::KeepEmptyParts, Qt::CaseSensitive);
        // Text without exactly one "@", or with nothing before it, counts as not stored, and the
        // language's default applies.
        if (parts.size() == 2) {
            format = parts.at(0);
            locale = parts.at(1);
        }
    }
    if (format.isEmpty()) {
        const FormatEntry &row = table().at(getFormatIndex(CoLanguage::lang()));
        format = row.format;
        locale = row.locale;
    }
    QMutexLocker locker(&gCacheMutex);
    // Another thread may have loaded the pair in the meantime; what it stored stays.
    if (gFormat.isEmpty()) {
        gFormat = format;
        gLocale = locale;
    }
}
