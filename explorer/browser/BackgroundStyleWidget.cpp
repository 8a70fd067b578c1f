/*
 * Builds a grid of exclusive, checkable swatches, one for each scheme in the list, and translates
 * between the checked button and a scheme. A button carries its scheme's id as a dynamic property,
 * and both reading and setting the choice go through that id, so no separate record of the current
 * scheme exists.
 */
#include "BackgroundStyleWidget.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>

namespace {
const char *const kIdProperty = "_id";
}

BackgroundStyleWidget::BackgroundStyleWidget(QWidget *parent)
    : QWidget(parent)
    , mButtonGroup(new QButtonGroup(this))
{
    // Queued connections can copy the signal's argument only if its type is registered under the
    // name the signal uses.
    qRegisterMetaType<StyleResource::BackgroundStyle>("StyleResource::BackgroundStyle");
    auto *layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    mButtonGroup->setExclusive(true);
    const QList<StyleResource::BackgroundStyle> schemes = StyleResource::BackgroundStyle::list();
    for (int i = 0; i < schemes.size(); ++i) {
        const StyleResource::BackgroundStyle &scheme = schemes.at(i);
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        // An exclusive group starts with nothing checked, so the first scheme is chosen here.
        button->setChecked(i == 0);
        button->setProperty(kIdProperty, scheme.id);
        // The swatch shows the scheme's background; a frame marks the chosen one.
        button->setStyleSheet(QStringLiteral("QToolButton { %1; min-width: 24px; min-height: 24px;"
                                             " border: 1px solid rgba(128, 128, 128, 160); border-radius: 3px; }"
                                             " QToolButton:checked { border: 2px solid palette(highlight); }"
                                             " QToolButton:disabled { background: transparent; }")
                                  .arg(scheme.css));
        mButtonGroup->addButton(button);
        // With five to a row, i = 7 lands in row 1, column 2.
        layout->addWidget(button, i / ButtonsPerRow, i % ButtonsPerRow);
    }
    setLayout(layout);
    // buttonClicked follows clicks, not setChecked, which keeps setBackgroundStyle silent.
    connect(mButtonGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &BackgroundStyleWidget::onButtonClicked);
}

StyleResource::BackgroundStyle BackgroundStyleWidget::backgroundStyle() const
{
    const QAbstractButton *checked = mButtonGroup->checkedButton();
    return StyleResource::BackgroundStyle(checked ? checked->property(kIdProperty).toString() : QString());
}

void BackgroundStyleWidget::setBackgroundStyle(const StyleResource::BackgroundStyle &style)
{
    const QList<QAbstractButton *> buttons = mButtonGroup->buttons();
    for (QAbstractButton *button : buttons) {
        // The exclusive group unchecks the former button by itself.
        if (button->property(kIdProperty).toString() == style.id)
            button->setChecked(true);
    }
    if (!mButtonGroup->checkedButton() && !buttons.isEmpty())
        buttons.first()->setChecked(true);
}

void BackgroundStyleWidget::onButtonClicked()
{
    Q_EMIT backgroundStyleChanged(backgroundStyle());
}
