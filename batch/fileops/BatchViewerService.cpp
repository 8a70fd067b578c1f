#include "BatchViewerService.h"

#include "BatchDuplicateWorker.h"
#include "BatchExifWorker.h"
#include "BatchFlagWorker.h"
#include "BatchProcessor.h"
#include "BatchRenameDialog.h"
#include "BatchResizeDialog.h"
#include "BatchRotateWorker.h"

namespace {

// Drives one progress dialog; a child of it, so both go when the dialog closes.
class BatchViewerProcessor : public ViewerBatchProcessor
{
public:
    explicit BatchViewerProcessor(BatchProcessor *dialog) : ViewerBatchProcessor(dialog), mDialog(dialog)
    {
        setObjectName(QStringLiteral("batchViewerProcessor"));
        connect(dialog, &BatchProcessor::started, this, &ViewerBatchProcessor::started);
        connect(dialog, QOverload<>::of(&BatchProcessor::finished), this, &ViewerBatchProcessor::finished);
        connect(dialog, &BatchProcessor::success, this, &ViewerBatchProcessor::success);
        connect(dialog, &BatchProcessor::restored, this, &ViewerBatchProcessor::restored);
    }

    void setMinimumDuration(int ms) override { mDialog->setMinimumDuration(ms); }
    void setAutoClose(bool autoClose) override { mDialog->setAutoClose(autoClose); }
    void setData(Worker worker, const QList<QString> &files, const QList<QVariant> &perFileData,
                 const QVariantMap &parameters) override
    {
        mDialog->setData(makeWorker(worker), files, perFileData, parameters, SaveLocationConfig(), SaveNameConfig(),
                         SaveOptionConfig());
    }
    void start() override { mDialog->start(); }

private:
    static BatchWorker *makeWorker(Worker worker)
    {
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

ViewerBatchProcessor *BatchViewerService::execOptionsDialog(OptionsDialog dialog, const QString &configKey,
                                                            const QList<QString> &files, QWidget *parent)
{
    if (dialog == RenameDialog) {
        auto *renameDialog = new BatchRenameDialog(configKey, parent);
        BatchProcessor *processor =
            renameDialog->exec(QStringList(files)) == QDialog::Accepted ? renameDialog->processor() : nullptr;
        renameDialog->deleteLater();
        return processor ? new BatchViewerProcessor(processor) : nullptr;
    }
    if (dialog != ResizeDialog)
        return nullptr;
    auto *options = new BatchResizeDialog(configKey, parent);
    BatchProcessor *processor = options->exec(files) == QDialog::Accepted ? options->processor() : nullptr;
    options->deleteLater();
    return processor ? new BatchViewerProcessor(processor) : nullptr;
}

bool BatchViewerService::offersOptionsDialog(OptionsDialog dialog) const
{
    return dialog == ResizeDialog || dialog == RenameDialog;
}

bool BatchViewerService::isSupportedExtension(int kind, const QString &extension)
{
    return BatchExifWorker::isSupportedExtension(kind, extension);
}
