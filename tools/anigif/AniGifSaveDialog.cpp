/*
 * Renders the frames into a temporary GIF on a worker thread, shows the result in a small web
 * page, and copies it with the chosen loop count to where the user wants it. exec() collects the
 * frames, starts the worker and enters the modal loop, in which progress, success or error arrive
 * as signals. The dialog is disabled while the render runs, and reject() and closeEvent() refuse
 * to close it in that state. Success and error both enable it again and emit workFinished, which
 * ends the thread.
 */
#include "AniGifSaveDialog.h"

#include "AniGifListModel.h"
#include "AniGifSaver.h"
#include "CoConfig.h"
#include "CoResource.h"
#include "CoStandardPaths.h"
#include "CoStringUtil.h"
#include "CoSys.h"
#include "CoWebView.h"
#include "IMGImage.h"
#include "SaveUtils.h"
#include "ShowInFinderDialog.h"
#include "TextTemplate.h"
#include "WheelEventEater.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kSavePathKey[] = "AniGif/SavePath";

void showFailedToSave(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), QObject::tr("msg/failedtosave"), QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

AniGifSaveDialog::AniGifSaveDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("save/title"));
    auto *layout = new QVBoxLayout(this);

    mPageArea = new QWidget(this);
    mPageArea->setObjectName(QStringLiteral("pageArea"));
    mPageArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *pageLayout = new QVBoxLayout(mPageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mPageArea, 1);

    auto *info = new QHBoxLayout;
    mSizeLabel = new QLabel(this);
    mFrameCountLabel = new QLabel(this);
    mByteSizeLabel = new QLabel(this);
    info->addWidget(mSizeLabel);
    info->addStretch(1);
    info->addWidget(mFrameCountLabel);
    info->addStretch(1);
    info->addWidget(mByteSizeLabel);
    layout->addLayout(info);

    mProgressBar = new QProgressBar(this);
    mProgressBar->setRange(0, 100);
    mProgressBar->setValue(0);
    layout->addWidget(mProgressBar);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("anigif/looping") + QLatin1Char(':'), this));
    mLoopBox = new QComboBox(this);
    mLoopBox->setObjectName(QStringLiteral("loopBox"));
    // Each entry carries its loop count as data, which onButtonClicked() hands to the copy; 0
    // stands for looping forever.
    mLoopBox->addItem(tr("anigif/loopingforever"), 0);
    mLoopBox->addItem(tr("anigif/loopingonce"), 1);
    for (int count = 2; count <= 5; ++count)
        mLoopBox->addItem(tr("anigif/loopingtimes").arg(count), count);
    mLoopBox->setCurrentIndex(0);
    WheelEventEater::instance()->addComboBox(mLoopBox);
    bottom->addWidget(mLoopBox);
    bottom->addStretch(1);
    mSaveButton = new QPushButton(tr("save"), this);
    mSaveButton->setObjectName(QStringLiteral("saveButton"));
    mSaveButton->setDefault(true);
    connect(mSaveButton, &QPushButton::clicked, this, &AniGifSaveDialog::onButtonClicked);
    bottom->addWidget(mSaveButton);
    layout->addLayout(bottom);
}

QMap<QString, QVariant> AniGifSaveDialog::pageValues(const QSize &size, const QString &gifPath)
{
    QMap<QString, QVariant> values;
    values.insert(QStringLiteral("width"), size.width());
    values.insert(QStringLiteral("height"), size.height());
    // The template puts text in as it stands: the folder's name must not be able
    // to end the attribute or open a tag.
    values.insert(QStringLiteral("url"),
                  QUrl::fromLocalFile(gifPath).toString(QUrl::FullyEncoded).toHtmlEscaped());
    return values;
}

int AniGifSaveDialog::exec(AniGifListModel *model, const QSize &size, const QVariantMap &textInfo)
{
    mGifSize = size;
    // The frames are collected here on the GUI thread, and the worker is handed this collection
    // instead of the model.
    const AniGifSaveFrames frames = AniGifSaveFrames::fromModel(model);
    mTotalFrames = frames.outputFrames();

    // The two files exist together or not at all: when either fails to open, both are dropped and
    // the next exec() tries again. open() is also what settles the unique name that fileName()
    // returns later.
    if (!mHtmlFile) {
        mHtmlFile = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/Lumivandra-XXXXXX.html"), this);
        mGifFile = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/Lumivandra-XXXXXX.gif"), this);
        if (!mHtmlFile->open() || !mGifFile->open()) {
            delete mHtmlFile;
            delete mGifFile;
            mHtmlFile = nullptr;
            mGifFile = nullptr;
            showFailedToSave(this);
            return 0;
        }
    }

    mSizeLabel->clear();
    mFrameCountLabel->clear();
    mByteSizeLabel->clear();
    mProgressBar->setValue(0);
    mProgressBar->show();
    // Holds until onSaveSuccess() or onSaveError(); it blocks the save button and, through
    // isEnabled(), closing the dialog.
    setEnabled(false);

    auto *worker = new AniGifSaveWorker;
    auto *thread = new QThread;
    CoSys::initThreadStackSize(thread);
    // The worker has no parent, as moveToThread() requires. From here on its slots run in the new
    // thread, and the thread's finished signal disposes of both objects.
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(worker, &AniGifSaveWorker::progressChanged, this, &AniGifSaveDialog::onProgressChanged);
    connect(worker, &AniGifSaveWorker::success, this, &AniGifSaveDialog::onSaveSuccess);
    connect(worker, &AniGifSaveWorker::error, this, &AniGifSaveDialog::onSaveError);
    connect(this, &AniGifSaveDialog::saveRequested, worker, &AniGifSaveWorker::process);
    // process() has to return before the thread can act on quit(), so the thread ends after the
    // render and not in the middle of it.
    connect(this, &AniGifSaveDialog::workFinished, thread, &QThread::quit);
    thread->start(QThread::InheritPriority);

    // The temporary GIF always loops forever; the loop chosen is set when copying.
    emit saveRequested(frames, mGifFile->fileName(), size, 0, textInfo);
    // One request per render: the next exec starts a worker of its own.
    disconnect(this, &AniGifSaveDialog::saveRequested, worker, &AniGifSaveWorker::process);
    // The worker's signals are queued to this thread and delivered by the loop started here, so
    // even a render that ends at once reports to a running dialog.
    return QDialog::exec();
}

void AniGifSaveDialog::showEvent(QShowEvent *event)
{
    // exec() stores the GIF's size before the dialog is shown, so the fit works with the size of
    // the current render.
    QDialog::showEvent(event);
    _fitToScreen();
}

// Room for the GIF at its full size, scaled into the screen's available area
// (aspect kept) when larger, centred where the dialog was and kept on screen.
void AniGifSaveDialog::_fitToScreen()
{
    // A default QSize is -1 x -1: no size has been set yet.
    if (mGifSize.width() < 0 || mGifSize.height() < 0)
        return;
    // The dialog's size less the page area's is what the other widgets and margins take. A dialog
    // 400 wide with a page area of 380 and a GIF of 800 gives 800 + 20 + 16 = 836.
    QSize wanted(mGifSize.width() + width() - mPageArea->width() + 16,
                 mGifSize.height() + height() - mPageArea->height());
    // The screen of the window the dialog belongs to, where it opens.
    QScreen *target = parentWidget() ? parentWidget()->window()->screen() : screen();
    if (!target)
        return;
    const QRect available = target->availableGeometry();
    const QRect frame = frameGeometry();
    // The title bar and borders: resize() takes the size without them, while move() places the
    // outer frame, so they count in the room and in the position.
    const QSize extra = frame.size() - size();
    const QSize room = available.size() - extra;
    if (wanted.width() > room.width() || wanted.height() > room.height())
        wanted = wanted.scaled(room, Qt::KeepAspectRatio);
    const QPoint centre = frame.center();
    resize(wanted);
    int x = centre.x() - (wanted.width() + extra.width()) / 2;
    int y = centre.y() - (wanted.height() + extra.height()) / 2;
    // right() is the last pixel inside, hence the + 1. On a screen 1920 wide starting at 0, a
    // dialog of 800 with 16 of frame goes no further right than 1104. The left and top limits are
    // applied last, so they win when the dialog does not fit.
    x = qMax(qMin(x, available.right() + 1 - wanted.width() - extra.width()), available.left());
    y = qMax(qMin(y, available.bottom() + 1 - wanted.height() - extra.height()), available.top());
    move(x, y);
}

void AniGifSaveDialog::onProgressChanged(int value, int frames, qlonglong bytes)
{
    // A value above 100 leaves the bar alone, but the frame count and size are still brought up to
    // date.
    if (value <= 100)
        mProgressBar->setValue(value);
    updateInfo(frames, bytes);
}

void AniGifSaveDialog::updateInfo(int frames, qint64 bytes)
{
    mSizeLabel->setText(QStringLiteral("%1 x %2").arg(mGifSize.width()).arg(mGifSize.height()));
    // A negative count stands for a finished file: "120" then, against "30/120" while the render
    // runs.
    const QString count = frames < 0 ? QStringLiteral("%1").arg(mTotalFrames)
                                     : QStringLiteral("%1/%2").arg(frames).arg(mTotalFrames);
    mFrameCountLabel->setText(tr("anigif/framecount") + QStringLiteral(": ") + count);
    mByteSizeLabel->setText(CoStringUtil::sizeToString(bytes));
}

void AniGifSaveDialog::onSaveSuccess(QString filePath)
{
    mProgressBar->hide();
    setEnabled(true);
    emit workFinished();

    mPageText = TextTemplate::loadFile(CoResource::path(QStringLiteral(":/res/html/anigif/preview.html")),
                                       pageValues(mGifSize, filePath));
    mHtmlFile->resize(0);
    mHtmlFile->seek(0);
    mHtmlFile->write(mPageText.toUtf8());
    mHtmlFile->close();
    // The view is made when the first render succeeds and kept; later pages load into the same
    // one.
    if (!mWebView) {
        mWebView = new CoWebView(mPageArea);
        mWebView->setObjectName(QStringLiteral("pageView"));
        mPageArea->layout()->addWidget(mWebView);
        connect(mWebView, &CoWebView::loadFinished, this, [this] { mPageLoaded = true; });
    }
    // Cleared before the load starts, so the flag speaks of this page and not of an earlier one.
    mPageLoaded = false;
    mWebView->load(QUrl::fromLocalFile(mHtmlFile->fileName()));
    updateInfo(-1, QFileInfo(filePath).size());
}

void AniGifSaveDialog::onSaveError(QString error)
{
    Q_UNUSED(error)
    mProgressBar->hide();
    // Enabling has to come before reject(), which does nothing on a disabled dialog; exec() would
    // otherwise go on waiting.
    setEnabled(true);
    emit workFinished();
    showFailedToSave(this);
    reject();
}

void AniGifSaveDialog::onButtonClicked()
{
    // mGifFile is null when the temporary files could not be opened, and then there is nothing to
    // copy.
    if (sender() != mSaveButton || !mGifFile)
        return;
    SaveUtils::SaveDialogRequest request;
    request.parent = this;
    request.caption = tr("save");
    request.path = CoConfig::stringValue(QLatin1String(kSavePathKey), CoStandardPaths::pictures()) +
                   QStringLiteral("/anigif.gif");
    request.filter = IMG::Image::fileDialogFilter(QStringLiteral("gif"));
    request.selectedFilter = request.filter;
    request.defaultSuffix = IMG::Image::extensionFromFormat(QStringLiteral("gif"));
    const QString path = SaveUtils::getSaveFileName(request);
    // An empty path means the file dialog was cancelled; this dialog stays open.
    if (path.isEmpty())
        return;
    // The folder is stored before the copy, so it is remembered even when the copy fails.
    CoConfig::setValue(QLatin1String(kSavePathKey), QFileInfo(path).absolutePath());

    const int loopCount = mLoopBox->currentData(Qt::UserRole).toInt();
    // After a failed copy the dialog stays open, and another place can be tried without rendering
    // again.
    if (!AniGifSaver::copyGif(mGifFile->fileName(), path, loopCount)) {
        showFailedToSave(this);
        return;
    }
    // accept() hides the dialog, but exec() returns only after this slot has ended, so the notice
    // runs first. It belongs to the parent window because this dialog is already hidden.
    accept();
    auto *notice = new ShowInFinderDialog(path, parentWidget());
    notice->exec();
    notice->deleteLater();
}

void AniGifSaveDialog::reject()
{
    // A call during a render is dropped, which keeps the dialog in place until the worker has
    // reported.
    if (isEnabled())
        QDialog::reject();
}

void AniGifSaveDialog::closeEvent(QCloseEvent *event)
{
    // The base class is not called, so closing does not pass through reject() and the render state
    // has to be checked here again.
    if (isEnabled())
        event->accept();
    else
        event->ignore();
}
