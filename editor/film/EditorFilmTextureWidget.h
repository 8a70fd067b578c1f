#pragma once

#include "EditorFilmContentListWidget.h"

// The textures tab of the film panel: pictures of ":/res/overlay/texture" (paper and
// canvas weaves) tiled over the photo through the film worker's "Texture" mode,
// with an amount and a scale; no placement. Each cell shows its texture's top-left
// part at the texture's own scale. The panel offers the tab only while a texture
// worker is entered in the worker registry.
class EditorFilmTextureWidget : public EditorFilmContentListWidget
{
    Q_OBJECT

public:
    explicit EditorFilmTextureWidget(EditorFilmPanel *panel, QWidget *parent = nullptr);

    QString name() const override;
    // The transform plays no part.
    ActionProperty makeProperty(bool useTransform, bool useSelectedPath) override;

    CoSliderBox *scaleSlider() const { return mScaleSlider; }

protected:
    // The key's first letter in upper case, every "-" a blank.
    QString displayName(const QString &key) const override;
    void restore(const ActionProperty &actionProperty) override;

private:
    CoSliderBox *mScaleSlider;
};
