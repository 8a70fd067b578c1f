/*
 * Holds the table of still-image formats and answers questions about it by id, extension or path.
 * The raw rows from Raw::formatList() and a fixed set of further rows are joined once, on the
 * first call of Format::list(), and then shared read-only. Format's own lookups walk that table,
 * while the FormatLookup templates do the same over whichever Row type they are given. Searches
 * are linear and stop at the first match, so the order of rows decides who wins when two share an
 * extension.
 */
#include "IMGFormat.h"

#include "IMGRaw.h"
#include "IMGVideo.h"

namespace IMG {

Format::Format(const QString &name, const QString &format, const QString &extension, bool writable)
    : name(name), format(format), writable(writable)
{
    // An empty extension leaves the list empty; stored as an entry it would turn up in the joined
    // extension lists.
    if (!extension.isEmpty())
        extensions << extension;
}

// Both extensions are stored as given. The first is the one extensionFromFormat returns, so order
// matters: "jpg" before "jpeg" makes "jpg" the answer for jpeg.
Format::Format(const QString &name, const QString &format, const QString &extension1, const QString &extension2,
               bool writable)
    : name(name), format(format), extensions{extension1, extension2}, writable(writable)
{
}

Format::Format(const QString &name, const QString &format, const QStringList &extensions, bool writable)
    : name(name), format(format), extensions(extensions), writable(writable)
{
}

Format Format::createRawFormat(const QString &name, const QString &format, const QString &extension1,
                               const QString &extension2, const QString &extension3)
{
    // Raw rows are not writable, which keeps them out of formatList(true).
    Format row(name, format, extension1, false);
    if (!extension2.isEmpty())
        row.extensions << extension2;
    if (!extension3.isEmpty())
        row.extensions << extension3;
    row.raw = true;
    return row;
}

QList<Format> createFormatList()
{
    // The raw rows go in first, so an extension claimed by both a raw row and a later one resolves
    // to the raw row.
    QList<Format> rows = Raw::formatList();
    rows << Format(QStringLiteral("JPEG"), QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("jpeg"), true)
         << Format(QStringLiteral("PNG"), QStringLiteral("png"), QStringLiteral("png"), true)
         << Format(QStringLiteral("GIF"), QStringLiteral("gif"), QStringLiteral("gif"), true)
         << Format(QStringLiteral("BMP"), QStringLiteral("bmp"), QStringLiteral("bmp"), true)
         << Format(QStringLiteral("TIFF"), QStringLiteral("tiff"), QStringLiteral("tiff"), QStringLiteral("tif"), true)
         << Format(QStringLiteral("SVG"), QStringLiteral("svg"), QStringLiteral("svg"), QStringLiteral("svgz"), false)
         << Format(QStringLiteral("PSD"), QStringLiteral("psd"), QStringLiteral("psd"), false)
         << Format(QStringLiteral("LVQPRJ"), QStringLiteral("lvqprj"), QStringLiteral("lvqprj"), false);
    return rows;
}

const QList<Format> &Format::list()
{
    // A function-local static is initialised exactly once, even when two threads
    // reach it together.
    static const QList<Format> table = createFormatList();
    return table;
}

QStringList Format::formatList(bool writableOnly)
{
    QStringList ids;
    for (const Format &row : list()) {
        if (!writableOnly || row.writable)
            ids << row.format;
    }
    return ids;
}

const Format *Format::find(const QString &format)
{
    if (format.isEmpty())
        return nullptr;
    // The pointer leads into the static table, so it stays valid and must not be freed.
    for (const Format &row : list()) {
        if (row.format.compare(format, Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

QString Format::extensionOfPath(const QString &path)
{
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // "a.b/c" has its dot at 1 and its slash at 3, so the dot belongs to a folder and the result
    // is empty. With neither present both are -1, which also ends here. ".png" gives "png".
    if (dot <= slash)
        return QString();
    return path.mid(dot + 1);
}

namespace {

// The result points into Row::list(), so that must return a lasting list, as Format::list() does,
// and not a temporary.
template <typename Row>
const Row *byFormat(const QString &format)
{
    for (const Row &row : Row::list()) {
        if (row.format.compare(format, Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

} // namespace

template <typename Row>
QStringList FormatLookup<Row>::formatList()
{
    QStringList ids;
    for (const Row &row : Row::list())
        ids << row.format;
    return ids;
}

template <typename Row>
QString FormatLookup<Row>::extensionFromFormat(const QString &format)
{
    const Row *row = byFormat<Row>(format);
    return row && !row->extensions.isEmpty() ? row->extensions.constFirst() : QString();
}

template <typename Row>
QStringList FormatLookup<Row>::extensionListFromFormat(const QString &format)
{
    const Row *row = byFormat<Row>(format);
    return row ? row->extensions : QStringList();
}

// Unknown ids add nothing, and extensions shared by several formats are repeated.
template <typename Row>
QStringList FormatLookup<Row>::extensionListFromFormatList(const QStringList &formats)
{
    QStringList extensions;
    for (const QString &format : formats)
        extensions << extensionListFromFormat(format);
    return extensions;
}

template <typename Row>
QString FormatLookup<Row>::formatFromExtension(const QString &extension)
{
    if (extension.isEmpty())
        return QString();
    for (const Row &row : Row::list()) {
        if (row.extensions.contains(extension, Qt::CaseInsensitive))
            return row.format;
    }
    return QString();
}

template <typename Row>
QString FormatLookup<Row>::formatFromFilePath(const QString &path)
{
    return formatFromExtension(Format::extensionOfPath(path));
}

// The template bodies are visible in this source only, so another Row type needs its own line here
// or its users will not link.
template class FormatLookup<Format>;
template class FormatLookup<VideoFormat>;
template class FormatLookup<AudioFormat>;

} // namespace IMG
