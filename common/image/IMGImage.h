#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace IMG {

class Image
{
public:
    // ---- Format table helpers (ids and extensions compare without regard to case)
    static QStringList formatList(bool writableOnly);
    static QString extensionFromFormat(const QString &format);
    static QStringList extensionListFromFormat(const QString &format);
    static QStringList extensionListFromFormatList(const QList<QString> &formats);
    static QString formatFromExtension(const QString &extension);
    static QString formatFromFilePath(const QString &path);
    static bool isRawFormat(const QString &path);
    static bool isWritableFormat(const QString &format, bool *raw = nullptr);
    // Pixel size of an image file as shown upright, without decoding its pixels.
    static QSize imageSizeFromPath(const QString &path);
    static QString fileDialogFilter(const QString &format);
    static QString fileDialogOpenFilter(const QList<QString> &formats, const QList<QString> &extraExtensions);
    static QString fileDialogSaveFilter(const QList<QString> &formats, const QString &selectedFormat);
};

} // namespace IMG
