#pragma once

#include "FSPathInfo.h"

#include <QString>
#include <QWidget>

class CoWaitingWidget;
class PathHistory;

// The shared file explorer as the main window, its main panel and the module tabs
// reach it. The explorer lives in a library above this one and implements it; the
// shell and every tab talk to it through these operations and signals, so that a
// misnamed call fails to compile.
class CommExplorerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CommExplorerWidget(QWidget *parent = nullptr);
    ~CommExplorerWidget() override;

    // The current folder.
    virtual FS::PathInfo currentPath() const = 0;
    // Goes to the folder; nothing happens when it is the current one.
    virtual void setCurrentPath(const FS::PathInfo &pathInfo) = 0;
    // Goes to the folder and tags the change with requestId, which comes back in
    // exactly one pathChanged, also when the folder is already current.
    virtual void requestChangePath(const FS::PathInfo &pathInfo, int requestId) = 0;
    // The file of the preview pane; an empty path clears it.
    virtual QString previewPath() const = 0;
    virtual void setPreviewPath(const QString &path) = 0;
    // Selects the file in the thumbnail list and scrolls to it; an unknown path is
    // ignored.
    virtual void setSelectedImagePath(const QString &path) = 0;
    // Reports the file after (direction > 0) or before the path as clicked.
    virtual void selectPrevNextImage(const QString &path, int direction) = 0;
    // Ask the window to keep a floating explorer shown, or to switch between the
    // visibility states of normal work and of editing.
    virtual void lockFloating(bool lock) = 0;
    virtual void setVisibilityMode(bool editor) = 0;
    // The back and forward history of folders; owned by the explorer.
    virtual PathHistory *pathHistory() const = 0;

    // The window's shared busy overlay, for the explorer's file operations.
    virtual void setWaitingWidget(CoWaitingWidget *widget) = 0;
    // Stores the explorer's own settings; the window calls it when quitting.
    virtual void saveConfig() = 0;
    // The layout to use once the panel is on screen: 0 without the explorer's own
    // thumbnail list (the viewer), 1 with it (every other tab).
    virtual void setPendingViewMode(int mode) = 0;
    virtual void commitPendingViewMode() = 0;

public Q_SLOTS:
    // Thumbnail work stops (the folder's scan ends) and goes on again.
    virtual void pauseThumbnail() = 0;
    virtual void resumeThumbnail() = 0;
    // Called just before and just after the panel moves between its docked and
    // floating holders.
    virtual void panelChangeStarted() = 0;
    virtual void panelChangeFinished() = 0;

Q_SIGNALS:
    void pathChanged(FS::PathInfo pathInfo, int requestId);
    void imageClicked(QString path);
    void imageDoubleClicked(QString path);
    void previewClicked(QString path);
    void previewLoaded(QString path);
    void lockFloatingRequested(bool lock);
    void setVisibilityModeRequested(bool editor);
};
