/*
 * Turns quick menu groups into rows of text buttons and shows them in a popup that the user can
 * drag by its title. Each show replaces the previous menu frame with a new one built from the
 * given list, so the buttons take the current text and enabled state of their actions. A click
 * travels from the button through the frame's signal to the popup's, carrying the action pointer
 * that was stored on the button. The popup's position outlives a single show: it is computed once
 * and afterwards changes only by dragging.
 */
#include "EditorQuickMenuPopup.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Groups in the first column; the rest go into the second.
constexpr int kGroupsPerColumn = 8;
} // namespace

EditorQuickMenuFrame::EditorQuickMenuFrame(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void EditorQuickMenuFrame::setMenuList(const QList<EditorQuickMenuList> &list)
{
    // Lists are compared by action pointer, so a new text or enabled state on the same actions
    // does not count as a change here.
    if (mBuilt && list == mList)
        return;
    mList = list;
    mBuilt = true;
    auto *layout = static_cast<QHBoxLayout *>(this->layout());

    QVBoxLayout *column = nullptr;
    bool firstTitle = true;
    for (int i = 0; i < mList.size(); ++i) {
        const EditorQuickMenuList &entry = mList.at(i);
        if (!column) {
            auto *frame = new QFrame(this);
            frame->setObjectName(QStringLiteral("content"));
            column = new QVBoxLayout(frame);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            layout->addWidget(frame, 1);
            firstTitle = true;
        }
        auto *title = new QLabel(entry.title, this);
        title->setObjectName(QStringLiteral("title"));
        title->setProperty("_top", firstTitle);
        firstTitle = false;
        column->addWidget(title);

        auto *grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(2);
        column->addLayout(grid);
        // At least one column, because the wrap test below looks for equality: with 0 it would
        // match only before the first button, with a negative count never.
        const int columns = qMax(1, entry.columnCount);
        int row = 0;
        int cell = 0;
        for (QAction *action : entry.actionList) {
            if (!action || action->isSeparator())
                continue;
            // Wrapping happens before a button is placed, so a full last row opens no empty one.
            // Seven actions in 3 columns fill rows of 3, 3 and 1.
            if (cell == columns) {
                ++row;
                cell = 0;
            }
            auto *button = new CoIconButton(this);
            button->setText(action->text());
            button->setEnabled(action->isEnabled());
            button->setProperty("_action", QVariant::fromValue(action));
            connect(button, &CoIconButton::clicked, this, &EditorQuickMenuFrame::onButtonClicked);
            grid->addWidget(button, row, cell);
            ++cell;
        }

        // Clearing the column makes the next pass open a new one. This happens once at most: 8
        // groups stay in one column without a line, 20 groups split into 8 and 12.
        if (i + 1 == kGroupsPerColumn && i + 1 < mList.size()) {
            column->addStretch(1);
            column = nullptr;
            auto *line = new QFrame(this);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::VLine);
            layout->addWidget(line, 1);
        }
    }
    if (column)
        column->addStretch(1);
}

void EditorQuickMenuFrame::onButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button)
        return;
    CoFix::fixHover(button);
    Q_EMIT clicked(button->property("_action").value<QAction *>());
}

EditorQuickMenuPopup::EditorQuickMenuPopup(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("editorQuickMenuPopup"));
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Keeps the popup at its size hint, so it follows the size of whichever menu frame it holds.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *title = new QFrame(this);
    title->setObjectName(QStringLiteral("title"));
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    mTitleButton = new CoIconButton(title);
    mTitleButton->setText(tr("editor/quickmenu"));
    mTitleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mTitleButton->setCursor(Qt::SizeAllCursor);
    mTitleButton->installEventFilter(this);
    titleLayout->addWidget(mTitleButton, 1, Qt::AlignVCenter);
    auto *close = new CoIconButton(QStringLiteral("titlebar_close"), title);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &CoIconButton::clicked, this, &QWidget::close);
    titleLayout->addWidget(close);
    layout->addWidget(title);
}

void EditorQuickMenuPopup::show(const QList<EditorQuickMenuList> &list, QWidget *anchor)
{
    QLayout *layout = this->layout();
    // Item 0 is the title bar and stays. Deleting a layout item does not delete its widget, so the
    // old frame is released separately, once control is back in the event loop.
    while (layout->count() > 1) {
        QLayoutItem *item = layout->takeAt(1);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    mFrame = new EditorQuickMenuFrame(this);
    connect(mFrame, &EditorQuickMenuFrame::clicked, this, &EditorQuickMenuPopup::selected);
    // Connected after the forwarding signal, so receivers connected directly hear of the choice
    // before the popup closes.
    connect(mFrame, &EditorQuickMenuFrame::clicked, this, &QWidget::close);
    mFrame->setMenuList(list);
    layout->addWidget(mFrame);

    // A call without an anchor leaves the flag unset, so a later call with one still does the
    // placing.
    if (!mPlaced && anchor) {
        mPlaced = true;
        const QSize hint = sizeHint();
        // Aligns the right edges: an anchor 40 wide and a popup 200 wide give a local x of -160.
        const QPoint wished = anchor->mapToGlobal(QPoint(anchor->width() - hint.width(), 0));
        QScreen *screen = anchor->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect(wished, hint);
        move(CoPopup::placement(hint, available, nullptr, {}, {}, wished));
    }
    QFrame::show();
}

bool EditorQuickMenuPopup::eventFilter(QObject *object, QEvent *event)
{
    if (object == mTitleButton) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            mDragging = true;
            // Screen coordinates are needed because the button moves along with the popup, which
            // would shift local ones during the drag.
            mDragStart = static_cast<QMouseEvent *>(event)->screenPos().toPoint();
            mDragOrigin = pos();
            break;
        case QEvent::MouseMove:
            if (mDragging)
                move(mDragOrigin + static_cast<QMouseEvent *>(event)->screenPos().toPoint() - mDragStart);
            break;
        case QEvent::MouseButtonRelease:
            mDragging = false;
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(object, event);
}
