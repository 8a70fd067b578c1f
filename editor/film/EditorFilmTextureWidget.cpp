/*
 * Enters the textures tab in the registry and adds to the content list base what is particular to
 * textures: the slider ranges, the action made from the sliders and the way back from a stored
 * action to the sliders. makeProperty and restore must agree on keys and units, or an edited step
 * would come back with other values.
 */
#include "EditorFilmTextureWidget.h"

#include "CoSliderBox.h"
#include "EditorFilmTabRegistry.h"
#include "FilterWorkerRegistry.h"
#include "TextureImageLoaderDelegate.h"

#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace {

// Runs when the library loads and claims position 5 among the film tabs. The worker test is only
// stored here and asked when a panel collects its tabs, so the texture worker may be registered
// later than this tab.
[[maybe_unused]] const bool textureTabRegistered = EditorFilmTabRegistry::add(
    {0, 5, false, [] { return FilterWorkerRegistry::contains(QStringLiteral("FilterTextureWorker")); },
     [](EditorFilmPanel *panel) { return new EditorFilmTextureWidget(panel); }});

} // namespace

EditorFilmTextureWidget::EditorFilmTextureWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmContentListWidget(panel, parent, QStringLiteral(":/res/overlay/texture"), QStringLiteral("Texture"),
                                  QStringLiteral("Texture"))
    , mScaleSlider(new CoSliderBox(CoSliderBox::Integer, this))
{
    painter()->setImageLoaderDelegate(new TextureImageLoaderDelegate);

    QGridLayout *grid = parameterGrid();
    amountSlider()->setRange(1, {50, 100, 150}, 200);
    amountSlider()->setValue(100);
    grid->addWidget(new QLabel(tr("amount"), this), 0, 0);
    grid->addWidget(amountSlider(), 0, 1);
    mScaleSlider->setRange(50, {75, 100, 150}, 200);
    mScaleSlider->setValue(100);
    grid->addWidget(new QLabel(tr("scale"), this), 1, 0);
    grid->addWidget(mScaleSlider, 1, 1);
    grid->setColumnStretch(1, 1);
    connect(mScaleSlider, &CoSliderBox::valueChanged, this, &EditorFilmTextureWidget::onValueChanged);
}

QString EditorFilmTextureWidget::name() const
{
    return tr("filter/textures");
}

QString EditorFilmTextureWidget::displayName(const QString &key) const
{
    if (key.isEmpty())
        return key;
    // Only the first letter changes case: "rough-canvas" becomes "Rough canvas".
    QString rest = key.mid(1);
    return key.left(1).toUpper() + rest.replace(QLatin1Char('-'), QLatin1Char(' '));
}

ActionProperty EditorFilmTextureWidget::makeProperty(bool, bool useSelectedPath)
{
    ActionProperty property = startProperty(useSelectedPath);
    property.set(QStringLiteral("amount"), amountSlider()->value());
    // The slider counts in percent and the action stores a factor, so 75 is kept as 0.75 and
    // restore multiplies by 100 again. The amount is stored as the slider shows it.
    property.set(QStringLiteral("scale"), mScaleSlider->value() / 100.0);
    property.set(QStringLiteral("base"), 128);
    return property;
}

void EditorFilmTextureWidget::restore(const ActionProperty &actionProperty)
{
    amountSlider()->setValue(actionProperty.value(QStringLiteral("amount")).toInt());
    // The slider keeps the whole part of a stored scale; far-off values are held first.
    const double scale = qBound(-1e6, actionProperty.value(QStringLiteral("scale")).toDouble() * 100, 1e6);
    mScaleSlider->setValue(std::isfinite(scale) ? scale : 0);
}
