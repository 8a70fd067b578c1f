#include "EditorPropertyPresetItem.h"

EditorPropertyPresetItem::EditorPropertyPresetItem(QWidget *parent)
    : CoIconButton(parent)
    , mOptionButton(new CoIconButton(QStringLiteral("common_apply"), this))
{
    mOptionButton->setIconModeBox();
    mOptionButton->setProperty("_style", QStringLiteral("minIcon"));
    connect(mOptionButton, &CoIconButton::clicked, this, &EditorPropertyPresetItem::optionClicked);
    setStyleSheet(QStringLiteral("padding: 8px;"));
    // Entries span the panel, so that the option button at the right edge stays
    // clear of the label.
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
}

void EditorPropertyPresetItem::setId(const QString &id)
{
    mId = id;
    setText(id);
}

void EditorPropertyPresetItem::resizeEvent(QResizeEvent *event)
{
    CoIconButton::resizeEvent(event);
    mOptionButton->move(width() - mOptionButton->width(), (height() - mOptionButton->height()) / 2);
}
