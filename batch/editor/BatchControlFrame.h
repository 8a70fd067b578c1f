#pragma once

#include "ActionProperty.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

class BatchControlFilmListFrame;
class BatchControlGroupFrame;
class BatchWidget;
class CoIconButton;
class EditorObjectLayer;
class FilterBatchParameter;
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
// its place in that group, the worker's name, its parameters and their controls.
struct BatchFilterRecord
{
    int categoryIndex = 0;
    int groupId = 0;
    int order = 0;
    QString name;
    QList<FilterBatchParameter *> parameters;
    QList<QWidget *> controls;
};

// The recipe panel of the batch editor: a column of collapsible groups (crop,
// resize, colour filter, filter, film, light) that holds one edit recipe. The
// processing chain listens to its change signals and reads the recipe back through
// cropRect, calculateSize and the lists. Geometry edits are gathered by a
// single-shot timer into one geometryChanged() after the last change. While the
// updating flag is set (construction, restoring a recipe) value handlers do nothing.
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

    // ---- marks and flags ----
    void updateCropView();
    void updateSizeView();
    void updateFilterView(int category);
    void updateFilmView();
    void updateLightView();
    void clearModified();
    bool isModified() const;
    bool isUpdating() const { return mUpdating; }
    // Emits geometryChanged(), so that the chain runs the whole recipe again.
    void runBatch();

    // The delay between the last geometry edit and geometryChanged().
    void setRefreshInterval(int ms);
    QTimer *refreshTimer() const { return mRefreshTimer; }

    BatchControlGroupFrame *cropGroup() const { return mCropGroup; }
    BatchControlGroupFrame *resizeGroup() const { return mResizeGroup; }
    BatchControlGroupFrame *filmGroup() const { return mFilmGroup; }
    BatchControlGroupFrame *lightGroup() const { return mLightGroup; }
    BatchControlFilmListFrame *filmList() const { return mFilmList; }
    BatchControlFilmListFrame *lightList() const { return mLightList; }

Q_SIGNALS:
    void geometryChanged();
    void filterChanged(int groupId);
    void filterRefreshed();
    void curveChanged();
    void filmChanged();
    void lightChanged();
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

private:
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

    BatchControlFilmListFrame *mFilmList = nullptr;
    BatchControlFilmListFrame *mLightList = nullptr;
    // Empty means no curve.
    QVariantMap mCurveParameters;

    bool mUpdating = true;
    bool mModified = false;
    QTimer *mRefreshTimer = nullptr;
};
