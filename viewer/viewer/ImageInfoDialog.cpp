/*
 * Wraps the metadata list in a frameless window and supplies by hand what a window frame would
 * give: dragging by the title, a close button and a resize grip. Content calls are forwarded to
 * the inner frame, and the frame's signals are passed on as the dialog's own. setDialogVisible and
 * toggleDialog show the dialog only while it is enabled. Placement happens in the show event,
 * once, at the first show that finds an anchor, so setAnchorWidget has to come before that show.
 */
#include "ImageInfoDialog.h"

#include "CoIconButton.h"
#include "ImageInfoFrame.h"
#include "ViewerWidgetRegistry.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QVBoxLayout>

ImageInfoDialog::ImageInfoDialog(QWidget *parent) : ImageInfoWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = new QFrame(this);
    title->setObjectName(QStringLiteral("editorPropertyTitle"));
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    mTitleButton = new CoIconButton(title);
    mTitleButton->setObjectName(QStringLiteral("titleButton"));
    mTitleButton->setText(tr("label/information"));
    // The text's width is ignored, so a long suffix from setTitleSuffix cannot widen the dialog;
    // the stretch gives the button whatever the close button leaves.
    mTitleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mTitleButton->setCursor(Qt::SizeAllCursor);
    mTitleButton->installEventFilter(this);
    titleLayout->addWidget(mTitleButton, 1, Qt::AlignVCenter);
    mCloseButton = new CoIconButton(QStringLiteral("titlebar_close"), title);
    mCloseButton->setObjectName(QStringLiteral("closeButton"));
    connect(mCloseButton, &CoIconButton::clicked, this, &QWidget::close);
    titleLayout->addWidget(mCloseButton);
    layout->addWidget(title);

    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("editorPropertyFrame"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto *content = new QFrame(body);
    content->setObjectName(QStringLiteral("editorPropertyContent"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    mFrame = new ImageInfoFrame(content);
    contentLayout->addWidget(mFrame);
    bodyLayout->addWidget(content);
    layout->addWidget(body);

    // The grip is in no layout: the Resize case in event() keeps it in the bottom right corner.
    mSizeGrip = new QSizeGrip(this);
    mSizeGrip->setFixedSize(16, 16);

    connect(mFrame, &ImageInfoFrame::navigate, this, &ImageInfoDialog::navigate);
    connect(mFrame, &ImageInfoFrame::editMetaRequested, this, &ImageInfoDialog::editMetaRequested);

    QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    // Lowers the frame's minimum height on small screens: 700 available pixels give 560, while
    // 1000 give 800, which the frame caps at 600.
    if (shown)
        mFrame->adjustMinFrameHeight(int(shown->availableGeometry().height() * 0.8f));
}

void ImageInfoDialog::registerWidget()
{
    ViewerWidgetRegistry::registerFactory(ViewerWidgetRegistry::ImageInfoDialog,
                                          [](QWidget *parent) -> QWidget * { return new ImageInfoDialog(parent); });
}

void ImageInfoDialog::setTitleSuffix(const QString &suffix)
{
    mTitleButton->setText(tr("label/information") + suffix);
}

// Only stores the values; the show event uses them. The point is in the anchor's own coordinates,
// and an anchor deleted in the meantime reads as null, which skips the placement.
void ImageInfoDialog::setAnchorWidget(QWidget *anchor, const QPoint &pt)
{
    mAnchor = anchor;
    mAnchorPoint = pt;
}

void ImageInfoDialog::clear()
{
    mFrame->clear();
}

void ImageInfoDialog::setFile(const IMG::InfoHolder &info)
{
    mFrame->setFile(info);
}

void ImageInfoDialog::setFiles(int count, qint64 totalSize)
{
    mFrame->setFiles(count, totalSize);
}

void ImageInfoDialog::setNavigationEnabled(bool enabled)
{
    mFrame->setNavigationEnabled(enabled);
}

void ImageInfoDialog::setEditMetaEnabled(bool enabled)
{
    mFrame->setEditMetaEnabled(enabled);
}

void ImageInfoDialog::setDialogEnabled(bool enabled)
{
    mEnabled = enabled;
    if (!enabled) {
        // Read before hide(), after which it would be false in every case.
        mRememberedVisible = isVisible();
        hide();
    } else if (mRememberedVisible) {
        show();
    } else {
        hide();
    }
}

void ImageInfoDialog::setDialogVisible(bool visible)
{
    if (mEnabled && visible)
        _showWithFocus();
    else
        hide();
}

void ImageInfoDialog::toggleDialog()
{
    if (!mEnabled || isVisible())
        hide();
    else
        _showWithFocus();
}

// Showing does not activate this window, so the focus set here takes effect once the window
// becomes active; Escape then reaches event().
void ImageInfoDialog::_showWithFocus()
{
    show();
    setFocus(Qt::OtherFocusReason);
}

// Needs a live anchor, which the show event checks before calling.
void ImageInfoDialog::_placeAtAnchor()
{
    const QSize hint = sizeHint();
    QScreen *screen = mAnchor->screen() ? mAnchor->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // The shift is applied in the anchor's coordinates and then mapped to the screen. With a hint
    // 500 wide and the point (100, 20), the dialog's corner goes to (-50, 28), so 30% of it lies
    // left of the point.
    QPoint pos = mAnchor->mapToGlobal(QPoint(mAnchorPoint.x() + int(-0.3 * hint.width()), mAnchorPoint.y() + 8));
    if (area.isValid()) {
        // Kept only on the screen, a dialog anchored near the window's edge would stand
        // past it wherever the window is smaller than the screen: it stays over the
        // window in each direction in which the window has room for it.
        QRect bounds = area;
        // Only the part of the window on this screen counts; a window wholly outside has no width
        // here, and the screen's bounds stay in force.
        const QRect window = mAnchor->window()->frameGeometry() & area;
        if (window.width() >= hint.width()) {
            bounds.setLeft(window.left());
            bounds.setRight(window.right());
        }
        if (window.height() >= hint.height()) {
            bounds.setTop(window.top());
            bounds.setBottom(window.bottom());
        }
        // x() + width() is used because QRect::right() is one less. With bounds from 0 to 1000, a
        // hint of 500 and a wanted x of 700, the result is 500. The outer qMax wins when the
        // dialog is larger than the bounds, so its top left corner stays inside.
        pos.setX(qMax(bounds.left(), qMin(pos.x(), bounds.x() + bounds.width() - hint.width())));
        pos.setY(qMax(bounds.top(), qMin(pos.y(), bounds.y() + bounds.height() - hint.height())));
    }
    move(pos);
}

bool ImageInfoDialog::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        break;
    case QEvent::Resize:
        mSizeGrip->move(width() - mSizeGrip->width(), height() - mSizeGrip->height());
        break;
    case QEvent::Show:
        // The show event comes before the window is mapped, so the first placement
        // is a move of the still unmapped window.
        if (!mPlaced && mAnchor) {
            // Without an anchor the flag stays false and the next show tries again.
            mPlaced = true;
            _placeAtAnchor();
        }
        break;
    default:
        break;
    }
    return ImageInfoWidget::event(event);
}

bool ImageInfoDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mTitleButton) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            mDragging = true;
            // Global coordinates are needed because the title moves along with the window. Pressed
            // at (300, 200) with the dialog at (100, 150), a pointer at (320, 190) puts the dialog
            // at (120, 140).
            mPressGlobal = mouse->globalPos();
            mPressPos = pos();
            break;
        }
        case QEvent::MouseButtonRelease:
            mDragging = false;
            break;
        case QEvent::MouseMove:
            if (mDragging)
                move(mPressPos + (static_cast<QMouseEvent *>(event)->globalPos() - mPressGlobal));
            break;
        default:
            break;
        }
    }
    return ImageInfoWidget::eventFilter(watched, event);
}
