/*
 * Builds the panel around a photo view and a stack of tabs, and runs the preparation chain that
 * must end before a tab is entered with a picture. onShow starts it with a scale step, the results
 * come back through onProcessFinished, and runPreprocessing sends the next queued action or, when
 * none is left, asks for the thumbnail that ends the chain. Each step carries the value of mChain
 * at its start, and showing or closing the panel raises that number, so late results are
 * recognised. Afterwards the tabs push their renderings through setPreviewImage, and the compare
 * handlers switch the one preview item between mBaseImage and mPreviewImage.
 */
#include "EditorFilmPanel.h"

#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoSys.h"
#include "CompareButtonHelper.h"
#include "EditorFilmTabRegistry.h"
#include "EditorFilmWidget.h"
#include "FilterFilmWorker.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerSet.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStackedWidget>

#include <cmath>

namespace {

const QString kFilmPanelScale = QStringLiteral("Scale");
const QString kFilmPanelPreprocessing = QStringLiteral("Preprocessing");
const QString kFilmPanelThumbnail = QStringLiteral("ScaleThumbnail");
const QString kFilmPanelChain = QStringLiteral("chain");
constexpr int kFilmPanelStackWidth = 350;
constexpr int kFilmPanelButtonColumns = 3;
// Longer tab names get the small font in Portuguese, whose names run long.
constexpr int kFilmPanelLongName = 16;

} // namespace

EditorFilmPanel::EditorFilmPanel(int kind, QWidget *parent, const QMargins &margins, int flags)
    : EditorPanel(parent, margins, flags)
    , mKind(kind)
    , mView(new GraphicsView(this))
    , mPreviewItem(new GraphicsImageItem)
    , mTabButtons(new QButtonGroup(this))
    , mTabStack(new QStackedWidget(this))
{
    // The photo.
    mView->setDragScrollingEnabled(false);
    mView->setEventListener(this);
    // eventFilter watches two objects, the view for its resizes and the viewport for the wheel, so
    // the filter is installed on both.
    mView->installEventFilter(this);
    mView->viewport()->installEventFilter(this);
    mView->viewport()->setCursor(Qt::OpenHandCursor);
    mView->graphicsScene()->addItem(mPreviewItem);
    leftLayout()->addWidget(mView, 1);

    // The tab buttons over the tabs.
    auto *buttonGrid = new QGridLayout;
    buttonGrid->setContentsMargins(0, 0, 0, 0);
    buttonGrid->setHorizontalSpacing(0);
    buttonGrid->setVerticalSpacing(2);
    controlLayout()->addLayout(buttonGrid, 0);
    mTabStack->setMinimumWidth(kFilmPanelStackWidth);
    controlLayout()->addWidget(mTabStack, 1);
    // idClicked comes from user clicks and not from setChecked(), which lets restoreSelected check
    // a button without entering its tab too early.
    connect(mTabButtons, &QButtonGroup::idClicked, this, &EditorFilmPanel::onTabButtonClicked);

    setTitle(kind == 0 ? tr("filter/film") : tr("filter/light"));
    const bool portuguese = CoLanguage::lang() == QLatin1String("pt");
    const QList<EditorFilmTabRegistry::Entry> entries = EditorFilmTabRegistry::entries(kind, flags);
    for (int i = 0; i < entries.size(); ++i) {
        EditorFilmWidget *tab = entries.at(i).create(this);
        mTabStack->addWidget(tab);
        connect(tab, &EditorFilmWidget::accepted, this, &EditorFilmPanel::onAccepted);
        connect(tab, &EditorFilmWidget::finished, this, &EditorFilmPanel::onFinished);

        // With three columns, tab 4 lands in row 1, column 1. If it is the last of five tabs it
        // also gets "_last", although the row has a free cell after it.
        const int row = i / kFilmPanelButtonColumns;
        const int column = i % kFilmPanelButtonColumns;
        auto *button = new CoIconButton(this);
        button->setCheckable(true);
        button->setProperty("_tab", true);
        if (column == 0)
            button->setProperty("_first", true);
        if (column == kFilmPanelButtonColumns - 1 || i == entries.size() - 1)
            button->setProperty("_last", true);
        const QString name = tab->name();
        if (portuguese && name.size() > kFilmPanelLongName)
            button->setProperty("_fontSize", QStringLiteral("small"));
        // A tab's name is plain text; the button would take "&" for a mnemonic.
        button->setText(QString(name).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The stack makes the first widget added its current one, so checking button 0 keeps the
        // buttons in step with it.
        button->setChecked(i == 0);
        buttonGrid->addWidget(button, row, column);
        // The button id equals the tab's index in the stack; onTabButtonClicked, restoreSelected
        // and tabButton rely on the two being the same.
        mTabButtons->addButton(button, i);
    }

    // The panel's buttons.
    CoIconButton *compare = addCompareButton(false);
    CoIconButton *reset = addResetButton(tr("defaults"));
    connect(reset, &CoIconButton::clicked, this, &EditorFilmPanel::onResetButtonClicked);
    connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
    // Apply takes the same way as a tab's accepted() signal, so in both cases the action is stored
    // before the panel closes.
    connect(addApplyButton(QString()), &CoIconButton::clicked, this, &EditorFilmPanel::onAccepted);
    if (kind == 0)
        reset->hide(); // no film tab offers a reset
    else
        _showResetFor(currentTab());

    mCompareHelper = new CompareButtonHelper(compare);
    mCompareHelper->addWidgetForKeyEvent(this);
    connect(mCompareHelper, &CompareButtonHelper::pressed, this, &EditorFilmPanel::onCompareButtonPressed);
    connect(mCompareHelper, &CompareButtonHelper::released, this, &EditorFilmPanel::onCompareButtonReleased);
    // This helper has no button: viewMouseEvent feeds it the mouse events on the photo, and it
    // ends in the same two slots as the button's helper.
    mViewCompareHelper = new CompareButtonHelper(nullptr);
    mViewCompareHelper->setParent(this);
    mViewCompareHelper->setTouchEnabled(false);
    connect(mViewCompareHelper, &CompareButtonHelper::pressed, this, &EditorFilmPanel::onCompareButtonPressed);
    connect(mViewCompareHelper, &CompareButtonHelper::released, this, &EditorFilmPanel::onCompareButtonReleased);

    // As a child of the view the label is placed in view coordinates, which is why its position
    // depends on the view's size alone and not on the photo's scale.
    mFilterNameLabel = new QLabel(mView);
    mFilterNameLabel->setStyleSheet(QStringLiteral(
        "border-radius: 3px; padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;"));
    mFilterNameLabel->hide();

    // The worker set outlives the panel's processor, so a running step never finds
    // its worker gone.
    auto *scale = new FilterScaleWorker;
    auto *film = new FilterFilmWorker;
    filterWorkerSet()->addWorker(kFilmPanelScale, scale);
    filterWorkerSet()->addWorker(kFilmPanelPreprocessing, film);
    mScaleWorker = scale;
    mFilmWorker = film;
    _setStage(0, 0);
}

EditorFilmPanel::~EditorFilmPanel()
{
    // The tabs go with their processors first; the view's scene owns the item.
    while (QWidget *tab = mTabStack->widget(0)) {
        // removeWidget takes the tab out of the stack without deleting it. widget(0) then gives
        // the next tab, and null once the stack is empty, which ends the loop.
        mTabStack->removeWidget(tab);
        delete tab;
    }
}

// ---- the tabs ----

int EditorFilmPanel::tabCount() const
{
    return mTabStack->count();
}

EditorFilmWidget *EditorFilmPanel::tab(int index) const
{
    // An index out of range gives null, as the stack returns null for it and the cast passes that
    // on.
    return qobject_cast<EditorFilmWidget *>(mTabStack->widget(index));
}

EditorFilmWidget *EditorFilmPanel::currentTab() const
{
    return qobject_cast<EditorFilmWidget *>(mTabStack->currentWidget());
}

int EditorFilmPanel::currentIndex() const
{
    return mTabStack->currentIndex();
}

QAbstractButton *EditorFilmPanel::tabButton(int index) const
{
    return mTabButtons->button(index);
}

void EditorFilmPanel::_showResetFor(EditorFilmWidget *tab)
{
    if (resetButton())
        resetButton()->setVisible(tab && tab->isResetEnabled());
}

void EditorFilmPanel::onTabButtonClicked(int id)
{
    // A click on the button already checked still arrives here; without this test the current tab
    // would be left and entered again.
    if (id == mTabStack->currentIndex())
        return;
    EditorFilmWidget *previous = currentTab();
    mTabStack->setCurrentIndex(id);
    // With the base leave(), a tab whose task still runs finishes leaving later on its own, and
    // the next tab is entered without waiting for it.
    if (previous)
        previous->leave();
    EditorFilmWidget *next = currentTab();
    _showResetFor(next);
    // A switch by hand passes an empty action and no reset request; mRestoreProperty and
    // mResetSelection are handed over only at the end of the preparation chain.
    if (next)
        next->enter(ActionProperty(), false);
}

void EditorFilmPanel::onResetButtonClicked()
{
    if (EditorFilmWidget *tab = currentTab())
        tab->reset();
}

void EditorFilmPanel::onAccepted()
{
    if (EditorFilmWidget *tab = currentTab())
        setActionProperty(tab->actionProperty());
    accept();
}

void EditorFilmPanel::onFinished()
{
}

void EditorFilmPanel::resetSelected()
{
    mResetSelection = true;
}

void EditorFilmPanel::restoreSelected(const ActionProperty &actionProperty, const QList<ActionProperty> &preceding)
{
    // Both are set before the search, so they hold even when no tab accepts the action: the
    // preceding actions are still applied and the current tab is still entered with a reset.
    mResetSelection = true;
    mPreprocessing = preceding;
    for (int i = 0; i < mTabStack->count(); ++i) {
        EditorFilmWidget *candidate = tab(i);
        if (!candidate->canHandle(actionProperty))
            continue;
        if (QAbstractButton *button = mTabButtons->button(i))
            button->setChecked(true);
        _showResetFor(candidate);
        mTabStack->setCurrentIndex(i);
        // Only noted here: the tab cannot be entered before it has its images, so
        // onProcessFinished passes the action on after the thumbnail step.
        mRestoreProperty = actionProperty;
        return;
    }
}

// ---- the preparation chain ----

void EditorFilmPanel::_setStage(int start, int span)
{
    mStageStart = start;
    mStageSpan = span;
}

QSize EditorFilmPanel::screenSize() const
{
    return screenSizeOf(this);
}

ActionProperty EditorFilmPanel::_chainStep(const QString &id, QVariantMap parameters) const
{
    // The id and the chain number travel inside the action, and onProcessFinished reads them from
    // the action it gets back to tell which step and which showing a result belongs to. The map is
    // a copy, so the caller's parameters stay as they were.
    parameters.insert(kFilmPanelChain, mChain);
    return ActionProperty(id, parameters);
}

void EditorFilmPanel::onShow()
{
    // Raised before any step is built, so that the steps of this showing carry the new number.
    ++mChain;
    showWaiting(true);
    const QImage photo = image();
    mPreviewItem->setBaseSize(photo.size());
    // The screen less the tab column, in device pixels.
    const QSize working = workingSize(photo.size(), screenSize(), CoSys::scaleFactor(parentWidget()),
                                      mTabStack->sizeHint().width());
    _setStage(0, 50);
    if (working != photo.size()) {
        // Kept as the fallback in case the scale step hands back no image.
        mChainImage = photo;
        filterProcessor()->processImage(mScaleWorker, photo,
                                        _chainStep(kFilmPanelScale, {{QStringLiteral("size"), working}}), 0, 0, 100);
        return;
    }
    // A photo that already has the working size skips the worker but takes the same path as a
    // scaled one, with a stamped scale step made up for it.
    onProcessFinished(photo, _chainStep(kFilmPanelScale, QVariantMap()), 0);
}

void EditorFilmPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    const QString id = actionProperty.action();
    if (id != kFilmPanelScale && id != kFilmPanelPreprocessing && id != kFilmPanelThumbnail)
        return;
    // The first showing runs as chain 1, closing it raises the number to 2 and the next showing
    // runs as 3, so a late result stamped 1 is turned away. An action without the stamp reads as
    // 0, which no showing uses.
    if (actionProperty.value(kFilmPanelChain).toInt() != mChain) {
        hideWaiting();
        return;
    }
    // A step that failed or was cancelled hands back no image: the chain goes on
    // with the one it started from.
    if (image.isNull() && id != kFilmPanelThumbnail)
        image = mChainImage;
    if (id == kFilmPanelScale) {
        _setStage(50, 50);
        runPreprocessing(image);
    } else if (id == kFilmPanelPreprocessing) {
        runPreprocessing(image);
    } else if (id == kFilmPanelThumbnail) {
        // Every tab gets the images, not only the current one, because onTabButtonClicked enters a
        // tab without handing it any. A failed thumbnail step reaches the tabs as a null
        // thumbnail, since the fallback above leaves that step out.
        for (int i = 0; i < mTabStack->count(); ++i) {
            tab(i)->setImage(mBaseImage, image);
            tab(i)->setClicked(false);
        }
        if (EditorFilmWidget *current = currentTab())
            current->enter(mRestoreProperty, mResetSelection);
        hideWaiting();
    }
}

void EditorFilmPanel::runPreprocessing(const QImage &image)
{
    // If the step started below yields nothing, onProcessFinished calls this method again with
    // this image, so a failed action is passed over and the next one in the queue still runs.
    mChainImage = image;
    if (!mPreprocessing.isEmpty()) {
        // Each call takes one action off the queue, which is what ends the round trip through
        // onProcessFinished. With two preceding actions the method runs three times: twice to send
        // an action and once to ask for the thumbnail.
        ActionProperty step = mPreprocessing.takeFirst();
        // The action's own name gives way to the chain's id, without which onProcessFinished would
        // ignore the result; its other parameters stay for the film worker.
        step.setAction(kFilmPanelPreprocessing);
        step.set(kFilmPanelChain, mChain);
        filterProcessor()->processImage(mFilmWorker, image, step, 0, 0, 100);
        return;
    }
    mBaseImage = image;
    // The item now has the size of the working image, so the view has to be fitted again below.
    mPreviewItem->setScaledSize(image.size());
    mPreviewItem->setImage(image);
    fitScale(mView->size());
    const int side = int(std::lround(CoSys::scaleFactor(parentWidget()) * 100));
    // Expanding makes the shorter side reach the target and lets the longer one exceed it: with a
    // scale factor of 1, an image of 1200 x 800 gives a thumbnail of 150 x 100.
    const QSize thumbnail = image.size().scaled(side, side, Qt::KeepAspectRatioByExpanding);
    filterProcessor()->processImage(mScaleWorker, mBaseImage,
                                    _chainStep(kFilmPanelThumbnail, {{QStringLiteral("size"), thumbnail}}), 0, 0, 100);
}

void EditorFilmPanel::onProgressChanged(int progress)
{
    // Maps a step's own 0 to 100 into its stage: with start 50 and span 50, a step at 40 shows as
    // 70.
    setWaitingProgress(mStageStart + progress * mStageSpan / 100);
}

void EditorFilmPanel::onDone(bool)
{
    // Raised first, so a preparation step still running no longer matches and cannot hand images
    // to the tabs after they are cleared below.
    ++mChain;
    if (EditorFilmWidget *current = currentTab())
        current->leave();
    mBaseImage = QImage();
    mPreviewImage = QImage();
    mChainImage = QImage();
    mPreviewItem->setImage(QImage());
    // The kept tabs share the working picture; it goes with the panel's.
    for (int i = 0; i < mTabStack->count(); ++i)
        tab(i)->setImage(QImage(), QImage());
    // These requests hold for one showing; resetSelected or restoreSelected must be called anew
    // for the next.
    mResetSelection = false;
    mRestoreProperty = ActionProperty();
    update();
}

// ---- the photo ----

QRectF EditorFilmPanel::boundingRect() const
{
    return mPreviewItem->boundingRect();
}

void EditorFilmPanel::fitScale(const QSize &viewSize)
{
    fitViewToItem(mView, mPreviewItem, viewSize);
}

void EditorFilmPanel::relocateFilterNameLabel(const QSize &viewSize)
{
    mFilterNameLabel->move((viewSize.width() - mFilterNameLabel->width()) / 2, 1);
}

void EditorFilmPanel::onContentResize(const QSize &size)
{
    // For a content size of 1350 x 800 the room is 1000. A photo of 4000 x 6000 is fitted to 533 x
    // 800, so the view becomes 533 wide and leaves the rest to the controls; a landscape photo may
    // take the full 1000. The view does not get narrower than 100.
    const int room = qMax(100, size.width() - kFilmPanelStackWidth);
    const QSize fitted = image().size().scaled(room, size.height(), Qt::KeepAspectRatio);
    mView->setFixedSize(qMax(100, fitted.width()), size.height());
}

void EditorFilmPanel::setPreviewImage(const QImage &image, const QString &text)
{
    mPreviewImage = image;
    if (mComparing)
        return; // shown on release
    mPreviewItem->setImage(image);
    mFilterNameLabel->setText(text);
    // The label must take the width of its new text before it is centred, as
    // relocateFilterNameLabel computes from that width.
    mFilterNameLabel->adjustSize();
    mFilterNameLabel->show();
    relocateFilterNameLabel(mView->size());
}

bool EditorFilmPanel::eventFilter(QObject *object, QEvent *event)
{
    // A resize is only observed here and goes on to the base class; the size comes from the event,
    // and both the photo and the label follow it.
    if (object == mView && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        fitScale(size);
        relocateFilterNameLabel(size);
    } else if (object == mView->viewport() && event->type() == QEvent::Wheel) {
        // The photo is fitted: the wheel neither scrolls nor zooms it.
        event->ignore();
        return true;
    }
    return EditorPanel::eventFilter(object, event);
}

void EditorFilmPanel::viewMouseEvent(QMouseEvent *event, bool)
{
    mViewCompareHelper->processEvent(event);
}

// ---- compare ----

void EditorFilmPanel::onCompareButtonPressed()
{
    // Set before anything else, so a preview delivered while the button is held is stored without
    // replacing the original on screen.
    mComparing = true;
    if (EditorFilmWidget *current = currentTab())
        current->compareImage(true);
    mPreviewItem->setImage(mBaseImage);
    mView->viewport()->setCursor(Qt::ClosedHandCursor);
    showCompareLabel(mView);
    mFilterNameLabel->hide();
}

void EditorFilmPanel::onCompareButtonReleased()
{
    // Cleared before the tab is told, so a preview it delivers from within compareImage(false) is
    // shown at once.
    mComparing = false;
    if (EditorFilmWidget *current = currentTab())
        current->compareImage(false);
    // Before the first preview the photo itself is the result.
    const bool preview = !mPreviewImage.isNull();
    // mPreviewImage is read only now, so a rendering that arrived during the comparison is the one
    // that appears.
    mPreviewItem->setImage(preview ? mPreviewImage : mBaseImage);
    mView->viewport()->setCursor(Qt::OpenHandCursor);
    hideCompareLabel();
    if (preview) {
        mFilterNameLabel->adjustSize();
        mFilterNameLabel->show();
        relocateFilterNameLabel(mView->size());
    }
}
