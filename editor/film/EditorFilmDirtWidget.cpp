/*
 * Registers the dirt tab and turns its controls into one action: makeProperty takes the base's
 * property, adds the placement, then the colour and shadow with the blend modes they imply. A
 * colour click swaps the slider's amount, recolours the list through mBlack, which the painter
 * reads by pointer, and asks for a preview. Restoring an action sets the same controls without
 * going through that click, so it updates the flag and the list itself.
 */
#include "EditorFilmDirtWidget.h"

#include "ColorUtil.h"
#include "CoSliderBox.h"
#include "EditorFilmDirtItemDelegate.h"
#include "EditorFilmTabRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

[[maybe_unused]] const bool dirtTabRegistered = EditorFilmTabRegistry::add(
    {0, 4, false, {}, [](EditorFilmPanel *panel) { return new EditorFilmDirtWidget(panel); }});

} // namespace

EditorFilmDirtWidget::EditorFilmDirtWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmContentListWidget(panel, parent, QStringLiteral(":/res/overlay/dirt"), QStringLiteral("Dirt"),
                                  QStringLiteral("Dirt"), new EditorFilmDirtItemDelegate)
    , mTypeGroup(new QButtonGroup(this))
    , mShadowBox(new QCheckBox(tr("filteroption/shadow"), this))
{
    QGridLayout *grid = parameterGrid();
    grid->addLayout(makePlacementRow(), 0, 0, 1, 4);

    auto *amountRow = new QHBoxLayout;
    amountRow->setContentsMargins(0, 0, 0, 0);
    amountRow->addWidget(new QLabel(tr("amount"), this));
    amountSlider()->setRange(0, 50, 100);
    amountSlider()->setValue(mLightAmount);
    amountRow->addWidget(amountSlider(), 1);
    grid->addLayout(amountRow, 1, 0, 1, 4);

    const struct
    {
        Type type;
        const char *key;
    } types[] = {{White, "color/white"}, {Gray, "color/gray"}, {Black, "color/black"}};
    for (const auto &type : types) {
        auto *button = new QRadioButton(tr(type.key), this);
        // Gray is the starting colour, which agrees with mBlack being false and the slider showing
        // mLightAmount.
        button->setChecked(type.type == Gray);
        mTypeGroup->addButton(button, type.type);
        // The type is also the button's id and gives its column: White (1) goes to column 0, Black
        // (3) to column 2, leaving column 3 for the shadow box.
        grid->addWidget(button, 2, type.type - 1);
    }
    grid->addWidget(mShadowBox, 2, 3, Qt::AlignRight);

    connect(mTypeGroup, &QButtonGroup::idClicked, this, &EditorFilmDirtWidget::onTypeClicked);
    connect(amountSlider(), &CoSliderBox::valueChanged, this, &EditorFilmDirtWidget::onAmountChanged);
    connect(mShadowBox, &QCheckBox::clicked, this, &EditorFilmDirtWidget::onValueChanged);
}

QString EditorFilmDirtWidget::name() const
{
    return tr("filter/dirtscratches");
}

QString EditorFilmDirtWidget::displayName(const QString &key) const
{
    // "abc-dust" becomes "dust"; a key of four characters or fewer gives an empty title.
    return key.mid(4);
}

QVariant EditorFilmDirtWidget::entryData() const
{
    return QVariant::fromValue(static_cast<void *>(const_cast<bool *>(&mBlack)));
}

void EditorFilmDirtWidget::onTypeClicked(int id)
{
    // Set before the repaint below, since the painter reads this flag to choose the colours.
    mBlack = id == Black;
    {
        // Blocked so that the swap, say from 80 to 40 on choosing black, asks for no preview of
        // its own; requestTask below asks once for both changes.
        const QSignalBlocker block(amountSlider());
        amountSlider()->setValue(mBlack ? mBlackAmount : mLightAmount);
    }
    list()->repaintIndex(-1);
    requestTask();
}

// The base's own connection to the slider asks for the preview.
void EditorFilmDirtWidget::onAmountChanged()
{
    const int amount = int(amountSlider()->value());
    if (mTypeGroup->checkedId() == Black)
        mBlackAmount = amount;
    else
        mLightAmount = amount;
}

ActionProperty EditorFilmDirtWidget::makeProperty(bool useTransform, bool useSelectedPath)
{
    ActionProperty property = startProperty(useSelectedPath);
    addPlacement(property, useTransform);
    const int type = mTypeGroup->checkedId();
    property.set(QStringLiteral("invert"), type == Black);
    property.set(QStringLiteral("type"), type);
    // Screen can only lighten the photo and multiply can only darken it, which suits white and
    // black dirt.
    const ColorUtil::BlendMode blend = type == Gray    ? ColorUtil::BlendExclusion
                                       : type == Black ? ColorUtil::BlendMultiply
                                                       : ColorUtil::BlendScreen;
    property.set(QStringLiteral("blend"), ColorUtil::idOfBlendMode(blend));
    property.set(QStringLiteral("shadow"), mShadowBox->isChecked());
    // The two extra blend modes, for the light and the dark side, are written only while the
    // shadow is on.
    if (mShadowBox->isChecked()) {
        const bool gray = type == Gray;
        property.set(QStringLiteral("blendlight"),
                     ColorUtil::idOfBlendMode(gray ? ColorUtil::BlendExclusion : ColorUtil::BlendScreen));
        property.set(QStringLiteral("blenddark"),
                     ColorUtil::idOfBlendMode(gray ? ColorUtil::BlendColorBurn : ColorUtil::BlendMultiply));
    }
    return property;
}

void EditorFilmDirtWidget::restore(const ActionProperty &actionProperty)
{
    // The stored amounts of the colours stay as the user left them.
    restorePlacement(actionProperty);
    mShadowBox->setChecked(actionProperty.value(QStringLiteral("shadow")).toBool());
    const int type = actionProperty.value(QStringLiteral("type")).toInt();
    // Checking a button in code does not emit idClicked, so onTypeClicked does not run: the flag
    // is set here, and the slider is not switched to a stored amount.
    mBlack = type == Black;
    if (QAbstractButton *button = mTypeGroup->button(type))
        button->setChecked(true);
    list()->repaintIndex(-1);
}
