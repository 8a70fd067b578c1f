// The recipe steps edited in the editor's own panels: film and light effects in
// the six slots of their lists, the curves and the decoration. Each panel comes
// from EditorPanelRegistry, lies over the tab's content area and is kept once made;
// its result enters the recipe only when it is accepted.
#include "BatchControlFrame.h"

#include "BatchControlFilmListFrame.h"
#include "BatchControlGroupFrame.h"
#include "BatchWidget.h"
#include "CoIconButton.h"
#include "EditorImageItem.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectLayer.h"
#include "EditorPanel.h"
#include "EditorPanelRegistry.h"
#include "FilterWorkerSet.h"

#include <QCheckBox>

namespace {

// The registry ids of the four panels.
const char kPanelFilmId[] = "Film";
const char kPanelLightId[] = "Light";
const char kPanelCurveId[] = "CurvePanel";
const char kPanelDecorationId[] = "Decoration";

// Set on a panel when it is opened and read back in onPanelFinished, whose signal carries no more
// than whether the panel was accepted.
const char kPanelFilmIndex[] = "_filmIndex";
const char kPanelFromCheckBox[] = "_fromCheckBox";

// Whether the registry holds a panel for id with the hooks the batch calls.
bool panelOffered(const QString &id)
{
    // Each panel is offered with just the hooks its code here relies on: the curves need state
    // saved and restored, the decoration needs the merge switch and the result, film and light
    // need their selection restored.
    const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(id);
    if (!entry.create)
        return false;
    if (id == QLatin1String(kPanelCurveId))
        return bool(entry.saveState) && bool(entry.restoreState);
    if (id == QLatin1String(kPanelDecorationId))
        return bool(entry.setMergeEnabled) && bool(entry.resultState);
    return bool(entry.restoreSelected);
}

} // namespace

EditorPanel *BatchControlFrame::curvePanel() const
{
    return mCurvePanel.data();
}

EditorPanel *BatchControlFrame::decorationPanel() const
{
    return mDecorationPanel.data();
}

// A step shows when the worker set has its worker and the registry offers its panel. Null workers
// hide film, light and curves, while the decoration does not depend on them.
void BatchControlFrame::updateEditorSteps(const FilterWorkerSet *workers)
{
    auto hasWorker = [workers](const char *name) { return workers && workers->worker(QLatin1String(name)); };
    mFilmGroup->setVisible(hasWorker("Film") && panelOffered(QLatin1String(kPanelFilmId)));
    mLightGroup->setVisible(hasWorker("Light") && panelOffered(QLatin1String(kPanelLightId)));
    mCurveRow->setVisible(hasWorker("Curve") && panelOffered(QLatin1String(kPanelCurveId)));
    // The decoration is drawn by the tab's image item, not by a step of the chain.
    mDecorationRow->setVisible(mOwner && panelOffered(QLatin1String(kPanelDecorationId)));
    _updateCurveClearButton();
    _updateDecorationClearButton();
}

QWidget *BatchControlFrame::_panelParent() const
{
    if (mOwner)
        return mOwner->mainContentWidget() ? mOwner->mainContentWidget() : static_cast<QWidget *>(mOwner);
    return window();
}

EditorPanel *BatchControlFrame::_filmPanel(int kind)
{
    // A reference to the member, so the panel made below is stored in mFilmPanel or mLightPanel.
    // Being a QPointer, it turns null if the panel is destroyed, and the next call makes a new
    // one.
    QPointer<EditorPanel> &panel = kind == 0 ? mFilmPanel : mLightPanel;
    if (!panel) {
        panel = EditorPanelRegistry::create(QLatin1String(kind == 0 ? kPanelFilmId : kPanelLightId), _panelParent(),
                                            QMargins(0, 0, 0, 0), 0);
        if (!panel)
            return nullptr;
        // Connected once per panel, at its making: connecting at each opening would run
        // onPanelFinished several times for one finish.
        connect(panel, &EditorPanel::finished, this, &BatchControlFrame::onPanelFinished);
        panel->setImageItem(kind == 0 ? mFilmPreviewItem : mLightPreviewItem);
    }
    return panel;
}

EditorPanel *BatchControlFrame::initializeFilmPanel()
{
    return _filmPanel(0);
}

EditorPanel *BatchControlFrame::initializeLightPanel()
{
    return _filmPanel(1);
}

void BatchControlFrame::_openFilmPanel(int kind, int index)
{
    _clearObjectSelection();
    EditorPanel *panel = _filmPanel(kind);
    const EditorPanelRegistry::Entry entry =
        EditorPanelRegistry::entry(QLatin1String(kind == 0 ? kPanelFilmId : kPanelLightId));
    if (!panel || !entry.restoreSelected)
        return;
    EditorImageItem *preview = kind == 0 ? mFilmPreviewItem : mLightPreviewItem;
    if (mOwner)
        preview->setImage(kind == 0 ? mOwner->imageForFilm() : mOwner->imageForLight());
    // The row travels with the panel, which serves all slots; onPanelFinished writes the accepted
    // result to this index.
    panel->setProperty(kPanelFilmIndex, index);
    const BatchControlFilmListFrame *list = kind == 0 ? mFilmList : mLightList;
    entry.restoreSelected(panel, list->actionProperty(index), list->actionPropertyListBeforeIndex(index));
    panel->showPanel();
}

void BatchControlFrame::onFilmAddOrEditRequested(int index)
{
    _openFilmPanel(0, index);
}

void BatchControlFrame::onLightAddOrEditRequested(int index)
{
    _openFilmPanel(1, index);
}

void BatchControlFrame::openCurveEditor(bool fromCheckBox)
{
    const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(QLatin1String(kPanelCurveId));
    if (!mCurvePanel) {
        mCurvePanel =
            EditorPanelRegistry::create(QLatin1String(kPanelCurveId), _panelParent(), QMargins(0, 0, 0, 0), 0);
        if (!mCurvePanel)
            return;
        connect(mCurvePanel, &EditorPanel::finished, this, &BatchControlFrame::onPanelFinished);
        mCurvePanel->setImageItem(mCurvePreviewItem);
    }
    if (mOwner)
        mCurvePreviewItem->setImage(mOwner->imageForCurve());
    // The stored parameters are put back at each opening, since the kept panel may still show
    // edits that were rejected last time.
    if (entry.restoreState)
        entry.restoreState(mCurvePanel, mCurveParameters);
    mCurvePanel->setProperty(kPanelFromCheckBox, fromCheckBox);
    mCurvePanel->showPanel();
}

void BatchControlFrame::onCurveCheckBoxClicked(bool checked)
{
    // There is nothing to apply yet, so the editor opens and neither the mark nor the signal is
    // given now. onPanelFinished does both when the editor is accepted and takes the tick back
    // when it is not.
    if (checked && mCurveParameters.isEmpty()) {
        openCurveEditor(true);
        return;
    }
    _markModified();
    Q_EMIT curveChanged();
}

void BatchControlFrame::onCurveButtonClicked()
{
    if (sender() == mCurveEditButton) {
        openCurveEditor(false);
        return;
    }
    if (sender() != mCurveClearButton)
        return;
    mCurveParameters.clear();
    _markModified();
    // The box is unticked before curveChanged goes out, so receivers find the parameters and the
    // tick already cleared. setChecked emits no clicked signal.
    mCurveCheck->setChecked(false);
    _updateCurveClearButton();
    Q_EMIT curveChanged();
}

void BatchControlFrame::_updateCurveClearButton()
{
    // The button depends on stored parameters, not on the tick: an unticked curve that still has
    // parameters can be cleared.
    const bool some = !mCurveParameters.isEmpty();
    mCurveClearButton->setEnabled(some);
    mCurveClearButton->setVisible(some);
}

void BatchControlFrame::openDecorationEditor()
{
    _clearObjectSelection();
    if (!mOwner)
        return;
    const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(QLatin1String(kPanelDecorationId));
    if (!mDecorationPanel) {
        mDecorationPanel =
            EditorPanelRegistry::create(QLatin1String(kPanelDecorationId), _panelParent(), QMargins(0, 0, 0, 0), 0);
        if (!mDecorationPanel)
            return;
        // The batch keeps the decoration apart from the photos.
        if (entry.setMergeEnabled)
            entry.setMergeEnabled(mDecorationPanel, false);
        connect(mDecorationPanel, &EditorPanel::finished, this, &BatchControlFrame::onPanelFinished);
    }
    // Set at each opening, unlike the preview items of the other panels: the decoration is edited
    // on the tab's own image item.
    mDecorationPanel->setImageItem(mOwner->imageItem());
    mDecorationPanel->showPanel();
}

void BatchControlFrame::onDecorationCheckBoxClicked(bool checked)
{
    if (!mOwner)
        return;
    EditorImageItem *item = mOwner->imageItem();
    _markModified();
    if (!checked) {
        // mDecorationState is left as it is, so ticking the box again brings the same decoration
        // back.
        item->setDecorationMode(0);
        return;
    }
    item->restoreDecoration(mDecorationState, true);
    // Mode 0 after the restore means there was no stored decoration to show, so the editor opens
    // to make one. If it is cancelled with the mode still 0, onPanelFinished takes the tick back.
    if (item->decorationMode() == 0)
        openDecorationEditor();
}

void BatchControlFrame::onDecorationButtonClicked()
{
    if (sender() == mDecorationEditButton) {
        openDecorationEditor();
        return;
    }
    if (sender() != mDecorationClearButton || !mOwner)
        return;
    EditorImageItem *item = mOwner->imageItem();
    item->restoreState(QVariant(), false);
    mDecorationState = item->saveDecoration();
    _markModified();
    mDecorationCheck->setChecked(false);
    _updateDecorationClearButton();
}

void BatchControlFrame::_updateDecorationClearButton()
{
    const bool some = !mDecorationState.toMap().isEmpty();
    mDecorationClearButton->setEnabled(some);
    mDecorationClearButton->setVisible(some);
}

// Shared end of the four panels, told apart by sender(). Film and light ignore a rejection, the
// curves may take back their tick, and the decoration brings its box in line with the item either
// way.
void BatchControlFrame::onPanelFinished(bool accepted)
{
    auto *panel = qobject_cast<EditorPanel *>(sender());
    if (!panel)
        return;
    if (panel == mFilmPanel || panel == mLightPanel) {
        if (!accepted)
            return;
        const bool film = panel == mFilmPanel;
        BatchControlFilmListFrame *list = film ? mFilmList : mLightList;
        if (!list->setActionProperty(panel->property(kPanelFilmIndex).toInt(), panel->actionProperty()))
            return;
        _markModified();
        if (film) {
            updateFilmView();
            Q_EMIT filmChanged();
        } else {
            updateLightView();
            Q_EMIT lightChanged();
        }
        return;
    }
    if (panel == mCurvePanel) {
        const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(QLatin1String(kPanelCurveId));
        if (accepted) {
            mCurveParameters = entry.saveState ? entry.saveState(panel) : QVariantMap();
            mCurveCheck->setChecked(!mCurveParameters.isEmpty());
            _markModified();
            Q_EMIT curveChanged();
        } else if (panel->property(kPanelFromCheckBox).toBool()) {
            // This opening began with a tick and no parameters, so the rejected editor leaves
            // nothing to apply. An editor opened from the edit button leaves the tick alone.
            mCurveCheck->setChecked(false);
        }
        _updateCurveClearButton();
        return;
    }
    if (panel == mDecorationPanel && mOwner) {
        EditorImageItem *item = mOwner->imageItem();
        if (accepted) {
            const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(QLatin1String(kPanelDecorationId));
            if (entry.resultState)
                item->restoreState(entry.resultState(panel), false);
            mDecorationState = item->saveDecoration();
            _markModified();
        }
        mDecorationCheck->setChecked(item->decorationMode() != 0);
        _updateDecorationClearButton();
    }
}

void BatchControlFrame::hidePanel()
{
    for (EditorPanel *panel : {mCurvePanel.data(), mFilmPanel.data(), mLightPanel.data(), mDecorationPanel.data()}) {
        // isHidden is used and not isVisible: a panel inside a tab that has just been hidden is no
        // longer visible, yet it was not hidden itself and still has to be rejected.
        if (panel && !panel->isHidden())
            panel->reject();
    }
}

// Leaving the tab hides the dialog and rejects open panels; returning refreshes the dialog if it
// exists but opens no panel again.
void BatchControlFrame::processVisibilityChange(bool visible)
{
    if (!visible) {
        if (mPropertyDialog)
            mPropertyDialog->hide();
        hidePanel();
    } else if (mPropertyDialog) {
        refreshPropertyDialog();
    }
}
