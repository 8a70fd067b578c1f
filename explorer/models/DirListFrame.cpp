#include "DirListFrame.h"

#include "CoPopup.h"
#include "CoToolTip.h"
#include "DirDialogs.h"
#include "DirFavManager.h"
#include "DirListModel.h"
#include "DirObject.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

// Chip geometry: text padding, gap to the next chip, extra height and line gap.
constexpr int kChipPadding = 10;
constexpr int kChipStep = 13;
constexpr int kChipExtraHeight = 6;
constexpr int kLineExtra = 9;

} // namespace

DirListFrame::DirListFrame(QWidget *parent)
    : QFrame(parent)
    , mEmptyText(tr("folder/nosubfolders"))
    , mModel(new DirListModel(this))
{
    setMouseTracking(true);
    mFont = font();
    mFont.setPixelSize(12);

    mDeleteAction = new QAction(tr("delete"), this);
    mRenameAction = new QAction(tr("cmd/rename"), this);
    mAddFavoriteAction = new QAction(tr("addtofavorites"), this);
    mRemoveFavoriteAction = new QAction(tr("removefromfavorites"), this);
    mRevealAction = new QAction(tr("showinfinder"), this);
    for (QAction *action : {mDeleteAction, mRenameAction, mAddFavoriteAction, mRemoveFavoriteAction, mRevealAction})
        connect(action, &QAction::triggered, this, &DirListFrame::onActionTriggered);

    connect(mModel, &QAbstractItemModel::modelReset, this, &DirListFrame::updateRectInfo);
    connect(mModel, &QAbstractItemModel::rowsInserted, this, &DirListFrame::updateRectInfo);
    connect(mModel, &QAbstractItemModel::rowsRemoved, this, &DirListFrame::updateRectInfo);
    connect(mModel, &QAbstractItemModel::rowsMoved, this, &DirListFrame::updateRectInfo);
    connect(mModel, &QAbstractItemModel::dataChanged, this, &DirListFrame::updateRectInfo);
}

void DirListFrame::setCurrentPath(const FS::PathInfo &location)
{
    mModel->setCurrentPath(location);
    updateRectInfo();
}

FS::PathInfo DirListFrame::currentPath() const
{
    return mModel->currentPath();
}

void DirListFrame::setMaxRows(int rows)
{
    rows = qMax(1, rows);
    if (rows == mMaxRows)
        return;
    mMaxRows = rows;
    updateGeometry();
    updateRectInfo();
}

QSize DirListFrame::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int h = QFontMetrics(mFont).height();
    return QSize(margins.left() + margins.right() + 100,
                 (h + kLineExtra) * mMaxRows + margins.top() + margins.bottom() - 3);
}

void DirListFrame::setTextColor(const QColor &color)
{
    mTextColor = color;
    update();
}

void DirListFrame::setTextHoverColor(const QColor &color)
{
    mTextHoverColor = color;
    update();
}

void DirListFrame::setBackgroundColor(const QColor &color)
{
    mBackgroundColor = color;
    update();
}

void DirListFrame::setBackgroundHoverColor(const QColor &color)
{
    mBackgroundHoverColor = color;
    update();
}

void DirListFrame::setSeparatorColor(const QColor &color)
{
    mSeparatorColor = color;
    update();
}

void DirListFrame::emitPathSelected(const FS::PathInfo &location)
{
    if (!location.isEmpty())
        Q_EMIT pathSelected(location);
}

void DirListFrame::updateRectInfo()
{
    mItems.clear();
    mMoreRect = QRect();
    mHoverIndex = -2;
    const QFontMetrics metrics(mFont);
    const int W = contentsRect().width();
    const int h = metrics.height();
    int line = 1;
    int x = 0;
    int y = 0;
    const int count = mModel->rowCount();
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        const QModelIndex index = mModel->index(i, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int t = metrics.horizontalAdvance(text);
        const int w = qBound(MinTextWidth, t, MaxTextWidth);
        int room;
        if (line < mMaxRows) {
            room = W - x;
            if (room <= 32) {
                ++line;
                y += h + kLineExtra;
                x = 0;
                room = W;
            }
        } else {
            // Room stays for the "⋯" button unless this is the last chip.
            room = W - x - (i == count - 1 ? 0 : MoreWidth);
            if (room <= 33) {
                stopped = true;
                break;
            }
        }
        DirListItem item;
        item.text = text;
        int tw;
        if (w + kChipStep > room) {
            tw = room - kChipStep;
            item.shownText = metrics.elidedText(text, Qt::ElideMiddle, tw);
        } else if (t > MaxTextWidth) {
            tw = MaxTextWidth;
            item.shownText = metrics.elidedText(text, Qt::ElideMiddle, tw);
        } else {
            tw = w;
            item.shownText = text;
        }
        item.elided = item.shownText != text;
        item.rect = QRect(x, y, tw + kChipPadding, h + kChipExtraHeight);
        item.row = i;
        item.location = mModel->pathInfo(index);
        mItems.append(item);
        x += tw + kChipStep;
    }
    if (stopped)
        mMoreRect = QRect(W - MoreWidth, (mMaxRows - 1) * (h + kLineExtra), MoreWidth, h + kChipExtraHeight);
    update();
}

void DirListFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    drawFrame(&painter);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setFont(mFont);
    const QRect contents = contentsRect();
    if (mItems.isEmpty() && mMoreRect.isNull()) {
        painter.setPen(mTextColor);
        painter.drawText(contents, Qt::AlignLeft | Qt::AlignVCenter, mEmptyText);
        return;
    }
    const QPoint offset = contents.topLeft();
    for (int i = 0; i < mItems.size(); ++i) {
        const DirListItem &item = mItems.at(i);
        const QRect rect = item.rect.translated(offset);
        const bool hovered = i == mHoverIndex;
        painter.setPen(Qt::NoPen);
        painter.setBrush(hovered ? mBackgroundHoverColor : mBackgroundColor);
        painter.drawRect(rect);
        if (i > 0 && mSeparatorColor.isValid()) {
            const int lineX = int(rect.left() - 1.5);
            const qreal length = 0.6 * rect.height();
            const qreal top = rect.top() + (rect.height() - length) / 2;
            painter.setPen(mSeparatorColor);
            painter.drawLine(QPointF(lineX, top), QPointF(lineX, top + length));
        }
        painter.setPen(hovered ? mTextHoverColor : mTextColor);
        painter.drawText(rect, Qt::AlignCenter, item.shownText);
    }
    if (!mMoreRect.isNull()) {
        const QRect rect = mMoreRect.translated(offset);
        const bool hovered = mHoverIndex == -1;
        painter.setPen(Qt::NoPen);
        painter.setBrush(hovered ? mBackgroundHoverColor : mBackgroundColor);
        painter.drawRect(rect);
        painter.setPen(hovered ? mTextHoverColor : mTextColor);
        painter.drawText(rect, Qt::AlignCenter, QString(QChar(0x22EF)));
    }
}

void DirListFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateRectInfo();
}

int DirListFrame::_hitTest(const QPoint &widgetPos) const
{
    const QPoint pos = widgetPos - contentsRect().topLeft();
    if (!mMoreRect.isNull() && mMoreRect.contains(pos))
        return -1;
    for (int i = 0; i < mItems.size(); ++i) {
        if (mItems.at(i).rect.contains(pos))
            return i;
    }
    return -2;
}

void DirListFrame::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    const int hit = _hitTest(event->localPos().toPoint());
    if (hit == mHoverIndex)
        return;
    mHoverIndex = hit;
    if (hit >= 0) {
        const DirListItem &item = mItems.at(hit);
        CoToolTip::showText(event->globalPos(), item.elided ? item.text : QString(), this);
    }
    update();
}

void DirListFrame::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    const int hit = _hitTest(event->localPos().toPoint());
    if (hit == -1) {
        showFolderPopup();
    } else if (hit >= 0) {
        const DirListItem &item = mItems.at(hit);
        if (event->button() == Qt::RightButton)
            onContextMenuRequested(event->localPos().toPoint(), mModel->index(item.row, 0));
        else
            emitPathSelected(item.location);
    }
}

void DirListFrame::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
}

void DirListFrame::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    mHoverIndex = -2;
    update();
}

void DirListFrame::onContextMenuRequested(const QPoint &pnt, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int bits = index.data(DirListModel::FlagsRole).toInt();
    mDeleteAction->setEnabled(bits & DirObject::CanDelete);
    mRenameAction->setEnabled(bits & DirObject::CanRename);
    mRevealAction->setEnabled(bits & DirObject::CanReveal);
    QList<QAction *> actions{mDeleteAction, mRenameAction};
    const FS::PathInfo location = mModel->pathInfo(index);
    if (!location.isEmpty()) {
        const bool favorite = DirFavManager::instance()->isFavLink(location);
        mAddFavoriteAction->setEnabled(!favorite);
        mRemoveFavoriteAction->setEnabled(favorite);
        actions << mAddFavoriteAction << mRemoveFavoriteAction;
    }
    actions << mRevealAction;
    mContextIndex = index;
    QMenu::exec(actions, mapToGlobal(pnt + QPoint(4, 0)), nullptr, this);
    mContextIndex = QModelIndex();
}

void DirListFrame::onActionTriggered()
{
    if (!mContextIndex.isValid())
        return;
    const QModelIndex index = mContextIndex;
    QObject *action = sender();
    const DirDialogs::FolderCommand command = action == mDeleteAction        ? DirDialogs::DeleteFolder
                                              : action == mRenameAction      ? DirDialogs::RenameFolder
                                              : action == mAddFavoriteAction ? DirDialogs::AddFavorite
                                              : action == mRemoveFavoriteAction ? DirDialogs::RemoveFavorite
                                                                                : DirDialogs::RevealFolder;
    DirDialogs::runFolderCommand(this, mModel, index, command);
}

void DirListFrame::showFolderPopup()
{
    mHoverIndex = -2;
    update();
    auto *popup = new CoPopup(window(), Qt::Popup);
    popup->setCloseButtonEnabled(false);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *list = new QListView(content);
    list->setObjectName(QStringLiteral("folderPopupList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setFixedSize(160, 400);
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    list->setModel(mModel);
    list->setRootIndex(mModel->parent(mModel->index(0, 0)));
    layout->addWidget(list);
    connect(list, &QAbstractItemView::clicked, this, &DirListFrame::onListViewClicked);
    popup->setContentWidget(content);
    popup->move(mapToGlobal(mMoreRect.bottomLeft() + contentsRect().topLeft()));
    popup->show();
}

void DirListFrame::onListViewClicked(const QModelIndex &index)
{
    auto *view = qobject_cast<QWidget *>(sender());
    auto *popup = view ? qobject_cast<CoPopup *>(view->window()) : nullptr;
    if (!popup)
        return;
    // Closing deletes it.
    popup->close();
    emitPathSelected(mModel->pathInfo(index));
}
