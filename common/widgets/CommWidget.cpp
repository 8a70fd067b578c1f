#include "CommWidget.h"

#include "CoWaitingWidget.h"

#include <QCoreApplication>
#include <QMetaObject>

CommWidget::CommWidget(QWidget *parent)
    : QFrame(parent)
{
    setMinimumWidth(600);
    // Locations travel by name between the explorer and the tabs.
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
}

CommWidget::~CommWidget() = default;

void CommWidget::setExplorerWidget(QWidget *explorer)
{
    if (mExplorer)
        disconnect(mExplorer, nullptr, this, nullptr);
    mExplorer = explorer;
    if (!mExplorer)
        return;
    // By signature: the explorer is declared in a library above this one.
    connect(mExplorer, SIGNAL(pathChanged(FS::PathInfo,int)), this, SLOT(onExplorerPathChanged(FS::PathInfo,int)));
    connect(mExplorer, SIGNAL(imageClicked(QString)), this, SLOT(onExplorerImageClicked(QString)));
    connect(mExplorer, SIGNAL(imageDoubleClicked(QString)), this, SLOT(onExplorerImageDoubleClicked(QString)));
    connect(mExplorer, SIGNAL(previewClicked(QString)), this, SLOT(onExplorerPreviewClicked(QString)));
    connect(mExplorer, SIGNAL(previewLoaded(QString)), this, SLOT(onExplorerPreviewLoaded(QString)));
}

void CommWidget::setWaitingWidget(CoWaitingWidget *waiting)
{
    if (mWaiting)
        disconnect(mWaiting, nullptr, this, nullptr);
    mWaiting = waiting;
    if (!mWaiting)
        return;
    connect(mWaiting, &CoWaitingWidget::visibilityChanged, this, &CommWidget::waitingVisibilityChanged);
    connect(mWaiting, &CoWaitingWidget::cancelRequested, this, &CommWidget::waitingCancelRequested);
}

void CommWidget::showWaiting(bool useProgress, int delay)
{
    if (mWaiting)
        mWaiting->showWaiting(useProgress, delay);
}

void CommWidget::hideWaiting()
{
    if (mWaiting)
        mWaiting->hideWaiting();
}

void CommWidget::setWaitingProgress(int progress)
{
    if (mWaiting)
        mWaiting->setProgress(progress);
}

void CommWidget::setWaitingCancelable(bool cancelable)
{
    if (mWaiting)
        mWaiting->setCancelable(cancelable);
}

bool CommWidget::isWaiting() const
{
    return mWaiting && mWaiting->isActive();
}

bool CommWidget::_invokeExplorer(const char *method, QGenericArgument a, QGenericArgument b) const
{
    if (!mExplorer)
        return false;
    return QMetaObject::invokeMethod(mExplorer, method, Qt::DirectConnection, a, b);
}

FS::PathInfo CommWidget::explorerPath() const
{
    FS::PathInfo pathInfo;
    if (mExplorer)
        QMetaObject::invokeMethod(mExplorer, "currentPath", Qt::DirectConnection,
                                  Q_RETURN_ARG(FS::PathInfo, pathInfo));
    return pathInfo;
}

void CommWidget::setExplorerPath(const FS::PathInfo &pathInfo)
{
    _invokeExplorer("setCurrentPath", Q_ARG(FS::PathInfo, pathInfo));
}

void CommWidget::requestExploperChangePath(const FS::PathInfo &pathInfo, int requestId)
{
    _invokeExplorer("requestChangePath", Q_ARG(FS::PathInfo, pathInfo), Q_ARG(int, requestId));
}

QString CommWidget::previewPath() const
{
    QString path;
    if (mExplorer)
        QMetaObject::invokeMethod(mExplorer, "previewPath", Qt::DirectConnection, Q_RETURN_ARG(QString, path));
    return path;
}

void CommWidget::setPreviewPath(const QString &path)
{
    _invokeExplorer("setPreviewPath", Q_ARG(QString, path));
}

void CommWidget::setSelectedImagePath(const QString &path)
{
    _invokeExplorer("setSelectedImagePath", Q_ARG(QString, path));
}

void CommWidget::selectPrevNextImage(const QString &path, int direction)
{
    _invokeExplorer("selectPrevNextImage", Q_ARG(QString, path), Q_ARG(int, direction));
}

void CommWidget::lockExplorerFloating(bool lock)
{
    _invokeExplorer("lockFloating", Q_ARG(bool, lock));
}

void CommWidget::setExplorerVisibilityMode(bool editor)
{
    _invokeExplorer("setVisibilityMode", Q_ARG(bool, editor));
}

void CommWidget::quitApp()
{
    QCoreApplication::quit();
}

void CommWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    visibilityChanged(true);
}

void CommWidget::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    visibilityChanged(false);
}

// The visible tab reacts through its hooks; every tab can follow the explorer
// through onExplorerEvent.
void CommWidget::onExplorerPathChanged(const FS::PathInfo &pathInfo, int requestId)
{
    if (isVisible())
        explorerPathChanged(pathInfo, requestId);
    onExplorerEvent(QStringLiteral("pathChanged"), QVariant::fromValue(pathInfo));
}

void CommWidget::onExplorerImageClicked(const QString &path)
{
    if (isVisible())
        explorerImageClicked(path);
    onExplorerEvent(QStringLiteral("imageClicked"), path);
}

void CommWidget::onExplorerImageDoubleClicked(const QString &path)
{
    if (isVisible())
        explorerImageDoubleClicked(path);
    onExplorerEvent(QStringLiteral("imageDoubleClicked"), path);
}

void CommWidget::onExplorerPreviewClicked(const QString &path)
{
    if (isVisible())
        explorerPreviewClicked(path);
    onExplorerEvent(QStringLiteral("previewClicked"), path);
}

void CommWidget::onExplorerPreviewLoaded(const QString &path)
{
    if (isVisible())
        explorerPreviewLoaded(path);
    onExplorerEvent(QStringLiteral("previewLoaded"), path);
}
