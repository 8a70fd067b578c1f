/*
 * Shows saved items from a cached copy of the database's list and turns row drags into changes of
 * their stored order. A drag starts in startDrag(), which packs the row number as text; the drag
 * events then track the drop line, and dropEvent() turns the pointer position into a target row
 * for the model's moveItem(). Changes go to the database first and reach the cached list only once
 * it accepts them. The view's drag state decides whether the drop line is painted, so each way out
 * of a drag has to clear it.
 */
#include "UserSetListView.h"

#include "CoSys.h"
#include "CoTouchScroller.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>

const QString UserSetListView::MimeType = QStringLiteral("application/x-lumivandra-userset-dnd");

// ------------------------------------------------------------------- _Model

UserSetListView::_Model::_Model(int type, QObject *parent)
    : QAbstractListModel(parent)
    , mType(type)
    , mItems(UserSetDatabase::instance()->list(type))
{
}

void UserSetListView::_Model::reload()
{
    // A reset makes attached views drop their selection and current row, so a caller that wants a
    // row to stay selected must select it again.
    beginResetModel();
    mItems = UserSetDatabase::instance()->list(mType);
    endResetModel();
}

QModelIndex UserSetListView::_Model::index(int row, int column, const QModelIndex &parent) const
{
    return parent.isValid() ? QModelIndex() : createIndex(row, column);
}

int UserSetListView::_Model::rowCount(const QModelIndex &) const
{
    return mItems.size();
}

int UserSetListView::_Model::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant UserSetListView::_Model::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // index() builds indexes without a range check, so the row is tested here before the list is
    // read.
    if (!index.isValid() || row < 0 || row >= mItems.size())
        return QVariant();
    if (role == ValueRole && (index.column() == 0 || index.column() == 1))
        return mItems.at(row).value;
    if (role != Qt::DisplayRole)
        return QVariant();
    if (index.column() == 0)
        return row + 1;
    if (index.column() == 1)
        return mItems.at(row).name;
    return QVariant();
}

QVariant UserSetListView::_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractListModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("#");
    if (section == 1)
        return tr("object/texttemplate");
    return QVariant();
}

QMimeData *UserSetListView::_Model::mimeData(const QModelIndexList &indexes) const
{
    // With indexes from several columns a row number would repeat, which is why startDrag() passes
    // column 0 only.
    QStringList rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid())
            rows << QString::number(index.row());
    }
    auto *data = new QMimeData;
    data->setData(MimeType, rows.join(QLatin1Char(',')).toUtf8());
    return data;
}

bool UserSetListView::_Model::removeRows(int row, int count, const QModelIndex &)
{
    if (row < 0 || count <= 0 || row + count > mItems.size())
        return false;
    bool all = true;
    // From the last row up, so that the rows still to go keep their numbers.
    for (int r = row + count - 1; r >= row; --r) {
        if (!UserSetDatabase::instance()->removeItem(mItems.at(r).id)) {
            all = false;
            continue;
        }
        // Announced one row at a time, because a failed delete inside the range leaves a gap that
        // a single range could not describe.
        beginRemoveRows(QModelIndex(), r, r);
        mItems.removeAt(r);
        endRemoveRows();
    }
    return all;
}

Qt::ItemFlags UserSetListView::_Model::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    // No drop flag is added: the view's own event handlers take the drops without asking the
    // model.
    return index.isValid() ? base | Qt::ItemIsDragEnabled : base;
}

bool UserSetListView::_Model::moveItem(int from, int to)
{
    const int count = mItems.size();
    if (count < 2 || from == to || from < 0 || from >= count || to < 0)
        return false;
    const UserSetItem &target = mItems.at(std::min(to, count - 1));
    // Going down, the item must land after the target, going up, in its place. With seq values 1,
    // 2, 3, moving row 0 to 2 asks for 4, and moving row 2 to 0 asks for 1.
    const qint64 position = to > from ? target.seq + 1 : target.seq;
    if (!UserSetDatabase::instance()->moveItem(mType, mItems.at(from).id, position))
        return false;
    // The next move computes its position from the cached seq values, so they must be fresh.
    reload();
    return true;
}

bool UserSetListView::_Model::renameItem(int row, const QString &name)
{
    if (row < 0 || row >= mItems.size())
        return false;
    // Works on a copy, so a refused rename leaves the shown row as it was.
    UserSetItem item = mItems.at(row);
    if (!UserSetDatabase::instance()->renameItem(mType, item.id, name, &item))
        return false;
    mItems[row] = item;
    Q_EMIT dataChanged(index(row, 0), index(row, 1));
    return true;
}

// --------------------------------------------------------------------- view

UserSetListView::UserSetListView(QWidget *parent)
    : QTreeView(parent)
    , mDropLine(this)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // This mode also enables dragging and accepting drops, which the drag handlers below depend
    // on.
    setDragDropMode(QAbstractItemView::InternalMove);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    header()->setStretchLastSection(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    new CoTouchScroller(this);
}

UserSetListView::_Model *UserSetListView::model_() const
{
    return dynamic_cast<_Model *>(model());
}

QPixmap UserSetListView::renderToPixmap(const QModelIndex &index, QRect *rect) const
{
    const QRect cell = visualRect(index).intersected(QRect(QPoint(0, 0), viewport()->size()));
    if (rect)
        *rect = cell;
    const qreal scale = CoSys::scaleFactor(this);
    // Sized in device pixels but painted in logical ones: a 200 by 20 cell at scale 2 gives a 400
    // by 40 pixmap. The minimum of 1 keeps the pixmap valid when the cell is scrolled out of view.
    QPixmap pixmap(std::max(1, qRound(cell.width() * scale)), std::max(1, qRound(cell.height() * scale)));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    if (cell.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    QStyleOptionViewItem option = viewOptions();
    option.state |= QStyle::State_Selected;
    option.rect = QRect(0, 0, cell.width(), cell.height());
    itemDelegate(index)->paint(&painter, option, index);
    return pixmap;
}

int UserSetListView::insertionRow(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    const int count = model() ? model()->rowCount() : 0;
    if (!index.isValid())
        return count;
    switch (RowDropLine::position(point, visualRect(index))) {
    case RowDropLine::AboveRow:
        return index.row();
    case RowDropLine::BelowRow:
        return index.row() + 1;
    case RowDropLine::OffRow:
        break;
    }
    return count;
}

void UserSetListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // Painted after the rows, so that the line lies on top of them.
    QPainter painter(viewport());
    paintDropIndicator(&painter);
}

void UserSetListView::paintDropIndicator(QPainter *painter)
{
    if (state() == DraggingState)
        mDropLine.paint(painter);
}

void UserSetListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->data(MimeType).isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    setState(DraggingState);
}

void UserSetListView::dragMoveEvent(QDragMoveEvent *event)
{
    mDropLine.dragMove(event);
}

void UserSetListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    mDropLine.leave();
    setState(NoState);
    viewport()->update();
}

void UserSetListView::dropEvent(QDropEvent *event)
{
    const QPoint point = event->posF().toPoint();
    int row = insertionRow(point);
    const int count = model() ? model()->rowCount() : 0;
    bool ok = false;
    const QByteArray payload = event->mimeData()->data(MimeType);
    const int source = QString::fromUtf8(payload.split(',').first()).toInt(&ok);
    const bool known = ok && source >= 0 && source < count;
    // Taking the source row out shifts the rows below it up by one. Dropping row 0 below row 2
    // gives insertion row 3, hence target row 2; dropping row 1 just below itself gives 1 again,
    // which moveItem() refuses as no move.
    if (known && source < row)
        --row;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    mDropLine.drop();
    setState(NoState);
    viewport()->update();
    if (known && model_())
        model_()->moveItem(source, row);
}

void UserSetListView::startDrag(Qt::DropActions)
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
    if (rows.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(rows));
    QRect rect;
    drag->setPixmap(renderToPixmap(rows.first(), &rect));
    // The result is ignored on purpose: the base class removes the dragged rows after a move, and
    // here removeRows() would delete them from the database.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    // Also covers a drag that ended without a drop on this list.
    setState(NoState);
    viewport()->update();
}
