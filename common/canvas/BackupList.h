#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The list kept in each day's backup folder of which copy holds which original
// file, so that a second original of the same name gets a copy of its own. A plain
// UTF-8 text file, one line per copy: the copy's name, a tab, the original's
// absolute path; "%", tab, carriage return and line feed inside a field are written
// as "%25", "%09", "%0D" and "%0A". It lives in the user's pictures folder, so what
// is read back is bounded and checked.
class BackupList
{
public:
    struct Entry
    {
        QString copyName;
        QString original;
        bool operator==(const Entry &other) const { return copyName == other.copyName && original == other.original; }
    };

    // The list's file name inside a day folder; never the name of a copy.
    static QString fileName();
    // At most this much of a list file is read.
    static constexpr qint64 MaxBytes = 1024 * 1024;

    // The entries of a list text. Lines without exactly one tab, copy names that are
    // not plain names inside the folder and originals that are not absolute paths
    // are left out.
    static QList<Entry> parse(const QByteArray &text);
    static QByteArray toText(const QList<Entry> &entries);

    // The list of a folder; empty when it has none or it cannot be read. Of a file
    // above MaxBytes only the whole lines within the first MaxBytes count.
    static QList<Entry> read(const QString &folder);
    // Replaces the folder's list in one step (a new file renamed over the old).
    static bool write(const QString &folder, const QList<Entry> &entries);

    // A name that may stand for a file directly inside a folder.
    static bool isPlainName(const QString &name);
};
