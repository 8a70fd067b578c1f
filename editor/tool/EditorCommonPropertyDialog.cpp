/*
 * Builds a frameless tool window from a title bar, a content frame and an optional bottom row, and
 * decides where it stands. Placement hangs on the Show event: a docked dialog leaves it to the
 * dock frame, a floating one runs adjustPosition(), which works once until mPositioned is cleared.
 * Dragging the title goes through the event filter and follows the same split between docked and
 * floating. The dock frame reports back through its changed signal, which updates the dock button
 * and may ask for a new placement.
 */
#include "EditorCommonPropertyDialog.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "EditorDockFrame.h"
#include "HelpUtil.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

EditorCommonPropertyDialog::EditorCommonPropertyDialog(QWidget *parent)
    : QFrame(parent)
{
    // Showing the dialog must not take the keyboard focus from the window being edited in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window is held at the layout's size hint, so it grows and shrinks with its content and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *titleFrame = new QFrame;
    titleFrame->setObjectName(QStringLiteral("editorPropertyTitle"));
    mTitleLayout = new QHBoxLayout(titleFrame);
    mTitleLayout->setContentsMargins(0, 0, 0, 0);
    mTitleLayout->setSpacing(0);

    mTitleButton = new CoIconButton;
    mTitleButton->setObjectName(QStringLiteral("titleButton"));
    // The width hint of the title text is ignored, so a long title cannot widen the dialog; the
    // stretch of 1 below gives the button whatever width the other buttons leave.
    mTitleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mTitleButton->setCursor(Qt::SizeAllCursor);
    mTitleButton->installEventFilter(this);
    mTitleLayout->addWidget(mTitleButton, 1, Qt::AlignVCenter);

    mHelpButton = new CoIconButton(QStringLiteral("titlebar_help"));
    mHelpButton->setObjectName(QStringLiteral("helpButton"));
    mHelpButton->hide();
    connect(mHelpButton, &CoIconButton::clicked, this, &EditorCommonPropertyDialog::onHelpButtonClicked);
    mTitleLayout->addWidget(mHelpButton);

    mDockButton = new CoIconButton(QStringLiteral("titlebar_dock"));
    mDockButton->setObjectName(QStringLiteral("dockButton"));
    mDockButton->setCheckable(true);
    mDockButton->hide();
    connect(mDockButton, &CoIconButton::clicked, this, &EditorCommonPropertyDialog::onDockButtonClicked);
    mTitleLayout->addWidget(mDockButton);

    auto *closeButton = new CoIconButton(QStringLiteral("titlebar_close"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &CoIconButton::clicked, this, &QWidget::close);
    mTitleLayout->addWidget(closeButton);
    layout->addWidget(titleFrame);

    auto *body = new QFrame;
    body->setObjectName(QStringLiteral("editorPropertyFrame"));
    mFrameLayout = new QVBoxLayout(body);
    mFrameLayout->setContentsMargins(0, 0, 0, 0);
    mFrameLayout->setSpacing(0);
    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("editorPropertyContent"));
    mContentLayout = new QVBoxLayout(content);
    mContentLayout->setContentsMargins(0, 0, 0, 0);
    mFrameLayout->addWidget(content);
    layout->addWidget(body);
}

EditorCommonPropertyDialog::~EditorCommonPropertyDialog()
{
    // Cleared only while this dialog is still the frame's widget, so that another dialog which has
    // taken its place stays. The QPointer reads as null if the frame was destroyed first.
    if (mDockFrame && mDockFrame->widget() == this)
        mDockFrame->setWidget(nullptr);
}

void EditorCommonPropertyDialog::setTitleMargins(int left, int top, int right, int bottom)
{
    mTitleLayout->setContentsMargins(left, top, right, bottom);
}

void EditorCommonPropertyDialog::setTitle(const QString &title, const QString &helpId)
{
    mTitleButton->setText(title);
    mHelpId = helpId;
    mHelpButton->setVisible(!helpId.isEmpty());
}

QString EditorCommonPropertyDialog::title() const
{
    return mTitleButton->text();
}

QBoxLayout *EditorCommonPropertyDialog::contentLayout() const
{
    return mContentLayout;
}

QBoxLayout *EditorCommonPropertyDialog::bottomLayout()
{
    if (!mBottomFrame) {
        mBottomFrame = new QFrame;
        mBottomFrame->setObjectName(QStringLiteral("editorPropertyBottom"));
        auto *row = new QHBoxLayout(mBottomFrame);
        row->setContentsMargins(0, 12, 0, 0);
        mFrameLayout->addWidget(mBottomFrame);
    }
    // The cast holds because the row layout is installed on the frame right where the frame is
    // created.
    return static_cast<QBoxLayout *>(mBottomFrame->layout());
}

void EditorCommonPropertyDialog::setBottomVisible(bool visible)
{
    // Without a bottom row the call has no effect and is not remembered for a row created later.
    if (mBottomFrame)
        mBottomFrame->setVisible(visible);
}

void EditorCommonPropertyDialog::setDockFrame(EditorDockFrame *frame)
{
    // The old frame's connection goes first; otherwise it would keep driving the dock button, and
    // setting the same frame twice would run onDockChanged() twice for each change.
    if (mDockFrame)
        disconnect(mDockFrame, &EditorDockFrame::changed, this, &EditorCommonPropertyDialog::onDockChanged);
    mDockFrame = frame;
    mDockButton->setVisible(frame != nullptr);
    if (frame)
        connect(frame, &EditorDockFrame::changed, this, &EditorCommonPropertyDialog::onDockChanged);
}

EditorDockFrame *EditorCommonPropertyDialog::dockFrame() const
{
    return mDockFrame;
}

void EditorCommonPropertyDialog::setDockEnabled(bool on)
{
    if (mDockFrame)
        mDockFrame->setWidget(on ? this : nullptr);
}

void EditorCommonPropertyDialog::setAnchor(QWidget *widget, Qt::Alignment alignment, const QPointF &factor,
                                           const QPoint &offset)
{
    mAnchorWidget = widget;
    mAnchorAlignment = alignment;
    mAnchorFactor = factor;
    mAnchorOffset = offset;
}

bool EditorCommonPropertyDialog::refresh()
{
    // The subclass may rebuild its views; the dialog is sized once, afterwards.
    layout()->setEnabled(false);
    const bool visible = onRefresh();
    layout()->setEnabled(true);
    // Comes after the layout is enabled again, because the Show event sent from here may place the
    // dialog by its size hint.
    setVisible(visible);
    return visible;
}

bool EditorCommonPropertyDialog::_isDockedHere() const
{
    return mDockFrame && mDockFrame->isDocked() && mDockFrame->widget() == this;
}

void EditorCommonPropertyDialog::adjustPosition()
{
    // Without an anchor mPositioned stays false, so a show after a later setAnchor() still places
    // the dialog.
    if (mPositioned || !mAnchorWidget)
        return;
    mPositioned = true;
    QScreen *screen = mAnchorWidget->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize size = sizeHint();
    const double w = size.width();
    const double h = size.height();
    // With an anchor 1000 wide, a dialog 200 wide, factor 1 and offset 10, a right-aligned dialog
    // starts at 1000 - 10 - 200 = 790 and ends 10 pixels inside the anchor. Factor 0 would start
    // it at 990. With Qt::AlignLeft, factor 0 and offset 10 give 10.
    const double fx = (mAnchorAlignment & Qt::AlignLeft)
                          ? w * mAnchorFactor.x() + mAnchorOffset.x()
                          : mAnchorWidget->width() - mAnchorOffset.x() - w * mAnchorFactor.x();
    const double fy = (mAnchorAlignment & Qt::AlignTop)
                          ? h * mAnchorFactor.y() + mAnchorOffset.y()
                          : mAnchorWidget->height() - mAnchorOffset.y() - h * mAnchorFactor.y();
    QPoint pos = mAnchorWidget->mapToGlobal(QPoint(int(fx), int(fy)));
    // QRect::right() is the last column inside the area: on an area of columns 0 to 1919 a dialog
    // 300 wide is pulled back to x = 1619. With no screen the area is null and the position is
    // left as computed.
    if (!area.isNull()) {
        // Pulled back over the right and bottom edges only.
        if (pos.x() + size.width() > area.right())
            pos.setX(area.right() - size.width());
        if (pos.y() + size.height() > area.bottom())
            pos.setY(area.bottom() - size.height());
    }
    move(pos);
}

bool EditorCommonPropertyDialog::event(QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (_isDockedHere()) {
            // Marked as placed although the frame chooses the spot, so a later floating show does
            // not jump to the anchor unless onDockChanged() has asked for a reset.
            mPositioned = true;
            mDockFrame->updateWidgetPosition();
        } else {
            adjustPosition();
        }
        if (mDockFrame)
            mDockFrame->setCollapseButtonEnabled(this, false);
    } else if (event->type() == QEvent::Hide) {
        if (mDockFrame)
            mDockFrame->setCollapseButtonEnabled(this, true);
    }
    return QFrame::event(event);
}

bool EditorCommonPropertyDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mTitleButton) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            mDragging = true;
            // Global coordinates are needed because the window moves under the pointer, which
            // shifts local ones with every step. A press at (500, 300) on a dialog at (400, 280),
            // moved to (520, 310), gives the target (420, 290).
            mDragStartGlobal = mouse->screenPos().toPoint();
            mDragStartPos = pos();
            break;
        }
        case QEvent::MouseMove:
            if (mDragging) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                const QPoint target = mDragStartPos + (mouse->screenPos().toPoint() - mDragStartGlobal);
                // Docked, the target is only a request: the frame gets it and does the moving.
                if (_isDockedHere())
                    mDockFrame->moveWidgetPosition(target);
                else
                    move(target);
            }
            break;
        case QEvent::MouseButtonRelease:
            mDragging = false;
            break;
        default:
            break;
        }
    }
    // Title events are watched, not consumed here; the button still receives them.
    return QFrame::eventFilter(watched, event);
}

void EditorCommonPropertyDialog::onHelpButtonClicked()
{
    CoFix::fixHover(mHelpButton);
    HelpUtil::showHelp(mHelpId);
}

void EditorCommonPropertyDialog::onDockButtonClicked()
{
    if (mDockFrame)
        mDockFrame->toggle();
}

void EditorCommonPropertyDialog::onDockChanged(bool docked, bool resetPosition)
{
    // A click has already flipped the checkable button by itself. Setting it from the reported
    // state keeps it right for dock changes that did not start at this button too.
    mDockButton->setChecked(docked);
    mDockButton->setToolTip(docked ? tr("cmd/undock") : tr("cmd/dock"));
    // A visible dialog moves back to its anchor at once, a hidden one at its next show.
    if (resetPosition) {
        mPositioned = false;
        if (isVisible())
            adjustPosition();
    }
}
