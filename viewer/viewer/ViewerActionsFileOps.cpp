// The operations on whole files: reveal, clipboard, delete, duplicate, rename,
// resize, format change, split, stacking, desktop picture, share; and the way every
// batch run is started and reported.
#include "ViewerActions.h"

#include "CoConfig.h"
#include "CoQuestion.h"
#include "CoSys.h"
#include "CoToast.h"
#include "CoWaitingWidget.h"
#include "FS.h"
#include "FSPathInfo.h"
#include "Shortcut.h"
#include "ThumbnailDatabase.h"
#include "ViewerActionHandler.h"
#include "ViewerServices.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The flag chooses where the question sits: true gives the owner itself, false the owner's
// top-level window. A null owner is returned as it is, since window() cannot be called on it.
QWidget *ViewerActions::_questionParent(bool withParent) const
{
    // Never without a parent, which would leave the box in the plain style: over the
    // owner itself, or over its window.
    return withParent || !mOwner ? mOwner : mOwner->window();
}

// Blocks in a nested event loop until the user answers. Return picks Yes; Escape or closing the
// box counts as No, so a caller goes on only after a real Yes.
bool ViewerActions::_askYesNo(const QString &text, bool withParent)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, _questionParent(withParent));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// Unlike _askYesNo this takes no choice of parent: the question stands over the owner itself.
bool ViewerActions::_confirm(const QString &text)
{
    return CoQuestion::confirm(_questionParent(true), text, QCoreApplication::applicationName());
}

// Must be called before start(), or the processor's first signals could be missed. A rename
// changes paths, so its results go to slots that move the thumbnail records along. For other runs
// success is passed straight on as fileChanged, with its source and destination paths as the
// arguments.
void ViewerActions::_connectBatch(ViewerBatchProcessor *processor, bool rename)
{
    connect(processor, &ViewerBatchProcessor::started, this, &ViewerActions::onBatchStarted);
    connect(processor, &ViewerBatchProcessor::finished, this, &ViewerActions::onBatchFinished);
    if (rename) {
        connect(processor, &ViewerBatchProcessor::success, this, &ViewerActions::onRenameSucceeded);
        connect(processor, &ViewerBatchProcessor::restored, this, &ViewerActions::onRenameRestored);
    } else {
        connect(processor, &ViewerBatchProcessor::success, this, &ViewerActionTable::fileChanged);
    }
}

// A null result means there is nothing to run, and callers must test for it before they connect or
// start anything. The processor comes back without data, signals or a start, so each caller can
// wire it in its own way.
ViewerBatchProcessor *ViewerActions::_newProcessor(const QList<QString> &files)
{
    ViewerBatchService *batch = ViewerServices::batchService();
    ViewerBatchProcessor *processor = batch && !files.isEmpty() ? batch->createProcessor(mOwner) : nullptr;
    if (processor) {
        processor->setMinimumDuration(1000);
        processor->setAutoClose(true);
    }
    return processor;
}

// The common path for runs that need no dialog of their own. perFileData is either empty or runs
// parallel to files, one entry for each path, while parameters hold for the whole run. The order
// is fixed: connect, hand over the data, then start.
void ViewerActions::_runBatch(int worker, const QList<QString> &files, const QVariantMap &parameters,
                              const QList<QVariant> &perFileData)
{
    ViewerBatchProcessor *processor = _newProcessor(files);
    if (!processor)
        return;
    _connectBatch(processor, false);
    processor->setData(ViewerBatchProcessor::Worker(worker), files, perFileData, parameters);
    processor->start();
}

// Here the service shows the dialog first and hands back a processor that is ready to run, which
// is why setData is not called. A null processor ends the step with no batchStarted or
// batchFinished sent.
void ViewerActions::_runOptionsDialog(int dialog, const QString &configKey, const QList<QString> &files)
{
    ViewerBatchService *batch = ViewerServices::batchService();
    if (!batch || files.isEmpty())
        return;
    ViewerBatchProcessor *processor =
        batch->execOptionsDialog(ViewerBatchService::OptionsDialog(dialog), configKey, files, mOwner);
    if (!processor)
        return;
    // Only the rename dialog's run reports new paths; the resize, format and split runs report
    // fileChanged.
    _connectBatch(processor, dialog == ViewerBatchService::RenameDialog);
    processor->start();
}

void ViewerActions::onBatchStarted()
{
    // The widget belongs to others and is held by a QPointer, so it may be unset or already
    // destroyed by the time a run starts. The signal goes out either way.
    if (mWaitingWidget)
        mWaitingWidget->showWaitingIfInvisible(false, 500);
    emit batchStarted();
}

void ViewerActions::onBatchFinished()
{
    // The waiting display is taken down before batchFinished, so a slot that opens a dialog on
    // that signal does not find it still showing.
    if (mWaitingWidget)
        mWaitingWidget->hideWaitingIfVisible();
    emit batchFinished();
}

void ViewerActions::openWithAction(const QList<QString> &)
{
    // The submenu opens the file; the entry itself does nothing.
}

// Just the first file is revealed, even when several are selected.
void ViewerActions::showInFinderAction(const QList<QString> &files)
{
    if (!files.isEmpty())
        CoSys::openFinder(FS::PathInfo::fromPath(files.first()));
}

void ViewerActions::copyAction(const QList<QString> &files)
{
    if (files.isEmpty())
        return;
    // The toast confirms a copy that succeeded; a failed one shows no message here.
    if (CoSys::copyFilesToClipboard(QStringList(files), false))
        CoToast::showMessage(CoToast::centerOfWidget(mOwner), tr("clipboard/copycomplete"), true, 0);
}

// Works in three steps: note the chosen items, ask unless the setting turns the question off, then
// delete. The question names the path for a single file and gives the number for several.
void ViewerActions::deleteAction(const QList<QString> &files)
{
    if (files.isEmpty())
        return;
    // The items as the user picks them: the answer to the question goes for them
    // alone, not for whatever takes their names while it is asked.
    QList<FS::ChosenItem> chosen;
    chosen.reserve(files.size());
    for (const QString &path : files)
        chosen.append(FS::chosenItem(path));
    // The setting counts as on when it has not been stored, so a fresh configuration asks.
    if (CoConfig::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool()) {
        const QString text = files.size() == 1 ? tr("fileop/querydelete").arg(files.first())
                                               : tr("fileop/querydeletefiles").arg(files.size());
        if (!_askYesNo(text, false))
            return;
    }
    // Only the paths reported as removed are followed up, so files that could not be deleted keep
    // their flag and send no signal. The flag is reset to 0 before fileChanged, so a file that
    // later appears under the same path does not inherit it.
    const QList<QString> removed = FS::deleteChosenItems(chosen);
    for (const QString &path : removed) {
        ThumbnailDatabase::instance()->setFlag(path, 0, false);
        emit fileChanged(path, path);
    }
}

void ViewerActions::duplicateAction(const QList<QString> &files)
{
    _runBatch(ViewerBatchProcessor::DuplicateWorker, files,
              {{QStringLiteral("title"), tr("filecopy/duplicate")}});
}

void ViewerActions::splitFileName(const QString &fileName, QString *baseName, QString *extension)
{
    // The last dot decides: "a.b.jpg" gives "a.b" and ".jpg", "notes" gives "notes" and an empty
    // extension, and ".profile" gives an empty base name with ".profile" as the extension. Joining
    // the two parts always restores the original name.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    *baseName = dot < 0 ? fileName : fileName.left(dot);
    *extension = dot < 0 ? QString() : fileName.mid(dot);
}

// One file gets the small dialog below; several go to the batch rename. The dialog edits the base
// name alone and the extension is put back afterwards, so a file's format ending cannot be changed
// here.
void ViewerActions::renameAction(const QList<QString> &files)
{
    if (files.isEmpty())
        return;
    if (files.size() > 1) {
        renameMultipleAction(files);
        return;
    }
    const QString path = files.first();
    const QString oldName = QFileInfo(path).fileName();
    QString baseName, extension;
    splitFileName(oldName, &baseName, &extension);

    QDialog dialog(mOwner);
    dialog.setObjectName(QStringLiteral("renameDialog"));
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(tr("cmd/rename"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(tr("file/newname"), &dialog);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label);
    auto *edit = new QLineEdit(baseName, &dialog);
    edit->setObjectName(QStringLiteral("renameEdit"));
    edit->setMinimumWidth(320);
    // No slash, backslash, colon, question mark or asterisk.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\/\\\\\\:\\?\\*]*")), edit));
    layout->addWidget(edit);
    layout->addSpacing(16);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The advanced (batch) rename, for the selection as it is when the dialog closes;
    // reached by the table's own rename keys pressed again inside the dialog.
    if (_offersOptionsDialog(ViewerBatchService::RenameDialog)) {
        const QKeySequence expandKey(Qt::CTRL | Qt::Key_E);
        // The reset role keeps this button from sending accepted or rejected; the slot behind it
        // closes the dialog itself.
        QPushButton *expand = buttons->addButton(
            QLatin1Char(' ') + tr("cmd/expand") + Shortcut::tooltip(expandKey) + QLatin1Char(' '),
            QDialogButtonBox::ResetRole);
        expand->setObjectName(QStringLiteral("expandButton"));
        expand->setShortcut(expandKey);
        connect(expand, &QPushButton::clicked, this, &ViewerActions::onAdvancedRenameButtonClicked);
        auto *f2 = new QAction(&dialog);
        f2->setShortcut(QKeySequence(Qt::Key_F2));
        // The key has to work while the line edit has the focus, hence a context that covers the
        // dialog's children.
        f2->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // F2 clicks the button instead of calling the slot: the slot finds the dialog through
        // sender(), which must be a widget inside it, and a QAction is not one.
        connect(f2, &QAction::triggered, expand, &QPushButton::click);
        dialog.addAction(f2);
    }
    layout->addWidget(buttons);

    if (dialog.exec() == QDialog::Accepted) {
        QString newName = edit->text();
        if (newName.isEmpty())
            return;
        newName += extension;
        // The file layer refuses a name that exists, the file's own included; an
        // unchanged name is no rename at all.
        if (newName == oldName)
            return;
        const FS::PathInfo location = FS::PathInfo::fromPath(path);
        // Without at least one component there is no last id to replace further down.
        if (location.count() < 1)
            return;
        // renameItem fills in the id of the renamed item. Putting it in place of the last id in a
        // copy of the location yields the new path, while the untouched original still yields the
        // old one.
        FS::PathId id;
        if (!FS::renameItem(location, newName, id))
            return;
        FS::PathInfo renamed = location;
        renamed.replaceLastId(id);
        const QString oldPath = location.path();
        const QString newPath = renamed.path();
        // The thumbnail record follows the file before the signal goes out, so slots of
        // fileRenamed can already look it up under the new path.
        ThumbnailDatabase::instance()->setModifiedWithCopyFlag(newPath, oldPath, true);
        emit fileRenamed(oldPath, newPath);
    } else if (dialog.property("_reqAdvanced").toBool() && mHandler) {
        renameMultipleAction(mHandler->selectedPathList());
    }
}

void ViewerActions::onAdvancedRenameButtonClicked()
{
    auto *widget = qobject_cast<QWidget *>(sender());
    auto *dialog = widget ? qobject_cast<QDialog *>(widget->window()) : nullptr;
    if (!dialog)
        return;
    // The mark has to be set before reject() ends the dialog's exec(), because renameAction reads
    // it right after. Rejecting also makes sure the typed name is not applied.
    dialog->setProperty("_reqAdvanced", true);
    dialog->reject();
}

void ViewerActions::renameMultipleAction(const QList<QString> &files)
{
    _runOptionsDialog(ViewerBatchService::RenameDialog, QStringLiteral("Viewer/Rename"), files);
}

// The batch counterpart of the last steps of renameAction, called once for each success the
// processor reports.
void ViewerActions::onRenameSucceeded(const QString &srcFilePath, const QString &dstFilePath)
{
    ThumbnailDatabase::instance()->setModifiedWithCopyFlag(dstFilePath, srcFilePath, true);
    emit fileRenamed(srcFilePath, dstFilePath);
}

// The arguments keep the order of the first rename, so they are swapped here: after a.jpg became
// b.jpg and was put back, the call brings (a.jpg, b.jpg) and the signal says b.jpg is now a.jpg.
void ViewerActions::onRenameRestored(const QString &srcFilePath, const QString &dstFilePath)
{
    ThumbnailDatabase::instance()->setModifiedWithCopyFlag(srcFilePath, dstFilePath, true);
    emit fileRenamed(dstFilePath, srcFilePath);
}

void ViewerActions::resizeAction(const QList<QString> &files)
{
    _runOptionsDialog(ViewerBatchService::ResizeDialog, QStringLiteral("Viewer/Resize"), files);
}

void ViewerActions::formatAction(const QList<QString> &files)
{
    _runOptionsDialog(ViewerBatchService::FormatDialog, QStringLiteral("Viewer/Format"), files);
}

void ViewerActions::splitAction(const QList<QString> &files)
{
    _runOptionsDialog(ViewerBatchService::SplitDialog, QStringLiteral("Viewer/Split"), files);
}

// The stacking service owns the whole step from its dialog on; no batch processor is made here, so
// this method sends neither batchStarted nor batchFinished. The HDR variant differs only in the
// keyword.
void ViewerActions::imageFocusStacksAction(const QList<QString> &files)
{
    if (ViewerStackingService *stacking = ViewerServices::stackingService(); stacking && !files.isEmpty())
        stacking->createDialog(QStringLiteral("focus"), mOwner, files);
}

void ViewerActions::imageHDRStacksAction(const QList<QString> &files)
{
    if (ViewerStackingService *stacking = ViewerServices::stackingService(); stacking && !files.isEmpty())
        stacking->createDialog(QStringLiteral("hdr"), mOwner, files);
}

// Needs exactly one file; an empty list and a larger selection are both ignored without a
// question. The mode is passed on unchanged.
void ViewerActions::wallpaperAction(const QList<QString> &files, int mode)
{
    if (files.size() != 1)
        return;
    if (_askYesNo(tr("wallpaper/confirm"), true))
        CoSys::setWallpaper(FS::PathInfo::fromPath(files.first()), mode);
}

// The second argument is ignored, which is why sharePopupAction can pass an empty string and get
// the same result.
void ViewerActions::shareAction(const QList<QString> &files, const QString &)
{
    if (!files.isEmpty())
        CoSys::openShareFiles(QStringList(files));
}

void ViewerActions::sharePopupAction(const QList<QString> &files)
{
    shareAction(files, QString());
}
