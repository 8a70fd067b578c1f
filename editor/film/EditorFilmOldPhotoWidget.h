#pragma once

#include "EditorFilmContentListWidget.h"

// The old-photos tab of the film panel: pictures of ":/res/overlay/oldphoto" (aged
// paper, stains, worn edges) laid under the photo through the film worker's
// "Overlay" mode, always in reverse order, blended by overlay or, with the soft-light
// box, by soft light. Its actions are "OldPhoto" actions; the panel routes a stored
// step back here by its picture's folder (isOldPhotoPath).
class EditorFilmOldPhotoWidget : public EditorFilmContentListWidget
{
    Q_OBJECT

public:
    explicit EditorFilmOldPhotoWidget(EditorFilmPanel *panel, QWidget *parent = nullptr);

    QString name() const override;
    // "Overlay" actions whose picture lies in the old-photo folder.
    bool canHandle(const ActionProperty &actionProperty) const override;
    ActionProperty makeProperty(bool useTransform, bool useSelectedPath) override;

    QCheckBox *softLightBox() const { return mSoftLightBox; }

    // Whether path lies below the old-photo content folder.
    static bool isOldPhotoPath(const QString &path);

protected:
    // The key with "oldphoto_a-" and "oldphoto_b-" shortened to "A" and "B".
    QString displayName(const QString &key) const override;
    void restore(const ActionProperty &actionProperty) override;

private:
    QCheckBox *mSoftLightBox;
};
