#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace IMG {

// One row of the still-image format table: every path-to-format, format-to-
// extension and file-dialog filter question goes through this one table.
class Format
{
public:
    Format() = default;
    Format(const QString &name, const QString &format, const QString &extension, bool writable);
    Format(const QString &name, const QString &format, const QString &extension1, const QString &extension2,
           bool writable);
    Format(const QString &name, const QString &format, const QStringList &extensions, bool writable);

    static Format createRawFormat(const QString &name, const QString &format, const QString &extension1,
                                  const QString &extension2 = QString(), const QString &extension3 = QString());

    // The whole table, raw rows first; built once, read-only afterwards.
    static const QList<Format> &list();
    static QStringList formatList(bool writableOnly);

    // The row whose id equals format (any case), or null.
    static const Format *find(const QString &format);

    // The text after the last "." of the path's file name (after the last slash or
    // backslash); empty when the file name has no ".".
    static QString extensionOfPath(const QString &path);

    QString name;
    QString format;
    QStringList extensions;
    bool writable = false;
    bool raw = false;
};

QList<Format> createFormatList();

// The lookups over one format table (still images, video or audio clips): Row has
// the fields format and extensions and a static list(). Every comparison ignores
// case and the first matching row in table order wins.
template <typename Row>
class FormatLookup
{
public:
    static QStringList formatList();
    static QString extensionFromFormat(const QString &format);
    static QStringList extensionListFromFormat(const QString &format);
    static QStringList extensionListFromFormatList(const QStringList &formats);
    static QString formatFromExtension(const QString &extension);
    static QString formatFromFilePath(const QString &path);
};

extern template class FormatLookup<Format>;

} // namespace IMG
