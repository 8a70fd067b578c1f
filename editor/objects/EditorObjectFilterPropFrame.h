#pragma once

#include "EditorObjectPropFrame.h"

#include <QPointer>
#include <QVariantMap>

class CoSlider;
class CoSliderBox;
class CompositionModeComboBox;
class EditorObjectFilterItem;
class EditorObjectParamFrame;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// The page of the object dialog for filter objects: effect type, ellipse shape,
// strength, angle, opacity and blend mode over the distortion and drop-shadow
// groups. It also makes new filter objects from a popup of the effects, with the
// style the user last gave one (kept under the dialog's settings category,
// "/Object.LastState.Filter"; an empty category keeps nothing). Types whose
// effect worker is not available are not offered.
class EditorObjectFilterPropFrame : public EditorObjectPropFrame
{
    Q_OBJECT

public:
    EditorObjectFilterPropFrame(const QString &settingsPrefix, QWidget *parent = nullptr);
    ~EditorObjectFilterPropFrame() override;

    static QString settingsKey(const QString &settingsPrefix);

    void setItem(EditorObjectItem *item) override;
    void setItem(EditorObjectFilterItem *item);
    EditorObjectFilterItem *item() const;
    void saveLastState() override;
    QVariantMap lastState() const { return mLastState; }
    // Shows the effects in a popup at anchor; the chosen one becomes a square in the
    // middle of the layer's view. Null when the popup was dismissed or the layer has
    // no base picture.
    EditorObjectItem *createNewItem(EditorObjectControlItem *layer, QWidget *anchor,
        Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment) override;

    QComboBox *typeComboBox() const { return mTypeComboBox; }
    QCheckBox *ellipseCheckBox() const { return mEllipseCheckBox; }
    CoSliderBox *strengthBox() const { return mStrengthBox; }
    CoSlider *angleSlider() const { return mAngleSlider; }
    QSpinBox *angleSpinBox() const { return mAngleSpinBox; }
    CoSlider *opacitySlider() const { return mOpacitySlider; }
    QSpinBox *opacitySpinBox() const { return mOpacitySpinBox; }
    CompositionModeComboBox *compositionComboBox() const { return mCompositionComboBox; }
    EditorObjectParamFrame *paramFrame() const { return mParamFrame; }

public Q_SLOTS:
    void updateState() override;
    void onAngleChanged(double angle) override;

private Q_SLOTS:
    void onCreatePopupButtonClicked();
    void onItemDestroyed();
    void onSliderValueChanged(int value);
    void onCompositionModeChanged(int index);
    void onFilterComboBoxChanged(int index);
    void onCheckBoxClicked(bool checked);
    void onSliderBoxChanged(double value);
    void onParameterChanged(int type, QVariant value);

private:
    QLabel *mAngleLabel = nullptr;
    CoSlider *mAngleSlider = nullptr;
    QSpinBox *mAngleSpinBox = nullptr;
    CoSlider *mOpacitySlider = nullptr;
    QSpinBox *mOpacitySpinBox = nullptr;
    CompositionModeComboBox *mCompositionComboBox = nullptr;
    QComboBox *mTypeComboBox = nullptr;
    QCheckBox *mEllipseCheckBox = nullptr;
    CoSliderBox *mStrengthBox = nullptr;
    EditorObjectParamFrame *mParamFrame = nullptr;
    QString mSettingsPrefix;
    QPointer<EditorObjectFilterItem> mItem;
    QVariantMap mLastState;
    bool mUpdating = false;
};
