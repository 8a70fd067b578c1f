/*
 * Shows one copy or move and carries the user's answers back to the thread that does the work. A
 * request sets the title, shows the window and goes to FileCopyThread; the thread's signals then
 * drive labels, bar and buttons. When the thread meets an error it blocks until a button slot
 * calls one of its answer methods or cancels. The set of visible buttons doubles as the dialog's
 * state: reject() lets the window close only while Close is shown.
 */
#include "FileCopyDialog.h"

#include "CoStringUtil.h"
#include "FileCopyThread.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

// The dialog's controls, laid out as the form describes them.
class Ui_FileCopyDialog
{
public:
    QVBoxLayout *verticalLayout;
    QGridLayout *gridLayout;
    QLabel *sourceTitleLabel;
    QLabel *sourceLabel;
    QLabel *destinationTitleLabel;
    QLabel *destinationLabel;
    QProgressBar *sizeProgressBar;
    QLabel *messageLabel;
    QWidget *widget;
    QHBoxLayout *horizontalLayout;
    QPushButton *skipButton;
    QPushButton *skipAllButton;
    QPushButton *overwriteButton;
    QPushButton *overwriteAllButton;
    QPushButton *cancelButton;
    QPushButton *closeButton;

    // Builds the controls from top to bottom. The widgets get the dialog or the button row as
    // parent, so Qt destroys them with the dialog and this class frees none of them.
    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("FileCopyDialog"));
        dialog->resize(815, 172);
        dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        sourceTitleLabel = label(dialog, "sourceTitleLabel", QObject::tr("filecopy/source"));
        gridLayout->addWidget(sourceTitleLabel, 0, 0);
        sourceLabel = label(dialog, "sourceLabel", QString());
        sourceLabel->setWordWrap(true);
        // A stretch of 1 gives the spare width to the column of paths, while the titles beside it
        // stay as narrow as their text.
        QSizePolicy stretch(QSizePolicy::Preferred, QSizePolicy::Preferred);
        stretch.setHorizontalStretch(1);
        sourceLabel->setSizePolicy(stretch);
        gridLayout->addWidget(sourceLabel, 0, 1);
        destinationTitleLabel = label(dialog, "destinationTitleLabel", QObject::tr("filecopy/destination"));
        gridLayout->addWidget(destinationTitleLabel, 1, 0);
        destinationLabel = label(dialog, "destinationLabel", QString());
        destinationLabel->setWordWrap(true);
        gridLayout->addWidget(destinationLabel, 1, 1);
        verticalLayout->addLayout(gridLayout);
        sizeProgressBar = new QProgressBar(dialog);
        sizeProgressBar->setObjectName(QStringLiteral("sizeProgressBar"));
        // The bar counts in percent, not bytes: its values are int, and a request's byte total may
        // not fit one.
        sizeProgressBar->setRange(0, 100);
        sizeProgressBar->setValue(0);
        verticalLayout->addWidget(sizeProgressBar);
        messageLabel = label(dialog, "messageLabel", QString());
        // The end's line may be followed by the files that were left as they were;
        // their names are shown as they are, never as markup.
        messageLabel->setWordWrap(true);
        messageLabel->setTextFormat(Qt::PlainText);
        verticalLayout->addWidget(messageLabel);
        widget = new QWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        // button() appends to this layout, so it must exist before the first button is made. The
        // order of those calls is the order on screen, and the expanding spacer ahead of them
        // pushes the row to the right.
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        skipButton = button(widget, "skipButton", QObject::tr("filecopy/skip"));
        skipAllButton = button(widget, "skipAllButton", QObject::tr("filecopy/skipall"));
        overwriteButton = button(widget, "overwriteButton", QObject::tr("filecopy/overwrite"));
        overwriteAllButton = button(widget, "overwriteAllButton", QObject::tr("filecopy/overwriteall"));
        cancelButton = button(widget, "cancelButton", QObject::tr("cancel"));
        closeButton = button(widget, "closeButton", QObject::tr("close"));
        verticalLayout->addWidget(widget);
    }

private:
    static QLabel *label(QWidget *parent, const char *name, const QString &text)
    {
        auto *label = new QLabel(text, parent);
        label->setObjectName(QLatin1String(name));
        return label;
    }
    QPushButton *button(QWidget *parent, const char *name, const QString &text)
    {
        auto *button = new QPushButton(text, parent);
        button->setObjectName(QLatin1String(name));
        horizontalLayout->addWidget(button);
        return button;
    }
};

FileCopyDialog::FileCopyDialog(QWidget *parent)
    : QDialog(parent)
    , mForm(new Ui_FileCopyDialog)
    , mThread(new FileCopyThread(this))
{
    mForm->setupUi(this);
    // The thread object emits these from its run(), while the dialog lives in the GUI thread, so
    // Qt queues them and the slots run here in the order of emission. The queueing matters for
    // error: it is emitted with the thread's mutex held, and a slot called directly that answered
    // at once would block on that mutex.
    connect(mThread, &FileCopyThread::processStarted, this, &FileCopyDialog::onProcessStarted);
    connect(mThread, &FileCopyThread::processItemStarted, this, &FileCopyDialog::onProcessItemStarted);
    connect(mThread, &FileCopyThread::progress, this, &FileCopyDialog::onProgress);
    connect(mThread, &FileCopyThread::processItemFinished, this, &FileCopyDialog::onProcessItemFinished);
    connect(mThread, &FileCopyThread::error, this, &FileCopyDialog::onError);
    connect(mThread, &FileCopyThread::processFinished, this, &FileCopyDialog::onProcessFinished);
    // Emitted before processFinished, so the flag is already set when onProcessFinished picks its
    // report.
    connect(mThread, &FileCopyThread::canceled, this, [this] { mCanceled = true; });
    connect(mForm->skipButton, &QPushButton::clicked, this, &FileCopyDialog::onSkip);
    connect(mForm->skipAllButton, &QPushButton::clicked, this, &FileCopyDialog::onSkipAll);
    connect(mForm->overwriteButton, &QPushButton::clicked, this, &FileCopyDialog::onOverwrite);
    connect(mForm->overwriteAllButton, &QPushButton::clicked, this, &FileCopyDialog::onOverwriteAll);
    connect(mForm->cancelButton, &QPushButton::clicked, this, &FileCopyDialog::onCancelButtonClicked);
    connect(mForm->closeButton, &QPushButton::clicked, this, &FileCopyDialog::onCloseButtonClicked);
    _showIdleButtons();
}

FileCopyDialog::~FileCopyDialog()
{
    // The thread first: its destructor stops the copy before the form goes.
    delete mThread;
    // The thread is also a child of the dialog, but Qt would delete it only in the base
    // destructors, after the form is gone. Deleting it here waits for run() to return, so closing
    // can block until the current copy step notices the cancel.
    mThread = nullptr;
    // Frees only the holder of the pointers; the widgets themselves go with the dialog.
    delete mForm;
}

QString FileCopyDialog::errorMessageKey(int code)
{
    switch (code) {
    case FileCopyThread::NoSource:
        return QStringLiteral("error/nosource");
    case FileCopyThread::DestinationExists:
        return QStringLiteral("error/destinationexists");
    case FileCopyThread::SameFile:
        return QStringLiteral("error/samefile");
    case FileCopyThread::NoDestinationPath:
        return QStringLiteral("error/nodestinationpath");
    case FileCopyThread::InvalidDestinationPath:
        return QStringLiteral("error/invaliddestinationpath");
    case FileCopyThread::OpenSource:
        return QStringLiteral("error/opensource");
    case FileCopyThread::OpenDestination:
        return QStringLiteral("error/opendestination");
    case FileCopyThread::ReadSource:
        return QStringLiteral("error/readsource");
    case FileCopyThread::WriteDestination:
        return QStringLiteral("error/writedestination");
    case FileCopyThread::RemoveSource:
        return QStringLiteral("error/removesource");
    case FileCopyThread::Canceled:
        return QStringLiteral("status/cancelled");
    default:
        return QStringLiteral("error/unknown");
    }
}

void FileCopyDialog::copyFiles(const QList<QString> &srcFilePaths, const QString &dstPath)
{
    _start(false);
    mThread->copyFiles(srcFilePaths, dstPath);
}

void FileCopyDialog::moveFiles(const QList<QString> &srcFilePaths, const QString &dstPath)
{
    _start(true);
    mThread->moveFiles(srcFilePaths, dstPath);
}

// Runs before the request is queued. Close stays available until the thread reports the start and
// onProcessStarted switches to the busy buttons.
void FileCopyDialog::_start(bool isMove)
{
    _showIdleButtons();
    // The request's own title at once, rather than the form's until it starts.
    setWindowTitle(isMove ? tr("filecopy/move") : tr("filecopy/copy"));
    show();
}

void FileCopyDialog::accept()
{
    // Return never closes the dialog.
}

// Escape, the window's close button, the auto-close timer and the Close button all end up here.
// isVisibleTo asks whether the button is shown within the dialog, so the answer holds even while
// the dialog itself is hidden.
void FileCopyDialog::reject()
{
    if (mForm->closeButton->isVisibleTo(this))
        QDialog::reject();
}

// ---------------------------------------------------------------- button sets

void FileCopyDialog::_showIdleButtons()
{
    mForm->skipButton->hide();
    mForm->skipAllButton->hide();
    mForm->overwriteButton->hide();
    mForm->overwriteAllButton->hide();
    mForm->cancelButton->hide();
    // Showing this button is what permits reject() to close the dialog.
    mForm->closeButton->show();
    mForm->closeButton->setDefault(true);
    mForm->closeButton->setFocus();
}

// Also wipes the message, so a text meant to stay must be set after this call. Hiding the answer
// buttons keeps a question from being answered twice, and hiding Close makes reject() refuse.
void FileCopyDialog::_showBusyButtons()
{
    mForm->messageLabel->clear();
    mForm->skipButton->hide();
    mForm->skipAllButton->hide();
    mForm->overwriteButton->hide();
    mForm->overwriteAllButton->hide();
    mForm->closeButton->hide();
    mForm->cancelButton->show();
    mForm->cancelButton->setDefault(true);
    mForm->cancelButton->setFocus();
}

// Maps mLastAnswer to its button: 0 skip, 1 skip all, 2 overwrite, 3 overwrite all. The numbers
// must match those the answer slots store.
QPushButton *FileCopyDialog::_answerButton(int answer) const
{
    switch (answer) {
    case 1:
        return mForm->skipAllButton;
    case 2:
        return mForm->overwriteButton;
    case 3:
        return mForm->overwriteAllButton;
    default:
        return mForm->skipButton;
    }
}

// ---------------------------------------------------------------- progress

int FileCopyDialog::_percent(qint64 bytes) const
{
    if (mTotalBytes <= 0)
        return 0;
    // With 2000 bytes in total, 500 done and 250 of the current file copied, this gives 750 * 100
    // / 2000 = 37. The bound keeps the bar at 100 if a file grew after its size was taken.
    return int(qBound<qint64>(0, (mDoneBytes + bytes) * 100 / mTotalBytes, 100));
}

void FileCopyDialog::_updateProgressText()
{
    // QProgressBar replaces %p itself, while arg() fills only the second literal: 3 of 12 files at
    // 37 percent reads "37% (3/12)".
    mForm->sizeProgressBar->setFormat(QStringLiteral("%p%") +
                                      QStringLiteral(" (%1/%2)").arg(mDoneCount).arg(mTotalCount));
}

void FileCopyDialog::onProcessStarted(bool isMove, int totalCount, qlonglong totalBytes)
{
    mIsMove = isMove;
    mTotalCount = totalCount;
    mTotalBytes = totalBytes;
    mDoneBytes = 0;
    mDoneCount = 0;
    mCurrentItemSize = 0;
    mCanceled = false;
    mReasons.clear();
    setWindowTitle(isMove ? tr("filecopy/move") : tr("filecopy/copy"));
    _showBusyButtons();
    mForm->sourceLabel->clear();
    mForm->destinationLabel->clear();
    _updateProgressText();
    mForm->sizeProgressBar->setValue(_percent(0));
    emit processStarted();
}

void FileCopyDialog::onProcessItemStarted(const QString &, const QString &srcFileName, qlonglong srcFileSize,
                                          const QString &dstPath)
{
    // Kept for onProcessItemFinished, which adds it to the finished bytes.
    mCurrentItemSize = srcFileSize;
    mForm->sourceLabel->setText(srcFileName);
    mForm->destinationLabel->setText(dstPath);
}

void FileCopyDialog::onProgress(qlonglong bytes, int)
{
    mForm->sizeProgressBar->setValue(_percent(bytes));
}

void FileCopyDialog::onProcessItemFinished(bool success, const QString &srcFilePath, const QString &dstFilePath,
                                           qlonglong, int, const QString &reason)
{
    // Only files skipped with a stated reason are listed; a plain name conflict the user skipped
    // brings an empty reason and adds no line.
    if (!success && !reason.isEmpty())
        mReasons << reason;
    ++mDoneCount;
    // Adds the announced size, not the bytes copied. A skipped file or a move done by rename
    // copies nothing, yet its share of the total must be passed for the bar to reach the end.
    mDoneBytes += mCurrentItemSize;
    _updateProgressText();
    mForm->sizeProgressBar->setValue(_percent(0));
    emit processed(success, srcFilePath, dstFilePath);
}

// The thread waits inside its question while this is shown. Cancel stays beside the answers, and
// with Close hidden the dialog cannot be closed past the question.
void FileCopyDialog::onError(int error, const QString &reason)
{
    // Never cleared, so after one question this dialog no longer closes by itself.
    mErrorShown = true;
    // The file layer's own words where it told why, else the code's.
    mForm->messageLabel->setText(reason.isEmpty() ? tr(errorMessageKey(error).toLatin1().constData()) : reason);
    mForm->closeButton->hide();
    mForm->skipButton->show();
    mForm->skipAllButton->show();
    const bool conflict = error == FileCopyThread::DestinationExists;
    // Overwriting settles only a name conflict; for other errors the thread treats such an answer
    // as a skip.
    mForm->overwriteButton->setVisible(conflict);
    mForm->overwriteAllButton->setVisible(conflict);
    mForm->cancelButton->show();
    // Offers the previous answer as the default. If that was an overwrite and this error is no
    // conflict, its button is hidden and skip takes its place.
    QPushButton *preferred = _answerButton(mLastAnswer);
    if (!preferred->isVisibleTo(this))
        preferred = mForm->skipButton;
    preferred->setDefault(true);
    preferred->setFocus();
}

void FileCopyDialog::onProcessFinished(int successCount, qlonglong successBytes, int skippedCount,
                                       qlonglong skippedBytes)
{
    _showIdleButtons();
    if (mCanceled) {
        // What was done before the cancel, in the line and the bar; the cancelled
        // file and those after it were not.
        mDoneCount = successCount + skippedCount;
        mDoneBytes = successBytes + skippedBytes;
        const int left = mTotalCount - mDoneCount;
        if (mDoneCount == 0)
            _showResult(tr(mIsMove ? "filecopy/movecancellednone" : "filecopy/copycancellednone"));
        else
            _showResult(tr(mIsMove ? "filecopy/movecancelled" : "filecopy/copycancelled")
                            .arg(successCount)
                            .arg(CoStringUtil::sizeToString(successBytes))
                            .arg(skippedCount)
                            .arg(CoStringUtil::sizeToString(skippedBytes))
                            .arg(left));
        _updateProgressText();
        mForm->sizeProgressBar->setValue(_percent(0));
        emit processFinished();
        // The report stays until the user has read it and closes.
        return;
    }
    _showResult(tr(mIsMove ? "filecopy/moveresult" : "filecopy/copyresult")
                    .arg(successCount)
                    .arg(CoStringUtil::sizeToString(successBytes))
                    .arg(skippedCount)
                    .arg(CoStringUtil::sizeToString(skippedBytes)));
    _updateProgressText();
    // Set outright because _percent gives 0 for a request without bytes, such as one of empty
    // files only.
    mForm->sizeProgressBar->setValue(100);
    emit processFinished();
    // Files left as they were for a reason stay named until the user closes.
    if (!mErrorShown && mReasons.isEmpty())
        QTimer::singleShot(AutoCloseDelayMs, this, &FileCopyDialog::reject);
}

void FileCopyDialog::_showResult(const QString &line)
{
    QStringList lines{line};
    // With 7 reasons and a limit of 5, the label shows the result, five reasons and a line saying
    // 2 more.
    lines << mReasons.mid(0, MaxReasonLines);
    if (mReasons.size() > MaxReasonLines)
        lines << tr("msg/leftoutmore").arg(mReasons.size() - MaxReasonLines);
    mForm->messageLabel->setText(lines.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------- answers

void FileCopyDialog::onSkip()
{
    mLastAnswer = 0;
    _showBusyButtons();
    mThread->skip();
}

void FileCopyDialog::onSkipAll()
{
    // The thread applies this to the error code just asked about and only for the current request;
    // a different error is asked again.
    mLastAnswer = 1;
    _showBusyButtons();
    mThread->skipAll();
}

void FileCopyDialog::onOverwrite()
{
    mLastAnswer = 2;
    _showBusyButtons();
    mThread->overwrite();
}

void FileCopyDialog::onOverwriteAll()
{
    // Holds for later name conflicts of the same request; the thread resets it when the next one
    // begins.
    mLastAnswer = 3;
    _showBusyButtons();
    mThread->overwriteAll();
}

// Leaves the dialog open: the thread stops at its next check, or wakes from a pending question,
// and its closing signals bring the report and Close.
void FileCopyDialog::onCancelButtonClicked()
{
    _showBusyButtons();
    mThread->cancel();
}

void FileCopyDialog::onCloseButtonClicked()
{
    // Drops a request that is queued but not yet begun, which is possible because Close is visible
    // until the start is reported.
    mThread->cancel();
    reject();
}
