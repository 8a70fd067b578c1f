#pragma once

#include <QByteArray>
#include <QString>

namespace FS {

struct FileIdentity;

// What a move into the Trash ended with: Done; NoTrash where the item's volume has
// no Trash the user may use (a mount of the system's own, or no trash folder of the
// user's can be found or made at its top); Failed with the reason.
enum class _TrashResult { Done, NoTrash, Failed };

// Moves the item of name (its path), which is base in folder (open as folder) and
// the item of identity there, into the Trash: the home trash for an item on the
// device of the user's data home, otherwise the trash at the top of its volume.
// Every trash folder is reached by descriptor and must be the user's own; the
// item's ".trashinfo" is made exclusively under a name free in both files/ and
// info/, then the item is renamed from folder into files/ and checked to be the
// item of identity, else it goes back. message gets why on failure.
_TrashResult _moveToTrash(int folder, const QByteArray &name, const FileIdentity &identity, QString *message);

} // namespace FS
