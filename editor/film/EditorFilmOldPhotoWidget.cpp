/*
 * Offers aged-photo pictures as a film tab with placement, an amount and a choice between two
 * blend modes. makeProperty() writes the control state into an action and restore() reads it back,
 * so a key changed in one must change in the other. The folder constant feeds both the list and
 * isOldPhotoPath(), which also decides whether this tab or the overlays tab answers for a stored
 * action.
 */
#include "EditorFilmOldPhotoWidget.h"

#include "ColorUtil.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmTabRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString kOldPhotoFolder = QStringLiteral(":/res/overlay/oldphoto");

[[maybe_unused]] const bool oldPhotoTabRegistered = EditorFilmTabRegistry::add(
    {0, 3, false, {}, [](EditorFilmPanel *panel) { return new EditorFilmOldPhotoWidget(panel); }});

} // namespace

EditorFilmOldPhotoWidget::EditorFilmOldPhotoWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmContentListWidget(panel, parent, kOldPhotoFolder, QStringLiteral("OldPhoto"),
                                  QStringLiteral("Overlay"))
    , mSoftLightBox(new QCheckBox(tr("blendmode/softlight"), this))
{
    QGridLayout *grid = parameterGrid();
    grid->addLayout(makePlacementRow(), 0, 0, 1, 2);

    amountSlider()->setRange(0, 50, 100);
    amountSlider()->setValue(80);
    grid->addWidget(new QLabel(tr("amount"), this), 1, 0);
    grid->addWidget(amountSlider(), 1, 1);

    grid->addWidget(mSoftLightBox, 2, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    // clicked is emitted for the user's clicks but not for setChecked(), so restoring the box does
    // not report a changed value.
    connect(mSoftLightBox, &QCheckBox::clicked, this, &EditorFilmOldPhotoWidget::onValueChanged);
}

QString EditorFilmOldPhotoWidget::name() const
{
    return tr("filter/oldphotos");
}

bool EditorFilmOldPhotoWidget::isOldPhotoPath(const QString &path)
{
    // The folder is resolved through CoResource first; an empty result from fileBelow() means the
    // path is not below it.
    return !CoResource::fileBelow(path, CoResource::path(kOldPhotoFolder)).isEmpty();
}

bool EditorFilmOldPhotoWidget::canHandle(const ActionProperty &actionProperty) const
{
    return EditorFilmContentListWidget::canHandle(actionProperty)
           && isOldPhotoPath(actionProperty.value(QStringLiteral("path")).toString());
}

QString EditorFilmOldPhotoWidget::displayName(const QString &key) const
{
    QString title = key;
    // "oldphoto_a-03" becomes "A03". Both replacements work on the local copy, and a key with
    // neither prefix comes back unchanged.
    return title.replace(QLatin1String("oldphoto_a-"), QLatin1String("A"))
        .replace(QLatin1String("oldphoto_b-"), QLatin1String("B"));
}

ActionProperty EditorFilmOldPhotoWidget::makeProperty(bool useTransform, bool useSelectedPath)
{
    ActionProperty property = startProperty(useSelectedPath);
    addPlacement(property, useTransform);
    const auto mode = mSoftLightBox->isChecked() ? ColorUtil::BlendSoftLight : ColorUtil::BlendOverlay;
    property.set(QStringLiteral("blend"), ColorUtil::idOfBlendMode(mode));
    // The photo is laid over the picture by the mode, not the picture over the photo.
    property.set(QStringLiteral("reverseorder"), true);
    return property;
}

void EditorFilmOldPhotoWidget::restore(const ActionProperty &actionProperty)
{
    restorePlacement(actionProperty);
    // The box knows two states, so a stored mode other than soft light clears it, and the next
    // makeProperty() writes overlay.
    mSoftLightBox->setChecked(ColorUtil::blendModeFromId(actionProperty.value(QStringLiteral("blend")).toString())
                              == ColorUtil::BlendSoftLight);
}
