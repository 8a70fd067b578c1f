#pragma once

#include "EditorAnglePanel.h"

class BackgroundBrushButton;

// The full-screen panel of the free rotation: turns a working copy of the photo by
// whole degrees (drag, gesture or slider), with or without its original size, and
// fills the uncovered corners with the background fill, which it remembers for the
// next geometry panel.
class EditorRotatePanel : public EditorAnglePanel
{
    Q_OBJECT

public:
    EditorRotatePanel(QWidget *parent, const QMargins &margins);

    BackgroundBrushButton *backgroundButton() const { return mBackground; }

    // The settings key of the background fill that the geometry panels share.
    static QString backgroundSettingKey();

public Q_SLOTS:
    void onColorChanged();
    void onHelpButtonClicked();

protected:
    ActionProperty makeProperty(bool applied) const override;
    void onWorkingImageReady() override;
    void onContentResize(const QSize &size) override;
    void onDone(bool accepted) override;

private:
    BackgroundBrushButton *mBackground;
};
