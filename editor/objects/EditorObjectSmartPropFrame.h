#pragma once

#include "EditorObjectPropFrame.h"
#include "EditorObjectSmartItem.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QVector>

class CoSlider;
class CompositionModeComboBox;
class EditorObjectControlItem;
class EditorObjectParamFrame;
class EditorObjectSmartItem;
class EditorObjectSmartListPopup;
class QCheckBox;
class QSpinBox;
class QVBoxLayout;

// The page of smart objects: the aspect switch, angle, opacity and blend mode, then
// the controls that the object's description declares (built again only when the
// description changes), then the distortion and drop-shadow groups. Every change
// goes to the bound object at once and becomes the remembered style, which is kept
// under "<category>/Object.LastState.Smart" and given to new smart objects; with an
// empty category nothing is read or stored.
class EditorObjectSmartPropFrame : public EditorObjectPropFrame
{
    Q_OBJECT

public:
    EditorObjectSmartPropFrame(const QString &category, QWidget *parent = nullptr);
    ~EditorObjectSmartPropFrame() override;

    static QString settingsKey(const QString &category);

    // Opens the list of descriptions at the anchor and waits for a choice; the
    // chosen description becomes a new object in the remembered style, a quarter
    // of the visible area in the middle of the view, added to the layer. Null when
    // the layer has no picture or nothing was chosen.
    EditorObjectItem *createNewItem(EditorObjectControlItem *layer, QWidget *anchor, Qt::Alignment anchorAlignment,
        Qt::Alignment popupAlignment) override;
    // A non-smart object binds none.
    void setItem(EditorObjectItem *item) override;
    void setItem(EditorObjectSmartItem *item);
    EditorObjectSmartItem *item() const { return mItem; }
    void saveLastState() override;
    QVariantMap lastState() const { return mLastState; }

    // The generated controls: their maps (each with its "widget") and the widgets.
    QList<QVariant> controls() const { return mControls; }
    QVector<QWidget *> controlWidgets() const { return mWidgets; }
    EditorObjectSmartListPopup *listPopup() const { return mListPopup; }
    QCheckBox *aspectCheckBox() const { return mAspectCheckBox; }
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
    void onItemDestroyed();
    void onSliderValueChanged(int value);
    void onCheckBoxClicked();
    void onCompositionModeChanged(int index);
    void onParameterChanged(int type, QVariant value);
    void onValueChanged();

private:
    void _makeControls();
    void _removeControls();
    void _updateControls();
    QVariantMap _makeControlParams() const;

    QString mCategory;
    QPointer<EditorObjectSmartItem> mItem;
    QString mDescriptionPath;
    QString mDescriptionName;
    QList<QVariant> mControls;
    QVector<QWidget *> mWidgets;
    QVariantMap mLastState;
    EditorObjectSmartListPopup *mListPopup = nullptr;
    bool mUpdating = false;

    QCheckBox *mAspectCheckBox = nullptr;
    CoSlider *mAngleSlider = nullptr;
    QSpinBox *mAngleSpinBox = nullptr;
    CoSlider *mOpacitySlider = nullptr;
    QSpinBox *mOpacitySpinBox = nullptr;
    CompositionModeComboBox *mCompositionComboBox = nullptr;
    QVBoxLayout *mControlLayout = nullptr;
    EditorObjectParamFrame *mParamFrame = nullptr;
};
