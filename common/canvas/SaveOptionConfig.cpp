#include "SaveOptionConfig.h"

#include "BackupList.h"
#include "CoStandardPaths.h"
#include "FS.h"
#include "FSPathInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

[[maybe_unused]] const int optionTypeId = qRegisterMetaType<SaveOptionConfig>("SaveOptionConfig");

const QString BackupFolder = QStringLiteral("Lumivandra X");
// Numbered names tried for one original before the backup gives up.
constexpr int MaxNumberedNames = 1000;

// Backups of all threads take turns: choosing a name, copying and rewriting the
// day's list are one step.
QMutex gBackupMutex;

QMutex gClockMutex;
QDateTime gTestNow;

bool boolText(const QVariantMap &map, const char *key, bool missing)
{
    const auto it = map.constFind(QLatin1String(key));
    if (it == map.constEnd())
        return missing;
    const QString text = it->toString();
    return !(text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

int intText(const QVariantMap &map, const char *key, int missing)
{
    const auto it = map.constFind(QLatin1String(key));
    return it == map.constEnd() ? missing : it->toString().toInt();
}

} // namespace

SaveOptionConfig::SaveOptionConfig()
    : SaveConfig(QStringLiteral(".SaveOption"))
{
}

void SaveOptionConfig::saveConfig(QVariantMap &map) const
{
    map.insert(QStringLiteral("jpegQuality"), jpegQuality);
    map.insert(QStringLiteral("backup"), backupEnabled);
    map.insert(QStringLiteral("keepExif"), keepExif);
    map.insert(QStringLiteral("keepFileTime"), keepFileTime);
    map.insert(QStringLiteral("dpi"), dpi);
    map.insert(QStringLiteral("format"), format);
}

void SaveOptionConfig::restoreConfig(const QVariantMap &map)
{
    // The quality control offers 1 to 100; a stored 0 would otherwise be shown as 1
    // and written as 0.
    jpegQuality = qBound(1, intText(map, "jpegQuality", 95), 100);
    backupEnabled = boolText(map, "backup", true);
    keepExif = boolText(map, "keepExif", true);
    keepFileTime = boolText(map, "keepFileTime", false);
    dpi = intText(map, "dpi", 72);
    dpiEnabled = false;
    format = map.value(QStringLiteral("format")).toString();
}

QString SaveOptionConfig::backupPath()
{
    return CoStandardPaths::pictures() + QLatin1Char('/') + BackupFolder;
}

QString SaveOptionConfig::backupPathDisplayName()
{
    const QList<QString> names = FS::PathInfo::fromPath(CoStandardPaths::pictures()).displayNames();
    return (names.isEmpty() ? QString() : names.last()) + QLatin1Char('/') + BackupFolder;
}

QString SaveOptionConfig::backupFolderName(const QDate &date)
{
    return date.toString(QStringLiteral("'backup-'yyyy-MM-dd"));
}

bool SaveOptionConfig::backup(const QString &path)
{
    const QFileInfo source(path);
    if (!source.isFile())
        return true;
    const QString folder = backupPath() + QLatin1Char('/') + backupFolderName(currentDateTime().date());
    // A folder that cannot be made shows as a failed copy below.
    QDir().mkpath(folder);

    const QMutexLocker lock(&gBackupMutex);
    QList<BackupList::Entry> entries = BackupList::read(folder);
    const QString original = QDir::cleanPath(source.absoluteFilePath());
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).original != original)
            continue;
        if (FS::itemExists(folder + QLatin1Char('/') + entries.at(i).copyName))
            return true; // the day's first copy of this file stays
        entries.removeAt(i); // its copy is gone: a new one is made
    }

    auto taken = [&](const QString &name) {
        if (name == BackupList::fileName() || FS::itemExists(folder + QLatin1Char('/') + name))
            return true;
        for (const BackupList::Entry &entry : qAsConst(entries))
            if (entry.copyName == name)
                return true;
        return false;
    };
    QString name = source.fileName();
    for (int i = 0; taken(name); ++i) {
        if (i == MaxNumberedNames)
            return false;
        name = FS::numberedCopyName(source.fileName(), i);
    }
    // The backup folder is the program's: the copy keeps no group, access list or
    // attributes of the original, which could open it to others there.
    if (!FS::copyToNewFile(path, folder + QLatin1Char('/') + name, true))
        return false;
    // The copy is in place; a list that cannot be rewritten only costs a second copy
    // of this file should it be overwritten again today.
    entries.append({name, original});
    BackupList::write(folder, entries);
    return true;
}

QString SaveOptionConfig::makeTempFilename(const QString &path)
{
    return FS::temporaryNameBeside(QFileInfo(path).absoluteFilePath());
}

QDateTime SaveOptionConfig::currentDateTime()
{
    {
        const QMutexLocker lock(&gClockMutex);
        if (gTestNow.isValid())
            return gTestNow;
    }
    return QDateTime::currentDateTime();
}

void SaveOptionConfig::setCurrentDateTimeForTesting(const QDateTime &now)
{
    const QMutexLocker lock(&gClockMutex);
    gTestNow = now;
}
