/*
 * Provides a frame that sizes itself to its content, places itself beside an anchor widget and
 * reports how it was closed. Showing or resizing calls updatePosition(), which feeds the screen
 * and anchor geometry to the calculation in placement(). accept() and reject() store a result and
 * close; closeEvent() turns the result into signals and resets it. Set the anchor before showing,
 * since setAnchorWidget() does not move a visible popup.
 */
#include "CoPopup.h"

#include "CoIconButton.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

CoPopup::CoPopup(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Ties the popup's size to its layout's size hint, so changed content resizes it and
    // resizeEvent() places it again.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *inner = new QFrame(this);
    inner->setObjectName(QStringLiteral("innerFrame"));
    layout->addWidget(inner);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);

    mCloseButton = new CoIconButton(inner);
    mCloseButton->setIconPath(QStringLiteral(":/res/themes/coreutil"));
    mCloseButton->setIconName(QStringLiteral("popup_close"));
    mCloseButton->setStyleSheet(
        QStringLiteral("border: none;  min-height: 10px; padding: 6px 6px 0px 0px; margin: 0px; background: transparent;"));
    innerLayout->addWidget(mCloseButton, 0, Qt::AlignRight);
    connect(mCloseButton, &CoIconButton::clicked, this, &CoPopup::reject);

    mContent = new QWidget(inner);
    innerLayout->addWidget(mContent, 0);
    auto *contentLayout = new QVBoxLayout(mContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
}

void CoPopup::setContentWidget(QWidget *widget)
{
    QLayout *layout = mContent->layout();
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    static_cast<QVBoxLayout *>(layout)->insertWidget(0, widget, 0);
    adjustSize();
    update();
}

void CoPopup::setAnchorWidget(const QWidget *anchor, Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment,
                              int spacing)
{
    mAnchor = anchor;
    mAnchorAlignment = anchorAlignment;
    mPopupAlignment = popupAlignment;
    mSpacing = spacing;
}

void CoPopup::setCloseButtonEnabled(bool enabled)
{
    mCloseButtonEnabled = enabled;
    mCloseButton->setVisible(enabled);
}

void CoPopup::accept()
{
    // Stored before close(), because closeEvent() runs inside that call and reads it.
    mResult = 1;
    close();
}

void CoPopup::reject()
{
    mResult = 0;
    close();
}

// Finds the top left corner in three steps: a point on the anchor, the popup's own edge or centre
// laid on that point, and a shift into the available area. Without an anchor it starts from
// current. An anchor with left 100 and bottom 419, aligned bottom left, and a popup aligned top
// left give (100, 423).
QPoint CoPopup::placement(const QSize &size, const QRect &available, const QRect *anchor,
                          Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment, const QPoint &current)
{
    const int w = size.width();
    const int h = size.height();
    int left = current.x();
    int top = current.y();
    if (anchor) {
        const int l = anchor->left();
        const int t = anchor->top();
        const int r = anchor->right();
        const int b = anchor->bottom();
        // A popup outside the anchor on a side keeps 4 pixels from it.
        int x;
        if (anchorAlignment & Qt::AlignLeft)
            x = l - ((popupAlignment & Qt::AlignRight) ? 4 : 0);
        else if (anchorAlignment & Qt::AlignRight)
            x = r + ((popupAlignment & Qt::AlignLeft) ? 4 : 0);
        else
            x = (l + r) / 2;
        int y;
        if (anchorAlignment & Qt::AlignTop)
            y = t - ((popupAlignment & Qt::AlignBottom) ? 4 : 0);
        else if (anchorAlignment & Qt::AlignBottom)
            y = b + ((popupAlignment & Qt::AlignTop) ? 4 : 0);
        else
            y = (t + b) / 2;

        if (popupAlignment & Qt::AlignLeft)
            left = x;
        else if (popupAlignment & Qt::AlignRight)
            left = x - w;
        else
            left = x - w / 2;
        if (popupAlignment & Qt::AlignTop)
            top = y;
        else if (popupAlignment & Qt::AlignBottom)
            top = y - h;
        else
            top = y - h / 2;

        // Not room below: open above the anchor, if there is room there.
        if ((popupAlignment & Qt::AlignTop) && top + h > available.bottom()) {
            // With an anchor top of 400, a popup 200 high and a screen bottom of 599, 423 + 200 is
            // too low, so the top becomes 400 - 4 - 200 = 196.
            const int flippedY = (anchorAlignment & (Qt::AlignTop | Qt::AlignBottom)) ? t - 4 : (t + b) / 2;
            const int flippedTop = flippedY - h;
            if (flippedTop >= available.top())
                top = flippedTop;
        }
    }
    if (left + w > available.right())
        left = available.right() - w;
    if (top + h > available.bottom())
        top = available.bottom() - h;
    // Left and top are corrected last, so a popup larger than the area keeps its top left corner
    // visible.
    if (left < available.left())
        left = available.left();
    if (top < available.top())
        top = available.top();
    return QPoint(left, top);
}

void CoPopup::updatePosition()
{
    const QWidget *reference = mAnchor ? mAnchor.data() : parentWidget();
    QScreen *screen = reference ? reference->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (mAnchor) {
        const QRect global(mAnchor->mapToGlobal(QPoint(0, 0)), mAnchor->size());
        // The spacing adds to the 4 pixels in placement(): a spacing of 6 leaves 10 between anchor
        // and popup.
        const QRect grown = global.adjusted(-mSpacing, -mSpacing, mSpacing, mSpacing);
        move(placement(size(), available, &grown, mAnchorAlignment, mPopupAlignment, pos()));
    } else {
        move(placement(size(), available, nullptr, mAnchorAlignment, mPopupAlignment, pos()));
    }
}

void CoPopup::keyPressEvent(QKeyEvent *event)
{
    // Handled here because QWidget itself closes a Qt::Popup on Escape, which would leave mResult
    // at 1 and count as accepted.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CoPopup::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updatePosition();
}

void CoPopup::closeEvent(QCloseEvent *event)
{
    QFrame::closeEvent(event);
    // closed() goes out while mResult is still set, so its listeners can tell how the popup ended.
    // After the reset to -1, another close event without a new show emits closed() alone.
    emit closed();
    if (mResult == 0)
        emit rejected();
    else if (mResult == 1)
        emit accepted();
    mResult = -1;
}

void CoPopup::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    updatePosition();
    emit visibilityChanged(true);
    // A close through neither accept() nor reject(), such as a click outside a Qt::Popup,
    // therefore counts as accepted.
    mResult = 1;
}

void CoPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Hiding without closing reports the visibility only; closed() comes from closeEvent().
    emit visibilityChanged(false);
}
