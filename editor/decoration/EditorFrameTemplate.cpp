// Reading ".frt" frame templates and measuring their drawings.
#include "EditorFrameEngine.h"

#include "CoResource.h"
#include "EditorImageItem.h"
#include "FS.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSvgRenderer>

#include <cmath>

namespace {

const QString kFramesRoot = QStringLiteral(":/res/frames");

// A decimal integer with an optional sign, within the template bound.
bool frameTemplateSignedInt(const QString &text, int &value)
{
    bool ok = false;
    // Parsing into 64 bits lets a number too large for int reach the bound check below instead of
    // being cut off by the cast.
    const qlonglong v = text.toLongLong(&ok, 10);
    // On failure the value is left alone, so a malformed line keeps the template's default, such
    // as 720 for the reference size.
    if (!ok || v > EditorFrameEngine::kMaxTemplateInteger || v < -EditorFrameEngine::kMaxTemplateInteger)
        return false;
    value = int(v);
    return true;
}

// The view box of an SVG drawing as whole design pixels.
QRect frameTemplateSvgRect(const QString &file)
{
    bool ok = false;
    const QByteArray bytes = FS::readRegularFile(file, EditorImageItem::kMaxShapeFileBytes, &ok);
    if (!ok)
        return QRect();
    QSvgRenderer svg;
    if (!svg.load(bytes) || !svg.isValid())
        return QRect();
    const QRectF box = svg.viewBoxF();
    const double limit = EditorFrameEngine::kMaxTemplateInteger;
    // The sides are tested as !(side >= 1.0) rather than side < 1.0 because a NaN fails every
    // comparison and would slip through the second form.
    if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !(box.width() >= 1.0) || !(box.height() >= 1.0)
        || box.width() > EditorFrameEngine::kMaxDrawingSide || box.height() > EditorFrameEngine::kMaxDrawingSide
        || std::abs(box.x()) > limit || std::abs(box.y()) > limit)
        return QRect();
    // Rounds to whole pixels: a view box of 0 0 99.6 50.2 becomes 100 by 50.
    return box.toRect();
}

} // namespace

// Measures a drawing and, when image is given, decodes it too. An invalid QSize means failure;
// image may then hold a null picture, so callers go by the returned size.
QSize EditorFrameEngine::_readPngDrawing(const QString &file, QImage *image)
{
    bool ok = false;
    QByteArray bytes = FS::readRegularFile(file, EditorImageItem::kMaxShapeFileBytes, &ok);
    if (!ok)
        return QSize();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The buffer carries no file name, so the format is found from the bytes themselves.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // The size is known before any pixel is decoded, so an oversized picture is refused without
    // allocating memory for it. An unreadable one reports a negative size and fails the first
    // test. The product is formed in 64 bits so that it cannot overflow before the comparison.
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxDrawingSide || size.height() > kMaxDrawingSide
        || qint64(size.width()) * size.height() > EditorImageItem::kMaxRenderPixels)
        return QSize();
    if (image) {
        *image = reader.read();
        if (image->isNull())
            return QSize();
    }
    return size;
}

// Reads the first count numbers of a list separated by single spaces and ignores what follows
// them: "4 5 6" with a count of 2 gives 4 and 5. The output array must have room for count values.
bool EditorFrameEngine::parseIntegerList(const QString &value, int *values, int count)
{
    // Empty parts are kept so that a doubled space yields an empty entry, which makes the whole
    // list fail instead of shifting later numbers forward.
    const QVector<QStringRef> parts = value.splitRef(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() < count)
        return false;
    // Numbers are collected here first and copied out at the end, so a list such as "10 20 x 40"
    // leaves the caller's array as it was.
    QVector<int> read(count);
    for (int i = 0; i < count; ++i) {
        const QStringRef part = parts.at(i);
        // Digits only: no sign, no white space, at most the bound.
        if (part.isEmpty() || part.size() > 7)
            return false;
        // At most seven digits reach this loop, so the sum stays at or below 9999999 and cannot
        // overflow an int before the bound is checked.
        int v = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        if (v > kMaxTemplateInteger)
            return false;
        read[i] = v;
    }
    std::copy(read.cbegin(), read.cend(), values);
    return true;
}

EditorFrameTemplate EditorFrameEngine::parseTemplate(const QString &file)
{
    // The valid flag stays false until the last step, so each early return hands back a template
    // that callers can recognise as unusable.
    EditorFrameTemplate t;
    // Names come from stored maps as well as from the frame list: only files of the
    // frames folder are read.
    const QString path = CoResource::contentFile(file, kFramesRoot);
    if (path.isEmpty())
        return t;
    t.path = path;
    // The time is taken before the content is read, so a file rewritten in between shows a newer
    // time than the one stored here.
    const QDateTime modified = QFileInfo(path).lastModified();
    t.modifiedTime = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;

    bool ok = false;
    const QByteArray bytes = FS::readRegularFile(path, kMaxTemplateBytes, &ok);
    if (!ok)
        return t;

    // Both lists are in the order left, top, right, bottom. They are held back until the drawing
    // has been measured, because the middle pieces and the inner window depend on its size and the
    // lines may come in any order.
    int corner[4] = {0, 0, 0, 0};
    int margin[4] = {0, 0, 0, 0};
    bool hasCorner = false;
    bool hasMargin = false;
    QString background;
    // Maps each single-piece key to the member it fills, so that one loop below handles all eight.
    const struct {
        const char *key;
        QSize EditorFrameTemplate::*piece;
    } pieces[] = {
        {"corner_upleft", &EditorFrameTemplate::cornerUpLeft},
        {"corner_upmid", &EditorFrameTemplate::cornerUpMid},
        {"corner_upright", &EditorFrameTemplate::cornerUpRight},
        {"corner_ctleft", &EditorFrameTemplate::cornerCtLeft},
        {"corner_ctright", &EditorFrameTemplate::cornerCtRight},
        {"corner_btleft", &EditorFrameTemplate::cornerBtLeft},
        {"corner_btmid", &EditorFrameTemplate::cornerBtMid},
        {"corner_btright", &EditorFrameTemplate::cornerBtRight},
    };

    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        // Trimming also removes the carriage return that a file with Windows line ends leaves
        // after the split.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        // Only the first equals sign separates key and value, so a value may contain more of them.
        // A line without one, or with nothing before it, is skipped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("type")) {
            // A value that matches none of the names falls back to NinePart; format and resize
            // fall back to Svg and Tile in the same way.
            t.type = value == QLatin1String("stretch") ? EditorFrameTemplate::Stretch
                     : value == QLatin1String("crop")  ? EditorFrameTemplate::Crop
                     : value == QLatin1String("edge")  ? EditorFrameTemplate::Edge
                                                       : EditorFrameTemplate::NinePart;
        } else if (key == QLatin1String("format")) {
            t.format = value == QLatin1String("png") ? EditorFrameTemplate::Png : EditorFrameTemplate::Svg;
        } else if (key == QLatin1String("reference_size")) {
            frameTemplateSignedInt(value, t.referenceSize);
        } else if (key == QLatin1String("zorder")) {
            frameTemplateSignedInt(value, t.zOrder);
        } else if (key == QLatin1String("corner")) {
            // The parse stands on the left so that it runs for every corner line: a later good
            // line replaces an earlier one, and a later bad line keeps both the numbers and the
            // flag. With the flag first, the short circuit would skip all lines after the first
            // good one.
            hasCorner = parseIntegerList(value, corner, 4) || hasCorner;
        } else if (key == QLatin1String("margin")) {
            hasMargin = parseIntegerList(value, margin, 4) || hasMargin;
        } else if (key == QLatin1String("resize")) {
            t.resize = value == QLatin1String("stretch")   ? EditorFrameTemplate::StretchEdge
                       : value == QLatin1String("justify") ? EditorFrameTemplate::JustifiedTiles
                       : value == QLatin1String("stile")   ? EditorFrameTemplate::StretchedTiles
                                                           : EditorFrameTemplate::Tile;
        } else if (key == QLatin1String("background")) {
            background = value;
        } else {
            for (const auto &piece : pieces) {
                if (key == QLatin1String(piece.key)) {
                    int wh[2];
                    if (parseIntegerList(value, wh, 2))
                        t.*piece.piece = QSize(wh[0], wh[1]);
                    break;
                }
            }
        }
    }

    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // completeBaseName drops only the last suffix, so "a.b.frt" looks for "a.b.png" or "a.b.svg"
    // beside it.
    const QString stem = folder + QLatin1Char('/') + info.completeBaseName();
    const QString scheme = QStringLiteral("file://");
    if (t.format == EditorFrameTemplate::Png) {
        t.pieceFile = stem + QStringLiteral(".png");
        // The prefix "file:" is five characters long, which mid(5) removes: "file:bg.svg" names
        // bg.svg in the template's folder. A name rejected by fileBelow leaves the background
        // empty.
        if (background.startsWith(QLatin1String("file:"))) {
            // The drawing named must stay in the template's own folder.
            const QString joined = CoResource::fileBelow(folder + QLatin1Char('/') + background.mid(5), folder);
            if (!joined.isEmpty())
                t.backgroundFile = scheme + joined;
        } else {
            t.backgroundFile = background;
        }
        if (QFileInfo::exists(stem + QStringLiteral("-m.png")))
            t.maskFile = stem + QStringLiteral("-m.png");
        // Only the size is needed here, so no pixels are decoded. A failure leaves the image
        // rectangle empty, which makes the template invalid at the end.
        const QSize size = _readPngDrawing(t.pieceFile, nullptr);
        if (size.isValid())
            t.imageRect = QRect(QPoint(0, 0), size);
    } else {
        t.pieceFile = stem + QStringLiteral(".svg");
        const QString backgroundDrawing = stem + QStringLiteral("-b.svg");
        // A "-b.svg" drawing beside the template takes precedence over the background line, which
        // counts only when there is no such file.
        t.backgroundFile = QFileInfo::exists(backgroundDrawing) ? scheme + backgroundDrawing : background;
        if (QFileInfo::exists(stem + QStringLiteral("-m.svg")))
            t.maskFile = stem + QStringLiteral("-m.svg");
        t.imageRect = frameTemplateSvgRect(t.pieceFile);
    }

    // Without a usable margin line the window is the whole drawing.
    t.innerRect = t.imageRect;
    const int w = t.imageRect.width();
    const int h = t.imageRect.height();
    // This runs after all lines are read, so a good corner line replaces any single corner_ sizes
    // wherever they stood. For a 300 by 200 drawing, "40 30 50 20" gives an upper left piece of 40
    // by 30, middle pieces 300 - 40 - 50 = 210 wide and side pieces 200 - 30 - 20 = 150 high.
    // Corners larger than the drawing give middle pieces of 0, not negative sizes.
    if (hasCorner) {
        const int l = corner[0], tp = corner[1], r = corner[2], b = corner[3];
        const int mw = std::max(0, w - l - r);
        const int mh = std::max(0, h - tp - b);
        t.cornerUpLeft = QSize(l, tp);
        t.cornerUpMid = QSize(mw, tp);
        t.cornerUpRight = QSize(r, tp);
        t.cornerCtLeft = QSize(l, mh);
        t.cornerCtRight = QSize(r, mh);
        t.cornerBtLeft = QSize(l, b);
        t.cornerBtMid = QSize(mw, b);
        t.cornerBtRight = QSize(r, b);
    }
    // For a 300 by 200 drawing, "20 10 30 40" gives a window at 20, 10 that is 250 wide and 150
    // high.
    if (hasMargin)
        t.innerRect =
            QRect(margin[0], margin[1], std::max(0, w - margin[0] - margin[2]), std::max(0, h - margin[1] - margin[3]));
    // Margins that use up a whole side, such as 200 and 100 on a width of 300, leave an empty
    // window and so an invalid template.
    t.valid = !t.imageRect.isEmpty() && !t.innerRect.isEmpty();
    return t;
}
