#pragma once

#include "EditorObjectPropFrame.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class ArrowTypeComboBox;
class CoBrush;
class CoBrushButton;
class CoSlider;
class CompositionModeComboBox;
class EditorObjectParamFrame;
class EditorObjectShapeItem;
class EditorObjectShapeVectorListPopup;
class LineCapComboBox;
class LinePatternComboBox;
class LineSegmentTypeComboBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QSpinBox;

// The page of shape objects: fill or outline form of figures, colour, line pattern,
// segments, arrow head, cap, thickness, round corners, angle, opacity and blend mode,
// then the style groups (outline, shadows, gradient). It owns one reference shape per
// shape type, never on a canvas, which the layer copies for each shape drawn in
// create mode, and remembers the style of filled and of outlined shapes under
// "<context>/Object.LastState.ShapeFill" and "...ShapeStroke" (nothing with an empty
// context). Colours carry over between the two; the rest is kept per kind. New
// figures come from the figure picker.
class EditorObjectShapePropFrame : public EditorObjectPropFrame
{
    Q_OBJECT

public:
    EditorObjectShapePropFrame(const QString &context, QWidget *parent = nullptr);
    ~EditorObjectShapePropFrame() override;

    static QString fillKey(const QString &context);
    static QString strokeKey(const QString &context);
    // The ten shape type ids, in the order the reference shapes are made.
    static const QStringList &shapeTypes();

    // Whether the figure picker, when first made, offers the basic shapes.
    void setBasicShapeEnabled(bool enabled);
    bool basicShapeEnabled() const { return mBasicShapeEnabled; }

    // Only shape objects bind; anything else leaves the page as it is.
    void setItem(EditorObjectItem *item) override;
    void setItem(EditorObjectShapeItem *item);
    EditorObjectShapeItem *item() const { return mItem; }
    // The reference shape of a type (any case) in the remembered style; null for an
    // unknown type.
    EditorObjectShapeItem *refItem(const QString &type);
    QVariantMap fillStyle() const { return mFillStyle; }
    QVariantMap strokeStyle() const { return mStrokeStyle; }

    void saveLastState() override;
    EditorObjectItem *createNewItem(EditorObjectControlItem *layer, QWidget *anchor, Qt::Alignment anchorAlignment,
        Qt::Alignment popupAlignment) override;
    // Lets the user pick a shape at anchor and adds it to the layer, in the
    // remembered style, opaque, centred in the visible area and fitted to a quarter
    // of it; null when nothing was added.
    EditorObjectShapeItem *createNewShapeVectorItem(EditorObjectControlItem *layer, QWidget *anchor,
        Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment);
    // The picker, once made.
    EditorObjectShapeVectorListPopup *picker() const;

    QCheckBox *aspectCheckBox() const { return mAspectCheckBox; }
    QLabel *styleLabel() const { return mStyleLabel; }
    QComboBox *styleComboBox() const { return mStyleComboBox; }
    CoBrushButton *brushButton() const { return mBrushButton; }
    QFrame *typeFrame() const { return mTypeFrame; }
    LinePatternComboBox *patternComboBox() const { return mPatternComboBox; }
    LineSegmentTypeComboBox *segmentComboBox() const { return mSegmentComboBox; }
    ArrowTypeComboBox *arrowComboBox() const { return mArrowComboBox; }
    LineCapComboBox *capComboBox() const { return mCapComboBox; }
    CoSlider *thicknessSlider() const { return mThicknessSlider; }
    QSpinBox *thicknessSpinBox() const { return mThicknessSpinBox; }
    CoSlider *roundSlider() const { return mRoundSlider; }
    QSpinBox *roundSpinBox() const { return mRoundSpinBox; }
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
    void onComboBoxChanged(int index);
    void onCompositionModeChanged(int index);
    void onBrushClicked();
    void onBrushChanged(CoBrush brush);
    void onVectorStyleChanged(int index);
    void onParameterChanged(int type, QVariant value);

private:
    QVariantMap &_styleOf(const EditorObjectShapeItem *item);

    QString mContext;
    QHash<QString, EditorObjectShapeItem *> mRefItems;
    QVariantMap mFillStyle;
    QVariantMap mStrokeStyle;
    EditorObjectShapeItem *mItem = nullptr;
    bool mUpdating = false;
    bool mBasicShapeEnabled = false;
    QPointer<EditorObjectShapeVectorListPopup> mPicker;

    QCheckBox *mAspectCheckBox = nullptr;
    QLabel *mStyleLabel = nullptr;
    QComboBox *mStyleComboBox = nullptr;
    CoBrushButton *mBrushButton = nullptr;
    QLabel *mTypeLabel = nullptr;
    QFrame *mTypeFrame = nullptr;
    LinePatternComboBox *mPatternComboBox = nullptr;
    LineSegmentTypeComboBox *mSegmentComboBox = nullptr;
    ArrowTypeComboBox *mArrowComboBox = nullptr;
    LineCapComboBox *mCapComboBox = nullptr;
    QLabel *mThicknessLabel = nullptr;
    CoSlider *mThicknessSlider = nullptr;
    QSpinBox *mThicknessSpinBox = nullptr;
    QLabel *mRoundLabel = nullptr;
    CoSlider *mRoundSlider = nullptr;
    QSpinBox *mRoundSpinBox = nullptr;
    QLabel *mAngleLabel = nullptr;
    CoSlider *mAngleSlider = nullptr;
    QSpinBox *mAngleSpinBox = nullptr;
    CoSlider *mOpacitySlider = nullptr;
    QSpinBox *mOpacitySpinBox = nullptr;
    CompositionModeComboBox *mCompositionComboBox = nullptr;
    EditorObjectParamFrame *mParamFrame = nullptr;
};
