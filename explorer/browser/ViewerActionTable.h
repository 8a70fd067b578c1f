#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class CoWaitingWidget;
class FileItem;
class QPoint;
class QWidget;
class ViewerActionHandler;

// The table of file commands (reveal, copy, delete, rename, copy or move to, open
// with, rotate, metadata, rating, flags, desktop picture ...) as the explorer sees it.
// The viewer library implements it and sets the one factory at start-up, so that the
// explorer, which may not include the viewer, can still make a table of its own. A
// table is a child of its owner widget and dies with it. GUI thread only.
class ViewerActionTable : public QObject
{
    Q_OBJECT

public:
    // Makes a table without the commands whose codes are excluded; with shortcuts
    // false no key sequence is installed. owner parents the table and its menus.
    using Factory = std::function<ViewerActionTable *(const QList<int> &excludedCodes, bool shortcuts,
                                                      QWidget *owner)>;

    // Replaces the factory (an empty one removes it).
    static void setFactory(Factory factory);
    static bool hasFactory();
    // A new table, or null while no factory is set.
    static ViewerActionTable *create(const QList<int> &excludedCodes, bool shortcuts, QWidget *owner);

    // The view that supplies the files and is asked first for every command. Set it
    // before the first menu is shown.
    virtual void setHandler(ViewerActionHandler *handler) = 0;
    // The busy overlay shown while a batch operation runs; may be null.
    virtual void setWaitingWidget(CoWaitingWidget *widget) = 0;
    // Prepares the entries for a selection of selectedCount files (item: the single
    // selected file, otherwise an empty record; never null) and runs the context menu
    // at the global position; returns once the menu has closed. flagGroups enables
    // the entries that act on all unflagged, picked or rejected files of the list.
    virtual void showContextMenu(const QPoint &globalPos, int selectedCount, const FileItem *item,
                                 bool flagGroups) = 0;

Q_SIGNALS:
    // A file changed, appeared or was deleted (a deletion names the same path twice).
    void fileChanged(QString srcFilePath, QString dstFilePath);
    void fileRenamed(QString srcFilePath, QString dstFilePath);
    // The view should select these files.
    void fileSelectionRequested(QList<QString> pathList);

protected:
    explicit ViewerActionTable(QObject *parent);
};
