#pragma once

#include "FSPathId.h"

#include <QList>
#include <QPixmap>
#include <QString>

namespace FS {
class PathInfo;
}

// One folder of a folder hierarchy: its path component, the name and icon the
// user sees, what may be done with it, and its subfolders, read from the disk on
// demand and kept in natural, case-insensitive name order. A node owns its
// children; removing or unpopulating a node destroys its subtree. Copies only
// carry new field values into the tree (see checkChild); the tree never holds two
// copies of one folder. GUI thread only (icons and display names).
class DirObject
{
public:
    // Capability bits, also the value of the folder models' role 257.
    enum Flag {
        Removable = 0x01, // the folder's volume can be ejected
        ReadOnly = 0x02,
        CanCreate = 0x04, // new subfolders, dropped files
        CanDelete = 0x08,
        CanRename = 0x10,
        CanReveal = 0x20, // always set
    };

    // A change of one child folder.
    enum Change { Appeared = 1, Renamed = 2, Disappeared = 3 };
    // What checkChild asks of the caller.
    enum CheckResult { NoChange = 0, Insert = 1, Update = 2, Remove = 3 };

    DirObject() = default;
    DirObject(const DirObject &other);
    DirObject &operator=(const DirObject &other);
    virtual ~DirObject();

    // A new invisible root (kind 0), already populated with "/" and the mounted
    // volumes; the caller owns it.
    static DirObject *rootObject();
    // A chain of nodes, one per component of the location, each the only child of
    // the one before: *top receives the first node (which the caller owns and
    // deletes with the chain), the result is the last, unpopulated. Both null for
    // an empty location.
    static DirObject *createSinglePathObject(const FS::PathInfo &location, DirObject **top);

    // The ids from the topmost ancestor reached through parent links down to this
    // node, joined; empty for the root.
    FS::PathId absoluteId() const;

    void populate();
    void unpopulate();

    int childCount() const { return populated ? children.size() : 0; }
    // Row of the first child with the id under this folder's case rule; -1 when
    // there is none or the node is not populated.
    int findChild(const FS::PathId &childId) const;
    DirObject *childAt(int row) const;
    // A copy of node (fields, not its subtree) at row, clamped into the list.
    void insertChildAt(int row, const DirObject &node);
    // The child's id, display name and icon from node; the rest stays.
    void updateChildAt(int row, const DirObject &node);
    // List move semantics: the child ends at index to.
    void moveChildAt(int from, int to);
    void removeChildAt(int row);
    // The row at which node belongs when it now sits at current (-1: not a child).
    // A downward result counts before the move (the child then ends one above it).
    int findInsertPosition(const DirObject &node, int current) const;

    // Fills child as a child of this node; returns the child's level.
    int setObject(DirObject &child, const FS::PathId &childId, const QString &name, const QPixmap &childIcon,
                  const FS::PathIdAttr &attr) const;
    // Fills child from the disk when this folder's child of that id exists and is a
    // folder; false, child untouched, otherwise.
    bool setObject(DirObject &child, const FS::PathId &childId) const;
    // How one change of a child applies here (a CheckResult); out receives the
    // child's new fields, from and to the rows concerned.
    int checkChild(int change, const FS::PathId &oldId, const FS::PathId &newId, DirObject &out, int &from,
                   int &to) const;

    static int flagsFromAttributes(const FS::PathIdAttr &attr);
    // Display order: natural, case-insensitive order of the display names.
    static bool lessThan(const DirObject &a, const DirObject &b);

    int kind = 1; // 0 the invisible root of a tree, 1 any folder
    FS::PathId id;
    QString displayName;
    QPixmap icon;
    bool populated = false;
    int flags = 0;
    int level = 0;
    int row = 0;
    DirObject *parent = nullptr; // not owned; null for the root, its children and a chain's top
    QList<DirObject *> children;  // owned, meaningful while populated

private:
    void _copyFields(const DirObject &other);
    void _deleteChildren();
    void _renumber(int from, int to);
    void _populateRoot();
    void _populateFolder();
};
