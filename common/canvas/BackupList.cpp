#include "BackupList.h"

#include "FS.h"

#include <QFile>
#include <QFileInfo>

namespace {

QByteArray escaped(const QString &field)
{
    QByteArray out;
    const QByteArray utf8 = field.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '%':
            out += "%25";
            break;
        case '\t':
            out += "%09";
            break;
        case '\r':
            out += "%0D";
            break;
        case '\n':
            out += "%0A";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescaped(const QByteArray &field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

} // namespace

QString BackupList::fileName()
{
    return QStringLiteral("backup-list.txt");
}

bool BackupList::isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QList<BackupList::Entry> BackupList::parse(const QByteArray &text)
{
    QList<Entry> entries;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 2)
            continue;
        Entry entry{unescaped(fields.at(0)), unescaped(fields.at(1))};
        if (!isPlainName(entry.copyName) || entry.copyName == fileName())
            continue;
        if (!entry.original.startsWith(QLatin1Char('/')) || entry.original.contains(QChar(0)))
            continue;
        entries.append(entry);
    }
    return entries;
}

QByteArray BackupList::toText(const QList<Entry> &entries)
{
    QByteArray text;
    for (const Entry &entry : entries)
        text += escaped(entry.copyName) + '\t' + escaped(entry.original) + '\n';
    return text;
}

QList<BackupList::Entry> BackupList::read(const QString &folder)
{
    const QString path = folder + QLatin1Char('/') + fileName();
    const QFileInfo info(path);
    // Only a regular file of the folder's own: opening a pipe would block.
    if (info.isSymLink() || !info.isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.read(MaxBytes);
    if (file.size() > MaxBytes)
        text.truncate(text.lastIndexOf('\n') + 1);
    return parse(text);
}

bool BackupList::write(const QString &folder, const QList<Entry> &entries)
{
    const QString path = folder + QLatin1Char('/') + fileName();
    // The old list (or a link in its place, which is never followed) goes first:
    // renaming over it would have the file system write the new list out at once,
    // which costs more than a copy. Neither that nor the sync is needed: a list lost
    // in a crash costs only a second copy of a file, and the save that follows a
    // backup syncs the disk anyway.
    QFile::remove(path);
    return FS::replaceFile(path, toText(entries), false);
}
