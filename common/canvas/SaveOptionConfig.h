#pragma once

#include "SaveConfig.h"

#include <QDateTime>
#include <QMetaType>

// How results are written: in the source's format or a chosen one, at which JPEG
// quality, with or without the source's metadata and file times, with a new dpi
// value, and whether a file about to be overwritten is first copied into a dated
// backup folder. Stored under the owner's key followed by ".SaveOption".
//
// The backup folders lie below backupPath(), one per day ("backup-yyyy-MM-dd"); the
// backup expunger removes them after 15 days.
class SaveOptionConfig : public SaveConfig
{
public:
    SaveOptionConfig();

    int jpegQuality = 95;    // 1 to 100
    bool backupEnabled = false;
    bool keepExif = true;
    bool keepFileTime = true;
    bool dpiEnabled = false; // not stored: off after every restore
    int dpi = 72;
    // "jpeg", "png", "gif", "bmp" or "tiff"; empty for the source's own format.
    QString format;

    void saveConfig(QVariantMap &map) const override;
    void restoreConfig(const QVariantMap &map) override;

    // The backup root: the pictures folder followed by "/Lumivandra X" (it may not
    // exist), and the same as the user sees it.
    static QString backupPath();
    static QString backupPathDisplayName();
    // The name of the backup folder of a day.
    static QString backupFolderName(const QDate &date);

    // Copies the file about to be overwritten into today's backup folder, with its
    // modification time. True when there is no file at path or its copy is in place,
    // false when the copy failed (nothing partial is left). The first copy of an
    // original on a day is kept; another original whose name is taken that day gets
    // a numbered name. Any thread.
    static bool backup(const QString &path);
    // A fresh name beside path for the result that is to replace it, marked as every
    // temporary file beside a user's file is (FS::temporaryNameBeside): nothing is
    // created, so a write that is killed leaves no empty file. Empty when none can be
    // made.
    static QString makeTempFilename(const QString &path);

    // The local date and time the backups and the expunger go by.
    static QDateTime currentDateTime();
    // Tests only: pretends it is this time (an invalid value restores the clock).
    static void setCurrentDateTimeForTesting(const QDateTime &now);
};

Q_DECLARE_METATYPE(SaveOptionConfig)
