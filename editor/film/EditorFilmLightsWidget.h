#pragma once

#include "EditorFilmLightTab.h"

// The light tab of light leaks drawn from descriptions (":/res/filter/lightleak"),
// beside the image-based light leaks. It remembers the handles with brightness
// and scale, starts a description without them at its "anchor-pos", and keeps the
// handles where they are when the user leaves the tab.
class EditorFilmLightsWidget : public EditorFilmLightTab
{
    Q_OBJECT

public:
    explicit EditorFilmLightsWidget(EditorFilmPanel *panel, QWidget *parent = nullptr);

    QString name() const override;
};

// The light tab of lens flares (":/res/filter/lensflare"). It remembers brightness
// and scale, storing them as soon as they are shown, and puts the handles back to
// their defaults when the user leaves the tab.
class EditorFilmLensflareWidget : public EditorFilmLightTab
{
    Q_OBJECT

public:
    explicit EditorFilmLensflareWidget(EditorFilmPanel *panel, QWidget *parent = nullptr);

    QString name() const override;
};
