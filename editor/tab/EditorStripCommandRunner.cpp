/*
 * Turns a command name into an ActionProperty and runs it on an image through one FilterProcessor.
 * The constructor fills a set of named workers, and actionProperty() picks the action whose name
 * start() then uses as the key to find its worker. The processor's answer comes back through
 * onProcessFinished() and leaves as finished(). Action names and worker keys must therefore match
 * exactly, or start() refuses the command.
 */
#include "EditorStripCommandRunner.h"

#include "FilterColorWorker.h"
#include "FilterProcessor.h"
#include "FilterRotateWorker.h"
#include "FilterWorkerSet.h"

#include <QColor>

EditorStripCommandRunner::EditorStripCommandRunner(QObject *parent)
    : StripCommandRunner(parent)
    , mWorkerSet(std::make_unique<FilterWorkerSet>())
{
    // ActionProperty is an argument of processFinished, and Qt can deliver such a signal through a
    // queued connection only when the type is registered.
    ActionProperty::registerMetaType();
    mWorkerSet->addWorker(QStringLiteral("Rotate"), new FilterRotateWorker);
    mWorkerSet->addWorker(QStringLiteral("Color"), new FilterColorWorker);
    const struct
    {
        const char *name;
        FilterColorWorker::PresetMode mode;
    } presets[] = {{"Brighten", FilterColorWorker::PresetBrighten},
                   {"Darken", FilterColorWorker::PresetDarken},
                   {"Deepen", FilterColorWorker::PresetDeepen}};
    // The preset mode is state of the worker, so each preset needs an instance of its own; a
    // shared one would keep only the last mode set.
    for (const auto &preset : presets) {
        auto *worker = new FilterColorWorker;
        worker->setPresetMode(preset.mode);
        mWorkerSet->addWorker(QString::fromLatin1(preset.name), worker);
    }
    mProcessor = new FilterProcessor(this);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &StripCommandRunner::progressChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorStripCommandRunner::onProcessFinished);
}

// Members are destroyed before QObject deletes its children, so without the explicit delete the
// processor would outlive mWorkerSet.
EditorStripCommandRunner::~EditorStripCommandRunner()
{
    // The processor stops its running request before the workers go.
    delete mProcessor;
}

ActionProperty EditorStripCommandRunner::actionProperty(const QString &command) const
{
    auto rotate = [](int angle) {
        return ActionProperty(QStringLiteral("Rotate"),
                              {{QStringLiteral("mode"), QStringLiteral("Rotate")},
                               {QStringLiteral("angle"), angle},
                               {QStringLiteral("keepOriginalSize"), false},
                               {QStringLiteral("backgroundColor"), QColor(Qt::transparent)}});
    };
    auto color = [](const QString &mode) {
        return ActionProperty(QStringLiteral("Color"), {{QStringLiteral("mode"), mode}});
    };
    // The preset's values come from the worker itself, but the action is renamed to the worker's
    // key. For "darken" the action becomes "Darken", so start() finds the worker that was given
    // PresetDarken.
    auto preset = [this](const QString &name) {
        FilterWorker *worker = mWorkerSet->worker(name);
        ActionProperty property = worker ? worker->presetActionProperty() : ActionProperty();
        property.setAction(name);
        return property;
    };
    if (command == QLatin1String("rotate90"))
        return rotate(90);
    if (command == QLatin1String("rotate270"))
        return rotate(270);
    if (command == QLatin1String("grayscale"))
        return color(QStringLiteral("GrayScale"));
    if (command == QLatin1String("sepia"))
        return color(QStringLiteral("Sepia"));
    if (command == QLatin1String("bandicoot"))
        return color(QStringLiteral("Bandicoot"));
    if (command == QLatin1String("bw")) {
        ActionProperty property = color(QStringLiteral("BlackAndWhite"));
        property.set(QStringLiteral("contrast"), 80);
        return property;
    }
    if (command == QLatin1String("negative"))
        return color(QStringLiteral("Negative"));
    if (command == QLatin1String("brighten"))
        return preset(QStringLiteral("Brighten"));
    if (command == QLatin1String("darken"))
        return preset(QStringLiteral("Darken"));
    if (command == QLatin1String("deepen"))
        return preset(QStringLiteral("Deepen"));
    return ActionProperty();
}

bool EditorStripCommandRunner::start(const QString &command, const QImage &image)
{
    const ActionProperty property = actionProperty(command);
    // An unknown command yields a null property and skips the lookup. On false nothing reached the
    // processor, so this call brings no finished().
    FilterWorker *worker = property.isNull() ? nullptr : mWorkerSet->worker(property.action());
    if (!worker)
        return false;
    mProcessor->processImage(worker, image, property, 0, 0, 100);
    return true;
}

void EditorStripCommandRunner::onProcessFinished(QImage image, ActionProperty, int filterResult)
{
    Q_EMIT finished(filterResult == 0 ? image : QImage());
}
