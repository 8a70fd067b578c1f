/*
 * Runs a worker on its own thread under a busy overlay and ignores reject and close requests while
 * the overlay is active. The overlay is thus the only record of a running read: a subclass has to
 * hide it and emit workerFinished() when the result is in.
 */
#include "MetaDataLoadDialog.h"

#include "CoSys.h"
#include "CoWaitingWidget.h"

#include <QCloseEvent>
#include <QThread>

MetaDataLoadDialog::MetaDataLoadDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    mWaiting = new CoWaitingWidget(this);
    mWaiting->setObjectName(QStringLiteral("waiting"));
}

MetaDataLoadDialog::~MetaDataLoadDialog()
{
    // A dialog deleted during a read lets the thread end once the read is over.
    Q_EMIT workerFinished();
}

bool MetaDataLoadDialog::isLoading() const
{
    return mWaiting->isActive();
}

void MetaDataLoadDialog::reject()
{
    if (isLoading())
        return;
    QDialog::reject();
}

// The worker must have no parent, or it cannot change threads. quit() takes effect only once a
// running slot has returned; the finished signal then deletes worker and thread.
void MetaDataLoadDialog::startWorker(QObject *worker)
{
    auto *thread = new QThread;
    CoSys::initThreadStackSize(thread);
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(this, &MetaDataLoadDialog::workerFinished, thread, &QThread::quit);
    thread->start(QThread::InheritPriority);
    mWaiting->showWaiting(true, 500);
}

void MetaDataLoadDialog::closeEvent(QCloseEvent *event)
{
    if (isLoading())
        event->ignore();
    else
        event->accept();
}

void MetaDataLoadDialog::onProgressChanged(int progress)
{
    mWaiting->setProgress(progress);
}
