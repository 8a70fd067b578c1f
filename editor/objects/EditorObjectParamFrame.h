#pragma once

#include "EditorGradient.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>

class CoBrush;
class CoBrushButton;
class CoColorButton;
class CoIconButton;
class CoSlider;
class EditorGradientCurveButton;
class EditorObjectItem;
class GradientButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QStackedWidget;

namespace EditorObjectParamFramePrivate {

// One titled group of the accordion: a title row (a check box, or in the expandable
// variant a plus button, then the title button) over its content. The title and the
// plus button expand or collapse it (selected); the check box reports the user's
// click (checked) and enables the content while it is checked.
class GroupFrame : public QFrame
{
    Q_OBJECT

public:
    GroupFrame(const QString &title, QWidget *content, bool expandable, QWidget *parent = nullptr);

    bool isSelected() const { return mSelected; }
    // Expands or collapses without reporting.
    void setSelected(bool selected);
    // Null in the expandable variant.
    QCheckBox *checkBox() const { return mCheckBox; }
    CoIconButton *expandButton() const { return mExpandButton; }
    CoIconButton *titleButton() const { return mTitleButton; }
    QWidget *titleRow() const { return mTitleRow; }
    QWidget *content() const { return mContent; }

Q_SIGNALS:
    void checked(bool checked);
    void selected(bool selected);

private Q_SLOTS:
    void onCheckBoxClicked(bool checked);
    void onButtonClicked();

private:
    QWidget *mTitleRow;
    QCheckBox *mCheckBox = nullptr;
    CoIconButton *mExpandButton = nullptr;
    CoIconButton *mTitleButton;
    QWidget *mContent;
    bool mSelected = false;
};

} // namespace EditorObjectParamFramePrivate

// The style groups every object page embeds, as an accordion with at most one group
// expanded: the page's own controls, distortion, outline, drop shadow, outer glow
// and gradient fill. It reports each user change as parameterChanged(id, value) and
// applies nothing itself (switching distortion excepted); the page applies it and
// loads the controls back with setValue(), which reports nothing. The gradient
// group edits a copy of the object's gradient and reports copies of it.
class EditorObjectParamFrame : public QFrame
{
    Q_OBJECT

public:
    enum Parameter {
        OutlineEnabled = 0,
        OutlineOnly = 1,
        OutlineBrush = 2, // the CoBrush::save() text
        OutlineWidth = 3,
        DropShadowEnabled = 4,
        DropShadowColor = 5,
        DropShadowLength = 6,
        DropShadowRadius = 7,
        DropShadowAngle = 8,
        OuterShadowEnabled = 9,
        OuterShadowColor = 10,
        OuterShadowLength = 11,
        OuterShadowRadius = 12,
        FillGradient = 13, // an EditorGradient
        DistortionEnabled = 14, // reported only, already applied to the object
    };
    enum Group { ContentGroup = 0, TransformGroup, OutlineGroup, DropShadowGroup, OuterGlowGroup, GradientGroup };

    // content (may be null: group 0 is then hidden) and title make group 0;
    // outlineOnlyButton shows the outline-only switch beside the outline fill.
    EditorObjectParamFrame(QFrame *content, const QString &title, bool outlineOnlyButton, QWidget *parent = nullptr);

    // Shows or hides a group; the distortion group stays hidden while no distortion
    // dialog is entered in the object dialog registry.
    void setGroupEnabled(int index, bool enabled);
    void setSelectedGroup(int index);
    // The object whose distortion the frame switches and edits; null forgets it.
    void setItem(EditorObjectItem *item);

    QVariant value(int type) const;
    void setValue(int type, const QVariant &value);

    EditorObjectParamFramePrivate::GroupFrame *group(int index) const;

    bool event(QEvent *event) override;

public Q_SLOTS:
    // Fixes the height to the titles of the shown groups plus the tallest content,
    // so that expanding another group never changes it.
    void updateHeight();

Q_SIGNALS:
    void parameterChanged(int type, QVariant value);
    void requestCommitStateChange();
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void requestChangeAngle(double angle);

private Q_SLOTS:
    void onSliderChanged(int value);
    void onColorChanged(QColor color);
    void onBrushChanged(CoBrush brush);
    void onButtonToggled(bool checked);
    void onGradientTypeChanged(int type);
    void onGradientButtonClicked();
    void onGradientDuoCurveChanged(QString path);
    void onGradientValueChanged();
    void onGradientFavoritesClicked();
    void onGradientFavoritesDuoChanged(QColor color0, QColor color1);
    void onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient);
    void onDistortionButtonClicked();
    void onGroupFrameChecked(bool checked);
    void onGroupFrameSelected(bool selected);

private:
    QGridLayout *_groupGrid(QFrame *content) const;
    // A slider with its spin box in row of grid (slider at column, spin box after it).
    CoSlider *_addSlider(QGridLayout *grid, int row, int column, int columnSpan, int min, const QVector<int> &stops,
                         int max, const char *name);
    void _expandOnly(EditorObjectParamFramePrivate::GroupFrame *group);
    void _reportGradient();
    void _checkGradientRadio(int type);
    void _addGradientControl(QAbstractButton *button, int type);

    QList<EditorObjectParamFramePrivate::GroupFrame *> mGroups;
    // Slider -> parameter id (the gradient angle slider has none).
    QHash<CoSlider *, int> mSliderIds;

    CoIconButton *mDistortionButton;
    CoBrushButton *mOutlineBrushButton;
    CoIconButton *mOutlineOnlyButton;
    CoSlider *mOutlineWidthSlider;
    CoColorButton *mDropShadowColorButton;
    CoSlider *mDropShadowLengthSlider;
    CoSlider *mDropShadowRadiusSlider;
    CoSlider *mDropShadowAngleSlider;
    CoColorButton *mOuterShadowColorButton;
    CoSlider *mOuterShadowLengthSlider;
    CoSlider *mOuterShadowRadiusSlider;

    QButtonGroup *mGradientTypeGroup;
    GradientButton *mPolyButton;
    CoIconButton *mPolyFavoritesButton;
    CoColorButton *mDuoColor0Button;
    CoColorButton *mDuoColor1Button;
    CoIconButton *mDuoFavoritesButton;
    EditorGradientCurveButton *mCurveButton;
    CoColorButton *mMonoColorButton;
    GradientButton *mMonoButton;
    CoSlider *mGradientAngleSlider;

    QPointer<EditorObjectItem> mItem;
    EditorGradient mGradient;
    bool mUpdating = false;
};
