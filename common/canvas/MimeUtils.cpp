/*
 * Packs and unpacks QMimeData for paste and drop, and puts copies on the clipboard. Incoming data
 * goes through getMimeData, which settles on either files or one image, while hasImageMimeData
 * answers beforehand whether there is a picture to take. Image, metadata and mixed copies build a
 * fresh QMimeData, hand it to the clipboard, which then owns it, and finish with the toast. File
 * names that arrive with an image pass through plainFileName before a caller sees them.
 * handleCopyDrop answers the drag events and passes on the data of a permitted drop.
 */
#include "MimeUtils.h"

#include "CoSandbox.h"
#include "CoSys.h"
#include "CoToast.h"
#include "FSPathInfo.h"
#include "IMGImage.h"
#include "IMGInfoHolder.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

const QString MimeUtils::FilenameMimeType = QStringLiteral("application/x-lumivandra-filename");
const QString MimeUtils::ExifMimeType = QStringLiteral("application/x-lumivandra-exif");

namespace {

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// The longest prefix of text whose UTF-8 form fits into maxBytes, never splitting
// a character.
QString utf8Prefix(const QString &text, int maxBytes)
{
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        // A character beyond U+FFFF takes two QChars, which are measured and kept together. A lone
        // surrogate counts as one unit of three bytes.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const uint code = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const int length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        // With maxBytes 5, "aé" uses 3 bytes and a following emoji needs 4 more; 7 is over the
        // limit, so the result is "aé".
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QImage imageOf(const QMimeData *data)
{
    // The variant may hold a pixmap instead of an image, which is converted explicitly. A variant
    // that cannot become a QImage gives a null image.
    const QVariant variant = data->imageData();
    if (variant.userType() == QMetaType::QPixmap)
        return qvariant_cast<QPixmap>(variant).toImage();
    return qvariant_cast<QImage>(variant);
}

} // namespace

QString MimeUtils::defaultImageFilename()
{
    return QStringLiteral("noname.png");
}

QString MimeUtils::plainFileName(const QString &name)
{
    QString text = name;
    // Cutting at the zero comes before the search for separators, so that a separator behind the
    // zero has no say: "a.jpg", zero, "/x" gives "a.jpg".
    const int zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    // Both separators count on every platform, so "C:\pics\a.jpg" gives "a.jpg". A name that ends
    // in a separator leaves nothing and comes back empty.
    const int separator = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    if (separator >= 0)
        text = text.mid(separator + 1);
    QString out;
    out.reserve(text.size());
    for (const QChar c : qAsConst(text)) {
        if (c.category() != QChar::Other_Control)
            out += c;
    }
    // Tested after the control characters are gone, because removing them can be what leaves "..".
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QString();
    if (out.toUtf8().size() <= kMaxFileNameBytes)
        return out;
    // Too long: shorten the base name so that a short extension survives.
    const int dot = out.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts a hidden name, not an extension, hence dot > 0.
    const QString extension = dot > 0 ? out.mid(dot) : QString();
    const int extensionBytes = extension.toUtf8().size();
    // A longer extension is cut together with the rest of the name. The limit also guarantees the
    // base name at least 255 - 32 = 223 bytes below.
    if (extension.isEmpty() || extensionBytes > 32)
        return utf8Prefix(out, kMaxFileNameBytes);
    // For ".jpg" the base name gets 255 - 4 = 251 bytes, so the whole stays within the limit.
    return utf8Prefix(out.left(dot), kMaxFileNameBytes - extensionBytes) + extension;
}

void MimeUtils::getMimeData(const QMimeData *data, QStringList &paths, QImage &image, QString &imageName)
{
    // The outputs are emptied before anything can return, so callers never see values left from an
    // earlier call.
    paths.clear();
    image = QImage();
    imageName = QString();
    if (!data)
        return;
    const QList<QUrl> urls = data->hasUrls() ? data->urls() : QList<QUrl>();
    const bool asFiles = !urls.isEmpty() && urls.first().isLocalFile();

    // Reached with image data that comes without URLs or with a web address in front, as when a
    // picture is dragged out of a browser. Web addresses without image data go on to the loop
    // below, which skips them, and the result is empty.
    if (!asFiles && data->hasImage()) {
        image = imageOf(data);
        if (data->hasFormat(FilenameMimeType)) {
            QByteArray bytes = data->data(FilenameMimeType);
            const int zero = bytes.indexOf('\0');
            if (zero >= 0)
                bytes.truncate(zero);
            imageName = plainFileName(QString::fromUtf8(bytes));
        }
        // FullyDecoded can turn "%2F" into a real "/", so the name is cleaned after decoding. With
        // several URLs none clearly belongs to the image, and the default name is used.
        if (imageName.isEmpty() && urls.size() == 1)
            imageName = plainFileName(urls.first().fileName(QUrl::FullyDecoded));
        if (imageName.isEmpty())
            imageName = defaultImageFilename();
        return;
    }

    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Leaves out folders and files that no longer exist; paths may therefore end up empty
        // although URLs were present.
        if (QFileInfo(path).isFile())
            paths << path;
    }
}

bool MimeUtils::setMimeData(QMimeData *data, const QString &path)
{
    if (path.isEmpty())
        return false;
    data->setUrls({QUrl::fromLocalFile(path)});
    return true;
}

bool MimeUtils::setMimeData(QMimeData *data, const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            urls << QUrl::fromLocalFile(path);
    }
    if (urls.isEmpty())
        return false;
    data->setUrls(urls);
    return true;
}

// The name is stored as given; cleaning it is the job of the reading side, getMimeData.
void MimeUtils::setMimeData(QMimeData *data, const QImage &image, const QString &imageName)
{
    data->setImageData(image);
    if (!imageName.isEmpty())
        data->setData(FilenameMimeType, imageName.toUtf8());
}

bool MimeUtils::hasImageMimeData(const QMimeData *data, bool filesOnly)
{
    if (!data)
        return false;
    if (!filesOnly && data->hasImage())
        return true;
    if (!data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // The format is judged by the extension alone, the file is not opened. One match is
        // enough.
        if (info.isFile() && !IMG::Image::formatFromExtension(info.suffix()).isEmpty())
            return true;
    }
    return false;
}

QList<FS::PathInfo> MimeUtils::getPathInfoList(const QMimeData *data)
{
    QList<FS::PathInfo> list;
    if (!data || !data->hasUrls())
        return list;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            list << FS::PathInfo::fromPath(url.toLocalFile());
    }
    return list;
}

bool MimeUtils::setPathInfoList(QMimeData *data, const QList<FS::PathInfo> &list)
{
    // An empty list, or one whose paths are all empty, returns false through setMimeData and
    // leaves data untouched.
    QStringList paths;
    for (const FS::PathInfo &info : list)
        paths << info.pathForSave();
    return setMimeData(data, paths);
}

bool MimeUtils::hasImageInClipboard(bool filesOnly)
{
    return hasImageMimeData(clipboardMimeData(), filesOnly);
}

QString MimeUtils::copyName(const QString &name, const QString &suffix)
{
    // An empty name stays empty: the copy then travels without a name.
    if (suffix.isEmpty() || name.isEmpty())
        return name;
    // Only the last dot counts: "a.tar.gz" with "-1" gives "a.tar-1.gz".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

void MimeUtils::copyImageToClipboard(QWidget *widget, const QImage &image, const QString &imageName,
                                     const QString &suffix)
{
    auto *data = new QMimeData;
    // An empty name adds no name type, so pasting through getMimeData yields the default file
    // name.
    setMimeData(data, image, copyName(imageName, suffix));
    clipboard()->setMimeData(data, QClipboard::Clipboard);
    _showCopyToast(widget);
}

void MimeUtils::copyTextToClipboard(QWidget *widget, const QString &text)
{
    clipboard()->setText(text, QClipboard::Clipboard);
    _showCopyToast(widget);
}

void MimeUtils::copyFileToClipboard(QWidget *widget, const QString &path)
{
    CoSys::copyFilesToClipboard({path}, false);
    _showCopyToast(widget);
}

bool MimeUtils::hasExifInClipboard()
{
    return hasMimeTypeInClipboard(ExifMimeType);
}

QByteArray MimeUtils::exifDataImage()
{
    const QMimeData *data = clipboardMimeData();
    // No clipboard data and a missing type both give an empty array, so callers can test the
    // result alone.
    return data ? data->data(ExifMimeType) : QByteArray();
}

void MimeUtils::copyExifToClipboard(QWidget *widget, const IMG::InfoHolder &info)
{
    const IMG::InfoSummary summary = info.summary(IMG::InfoHolder::WithColorProfile);
    QString text;
    // File lines come first, then metadata lines, each as "label: value" on a line of its own; the
    // colour profile lines follow with the translated title in front.
    for (const IMG::InfoLines *lines : {&summary.fileLines, &summary.metadataLines}) {
        for (const auto &line : *lines)
            text += line.first + QStringLiteral(": ") + line.second + QLatin1Char('\n');
    }
    const QString profile = tr("iccprofile/title");
    for (const auto &line : summary.iccLines)
        text += profile + QStringLiteral(" - ") + line.first + QStringLiteral(": ") + line.second + QLatin1Char('\n');

    auto *data = new QMimeData;
    data->setText(text);
    // Without a payload the type is left out altogether, so that hasExifInClipboard does not offer
    // an empty paste.
    const QByteArray payload = info.exif().dataImage();
    if (!payload.isEmpty())
        data->setData(ExifMimeType, payload);
    clipboard()->setMimeData(data, QClipboard::Clipboard);
    _showCopyToast(widget);
}

bool MimeUtils::hasMimeTypeInClipboard(const QString &type)
{
    const QMimeData *data = clipboardMimeData();
    return data && data->hasFormat(type);
}

const QMimeData *MimeUtils::clipboardMimeData()
{
    // The object belongs to the clipboard and may go away when its content changes: use it at
    // once, neither keep nor delete it.
    return clipboard()->mimeData(QClipboard::Clipboard);
}

void MimeUtils::copyDataToClipboard(QWidget *widget, const QString &type, const QByteArray &bytes,
                                    const QString &text, const QImage &image)
{
    // All parts go into one object, because each setMimeData call on the clipboard replaces what
    // was there before.
    auto *data = new QMimeData;
    if (!text.isEmpty())
        data->setText(text);
    if (!image.isNull())
        data->setImageData(image);
    if (!bytes.isEmpty())
        data->setData(type, bytes);
    clipboard()->setMimeData(data, QClipboard::Clipboard);
    _showCopyToast(widget);
}

void MimeUtils::_showCopyToast(QWidget *widget)
{
    CoToast::showMessage(CoToast::centerOfWidget(widget), tr("clipboard/copycomplete"), true, 0);
}

bool MimeUtils::handleCopyDrop(QEvent *event, const std::function<void(const QMimeData &)> &dropped)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        // Forces a copy even when the source proposes a move, so that the source does not remove
        // its originals.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::DragMove:
    case QEvent::DragLeave:
        event->accept();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The data belongs to the drag and is valid during this call only, so dropped must copy
        // what it wants to keep.
        if (drop->mimeData() && CoSandbox::instance()->askForAccessMimeData(drop->mimeData()))
            dropped(*drop->mimeData());
        // A refused or empty drop also counts as handled; the caller must not process it again.
        return true;
    }
    default:
        return false;
    }
}
