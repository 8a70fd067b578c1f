/*
 * A preset button that carries a second, small button at its right edge and reports that one's
 * clicks as optionClicked.
 */
#include "EditorPropertyPresetItem.h"

EditorPropertyPresetItem::EditorPropertyPresetItem(QWidget *parent)
    : CoIconButton(parent)
    , mOptionButton(new CoIconButton(QStringLiteral("common_apply"), this))
{
    mOptionButton->setIconModeBox();
    mOptionButton->setProperty("_style", QStringLiteral("minIcon"));
    connect(mOptionButton, &CoIconButton::clicked, this, &EditorPropertyPresetItem::optionClicked);
    setStyleSheet(QStringLiteral("padding: 8px;"));
}

void EditorPropertyPresetItem::setId(const QString &id)
{
    mId = id;
    setText(id);
}

void EditorPropertyPresetItem::resizeEvent(QResizeEvent *event)
{
    CoIconButton::resizeEvent(event);
    // In an item 200 by 40 a 24 by 24 button lands at (176, 8).
    mOptionButton->move(width() - mOptionButton->width(), (height() - mOptionButton->height()) / 2);
}
