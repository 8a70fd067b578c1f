#pragma once

#include "FSPathInfo.h"

#include <QFrame>
#include <QString>
#include <QVariant>

#include <functional>

class CoWaitingWidget;
class CommExplorerWidget;
class PathHistory;
class QMimeData;

// The base of every module tab (viewer, editor, cutout, batch, collage, combine,
// animated GIF, print). The main window creates a tab on first use, hands it the
// shared explorer, busy overlay and content area, and talks to it through the
// virtual operations below. The explorer is reached through its interface in this
// library, CommExplorerWidget.
class CommWidget : public QFrame
{
    Q_OBJECT

public:
    explicit CommWidget(QWidget *parent = nullptr);
    ~CommWidget() override;

    // The shared explorer; null in the editor-only window. Connections from a
    // previous explorer to this tab are dropped first.
    void setExplorerWidget(CommExplorerWidget *explorer);
    CommExplorerWidget *explorerWidget() const { return mExplorer; }

    // The window's shared busy overlay; connections from a previous one are dropped.
    void setWaitingWidget(CoWaitingWidget *waiting);
    CoWaitingWidget *waitingWidget() const { return mWaiting; }
    // Busy overlay access; each does nothing (or answers false) without an overlay.
    void showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void setWaitingProgress(int progress);
    void setWaitingCancelable(bool cancelable);
    bool isWaiting() const;
    // Runs action at once, or once work under the overlay has ended
    // (CoWaitingWidget::runWhenIdle, with this tab as owner); at once without an
    // overlay.
    void runWhenIdle(const std::function<void()> &action);
    // The action waiting for the overlay for this tab, if any, dropped.
    void dropWhenIdle();

    // The content area below the tab row; views that cover all of it are hosted there.
    void setMainContentWidget(QWidget *widget) { mMainContent = widget; }
    QWidget *mainContentWidget() const { return mMainContent; }

    // Explorer access; each does nothing (or returns an empty value) without an explorer.
    FS::PathInfo explorerPath() const;
    void setExplorerPath(const FS::PathInfo &pathInfo);
    // The request id comes back with the explorer's pathChanged.
    void requestExploperChangePath(const FS::PathInfo &pathInfo, int requestId);
    QString previewPath() const;
    void setPreviewPath(const QString &path);
    void setSelectedImagePath(const QString &path);
    void selectPrevNextImage(const QString &path, int direction);
    void lockExplorerFloating(bool lock);
    void setExplorerVisibilityMode(bool editor);
    PathHistory *explorerPathHistory() const;

    virtual void saveConfig() {}

    static void quitApp();

Q_SIGNALS:
    void restartRequested(bool restartProcess);
    void tabRequested(const QString &tab, const QMimeData &mimeData, const QString &mode);
    void fileOpenSettled();

public Q_SLOTS:
    virtual void created() {}
    virtual void explorerPathChanged(const FS::PathInfo &pathInfo, int requestId) {}
    virtual void explorerImageClicked(const QString &path) {}
    virtual void explorerImageDoubleClicked(const QString &path) {}
    virtual void explorerPreviewClicked(const QString &path) {}
    virtual void explorerPreviewLoaded(const QString &path) {}
    // Data handed to the tab: files opened from outside ("open"), a request of
    // another tab, or a drop on the tab's button (empty mode).
    virtual void processMimeData(const QMimeData &mimeData, const QString &mode = QString()) = 0;
    virtual void visibilityChanged(bool visible) {}
    virtual void windowMinimized() {}
    // The shared overlay appeared or went, or its cancel button was pressed; every
    // created tab hears it, whichever started the work.
    virtual void waitingVisibilityChanged(bool visible) {}
    virtual void waitingCancelRequested() {}
    // Asked before quitting or rebuilding the window; widget is the parent for any
    // question. False stops the quit for every tab.
    virtual bool confirmQuit(QWidget *widget) { return true; }
    virtual void pauseThumbnail() {}
    virtual void resumeThumbnail() {}
    // A file the desktop asked the program to open, routed to the viewer tab: it
    // goes to the file's folder and makes the file current there (loupeView picks
    // the view it opens in). A request soon after another is taken for a repeat of
    // the same start's event and dropped, unless separate says it is an open of its
    // own (one of the files that waited behind a question). Other tabs ignore it.
    virtual void openFile(const QString &filePath, bool loupeView, bool separate = false) {}
    // Whether a file given to openFile is still on its way to the screen;
    // fileOpenSettled() follows once it is shown or given up.
    virtual bool isOpeningFile() const { return false; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Every explorer event, whether or not the tab is visible.
    virtual void onExplorerEvent(const QString &name, const QVariant &value) {}

private Q_SLOTS:
    void onExplorerPathChanged(const FS::PathInfo &pathInfo, int requestId);
    void onExplorerImageClicked(const QString &path);
    void onExplorerImageDoubleClicked(const QString &path);
    void onExplorerPreviewClicked(const QString &path);
    void onExplorerPreviewLoaded(const QString &path);

private:
    QWidget *mMainContent = nullptr;
    CoWaitingWidget *mWaiting = nullptr;
    CommExplorerWidget *mExplorer = nullptr;
};
