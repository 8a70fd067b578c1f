/*
 * Offers overlay pictures as a film tab with a free choice of blend mode and stacking order.
 * Changes to the controls go to onValueChanged(), while makeProperty() packs the current state
 * into an action and restore() brings back the placement and the mode. It shares the "Overlay"
 * mode with the old-photo tab, so canHandle() has to divide stored actions by the picture's
 * folder.
 */
#include "EditorFilmOverlayWidget.h"

#include "BlendModeComboBox.h"
#include "ColorUtil.h"
#include "CoSliderBox.h"
#include "EditorFilmOldPhotoWidget.h"
#include "EditorFilmTabRegistry.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

[[maybe_unused]] const bool overlayTabRegistered = EditorFilmTabRegistry::add(
    {0, 2, false, {}, [](EditorFilmPanel *panel) { return new EditorFilmOverlayWidget(panel); }});

} // namespace

EditorFilmOverlayWidget::EditorFilmOverlayWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmContentListWidget(panel, parent, QStringLiteral(":/res/overlay/overlay"), QStringLiteral("Overlay"),
                                  QStringLiteral("Overlay"))
    , mBlendModeBox(new BlendModeComboBox(this))
    , mReverseOrderBox(new QCheckBox(tr("filteroption/reverseorder"), this))
{
    QGridLayout *grid = parameterGrid();
    grid->addLayout(makePlacementRow(), 0, 0, 1, 2);

    amountSlider()->setRange(0, 50, 100);
    amountSlider()->setValue(90);
    grid->addWidget(new QLabel(tr("amount"), this), 1, 0);
    grid->addWidget(amountSlider(), 1, 1);

    // Room for every mode lets the popup open without scrolling.
    mBlendModeBox->setMaxVisibleItems(mBlendModeBox->count());
    // Set before the connection below, so the starting mode does not trigger onValueChanged()
    // during construction.
    mBlendModeBox->setBlendMode(ColorUtil::BlendOverlay);
    WheelEventEater::instance()->addComboBox(mBlendModeBox);
    grid->addWidget(new QLabel(tr("blendmode/blendmode"), this), 2, 0);
    grid->addWidget(mBlendModeBox, 2, 1);

    grid->addWidget(mReverseOrderBox, 3, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    // Unlike the check box's clicked, this signal also fires when code changes the index, so
    // restore() relies on its caller having blocked the children's signals.
    connect(mBlendModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorFilmOverlayWidget::onValueChanged);
    connect(mReverseOrderBox, &QCheckBox::clicked, this, &EditorFilmOverlayWidget::onValueChanged);
}

QString EditorFilmOverlayWidget::name() const
{
    return tr("filter/overlays");
}

bool EditorFilmOverlayWidget::canHandle(const ActionProperty &actionProperty) const
{
    // The negated folder test mirrors the one in the old-photo tab; without it both tabs would
    // claim the same stored picture.
    return EditorFilmContentListWidget::canHandle(actionProperty)
           && !EditorFilmOldPhotoWidget::isOldPhotoPath(actionProperty.value(QStringLiteral("path")).toString());
}

QString EditorFilmOverlayWidget::displayName(const QString &key) const
{
    if (key.isEmpty())
        return key;
    // "film_a-02" splits into "f" and "ilm_a-02" and ends as "Film A02". The replacements see only
    // the part after the first letter, so a marker at the very start of a key stays as it is.
    QString rest = key.mid(1);
    rest.replace(QLatin1String("_a-"), QLatin1String(" A")).replace(QLatin1String("_b-"), QLatin1String(" B"));
    return key.left(1).toUpper() + rest;
}

ActionProperty EditorFilmOverlayWidget::makeProperty(bool useTransform, bool useSelectedPath)
{
    ActionProperty property = startProperty(useSelectedPath);
    addPlacement(property, useTransform);
    // The box's row number is not the mode itself; it is mapped to a mode first and stored as that
    // mode's id, the form restore() reads.
    const auto mode = ColorUtil::BlendMode(BlendModeComboBox::indexToBlendMode(mBlendModeBox->currentIndex()));
    property.set(QStringLiteral("blend"), ColorUtil::idOfBlendMode(mode));
    property.set(QStringLiteral("reverseorder"), mReverseOrderBox->isChecked());
    return property;
}

void EditorFilmOverlayWidget::restore(const ActionProperty &actionProperty)
{
    restorePlacement(actionProperty);
    // The stacking order is not part of what is restored.
    mBlendModeBox->setBlendMode(ColorUtil::blendModeFromId(actionProperty.value(QStringLiteral("blend")).toString()));
}
