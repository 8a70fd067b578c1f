/*
 * Wraps a BrushLiquifyEngine as an editor brush: a table of deform modes becomes a page of radio
 * rows, and a clicked row passes its mode straight to the engine. Entering the brush goes back to
 * Move, in the engine and on the page if there is one. Undo, redo, discard and the record counts
 * reach the engine as commands through processCommand(), which leaves other ids to the base class.
 */
#include "EditorBrushLiquify.h"

#include "CoIconButton.h"
#include "EditorBrushFactory.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QVBoxLayout>

LV_EDITOR_BRUSH(EditorBrushLiquify, 16, {});

namespace {

struct LiquifyRow
{
    const char *textKey;
    // An engine DeformMode that also serves as the row's button id, so a clicked id can be cast
    // straight back to the mode.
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

EditorBrushLiquify::EditorBrushLiquify() : EditorEngineBrush(30)
{
    setFlags(CommandBrush | HasUndo, true);
    restoreConfig();
}

QString EditorBrushLiquify::name() const { return tr("liquify/liquify"); }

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
        // Nothing is connected to the icon here; the choice is made by the radio button.
        auto *icon = new CoIconButton(QLatin1String(entry.icon), widget);
        icon->setIconModeExtra(CoIconButton::extraNoHoverPressed);
        icon->setProperty("_style", QStringLiteral("minIcon"));
        grid->addWidget(icon, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    connect(mModeGroup, &QButtonGroup::idClicked, this,
            [this](int id) { engine()->setMode(BrushLiquifyEngine::DeformMode(id)); });
    addStrengthSlider(widget, layout, QStringLiteral("liquifyStrengthSlider"), true);
    return widget;
}

void EditorBrushLiquify::enter()
{
    engine()->setMode(BrushLiquifyEngine::Move);
    // Checking a button from code does not emit idClicked, so the engine gets its mode from the
    // call above. The pointer is null before a page is made and again once the page has deleted
    // its group.
    if (mModeGroup)
        if (QAbstractButton *button = mModeGroup->button(BrushLiquifyEngine::Move))
            button->setChecked(true);
}

QVariant EditorBrushLiquify::processCommand(int id, const QVariant &value)
{
    switch (id) {
    case UndoCountQuery:
        return engine()->undoCount();
    case RedoCountQuery:
        return engine()->redoCount();
    case DiscardCommand:
        return engine()->reset();
    case UndoCommand:
    case RedoCommand: {
        // Undo and redo need the picture passed under "resultImage"; without one the command
        // answers false and the engine is not called.
        QImage *image = brushCommandImage(value.toMap().value(QStringLiteral("resultImage")));
        if (!image)
            return false;
        return id == UndoCommand ? engine()->undo(image) : engine()->redo(image);
    }
    default:
        return EditorEngineBrush::processCommand(id, value);
    }
}
