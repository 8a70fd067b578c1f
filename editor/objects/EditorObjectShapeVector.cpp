/*
 * Turns figure files into painter paths, stretches them onto a rectangle and stores a figure as
 * text holding its file path and 3x3 matrix. Loading goes through _load, which parses an SVG
 * figure directly or, for a .csvg file, joins two of them side by side as its JSON says. The
 * number readers share a text pointer, a length and a position that they move on. The loaded
 * outline stays in mSourcePath; transform() gathers changes in mTransform and derives mCurrentPath
 * from both, and path() fits the result. Loading drops the transform, so a transform has to follow
 * the load.
 */
#include "EditorObjectShapeVector.h"

#include "CoResource.h"
#include "ProjectManager.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPolygonF>
#include <QUrl>
#include <QVector>

#include <charconv>
#include <cmath>

namespace {

const QString kShapeVectorRoot = QStringLiteral(":/res");
// Both keys are part of the text that save() writes and restore() looks up; renaming one makes
// texts stored earlier lose that value.
const QString kShapeVectorFilePathKey = QStringLiteral("filePath");
const QString kShapeVectorTransformKey = QStringLiteral("transform");

// ------------------------------------------------------------------ numbers

bool shapeVectorIsDigit(QChar c)
{
    // ASCII digits only: QChar::isDigit also accepts digits of other scripts, which the cast to
    // char in the number reader would garble.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool shapeVectorStartsNumber(QChar c)
{
    // Each character accepted here is also consumed by shapeVectorReadNumber, even a lone sign or
    // point, so the list loop moves on at every turn.
    return shapeVectorIsDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// A number at pos (sign, digits, fraction, exponent; at most 255 characters), pos
// moved past it. Whatever does not fit ends it; nothing that fits reads 0, so a
// unit suffix is ignored and a leading blank gives 0. The point is the separator
// whatever the locale.
double shapeVectorReadNumber(const QChar *text, int length, int &pos)
{
    const int start = pos;
    // The bound keeps the copy below within its 256 bytes. Digits beyond it stay in the text and
    // are read as the next number.
    const int limit = qMin(length, start + 255);
    int end = start;
    auto digitAt = [&](int i) { return i < limit && shapeVectorIsDigit(text[i]); };
    if (end < limit && (text[end] == QLatin1Char('+') || text[end] == QLatin1Char('-')))
        ++end;
    while (digitAt(end))
        ++end;
    // A second point ends the number, so "1.5.5" reads as 1.5 and then .5.
    if (end < limit && text[end] == QLatin1Char('.')) {
        ++end;
        while (digitAt(end))
            ++end;
    }
    // The exponent is taken only when a digit follows: "1e-3" is read whole, while "2em" gives 2
    // and leaves pos at the "e".
    if (end < limit && (text[end] == QLatin1Char('e') || text[end] == QLatin1Char('E'))) {
        int exponent = end + 1;
        if (exponent < limit && (text[exponent] == QLatin1Char('+') || text[exponent] == QLatin1Char('-')))
            ++exponent;
        if (digitAt(exponent)) {
            end = exponent;
            while (digitAt(end))
                ++end;
        }
    }
    pos = end;

    char buffer[256];
    int n = 0;
    for (int i = start; i < end; ++i) {
        // std::from_chars does not accept a leading plus, so it is left out of the copy.
        if (i == start && text[i] == QLatin1Char('+'))
            continue;
        buffer[n++] = char(text[i].unicode());
    }
    double value = 0;
    // A lone sign or point fails as invalid and "1e999" as out of range; both come back as 0, with
    // pos already past them.
    const auto result = std::from_chars(buffer, buffer + n, value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

void shapeVectorSkipSpace(const QChar *text, int length, int &pos)
{
    while (pos < length && text[pos].isSpace())
        ++pos;
}

// Numbers while the next character can start one; at most one comma between them.
QVector<double> shapeVectorReadNumberList(const QChar *text, int length, int &pos)
{
    QVector<double> numbers;
    shapeVectorSkipSpace(text, length, pos);
    // A sign also separates, so "10-5" gives 10 and -5. A second comma in a row stops the list:
    // "1,,2" gives just 1 and leaves pos at that comma.
    while (pos < length && shapeVectorStartsNumber(text[pos])) {
        numbers.append(shapeVectorReadNumber(text, length, pos));
        shapeVectorSkipSpace(text, length, pos);
        if (pos < length && text[pos] == QLatin1Char(','))
            ++pos;
        shapeVectorSkipSpace(text, length, pos);
    }
    return numbers;
}

double shapeVectorNumberOf(const QString &value)
{
    int pos = 0;
    return shapeVectorReadNumber(value.constData(), value.size(), pos);
}

// -------------------------------------------------------------- attributes

// key="value" pairs: keys trimmed and case-sensitive, values in double quotes as
// they stand (no references decoded); a later duplicate wins.
QHash<QString, QString> shapeVectorReadAttributes(const QString &text)
{
    // A small state machine: skip blanks, collect a key up to "=", collect a value up to the
    // closing quote.
    enum { Between, InKey, InValue } state = Between;
    QHash<QString, QString> attributes;
    QString key;
    QString value;
    const int length = text.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (state == Between) {
            if (c.isSpace())
                continue;
            key = c;
            state = InKey;
        } else if (state == InKey) {
            if (c != QLatin1Char('=')) {
                key += c;
                continue;
            }
            // Whatever stands between "=" and the opening quote is skipped. With no quote left,
            // reading stops and the pairs found so far are kept.
            const int quote = text.indexOf(QLatin1Char('"'), i + 1);
            if (quote < 0)
                break;
            key = key.trimmed();
            value.clear();
            // The loop's own increment then steps onto the first character of the value.
            i = quote;
            state = InValue;
        } else {
            if (c != QLatin1Char('"')) {
                value += c;
                continue;
            }
            // Pairs are stored at the closing quote, so a value that is cut off before it is
            // dropped.
            if (!key.isEmpty())
                attributes.insert(key, value);
            state = Between;
        }
    }
    return attributes;
}

// ---------------------------------------------------------------------- arcs

double shapeVectorAngleBetween(double ux, double uy, double vx, double vy)
{
    // The signed angle from u to v, from their cross and dot products. The lengths cancel out, so
    // the vectors need not be normalised.
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// An elliptical arc from the current point to `to`, by the endpoint-to-centre
// conversion, as cubic segments of at most a quarter turn each.
void shapeVectorAppendArc(QPainterPath &path, const QPointF &from, double rx, double ry, double rotationDegrees,
    bool largeArc, bool sweep, const QPointF &to)
{
    // Coinciding ends give no chord to find a centre from, so nothing is added.
    if (from == to)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    // Has to come before the divisions by the radii below.
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const double phi = rotationDegrees * M_PI / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    // Half the chord, then turned into the axes of the ellipse, so that the centre can be found as
    // if there were no rotation.
    const double dx = (from.x() - to.x()) / 2;
    const double dy = (from.y() - to.y()) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;

    // Above 1 the radii are too small to span the two ends, and both grow by the same factor until
    // they just do. From (0,0) to (10,0) with radii of 3, lambda is 25/9, the factor 5/3 and the
    // radii become 5.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
    const double numerator = rx2 * ry2 - denominator;
    // After the radii have grown the numerator should be 0, but rounding can put it slightly
    // below; qMax keeps the square root from giving NaN.
    double coefficient = denominator > 0 ? std::sqrt(qMax(0.0, numerator / denominator)) : 0;
    // Two ellipses of this size pass through both ends, with centres on opposite sides of the
    // chord; the two flags together choose the side.
    if (largeArc == sweep)
        coefficient = -coefficient;
    const double cx1 = coefficient * rx * y1 / ry;
    const double cy1 = -coefficient * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x() + to.x()) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y() + to.y()) / 2;

    // Directions from the centre to the start and to the end, scaled to the unit circle, so that
    // plain angles can be measured there.
    const double ux = (x1 - cx1) / rx;
    const double uy = (y1 - cy1) / ry;
    const double vx = (-x1 - cx1) / rx;
    const double vy = (-y1 - cy1) / ry;
    const double theta = shapeVectorAngleBetween(1, 0, ux, uy);
    double sweepAngle = shapeVectorAngleBetween(ux, uy, vx, vy);
    // The angle found is the shorter way round. The sweep flag demands a positive angle and its
    // absence a negative one, so -90 degrees with sweep becomes 270.
    if (sweep && sweepAngle < 0)
        sweepAngle += 2 * M_PI;
    else if (!sweep && sweepAngle > 0)
        sweepAngle -= 2 * M_PI;
    // When the angles or the centre overflowed, a straight line still reaches the end point, and
    // the cast to int below gets no NaN.
    if (!std::isfinite(theta) || !std::isfinite(sweepAngle) || !std::isfinite(cx) || !std::isfinite(cy)) {
        path.lineTo(to);
        return;
    }

    // The small slack stops a rounding error from adding a segment: a half turn divides to about
    // 1.999 and gives 2. At least one segment keeps the step below from dividing by zero.
    const int segments = qMax(1, int(std::ceil(std::abs(sweepAngle) / (M_PI / 2 + 0.001))));
    const double step = sweepAngle / segments;
    // From the unit circle to the real ellipse: scale by the radii, rotate, then move to the
    // centre.
    auto mapped = [&](double x, double y) {
        const double ex = rx * x;
        const double ey = ry * y;
        return QPointF(cosPhi * ex - sinPhi * ey + cx, sinPhi * ex + cosPhi * ey + cy);
    };
    for (int i = 0; i < segments; ++i) {
        const double t0 = theta + i * step;
        const double t1 = t0 + step;
        const double half = (t1 - t0) / 2;
        const double s = std::sin(half / 2);
        // Handle length that makes a cubic follow a unit circle. For a quarter turn, half is 45
        // degrees and the result about 0.5523. It is negative when the arc runs backwards, which
        // points both handles along the direction of drawing.
        const double handle = (8.0 / 3.0) * s * s / std::sin(half);
        const double cos0 = std::cos(t0);
        const double sin0 = std::sin(t0);
        const double cos1 = std::cos(t1);
        const double sin1 = std::sin(t1);
        // The last segment ends exactly on the given point, not on a recomputed one, so no gap
        // opens to what the caller draws next from there.
        const QPointF end = i == segments - 1 ? to : mapped(cos1, sin1);
        path.cubicTo(mapped(cos0 - handle * sin0, sin0 + handle * cos0),
            mapped(cos1 + handle * sin1, sin1 - handle * cos1), end);
    }
}

// ----------------------------------------------------------------- path data

int shapeVectorNumbersPerRun(QChar command)
{
    switch (command.toUpper().unicode()) {
    case 'M':
    case 'L':
    case 'T':
        return 2;
    case 'H':
    case 'V':
    // Z takes no numbers in path data; the reader adds a dummy one so that its loop runs once. A
    // result of 0 marks a character that is no command.
    case 'Z':
        return 1;
    case 'C':
        return 6;
    case 'S':
    case 'Q':
        return 4;
    case 'A':
        return 7;
    default:
        return 0;
    }
}

// SVG path data; empty when numbers follow a character that is no command.
QPainterPath shapeVectorReadPathData(const QString &data)
{
    QPainterPath path;
    const QChar *text = data.constData();
    const int length = data.size();
    QPointF current(0, 0);
    QPointF subpathStart(0, 0);
    // The last control point in absolute coordinates, which the smooth commands S and T mirror. It
    // counts only if previous names a curve of the same family.
    QPointF control(0, 0);
    char previous = 0;
    int pos = 0;
    for (;;) {
        shapeVectorSkipSpace(text, length, pos);
        if (pos >= length)
            break;
        // The character is consumed whatever it is. Data that begins with a number, such as "10
        // 20", takes the "1" as command, finds numbers after it and so gives an empty path.
        const QChar command = text[pos++];
        QVector<double> numbers = shapeVectorReadNumberList(text, length, pos);
        // The range check must precede the lookup: a non-ASCII letter can have an ASCII capital,
        // as U+017F has S, and would pass for a command.
        const int count = command.unicode() < 128 ? shapeVectorNumbersPerRun(command) : 0;
        if (count == 0) {
            if (!numbers.isEmpty())
                return QPainterPath();
            // A stray character with no numbers after it is skipped.
            continue;
        }
        const char letter = char(command.unicode());
        if (letter == 'Z' || letter == 'z')
            numbers.append(0);
        const bool relative = command.isLower();
        // One set of numbers per run, so a command can be repeated without its letter. An
        // incomplete last set is dropped: "L 1 2 3" draws one line.
        for (int i = 0; i + count <= numbers.size(); i += count) {
            const double *n = numbers.constData() + i;
            // Taken anew for each run, so relative runs chain: "l 1 0 1 0" from the origin goes to
            // (1,0) and then to (2,0).
            const QPointF base = relative ? current : QPointF(0, 0);
            char run = letter;
            // Further pairs after a move are lines: "M 0 0 10 0 10 10" is one move and two lines.
            if ((letter == 'M' || letter == 'm') && i > 0)
                run = letter == 'M' ? 'L' : 'l';
            switch (run) {
            case 'M':
            case 'm':
                current = base + QPointF(n[0], n[1]);
                subpathStart = current;
                path.moveTo(current);
                break;
            case 'L':
            case 'l':
                current = base + QPointF(n[0], n[1]);
                path.lineTo(current);
                break;
            case 'H':
            case 'h':
                current.setX(base.x() + n[0]);
                path.lineTo(current);
                break;
            case 'V':
            case 'v':
                current.setY(base.y() + n[0]);
                path.lineTo(current);
                break;
            case 'C':
            case 'c': {
                const QPointF c1 = base + QPointF(n[0], n[1]);
                control = base + QPointF(n[2], n[3]);
                current = base + QPointF(n[4], n[5]);
                path.cubicTo(c1, control, current);
                break;
            }
            case 'S':
            case 's': {
                const bool reflects = previous == 'C' || previous == 'c' || previous == 'S' || previous == 's';
                // Mirrors the previous control point at the current one for a smooth join: current
                // (10,0) and control (8,4) give (12,-4). It must be computed before control and
                // current are overwritten.
                const QPointF c1 = reflects ? 2 * current - control : current;
                control = base + QPointF(n[0], n[1]);
                current = base + QPointF(n[2], n[3]);
                path.cubicTo(c1, control, current);
                break;
            }
            case 'Q':
            case 'q':
                control = base + QPointF(n[0], n[1]);
                current = base + QPointF(n[2], n[3]);
                path.quadTo(control, current);
                break;
            case 'T':
            case 't': {
                const bool reflects = previous == 'Q' || previous == 'q' || previous == 'T' || previous == 't';
                // The mirrored point becomes the new control, so a chain of T runs goes on
                // mirroring from it. Without a quadratic curve before it, the control falls on the
                // current point and the segment is straight.
                control = reflects ? 2 * current - control : current;
                current = base + QPointF(n[0], n[1]);
                path.quadTo(control, current);
                break;
            }
            case 'A':
            case 'a': {
                const QPointF end = base + QPointF(n[5], n[6]);
                // Only the end point is relative; radii, angle and flags are used as they stand.
                // Flags are cut to whole numbers, so 0.5 counts as unset.
                shapeVectorAppendArc(path, current, n[0], n[1], n[2], std::trunc(n[3]) != 0,
                    std::trunc(n[4]) != 0, end);
                current = end;
                break;
            }
            default: // Z z
                path.closeSubpath();
                // A relative command after the close starts from the beginning of the closed
                // subpath.
                current = subpathStart;
                break;
            }
            // Recorded per run and not per letter, so the second run of a repeated S mirrors the
            // first.
            previous = run;
        }
    }
    return path;
}

// ------------------------------------------------------------------ elements

QPainterPath shapeVectorElementOutline(const QString &name, const QHash<QString, QString> &attributes)
{
    // Stays empty for an unknown element name, which the caller then leaves out.
    QPainterPath outline;
    // A missing attribute reads as an empty string and thus as 0.
    auto number = [&](const char *key) { return shapeVectorNumberOf(attributes.value(QLatin1String(key))); };
    if (name == QLatin1String("circle")) {
        const double r = number("r");
        outline.addEllipse(QRectF(number("cx") - r, number("cy") - r, 2 * r, 2 * r));
    } else if (name == QLatin1String("ellipse")) {
        const double rx = number("rx");
        const double ry = number("ry");
        outline.addEllipse(QRectF(number("cx") - rx, number("cy") - ry, 2 * rx, 2 * ry));
    } else if (name == QLatin1String("rect")) {
        const QRectF rect(number("x"), number("y"), number("width"), number("height"));
        const bool hasRx = !attributes.value(QStringLiteral("rx")).isEmpty();
        const bool hasRy = !attributes.value(QStringLiteral("ry")).isEmpty();
        // Each radius is capped at half its own side before a missing one is copied from the
        // other: a width of 40 with only rx="30" gives 20 for both.
        double rx = qMin(number("rx"), rect.width() / 2);
        double ry = qMin(number("ry"), rect.height() / 2);
        if (!hasRx && hasRy)
            rx = ry;
        else if (!hasRy && hasRx)
            ry = rx;
        outline.addRoundedRect(rect, rx, ry, Qt::AbsoluteSize);
    } else if (name == QLatin1String("polygon")) {
        const QString points = attributes.value(QStringLiteral("points"));
        int pos = 0;
        const QVector<double> numbers = shapeVectorReadNumberList(points.constData(), points.size(), pos);
        QPolygonF polygon;
        // An odd coordinate at the end has no partner and is dropped.
        for (int i = 0; i + 1 < numbers.size(); i += 2)
            polygon.append(QPointF(numbers.at(i), numbers.at(i + 1)));
        if (polygon.size() >= 2) {
            outline.addPolygon(polygon);
            outline.closeSubpath();
        }
    } else if (name == QLatin1String("path")) {
        outline = shapeVectorReadPathData(attributes.value(QStringLiteral("d")));
    }
    return outline;
}

// The outline of a plain figure file: each tag with attributes whose name is one of
// the elements, appended in document order.
QPainterPath readSvgPath(const QString &filePath)
{
    QPainterPath result;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // Read what the file says it holds (asking for the whole bound at once would
    // allocate and clear it for every figure), then what a file without a size gives.
    const qint64 bound = EditorObjectShapeVector::kMaxFigureFileSize;
    if (file.size() > bound)
        return result;
    QByteArray bytes = file.read(file.size());
    // The loop may run past the bound by at most one chunk, which is how the check after it
    // recognises a file that is too large.
    while (bytes.size() <= bound && !file.atEnd()) {
        const QByteArray more = file.read(64 * 1024);
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > bound)
        return result;
    // Text after a NUL byte is ignored.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString text = QString::fromUtf8(bytes);

    int pos = 0;
    for (;;) {
        // A flat scan for tags, without nesting: elements count wherever they stand, and transform
        // attributes on them or their parents are not applied.
        const int open = text.indexOf(QLatin1Char('<'), pos);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        pos = close + 1;
        int end = close;
        // Drops the slash of a self-closing tag. The first condition keeps end from moving before
        // the start of the content in "<>" or "</>".
        if (end > open + 1 && text.at(end - 1) == QLatin1Char('/'))
            --end;
        const QStringRef content = text.midRef(open + 1, end - open - 1);
        int space = 0;
        while (space < content.size() && !content.at(space).isSpace())
            ++space;
        // Tags without a blank carry no attributes; closing tags such as "</g>" drop out here too.
        if (content.isEmpty() || space == content.size())
            continue;
        const QString name = content.left(space).toString().toLower();
        const QPainterPath outline
            = shapeVectorElementOutline(name, shapeVectorReadAttributes(content.mid(space).toString()));
        if (!outline.isEmpty())
            result.addPath(outline);
    }
    return result;
}

// ------------------------------------------------------------------- fitting

// Stretches outline from its box onto rect; a side of the box that is 0 goes onto
// the rectangle's centre line.
QPainterPath shapeVectorFit(const QPainterPath &outline, const QRectF &rect)
{
    if (outline.isEmpty())
        return QPainterPath();
    const QRectF box = outline.boundingRect();
    // Each axis has its own factor, so proportions are not kept. With a box from 10 to 30 and a
    // rectangle from 0 to 100, the factor is 5 and x = 20 lands on 50.
    const double sx = box.width() != 0 ? rect.width() / box.width() : 0;
    const double sy = box.height() != 0 ? rect.height() / box.height() : 0;
    const QPointF centre = rect.center();
    QPainterPath fitted = outline;
    // Curve control points are elements too and move by the same mapping, which keeps the curves
    // true; the element types stay untouched.
    for (int i = 0; i < fitted.elementCount(); ++i) {
        const QPainterPath::Element e = fitted.elementAt(i);
        const double x = box.width() != 0 ? rect.x() + (e.x - box.x()) * sx : centre.x();
        const double y = box.height() != 0 ? rect.y() + (e.y - box.y()) * sy : centre.y();
        fitted.setElementPositionAt(i, x, y);
    }
    return fitted;
}

// Also true for a file that cannot be opened, so the caller has one test for both.
bool shapeVectorFileTooLarge(const QString &path)
{
    QFile file(path);
    return !file.open(QIODevice::ReadOnly) || file.size() > EditorObjectShapeVector::kMaxFigureFileSize;
}

} // namespace

void EditorObjectShapeVector::setFilePath(const QString &path)
{
    // Resolves the name through CoResource::path, whereas restore() goes through
    // CoResource::contentFile with the resource root.
    _load(path, false);
}

// Clears everything first, so a load that fails leaves an empty figure and nothing of the previous
// one. The path is kept even then, and save() still writes it.
void EditorObjectShapeVector::_load(const QString &path, bool underResourceRoot)
{
    mFilePath = path;
    // The ending alone, in lower case, decides how the file is read and how path() lays the figure
    // out later.
    mCompound = path.endsWith(QLatin1String(".csvg"));
    mSourcePath = QPainterPath();
    mLeftPath = QPainterPath();
    mRightPath = QPainterPath();
    mGap = 0;
    const QString openPath
        = underResourceRoot ? CoResource::contentFile(path, kShapeVectorRoot) : CoResource::path(path);
    if (!openPath.isEmpty()) {
        if (mCompound)
            _loadCompound(openPath);
        else
            mSourcePath = readSvgPath(openPath);
    }
    mTransform.reset();
    mCurrentPath = mSourcePath;
}

void EditorObjectShapeVector::_loadCompound(const QString &path)
{
    // Checked here because the JSON reader opens the file by itself, outside the bound that
    // readSvgPath keeps.
    if (shapeVectorFileTooLarge(path))
        return;
    const QVariantMap map = JsonParser::readJsonFile(path);
    if (map.value(QStringLiteral("type")).toString() != QLatin1String("left-right"))
        return;
    const float spacing = float(map.value(QStringLiteral("spacing")).toDouble());
    const QString folder = QFileInfo(path).path();
    mLeftPath = loadPath(map.value(QStringLiteral("left")).toMap(), folder);
    mRightPath = loadPath(map.value(QStringLiteral("right")).toMap(), folder);

    const QRectF left = mLeftPath.boundingRect();
    const QRectF right = mRightPath.boundingRect();
    // Spacing is a fraction of both widths together: pieces 40 and 60 wide with a spacing of 0.25
    // lie 25 apart.
    mGap = (left.width() + right.width()) * double(spacing);
    if (!std::isfinite(mGap))
        mGap = 0;
    // Centres the shorter piece vertically on the taller one: heights of 20 and 30 move it down by
    // 5. Half the difference is enough because loadPath leaves both pieces at the origin.
    const double height = qMax(left.height(), right.height());
    if (left.height() < height)
        mLeftPath.translate(0, (height - left.height()) / 2);
    if (right.height() < height)
        mRightPath.translate(0, (height - right.height()) / 2);
    // The shift applies to a copy. mRightPath itself stays at x = 0, since path() places it again
    // with a gap of its own.
    mSourcePath = mLeftPath.united(mRightPath.translated(left.width() + mGap, 0));
}

// Reads one half of a compound figure, turned as asked and moved to the origin. A missing name or
// a path that does not resolve gives an empty outline; an unknown transform word leaves the piece
// as drawn.
QPainterPath EditorObjectShapeVector::loadPath(const QVariantMap &piece, const QString &folder)
{
    const QString file = piece.value(QStringLiteral("file")).toString();
    if (file.isEmpty())
        return QPainterPath();
    // Pieces are named by the figure file: "../" could leave the content.
    const QString path = CoResource::contentFile(folder + QLatin1Char('/') + file, kShapeVectorRoot);
    if (path.isEmpty())
        return QPainterPath();
    QPainterPath outline = readSvgPath(path);
    const QString turn = piece.value(QStringLiteral("transform")).toString();
    QTransform transform;
    if (turn == QLatin1String("mirror"))
        transform.scale(-1, 1);
    else if (turn == QLatin1String("flip"))
        transform.scale(1, -1);
    else if (turn == QLatin1String("180"))
        transform.rotate(180);
    if (!transform.isIdentity())
        outline = transform.map(outline);
    // Mirroring, flipping and turning happen about the origin and can put the outline at negative
    // coordinates. _loadCompound and path() place the pieces by width and height alone, so each
    // must start at (0,0).
    outline.translate(-outline.boundingRect().topLeft());
    return outline;
}

// The size with the transform applied; a compound figure is measured with its natural gap, not a
// widened one.
QSizeF EditorObjectShapeVector::size() const
{
    if (mCurrentPath.isEmpty())
        return QSizeF(0, 0);
    return mCurrentPath.boundingRect().size();
}

// Judged by the file name alone: an "-f" before the extension marks a figure without stroke
// support.
bool EditorObjectShapeVector::supportStroke() const
{
    return !mFilePath.endsWith(QLatin1String("-f.svg")) && !mFilePath.endsWith(QLatin1String("-f.csvg"));
}

QPainterPath EditorObjectShapeVector::path(const QRectF &rect) const
{
    if (!mCompound)
        return shapeVectorFit(mCurrentPath, rect);
    const QRectF left = mLeftPath.boundingRect();
    const QRectF right = mRightPath.boundingRect();
    // Both pieces need an area, which also keeps the heights divided by below above zero.
    if (left.width() <= 0 || left.height() <= 0 || right.width() <= 0 || right.height() <= 0)
        return QPainterPath();
    const double height = qMax(left.height(), right.height());
    const double width = left.width() + right.width() + mGap;
    // In a rectangle wider than the figure's natural proportion, the gap grows instead of the
    // pieces being stretched. Two pieces of 10 by 20 with a gap of 5 have the ratio 1.25; for 200
    // by 40 the right one moves to 10 + 5 + 20 * (5 - 1.25) = 90. The joined outline is then 100
    // by 20 and, with no transform set, scales evenly by 2.
    if (rect.height() > 0 && rect.width() / rect.height() > width / height) {
        const double x = left.width() + mGap + height * (rect.width() / rect.height() - width / height);
        const QPainterPath joined = mLeftPath.united(mRightPath.translated(x, 0));
        return shapeVectorFit(mTransform.map(joined), rect);
    }
    // At the natural proportion or narrower, the whole figure including its gap is squeezed to
    // fit.
    return shapeVectorFit(mCurrentPath, rect);
}

void EditorObjectShapeVector::transform(const QTransform &t)
{
    // The new transform acts after those already gathered. Mapping from the source each time, not
    // from the current path, keeps rounding errors from piling up in the outline.
    mTransform *= t;
    mCurrentPath = mTransform.map(mSourcePath);
}

void EditorObjectShapeVector::resetTransform()
{
    mTransform.reset();
    mCurrentPath = mSourcePath;
}

QString EditorObjectShapeVector::save() const
{
    const QTransform &t = mTransform;
    const QString matrix = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                               .arg(t.m11())
                               .arg(t.m12())
                               .arg(t.m13())
                               .arg(t.m21())
                               .arg(t.m22())
                               .arg(t.m23())
                               .arg(t.m31())
                               .arg(t.m32())
                               .arg(t.m33());
    // Encoding the values hides any "&", "=" or comma in them, so restore() can split the text at
    // the plain separators before decoding.
    return QString::fromLatin1(QUrl::toPercentEncoding(kShapeVectorFilePathKey) + '='
        + QUrl::toPercentEncoding(mFilePath) + '&' + QUrl::toPercentEncoding(kShapeVectorTransformKey) + '='
        + QUrl::toPercentEncoding(matrix));
}

void EditorObjectShapeVector::restore(const QString &text)
{
    QHash<QString, QString> pairs;
    for (const QString &piece : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QStringList parts = piece.split(QLatin1Char('='));
        // A piece that does not have exactly one "=" is skipped; of two with the same key, the
        // later wins.
        if (parts.size() != 2)
            continue;
        pairs.insert(QUrl::fromPercentEncoding(parts.at(0).toUtf8()), QUrl::fromPercentEncoding(parts.at(1).toUtf8()));
    }
    // The path comes from a project or the clipboard: read only under the resource root.
    _load(pairs.value(kShapeVectorFilePathKey), true);

    const QStringList parts = pairs.value(kShapeVectorTransformKey).split(QLatin1Char(','), Qt::KeepEmptyParts);
    // A missing or incomplete matrix leaves the figure loaded and untransformed.
    if (parts.size() != 9)
        return;
    double m[9];
    for (int i = 0; i < 9; ++i) {
        bool ok = false;
        m[i] = parts.at(i).toDouble(&ok);
        // An unreadable number counts as 0, but one that reads as infinity or NaN discards the
        // whole matrix below.
        if (!ok)
            m[i] = 0;
        if (!std::isfinite(m[i]))
            return;
    }
    const QTransform t(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    // _load has just reset mTransform, so this sets the stored matrix and does not add to an older
    // one. Loading after this step would lose it.
    if (!t.isIdentity())
        transform(t);
}
