/*
 * Turns a node into item data and carries out the change that DirObject::checkChild has worked
 * out, changing rows between the begin and end calls Qt requires so that views and persistent
 * indexes stay in step.
 */
#include "DirObjectModel.h"

#include "CoSys.h"
#include "DirObject.h"

DirObjectModel::DirObjectModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

QVariant DirObjectModel::nodeData(const DirObject *node, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return node->displayName;
    case Qt::DecorationRole: {
        if (node->icon.isNull())
            return QPixmap();
        const float scale = float(CoSys::scaleFactor(nullptr));
        // At scale 1.5 the icon is fitted into 24 pixels and, with ratio 1.5, drawn 16 units wide.
        const int side = int(16.0f * scale);
        QPixmap pixmap = node->icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }
    case FlagsRole:
        return node->flags;
    default:
        return QVariant();
    }
}

bool DirObjectModel::applyChildChange(const QModelIndex &parent, DirObject *parentNode, int change,
                                      const FS::PathId &oldId, const FS::PathId &newId)
{
    DirObject out;
    int from = -1;
    int to = -1;
    switch (parentNode->checkChild(change, oldId, newId, out, from, to)) {
    case DirObject::Remove: {
        // Asked first, because the removal deletes the child.
        const bool wasRead = parentNode->childAt(from)->populated;
        beginRemoveRows(parent, from, from);
        parentNode->removeChildAt(from);
        endRemoveRows();
        return wasRead;
    }
    case DirObject::Update: {
        const bool wasRead = parentNode->childAt(from)->populated;
        // Qt refuses a move of a row onto itself, so an unmoved child is only reported as changed.
        if (to == from) {
            parentNode->updateChildAt(from, out);
            const QModelIndex changed = index(from, 0, parent);
            Q_EMIT dataChanged(changed, changed);
        } else {
            beginMoveRows(parent, from, from, parent, to);
            parentNode->updateChildAt(from, out);
            // beginMoveRows counts the target before the move, moveChildAt after it: from 1 to 3
            // becomes a list move to 2, while an upward target is the same in both.
            parentNode->moveChildAt(from, to > from ? to - 1 : to);
            endMoveRows();
        }
        return wasRead;
    }
    case DirObject::Insert:
        beginInsertRows(parent, to, to);
        parentNode->insertChildAt(to, out);
        endInsertRows();
        return false;
    default:
        return false;
    }
}
