#pragma once

#include "EditorObjectItem.h"
#include "GraphicsEvent.h"

#include <QDialog>
#include <QPointer>
#include <QPolygonF>
#include <QVariantMap>

class CoIconButton;
class CoSliderBox;
class EditorObjectDistortionItem;
class GraphicsView;
class QComboBox;
class QFrame;

// The modal dialog that shapes one object: its perspective quad dragged on a
// preview or taken from five presets, its angle, and for text a warp style with
// orientation, amount and option. Every change goes at once to the object on the
// canvas and to the preview's copy of it; while the dialog is open the object
// casts no shadow. Accepting gives the shadow back and keeps the rest (the opener
// records the step); rejecting restores the object as it was at the opening and
// announces its angle again.
class EditorObjectDistortionDialog : public QDialog, public GraphicsEvent
{
    Q_OBJECT

public:
    static constexpr int kPresetCount = 5;

    EditorObjectDistortionDialog(EditorObjectItem *item, QWidget *parent);
    ~EditorObjectDistortionDialog() override;

    QPolygonF perspetiveQuad() const;
    QPixmap createPresetPixmap(const QPolygonF &quad, const QSize &size) const;
    // A preset quad in normalised coordinates (top-left, top-right, bottom-right,
    // bottom-left); row 0 is no distortion.
    static QPolygonF presetQuad(int row);
    // An angle folded into (-180, 180] as the angle slider shows it.
    static double foldAngle(double degrees);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void fitScale(const QSize &size);
    void viewZoomChanged(double zoom) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

    // The parts, for the screens that drive the dialog.
    GraphicsView *view() const { return mView; }
    EditorObjectItem *previewItem() const { return mCopy; }
    EditorObjectDistortionItem *canvasItem() const { return mCanvasItem; }
    QList<CoIconButton *> presetButtons() const { return mPresetButtons; }
    CoSliderBox *angleSlider() const { return mAngleSlider; }
    QFrame *warpFrame() const { return mWarpFrame; }
    QComboBox *styleCombo() const { return mStyleCombo; }
    QComboBox *orientationCombo() const { return mOrientationCombo; }
    CoSliderBox *amountSlider() const { return mAmountSlider; }
    CoSliderBox *optionSlider() const { return mOptionSlider; }
    CoIconButton *helpButton() const { return mHelpButton; }

public Q_SLOTS:
    int exec() override;

Q_SIGNALS:
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void requestChangeAngle(double angle);

private Q_SLOTS:
    void onRubberBandChanged();
    void onRubberBandItemRectChanged(const QRectF &rect);
    void onComboBoxChanged();
    void onSliderBoxChanged(double value);
    void onPresetButtonClicked();
    void onHelpButtonClicked();

private:
    void _updateDistortions();

    QPointer<EditorObjectItem> mItem;
    QVariantMap mSavedState;
    EditorObjectItem::ShadowMode mSavedShadowMode = EditorObjectItem::NoShadow;
    GraphicsView *mView = nullptr;
    EditorObjectItem *mCopy = nullptr;
    EditorObjectDistortionItem *mCanvasItem = nullptr;
    QList<CoIconButton *> mPresetButtons;
    CoSliderBox *mAngleSlider = nullptr;
    QFrame *mWarpFrame = nullptr;
    QComboBox *mStyleCombo = nullptr;
    QComboBox *mOrientationCombo = nullptr;
    CoSliderBox *mAmountSlider = nullptr;
    CoSliderBox *mOptionSlider = nullptr;
    CoIconButton *mHelpButton = nullptr;
};
