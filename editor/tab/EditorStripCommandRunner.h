#pragma once

#include "ActionProperty.h"
#include "StripCommandRunner.h"

#include <memory>

class FilterProcessor;
class FilterWorkerSet;

// The thumbnail strips' image commands, run through the filter framework with a
// set of five workers: "Rotate", "Color" and the colour worker's "Brighten",
// "Darken" and "Deepen" presets. Starts queue behind each other and are answered
// in order; a failed or cancelled run answers a null image.
class EditorStripCommandRunner : public StripCommandRunner
{
    Q_OBJECT

public:
    explicit EditorStripCommandRunner(QObject *parent = nullptr);
    ~EditorStripCommandRunner() override;

    bool start(const QString &command, const QImage &image) override;

    // The action a command runs; null for a command this runner does not know.
    ActionProperty actionProperty(const QString &command) const;

private Q_SLOTS:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    std::unique_ptr<FilterWorkerSet> mWorkerSet;
    FilterProcessor *mProcessor = nullptr;
};
