#pragma once

#include "EditorFilmContentListWidget.h"

class BlendModeComboBox;

// The overlays tab of the film panel: pictures of ":/res/overlay/overlay" (grain,
// light, frames) blended over the photo by a blend mode, placed by flips, quarter
// turns and the stretch box, with an amount and the stacking order. Its actions
// are "Overlay" actions of the film worker's "Overlay" mode.
class EditorFilmOverlayWidget : public EditorFilmContentListWidget
{
    Q_OBJECT

public:
    explicit EditorFilmOverlayWidget(EditorFilmPanel *panel, QWidget *parent = nullptr);

    QString name() const override;
    // "Overlay" actions, except those of pictures of the old-photo folder, which the
    // old-photo tab answers for.
    bool canHandle(const ActionProperty &actionProperty) const override;
    ActionProperty makeProperty(bool useTransform, bool useSelectedPath) override;

    BlendModeComboBox *blendModeBox() const { return mBlendModeBox; }
    QCheckBox *reverseOrderBox() const { return mReverseOrderBox; }

protected:
    // The key's first letter in upper case; "_a-" and "_b-" become " A" and " B".
    QString displayName(const QString &key) const override;
    void restore(const ActionProperty &actionProperty) override;

private:
    BlendModeComboBox *mBlendModeBox;
    QCheckBox *mReverseOrderBox;
};
