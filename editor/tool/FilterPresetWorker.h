#pragma once

#include "Filter3DlutWorker.h"
#include "FilterWorker.h"

#include <QHash>
#include <QVariantList>
#include <QVector>

// One tool a filter preset can chain: its tool id, the translation key of its title,
// the class of its worker (made through FilterWorkerRegistry) and the role in which
// the chain manager runs it.
struct FilterPresetTool
{
    QString id;
    QString titleKey;
    QString workerClass;
    Filter3DLutWorkerItem::LutWorkerType role;
};

// Applies a filter chain ("filterList": {"id", "parameters"} maps) entry by entry
// with the workers of the preset tools, optionally resuming from a cache of stage
// images: "_presetImagePtrList" holds one QImage address per entry, which receives
// that entry's output, and "_presetStartIndex" names the first entry to run, the
// run starting from the image behind the pointer before it. The cache is used only
// when the list has a non-null address for every entry; otherwise the whole chain
// runs from the input. An id without a worker, or a step that answers a null
// image, passes its image on unchanged. Every run first resets the workers, whose
// own caches key stages by parameters and size, not by pixels.
class FilterPresetWorker : public FilterWorker
{
public:
    FilterPresetWorker();
    ~FilterPresetWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    // The tools of the preset chain in the order the preset panel offers them;
    // a tool takes part only when its worker class is registered.
    static const QVector<FilterPresetTool> &tools();
    // Enters a new worker of every tool whose class is registered into manager,
    // under the tool's id and role, in table order.
    static void addToolWorkers(Filter3DlutManagerWorker &manager);
    // The most entries a chain read from a file may hold.
    static constexpr int kMaxEntries = 256;
    // A chain from outside made safe to keep and run: false when it holds more than
    // kMaxEntries entries; otherwise out is the chain with the known keys of every
    // entry whose tool has a worker bounded to what that tool's panel offers, and
    // everything else (unknown ids and keys) kept as it is.
    static bool boundedChain(const QVariantList &chain, QVariantList &out);

private:
    QHash<QString, FilterWorker *> mWorkers;
    QHash<QString, FilterParamSpec> mSpecs;
};
