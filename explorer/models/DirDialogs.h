#pragma once

#include <QCoreApplication>
#include <QString>

class DirObjectModel;
class QModelIndex;
class QWidget;

// The questions the folder views ask before a folder operation, and the commands
// that the folder menus share.
class DirDialogs
{
    Q_DECLARE_TR_FUNCTIONS(DirDialogs)

public:
    enum FolderCommand { DeleteFolder, RenameFolder, AddFavorite, RemoveFavorite, RevealFolder };

    // Runs the command on the folder of the row, asking first where the command
    // asks (delete, rename); parent is the dialogs' parent.
    static void runFolderCommand(QWidget *parent, DirObjectModel *model, const QModelIndex &index,
                                 FolderCommand command);

    // The text typed into a name dialog; false when the user cancelled or left it
    // empty.
    static bool askName(QWidget *parent, const QString &title, const QString &label, const QString &text,
                        QString *name);
    // True when the folder may go: asked first while "Common/DeleteConfirmation"
    // (default on) is set, Yes being the default answer.
    static bool confirmDelete(QWidget *parent, const QString &displayName);

    static constexpr int MinDialogWidth = 320;
};
