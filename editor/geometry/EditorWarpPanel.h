#pragma once

#include "EditorCopyTransformPanel.h"

// The full-screen warp: twelve handles (the four corners and two on each edge, at
// one and two thirds) bend the edges of a working copy of the photo; the user
// chooses whether the result keeps the photo's size and what fills the uncovered
// area. Every release on the canvas renders the warp of the copy through the
// transform worker; Apply hands the handles to the opener, which warps the full
// photo as one step.
class EditorWarpPanel : public EditorCopyTransformPanel
{
    Q_OBJECT

public:
    EditorWarpPanel(QWidget *parent, const QMargins &margins);

protected:
    void onWorkingCopyShown() override;
};
