#include "EditorPropertyWhiteBalance.h"

#include "FilterWhiteBalanceWorker.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

EditorPropertyWhiteBalance::EditorPropertyWhiteBalance(EditorArea *area)
    : EditorColorPickWidget(area)
{
    auto *comment = new QLabel(QObject::tr("filter/whitebalancecomment"));
    comment->setWordWrap(true);
    contentLayout()->addWidget(comment);
    mPreserve = new QCheckBox(QObject::tr("filteroption/preserveluminosity"));
    connect(mPreserve, &QCheckBox::stateChanged, this, &EditorPropertyWhiteBalance::onValueChanged);
    contentLayout()->addWidget(mPreserve);
    addStandardButtons(WithCompare | WithReset);
    setWorker(new FilterWhiteBalanceWorker);
}

EditorPropertyWhiteBalance::~EditorPropertyWhiteBalance() = default;

void EditorPropertyWhiteBalance::onSourceImagePrepared()
{
    startPicking();
    mPickedColor = 0;
    {
        const QSignalBlocker blocker(mPreserve);
        mPreserve->setChecked(true);
    }
    showModified(false);
}

void EditorPropertyWhiteBalance::colorPicked(QRgb color, const QPoint &)
{
    mPickedColor = color;
    runOnSource();
}

void EditorPropertyWhiteBalance::onValueChanged()
{
    if (mPickedColor != 0)
        runOnSource();
}

ActionProperty EditorPropertyWhiteBalance::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(QObject::tr("filter/whitebalance"));
    property.set(QStringLiteral("color"), mPickedColor);
    property.set(QStringLiteral("preserve_luminosity"), mPreserve->isChecked());
    return property;
}

void EditorPropertyWhiteBalance::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    if (!image.isNull())
        setActionButtonsEnabled(true);
    EditorColorPickWidget::onFilterFinished(image, property, filterResult);
}

void EditorPropertyWhiteBalance::onResetClicked()
{
    mPickedColor = 0;
    showModified(false);
}
