#pragma once

#include "EditorCopyTransformPanel.h"

class QButtonGroup;
class QCheckBox;

// The full-screen free transform: the user drags the corners and edges of a
// quadrilateral over a working copy of the photo in one of three ways (distort,
// perspective, skew), chooses whether the result keeps the photo's size and what
// fills the uncovered area, and applies. Every release on the canvas renders the
// shape on the copy; Apply hands the shape to the opener, which renders it on the
// full photo as one step.
class EditorTransformPanel : public EditorCopyTransformPanel
{
    Q_OBJECT

public:
    EditorTransformPanel(QWidget *parent, const QMargins &margins);

    QButtonGroup *typeGroup() const { return mTypeGroup; }
    QCheckBox *gridBox() const { return mGridBox; }

public Q_SLOTS:
    void onTypeChanged();
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled();
    void onGridChanged();

private:
    QButtonGroup *mTypeGroup;
    QCheckBox *mGridBox;
};
