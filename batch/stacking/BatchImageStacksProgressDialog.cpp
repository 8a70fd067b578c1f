/*
 * Runs a stacking job and then serves as the browser for its outcome. exec packs the shots and
 * options into an action, starts the processor with the worker and enters the modal loop; the
 * processor's signals bring progress and the final report back. onProcessFinished either rejects
 * the dialog or stores the result, fills the list and selects the last row. From then on the
 * selected row decides what the preview shows and whether Edit and Save are enabled. The waiting
 * widget doubles as the marker of a running job: while it is up, done turns a close into a cancel.
 */
#include "BatchImageStacksProgressDialog.h"

#include "BatchImageStacksPreviewFrame.h"
#include "CoConfig.h"
#include "CoStandardPaths.h"
#include "CoToast.h"
#include "CoWaitingWidget.h"
#include "FilterImageStacksWorker.h"
#include "FilterProcessor.h"
#include "IMGImage.h"
#include "MimeUtils.h"
#include "SaveUtils.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kStacksSaveFormat = QStringLiteral("ImageStacks/SaveFormat");
const QString kStacksSavePath = QStringLiteral("ImageStacks/SavePath");
const QString kStacksJpegQuality = QStringLiteral("ImageStacks/JpegQuality");

} // namespace

BatchImageStacksProgressDialog::BatchImageStacksProgressDialog(const QString &text, const QString &mode,
                                                               QWidget *parent)
    : QDialog(parent)
    , mText(text)
    , mMode(mode)
{
    setObjectName(QStringLiteral("stacksResultDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (mode == QLatin1String("focus"))
        setWindowTitle(tr("bracketing/focusstacking"));
    else if (mode == QLatin1String("hdr"))
        setWindowTitle(tr("bracketing/mergetohdr"));
    else
        setWindowTitle(tr("bracketing/photomerge"));

    auto *grid = new QGridLayout(this);
    grid->setSpacing(12);
    auto *previewHolder = new QWidget(this);
    auto *previewLayout = new QVBoxLayout(previewHolder);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    mPreview = new BatchImageStacksPreviewFrame(previewHolder);
    mPreview->setMinimumSize(640, 480);
    previewLayout->addWidget(mPreview, 1);
    grid->addWidget(previewHolder, 0, 0);

    auto *side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    mListView = new QTreeView(this);
    mListView->setObjectName(QStringLiteral("stacksResultList"));
    mListView->setIndentation(0);
    mListView->setRootIsDecorated(false);
    mListView->setUniformRowHeights(true);
    mListView->setAlternatingRowColors(true);
    mListView->setFixedWidth(170);
    mListView->setMinimumHeight(100);
    mListView->setAttribute(Qt::WA_MacShowFocusRect, false);
    mListView->setDragDropMode(QAbstractItemView::DragDrop);
    mListView->header()->hide();
    mModel = new BatchImageStacksListModel(this);
    mListView->setModel(mModel);
    mListView->installEventFilter(this);
    // The selection model comes with setModel, so this connection has to follow it. Later reloads
    // refill the same model and keep the connection.
    connect(mListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BatchImageStacksProgressDialog::onSelectionChanged);
    side->addWidget(mListView, 1);
    mEditButton = new QPushButton(tr("screencapture/edit"), this);
    mEditButton->setObjectName(QStringLiteral("edit"));
    mSaveButton = new QPushButton(tr("save"), this);
    mSaveButton->setObjectName(QStringLiteral("save"));
    mSaveButton->setDefault(true);
    side->addWidget(mEditButton);
    side->addWidget(mSaveButton);
    grid->addLayout(side, 0, 1, 2, 1);
    grid->setColumnStretch(0, 1);
    connect(mEditButton, &QPushButton::clicked, this, &BatchImageStacksProgressDialog::onEdit);
    connect(mSaveButton, &QPushButton::clicked, this, &BatchImageStacksProgressDialog::onAccepted);
    // There is no result to edit or save until the job has reported.
    setResultActionsEnabled(false);

    // Created after the preview and the list, so it stacks above them. It is in no layout, which
    // is why its size is set by hand here, in exec and in resizeEvent.
    mWaiting = new CoWaitingWidget(this);
    mWaiting->setCancelable(true);
    mWaiting->resize(size());
    connect(mWaiting, &CoWaitingWidget::visibilityChanged, this,
            &BatchImageStacksProgressDialog::onWaitingVisibilityChanged);
    connect(mWaiting, &CoWaitingWidget::cancelRequested, this, &BatchImageStacksProgressDialog::onCancelRequest);

    mProcessor = new FilterProcessor(this);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &BatchImageStacksProgressDialog::onProgressChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &BatchImageStacksProgressDialog::onProcessFinished);
    mWorker = new FilterImageStacksWorker;

    resize(minimumSizeHint());
}

BatchImageStacksProgressDialog::~BatchImageStacksProgressDialog()
{
    // As a child the processor would otherwise be destroyed after this body, when the worker its
    // job uses is already gone.
    delete mProcessor;
    delete mWorker;
}

bool BatchImageStacksProgressDialog::usesAlignment() const
{
    return options.value(QStringLiteral("usealign")).toBool();
}

int BatchImageStacksProgressDialog::exec(const QList<QImage> &shots)
{
    mShots = shots;
    // A copy, so the caller's options stay as they were set.
    QVariantMap parameters = options;
    parameters.insert(QStringLiteral("imageList"), QVariant::fromValue(shots));
    // The dialog's mode overrides any "usehdr" in the options; a mode other than "hdr" runs
    // without HDR.
    parameters.insert(QStringLiteral("usehdr"), mMode == QLatin1String("hdr"));
    ActionProperty action;
    action.setAction(QStringLiteral("imagestacks"));
    action.setParameters(parameters);
    mWaiting->resize(size());
    // Raised before the job starts, so that closing counts as a cancel from the beginning.
    mWaiting->showWaiting(true, 500);
    mProcessor->processImage(mWorker, shots.value(0), action, 1, 0, 90);
    return QDialog::exec();
}

void BatchImageStacksProgressDialog::onWaitingVisibilityChanged(bool) {}

void BatchImageStacksProgressDialog::onCancelRequest()
{
    // Set before the cancel, so that the report it leads to finds the flag and skips the failure
    // box.
    mCancelRequested = true;
    mProcessor->cancel();
}

void BatchImageStacksProgressDialog::onProgressChanged(int progress)
{
    mWaiting->setProgress(progress);
}

void BatchImageStacksProgressDialog::onProcessFinished(const QImage &image, const ActionProperty &, int filterResult)
{
    if (filterResult == 1 || image.isNull()) {
        // A job that failed reports like a cancelled one: say so unless the user
        // cancelled it.
        if (!mCancelRequested) {
            QMessageBox box(QMessageBox::NoIcon, QString(), tr("msg/stackingfailed"), QMessageBox::Ok, this);
            box.setObjectName(QStringLiteral("stackingFailedBox"));
            box.exec();
        }
        // Must come before reject: with the waiting widget still up, done would request another
        // cancel and leave the dialog open.
        mWaiting->hideWaitingIfVisible();
        mAligned.clear();
        reject();
        return;
    }
    // The worker's last image is dropped and the rest get the numbered rows. With three shots and
    // four images, rows 0 to 2 are labelled 1 to 3 and the result lands in row 3.
    std::vector<QImage> merged = mWorker->resultImages;
    if (!merged.empty())
        merged.pop_back();
    // The result and the aligned shots are stored before the list is filled, because selecting a
    // row reads them through updatePreview.
    mResult = image;
    if (usesAlignment() && mAligned.isEmpty())
        mAligned = QList<QImage>(merged.begin(), merged.end());

    const bool blocked = mListView->blockSignals(true);
    mModel->clear();
    QList<QString> labels;
    for (size_t i = 1; i <= merged.size(); ++i)
        labels.append(tr("file/sourcefiles") + QLatin1Char(' ') + QString::number(i));
    labels.append(tr("label/result"));
    mModel->loadFiles(labels, -1, nullptr, nullptr);
    mListView->blockSignals(blocked);

    // The result row is found by the number of shots, so the labels before it must match that
    // number.
    const QModelIndex resultRow = mModel->index(mShots.size(), 0);
    mListView->setCurrentIndex(resultRow);
    mListView->scrollTo(resultRow);
    mPreview->setOriginalImage(mResult);
    setResultActionsEnabled(true);
    mWaiting->hideWaitingIfVisible();
    // A failed alignment does not fail the job: the result is shown and the toast tells the user
    // about it.
    if (usesAlignment() && mWorker->alignmentFellBack())
        CoToast::showMessage(CoToast::centerOfWidget(this), tr("bracketing/alignfailed"), false, 3000);
}

void BatchImageStacksProgressDialog::setResultActionsEnabled(bool enabled)
{
    mEditButton->setEnabled(enabled);
    mSaveButton->setEnabled(enabled);
}

void BatchImageStacksProgressDialog::onSelectionChanged()
{
    updatePreview();
}

void BatchImageStacksProgressDialog::updatePreview()
{
    // Nothing is selected while the list is being cleared; the preview then keeps its image.
    const QModelIndexList rows = mListView->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    const int row = rows.first().row();
    // Rows below the number of shots are shots, the one after them is the result. Edit and Save
    // work on mResult whichever row is selected, so they are disabled on a shot row to keep them
    // from acting on an image that is not displayed. An aligned shot missing from the list comes
    // back as a null image and empties the preview.
    if (row < mShots.size()) {
        mPreview->setOriginalImage(usesAlignment() ? mAligned.value(row) : mShots.value(row));
        setResultActionsEnabled(false);
    } else {
        mPreview->setOriginalImage(mResult);
        setResultActionsEnabled(true);
    }
}

QString BatchImageStacksProgressDialog::suggestedFileName(QString *format) const
{
    QString chosen = CoConfig::stringValue(kStacksSaveFormat, QStringLiteral("jpeg"));
    if (!IMG::Image::isWritableFormat(chosen))
        chosen = QStringLiteral("jpeg");
    // The caller receives the format after the fallback, so it agrees with the extension in the
    // name.
    if (format)
        *format = chosen;
    // Only the last suffix is cut: "a.b.png" in HDR mode gives "a.b-hdr" plus the extension of the
    // format.
    const QString base = QFileInfo(options.value(QStringLiteral("path")).toString()).completeBaseName();
    return base + (mMode == QLatin1String("hdr") ? QStringLiteral("-hdr") : QStringLiteral("-focus")) +
           QLatin1Char('.') + IMG::Image::extensionFromFormat(chosen);
}

void BatchImageStacksProgressDialog::onEdit()
{
    // Lives on the stack, so a receiver must take what it needs before the emit returns.
    QMimeData mimeData;
    MimeUtils::setMimeData(&mimeData, mResult, suggestedFileName());
    Q_EMIT tabRequested(QStringLiteral("editor"), mimeData, QStringLiteral("open"));
    close();
}

void BatchImageStacksProgressDialog::onAccepted()
{
    QString format;
    const QString name = suggestedFileName(&format);
    const QString folder = QFileInfo(options.value(QStringLiteral("path")).toString()).absolutePath();
    QString path;
    // Backing out of the file dialog leaves the settings untouched and this dialog open.
    if (!SaveUtils::getSaveImageFileName(this, QString(), folder, name, QString(), path, format))
        return;
    CoConfig::setValue(kStacksSavePath, QFileInfo(path).absolutePath());
    CoConfig::setValue(kStacksSaveFormat, format);
    // The stored quality is offered within 1 .. 100.
    const int stored = CoConfig::intValue(kStacksJpegQuality, 95);
    // The writer is given the key and not the number, so an out-of-range value is corrected in the
    // settings themselves: 0 becomes 1 and 150 becomes 100.
    if (stored < 1 || stored > 100)
        CoConfig::setValue(kStacksJpegQuality, qBound(1, stored, 100));
    SaveUtils::writeImageAskingQuality(this, window(), mResult, path, format, kStacksJpegQuality);
}

// Accepting, rejecting and closing the window all arrive here. Returning without the base call
// keeps the modal loop of exec running until the job reports.
void BatchImageStacksProgressDialog::done(int result)
{
    // While the job runs, closing cancels it; its report then closes the dialog.
    if (mWaiting->isVisible() || mWaiting->isActive()) {
        onCancelRequest();
        return;
    }
    QDialog::done(result);
}

void BatchImageStacksProgressDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    mWaiting->resize(event->size());
}

bool BatchImageStacksProgressDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Half of the list's width goes to the first column whenever the list is shown: 85 of the
    // fixed 170.
    if (watched == mListView && event->type() == QEvent::Show)
        mListView->setColumnWidth(0, mListView->width() / 2);
    return QDialog::eventFilter(watched, event);
}
