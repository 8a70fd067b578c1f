/*
 * Lets the user gather the shots of one stack, has a loader decode them and passes the decoded
 * images to the result dialog. One picker per mode is open at a time, found again through a static
 * map. The loader holds the images, while mLoaded marks the listed paths it has announced;
 * together with the model's rows these marks drive the merge button, the progress display and the
 * preview. The merge button emits accepted(), which runs apply() to collect the images and then
 * onClose() to delete the picker.
 */
#include "BatchImageStacksDialog.h"

#include "BatchFileListHelper.h"
#include "BatchFilenameListModel.h"
#include "BatchImageStacksPreviewFrame.h"
#include "BatchImageStacksProgressDialog.h"
#include "CoIconButton.h"
#include "CoWaitingWidget.h"
#include "CommWidget.h"
#include "FullScreenView.h"
#include "HelpUtil.h"
#include "IMGImage.h"
#include "ImageStacksImageLoader.h"
#include "LoupeView.h"
#include "MimeUtils.h"
#include "ViewerServices.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

// Lets the map below keep these pointers in a QVariant. It has to stand at global scope, ahead of
// the first fromValue() or value() with this type.
Q_DECLARE_METATYPE(QPointer<BatchImageStacksDialog>)

namespace {

struct StacksMode
{
    // A translation key, only marked here; the constructor passes it to tr().
    const char *title;
    bool hdr;
    const char *helpTopic;
};

StacksMode stacksMode(const QString &mode)
{
    if (mode == QLatin1String("hdr"))
        return {QT_TRANSLATE_NOOP("BatchImageStacksDialog", "bracketing/mergetohdr"), true, "viewer_mergetohdr"};
    // Every mode other than "hdr", an empty one included, is taken as focus stacking.
    return {QT_TRANSLATE_NOOP("BatchImageStacksDialog", "bracketing/focusstacking"), false, "viewer_focusstacking"};
}

// The viewer's stacking dialogs.
class ImageStacksService : public ViewerStackingService
{
public:
    void createDialog(const QString &mode, QWidget *parent, const QList<QString> &files) override
    {
        BatchImageStacksDialog::createDialog(mode, parent, files);
    }
};

// Hands the result dialog's editor requests to the picker's parent: the viewer
// tab, or its loupe or full-screen view, each of which relays them.
void relayTabRequests(BatchImageStacksProgressDialog *dialog, QWidget *parent)
{
    // qobject_cast gives null for a null parent too, so without a matching parent nothing is
    // connected.
    if (auto *tab = qobject_cast<CommWidget *>(parent))
        QObject::connect(dialog, &BatchImageStacksProgressDialog::tabRequested, tab, &CommWidget::tabRequested);
    else if (auto *loupe = qobject_cast<LoupeView *>(parent))
        QObject::connect(dialog, &BatchImageStacksProgressDialog::tabRequested, loupe, &LoupeView::tabRequested);
    else if (auto *full = qobject_cast<FullScreenView *>(parent))
        QObject::connect(dialog, &BatchImageStacksProgressDialog::tabRequested, full, &FullScreenView::tabRequested);
}

} // namespace

// The values are QPointers, so the entry of a destroyed dialog reads as null instead of dangling.
QMap<QString, QVariant> BatchImageStacksDialog::mStacksDialogs;

void BatchImageStacksDialog::registerService()
{
    // Lives for the whole process, as the registry expects.
    static ImageStacksService service;
    ViewerServices::setStackingService(&service);
}

BatchImageStacksDialog *BatchImageStacksDialog::openDialog(const QString &mode)
{
    // A mode without an entry gives an invalid QVariant, which turns into an empty QPointer and so
    // into null.
    return mStacksDialogs.value(mode).value<QPointer<BatchImageStacksDialog>>().data();
}

void BatchImageStacksDialog::createDialog(const QString &mode, QWidget *parent, const QList<QString> &files)
{
    // A picker already open for the mode is brought to the front with the list it has; the files
    // passed in are not added.
    if (BatchImageStacksDialog *open = openDialog(mode)) {
        open->show();
        open->setFocus(Qt::OtherFocusReason);
        open->raise();
        open->activateWindow();
        return;
    }
    auto *dialog = new BatchImageStacksDialog(mode, parent);
    mStacksDialogs.insert(mode, QVariant::fromValue(QPointer<BatchImageStacksDialog>(dialog)));
    // Slots run in the order they were connected, so apply() has handed the images over before
    // onClose() marks the dialog for deletion.
    connect(dialog, &QDialog::accepted, dialog, &BatchImageStacksDialog::apply);
    connect(dialog, &QDialog::rejected, dialog, &BatchImageStacksDialog::onClose);
    connect(dialog, &QDialog::accepted, dialog, &BatchImageStacksDialog::onClose);
    dialog->exec(files);
}

BatchImageStacksDialog::BatchImageStacksDialog(const QString &mode, QWidget *parent)
    : QDialog(parent)
    , mMode(mode)
{
    setObjectName(QStringLiteral("stacksPicker"));
    setWindowTitle(tr(stacksMode(mode).title));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint);

    auto *grid = new QGridLayout(this);
    grid->setSpacing(12);
    // Column 0 holds the list above the preview, column 1 the buttons above the help button. The
    // stretches give spare width to column 0 and spare height to the preview's row.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    mModel = new BatchFilenameListModel(this);
    mListView = BatchFileListHelper::newListView(this, QStringLiteral("stacksList"), mModel);
    mListView->setMinimumHeight(1);
    mListView->setDragDropMode(QAbstractItemView::DragDrop);
    mListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mListView->installEventFilter(this);
    // Drags and drops arrive at the viewport.
    mListView->viewport()->installEventFilter(this);
    connect(mListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BatchImageStacksDialog::onSelectionChanged);
    grid->addWidget(mListView, 0, 0);

    auto makeButton = [this](const char *key, const char *name) {
        auto *button = new QPushButton(tr(key), this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    mAddButton = makeButton(QT_TR_NOOP("add"), "add");
    mRemoveButton = makeButton(QT_TR_NOOP("remove"), "remove");
    mRemoveAllButton = makeButton(QT_TR_NOOP("removeall"), "removeall");
    // The key without the leading blank: with it the lookup misses.
    mMergeButton = makeButton(QT_TR_NOOP("bracketing/merge"), "merge");
    mMergeButton->setDefault(true);
    mHdrCheck = new QCheckBox(QStringLiteral("usehdr"), this);
    mHdrCheck->setObjectName(QStringLiteral("usehdr"));
    // The box is disabled and hidden: it merely carries the mode's choice from onImageLoaded() to
    // mergeShots().
    mHdrCheck->setEnabled(false);
    mHdrCheck->hide();
    mAlignCheck = new QCheckBox(tr("filteroption/autoalign"), this);
    mAlignCheck->setObjectName(QStringLiteral("autoalign"));
    mAlignCheck->setChecked(true);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(mAddButton);
    buttons->addWidget(mRemoveButton);
    buttons->addWidget(mRemoveAllButton);
    buttons->addSpacing(32);
    buttons->addStretch(1);
    buttons->addWidget(mHdrCheck);
    buttons->addWidget(mAlignCheck);
    buttons->addWidget(mMergeButton);
    grid->addLayout(buttons, 0, 1);
    for (QPushButton *button : {mAddButton, mRemoveButton, mRemoveAllButton})
        connect(button, &QPushButton::clicked, this, &BatchImageStacksDialog::onButtonClicked);
    connect(mMergeButton, &QPushButton::clicked, this, &BatchImageStacksDialog::onAccepted);

    auto *helpColumn = new QVBoxLayout;
    helpColumn->setContentsMargins(0, 0, 0, 0);
    helpColumn->addStretch(1);
    auto *helpRow = new QHBoxLayout;
    helpRow->setContentsMargins(0, 0, 0, 0);
    helpRow->setSpacing(0);
    helpRow->addStretch(1);
    mHelpButton = new CoIconButton(this);
    mHelpButton->setObjectName(QStringLiteral("help"));
    mHelpButton->setText(QStringLiteral("?"));
    helpRow->addWidget(mHelpButton);
    helpColumn->addLayout(helpRow);
    grid->addLayout(helpColumn, 1, 1);
    connect(mHelpButton, &CoIconButton::clicked, this, &BatchImageStacksDialog::onButtonClicked);

    auto *previewHolder = new QWidget(this);
    auto *previewLayout = new QVBoxLayout(previewHolder);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    mPreview = new BatchImageStacksPreviewFrame(previewHolder);
    previewLayout->addWidget(mPreview);
    grid->addWidget(previewHolder, 1, 0);

    mHintLabel = BatchFileListHelper::newDropHint(this);
}

BatchImageStacksDialog::~BatchImageStacksDialog()
{
    // Deleted here although it is a child, because QObject's own cleanup of children runs only
    // after this class's members are gone.
    delete mLoader;
    mLoader = nullptr;
    // The entry goes when it is this dialog's or already dead; one that belongs to another dialog
    // of the same mode stays.
    if (openDialog(mMode) == this || !openDialog(mMode))
        mStacksDialogs.remove(mMode);
}

// Unlike QDialog::exec() this does not wait for the user: it shows the dialog, starts loading and
// returns 1. The outcome arrives through accepted() and rejected().
int BatchImageStacksDialog::exec(const QList<QString> &files)
{
    // At the layout's size, centred on the parent's window.
    resize(sizeHint().expandedTo(mPreview->minimumSize()));
    // Needs the final size, so it follows resize(). With the host's centre at (960, 540) and a
    // dialog of 800 x 600, rect().center() is (399, 299) and the top left corner lands at (561,
    // 241).
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr)
        move(host->frameGeometry().center() - rect().center());
    show();
    mLoaded.clear();
    // The list is filled before any image is requested, because onImageLoaded() drops a path it
    // does not find there.
    mModel->loadFiles(files, -1, nullptr, nullptr);
    delete mLoader;
    mLoader = new ImageStacksImageLoader(this);
    // Connected ahead of the requests below, so no announcement can be missed.
    connect(mLoader, &ImageStacksImageLoader::loaded, this, &BatchImageStacksDialog::onImageLoaded);
    for (const QString &path : files)
        mLoader->image(path, true);
    mListView->setCurrentIndex(mModel->index(0, 0));
    updateButtonState();
    if (!mWaiting) {
        mWaiting = new CoWaitingWidget(this);
        mWaiting->setCancelable(false);
        mWaiting->resize(size());
    }
    mWaiting->showWaiting(true, 1);
    mWaiting->setProgress(1);
    return 1;
}

int BatchImageStacksDialog::validImageCount() const
{
    int count = 0;
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QString path = mModel->index(row, 0).data(Qt::UserRole).toString();
        // A row whose image is null takes up a place in the list but does not count as a shot.
        if (mLoader && !mLoader->image(path, false).isNull())
            ++count;
    }
    return count;
}

int BatchImageStacksDialog::loadedListedRows() const
{
    int loaded = 0;
    // Counts rows and not paths, as one path may be listed twice: with rows a, a, b and only a
    // loaded the result is 2 of 3, where the size of mLoaded would say 1 and could never reach the
    // row count.
    for (int row = 0; row < mModel->rowCount(); ++row)
        if (mLoaded.contains(mModel->index(row, 0).data(Qt::UserRole).toString()))
            ++loaded;
    return loaded;
}

bool BatchImageStacksDialog::allLoaded() const
{
    // Also true for an empty list (0 of 0), so callers have to test for that themselves.
    return loadedListedRows() == mModel->rowCount();
}

void BatchImageStacksDialog::updateButtonState()
{
    const bool empty = mModel->rowCount() == 0;
    // A merge takes at least two usable images, and no row may still be pending, because
    // mergeShots() takes what the loader has at that moment and skips the rest.
    mMergeButton->setEnabled(!empty && validImageCount() >= 2 && allLoaded());
    mRemoveButton->setEnabled(!empty && mListView->selectionModel()->hasSelection());
    mRemoveAllButton->setEnabled(!empty);
    mHintLabel->setVisible(empty);
    if (empty)
        mHintLabel->raise();
}

void BatchImageStacksDialog::updateSelection(int first, int last)
{
    BatchFileListHelper::selectRows(mListView, first, last);
    updateButtonState();
}

void BatchImageStacksDialog::onSelectionChanged()
{
    updatePreview();
    updateButtonState();
}

void BatchImageStacksDialog::updatePreview()
{
    // With several rows selected, the first one reported is shown. A row still loading clears the
    // preview; onImageLoaded() comes back here once its image has arrived.
    const QModelIndexList rows = mListView->selectionModel()->selectedRows(0);
    const QString path = rows.isEmpty() ? QString() : rows.first().data(Qt::UserRole).toString();
    if (!path.isEmpty() && mLoaded.contains(path) && mLoader)
        mPreview->setOriginalImage(mLoader->image(path, false));
    else
        mPreview->setOriginalImage(QImage());
}

QList<QString> BatchImageStacksDialog::checkDuplicated(const QList<QString> &files) const
{
    const QList<QString> listed = mModel->toList();
    QList<QString> kept;
    // Drops paths already listed as well as repeats within the new files, and keeps the order:
    // with a listed, the files b, a, b leave just b.
    for (const QString &path : files)
        if (!listed.contains(path) && !kept.contains(path))
            kept.append(path);
    return kept;
}

void BatchImageStacksDialog::addFiles(const QList<QString> &files)
{
    const QList<QString> kept = checkDuplicated(files);
    if (kept.isEmpty())
        return;
    int first = -1, last = -1;
    if (mModel->loadFiles(kept, -1, &first, &last) > 0)
        updateSelection(first, last);
    // Requested only now that the rows exist, for onImageLoaded() ignores a path that is not
    // listed.
    for (const QString &path : kept) {
        // A path decoded before (removed and added again) is not announced again.
        if (mLoader && !mLoader->image(path, true).isNull())
            onImageLoaded(path);
    }
    updateButtonState();
}

void BatchImageStacksDialog::onButtonClicked()
{
    // The add, remove, remove-all and help buttons share this slot and are told apart by sender().
    // Called directly, not through a signal, it finds no sender and does nothing.
    QObject *button = sender();
    if (button == mAddButton) {
        addFiles(BatchFileListHelper::chooseFiles(this));
        return;
    }
    if (button == mHelpButton) {
        HelpUtil::showHelp(QLatin1String(stacksMode(mMode).helpTopic));
        return;
    }
    if (button == mRemoveButton) {
        // Removing from the bottom up keeps the remaining numbers valid: with rows 1 and 3
        // selected, taking 1 first would turn 3 into 2.
        const QList<int> rows = BatchFileListHelper::selectedRowsLastFirst(mListView);
        const bool blocked = mListView->blockSignals(true);
        for (int row : rows) {
            // Read before the row goes, since afterwards the same number stands for the next file.
            const QString path = mModel->index(row, 0).data(Qt::UserRole).toString();
            mModel->removeRows(row, 1);
            // Another row may list the same path: it stays loaded for that one.
            if (!mModel->toList().contains(path))
                mLoaded.remove(path);
        }
        mListView->blockSignals(blocked);
    } else if (button == mRemoveAllButton) {
        mModel->clear();
        // Only the marks are cleared, not the loader, which is why addFiles() itself reports a
        // path whose image the loader still has.
        mLoaded.clear();
    } else {
        return;
    }
    updateButtonState();
    updatePreview();
}

void BatchImageStacksDialog::onAccepted()
{
    // Emits the signal without QDialog::accept(), so the dialog is not hidden at this point;
    // apply() does that once it has collected the images.
    Q_EMIT accepted();
}

void BatchImageStacksDialog::onImageLoaded(const QString &path)
{
    // A file removed while it was loading no longer counts.
    if (!mModel->toList().contains(path))
        return;
    mLoaded.insert(path, true);
    const int rows = mModel->rowCount();
    // Multiplied before dividing, as integer division would otherwise give 0 until the end: 2 of 3
    // rows make 200 / 3 = 66.
    if (rows > 0 && mWaiting)
        mWaiting->setProgress(loadedListedRows() * 100 / rows);
    if (allLoaded()) {
        // HDR merges start with usehdr on and alignment off, focus stacking the other way round.
        const bool hdr = stacksMode(mMode).hdr;
        mHdrCheck->setChecked(hdr);
        mHdrCheck->setEnabled(true);
        mAlignCheck->setChecked(!hdr);
        if (mWaiting)
            mWaiting->hideWaitingIfVisible();
    }
    updateButtonState();
    updatePreview();
}

QList<QImage> BatchImageStacksDialog::mergeShots(QVariantMap *options) const
{
    QList<QImage> shots;
    QString firstPath;
    // The shots keep the order of the list. Without a loader the loop does not run and the result
    // is empty.
    for (int row = 0; row < mModel->rowCount() && mLoader; ++row) {
        const QString path = mModel->index(row, 0).data(Qt::UserRole).toString();
        const QImage image = mLoader->image(path, false);
        if (image.isNull())
            continue;
        // The path handed on is that of the first usable image, which need not be row 0: if row 0
        // has no image, row 1 supplies it.
        if (shots.isEmpty())
            firstPath = path;
        shots.append(image);
    }
    // A caller that wants just the images may pass null.
    if (options)
        *options = {{QStringLiteral("usehdr"), mHdrCheck->isChecked()},
                    {QStringLiteral("usealign"), mAlignCheck->isChecked()},
                    {QStringLiteral("path"), firstPath}};
    return shots;
}

void BatchImageStacksDialog::apply()
{
    QVariantMap options;
    // Must come before the loader is deleted. QImage shares its pixels by reference count, so the
    // copies in the list keep them alive after that.
    const QList<QImage> shots = mergeShots(&options);
    // The picker stays on top of other windows and would otherwise cover the result dialog.
    hide();
    delete mLoader;
    mLoader = nullptr;
    // The parent is the picker's own parent, not the picker, so the result dialog does not depend
    // on a window that is about to be deleted.
    auto *result = new BatchImageStacksProgressDialog(QString(), mMode, parentWidget());
    relayTabRequests(result, parentWidget());
    result->options = options;
    result->exec(shots);
    result->deleteLater();
    close();
}

void BatchImageStacksDialog::onClose()
{
    // Deferred, because this runs as a slot of the dialog's own signal and the object must outlive
    // that emission.
    deleteLater();
}

bool BatchImageStacksDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The list's own events are only observed: the base's answer is returned, so the list still
    // handles them itself.
    if (watched == mListView) {
        if (event->type() == QEvent::Resize)
            BatchFileListHelper::centreDropHint(mHintLabel, mListView);
        else if (event->type() == QEvent::Show)
            mListView->setColumnWidth(0, mListView->width() / 2);
        return QDialog::eventFilter(watched, event);
    }
    if (watched != mListView->viewport())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter) {
        // Only the first file is looked at: an image, not a video or sound.
        auto *drag = static_cast<QDragEnterEvent *>(event);
        const QList<QString> files =
            drag->mimeData() ? BatchFilenameListModel::extractFiles(*drag->mimeData()) : QList<QString>();
        // value(0) gives an empty text when the drag carries no files, and the test below then
        // refuses it.
        const QString first = files.value(0);
        if (!first.isEmpty() && !IMG::Image::formatFromFilePath(first).isEmpty() &&
            !IMG::Image::isVideoFormat(first) && !IMG::Image::isAudioFormat(first)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Consumes the event whichever way it was decided, so the list view's own drag handling
        // cannot change the answer.
        return true;
    }
    const bool handled = MimeUtils::handleCopyDrop(
        event, [this](const QMimeData &data) { addFiles(BatchFilenameListModel::extractFiles(data)); });
    // The base filter sees the event only if it was not handled above.
    return handled || QDialog::eventFilter(watched, event);
}

void BatchImageStacksDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Null until exec() creates it, and exec() resizes the dialog before that.
    if (mWaiting)
        mWaiting->resize(size());
}
