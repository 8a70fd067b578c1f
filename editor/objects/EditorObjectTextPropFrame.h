#pragma once

#include "EditorObjectPropFrame.h"

#include <QPointer>
#include <QVariantMap>

class CoBrush;
class CoBrushButton;
class CoFontComboBox;
class CoIconButton;
class CoSlider;
class CompositionModeComboBox;
class EditorObjectControlItem;
class EditorObjectParamFrame;
class EditorObjectTextItem;
class QButtonGroup;
class QCheckBox;
class QSpinBox;
class QTextEdit;

// The page of text objects: text, font, size, bold, italic, underline, strike
// through, alignment, fill, keep aspect, angle and opacity, then the style groups
// with the blend mode and spacings under "moreoptions". Edits go to the bound
// object through its setters; loading the controls never writes back. The page
// remembers the style of the last object it showed (without text, spacings,
// keep-aspect flag, blend mode or geometry) under "<category>/Object.LastState.Text"
// and makes new text objects in it. With an empty category nothing is stored.
class EditorObjectTextPropFrame : public EditorObjectPropFrame
{
    Q_OBJECT

public:
    enum StyleButton { Bold, Italic, Underline, StrikeThrough, AlignLeft, AlignCenter, AlignRight, StyleButtonCount };

    EditorObjectTextPropFrame(const QString &category, QWidget *parent = nullptr);
    ~EditorObjectTextPropFrame() override;

    static QString settingsKey(const QString &category);

    // A non-text object or null binds the page's own template object.
    void setItem(EditorObjectItem *item) override;
    void setItem(EditorObjectTextItem *item);
    EditorObjectTextItem *item() const { return mItem; }
    EditorObjectTextItem *templateItem() const { return mTemplateItem; }
    QVariantMap lastState() const { return mLastState; }

    // A text object in the remembered style, "Text", centred in the visible area
    // with a fifth of its height, added to the layer.
    EditorObjectTextItem *createNewItem(EditorObjectControlItem *layer);
    using EditorObjectPropFrame::createNewItem;
    void saveLastState() override;
    void setExifMapEnabled(bool enabled);
    // At the text cursor, as plain text; empty does nothing.
    void insertText(const QString &text);

    QTextEdit *textEdit() const { return mTextEdit; }
    CoIconButton *tagButton() const { return mTagButton; }
    CoIconButton *symbolButton() const { return mSymbolButton; }
    CoFontComboBox *fontComboBox() const { return mFontComboBox; }
    QSpinBox *sizeSpinBox() const { return mSizeSpinBox; }
    CoIconButton *styleButton(StyleButton button) const { return mStyleButtons[button]; }
    CoBrushButton *fillButton() const { return mFillButton; }
    QCheckBox *keepAspectCheckBox() const { return mKeepAspectCheckBox; }
    CoSlider *angleSlider() const { return mAngleSlider; }
    QSpinBox *angleSpinBox() const { return mAngleSpinBox; }
    CoSlider *opacitySlider() const { return mOpacitySlider; }
    QSpinBox *opacitySpinBox() const { return mOpacitySpinBox; }
    CompositionModeComboBox *compositionComboBox() const { return mCompositionComboBox; }
    QSpinBox *letterSpacingSpinBox() const { return mLetterSpacingSpinBox; }
    QSpinBox *lineSpacingSpinBox() const { return mLineSpacingSpinBox; }
    EditorObjectParamFrame *paramFrame() const { return mParamFrame; }

public Q_SLOTS:
    void updateState() override;
    void onAngleChanged(double angle) override;
    void showSymbolDialog();

private Q_SLOTS:
    void onTextHeightChanged(double textHeight);
    void onItemDestroyed();
    void onTextMetaButtonClicked();
    void onTextChanged();
    void onFontChanged(QFont font);
    void onStyleButtonClicked();
    void onSpinBoxValueChanged(int value);
    void onSliderValueChanged(int value);
    void onCheckBoxClicked();
    void onBrushClicked();
    void onBrushChanged(CoBrush brush);
    void onParameterChanged(int type, QVariant value);
    void onCompositionModeChanged(int index);

private:
    void _bind(EditorObjectTextItem *item);

    QString mCategory;
    EditorObjectTextItem *mTemplateItem = nullptr;
    EditorObjectTextItem *mItem = nullptr;
    QVariantMap mLastState;
    bool mUpdating = false;
    bool mExifMapEnabled = true;

    QTextEdit *mTextEdit = nullptr;
    CoIconButton *mTagButton = nullptr;
    CoIconButton *mSymbolButton = nullptr;
    CoFontComboBox *mFontComboBox = nullptr;
    QSpinBox *mSizeSpinBox = nullptr;
    CoIconButton *mStyleButtons[StyleButtonCount] = {};
    QButtonGroup *mAlignGroup = nullptr;
    CoBrushButton *mFillButton = nullptr;
    QCheckBox *mKeepAspectCheckBox = nullptr;
    CoSlider *mAngleSlider = nullptr;
    QSpinBox *mAngleSpinBox = nullptr;
    CoSlider *mOpacitySlider = nullptr;
    QSpinBox *mOpacitySpinBox = nullptr;
    CompositionModeComboBox *mCompositionComboBox = nullptr;
    QSpinBox *mLetterSpacingSpinBox = nullptr;
    QSpinBox *mLineSpacingSpinBox = nullptr;
    EditorObjectParamFrame *mParamFrame = nullptr;
};
