#pragma once

#include "CoBrush.h"
#include "CoIconButton.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class CoBrushButton;

// What fills the areas a geometric tool uncovers: a fill (colour, pattern or
// texture, with opacity when enabled) or transparency. Choosing a fill kind turns
// transparency off; choosing transparency keeps the fill for later. The owner
// reads transparent() and brush() when it renders and keeps save() in its settings.
class BackgroundBrushButton : public QWidget
{
    Q_OBJECT

public:
    BackgroundBrushButton(QWidget *parent, bool opacityEnabled);

    CoBrush brush() const;
    // Neither setter emits anything.
    void setBrush(const CoBrush &brush);
    bool transparent() const;
    void setTransparent(bool transparent);
    // The fill as the owner renders it: brush(), its opacity 0 while transparent.
    CoBrush renderBrush() const;
    void setTracking(bool tracking);
    void setOpacitySliderEnabled(bool enabled);

    // The setting that holds save() for the editor's transforming tools, which
    // share one background ("Editor/Filter.TransformBack").
    static QString transformSettingKey();

    // {"brush": the fill's text form, "transparent": bool}.
    QVariantMap save() const;
    // Missing keys give a white colour fill and no transparency; emits nothing.
    void restore(const QVariantMap &map);

    CoBrushButton *brushButton() const { return mBrushButton; }
    CoIconButton *transparentButton() const { return mTransparentButton; }

Q_SIGNALS:
    void brushChanged(CoBrush brush);
    void opacitySliderPressed();
    void opacitySliderReleased();

private Q_SLOTS:
    void onButtonClicked();

private:
    CoBrushButton *mBrushButton;
    CoIconButton *mTransparentButton;
    bool mOpacityEnabled;
};

// The bottom-bar toggle of the editing screens that switches the canvas area
// behind the image between its plain background and the theme's pattern: it sets
// the property "_backgroundPattern" ("1" or "0") on its target, which the theme
// style sheets read.
class BackgroundPatternButton : public CoIconButton
{
    Q_OBJECT

public:
    explicit BackgroundPatternButton(QWidget *parent = nullptr);

    // The target is forgotten when it is destroyed; null is accepted.
    void setTargetWidget(QWidget *target);
    QWidget *targetWidget() const { return mTarget; }

Q_SIGNALS:
    void changed(bool toggle);

private Q_SLOTS:
    void onButtonClicked();

private:
    QPointer<QWidget> mTarget;
};
