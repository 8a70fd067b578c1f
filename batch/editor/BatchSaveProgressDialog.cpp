/*
 * Carries one photo at a time from the run to the disk and turns each outcome into a signal.
 * saveImage() stores the photo in the fields, saveFile() looks at the name and the mode, _write()
 * passes the photo to the saver, and onSaverFinished() takes the answer. When error() shows a
 * question, nothing moves until onButtonClicked() picks up the stored photo again. The slots
 * behind the signals may hand over the next photo at once, so the fields are put in order before a
 * signal goes out.
 */
#include "BatchSaveProgressDialog.h"

#include "EditorSaver.h"
#include "FS.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The modes are compared as text in saveFile(). "ask" is not compared there: whatever is neither
// of the other two ends in the question.
const char kSaveModeSkip[] = "skip";
const char kSaveModeOverwrite[] = "overwrite";
const char kSaveModeAsk[] = "ask";

// A name that is taken, also by a link that leads nowhere.
bool batchSaveNameTaken(const QString &path)
{
    // exists() follows a link to its target, so a dangling link would pass for a free name without
    // the second test.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

BatchSaveProgressDialog::BatchSaveProgressDialog(QWidget *parent)
    : QDialog(parent)
    , mOverwriteMode(QLatin1String(kSaveModeAsk))
    , mSaver(new EditorSaver(this))
{
    // Creates the buttons that the connections below need.
    _setupForm();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    for (QPushButton *button : {mSkipButton, mSkipAllButton, mOverwriteButton, mOverwriteAllButton})
        connect(button, &QPushButton::clicked, this, &BatchSaveProgressDialog::onButtonClicked);
    connect(mCancelButton, &QPushButton::clicked, this, &BatchSaveProgressDialog::onCanceled);
    // The saver's third argument is not passed on; a failed write shows the fixed text of its
    // error code.
    connect(mSaver, &EditorSaver::finished, this,
            [this](const QString &path, bool written, const QString &) { onSaverFinished(path, written); });
    // Measured before clearError() hides the four choice buttons, so the smallest size still has
    // room for them when a question appears.
    setMinimumSize(sizeHint());
    clearError();
}

BatchSaveProgressDialog::~BatchSaveProgressDialog() = default;

void BatchSaveProgressDialog::_setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BatchSaveProgressDialog"));
    setWindowTitle(tr("processing"));
    resize(628, 250);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setColumnStretch(1, 1);
    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    grid->addWidget(label("label", tr("filecopy/source")), 0, 0);
    mSourceLabel = label("srcFilenameLabel", tr("filename"));
    grid->addWidget(mSourceLabel, 0, 1);
    grid->addWidget(label("label_2", tr("filecopy/destination")), 1, 0);
    mDestinationLabel = label("dstFilenameLabel", tr("filename"));
    grid->addWidget(mDestinationLabel, 1, 1);
    // Long names must not widen the dialog.
    for (QLabel *name : {mSourceLabel, mDestinationLabel})
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    verticalLayout->addLayout(grid);

    mFileProgressBar = new QProgressBar(this);
    mFileProgressBar->setObjectName(QStringLiteral("fileProgressBar"));
    verticalLayout->addWidget(mFileProgressBar);
    mProgressBar = new QProgressBar(this);
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    verticalLayout->addWidget(mProgressBar);
    mErrorLabel = label("errorLabel", tr("error"));
    verticalLayout->addWidget(mErrorLabel);
    verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto *choices = new QHBoxLayout;
    choices->setObjectName(QStringLiteral("horizontalLayout"));
    mSkipButton = button("skipButton", tr("filecopy/skip"));
    mSkipAllButton = button("skipAllButton", tr("filecopy/skipall"));
    mOverwriteButton = button("overwriteButton", tr("filecopy/overwrite"));
    mOverwriteAllButton = button("overwriteAllButton", tr("filecopy/overwriteall"));
    for (QPushButton *b : {mSkipButton, mSkipAllButton, mOverwriteButton, mOverwriteAllButton})
        choices->addWidget(b);
    verticalLayout->addLayout(choices);

    auto *cancelRow = new QHBoxLayout;
    cancelRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    mCancelButton = button("cancelButton", tr("cancel"));
    cancelRow->addWidget(mCancelButton, 0, Qt::AlignRight);
    verticalLayout->addLayout(cancelRow);
}

void BatchSaveProgressDialog::setup(int count)
{
    mCount = count;
    mSkipAllCodes.clear();
    mOverwriteMode = QLatin1String(kSaveModeAsk);
    mFileProgressBar->setValue(0);
    mProgressBar->setValue(0);
    mImage = IMG::Image();
    // Drops the answer of a write left over from an earlier run. mWritesRequested and
    // mWritesAnswered keep counting across runs, or that late answer would be taken for the first
    // one of this run.
    mWriteRequest = 0;
    mStopping = false;
    clearError();
}

void BatchSaveProgressDialog::clearError()
{
    mErrorLabel->clear();
    for (QPushButton *b : {mSkipButton, mSkipAllButton, mOverwriteButton, mOverwriteAllButton})
        b->hide();
    // _requestStop() disables Cancel, so a new run needs it enabled again. mLastError is left as
    // it is.
    mCancelButton->setEnabled(true);
    mCancelButton->setFocus(Qt::OtherFocusReason);
}

void BatchSaveProgressDialog::setFilename(const QString &source, const QString &destination)
{
    mSourceLabel->setText(source);
    mDestinationLabel->setText(destination);
}

void BatchSaveProgressDialog::setProgress(int index, int percent)
{
    mFileProgressBar->setValue(percent);
    // index counts from 0. With 4 photos, index 2 at 50 percent gives (50 + 200) / 4 = 62. The
    // test also avoids a division by zero before setup().
    if (mCount > 0)
        mProgressBar->setValue((percent + index * 100) / mCount);
}

QString BatchSaveProgressDialog::_message(ErrorCode code, const QVariant &argument)
{
    // Only UnsupportedFormat uses the argument. None gives an empty text.
    switch (code) {
    case ErrorCode::NoSource:
        return tr("error/nosource");
    case ErrorCode::DestinationExists:
        return tr("error/destinationexists");
    case ErrorCode::InvalidDestinationPath:
        return tr("error/invaliddestinationpath");
    case ErrorCode::MakeDirectory:
        return tr("error/mkdir");
    case ErrorCode::ReadError:
        return tr("error/read");
    case ErrorCode::WriteError:
        return tr("error/write");
    case ErrorCode::UnsupportedFormat:
        return tr("error/unsupportedformat") + QStringLiteral(" (") + argument.toString() + QLatin1Char(')');
    case ErrorCode::ProcessFailed:
        return tr("status/failed");
    case ErrorCode::None:
        break;
    }
    return QString();
}

void BatchSaveProgressDialog::error(ErrorCode code, const QVariant &argument)
{
    // A code skipped for all sends skip() before error() returns, so the caller must be ready for
    // the next photo by then. DestinationExists does not get into this list, as its skip-all
    // choice is kept in mOverwriteMode.
    if (mSkipAllCodes.contains(int(code))) {
        emitSignal(false);
        return;
    }
    mLastError = code;
    mErrorLabel->setText(_message(code, argument));
    mSkipButton->show();
    mSkipAllButton->show();
    const bool exists = code == ErrorCode::DestinationExists;
    mOverwriteButton->setVisible(exists);
    mOverwriteAllButton->setVisible(exists);
    mSkipAllButton->setFocus(Qt::OtherFocusReason);
}

void BatchSaveProgressDialog::saveImage(int index, const IMG::Image &image, const QString &path,
                                        const QString &format, int quality, bool keepFileTime, qint64 created,
                                        qint64 modified)
{
    // Kept in fields because the user may answer a question long after this call has returned, and
    // saveFile() then needs the photo again.
    mIndex = index;
    mImage = image;
    mPath = path;
    mFormat = format;
    mQuality = quality;
    mKeepFileTime = keepFileTime;
    mCreated = created;
    mModified = modified;
    mFileProgressBar->setValue(100);
    // A photo counts as done when its write starts: index 1 of 4 gives (100 + 100) / 4 = 50.
    if (mCount > 0)
        mProgressBar->setValue((index * 100 + 100) / mCount);
    saveFile(mOverwriteMode);
}

void BatchSaveProgressDialog::saveFile(const QString &mode)
{
    // A run told to stop writes nothing more.
    if (mStopping)
        return;
    // Looked up at each call: if the file was removed while the question stood open, even
    // "overwrite" writes to a free name.
    if (!batchSaveNameTaken(mPath)) {
        _write(false);
        return;
    }
    if (mode == QLatin1String(kSaveModeSkip))
        emitSignal(false);
    else if (mode == QLatin1String(kSaveModeOverwrite))
        _write(true);
    else
        error(ErrorCode::DestinationExists);
}

void BatchSaveProgressDialog::_write(bool replace)
{
    // A free name is written only while it stays free: a file that appears there
    // meanwhile is asked about, not replaced. Either way a failed write leaves no
    // partial file (the bytes go to a new file that is renamed into place).
    mWriteReplaces = replace;
    // Set before the call to the saver, so that an answer finds its number and isWriting() already
    // holds.
    mWriteRequest = ++mWritesRequested;
    mSaver->saveImage(mImage, mPath, mFormat, mQuality, replace);
}

void BatchSaveProgressDialog::onSaverFinished(const QString &, bool written)
{
    // Dropped answers are counted too, or the numbers would drift apart. If request 3 was given up
    // and 4 is awaited, the first answer makes 3 and is ignored, the next makes 4 and counts.
    const int answer = ++mWritesAnswered;
    if (answer != mWriteRequest)
        return;
    // Cleared before any signal: a slot of success() may start the next write, whose number would
    // be wiped if this came later.
    mWriteRequest = 0;
    if (written) {
        // Done before success(), while mPath and the times still belong to this photo.
        if (mKeepFileTime)
            FS::setFileTime(mPath, mCreated, mModified);
        // Also when the run was told to stop meanwhile: the photo is on disk and
        // counts; the run then sees isStopping().
        emitSignal(true);
    } else if (mStopping) {
        // _requestStop() held this signal back while the write was under way.
        Q_EMIT stop();
    } else if (!mWriteReplaces && batchSaveNameTaken(mPath)) {
        // A second look at the disk tells a name taken meanwhile from a real write failure. After
        // a replacing write a taken name proves nothing, so that case is a WriteError.
        error(ErrorCode::DestinationExists);
    } else {
        error(ErrorCode::WriteError);
    }
}

void BatchSaveProgressDialog::emitSignal(bool written)
{
    // The photo is done with: its pixels are not kept while the next one decodes.
    mImage = IMG::Image();
    // The image is released above, not after the signal, since a slot may already have stored the
    // next photo in mImage.
    if (written)
        Q_EMIT success();
    else
        Q_EMIT skip();
}

void BatchSaveProgressDialog::onButtonClicked()
{
    QObject *button = sender();
    const ErrorCode code = mLastError;
    // Has to come before the answer: skipping can bring the next photo and its question at once,
    // and clearing later would hide that question.
    clearError();
    if (button == mSkipButton) {
        emitSignal(false);
    } else if (button == mSkipAllButton) {
        // For a taken name the choice becomes the mode, so saveFile() skips later ones without
        // calling error().
        if (code == ErrorCode::DestinationExists)
            mOverwriteMode = QLatin1String(kSaveModeSkip);
        else
            mSkipAllCodes << int(code);
        emitSignal(false);
    } else if (button == mOverwriteButton) {
        saveFile(QLatin1String(kSaveModeOverwrite));
    } else if (button == mOverwriteAllButton) {
        // Holds for the later photos of the run; the present one is written by the next line.
        mOverwriteMode = QLatin1String(kSaveModeOverwrite);
        saveFile(mOverwriteMode);
    }
}

void BatchSaveProgressDialog::_requestStop()
{
    mCancelButton->setEnabled(false);
    // Escape after Cancel ends here, so the run is not told to stop twice.
    if (mStopping)
        return;
    mStopping = true;
    // A write under way finishes on its thread (whole or not at all); its answer
    // ends the run, so that the photos said to be saved are those on disk.
    if (mWriteRequest != 0)
        return;
    Q_EMIT stop();
}

void BatchSaveProgressDialog::onCanceled()
{
    _requestStop();
}

void BatchSaveProgressDialog::reject()
{
    // The base reject() is not called, as it would hide the dialog while the run still needs it.
    _requestStop();
}

void BatchSaveProgressDialog::closeEvent(QCloseEvent *event)
{
    // A visible dialog refuses to close and only asks for the stop. Once it is hidden, closing
    // goes through.
    if (isVisible()) {
        event->ignore();
        _requestStop();
        return;
    }
    event->accept();
}
