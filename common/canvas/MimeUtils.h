#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QEvent;
class QMimeData;
class QWidget;
namespace FS {
class PathInfo;
}
namespace IMG {
class InfoHolder;
}

// The one place that turns clipboard and drag-and-drop payloads into file paths,
// images with a file name, locations and copied metadata, and back. Besides the
// standard URL list, image data and text it carries two types of its own: the
// file name of an image that travels as image data, and metadata as a 1x1 JPEG.
// The clipboard is always QClipboard::Clipboard, never the X11 selection.
// Every copy command ends with the toast "clipboard/copycomplete" over the widget
// it is given. GUI thread only.
class MimeUtils
{
    Q_DECLARE_TR_FUNCTIONS(MimeUtils)

public:
    static const QString FilenameMimeType; // "application/x-lumivandra-filename"
    static const QString ExifMimeType;     // "application/x-lumivandra-exif"

    // "noname.png": the name of an image that came without a usable one.
    static QString defaultImageFilename();

    // A drop or paste: either the existing regular files of the URL list (when its
    // first URL is a local file), or the image data with its name, or nothing.
    static void getMimeData(const QMimeData *data, QStringList &paths, QImage &image, QString &imageName);
    // File URLs of the non-empty paths; false, data untouched, when there are none.
    static bool setMimeData(QMimeData *data, const QString &path);
    static bool setMimeData(QMimeData *data, const QStringList &paths);
    // The image data, and the name type when the name is not empty.
    static void setMimeData(QMimeData *data, const QImage &image, const QString &imageName);
    // Image data (unless filesOnly), or a URL of an existing file of an image format.
    static bool hasImageMimeData(const QMimeData *data, bool filesOnly);

    // One location per local file URL, folders included; nothing is checked on disk.
    static QList<FS::PathInfo> getPathInfoList(const QMimeData *data);
    static bool setPathInfoList(QMimeData *data, const QList<FS::PathInfo> &list);

    // Handles a drag or drop arriving at a widget that takes dropped files or
    // pictures as copies: accepts them, and hands the data of a drop whose folders
    // may be accessed to dropped. True when the event was one of them.
    static bool handleCopyDrop(QEvent *event, const std::function<void(const QMimeData &)> &dropped);

    static bool hasImageInClipboard(bool filesOnly);
    static void copyImageToClipboard(QWidget *widget, const QImage &image, const QString &imageName,
                                     const QString &suffix);
    static void copyTextToClipboard(QWidget *widget, const QString &text);
    static void copyFileToClipboard(QWidget *widget, const QString &path);
    static bool hasExifInClipboard();
    static QByteArray exifDataImage();
    // A readable listing of the file's information as text, and its metadata as the
    // metadata type for our own paste.
    static void copyExifToClipboard(QWidget *widget, const IMG::InfoHolder &info);
    static bool hasMimeTypeInClipboard(const QString &type);
    static const QMimeData *clipboardMimeData();
    // Text, image and bytes under the type, each only when not empty.
    static void copyDataToClipboard(QWidget *widget, const QString &type, const QByteArray &bytes,
                                    const QString &text, const QImage &image);

    // The suffix put before the extension: ("photo.jpg", "-crop") gives
    // "photo-crop.jpg", a name without a dot gets it at the end.
    static QString copyName(const QString &name, const QString &suffix);
    // A name from another program made into a plain file name: cut at the first
    // zero, the part after the last "/" or "\", no control characters, at most 255
    // bytes of UTF-8 (the extension kept where it can be). Empty when nothing
    // usable is left ("", ".", "..").
    static QString plainFileName(const QString &name);

    static constexpr int kMaxFileNameBytes = 255;

private:
    static void _showCopyToast(QWidget *widget);
};
