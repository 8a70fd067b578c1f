/*
 * Runs a list of entries through a worker in a second thread, one request at a time, and shows log
 * and progress meanwhile. processFile sends the entry at mCurrent, and onWorkerProcessed records
 * the answer, advances mCurrent and calls processFile again until the list is done. Restoring
 * walks the same entries backwards through restoreFile and onWorkerRestored. mCurrent is thus the
 * boundary between handled and open entries in both directions. setData must come before start,
 * and updateState decides in each phase which buttons work and which log is on show.
 */
#include "BatchProcessor.h"

#include "ActionProperty.h"
#include "BatchWorker.h"
#include "CoSys.h"
#include "FSPathInfo.h"
#include "FilterProcessor.h"
#include "ThumbnailDatabase.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The Close button is enabled only in Idle, Finished and Restored. reject and closeEvent read that
// button, so these states also decide when a visible window may be closed.
enum State { Idle = 0, Running = 1, Stopping = 2, Finished = 3, Restoring = 4, Restored = 5 };

constexpr int kLiveLines = 20;

QTextEdit *makeLogView(QWidget *parent, const QString &name)
{
    auto *view = new QTextEdit(parent);
    view->setObjectName(name);
    view->setReadOnly(true);
    view->setAcceptRichText(false);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setUndoRedoEnabled(false);
    return view;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Keeps the Enter key from pressing one of these buttons by way of the dialog's default button
    // handling.
    button->setAutoDefault(false);
    return button;
}

} // namespace

BatchProcessor::BatchProcessor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("batchProcessor"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    // Closing destroys the object, so it must be created with new and not be used after it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);

    mStack = new QStackedWidget(this);
    mStack->setMinimumSize(550, 50);
    mLiveView = makeLogView(mStack, QStringLiteral("liveView"));
    mLiveView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mFullLog = makeLogView(mStack, QStringLiteral("fullLog"));
    mStack->addWidget(mLiveView);
    mStack->addWidget(mFullLog);

    mProgress = new QProgressBar(this);
    mProgress->setObjectName(QStringLiteral("progressBar"));
    mProgress->setRange(0, 100);
    mProgress->setValue(0);
    mRestoreButton = makeButton(this, QStringLiteral("restoreButton"), tr("batch/restore"));
    mStopButton = makeButton(this, QStringLiteral("stopButton"), tr("cmd/stop"));
    mFinderButton = makeButton(this, QStringLiteral("finderButton"), tr("showinfinder"));
    mCloseButton = makeButton(this, QStringLiteral("closeButton"), tr("close"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mStack, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(mProgress, 1);
    bottom->addStretch(1);
    bottom->addWidget(mRestoreButton);
    bottom->addWidget(mStopButton);
    bottom->addWidget(mFinderButton);
    bottom->addWidget(mCloseButton);
    layout->addLayout(bottom);

    mStopButton->setEnabled(false);
    mRestoreButton->setEnabled(false);
    mFinderButton->hide();
    mCloseButton->setEnabled(true);
    mStack->setCurrentIndex(0);

    mFilterProcessor = new FilterProcessor(this);
    mShowTimer = new QTimer(this);
    mShowTimer->setSingleShot(true);
    mLogTimer = new QTimer(this);
    mLogTimer->setSingleShot(true);

    connect(mStack, &QStackedWidget::currentChanged, this, &BatchProcessor::onStackedWidgetCurrentChanged);
    // All four buttons share one slot, which tells them apart by sender().
    for (QPushButton *button : {mStopButton, mRestoreButton, mFinderButton, mCloseButton})
        connect(button, &QPushButton::clicked, this, &BatchProcessor::onButtonClicked);
    connect(mFilterProcessor, &FilterProcessor::processFinished, this,
            [this](QImage image, ActionProperty action, int filterResult) { onProcessFinished(image, action, filterResult); });
    connect(mShowTimer, &QTimer::timeout, this, &BatchProcessor::onTimeout);
    // The empty QOverload picks the finished signal without arguments, which createThread ties to
    // the end of the thread, not QDialog's finished(int).
    connect(this, QOverload<>::of(&BatchProcessor::finished), this, &BatchProcessor::onFinished);
    connect(mLogTimer, &QTimer::timeout, this, &BatchProcessor::onLogTimeout);
}

BatchProcessor::~BatchProcessor()
{
    // The worker lives in this thread, so the thread has to end before the worker can be deleted
    // below.
    deleteThread();
    // The filter processor goes first: destroying it drops its queued requests and
    // waits for the running one, which may still use the worker's filter objects
    // (a worker that stopped waiting left it behind).
    delete mFilterProcessor;
    mFilterProcessor = nullptr;
    delete mWorker;
}

void BatchProcessor::setData(BatchWorker *worker, const QList<QString> &files, const QList<QVariant> &values,
                             const QVariantMap &parameters, const SaveLocationConfig &locationConfig,
                             const SaveNameConfig &nameConfig, const SaveOptionConfig &optionConfig)
{
    // The processor owns the worker. Passing the same one again keeps it and its thread; another
    // one replaces both, since the thread's connections belong to the old worker.
    if (mWorker != worker) {
        deleteThread();
        delete mWorker;
        mWorker = worker;
    }
    mEntries.clear();
    // Values are matched to files by position, so they are used only when both lists have the same
    // length; otherwise the entries keep an empty value.
    const bool withValues = values.size() == files.size();
    for (int i = 0; i < files.size(); ++i) {
        Entry entry;
        entry.src = files.at(i);
        if (withValues)
            entry.value = values.at(i);
        mEntries.append(entry);
    }
    mParameters = parameters;
    mLocationConfig = locationConfig;
    mNameConfig = nameConfig;
    mOptionConfig = optionConfig;
}

void BatchProcessor::setData(BatchWorker *worker, const QList<QPair<QString, QString>> &files,
                             const QVariantMap &parameters, const SaveOptionConfig &optionConfig)
{
    // The call with empty lists clears the entries and sets default location and name
    // configurations. Here each entry brings its destination along instead.
    setData(worker, {}, {}, parameters, SaveLocationConfig(), SaveNameConfig(), optionConfig);
    for (const auto &pair : files) {
        Entry entry;
        entry.src = pair.first;
        entry.dst = pair.second;
        mEntries.append(entry);
    }
}

bool BatchProcessor::canRestore() const
{
    // Only entries below mCurrent have been handled. Entries already passed on the way back lie
    // above it and no longer count.
    for (int i = 0; i < mCurrent && i < mEntries.size(); ++i) {
        if (mEntries.at(i).restorable)
            return true;
    }
    return false;
}

void BatchProcessor::start()
{
    stopThread();
    if (!mWorker || mEntries.isEmpty()) {
        updateState(Idle);
        return;
    }
    setWindowTitle(mParameters.value(QStringLiteral("title")).toString());
    updateState(Running);
    // A minimum duration delays the window so that a short run can end unseen. Zero afterwards
    // means that the window is no longer held back, and onFinished relies on that.
    if (mMinimumDuration < 1) {
        mMinimumDuration = 0;
        show();
    } else {
        mShowTimer->start(mMinimumDuration);
    }
    createThread();
    // The worker's start slot runs in the new thread before its event loop, so it comes before the
    // first request, which is queued.
    startThread();
    mTotal = mEntries.size();
    mCurrent = 0;
    mSummary = BatchRunSummary();
    mOverwriteMode = QStringLiteral("ask");
    mLastDestination.clear();
    // An empty map makes processFile build it anew from the current parameters; without this a
    // second run would send those of the first.
    mRequest.clear();
    processFile(mOverwriteMode);
}

void BatchProcessor::reject()
{
    // Escape also arrives here, so it cannot dismiss the window while Close is disabled.
    if (!mCloseButton->isEnabled())
        return;
    QDialog::reject();
}

void BatchProcessor::closeEvent(QCloseEvent *event)
{
    // A hidden window may close even while the button is disabled, because onFinished closes a run
    // that was never shown.
    if (isVisible() && !mCloseButton->isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
}

void BatchProcessor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Lines logged while the window was hidden are still pending and go into the document now.
    if (mStack->currentIndex() == 1)
        showFullLog();
}

void BatchProcessor::createThread()
{
    // The connections below are made once per thread. Making them again would deliver each request
    // and each answer twice.
    if (mThread)
        return;
    mThread = new QThread;
    CoSys::initThreadStackSize(mThread);
    mWorker->setFilterProcessor(mFilterProcessor);
    // Qt moves only objects without a parent, so the worker must be created without one.
    mWorker->moveToThread(mThread);
    connect(this, &BatchProcessor::finishRequested, mThread, &QThread::quit);
    connect(mThread, &QThread::started, this, &BatchProcessor::started);
    connect(mThread, &QThread::finished, this, QOverload<>::of(&BatchProcessor::finished));
    connect(mThread, &QThread::started, mWorker, &BatchWorker::start);
    // finished is emitted from the ending thread itself, so the worker's finish still runs there
    // and not in the GUI thread.
    connect(mThread, &QThread::finished, mWorker, &BatchWorker::finish);
    connect(mWorker, &BatchWorker::processed, this, &BatchProcessor::onWorkerProcessed);
    connect(mWorker, &BatchWorker::restored, this, &BatchProcessor::onWorkerRestored);
    connect(mWorker, &BatchWorker::writeFailed, this, &BatchProcessor::writeFailed);
    connect(mWorker, &BatchWorker::readFailed, this,
            [this](const QString &src, const QString &reason) { mSummary.addUnread(src, reason); });
    connect(this, &BatchProcessor::processRequested, mWorker, &BatchWorker::process);
    connect(this, &BatchProcessor::restoreRequested, mWorker, &BatchWorker::restore);
}

void BatchProcessor::startThread()
{
    if (!mThread || mThread->isRunning())
        return;
    // Has to be reset before the first answer arrives, or onWorkerProcessed would not go on to the
    // next entry.
    mStopRequested = false;
    mThread->start(QThread::InheritPriority);
}

void BatchProcessor::stopThread()
{
    if (!mThread || !mThread->isRunning())
        return;
    // Set before events are processed below: an answer that comes in during the wait is still
    // recorded but requests no further file.
    mStopRequested = true;
    if (mWorker)
        mWorker->cancelFilterProcessor();
    emit finishRequested();
    // The worker may be waiting for the GUI thread (a filter result), so events keep
    // flowing while the thread ends.
    while (mThread->isRunning()) {
        // Each round blocks for up to half a second and then handles pending events, so slots of
        // this class can run before stopThread returns.
        if (!mThread->wait(500))
            QCoreApplication::processEvents();
    }
}

void BatchProcessor::deleteThread()
{
    stopThread();
    delete mThread;
    mThread = nullptr;
}

void BatchProcessor::processFile(const QString &overwriteMode)
{
    if (mCurrent >= mTotal) {
        // The thread ends on normal completion too; a later restore starts it again.
        stopThread();
        // A run with damaged or unreadable sources is no plain success: it says how
        // many, where the results went and which sources, and the window stays open
        // on its log, scrolled to these last lines as the finished state shows it.
        const bool problems = mSummary.hasProblems();
        if (problems) {
            mCleanRun = false;
            appendStatusLog(mSummary.countLine());
            appendLog(mSummary.details().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                      + QStringLiteral("<br><br>"));
        }
        updateState(Finished);
        // Also sets mMinimumDuration to 0, the value at which onFinished leaves the window open
        // instead of closing it unseen.
        if (problems)
            showNow();
        return;
    }
    const Entry &entry = mEntries.at(mCurrent);
    // One map for the run, its keys given this entry's values: once the worker has
    // let go of the last request, that changes values in place instead of building
    // the map anew.
    if (mRequest.isEmpty()) {
        mRequest = mParameters;
        // The configurations travel as pointers to this object's members, which the worker's
        // thread may read. They must outlive the request and stay unchanged while it is being
        // handled.
        mRequest.insert(QStringLiteral("locationConfig"), QVariant::fromValue<void *>(&mLocationConfig));
        mRequest.insert(QStringLiteral("nameConfig"), QVariant::fromValue<void *>(&mNameConfig));
        mRequest.insert(QStringLiteral("optionConfig"), QVariant::fromValue<void *>(&mOptionConfig));
    }
    // Usually the mode of the whole run, but an answer for a single file can differ from it.
    mRequest.insert(QStringLiteral("overwriteMode"), overwriteMode);
    mRequest.insert(QStringLiteral("dstpath"), entry.dst);
    mRequest.insert(QStringLiteral("_data"), entry.value);
    // The entry after this one and its value (empty for the last): a worker may begin
    // on it while it finishes this one; it is still asked for it on its own.
    const bool hasNext = mCurrent + 1 < mEntries.size();
    mRequest.insert(QStringLiteral("nextSource"), hasNext ? mEntries.at(mCurrent + 1).src : QString());
    mRequest.insert(QStringLiteral("nextData"), hasNext ? mEntries.at(mCurrent + 1).value : QVariant());
    emit processRequested(entry.src, mRequest);
}

void BatchProcessor::showNow()
{
    mShowTimer->stop();
    mMinimumDuration = 0;
    if (!isVisible())
        show();
}

void BatchProcessor::onTimeout()
{
    mMinimumDuration = 0;
    show();
}

void BatchProcessor::onWorkerProcessed(QString src, QString dst, QString message, int code)
{
    // One integer carries both the outcome and the reason, and the two are judged separately: a
    // file can be written and still be reported as damaged.
    const int result = BatchWorker::resultOf(code);
    const int errorCode = BatchWorker::errorOf(code);
    if (result == BatchWorker::Failed)
        showNow();
    // An existing destination is a question rather than a result. Nothing is logged and mCurrent
    // stays, so the same entry is sent again with the answer.
    if (result == BatchWorker::Failed && errorCode == BatchWorker::DestinationExists) {
        mCleanRun = false;
        if (mStopRequested)
            return;
        askOverwrite(dst);
        return;
    }
    appendLog(message + QStringLiteral("<br><br>"));
    if (errorCode == BatchWorker::DamagedSource)
        mSummary.addDamaged(src);
    if (result == BatchWorker::Written || result == BatchWorker::Overwritten)
        mSummary.addSaved(dst);
    if (mCurrent < mEntries.size()) {
        if (result == BatchWorker::Written || result == BatchWorker::Overwritten) {
            // Keeps the first file written in the run; the Finder button opens its location.
            if (mLastDestination.isEmpty())
                mLastDestination = dst;
            Entry &entry = mEntries[mCurrent];
            // The destination actually written replaces the planned one, because restoreFile later
            // passes it back to the worker.
            entry.dst = dst;
            entry.restorable = true;
            if (mWorker && mWorker->shouldUpdateThumbnail())
                ThumbnailDatabase::instance()->setModified(dst);
            emit success(src, dst);
        } else {
            // Skipped files take this branch as well as failed ones, so a run with a skipped file
            // does not close by itself.
            mCleanRun = false;
            emit error(src, dst);
        }
        ++mCurrent;
        // With 3 entries the bar shows 33, 66 and 100. The qMax keeps the division valid for a
        // total of 0.
        setProgress(mCurrent * 100 / qMax(1, mTotal));
    }
    if (!mStopRequested)
        processFile(mOverwriteMode);
}

void BatchProcessor::askOverwrite(const QString &dst)
{
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("overwriteQuestion"));
    box.setIcon(QMessageBox::Question);
    box.setText(tr("fileop/queryoverwrite").arg(QFileInfo(dst).fileName()));
    auto add = [&box](const char *key) {
        QPushButton *button = box.addButton(tr(key), QMessageBox::ActionRole);
        // The part after the slash becomes the object name: "filecopy/skipall" gives "skipall".
        button->setObjectName(QString::fromLatin1(key).section(QLatin1Char('/'), 1));
        return button;
    };
    QPushButton *overwrite = add(QT_TR_NOOP("filecopy/overwrite"));
    QPushButton *overwriteAll = add(QT_TR_NOOP("filecopy/overwriteall"));
    QPushButton *skip = add(QT_TR_NOOP("filecopy/skip"));
    QPushButton *skipAll = add(QT_TR_NOOP("filecopy/skipall"));
    // Enter therefore leaves existing files alone.
    box.setDefaultButton(skipAll);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    QString mode = QStringLiteral("skip");
    if (clicked == overwrite) {
        mode = QStringLiteral("overwrite");
    } else if (clicked == overwriteAll) {
        // The two answers for all files change the run's mode, which later entries are sent with.
        // The single answers only set the local mode, so the next conflict asks again.
        mOverwriteMode = QStringLiteral("overwrite");
        mode = mOverwriteMode;
    } else if (clicked == skip) {
        mode = QStringLiteral("skip");
    } else {
        // Skip All, and a box that was left some other way.
        mOverwriteMode = QStringLiteral("skip");
        mode = mOverwriteMode;
    }
    processFile(mode);
}

void BatchProcessor::onWorkerRestored(QString src, QString dst, QString message, bool success)
{
    appendLog(message + QStringLiteral("<br><br>"));
    if (success) {
        ++mRestoreSucceeded;
        emit restored(src, dst);
    } else {
        ++mRestoreFailed;
    }
    // Steps back after a failure too, so an entry that cannot be restored is counted once and not
    // tried again. With 4 entries the first step takes the bar from 100 to 75.
    mCurrent = qMax(0, mCurrent - 1);
    setProgress(mCurrent * 100 / qMax(1, mTotal));
    restoreFile();
}

void BatchProcessor::restoreFile()
{
    // Goes from the last entry to the first, undoing the newest change first. If a run renamed b
    // to c and then a to b, b must become a again before c can return to b. Entries without a
    // written result are passed over without asking the worker.
    while (mCurrent > 0) {
        const Entry &entry = mEntries.at(mCurrent - 1);
        if (entry.restorable) {
            emit restoreRequested(entry.src, entry.dst);
            return;
        }
        --mCurrent;
    }
    stopThread();
    updateState(Restored);
    // The message gives failures and attempts: 2 failed and 5 restored read as 2 and 7.
    if (mRestoreFailed == 0)
        appendStatusLog(tr("status/completed"));
    else
        appendStatusLog(tr("batch/restorefailed").arg(mRestoreFailed).arg(mRestoreFailed + mRestoreSucceeded));
}

void BatchProcessor::onButtonClicked()
{
    QObject *button = sender();
    if (button == mStopButton) {
        mCleanRun = false;
        updateState(Stopping);
        // The thread is not stopped at once: the window shows the stopping state first, then
        // onStopStart ends the thread and onStopFinish enables Close. The timers are bound to this
        // object and do not fire once it is gone.
        QTimer::singleShot(mTiming.stopStart, this, &BatchProcessor::onStopStart);
    } else if (button == mRestoreButton) {
        mCleanRun = false;
        stopThread();
        if (!canRestore()) {
            updateState(Idle);
            return;
        }
        updateState(Restoring);
        appendStatusLog(tr("batch/restore"));
        // Restarts the thread that the run used, with its connections intact. mCurrent still
        // stands where the run ended, which is where restoreFile begins.
        startThread();
        mRestoreFailed = 0;
        mRestoreSucceeded = 0;
        restoreFile();
    } else if (button == mFinderButton) {
        CoSys::openFinder(FS::PathInfo::fromPath(mLastDestination));
        reject();
    } else if (button == mCloseButton) {
        stopThread();
        reject();
    }
}

void BatchProcessor::onStopStart()
{
    stopThread();
    QTimer::singleShot(mTiming.stopFinish, this, &BatchProcessor::onStopFinish);
}

void BatchProcessor::onStopFinish()
{
    updateState(Finished);
    appendStatusLog(tr("status/cancelled"));
}

void BatchProcessor::onFinished()
{
    mShowTimer->stop();
    // Still above 0 only if neither the show timer nor showNow has run, so the window was held
    // back to the end. close() then also deletes the object.
    if (mMinimumDuration > 0) {
        close();
        return;
    }
    // A stop, a failed or skipped file, a damaged source or a restore clears mCleanRun and keeps
    // the window open for reading.
    if (mAutoClose && mCleanRun)
        QTimer::singleShot(mTiming.autoClose, this, &QWidget::close);
}

void BatchProcessor::appendLog(const QString &line)
{
    // Makes room before appending, so the queue holds at most 20 lines and the live view stays
    // cheap to rebuild.
    while (mLogQueue.size() >= kLiveLines)
        mLogQueue.removeFirst();
    mLogQueue.append(line);
    // A running timer is left alone: lines arriving within one interval share a single redraw, and
    // steady logging cannot keep postponing it.
    if (!mLogTimer->isActive())
        mLogTimer->start(mTiming.logRefresh);
    // The full log takes its lines in one piece once it is on show: inserting every
    // line into the growing document on its own costs more than a quick operation
    // (a rename) itself, and a run that ends unseen closes without showing them.
    mFullLogPending += line;
    if (mStack->currentIndex() == 1 && isVisible())
        flushFullLog();
}

void BatchProcessor::showFullLog()
{
    // Flushing comes first because the new text changes the scroll bar's maximum.
    flushFullLog();
    QScrollBar *bar = mFullLog->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void BatchProcessor::flushFullLog()
{
    if (mFullLogPending.isEmpty())
        return;
    // textCursor() returns a copy, so inserting at the end leaves the reader's own cursor and
    // selection in place.
    QTextCursor cursor = mFullLog->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(mFullLogPending);
    mFullLogPending.clear();
}

void BatchProcessor::appendStatusLog(const QString &text)
{
    // The text is escaped because both views take HTML; a "<" in it would otherwise be read as
    // markup.
    appendLog(QStringLiteral("<font color=\"blue\">----- %1</font><br><br>").arg(text.toHtmlEscaped()));
}

void BatchProcessor::onLogTimeout()
{
    // Replaces the whole content with the queued lines, which returns the view to the top, so it
    // is scrolled down again. This works although the scroll bar is hidden.
    mLiveView->setHtml(mLogQueue.join(QString()));
    QScrollBar *bar = mLiveView->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void BatchProcessor::onStackedWidgetCurrentChanged(int index)
{
    if (index == 1) {
        if (isVisible())
            showFullLog();
    } else {
        // Going back to the live view, as a restore does, starts it empty. The full log keeps the
        // earlier lines.
        mLogQueue.clear();
        mLiveView->clear();
    }
}

void BatchProcessor::onProcessFinished(const QImage &image, const ActionProperty &, int filterResult)
{
    if (mWorker)
        mWorker->filterProcessorFinished(image, filterResult == 1);
}

void BatchProcessor::setProgress(int value)
{
    mProgress->setValue(value);
}

void BatchProcessor::updateState(int state)
{
    mState = state;
    switch (state) {
    case Idle:
        mStopButton->setEnabled(false);
        mRestoreButton->setEnabled(false);
        mFinderButton->hide();
        mCloseButton->setEnabled(true);
        mStack->setCurrentIndex(0);
        break;
    case Running:
        setProgress(0);
        // The worker says whether its kind of work can be undone at all. The Finished state asks
        // this class's own canRestore, which looks for entries that were really written.
        mRestoreButton->setVisible(mWorker && mWorker->canRestore());
        mStopButton->setEnabled(true);
        mRestoreButton->setEnabled(false);
        mCloseButton->setEnabled(false);
        mStack->setCurrentIndex(0);
        break;
    case Stopping:
        mStopButton->setEnabled(false);
        mRestoreButton->setEnabled(false);
        mCloseButton->setEnabled(false);
        break;
    case Finished:
        mStopButton->setEnabled(false);
        mRestoreButton->setEnabled(canRestore());
        if (mShowInFinderEnabled && !mLastDestination.isEmpty())
            mFinderButton->show();
        mCloseButton->setEnabled(true);
        // In a visible window this switch brings the pending lines into the full log and scrolls
        // to the end. Lines logged afterwards are inserted at once.
        mStack->setCurrentIndex(1);
        break;
    case Restoring:
        mStopButton->setEnabled(false);
        mRestoreButton->setEnabled(false);
        mCloseButton->setEnabled(false);
        // If the full log was on show, this switch empties the live view, so it shows only the
        // restore.
        mStack->setCurrentIndex(0);
        break;
    case Restored:
        setProgress(0);
        mStopButton->setEnabled(false);
        mRestoreButton->setEnabled(false);
        mFinderButton->hide();
        mCloseButton->setEnabled(true);
        mStack->setCurrentIndex(1);
        break;
    default:
        break;
    }
}
