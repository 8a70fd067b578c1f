/*
 * Paints the tutorial entry whose label text lies over the picture, and passes hover changes on to
 * its image buttons. paint() places the label by the size of the screencast button that
 * initContent() adds.
 */
#include "TutorialContentItemLabel.h"

#include "TutorialImageButton.h"

#include <QPainter>

TutorialContentItemLabel::TutorialContentItemLabel(QObject *parent)
    : TutorialContentItem(parent)
{
}

int TutorialContentItemLabel::height() const
{
    // The default picture height of 228 gives 303.
    return mContentSize.height() + 75;
}

void TutorialContentItemLabel::initContent()
{
    TutorialImageButton *screencast = addScreencastButton();
    screencast->adjustRect();
    screencast->setPos(QPoint(12, 73));
}

void TutorialContentItemLabel::contentEnter()
{
    // Read before the base call, which may change it; a repeated enter then leaves the buttons
    // alone.
    const bool was = mHovered;
    TutorialContentItem::contentEnter();
    if (was)
        return;
    for (TutorialImageButton *button : qAsConst(mButtons))
        button->setEnterForced(true);
}

void TutorialContentItemLabel::contentLeave()
{
    TutorialContentItem::contentLeave();
    for (TutorialImageButton *button : qAsConst(mButtons)) {
        button->setEnterForced(false);
        // Dropping the forced look can change the image while the state stays the same, and then
        // the button itself reports nothing.
        Q_EMIT button->update(button->rect());
    }
}

void TutorialContentItemLabel::paint(QPainter *painter, const QRect &region)
{
    if (mFrameIndex >= mFrames.size())
        return;
    const int w = mContentSize.width();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen(QStringLiteral("separator"), 2));
    painter->drawLine(4, 57, w + 4, 57);
    drawTitle(painter);
    if (contentRect().intersects(region)) {
        paintFrame(painter, mFrameIndex, QPoint(0, 0));
        drawTransition(painter);
    }
    paintButtons(painter, region);

    // Used when there is no screencast button. A 24 by 24 button puts the text at x 44 with its
    // baseline at 89.
    int bw = 10;
    int bh = 10;
    for (TutorialImageButton *button : qAsConst(mButtons)) {
        if (button->imageName() == QLatin1String("tutorial_screencast")) {
            bw = button->rect().width();
            bh = button->rect().height();
            break;
        }
    }
    if (!mLocationName.isEmpty()) {
        painter->setPen(pen(mHovered ? QStringLiteral("labelseltext") : QStringLiteral("labeltext"), 1));
        painter->drawText(bw + 20, bh / 2 + 77, mLocationName);
    }
}
