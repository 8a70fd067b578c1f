#pragma once

#include "SaveConfig.h"

#include <QMetaType>

class QDate;
class QTime;

// How output files are named. Basic mode keeps the source name, puts a prefix or a
// suffix to it, or replaces a piece of it; advanced mode builds the name from a
// prefix, the letters of nameFormat (N the source name, S a serial number, D a
// date, T a time) joined by the separator, and a suffix. Stored under the owner's
// key followed by ".SaveName".
//
// apply() is const; a batch run numbers its files on its own copy through
// increaseSerialNumber().
class SaveNameConfig : public SaveConfig
{
public:
    enum Mode { Basic = 0, Advanced = 1 };
    enum BasicType { Original = 0, Prefix = 1, Suffix = 2, Replace = 3 };
    enum DateType { Now = 0, File = 1, Exif = 2 };

    SaveNameConfig();

    Mode mode = Basic;
    BasicType basicType = Original;
    QString basicPrefix;
    QString basicSuffix;
    QString basicReplaceFrom;
    QString basicReplaceTo;
    QString prefix;
    QString nameFormat;
    QString suffix;
    QString separator;
    DateType dateType = File;
    // "YYYY", "MM" and "DD" stand for year, month and day.
    QString dateFormat;
    // "HH", "MM" and "SS" stand for hour, minute and second.
    QString timeFormat;
    int serialNumber = 1;
    // The number the next S piece shows; not stored.
    int runningSerialNumber = 1;
    // Minimum digits of the S piece, zero-padded.
    int serialDigit = 2;
    // Whether basic mode may keep the name as it is; not stored.
    bool basicOriginalEnabled = true;
    // Put in for a blank stored prefix or suffix; not stored.
    QString defaultBasicPrefix;
    QString defaultBasicSuffix;

    // The output file name for the source file name. extension (without the dot)
    // replaces the source's unless empty. The times are seconds since the epoch,
    // 0 when unknown; dates and times are local.
    QString apply(const QString &name, const QString &extension, qint64 fileTime, qint64 exifTime) const;
    // Where the date and time of a name come from. NoDate: the rule shows neither.
    enum DateSource { NoDate = 0, CaptureDate = 1, FileDate = 2, Today = 3 };
    // The source of the date that apply() puts into a name, with the time it uses
    // (seconds since the epoch) in used when given: the capture time for the Exif
    // rule, falling back on the file time; the file time for the File rule; the
    // current time when the rule asks for it or nothing else is known.
    DateSource dateSource(qint64 fileTime, qint64 exifTime, qint64 *used = nullptr) const;
    // Whether the rule can change the name part (the extension aside).
    bool isNameChanged() const;
    // Counts one file named; only a rule that shows the number moves it on.
    void increaseSerialNumber();
    // Forbidding the original name turns basic original into basic prefix.
    void setBasicOriginalEnabled(bool allowed);

    void saveConfig(QVariantMap &map) const override;
    void restoreConfig(const QVariantMap &map) override;

    // Seconds since the epoch of a local date and time (the capture times the
    // rule's dates come from), as QDateTime(date, clock, Qt::LocalTime) gives them.
    static qint64 localSeconds(const QDate &date, const QTime &clock);

private:
    // The local date and time of seconds since the epoch.
    static void localDateTime(qint64 seconds, QDate *date, QTime *clock);
};

Q_DECLARE_METATYPE(SaveNameConfig)
