/*
 * Stacks a close button over a metadata list and passes the signals of both on to the owner. Each
 * new file ends in updateSize, which fits the panel and emits geometryChanged so that the owner
 * can place it again.
 */
#include "FullScreenInfoDetailView.h"

#include "CoIconButton.h"
#include "IMGInfoHolder.h"
#include "ImageInfoFrame.h"

#include <QVBoxLayout>

FullScreenInfoDetailView::FullScreenInfoDetailView(QWidget *parent)
    : QFrame(parent)
    , mCloseButton(new CoIconButton(QStringLiteral("fullscreen_info_close"), this))
    , mInfoFrame(new ImageInfoFrame(this))
{
    // A widget without a cursor of its own takes its parent's, so the arrow is set explicitly.
    setCursor(Qt::ArrowCursor);
    setProperty("transparentScrollBar", true);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    mCloseButton->setObjectName(QStringLiteral("close"));
    layout->addWidget(mCloseButton, 0, Qt::AlignRight);
    // The list's own minimum suits a dialog; here the owner decides the room.
    mInfoFrame->setMinimumSize(0, 0);
    mInfoFrame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    mInfoFrame->setEditMetaEnabled(true);
    mInfoFrame->setNavigationEnabled(false);
    layout->addWidget(mInfoFrame, 1);
    connect(mCloseButton, &CoIconButton::clicked, this, &FullScreenInfoDetailView::closeRequested);
    connect(mInfoFrame, &ImageInfoFrame::editMetaRequested, this, &FullScreenInfoDetailView::editMetaRequested);
}

void FullScreenInfoDetailView::setFile(const IMG::InfoHolder &info)
{
    mInfoFrame->setFile(info);
    updateSize();
}

void FullScreenInfoDetailView::updateSize()
{
    updateGeometry();
    // The width follows the content, the height is the maximum set by the owner, so that limit
    // must be in place before this runs.
    resize(sizeHint().width(), maximumSize().height());
    emit geometryChanged();
}
