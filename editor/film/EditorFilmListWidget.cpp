/*
 * Keeps a list of looks, the previewed entry and a placement transform in step for the tabs
 * derived from it. List signals and transform buttons update mPreviewIndex, mTransformIndex and
 * mTransform first, and then call a render hook of the derived tab, which can rely on the new
 * state. Entering follows the same order, with signals blocked until the restored state is
 * complete.
 */
#include "EditorFilmListWidget.h"

#include "CoIconButton.h"
#include "WidgetUtil.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct FilmListCommand
{
    const char *icon;
    const char *command;
};
// The second string is both the button's object name and the command onCommandButtonClicked()
// compares, so the two places must change together.
const FilmListCommand kFilmListCommands[] = {
    {"common_fliph", "flipX"},
    {"common_flipv", "flipY"},
    {"common_rotate270", "rotate270"},
    {"common_rotate90", "rotate90"},
};

} // namespace

EditorFilmListWidget::EditorFilmListWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmWidget(panel, parent)
    , mList(new CoImageListWidget(this))
    , mGrid(new QGridLayout)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    // The stretch of 1 gives spare height to the list and leaves the control grid at its natural
    // size.
    layout->addWidget(mList, 1);
    mGrid->setContentsMargins(parameterLayoutMargin());
    layout->addLayout(mGrid);

    mList->setColumnCount(3);
    mList->setNameVisible(true);
    connect(mList, &CoImageListWidget::fileSelected, this, &EditorFilmListWidget::onFileSelected);
}

bool EditorFilmListWidget::isClicked() const
{
    return mList->isClicked();
}

void EditorFilmListWidget::setClicked(bool clicked)
{
    mList->setClicked(clicked);
}

QHBoxLayout *EditorFilmListWidget::makeTransformRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (const FilmListCommand &command : kFilmListCommands) {
        auto *button = new CoIconButton(QString::fromLatin1(command.icon), this);
        button->setProperty("_cmd", QString::fromLatin1(command.command));
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setObjectName(QString::fromLatin1(command.command));
        connect(button, &CoIconButton::clicked, this, &EditorFilmListWidget::onCommandButtonClicked);
        row->addWidget(button, 2);
    }
    return row;
}

void EditorFilmListWidget::enter(const ActionProperty &actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    // Restoring moves the list and the controls; unblocked, their signals would start renders from
    // half-restored values.
    WidgetUtil::blockSignalsChildren(this, true);
    if (resetSelection)
        mList->setFilePath(QString());
    if (!actionProperty.parameters().isEmpty()) {
        // A path the list does not hold selects its first entry, "none".
        mList->setFilePath(actionProperty.value(QStringLiteral("path")).toString());
        restore(actionProperty);
    }
    // With nothing selected the index is negative and counts as entry 0. Both indexes start equal,
    // so the restored transform belongs to the previewed entry.
    mPreviewIndex = std::max(0, mList->selectedIndex());
    mTransformIndex = mPreviewIndex;
    WidgetUtil::blockSignalsChildren(this, false);
    renderEntered();
}

void EditorFilmListWidget::onFileSelected(const QString &filePath, bool doubleClick)
{
    if (doubleClick) {
        Q_EMIT accepted();
        return;
    }
    // Hovering entry 5 while entry 3 is selected sets the preview to 5 and leaves the transform
    // with 3, so previewsTransform() is false until the pointer returns.
    mPreviewIndex = std::max(0, mList->indexOf(filePath));
    // Another entry starts without the turns of the previous one.
    if (mList->selectedIndex() != mTransformIndex) {
        mTransformIndex = mList->selectedIndex();
        mTransform.reset();
    }
    renderSelection();
}

void EditorFilmListWidget::onCommandButtonClicked()
{
    const QString command = sender() ? sender()->property("_cmd").toString() : QString();
    // QTransform applies the newest step to a point first. After rotate90, which takes (1, 0) to
    // (0, 1), a flipX makes the same point end at (0, -1).
    if (command == QLatin1String("flipX"))
        mTransform.scale(-1, 1);
    else if (command == QLatin1String("flipY"))
        mTransform.scale(1, -1);
    else if (command == QLatin1String("rotate270"))
        mTransform.rotate(270);
    else if (command == QLatin1String("rotate90"))
        mTransform.rotate(90);
    renderTransform();
}
