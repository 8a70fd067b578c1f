#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

class PrintAction;
class QPrinter;

// Paints the pages of one job on the print thread: opens a painter on the
// printer, asks the action for each page of the range and reports each page. An
// abort request is honoured before a page and after reporting one, so the page
// being painted is finished first. The painter is always ended before the last
// signal, so the printer is free once the dialog learns the job is over.
class PrintWorker : public QObject
{
    Q_OBJECT

public:
    PrintWorker() = default;

    // The printer and the action are borrowed; pages are inclusive, numbered from 1.
    void setPrinter(QPrinter *printer, PrintAction *action, int firstPage, int lastPage);

    void abort();
    bool isAborted() const;

public Q_SLOTS:
    void startPrint();

Q_SIGNALS:
    void pageSuccess(int page, int startPage, int endPage);
    void pageError(int page, QString error);
    void aborted();
    void finished();

private:
    QPrinter *mPrinter = nullptr;
    PrintAction *mAction = nullptr;
    int mFirstPage = 1;
    int mLastPage = 0;
    mutable QMutex mMutex;
    bool mAborted = false;
};
