#pragma once

#include "EditorAnglePanel.h"

class CoIconButton;

// The full-screen panel that levels a slightly tilted photo: turns a working copy
// by up to 15 degrees either way in hundredths of a degree and enlarges it (or
// shrinks the frame) so that no empty corner remains.
class EditorStraightenPanel : public EditorAnglePanel
{
    Q_OBJECT

public:
    EditorStraightenPanel(QWidget *parent, const QMargins &margins);

    CoIconButton *helpButton() const { return mHelpButton; }

public Q_SLOTS:
    void onHelpButtonClicked();

protected:
    ActionProperty makeProperty(bool applied) const override;
    void onContentResize(const QSize &size) override;

private:
    CoIconButton *mHelpButton;
};
