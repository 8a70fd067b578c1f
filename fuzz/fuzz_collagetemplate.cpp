// Collage templates from outside: ".cgt" text through the file reader, or the same
// bytes read as a project's template state (typed lists, a rectangle and photo
// placements with any numbers) through restoreTemplate; then a layout pass with the
// switches of the control byte, a node drag, a line drag, a quarter turn, a mirror,
// a thumbnail and a paint. Input: a control byte, then the text. In state mode each
// line is "n <node>", "l <line>", "r <region>", "R x,y,w,h" or
// "d zoom,angle,x,y,w,h,ox,oy" (a photo placement of a 16 x 8 photo).
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "CollageTemplate.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

QVariantMap fuzzState(const QString &text)
{
    QStringList nodes, lines, regions;
    QVariantList data;
    QVariantMap state;
    state.insert(QStringLiteral("name"), QStringLiteral("fuzz"));
    for (const QString &row : text.split(QLatin1Char('\n'))) {
        if (row.size() < 2)
            continue;
        const QString value = row.mid(2);
        const QStringList numbers = value.split(QLatin1Char(','));
        auto number = [&](int i) { return numbers.value(i).toDouble(); };
        switch (row.at(0).toLatin1()) {
        case 'n': nodes << value; break;
        case 'l': lines << value; break;
        case 'r': regions << value; break;
        case 'R': state.insert(QStringLiteral("rect"), QRectF(number(0), number(1), number(2), number(3))); break;
        case 'd': {
            QVariantMap holder;
            QImage photo(16, 8, QImage::Format_RGB32);
            photo.fill(Qt::red);
            holder.insert(QStringLiteral("image"), photo);
            holder.insert(QStringLiteral("zoom"), numbers.value(0).toInt());
            holder.insert(QStringLiteral("angle"), numbers.value(1).toInt());
            holder.insert(QStringLiteral("sourceRect"), QRectF(number(2), number(3), number(4), number(5)));
            holder.insert(QStringLiteral("sourceRectOffset"), QPointF(number(6), number(7)));
            holder.insert(QStringLiteral("flipX"), numbers.size() > 8);
            data << holder;
            break;
        }
        default: break;
        }
    }
    state.insert(QStringLiteral("node"), nodes);
    state.insert(QStringLiteral("line"), lines);
    state.insert(QStringLiteral("region"), regions);
    state.insert(QStringLiteral("regionData"), data);
    return state;
}

// A template that was accepted is whole: every line joins at least two of its
// nodes, every region has at least three of them as corners, and the bounds are
// finite.
void fuzzCheck(const CollageTemplate &t)
{
    QSet<const CollageTemplateNode *> nodes;
    for (int i = 0; i < t.nodeCount(); ++i)
        nodes.insert(t.nodeAt(i));
    for (int i = 0; i < t.lineCount(); ++i) {
        const QList<CollageTemplateNode *> &joined = t.lineAt(i)->nodes();
        if (joined.size() < 2)
            std::abort();
        for (const CollageTemplateNode *node : joined) {
            if (!nodes.contains(node))
                std::abort();
        }
    }
    for (int i = 0; i < t.regionCount(); ++i) {
        const QList<CollageTemplateNode *> &corners = t.regionAt(i)->nodes();
        if (corners.size() < 3)
            std::abort();
        for (const CollageTemplateNode *node : corners) {
            if (!nodes.contains(node))
                std::abort();
        }
        const QRectF r = t.regionAt(i)->pathBoundingRect();
        if (!std::isfinite(r.x()) || !std::isfinite(r.width()))
            std::abort();
    }
}

} // namespace

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 256 * 1024, &control, &rest))
        return 0;
    CollageTemplate t;
    bool ok = false;
    if (control & 1) {
        ok = t.restoreTemplate(fuzzState(QString::fromUtf8(rest)));
    } else {
        const QString path = LvFuzz::writeInputFile(rest, "cgt");
        ok = !path.isEmpty() && t.load(path);
    }
    if (!ok)
        return 0;
    static const QSize sizes[] = {QSize(800, 800), QSize(37, 2000), QSize(1, 1), QSize(6000, 400)};
    t.setSize(sizes[(control >> 1) & 3]);
    t.setMargin((control & 8) ? 30 : 150, (control & 16) ? QStringLiteral("px") : QStringLiteral("%"));
    t.setSpacing(rest.size() % 200, QStringLiteral("%"));
    t.setInnerRound((control & 32) ? -70 : 40);
    if (control & 64)
        CollageTemplate::resetBreakSpacing();
    t.setBreakSpacingEnabled(control & 64);
    t.setNoisyPathEnabled(control & 128);
    t.setSnapAmount(8);
    fuzzCheck(t);

    const int node = t.nodeCount() ? int(rest.size()) % t.nodeCount() : 0;
    const int line = t.lineCount() ? int(rest.size() / 3) % t.lineCount() : 0;
    t.beginTranslation();
    t.translateNode(node, 37.5, -21.25);
    t.translateLine(line, -13, 55);
    t.endTranslation();
    t.scrollRegion(0, 5, -3);
    t.regionIndexUnder(QPointF(1, 1));
    t.nodeIndexUnder(QPointF(0, 0), 12);
    t.lineIndexUnder(QPointF(0, 0), 12);
    fuzzCheck(t);
    t.rotateTemplate(1);
    t.flipTemplate(control & 4);
    fuzzCheck(t);

    QImage thumb(64, 64, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    QPainter painter(&thumb);
    t.paintThumbnail(&painter, QRect(0, 0, 64, 64), Qt::black);
    painter.end();
    t.setSize(QSize(64, 48));
    QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter picturePainter(&picture);
    picturePainter.translate(32, 24);
    t.paint(&picturePainter, false);
    picturePainter.end();
    t.saveTemplate();
    return 0;
}
