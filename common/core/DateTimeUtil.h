#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// How dates and times are shown to the user: one of fifteen display formats, chosen
// in the language dialog (setting "System/DateTimeFormat", the pattern and the
// locale name joined by "@") or else the default of the language in use. Every
// screen that shows a date-time goes through here.
class DateTimeUtil
{
public:
    struct FormatEntry
    {
        QString format;    // pattern as QLocale::toString takes it
        QString locale;    // locale whose month names and AM/PM markers it uses
        QString languages; // language codes (comma-joined) whose default it is
    };

    static QList<FormatEntry> formatList();
    // Each format applied to 5 January of this year, 07:08:09, in table order.
    static QStringList formatSampleList();
    static int getFormatIndex(const QString &languageCode);
    // The row of the format in use; 0 when a stored pattern is not in the table.
    static int getFormatIndex();
    // Stores a row; false when the index is out of range or the row is stored
    // already. The format in use changes after resetCache().
    static bool setConfigFormatIndex(int index);
    static void resetCache();
    // The fixed form typed into date-time editors.
    static QString dateTimeFormatForEditing();
    static QString toDateTimeString(const QDateTime &dateTime);

private:
    static void _initCache();
};
