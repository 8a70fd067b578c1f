/*
 * Turns the objects of one layer into list rows, each caching the object pointer, its title and a
 * ready-made icon. The layer's signals drive the updates: a layer change rebuilds the rows inside
 * a model reset, while a title or thumbnail change patches one row and reports only its role. The
 * constructor loads no rows, so the list stays empty until onLayerChanged() first runs. Dragging
 * goes through text: mimeData() writes row numbers and firstRowOfPayload() reads the first one
 * back.
 */
#include "EditorObjectLayer_Model.h"

#include "CoResource.h"
#include "CoSys.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"

#include <QMimeData>
#include <QPainter>
#include <QWidget>

#include <algorithm>

const QString EditorObjectLayer_Model::MimeType = QStringLiteral("application/x-lumivandra-layer-dnd");

namespace
{

// More digits than any row count could need; longer text is not a row.
constexpr int kLayerPayloadMaxDigits = 9;

} // namespace

EditorObjectLayer_Model::EditorObjectLayer_Model(EditorObjectControlItem *layer, QObject *parent)
    : QAbstractListModel(parent)
    , mLayer(layer)
{
    // Read once, so the icons keep this scale for the model's life. With s = 1.5 the background is
    // 36 + 6 = 42 device pixels a side, with s = 1 it is 28.
    mScale = std::max(1.0, double(CoSys::scaleFactor(qobject_cast<QWidget *>(parent))));
    const double s = mScale;
    const int side = int(mIconSize.width() * s + 2 * float(2 * s));
    mIconBackground = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    // A QImage of a given size starts with undefined pixels, so it must be cleared before
    // painting.
    mIconBackground.fill(Qt::transparent);
    {
        QPainter painter(&mIconBackground);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, side, side),
            QImage(CoResource::themePath(QStringLiteral("batch_insert_bgborder_nor.png"))));
        const int inner = int(mIconSize.width() * s + 2 * s);
        painter.drawImage(QRect(int(s), int(s), inner, inner),
            QImage(CoResource::themePath(QStringLiteral("batch_insert_bg_nor.png"))));
    }
    if (mLayer) {
        connect(mLayer, &EditorObjectControlItem::layerChanged, this, &EditorObjectLayer_Model::onLayerChanged);
        connect(mLayer, &EditorObjectControlItem::itemTitleTextChanged, this,
            &EditorObjectLayer_Model::onItemTitleTextChanged);
        connect(mLayer, &EditorObjectControlItem::itemTitleImageChanged, this,
            &EditorObjectLayer_Model::onItemTitleImageChanged);
    }
}

EditorObjectLayer_Model::~EditorObjectLayer_Model() = default;

int EditorObjectLayer_Model::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRows.size();
}

QVariant EditorObjectLayer_Model::data(const QModelIndex &index, int role) const
{
    // An index of another model is refused too, so itemAt() gives null for it instead of a wrong
    // row's object.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= mRows.size())
        return QVariant();
    const Row &row = mRows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::DecorationRole:
        return row.icon;
    case Qt::UserRole:
        return QVariant::fromValue(static_cast<void *>(row.item));
    default:
        return QVariant();
    }
}

QModelIndex EditorObjectLayer_Model::index(int row, int, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= mRows.size())
        return QModelIndex();
    return createIndex(row, 0);
}

QModelIndex EditorObjectLayer_Model::index(EditorObjectItem *item) const
{
    const int row = _rowOf(item);
    return row < 0 ? QModelIndex() : createIndex(row, 0);
}

Qt::ItemFlags EditorObjectLayer_Model::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    if (index.isValid())
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QStringList EditorObjectLayer_Model::mimeTypes() const
{
    return { MimeType };
}

QMimeData *EditorObjectLayer_Model::mimeData(const QModelIndexList &indexes) const
{
    // Rows 3 and 5 give "3,5"; no valid index gives an empty payload, which the view's
    // dragEnterEvent() turns away.
    QStringList rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid())
            rows << QString::number(index.row());
    }
    auto *mime = new QMimeData;
    mime->setData(MimeType, rows.join(QLatin1Char(',')).toUtf8());
    return mime;
}

EditorObjectItem *EditorObjectLayer_Model::itemAt(const QModelIndex &index) const
{
    return static_cast<EditorObjectItem *>(data(index, Qt::UserRole).value<void *>());
}

int EditorObjectLayer_Model::firstRowOfPayload(const QByteArray &payload)
{
    const int nul = payload.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? payload : payload.left(nul));
    const QString first = text.section(QLatin1Char(','), 0, 0);
    // Nine digits stay below the int limit, so toInt() cannot overflow. "3,5" gives 3, while "",
    // "-1" and a ten-digit number give -1.
    if (first.isEmpty() || first.size() > kLayerPayloadMaxDigits)
        return -1;
    for (const QChar c : first) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    return first.toInt();
}

QImage EditorObjectLayer_Model::makeIconImage(EditorObjectItem *item) const
{
    const double s = mScale;
    const QImage title = item->titleImage(QSize(qRound(mIconSize.width() * s), qRound(mIconSize.height() * s)));
    // Each icon is painted on its own copy, so the shared background stays without a thumbnail.
    QImage icon = mIconBackground.copy();
    {
        QPainter painter(&icon);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        if (!title.isNull()) {
            painter.drawImage(QRect(int(2 * s), int(2 * s), int(icon.width() - 4 * s), int(icon.height() - 4 * s)),
                title);
        }
    }
    // Set after painting: earlier, the painter would scale the already multiplied coordinates a
    // second time.
    icon.setDevicePixelRatio(s);
    return icon;
}

void EditorObjectLayer_Model::onLayerChanged()
{
    // The reset drops the views' selection and persistent indexes, so rows must be looked up again
    // afterwards.
    beginResetModel();
    mRows.clear();
    if (mLayer) {
        const QList<EditorObjectItem *> items = mLayer->activeItemList(false);
        // The layer lists objects bottom first; prepending turns A, B, C into rows C, B, A.
        for (EditorObjectItem *item : items)
            mRows.prepend(Row { item, item->titleText(), makeIconImage(item) });
    }
    endResetModel();
    // Sent after the reset has ended, so listeners already see the new rows.
    Q_EMIT layerChanged();
}

void EditorObjectLayer_Model::onItemTitleTextChanged(EditorObjectItem *item)
{
    const int row = _rowOf(item);
    if (row < 0)
        return;
    // The row is updated before dataChanged(), because views read the new value back through
    // data().
    mRows[row].title = item->titleText();
    const QModelIndex changed = createIndex(row, 0);
    Q_EMIT dataChanged(changed, changed, { Qt::DisplayRole });
}

void EditorObjectLayer_Model::onItemTitleImageChanged(EditorObjectItem *item)
{
    const int row = _rowOf(item);
    if (row < 0)
        return;
    mRows[row].icon = makeIconImage(item);
    const QModelIndex changed = createIndex(row, 0);
    Q_EMIT dataChanged(changed, changed, { Qt::DecorationRole });
}

// Compares pointers without using the object, and gives -1 for null or an object not in the rows.
int EditorObjectLayer_Model::_rowOf(const EditorObjectItem *item) const
{
    if (!item)
        return -1;
    for (int row = 0; row < mRows.size(); ++row) {
        if (mRows.at(row).item == item)
            return row;
    }
    return -1;
}
