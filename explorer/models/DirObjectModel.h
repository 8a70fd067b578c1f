#pragma once

#include <QAbstractItemModel>

#include "FSPathInfo.h"

class DirObject;
namespace FS {
struct FileIdentity;
}

// What the folder models built on DirObject nodes share: the item data of a node
// and the application of one change of a child folder, told to the views.
class DirObjectModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The folder's capability bits (DirObject::Flag).
    static constexpr int FlagsRole = Qt::UserRole + 1;

    // The location of a row; empty for an index of another model.
    virtual FS::PathInfo pathInfo(const QModelIndex &index) const = 0;
    // The file-system layer reports failures itself; the model changes only on
    // success.
    virtual void renameDir(const QModelIndex &index, const QString &name) = 0;
    // chosen: the folder as it was when the user chose it (see FS::deleteItem);
    // null where the delete's first look is to take it.
    virtual void removeDir(const QModelIndex &index, const FS::FileIdentity *chosen = nullptr) = 0;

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
