#include "EditorBrushLiquify.h"

#include "BrushCommandImage.h"
#include "BrushLiquifyEngine.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBrushFactory.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QVBoxLayout>

LV_EDITOR_BRUSH(EditorBrushLiquify, 16, {});

namespace {

constexpr int kLiquifyDefaultAmount = 30;

struct LiquifyRow
{
    const char *textKey;
    int mode;
    const char *icon;
};
// The mode rows in the order the controls list them.
const LiquifyRow kLiquifyRows[] = {
    {"liquify/move", BrushLiquifyEngine::Move, "editor_liquify_move"},
    {"liquify/remove", BrushLiquifyEngine::Remove, "editor_liquify_remove"},
    {"liquify/grow", BrushLiquifyEngine::Grow, "editor_liquify_grow"},
    {"liquify/shrink", BrushLiquifyEngine::Shrink, "editor_liquify_shrink"},
    {"liquify/swirlcw", BrushLiquifyEngine::SwirlCw, "editor_liquify_swirlcw"},
    {"liquify/swirlccw", BrushLiquifyEngine::SwirlCcw, "editor_liquify_swirlccw"},
};

} // namespace

EditorBrushLiquify::EditorBrushLiquify() : mEngine(new BrushLiquifyEngine)
{
    setFlags(0xff, false);
    setFlags(CommandBrush | HasUndo, true);
    connect(mEngine, &BrushLiquifyEngine::progressChanged, this, &EditorBrush::emitProgressChanged);
    connect(mEngine, &BrushLiquifyEngine::rectUpdated, this, &EditorBrush::rectUpdated);
    restoreConfig();
}

EditorBrushLiquify::~EditorBrushLiquify()
{
    delete mEngine;
    mEngine = nullptr;
}

QString EditorBrushLiquify::name() const { return tr("liquify/liquify"); }

void EditorBrushLiquify::onSaveConfig(QVariantMap &map) const
{
    map.insert(QStringLiteral("amount"), mEngine->amount());
}

void EditorBrushLiquify::onRestoreConfig(const QVariantMap &map)
{
    mEngine->setAmount(map.contains(QStringLiteral("amount")) ? map.value(QStringLiteral("amount")).toInt()
                                                              : kLiquifyDefaultAmount);
}

QWidget *EditorBrushLiquify::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    layout->addLayout(grid);
    mModeGroup = new QButtonGroup(widget);
    mModeGroup->setExclusive(true);
    int row = 0;
    for (const LiquifyRow &entry : kLiquifyRows) {
        auto *radio = new QRadioButton(tr(entry.textKey), widget);
        radio->setObjectName(QStringLiteral("liquifyMode%1").arg(entry.mode));
        radio->setChecked(true);
        mModeGroup->addButton(radio, entry.mode);
        grid->addWidget(radio, row, 0);
        auto *icon = new CoIconButton(QLatin1String(entry.icon), widget);
        icon->setIconModeExtra(CoIconButton::extraNoHoverPressed);
        icon->setProperty("_style", QStringLiteral("minIcon"));
        grid->addWidget(icon, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    connect(mModeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &EditorBrushLiquify::onButtonClicked);

    mSlider = new CoSliderBox(CoSliderBox::Integer, widget);
    mSlider->setObjectName(QStringLiteral("liquifyStrengthSlider"));
    mSlider->setSliderType(CoSlider::Bar);
    mSlider->setPrefix(tr("strength"));
    mSlider->setRange(1, 100);
    mSlider->setValue(mEngine->amount());
    connect(mSlider, &CoSliderBox::valueChanged, this, &EditorBrushLiquify::onSliderChanged);
    layout->addWidget(mSlider);
    return widget;
}

void EditorBrushLiquify::onSliderChanged(double value)
{
    mEngine->setAmount(int(value));
    saveConfig();
}

void EditorBrushLiquify::onButtonClicked(int id) { mEngine->setMode(BrushLiquifyEngine::DeformMode(id)); }

void EditorBrushLiquify::enter()
{
    mEngine->setMode(BrushLiquifyEngine::Move);
    if (mModeGroup)
        if (QAbstractButton *button = mModeGroup->button(BrushLiquifyEngine::Move))
            button->setChecked(true);
}

void EditorBrushLiquify::prepare(const QImage *source, QImage *result) { mEngine->init(source, result); }

void EditorBrushLiquify::setRadius(int radius) { mEngine->setRadius(radius); }

QVariantMap EditorBrushLiquify::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("data"), mEngine->parameters());
    return map;
}

QVariant EditorBrushLiquify::processCommand(int id, const QVariant &value)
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
    case UndoCountQuery:
        return mEngine->undoCount();
    case RedoCountQuery:
        return mEngine->redoCount();
    case DiscardCommand:
        return mEngine->reset();
    case UndoCommand:
    case RedoCommand: {
        QImage *image = brushCommandImage(value.toMap().value(QStringLiteral("resultImage")));
        if (!image)
            return false;
        return id == UndoCommand ? mEngine->undo(image) : mEngine->redo(image);
    }
    case RestoreCommand:
        brushCommandRestore(mEngine, value);
        return QVariant();
    default:
        return QVariant();
    }
}
