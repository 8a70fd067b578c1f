/*
 * Runs the preview as a chain steered by the stage name in each run's property. onValueChanged
 * picks the stage to start with, and onFilterFinished intercepts a good contrast result, gives it
 * to the canvas item and starts the blur on it; other results go on to the base class. The item
 * joins the scene in onSourceImagePrepared and is taken out again in leave(), while the panel
 * keeps it for its whole life.
 */
#include "EditorPropertyMiniature.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorMiniatureItem.h"
#include "FilterMiniatureWorker.h"

#include <QButtonGroup>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Holds "contrast" or "lensblur" for a preview stage and "all" for the whole chain.
const QString kMiniatureStage = QStringLiteral("mode");

} // namespace

EditorPropertyMiniature::EditorPropertyMiniature(EditorArea *area)
    : EditorEffectWidget(area, "filter/miniature", true, new FilterMiniatureWorker)
    , mModeGroup(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    struct ModeTab
    {
        const char *icon;
        int mode;
    };
    // The number is both the button's id in the group and the mode handed to the item, so the tabs
    // can be reordered without changing the modes.
    const ModeTab tabs[] = {{"editor_miniature_linear", 1},
                            {"editor_miniature_reflected", 2},
                            {"editor_miniature_circular", 0}};
    for (int i = 0; i < 3; ++i) {
        auto *button = new CoIconButton(QString::fromLatin1(tabs[i].icon), this);
        button->setIconModeTab();
        button->setCheckable(true);
        button->setProperty("_tab", true);
        button->setProperty("_first", i == 0);
        button->setProperty("_last", i == 2);
        button->setStyleSheet(QStringLiteral("qproperty-stretch: stretchIcon;"));
        mModeGroup->addButton(button, tabs[i].mode);
        row->addWidget(button);
    }
    mModeGroup->setExclusive(true);
    connect(mModeGroup, &QButtonGroup::idClicked, this, &EditorPropertyMiniature::onModeButtonClicked);
    contentLayout()->addLayout(row);

    mAmount = addSliderBox("amount", 0, 100, 50, 50);
    mContrast = addSliderBox("color/contrast", 0, 100, 50, 50);
    CoSliderBox::adjustGroupLayout({mAmount, mContrast});

    addCompareButton(CompareNormalWide);
    addStandardButtons(0);
    // Presses on the canvas edit the focus shape.
    setFlags(ViewCompareFlag, false);

    mItem = new EditorMiniatureItem(this);
}

EditorPropertyMiniature::~EditorPropertyMiniature()
{
    // A scene deletes the items it still holds, in which case the QPointer is null. Otherwise the
    // item is removed first, which returns its ownership, and then deleted here.
    if (!mItem)
        return;
    if (mItem->scene())
        mItem->scene()->removeItem(mItem);
    delete mItem.data();
}

EditorMiniatureItem *EditorPropertyMiniature::item() const
{
    return mItem;
}

CoIconButton *EditorPropertyMiniature::modeButton(int mode) const
{
    return static_cast<CoIconButton *>(mModeGroup->button(mode));
}

void EditorPropertyMiniature::onSourceImagePrepared()
{
    setDragScrollingEnabled(false);
    addGraphicsItem(mItem);
    // The item has to be set up before the base class call below, which brings back the controls
    // and starts the first run.
    mItem->enter(originalImageSize());
    mItem->showRubberBandShortly();
    // The controls come back to their defaults and the chain starts with its first stage.
    EditorEffectWidget::onSourceImagePrepared();
}

void EditorPropertyMiniature::restoreDefaults()
{
    // The tab follows the item's current mode instead of a fixed default. The blocker keeps this
    // from looking like a user's choice.
    if (QAbstractButton *button = mModeGroup->button(mItem->mode())) {
        const QSignalBlocker blocker(mModeGroup);
        button->setChecked(true);
    }
}

void EditorPropertyMiniature::fillProperty(ActionProperty &property, bool)
{
    property.set(kMiniatureStage, QStringLiteral("all"));
    property.set(QStringLiteral("amount"), int(mAmount->value()));
    // Maps the slider's 0 to 100 onto -100 to 100: 50 gives 0 and 75 gives 50.
    property.set(QStringLiteral("contrast"), int(2 * mContrast->value() - 100));
    property.set(QStringLiteral("miniatureParameters"), mItem->parameters());
}

void EditorPropertyMiniature::_runStage(const QImage &image, const QString &mode, bool postProcessing)
{
    ActionProperty property = makeProperty(false);
    // Replaces the "all" that fillProperty has set, so the worker runs this stage alone.
    property.set(kMiniatureStage, mode);
    if (postProcessing)
        property.set(QStringLiteral("isPostProcessing"), true);
    runFilter(image, property);
}

void EditorPropertyMiniature::onValueChanged()
{
    if (!isActive() || sourceImage().isNull())
        return;
    // The amount changes only the blur of the last contrast stage.
    if (sender() == mAmount && !mContrastImage.isNull())
        _runStage(mContrastImage, QStringLiteral("lensblur"), false);
    else
        _runStage(sourceImage(), QStringLiteral("contrast"), false);
}

void EditorPropertyMiniature::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // Must be read before the next statement overwrites it.
    const QString stage = property.value(kMiniatureStage).toString();
    // What the panel shows is always the whole chain's.
    property.set(kMiniatureStage, QStringLiteral("all"));
    // A failed contrast run, or one that ends after the panel was closed, starts no blur and goes
    // to the base class like a final result.
    if (stage == QLatin1String("contrast") && !image.isNull() && filterResult == 0 && isActive()) {
        mContrastImage = image;
        mItem->setImage(image);
        _runStage(image, QStringLiteral("lensblur"), true);
        return;
    }
    EditorEffectWidget::onFilterFinished(image, property, filterResult);
}

void EditorPropertyMiniature::onModeButtonClicked(int mode)
{
    mItem->setMode(mode);
    mItem->showRubberBandShortly();
}

void EditorPropertyMiniature::compareImage(bool on)
{
    EditorEffectWidget::compareImage(on);
    // The item draws over the canvas and would cover part of the original during a comparison.
    mItem->setVisible(!on);
}

void EditorPropertyMiniature::viewEnterEvent(QEvent *event)
{
    EditorEffectWidget::viewEnterEvent(event);
    mItem->enterEvent();
}

void EditorPropertyMiniature::viewLeaveEvent(QEvent *event)
{
    EditorEffectWidget::viewLeaveEvent(event);
    mItem->leaveEvent();
}

void EditorPropertyMiniature::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    EditorEffectWidget::sceneMouseEvent(event);
    // The base class sees the event first; it is accepted only if the item used it.
    if (mItem->mouseEvent(event))
        event->accept();
}

void EditorPropertyMiniature::leave()
{
    mItem->leave();
    // Closing during a comparison would otherwise leave the item hidden at the next opening.
    mItem->setVisible(true);
    if (mItem->scene())
        removeGraphicsItem(mItem);
    // Without this, a change of the amount after reopening could blur the previous photo's
    // contrast picture.
    mContrastImage = QImage();
    EditorEffectWidget::leave();
}
