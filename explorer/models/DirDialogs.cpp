#include "DirDialogs.h"

#include "CoConfig.h"
#include "CoSys.h"
#include "DirFavManager.h"
#include "DirObjectModel.h"
#include "FS.h"

#include <QInputDialog>
#include <QMessageBox>

bool DirDialogs::askName(QWidget *parent, const QString &title, const QString &label, const QString &text,
                         QString *name)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setInputMethodHints(Qt::ImhNone);
    dialog.resize(qMax(MinDialogWidth, dialog.sizeHint().width()), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString typed = dialog.textValue();
    if (typed.isEmpty())
        return false;
    if (name)
        *name = typed;
    return true;
}

bool DirDialogs::confirmDelete(QWidget *parent, const QString &displayName)
{
    if (!CoConfig::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool())
        return true;
    QMessageBox box(parent);
    box.setText(tr("fileop/querydelete").arg(displayName));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void DirDialogs::runFolderCommand(QWidget *parent, DirObjectModel *model, const QModelIndex &index,
                                  FolderCommand command)
{
    if (!index.isValid())
        return;
    const FS::PathInfo location = model->pathInfo(index);
    const QString name = index.data(Qt::DisplayRole).toString();
    switch (command) {
    case DeleteFolder: {
        // The folder as the user picks it: the answer goes for it alone.
        const FS::ChosenItem chosen = FS::chosenItem(location.path());
        if (confirmDelete(parent, name))
            model->removeDir(index, &chosen.identity);
        break;
    }
    case RenameFolder: {
        QString newName;
        if (askName(parent, tr("cmd/rename"), tr("file/newname"), name, &newName))
            model->renameDir(index, newName);
        break;
    }
    case AddFavorite:
        DirFavManager::instance()->createLink(location, DirFavManager::AtLast, FS::PathInfo());
        break;
    case RemoveFavorite:
        DirFavManager::instance()->removeLink(location);
        break;
    case RevealFolder:
        CoSys::openFinder(location);
        break;
    }
}
