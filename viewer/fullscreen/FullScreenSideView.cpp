/*
 * Stacks two buttons around the vertical centre of a strip and passes their clicks on as the
 * strip's own signals. sizeHint() reads the children's current widths, so they are sized before it
 * is asked; resizeEvent() then places everything by hand, without a layout.
 */
#include "FullScreenSideView.h"

#include "CoIconButton.h"

#include <QResizeEvent>

#include <algorithm>

FullScreenSideView::FullScreenSideView(bool left, QWidget *parent)
    : QFrame(parent)
    , mLeft(left)
    , mPrevButton(new CoIconButton(QStringLiteral("fullscreen_prev"), this))
    , mNextButton(new CoIconButton(QStringLiteral("fullscreen_next"), this))
{
    setFrameShape(QFrame::NoFrame);
    mPrevButton->setObjectName(QStringLiteral("prev"));
    mNextButton->setObjectName(QStringLiteral("next"));
    mPrevButton->adjustSize();
    mNextButton->adjustSize();
    connect(mPrevButton, &CoIconButton::clicked, this, &FullScreenSideView::prevClicked);
    connect(mNextButton, &CoIconButton::clicked, this, &FullScreenSideView::nextClicked);
    adjustSize();
}

void FullScreenSideView::setEtcView(QWidget *view)
{
    mEtcView = view;
    if (mEtcView)
        mEtcView->adjustSize();
    updateGeometry();
}

QSize FullScreenSideView::sizeHint() const
{
    int s = std::max(mPrevButton->width(), mNextButton->width());
    if (mEtcView)
        s = std::max(s, mEtcView->width());
    s += 2 * frameWidth();
    return QSize(s, s);
}

void FullScreenSideView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int w = event->size().width();
    const int half = event->size().height() / 2;
    // In a strip 600 high with buttons 40 high, half is 300 and prevY 259: the upper button covers
    // rows 259 to 298, the lower starts at 301, and the etc view ends at row 257.
    const int prevY = half - mPrevButton->height() - 1;
    mPrevButton->move(mLeft ? 0 : w - mPrevButton->width(), prevY);
    mNextButton->move(mLeft ? 0 : w - mNextButton->width(), half + 1);
    if (mEtcView)
        mEtcView->setGeometry(QRect(QPoint(0, 0), QPoint(w - 1, prevY - 2)));
}
