/*
 * Adds the type choice and the grid switch to the controls of the base panel and passes user input
 * on. Type and grid changes go straight to the preview widget and render nothing, while slider and
 * check box changes call processImage().
 */
#include "EditorTransformPanel.h"

#include "EditorTransformPreviewWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

EditorTransformPanel::EditorTransformPanel(QWidget *parent, const QMargins &margins)
    : EditorCopyTransformPanel(parent, margins, tr("filter/transform"))
    , mTypeGroup(new QButtonGroup(this))
    , mGridBox(new QCheckBox(tr("filteroption/showgrid"), this))
{
    controlLayout()->addStretch(1);
    controlLayout()->addWidget(new QLabel(tr("type"), this));
    auto *types = new QVBoxLayout;
    types->setContentsMargins(11, 0, 0, 0);
    types->setSpacing(0);
    const char *const typeKeys[] = {QT_TR_NOOP("filter/distort"), QT_TR_NOOP("filter/perspective"),
                                    QT_TR_NOOP("filter/skew")};
    // The loop index becomes the button id, and onTypeChanged() passes that id to the band as its
    // mode, so the order of typeKeys must match the band's mode numbers.
    for (int id = 0; id < 3; ++id) {
        auto *radio = new QRadioButton(tr(typeKeys[id]), this);
        mTypeGroup->addButton(radio, id);
        types->addWidget(radio);
    }
    // Checking a button from code does not emit idClicked, so onTypeChanged() does not run here.
    mTypeGroup->button(0)->setChecked(true);
    controlLayout()->addLayout(types);
    addSizeAndFill(controlLayout());
    controlLayout()->addWidget(mGridBox);
    controlLayout()->addStretch(1);

    connect(mTypeGroup, &QButtonGroup::idClicked, this, &EditorTransformPanel::onTypeChanged);
    // clicked reports user actions only; code that checks the box itself has to call
    // onGridChanged() too.
    connect(mGridBox, &QCheckBox::clicked, this, &EditorTransformPanel::onGridChanged);
    finishButtons();
}

void EditorTransformPanel::onTypeChanged()
{
    // The new way of dragging takes effect with the next drag; nothing renders now.
    previewWidget()->setMode(mTypeGroup->checkedId());
}

void EditorTransformPanel::onSliderBoxChanged(double)
{
    processImage();
}

void EditorTransformPanel::onCheckBoxToggled()
{
    processImage();
}

// The grid is an overlay of the preview, so the working image need not be rendered again.
void EditorTransformPanel::onGridChanged()
{
    previewWidget()->setShowGrid(mGridBox->isChecked());
}
