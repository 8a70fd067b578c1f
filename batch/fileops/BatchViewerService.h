#pragma once

#include "ViewerServices.h"

// The viewer's batch runs: its duplicate, rotate, metadata and flag commands run
// through a BatchProcessor with the default output options; its resize command
// runs the resize dialog, which prepares the processor with the options chosen, and
// so do its format change, split and the renaming of several files with theirs.
class BatchViewerService : public ViewerBatchService
{
public:
    ViewerBatchProcessor *createProcessor(QWidget *parent) override;
    ViewerBatchProcessor *execOptionsDialog(OptionsDialog dialog, const QString &configKey,
                                            const QList<QString> &files, QWidget *parent) override;
    bool offersOptionsDialog(OptionsDialog dialog) const override;
    bool isSupportedExtension(int kind, const QString &extension) override;
};
