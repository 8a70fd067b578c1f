/*
 * Sets out the straighten panel: the preview, the angle slider and the keep-size box stand in one
 * column, with the help button and the Cancel and Apply buttons on the control side. The base
 * class supplies the angle controls and handles acceptance; this class places them, sizes the
 * preview and describes the run in makeProperty.
 */
#include "EditorStraightenPanel.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorRotatePreviewWidget.h"
#include "FilterStraightenWorker.h"
#include "HelpUtil.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kStraightenPanelControlWidth = 240;
constexpr int kStraightenPanelMinPreviewWidth = 300;
// Used as the action, as the "mode" value and as the name passed to the base class along with the
// worker.
const QString kStraightenPanelAction = QStringLiteral("Straighten");

} // namespace

EditorStraightenPanel::EditorStraightenPanel(QWidget *parent, const QMargins &margins)
    : EditorAnglePanel(parent, margins, false, kStraightenPanelAction, new FilterStraightenWorker,
                       kStraightenPanelControlWidth)
    , mHelpButton(new CoIconButton(QStringLiteral("editor_help"), this))
{
    setTitle(tr("rotate/straighten"));
    leftLayout()->setSpacing(12);
    leftLayout()->addWidget(previewWidget(), 1);
    angleBox()->setMinimumWidth(kStraightenPanelMinPreviewWidth);
    leftLayout()->addWidget(angleBox());
    leftLayout()->addWidget(keepSizeBox(), 0, Qt::AlignRight);

    setControlMinWidth(kStraightenPanelControlWidth);
    controlLayout()->addStretch(1);
    mHelpButton->setProperty("_style", QStringLiteral("minIcon"));
    controlLayout()->addWidget(mHelpButton, 0, Qt::AlignRight);

    connect(mHelpButton, &CoIconButton::clicked, this, &EditorStraightenPanel::onHelpButtonClicked);
    connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
    connect(addApplyButton(), &CoIconButton::clicked, this, &EditorAnglePanel::onAccepted);
}

// Previews and the applied run get the same property. The angle keeps its fraction in both, since
// a slope of 0.25 degrees would be lost as an integer.
ActionProperty EditorStraightenPanel::makeProperty(bool) const
{
    ActionProperty property(kStraightenPanelAction, QVariantMap());
    property.set(QStringLiteral("mode"), kStraightenPanelAction);
    property.set(QStringLiteral("angle"), angleBox()->value());
    property.set(QStringLiteral("keepOriginalSize"), keepSizeBox()->isChecked());
    return property;
}

void EditorStraightenPanel::onContentResize(const QSize &size)
{
    // At a content width of 900 the room is 660, and a 4000 x 3000 photo fills it if the height
    // allows 495. The lower bound matches the slider's minimum width, so preview and slider can
    // share the column.
    const int room = std::max(kStraightenPanelMinPreviewWidth, size.width() - kStraightenPanelControlWidth);
    const QSize photo = image().size().scaled(room, size.height(), Qt::KeepAspectRatio);
    previewWidget()->setFixedWidth(std::max(kStraightenPanelMinPreviewWidth, photo.width()));
    // The slider and the check box stand below the preview, and 24 is the two layout gaps of 12
    // between the three widgets. With hints of 30 and 20, a height of 700 leaves 626; a very low
    // window gives 0 and not a negative height.
    previewWidget()->setFixedHeight(std::max(0, size.height() - angleBox()->sizeHint().height()
                                                    - keepSizeBox()->sizeHint().height() - 24));
}

void EditorStraightenPanel::onHelpButtonClicked()
{
    CoFix::fixHover(mHelpButton);
    HelpUtil::showHelp(QStringLiteral("editor_straighten"));
}
