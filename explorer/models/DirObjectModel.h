#pragma once

#include <QAbstractItemModel>

class DirObject;

namespace FS {
class PathId;
}

// What the folder models built on DirObject nodes share: the item data of a node
// and the application of one change of a child folder, told to the views.
class DirObjectModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The folder's capability bits (DirObject::Flag).
    static constexpr int FlagsRole = Qt::UserRole + 1;

protected:
    explicit DirObjectModel(QObject *parent = nullptr);

    bool isOwn(const QModelIndex &index) const { return index.isValid() && index.model() == this; }
    // Display name, icon at row size on the screen's scale, capability bits.
    static QVariant nodeData(const DirObject *node, int role);
    // Applies the change to the children of parentNode (whose index is parent) as
    // DirObject::checkChild decides, inside the matching notifications. Returns
    // true when a child that had been read was removed or renamed.
    bool applyChildChange(const QModelIndex &parent, DirObject *parentNode, int change, const FS::PathId &oldId,
                          const FS::PathId &newId);
};
