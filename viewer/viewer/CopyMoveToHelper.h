#pragma once

#include "FSPathInfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class FileCopier;
class QMenu;
class QWidget;

// Fills a copy-to or move-to submenu: the recently chosen target folders (one history
// shared by both kinds, most recent first, at most four), the explorer's favourite
// folders, and an entry that chooses any folder. Choosing one copies or moves the
// menu's files there through the explorer's copier, in the background.
class AbstractCopyMoveToHelper : public QObject
{
    Q_OBJECT

public:
    // The history holds at most this many folders.
    static constexpr int kHistorySize = 4;
    // A folder name longer than this is shown shortened in the middle.
    static constexpr int kMaxNameLength = 64;

    explicit AbstractCopyMoveToHelper(QWidget *parent);

    // Fills an empty menu for the files.
    void setMenu(const QList<QString> &files, QMenu *menu);
    // Puts the folder at the top of the shared history.
    static void addToHistory(const FS::PathInfo &location);
    static QList<FS::PathInfo> history();
    // The menu text of a folder name: whole up to kMaxNameLength characters, else its
    // first and last 30 characters around "...".
    static QString shortName(const QString &name);

    virtual void process(const QList<QString> &files, const QString &folder) = 0;

    // Replaces the folder chooser (given the folder it opens in; an empty result
    // means cancelled); an empty function restores the system's dialog.
    using FolderChooser = std::function<QString(const QString &startFolder)>;
    static void setFolderChooser(FolderChooser chooser);

Q_SIGNALS:
    void fileChanged(QString srcFilePath, QString dstFilePath);

private Q_SLOTS:
    void onTriggered();
    void onOpenTriggered();

private:
    void _addFolder(QMenu *menu, const FS::PathInfo &location);
};

// Copies: no file of the view changes, so nothing is reported.
class CopyToHelper : public AbstractCopyMoveToHelper
{
    Q_OBJECT

public:
    explicit CopyToHelper(QWidget *parent);
    void process(const QList<QString> &files, const QString &folder) override;

private:
    FileCopier *mCopier;
};

// Moves: every file moved is reported with its old and new path.
class MoveToHelper : public AbstractCopyMoveToHelper
{
    Q_OBJECT

public:
    explicit MoveToHelper(QWidget *parent);
    void process(const QList<QString> &files, const QString &folder) override;

private Q_SLOTS:
    void onProcessed(bool success, const QString &srcFilePath, const QString &dstFilePath);

private:
    FileCopier *mCopier;
};
