#pragma once

#include <QDialog>

class CoWaitingWidget;
class QThread;

// The base of the metadata dialogs that read the files first: the worker runs on a
// thread of its own under the busy overlay, and while it runs the dialog cannot be
// left (there is no cancelling a read).
class MetaDataLoadDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MetaDataLoadDialog(QWidget *parent);
    ~MetaDataLoadDialog() override;

    CoWaitingWidget *waitingWidget() const { return mWaiting; }
    bool isLoading() const;

Q_SIGNALS:
    // Quits the worker's thread, which then deletes itself and the worker.
    void workerFinished();

public Q_SLOTS:
    void reject() override;

protected:
    // Moves the worker (already connected) to a new thread and starts it, under the
    // overlay with its progress bar.
    void startWorker(QObject *worker);
    void closeEvent(QCloseEvent *event) override;

protected Q_SLOTS:
    void onProgressChanged(int progress);

private:
    CoWaitingWidget *mWaiting = nullptr;
};
