/*
 * Builds a menu of target folders and carries a click on one of them through to the copier.
 * setMenu stores the files as a property on the menu and each folder entry keeps its location as a
 * property on itself, so the slots find both again through sender() and need no member for them.
 * Either slot puts the folder in the shared history first and then calls the virtual process,
 * where the subclass decides between copying and moving. A move also reports back, file by file,
 * through fileChanged.
 */
#include "CopyMoveToHelper.h"

#include "CoConfig.h"
#include "CoSandbox.h"
#include "CoStandardPaths.h"
#include "DirFavManager.h"
#include "FileCopier.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QStringList>

namespace {

const QString kHistoryKey = QStringLiteral("Viewer/CopyToPathHistory");
const QString kLastFolderKey = QStringLiteral("Viewer/CopyToPath");

// One chooser for all helpers; while it is empty, chooseFolder opens the system's dialog.
AbstractCopyMoveToHelper::FolderChooser gChooser;

QString chooseFolder(const QString &start)
{
    if (gChooser)
        return gChooser(start);
    // The dialog starts in the folder given; the process's current folder is put
    // back afterwards.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(start);
    const QString folder =
        QFileDialog::getExistingDirectory(nullptr, QString(), start, QFileDialog::ShowDirsOnly);
    QDir::setCurrent(previous);
    return folder;
}

void saveHistory(const QList<FS::PathInfo> &list)
{
    CoConfig::setValue(kHistoryKey, FS::PathInfo::saveList(list));
}

// Goes from the triggered action to its parent, the menu that setMenu filled; this relies on each
// action being created with the menu as its parent. A null entry or a missing parent gives an
// empty list, on which the slots return early.
QStringList sourceOf(const QObject *entry)
{
    const QObject *menu = entry ? entry->parent() : nullptr;
    return menu ? menu->property("_source").toStringList() : QStringList();
}

} // namespace

AbstractCopyMoveToHelper::AbstractCopyMoveToHelper(QWidget *parent) : QObject(parent)
{
}

void AbstractCopyMoveToHelper::setFolderChooser(FolderChooser chooser)
{
    gChooser = std::move(chooser);
}

QList<FS::PathInfo> AbstractCopyMoveToHelper::history()
{
    QList<FS::PathInfo> list = FS::PathInfo::restoreList(CoConfig::value(kHistoryKey).toByteArray());
    while (list.size() > kHistorySize)
        list.removeLast();
    return list;
}

void AbstractCopyMoveToHelper::addToHistory(const FS::PathInfo &location)
{
    QList<FS::PathInfo> list = FS::PathInfo::restoreList(CoConfig::value(kHistoryKey).toByteArray());
    // Runs backwards so that a removal does not shift the entries still to be checked. With A, B,
    // C, D stored, choosing C gives C, A, B, D, while a new E gives E, A, B, C and drops D.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i) == location)
            list.removeAt(i);
    }
    list.prepend(location);
    while (list.size() > kHistorySize)
        list.removeLast();
    saveHistory(list);
}

QString AbstractCopyMoveToHelper::shortName(const QString &name)
{
    if (name.size() <= kMaxNameLength)
        return name;
    // The result has 30 + 3 + 30 = 63 characters, so a name of 64 stays whole and one of 65
    // shrinks to 63.
    return name.left(30) + QStringLiteral("...") + name.right(30);
}

void AbstractCopyMoveToHelper::setMenu(const QList<QString> &files, QMenu *menu)
{
    menu->setProperty("_source", QStringList(files));

    const QList<FS::PathInfo> recent = history();
    if (!recent.isEmpty()) {
        menu->addAction(tr("folder/recentfolders") + QLatin1Char(':'))->setEnabled(false);
        for (const FS::PathInfo &location : recent)
            _addFolder(menu, location);
        menu->addSeparator();
    }

    const QList<DirFavManager::Link> favourites = DirFavManager::instance()->list();
    if (!favourites.isEmpty()) {
        menu->addAction(tr("favorites") + QLatin1Char(':'))->setEnabled(false);
        for (const DirFavManager::Link &link : favourites)
            _addFolder(menu, link.path);
    }

    // Without favourites this separator follows another one or comes first; QMenu by default
    // merges neighbouring separators and hides a leading one.
    menu->addSeparator();
    QAction *choose = menu->addAction(tr("folder/choosefolder") + QStringLiteral("..."));
    connect(choose, &QAction::triggered, this, &AbstractCopyMoveToHelper::onOpenTriggered);
}

void AbstractCopyMoveToHelper::_addFolder(QMenu *menu, const FS::PathInfo &location)
{
    // The folder's own name, not the whole path that PathInfo::displayName gives.
    const QList<QString> &names = location.displayNames();
    QString text = shortName(names.isEmpty() ? location.path() : names.last());
    // A single '&' in an action's text marks a shortcut letter, so "R&D" becomes "R&&D" to be
    // shown as written. Doing this after shortName keeps the doubled characters out of the length
    // and stops the cut from splitting a pair.
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    auto *entry = new QAction(QIcon(location.icon()), text, menu);
    entry->setProperty("_pathInfo", QVariant::fromValue(location));
    connect(entry, &QAction::triggered, this, &AbstractCopyMoveToHelper::onTriggered);
    menu->addAction(entry);
}

void AbstractCopyMoveToHelper::onTriggered()
{
    const QStringList files = sourceOf(sender());
    if (files.isEmpty())
        return;
    const FS::PathInfo location = sender()->property("_pathInfo").value<FS::PathInfo>();
    addToHistory(location);
    process(files, location.pathForSave());
}

void AbstractCopyMoveToHelper::onOpenTriggered()
{
    const QStringList files = sourceOf(sender());
    if (files.isEmpty())
        return;
    QString start = CoConfig::stringValue(kLastFolderKey, QString());
    if (start.isEmpty())
        start = CoStandardPaths::pictures();
    const QString folder = chooseFolder(start);
    // Cancelling leaves the remembered folder and the history as they were.
    if (folder.isEmpty())
        return;
    // The folder is registered before process, so the sandbox has been told of it by the time the
    // copier starts.
    CoSandbox::instance()->addDir(folder);
    CoConfig::setValue(kLastFolderKey, folder);
    addToHistory(FS::PathInfo::fromPath(folder));
    process(files, folder);
}

CopyToHelper::CopyToHelper(QWidget *parent) : AbstractCopyMoveToHelper(parent), mCopier(new FileCopier(parent))
{
}

void CopyToHelper::process(const QList<QString> &files, const QString &folder)
{
    mCopier->copyFiles(files, folder);
}

MoveToHelper::MoveToHelper(QWidget *parent) : AbstractCopyMoveToHelper(parent), mCopier(new FileCopier(parent))
{
    // Connected once for the helper's lifetime, not per call, so the results of later process
    // calls arrive here too.
    connect(mCopier, &FileCopier::processed, this, &MoveToHelper::onProcessed);
}

void MoveToHelper::process(const QList<QString> &files, const QString &folder)
{
    mCopier->moveFiles(files, folder);
}

void MoveToHelper::onProcessed(bool success, const QString &srcFilePath, const QString &dstFilePath)
{
    if (success)
        emit fileChanged(srcFilePath, dstFilePath);
}
