#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class EditorObjectControlItem;
class EditorObjectItem;
class QMimeData;

// The rows of the layer list: every object of one object layer, hidden ones
// included, topmost first (row r is stacking position rowCount() - 1 - r). A row
// shows the object's title and its thumbnail on a framed background; role 256
// holds the object pointer. Rows are rebuilt on every layerChanged() of the layer
// and patched when one object's title or thumbnail changes. GUI thread only.
class EditorObjectLayer_Model : public QAbstractListModel
{
    Q_OBJECT

public:
    // The drag payload: the dragged row numbers in decimal, joined by ",".
    static const QString MimeType; // "application/x-lumivandra-layer-dnd"

    EditorObjectLayer_Model(EditorObjectControlItem *layer, QObject *parent);
    ~EditorObjectLayer_Model() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(EditorObjectItem *item) const;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    // A new payload of the valid indexes, owned by the caller.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // The object of a row, null for an invalid or out-of-range index.
    EditorObjectItem *itemAt(const QModelIndex &index) const;
    EditorObjectControlItem *layer() const { return mLayer; }

    // The first dragged row of a payload: its text up to the first NUL byte,
    // split at ","; -1 when the first part is not a decimal number.
    static int firstRowOfPayload(const QByteArray &payload);

    // The icon of an object: its thumbnail on the icon background, 28 x 28
    // logical pixels at the screen's scale.
    QImage makeIconImage(EditorObjectItem *item) const;
    QSize iconSize() const { return mIconSize; }

public Q_SLOTS:
    void onLayerChanged();
    void onItemTitleTextChanged(EditorObjectItem *item);
    void onItemTitleImageChanged(EditorObjectItem *item);

Q_SIGNALS:
    void layerChanged();

private:
    struct Row {
        EditorObjectItem *item;
        QString title;
        QImage icon;
    };
    int _rowOf(const EditorObjectItem *item) const;

    EditorObjectControlItem *mLayer;
    QList<Row> mRows;
    QSize mIconSize = QSize(24, 24);
    double mScale = 1;
    QImage mIconBackground;
};
