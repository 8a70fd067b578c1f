/*
 * Draws one moment of the animation into a rectangle: the current picture, the next one moved or
 * mixed in by the effect, and the caption on top. drawFrame clears the rectangle, turns its factor
 * into an eased amount and places both pictures through drawFrameImage, with two buffers and blend
 * for Fade. The caption is drawn last, as a path laid out by createTextPath. Everything needed
 * comes in as arguments, so a call depends on nothing kept from an earlier one. The remaining code
 * turns times and effects into display text and registers the types with Qt.
 */
#include "AniGifListItem.h"

#include "CoFix.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPoint>
#include <QStringList>
#include <QTransform>

namespace {
const int kAniGifListItemType = qRegisterMetaType<AniGifListItem>("AniGifListItem");
const int kAniGifEffectType = qRegisterMetaType<AniGifListItem::Effect>("AniGifListItem::Effect");

QString translate(const char *key)
{
    return QCoreApplication::translate("QObject", key);
}

// Every pixel of target becomes next weighted o over current weighted p, its
// colour channels held to its alpha (a valid premultiplied pixel). The products
// come from tables of the 256 channel values, the same doubles the products give.
void blend(QImage &target, const QImage &next, double o, double p)
{
    // Both images must be 32 bits per pixel, and next at least as large as target, whose width and
    // height bound the loops. The weights should not add up to more than 1, or a channel could
    // pass 255.
    double nextPart[256];
    double currentPart[256];
    for (int v = 0; v < 256; ++v) {
        nextPart[v] = v * o;
        currentPart[v] = v * p;
    }
    const int w = target.width();
    for (int y = 0; y < target.height(); ++y) {
        auto *c = reinterpret_cast<QRgb *>(target.scanLine(y));
        const auto *n = reinterpret_cast<const QRgb *>(next.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb a0 = n[x];
            const QRgb b0 = c[x];
            // With o = 0.875 and p = 0.125, opaque red over opaque blue gives alpha 223.125 +
            // 31.875 = 255, red 223 and blue 31; fractions are cut off, not rounded.
            const int a = int(nextPart[qAlpha(a0)] + currentPart[qAlpha(b0)]);
            const int r = qMin(a, int(nextPart[qRed(a0)] + currentPart[qRed(b0)]));
            const int g = qMin(a, int(nextPart[qGreen(a0)] + currentPart[qGreen(b0)]));
            const int b = qMin(a, int(nextPart[qBlue(a0)] + currentPart[qBlue(b0)]));
            c[x] = qRgba(r, g, b, a);
        }
    }
}
} // namespace

QString AniGifListItem::timeToString(int milliseconds)
{
    // 1500 is written as 1.50, followed by the translated unit.
    return QStringLiteral("%1 %2").arg(milliseconds / 1000.0, 0, 'f', 2).arg(translate("date/seconds.short"));
}

QString AniGifListItem::effectToString(Effect effect)
{
    // The effect's value is the index, so the order must follow the enum. A value outside None to
    // Zoom, such as the -1 that stands for mixed effects, gets the text of None.
    static const char *const keys[] = {"transitioneffect/none",       "transitioneffect/slideup",
                                       "transitioneffect/slidedown",  "transitioneffect/slideleft",
                                       "transitioneffect/slideright", "transitioneffect/fade",
                                       "transitioneffect/zoom"};
    // These mentions keep the two registration constants from being reported as unused.
    Q_UNUSED(kAniGifListItemType);
    Q_UNUSED(kAniGifEffectType);
    return translate(effect >= None && effect <= Zoom ? keys[effect] : keys[None]);
}

QPainterPath AniGifListItem::createTextPath(const QString &text, const QFont &font, int flags, QRectF *rect)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QFontMetricsF fm(font);
    const qreal pitch = fm.height();
    QList<qreal> widths;
    qreal width = 0;
    qreal top = 0;
    QRectF lastBox;
    for (int i = 0; i < lines.size(); ++i) {
        // An empty line is measured as a space, so that it has a box, and it still takes up a full
        // line of height.
        const QString measured = lines.at(i).isEmpty() ? QStringLiteral(" ") : lines.at(i);
        const QRectF box = fm.boundingRect(measured);
        const qreal lw = qMax(fm.horizontalAdvance(measured), box.width());
        // Slanted glyphs can reach beyond their advance, so the larger of the two widths counts.
        widths << lw;
        width = qMax(width, lw);
        // box.y() is negative, the height above the baseline. With an ascent of 40 and a box
        // starting at -30, top is -10 and the first baseline lies at 30, so the text begins
        // exactly at 0. For two lines with a pitch of 50 and nothing below the baseline, the
        // height is 40 + 50 + 0 - 10 = 80.
        if (i == 0)
            top = -box.y() - fm.ascent();
        lastBox = box;
    }
    const qreal height = fm.ascent() + pitch * (lines.size() - 1) + (lastBox.y() + lastBox.height()) + top;
    if (rect)
        *rect = QRectF(0, 0, width, height);

    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const qreal lw = widths.at(i);
        const qreal x = (flags & 4) ? (width - lw) * 0.5 : (flags & 2) ? width - lw : 0.0;
        path.addText(QPointF(x, top + fm.ascent() + i * pitch), font, lines.at(i));
    }
    // With the default odd-even rule, places where glyph outlines overlap would turn into holes.
    path.setFillRule(Qt::WindingFill);
    return path;
}

void AniGifListItem::drawFrameImage(QPainter *painter, const QRect &rect, const QImage &image)
{
    if (image.isNull() || rect.isEmpty())
        return;
    // The picture is scaled until it covers the rectangle, and what sticks out is cropped equally
    // on both sides. An 800 by 600 picture in a 300 by 300 rectangle becomes 400 by 300, f is 1,
    // and the part drawn is 300 by 300 starting at sx = 50.
    const QSize s = image.size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    if (s.isEmpty())
        return;
    const QImage scaled = image.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const float rw = float(rect.width());
    const float rh = float(rect.height());
    const float f = qMin(float(s.width()) / rw, float(s.height()) / rh);
    const int cw = int(rw * f);
    const int ch = int(f * rh);
    const int sx = (s.width() - cw) / 2;
    const int sy = (s.height() - ch) / 2;
    painter->drawImage(QRectF(rect.x(), rect.y(), rw, rh), scaled, QRectF(sx, sy, cw, ch));
}

void AniGifListItem::drawFrame(QPainter *painter, const QRect &rect, const QImage &current, const QImage &next,
                               Effect effect, float factor, const QVariantMap &textInfo)
{
    painter->save();
    // Source mode replaces the pixels. With the normal mode a transparent fill would change
    // nothing, and a reused buffer would keep the last picture.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(rect, Qt::transparent);
    painter->restore();

    const int w = rect.width();
    const int h = rect.height();
    const qreal t = qBound(0.0, qreal(factor), 1.0);
    const bool slide = effect >= SlideUp && effect <= SlideRight;
    // Both curves start fast and slow down: half way through, a slide has covered 0.75 of its
    // path, while e is 0.875 for Fade and Zoom.
    const float e = float(QEasingCurve(slide ? QEasingCurve::OutQuad : QEasingCurve::OutCubic).valueForProgress(t));

    QTransform currentTransform;
    QTransform nextTransform;
    switch (effect) {
    case SlideUp:
        // The two pictures move edge to edge. With h = 300 and e = 0.75 the current one is shifted
        // up by 225, so its lower edge is at 75, which is where the next one begins.
        currentTransform.translate(0, -h * e);
        nextTransform.translate(0, (1 - e) * h);
        break;
    case SlideDown:
        currentTransform.translate(0, h * e);
        nextTransform.translate(0, (e - 1) * h);
        break;
    case SlideLeft:
        currentTransform.translate(-w * e, 0);
        nextTransform.translate((1 - e) * w, 0);
        break;
    case SlideRight:
        currentTransform.translate(w * e, 0);
        nextTransform.translate((e - 1) * w, 0);
        break;
    case Zoom: {
        // Measured from the rectangle's corner, so that the picture grows the same
        // wherever the rectangle lies.
        const int cx = (w - 1) / 2;
        const int cy = (h - 1) / 2;
        // Only the next picture is transformed; the current one stays in place beneath it. At e =
        // 1 the steps cancel out and the next picture fills the rectangle.
        nextTransform.translate(rect.x(), rect.y());
        nextTransform.translate(cx, cy);
        nextTransform.scale(e, e);
        nextTransform.translate(-cx * e, -cy * e);
        nextTransform.translate(-rect.x(), -rect.y());
        break;
    }
    default:
        break;
    }

    if (effect == Fade) {
        // The buffers hold the rectangle's area from their own origin.
        const QRect area(QPoint(0, 0), rect.size());
        // Each picture is rendered by itself so that its weight also applies where the other is
        // transparent; painting one over the other would leave the current picture at full
        // strength there. If a buffer cannot be allocated, the pictures are skipped but the
        // caption is still drawn.
        QImage blended(rect.size(), QImage::Format_ARGB32_Premultiplied);
        QImage incoming(rect.size(), QImage::Format_ARGB32_Premultiplied);
        if (!blended.isNull() && !incoming.isNull()) {
            blended.fill(0);
            incoming.fill(0);
            {
                // The scopes end these painters before blend works on the pixels.
                QPainter p(&blended);
                p.setRenderHints(painter->renderHints());
                drawFrameImage(&p, area, current);
            }
            {
                QPainter p(&incoming);
                p.setRenderHints(painter->renderHints());
                drawFrameImage(&p, area, next);
            }
            const double ed = e;
            blend(blended, incoming, 1 - (1 - ed), 1 - ed);
            painter->drawImage(rect, blended, area);
        }
    } else {
        // The moving pictures stay inside the rectangle; their transforms go on top
        // of the caller's.
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
        // At the ends only one picture is drawn. The last step of a transition arrives as 1.0f,
        // since 0.9999999999999999 rounds to that as a float, so the outgoing picture is gone by
        // then.
        if (factor != 1.0f) {
            painter->save();
            painter->setTransform(currentTransform, true);
            drawFrameImage(painter, rect, current);
            painter->restore();
        }
        if (factor != 0.0f) {
            painter->save();
            painter->setTransform(nextTransform, true);
            drawFrameImage(painter, rect, next);
            painter->restore();
        }
        painter->restore();
    }

    const QString text = textInfo.value(QStringLiteral("text")).toString();
    if (text.isEmpty())
        return;
    const QPoint position = textInfo.value(QStringLiteral("position")).toPoint();
    QFont font = CoFix::fixFontStretch(textInfo.value(QStringLiteral("font")).value<QFont>());
    const int scale = textInfo.value(QStringLiteral("fontScale")).toInt();
    const bool outline = textInfo.value(QStringLiteral("outline")).toBool();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // Text size and margin follow the shorter side. For 300 by 200 the base is 20, so a scale of
    // 150 gives 30 pixels and a margin of 10.
    const double base = qMin(w, h) * 0.1;
    const int pixelSize = int(scale * base / 100);
    // Qt keeps the font's own size for a pixel size of 0.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    painter->setFont(font);
    const int flags = position.x() == 1 ? 4 : position.x() == 2 ? 2 : 1;
    QRectF box;
    // The font must have its final size here, as the layout is measured with it.
    const QPainterPath path = createTextPath(text, font, flags, &box);
    const double margin = base * 0.5;
    // With w = 300, a margin of 10 and a box 120 wide, x is 10, 90 or 170 for the left, centre and
    // right columns.
    const double x = position.x() == 1 ? (w - box.width()) * 0.5
                     : position.x() == 2 ? w - margin - box.width()
                                         : margin;
    const double y = position.y() == 2 ? h - margin - box.height()
                     : position.y() == 1 ? (h - box.height()) * 0.5
                                         : margin;
    painter->translate(rect.x() + x - box.x(), rect.y() + y - box.y());
    // The outline goes first because half of its width lies inside the glyphs, where the white
    // fill then covers it. At 30 pixels the pen is 3.75 wide and about 1.9 of that stays visible.
    if (outline) {
        QPen pen(Qt::black);
        pen.setWidthF(qMax(pixelSize * 0.125, 1.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawPath(path);
    painter->restore();
}
