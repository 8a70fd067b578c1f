/*
 * Shows the files of a rename with their old and new names and hands them to a rename worker. The
 * list model holds the rows and works out the names; whenever the naming panel changes, its config
 * is passed to the model and the buttons are brought up to date. Convert checks the panel's input
 * and the conflicts, then turns the rows into pairs of source and destination for a progress
 * dialog. In modeless use that dialog's signals mark the renamed rows, and its destruction takes
 * them out of the list.
 */
#include "BatchRenameDialog.h"

#include "BatchFileListHelper.h"
#include "BatchProcessor.h"
#include "BatchRenameListModel.h"
#include "BatchRenameWorker.h"
#include "MimeUtils.h"
#include "SaveNameWidget.h"
#include "SaveOptionConfig.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

BatchRenameDialog::BatchRenameDialog(const QString &settingsKey, QWidget *parent)
    : QDialog(parent)
    , mSettingsKey(settingsKey)
{
    setObjectName(QStringLiteral("batchRenameDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("cmd/rename"));

    mModel = new BatchRenameListModel(this);
    mListView = BatchFileListHelper::newListView(this, QStringLiteral("renameList"), mModel);
    mListView->setDragDropMode(QAbstractItemView::DragDrop);
    mListView->installEventFilter(this);
    // Drags and drops arrive at the viewport.
    mListView->viewport()->installEventFilter(this);

    mNameWidget = new SaveNameWidget;
    auto *namePanel = new QWidget;
    auto *nameLayout = new QVBoxLayout(namePanel);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addWidget(mNameWidget);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(mListView, 1);
    left->addWidget(namePanel);

    // The key is both the text to translate and the object name. QT_TR_NOOP marks the literals at
    // the calls, because tr() sees only a variable here.
    auto makeButton = [this](const char *key) {
        auto *button = new QPushButton(tr(key), this);
        button->setObjectName(QLatin1String(key));
        return button;
    };
    mAddButton = makeButton(QT_TR_NOOP("add"));
    mRemoveButton = makeButton(QT_TR_NOOP("remove"));
    mRemoveAllButton = makeButton(QT_TR_NOOP("removeall"));
    mConvertButton = makeButton(QT_TR_NOOP("convert"));
    mConvertButton->setDefault(true);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(mAddButton);
    right->addWidget(mRemoveButton);
    right->addWidget(mRemoveAllButton);
    right->addSpacing(32);
    right->addWidget(mConvertButton);
    right->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    mHintLabel = BatchFileListHelper::newDropHint(this);

    connect(mListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BatchRenameDialog::onSelectionChanged);
    connect(mNameWidget, &SaveNameWidget::configChanged, this, &BatchRenameDialog::onConfigChanged);
    for (QPushButton *button : {mAddButton, mRemoveButton, mRemoveAllButton})
        connect(button, &QPushButton::clicked, this, &BatchRenameDialog::onButtonClicked);
    connect(mConvertButton, &QPushButton::clicked, this, &BatchRenameDialog::onAccepted);
    connect(this, &QDialog::finished, this, &BatchRenameDialog::onFinished);

    // Comes last because it ends in updateButtonState(), which uses the buttons, the hint label
    // and the selection model made above.
    restoreConfig();
    resize(sizeHint());
}

// mProcessor is a QPointer and turns null when the progress dialog is deleted, so after a closed
// run there is nothing to disconnect.
BatchRenameDialog::~BatchRenameDialog()
{
    // A run still open goes with the dialog, after the list: it must not report back.
    if (mProcessor)
        disconnect(mProcessor, nullptr, this, nullptr);
}

// The model gets the stored config at once, so that files added before the panel is touched are
// already named by it.
void BatchRenameDialog::restoreConfig()
{
    mNameWidget->setOriginalEnabled(false);
    mNameWidget->initConfig(mSettingsKey, QStringLiteral("rename_"), QStringLiteral("_rename"));
    mModel->setSaveNameConfig(mNameWidget->config());
    updateButtonState();
}

void BatchRenameDialog::saveConfig()
{
    mNameWidget->config().save();
}

void BatchRenameDialog::onFinished()
{
    saveConfig();
}

// mModal is set before the event loop starts, since onAccepted() reads it to decide who starts the
// run. If no row results, the dialog still opens, with the drop hint shown and Convert disabled.
int BatchRenameDialog::exec(const QStringList &files)
{
    mModal = true;
    mModel->loadFiles(files, -1, nullptr, nullptr);
    if (mModel->rowCount() > 0)
        mListView->setCurrentIndex(mModel->index(0, 0));
    updateButtonState();
    return QDialog::exec();
}

BatchProcessor *BatchRenameDialog::processor() const
{
    return mProcessor;
}

QColor BatchRenameDialog::warningColor() const
{
    return mModel->warningColor();
}

void BatchRenameDialog::setWarningColor(const QColor &color)
{
    mModel->setWarningColor(color);
}

// Convert depends on the naming rule alone, not on conflicts: those are reported on the click, by
// _checkConflicts(). An empty list disables the three buttons whatever the rule says.
void BatchRenameDialog::updateButtonState()
{
    const bool empty = mModel->rowCount() == 0;
    if (empty) {
        mConvertButton->setEnabled(false);
        mRemoveButton->setEnabled(false);
        mRemoveAllButton->setEnabled(false);
        mHintLabel->show();
        mHintLabel->raise();
        return;
    }
    mConvertButton->setEnabled(mNameWidget->config().isNameChanged());
    mRemoveButton->setEnabled(mListView->selectionModel()->hasSelection());
    mRemoveAllButton->setEnabled(true);
    mHintLabel->hide();
}

// Both rows are included, as loadFiles() returns them: three files added after five rows give 5
// and 7.
void BatchRenameDialog::updateSelection(int first, int last)
{
    BatchFileListHelper::selectRows(mListView, first, last);
    updateButtonState();
}

void BatchRenameDialog::onSelectionChanged()
{
    updateButtonState();
}

void BatchRenameDialog::onConfigChanged()
{
    // The list tells its view of the new names itself.
    mModel->setSaveNameConfig(mNameWidget->config());
    updateButtonState();
}

void BatchRenameDialog::onButtonClicked()
{
    QObject *button = sender();
    if (button == mAddButton) {
        const QStringList files = BatchFileListHelper::chooseFiles(this);
        int first = -1;
        int last = -1;
        // When no row is added, for instance because the files are listed already, first and last
        // stay -1 and the selection is left alone.
        if (mModel->loadFiles(files, -1, &first, &last) > 0)
            updateSelection(first, last);
    } else if (button == mRemoveButton) {
        // Working from the last row up keeps the remaining row numbers valid: with rows 1 and 3
        // selected, removing 3 first leaves 1 where it was.
        const QList<int> rows = BatchFileListHelper::selectedRowsLastFirst(mListView);
        for (int row : rows)
            mModel->removeRows(row, 1);
        updateButtonState();
    } else if (button == mRemoveAllButton) {
        mModel->clear();
        // A model reset empties the selection without a selectionChanged signal, so the buttons
        // need this call.
        updateButtonState();
    }
}

// Reports the first conflicting row only, and makes it current before the box opens so that it can
// be seen behind it. Further conflicts come up on the next click.
bool BatchRenameDialog::_checkConflicts()
{
    const int row = mModel->firstConflict();
    if (row < 0)
        return true;
    mListView->setCurrentIndex(mModel->index(row, 0));
    mListView->scrollTo(mModel->index(row, 0));
    QMessageBox box(QMessageBox::Warning, windowTitle(), mModel->conflictText(row), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("renameConflict"));
    box.exec();
    return false;
}

void BatchRenameDialog::onAccepted()
{
    if (!mNameWidget->checkInput())
        return;
    // The panel may have put a default back.
    mModel->setSaveNameConfig(mNameWidget->config());
    if (!_checkConflicts())
        return;
    const QVariantMap parameters{{QStringLiteral("title"), tr("cmd/rename")}};
    // Holds a pair for each row in list order, also for rows whose name does not change. The
    // conflict check assumes that the run keeps this order.
    const QList<QPair<QString, QString>> pairs = mModel->toList();
    if (mModal) {
        // It outlives this dialog, which the caller releases; under the dialog's own
        // parent it keeps the window's theme.
        mProcessor = new BatchProcessor(parentWidget());
        mProcessor->setData(new BatchRenameWorker, pairs, parameters, SaveOptionConfig());
        accept();
        return;
    }
    mProcessor = new BatchProcessor(this);
    mProcessor->setData(new BatchRenameWorker, pairs, parameters, SaveOptionConfig());
    // The connections are made before start(), so that no signal of the run is missed.
    connect(mProcessor, &BatchProcessor::started, this, &BatchRenameDialog::onBatchStarted);
    // This is the run's own finished() without an argument, not the finished(int) of QDialog that
    // tells of closing.
    connect(mProcessor, QOverload<>::of(&BatchProcessor::finished), this, &BatchRenameDialog::onBatchFinished);
    connect(mProcessor, &QObject::destroyed, this, &BatchRenameDialog::onBatchDestroyed);
    connect(mProcessor, &BatchProcessor::success, this, &BatchRenameDialog::onBatchSuccess);
    connect(mProcessor, &BatchProcessor::error, this, &BatchRenameDialog::onBatchError);
    connect(mProcessor, &BatchProcessor::restored, this, &BatchRenameDialog::onBatchRestored);
    mProcessor->start();
}

void BatchRenameDialog::onBatchStarted() {}

// The end of the run is too early to drop rows: until the progress dialog is closed, Restore can
// still bring files back.
void BatchRenameDialog::onBatchFinished() {}

void BatchRenameDialog::onBatchError(const QString &, const QString &) {}

// Only marks the row, found by its source path. A failed file is not marked and so stays in the
// list.
void BatchRenameDialog::onBatchSuccess(const QString &srcFilePath, const QString &)
{
    mModel->setDeleted(srcFilePath, true);
}

void BatchRenameDialog::onBatchRestored(const QString &srcFilePath, const QString &)
{
    mModel->setDeleted(srcFilePath, false);
}

// The progress dialog is already being torn down and mProcessor is null by now, so this slot works
// on the model alone.
void BatchRenameDialog::onBatchDestroyed()
{
    mModel->commitDelete();
    updateButtonState();
}

bool BatchRenameDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mListView) {
        if (event->type() == QEvent::Resize) {
            BatchFileListHelper::centreDropHint(mHintLabel, mListView);
        } else if (event->type() == QEvent::Show) {
            // The view has its real width only once it is shown; each showing gives the old names
            // half of it again.
            mListView->setColumnWidth(0, mListView->width() / 2);
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched != mListView->viewport())
        return QDialog::eventFilter(watched, event);
    // The position -1 puts dropped files at the end, wherever in the list they were dropped.
    // Events that the helper does not handle go on to the base class.
    const bool handled = MimeUtils::handleCopyDrop(event, [this](const QMimeData &data) {
        int first = -1;
        int last = -1;
        if (mModel->loadMimeData(data, -1, &first, &last) > 0)
            updateSelection(first, last);
    });
    return handled || QDialog::eventFilter(watched, event);
}
