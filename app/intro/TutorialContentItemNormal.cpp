/*
 * Paints the tutorial entry that has its captions below the picture, with the positions under the
 * picture derived from the picture's height.
 */
#include "TutorialContentItemNormal.h"

#include <QFontMetricsF>
#include <QPainter>

TutorialContentItemNormal::TutorialContentItemNormal(QObject *parent)
    : TutorialContentItem(parent)
{
}

void TutorialContentItemNormal::paint(QPainter *painter, const QRect &region)
{
    if (mFrameIndex >= mFrames.size())
        return;
    const int w = mContentSize.width();
    const int h = mContentSize.height();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen(QStringLiteral("separator"), 2));
    painter->drawLine(4, 57, w + 4, 57);
    // A picture 228 high puts this line at 301 and the captions' baseline at 326.
    painter->drawLine(4, h + 73, w + 4, h + 73);
    drawTitle(painter);
    if (contentRect().intersects(region)) {
        paintFrame(painter, mFrameIndex, QPoint(0, 0));
        drawTransition(painter);
    }
    paintButtons(painter, region);

    const int baseline = h + 98;
    int x2 = 104;
    if (!mLocation.isEmpty()) {
        painter->setPen(pen(QStringLiteral("location"), 1));
        painter->drawText(104, baseline, mLocation);
        // The name follows directly after the location, whose width is measured at 14 pixels on a
        // copy of the font. A width of 50.6 gives x 154; without a location the name starts at
        // 104.
        QFont font = painter->font();
        font.setPixelSize(14);
        x2 = int(104 + QFontMetricsF(font).horizontalAdvance(mLocation));
    }
    if (!mLocationName.isEmpty()) {
        painter->setPen(pen(QStringLiteral("locationname"), 1));
        painter->drawText(x2, baseline, mLocationName);
    }
}
