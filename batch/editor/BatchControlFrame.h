#pragma once

#include "ActionProperty.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

class BatchControlFilmListFrame;
class BatchControlGroupFrame;
class BatchControlObjectListFrame;
class BatchWidget;
class CoIconButton;
class CoSliderBox;
class EditorImageItem;
class EditorObjectItem;
class EditorObjectLayer;
class EditorObjectPropertyDialogBase;
class EditorPanel;
class FilterBatchParameter;
class FilterWorkerSet;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimer;

// One generated filter of the panel: its section (0 colour filter, 1 filter), the
// processing group it runs in (0 after the geometry, 1 after the light effects),
// its place in that group, the worker's name, its parameters (the worker's list
// and the members of its groups) and their value controls in build order.
struct BatchFilterRecord
{
    int categoryIndex = 0;
    int groupId = 0;
    int order = 0;
    QString name;
    QList<FilterBatchParameter *> parameters;
    QList<QWidget *> widgets;
};

// The recipe panel of the batch editor: a column of collapsible groups (crop,
// resize, colour filter, filter, film, light, inserted objects) and the curve and
// decoration rows,
// holding one edit recipe. The processing chain listens to its change signals and
// reads the recipe back through cropRect, calculateSize and the lists. Geometry
// edits are gathered by a single-shot timer into one geometryChanged() after the
// last change. While the updating flag is set (construction, restoring a recipe)
// value handlers do nothing.
//
// The two filter categories are generated: each worker the chain registers hands
// its batch parameters to addFilter, which builds their controls; the parameters
// hold the recipe's filter values (the panel owns them). The film, light, curve and
// decoration steps are edited in the editor's panels, taken from
// EditorPanelRegistry and shown over the tab's content area; a step is offered
// only while its panel entry (with the hooks the batch needs) and, for the chain's
// steps, its worker exist. Objects are inserted through the object property dialog
// of the tab's object layer, which the objects area supplies; without both the
// insert group is absent.
class BatchControlFrame : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kRefreshIntervalMs = 500;
    // Filter entries of one processing group: worker name and its parameters.
    using FilterEntry = QPair<QString, QList<FilterBatchParameter *>>;

    BatchControlFrame(BatchWidget *owner, QWidget *parent);
    ~BatchControlFrame() override;

    // ---- the recipe as the chain reads it ----
    // The part of rect the crop keeps; rect itself with the crop switched off.
    QRect cropRect(const QRect &rect) const;
    // The target size for an image of size; adds "interpolation" and "scaleMode".
    QSize calculateSize(const QSize &size, QMap<QString, QVariant> &parameters) const;
    // Entries of the group whose section is on and which change something, by order.
    QList<FilterEntry> filterList(int groupId) const;
    QList<QVariantMap> curveList() const;
    QList<ActionProperty> filmPropertyList() const;
    QList<ActionProperty> lightPropertyList() const;

    // ---- the recipe as a map (kept in recipe files) ----
    QVariantMap saveState() const;
    // Applies a recipe of any version; emits no change signal.
    void restoreState(const QVariantMap &state);

    // ---- generated filters ----
    // Builds the controls of a worker's parameters into the category's grid and
    // keeps a record; takes the parameters over. An empty list adds nothing.
    void addFilter(int categoryIndex, int groupId, int order, const QString &name,
                   const QList<FilterBatchParameter *> &parameters);
    // Builds the controls of parameters into grid, appends the value controls to
    // widgets and returns parameters with the members of its groups added.
    QList<FilterBatchParameter *> addFilterOne(int categoryIndex, int groupId, const QString &name,
                                               const QList<FilterBatchParameter *> &parameters, QGridLayout *grid,
                                               QList<QWidget *> &widgets);
    // After the last addFilter: lines up the sliders' value fields and shows the
    // categories that received a filter.
    void addFilterDone();
    QList<const BatchFilterRecord *> filterRecords() const;

    // ---- editor steps ----
    // Offers the curve, film and light steps whose workers the chain holds and
    // whose panels are registered, and the decoration while its panel is.
    void updateEditorSteps(const FilterWorkerSet *workers);
    EditorPanel *initializeFilmPanel();
    EditorPanel *initializeLightPanel();
    EditorPanel *curvePanel() const;
    EditorPanel *decorationPanel() const;
    QVariantMap curveParameters() const { return mCurveParameters; }
    QVariant decorationState() const { return mDecorationState; }

    // ---- marks and flags ----
    void updateCropView();
    void updateSizeView();
    void updateFilterView(int category);
    void updateFilmView();
    void updateLightView();
    // Marks the insert group while at least one listed object is switched on.
    void updateObjectView();
    void clearModified();
    bool isModified() const;
    bool isUpdating() const { return mUpdating; }
    // Set while a recipe is restored into the controls.
    void setUpdating(bool updating) { mUpdating = updating; }
    // Emits geometryChanged(), so that the chain runs the whole recipe again.
    void runBatch();

    // The delay between the last geometry edit and geometryChanged().
    void setRefreshInterval(int ms);
    QTimer *refreshTimer() const { return mRefreshTimer; }

    BatchControlGroupFrame *cropGroup() const { return mCropGroup; }
    BatchControlGroupFrame *resizeGroup() const { return mResizeGroup; }
    BatchControlGroupFrame *categoryGroup(int category) const;
    BatchControlGroupFrame *filmGroup() const { return mFilmGroup; }
    BatchControlGroupFrame *lightGroup() const { return mLightGroup; }
    BatchControlFilmListFrame *filmList() const { return mFilmList; }
    BatchControlFilmListFrame *lightList() const { return mLightList; }
    BatchControlGroupFrame *insertGroup() const { return mInsertGroup; }
    // Null without an object layer.
    BatchControlObjectListFrame *objectList() const { return mObjectList; }

    // ---- objects ----
    // The object property dialog of the tab's layer, made on first use ("Batch":
    // anchors and basic shapes on, no merging of all layers, at most eight
    // objects); null without the layer or the dialog's module.
    EditorObjectPropertyDialogBase *propertyDialog();
    // Anchors the dialog to the tab's content area and shows it while an object is
    // selected.
    void refreshPropertyDialog();
    // The popup of object kinds last opened from a row, while it is open.
    QWidget *objectPopup() const { return mObjectPopup.data(); }
    QFrame *curveRow() const { return mCurveRow; }
    QFrame *decorationRow() const { return mDecorationRow; }

public Q_SLOTS:
    // Rejects every open editor panel.
    void hidePanel();
    // The tab was shown or hidden: hiding rejects the open editors.
    void processVisibilityChange(bool visible);

Q_SIGNALS:
    void geometryChanged();
    void filterChanged(int groupId);
    void filterRefreshed();
    void curveChanged();
    void filmChanged();
    void lightChanged();
    // Any change of the recipe by the user (controls, panels, listed objects).
    void recipeModified();
    void contextMenuRequested(QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private Q_SLOTS:
    void onCropChanged();
    void onCropOnOffChanged(bool checked);
    void onSizeChanged();
    void onSizeComboBoxTextChanged(const QString &text);
    void onTimeout();
    void emitFilmChanged();
    void emitLightChanged();

    void onFilterCheckBoxChanged();
    void onFilterComboBoxChanged();
    void onFilterSliderBoxChanged();
    void onFilterOnOffChanged(bool checked);
    void onFilterResetClicked();
    void onFilterManualCheckBoxToggled();

    void onFilmAddOrEditRequested(int index);
    void onLightAddOrEditRequested(int index);
    void onCurveCheckBoxClicked(bool checked);
    void onCurveButtonClicked();
    void openCurveEditor(bool fromCheckBox);
    void onDecorationCheckBoxClicked(bool checked);
    void onDecorationButtonClicked();
    void openDecorationEditor();
    void onPanelFinished(bool accepted);

    void onObjectChanged();
    void onObjectAddRequested(CoIconButton *button, int index);
    void onObjectAddButtonClicked();
    void onObjectSelectionChanged(const QList<EditorObjectItem *> &items);
    void onObjectItemAdded(EditorObjectItem *item, bool clone);

private:
    QFrame *_buildInsert();
    // A new object for the row waiting for one: anchored, visible and listed.
    void _placeNewObject(int index, EditorObjectItem *item);
    void _pasteObject(int index);
    // The curve or decoration row: a check box, a title button and a clear button.
    QFrame *_buildExtraRow(const QString &title, const char *name, QCheckBox *&check, CoIconButton *&edit,
                           CoIconButton *&clear);
    // The film or light panel (film 0, light 1), made on first use over the content area.
    EditorPanel *_filmPanel(int kind);
    void _openFilmPanel(int kind, int index);
    QWidget *_panelParent() const;
    void _updateCurveClearButton();
    void _updateDecorationClearButton();
    // A generated control changed its parameter: marks, modified flag and signal.
    void _filterValueChanged(const QWidget *control);
    // Sets the modified flag and announces the change.
    void _markModified();
    // The controls of one filter parameter list that only hdr or magic colour show.
    void _buildColorRules(const QString &name, int categoryIndex, FilterBatchParameter *parameter, QWidget *control,
                          const QList<QWidget *> &widgets);

    // One filter category's switch and its records' parameter values.
    QVariantMap _saveCategory(int category) const;
    void _restoreCategory(int category, const QVariantMap &state);

    BatchControlGroupFrame *_addGroup(const QString &title, QFrame *content);
    QFrame *_buildCrop();
    QFrame *_buildResize();
    QFrame *_buildCategory(int category);
    QComboBox *_sizeCombo(QWidget *parent, const char *name, int maximum, const QList<int> &items,
                          const QString &initial);
    void _clearObjectSelection();

    BatchWidget *mOwner;
    EditorObjectLayer *mObjectLayer;
    QFrame *mContent = nullptr;

    BatchControlGroupFrame *mCropGroup = nullptr;
    BatchControlGroupFrame *mResizeGroup = nullptr;
    BatchControlGroupFrame *mCategoryGroups[2] = {nullptr, nullptr};
    BatchControlGroupFrame *mFilmGroup = nullptr;
    BatchControlGroupFrame *mLightGroup = nullptr;

    // crop
    CoIconButton *mCropSwitch = nullptr;
    QSpinBox *mMargins[4] = {nullptr, nullptr, nullptr, nullptr};
    CoIconButton *mMarginIcons[4] = {nullptr, nullptr, nullptr, nullptr};

    // resize
    QButtonGroup *mSizeGroup = nullptr;
    QRadioButton *mOriginalRadio = nullptr;
    QRadioButton *mWidthRadio = nullptr;
    QRadioButton *mHeightRadio = nullptr;
    QRadioButton *mRatioRadio = nullptr;
    QRadioButton *mLongerRadio = nullptr;
    QRadioButton *mShorterRadio = nullptr;
    QRadioButton *mBoxRadio = nullptr;
    QComboBox *mWidthCombo = nullptr;
    QComboBox *mHeightCombo = nullptr;
    QComboBox *mRatioCombo = nullptr;
    QComboBox *mLongerCombo = nullptr;
    QComboBox *mShorterCombo = nullptr;
    QComboBox *mBoxWidthCombo = nullptr;
    QComboBox *mBoxHeightCombo = nullptr;
    QCheckBox *mNoEnlargement = nullptr;
    QLabel *mResampleLabel = nullptr;
    QComboBox *mInterpolation = nullptr;

    // filter categories: content grid, reset and switch per category
    QFrame *mCategoryContent[2] = {nullptr, nullptr};
    QGridLayout *mCategoryGrid[2] = {nullptr, nullptr};
    CoIconButton *mCategoryReset[2] = {nullptr, nullptr};
    CoIconButton *mCategorySwitch[2] = {nullptr, nullptr};
    QList<BatchFilterRecord *> mFilterRecords;
    // Every parameter handed to addFilter; the panel deletes them.
    QList<FilterBatchParameter *> mOwnedParameters;
    // The "Color" filter's check boxes and what they show, and the linked pair of
    // magic colour sliders with the distance between them.
    QCheckBox *mHdrCheck = nullptr;
    QCheckBox *mMagicColorCheck = nullptr;
    QCheckBox *mSkinTonesCheck = nullptr;
    QList<QWidget *> mHdrWidgets;
    QList<QWidget *> mMagicColorWidgets;
    CoSliderBox *mMagicDarkSlider = nullptr;
    CoSliderBox *mMagicBrightSlider = nullptr;
    int mMagicDifference = 0;

    BatchControlFilmListFrame *mFilmList = nullptr;
    BatchControlFilmListFrame *mLightList = nullptr;
    BatchControlGroupFrame *mInsertGroup = nullptr;
    BatchControlObjectListFrame *mObjectList = nullptr;
    QPointer<EditorObjectPropertyDialogBase> mPropertyDialog;
    QPointer<QWidget> mObjectPopup;
    // The row that the object the dialog is making fills, or -1.
    int mPendingObjectRow = -1;
    // Empty means no curve.
    QVariantMap mCurveParameters;
    // The decoration map of the tab's image item; invalid means none.
    QVariant mDecorationState;

    QFrame *mCurveRow = nullptr;
    QCheckBox *mCurveCheck = nullptr;
    CoIconButton *mCurveEditButton = nullptr;
    CoIconButton *mCurveClearButton = nullptr;
    QFrame *mDecorationRow = nullptr;
    QCheckBox *mDecorationCheck = nullptr;
    CoIconButton *mDecorationEditButton = nullptr;
    CoIconButton *mDecorationClearButton = nullptr;

    // The editor panels, made on first use, and the private preview items of the
    // film, light and curve panels.
    // Children of the content area, which may go first.
    QPointer<EditorPanel> mFilmPanel;
    QPointer<EditorPanel> mLightPanel;
    QPointer<EditorPanel> mCurvePanel;
    QPointer<EditorPanel> mDecorationPanel;
    EditorImageItem *mFilmPreviewItem = nullptr;
    EditorImageItem *mLightPreviewItem = nullptr;
    EditorImageItem *mCurvePreviewItem = nullptr;

    bool mUpdating = true;
    bool mModified = false;
    QTimer *mRefreshTimer = nullptr;
};
