#pragma once

#include "EditorFilmContentListWidget.h"

class QButtonGroup;

// The dirt-and-scratches tab of the film panel: pictures of ":/res/overlay/dirt"
// through the film worker's "Dirt" mode as white, gray or black dirt, optionally
// with an embossed shadow, placed by flips, quarter turns and the stretch box.
// White and gray share one amount and black keeps its own (80 and 40 at first), so
// switching between them brings back each one's last amount.
class EditorFilmDirtWidget : public EditorFilmContentListWidget
{
    Q_OBJECT

public:
    enum Type { White = 1, Gray = 2, Black = 3 };

    explicit EditorFilmDirtWidget(EditorFilmPanel *panel, QWidget *parent = nullptr);

    QString name() const override;
    ActionProperty makeProperty(bool useTransform, bool useSelectedPath) override;

    QButtonGroup *typeGroup() const { return mTypeGroup; }
    QCheckBox *shadowBox() const { return mShadowBox; }
    bool isBlack() const { return mBlack; }

protected:
    // The key without its first four characters (the prefix and its "-").
    QString displayName(const QString &key) const override;
    // A pointer to the black flag, for the list's painter.
    QVariant entryData() const override;
    void restore(const ActionProperty &actionProperty) override;

private Q_SLOTS:
    void onTypeClicked(int id);
    void onAmountChanged();

private:
    QButtonGroup *mTypeGroup;
    QCheckBox *mShadowBox;
    bool mBlack = false;
    int mLightAmount = 80;
    int mBlackAmount = 40;
};
