/*
 * Gives the viewer its batch runs: each run is a BatchProcessor wrapped in an adapter that passes
 * calls down to the dialog and repeats the dialog's signals upwards. A run comes either fresh, to
 * be filled through setData() and then started, or already prepared by an options dialog that was
 * accepted. Either way the adapter is the dialog's child, so the caller's pointer ends with the
 * dialog.
 */
#include "BatchViewerService.h"

#include "BatchDuplicateWorker.h"
#include "BatchExifWorker.h"
#include "BatchFlagWorker.h"
#include "BatchFormatDialog.h"
#include "BatchProcessor.h"
#include "BatchRenameDialog.h"
#include "BatchResizeDialog.h"
#include "BatchRotateWorker.h"
#include "BatchSplitDialog.h"

namespace
{

// Drives one progress dialog; a child of it, so both go when the dialog closes.
class BatchViewerProcessor : public ViewerBatchProcessor
{
public:
    explicit BatchViewerProcessor(BatchProcessor *dialog)
        : ViewerBatchProcessor(dialog)
        , mDialog(dialog)
    {
        setObjectName(QStringLiteral("batchViewerProcessor"));
        connect(dialog, &BatchProcessor::started, this, &ViewerBatchProcessor::started);
        // Picks the finished signal without arguments; where a name has overloads, a bare member
        // pointer would be ambiguous.
        connect(dialog, QOverload<>::of(&BatchProcessor::finished), this, &ViewerBatchProcessor::finished);
        connect(dialog, &BatchProcessor::success, this, &ViewerBatchProcessor::success);
        connect(dialog, &BatchProcessor::restored, this, &ViewerBatchProcessor::restored);
        connect(dialog, &BatchProcessor::writeFailed, this, &ViewerBatchProcessor::writeFailed);
    }

    void setMinimumDuration(int ms) override { mDialog->setMinimumDuration(ms); }
    void setAutoClose(bool autoClose) override { mDialog->setAutoClose(autoClose); }
    void setData(Worker worker, const QList<QString> &files, const QList<QVariant> &perFileData,
        const QVariantMap &parameters) override
    {
        mDialog->setData(makeWorker(worker), files, perFileData, parameters, SaveLocationConfig(),
            SaveNameConfig(), SaveOptionConfig());
    }
    void start() override { mDialog->start(); }

private:
    static BatchWorker *makeWorker(Worker worker)
    {
        // The workers get no parent, because Qt does not move an object with a parent to another
        // thread.
        switch (worker) {
        case DuplicateWorker:
            return new BatchDuplicateWorker;
        case RotateWorker:
            return new BatchRotateWorker;
        case ExifWorker:
            return new BatchExifWorker;
        case FlagWorker:
            return new BatchFlagWorker;
        }
        return nullptr;
    }

    BatchProcessor *mDialog;
};

} // namespace

ViewerBatchProcessor *BatchViewerService::createProcessor(QWidget *parent)
{
    return new BatchViewerProcessor(new BatchProcessor(parent));
}

namespace
{

// Runs an options dialog modally over the files and hands out the run it prepared.
template<typename Dialog, typename Files>
ViewerBatchProcessor *runOptionsDialog(const QString &configKey, const Files &files, QWidget *parent)
{
    auto *dialog = new Dialog(configKey, parent);
    BatchProcessor *processor = dialog->exec(files) == QDialog::Accepted ? dialog->processor() : nullptr;
    // Deletion waits for the event loop, and the processor handed out is used beyond that, so it
    // must not be a child of this dialog.
    dialog->deleteLater();
    return processor ? new BatchViewerProcessor(processor) : nullptr;
}

} // namespace

ViewerBatchProcessor *BatchViewerService::execOptionsDialog(
    OptionsDialog dialog, const QString &configKey, const QList<QString> &files, QWidget *parent)
{
    switch (dialog) {
    case ResizeDialog:
        // Files is deduced from the argument, so the conversion here decides which list type
        // exec() receives.
        return runOptionsDialog<BatchResizeDialog>(configKey, QStringList(files), parent);
    case FormatDialog:
        return runOptionsDialog<BatchFormatDialog>(configKey, files, parent);
    case SplitDialog:
        return runOptionsDialog<BatchSplitDialog>(configKey, files, parent);
    case RenameDialog:
        return runOptionsDialog<BatchRenameDialog>(configKey, QStringList(files), parent);
    }
    return nullptr;
}

bool BatchViewerService::offersOptionsDialog(OptionsDialog dialog) const
{
    // Keep this in step with the switch in execOptionsDialog(): a dialog named here without a case
    // there would come back as null, just like a cancelled one.
    return dialog == ResizeDialog || dialog == FormatDialog || dialog == SplitDialog
        || dialog == RenameDialog;
}

bool BatchViewerService::isSupportedExtension(int kind, const QString &extension)
{
    return BatchExifWorker::isSupportedExtension(kind, extension);
}
