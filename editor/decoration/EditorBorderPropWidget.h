#pragma once

#include <QColor>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

class CoBrushButton;
class CoColorButton;
class CoIconButton;
class CoSlider;
class EditorImageItem;
class GraphicsView;
class QButtonGroup;
class QFrame;
class QSpinBox;
class QStackedWidget;

// The borders page of the decoration: ten border types made of margins, round or
// cut corners, a stroke (around the outline or cutting the photo to an ellipse or
// a circle), a drop shadow and a background fill. Every change goes straight into
// the image item, which draws and keeps the border; the page only remembers, per
// type and for its own lifetime, the values last used under that type, so that
// switching types never carries values from one to another.
class EditorBorderPropWidget : public QWidget
{
    Q_OBJECT

public:
    // Type ids are sets of these bits.
    enum TypeBit { Margin = 1, Round = 2, Stroke = 4, Shadow = 8, Ellipse = 16 };

    // view, when given, repaints cheaply while a slider is held.
    EditorBorderPropWidget(EditorImageItem *item, GraphicsView *view = nullptr, QWidget *parent = nullptr);
    ~EditorBorderPropWidget() override;

    // Shows the item's border: presses the button of its type, or the first one
    // when the item has none the page offers.
    void updateFromItem();
    // Switches to a type id: its sections are filled from the item when it is the
    // item's own type, else from the remembered values and written into the item;
    // the sections the type lacks are reset in the item.
    void setType(int type);
    int currentType() const { return mCurrentType; }

    // The border type text of a type id ("round,stroke,shadow" for 14) and back;
    // words the text does not know add nothing.
    static QString typeText(int type);
    static int typeFromText(const QString &text);
    // The corner text of corner bits (1 top-left, 2 top-right, 4 bottom-left, 8
    // bottom-right): "nw,ne,sw,se," for all four, empty for none; and back.
    static QString cornerText(int corners);
    static int cornersFromText(const QString &text);

private Q_SLOTS:
    void onTypeButtonClicked();
    void onMarginValueChanged();
    void onMarginUnitChanged();
    void onMarginSyncChanged(bool checked);
    void onRoundValueChanged();
    void onStrokeValueChanged();
    void onStrokeColorChanged();
    void onShadowValueChanged();
    void onShadowUnitChanged();
    void onBackgroundChanged();
    void onBackgroundBrushClicked();

private:
    using Values = QMap<QString, QVariant>;

    void updateMarginUiFromItem();
    void saveMarginUiToStore();
    void updateMarginUiFromStore();
    void updateRoundUiFromItem();
    void saveRoundUiToStore();
    void updateRoundUiFromStore();
    void updateStrokeUiFromItem();
    void saveStrokeUiToStore();
    void updateStrokeUiFromStore();
    void updateShadowUiFromItem();
    void saveShadowUiToStore();
    void updateShadowUiFromStore();
    void updateBackgroundUiFromItem();
    void saveBackgroundUiToStore();
    void updateBackgroundUiFromStore();
    void updateWidgetVisibility();

    void _buildTypeFrame(QWidget *parent);
    QFrame *_buildMarginFrame();
    QFrame *_buildRoundFrame();
    QFrame *_buildStrokeFrame();
    QFrame *_buildShadowFrame();
    QFrame *_buildBackgroundFrame();
    // A stored value of the current type, or fallback when it has none.
    QVariant _stored(const QString &key, const QVariant &fallback) const;
    int _cornerBits() const;
    void _setCornerBits(int corners);
    void _applySyncRule();

    EditorImageItem *mItem;
    QButtonGroup *mTypeGroup;

    QFrame *mMarginFrame = nullptr;
    QStackedWidget *mMarginStack[4] = {};
    CoSlider *mMarginSlider[4] = {};
    QSpinBox *mMarginPercent[4] = {};
    QSpinBox *mMarginPixel[4] = {};
    CoIconButton *mMarginUnit = nullptr;
    CoIconButton *mMarginSync = nullptr;

    QFrame *mRoundFrame = nullptr;
    QButtonGroup *mCornerGroup = nullptr;
    CoIconButton *mRoundType = nullptr;
    CoSlider *mRoundSlider = nullptr;
    QSpinBox *mRoundSpin = nullptr;

    QFrame *mStrokeFrame = nullptr;
    CoIconButton *mStrokeCircle = nullptr;
    CoSlider *mStrokeSlider = nullptr;
    QSpinBox *mStrokeSpin = nullptr;
    CoColorButton *mStrokeColor = nullptr;

    QFrame *mShadowFrame = nullptr;
    CoSlider *mShadowAngleSlider = nullptr;
    QSpinBox *mShadowAngleSpin = nullptr;
    CoColorButton *mShadowColor = nullptr;
    QStackedWidget *mShadowDistanceStack = nullptr;
    CoSlider *mShadowDistanceSlider = nullptr;
    QSpinBox *mShadowDistancePercent = nullptr;
    QSpinBox *mShadowDistancePixel = nullptr;
    CoIconButton *mShadowDistanceUnit = nullptr;
    CoSlider *mShadowBlurSlider = nullptr;
    QSpinBox *mShadowBlurSpin = nullptr;

    QFrame *mBackgroundFrame = nullptr;
    CoBrushButton *mBackgroundBrush = nullptr;

    bool mUpdating = false;
    int mCurrentType = 0;
    QHash<int, Values> mStore;
};
