#include "EditorBrushMixer.h"

#include "BrushCommandImage.h"
#include "BrushMixerEngine.h"
#include "CoSliderBox.h"
#include "EditorBrushFactory.h"

#include <QVBoxLayout>

LV_EDITOR_BRUSH(EditorBrushMixer, 14, {});

namespace {
constexpr int kMixerDefaultAmount = 25;
}

EditorBrushMixer::EditorBrushMixer() : mEngine(new BrushMixerEngine)
{
    setFlags(0xff, false);
    setFlags(CommandBrush | HasUndo | ApplyEachStroke, true);
    connect(mEngine, &BrushMixerEngine::progressChanged, this, &EditorBrush::emitProgressChanged);
    connect(mEngine, &BrushMixerEngine::rectUpdated, this, &EditorBrush::rectUpdated);
    restoreConfig();
}

EditorBrushMixer::~EditorBrushMixer()
{
    delete mEngine;
    mEngine = nullptr;
}

QString EditorBrushMixer::name() const { return tr("brush/mixerbrush"); }

void EditorBrushMixer::onSaveConfig(QVariantMap &map) const
{
    map.insert(QStringLiteral("amount"), mEngine->amount());
}

void EditorBrushMixer::onRestoreConfig(const QVariantMap &map)
{
    mEngine->setAmount(map.contains(QStringLiteral("amount")) ? map.value(QStringLiteral("amount")).toInt()
                                                              : kMixerDefaultAmount);
}

QWidget *EditorBrushMixer::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    mSlider = new CoSliderBox(CoSliderBox::Integer, widget);
    mSlider->setObjectName(QStringLiteral("mixerStrengthSlider"));
    mSlider->setSliderType(CoSlider::Bar);
    mSlider->setPrefix(tr("strength"));
    mSlider->setRange(1, 100);
    mSlider->setValue(mEngine->amount());
    mSlider->setTracking(false);
    connect(mSlider, &CoSliderBox::valueChanged, this, &EditorBrushMixer::onSliderChanged);
    layout->addWidget(mSlider);
    return widget;
}

void EditorBrushMixer::onSliderChanged(double value)
{
    if (sender() == mSlider)
        mEngine->setAmount(int(value));
    saveConfig();
}

void EditorBrushMixer::enter() { mEngine->setMode(BrushMixerEngine::Paint); }

void EditorBrushMixer::prepare(const QImage *source, QImage *result) { mEngine->init(source, result); }

void EditorBrushMixer::setRadius(int radius) { mEngine->setRadius(radius); }

QVariantMap EditorBrushMixer::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("data"), mEngine->parameters());
    return map;
}

QVariant EditorBrushMixer::processCommand(int id, const QVariant &value)
{
    switch (id) {
    case PressCommand:
        return mEngine->pressed(value.toPoint());
    case MoveCommand:
        return mEngine->moved(value.toPoint());
    case ReleaseCommand:
        mEngine->released(value.toPoint());
        return QRect();
    case ModifiedQuery:
        return mEngine->undoCount() > 0;
    case RestoreCommand:
        brushCommandRestore(mEngine, value);
        return QVariant();
    default:
        return QVariant();
    }
}
