#pragma once

#include "StyleResource.h"

#include <QList>
#include <QString>
#include <QWidget>

class BackgroundStyleWidget;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

// The content of the viewer's options popup: the thumbnail cell options, the
// full-screen transition effect and slideshow speed, and the background styles of
// the grid, the full-screen view and the loupe. It keeps no settings: its owner
// fills it through the setters (which emit nothing), chooses the mode that decides
// which background groups show, and stores what the change signals report. Every
// signal comes from a user's click.
class ViewerOption : public QWidget
{
    Q_OBJECT

public:
    enum Mode { Icon = 0, List = 1, Loupe = 2, FullScreen = 3 };

    explicit ViewerOption(QWidget *parent = nullptr);

    // A value outside the four modes leaves every group's visibility alone; the
    // grid's background group is enabled only in the icon mode.
    void setMode(Mode mode);

    void setIconStyle(const StyleResource::IconStyle &style);
    StyleResource::IconStyle iconStyle() const;
    void setBackgroundStyle(const StyleResource::BackgroundStyle &style);
    StyleResource::BackgroundStyle backgroundStyle() const;
    // An unknown effect checks the first one ("none").
    void setEffect(const QString &effect);
    QString effect() const;
    // "normal" and "slow" check their buttons; anything else checks "fast".
    void setSpeed(const QString &speed);
    QString speed() const;
    void setFullScreenShowInfo(bool show);
    bool fullScreenShowInfo() const;
    void setFullScreenBackgroundStyle(const StyleResource::BackgroundStyle &style);
    StyleResource::BackgroundStyle fullScreenBackgroundStyle() const;
    void setLoupeViewBackgroundStyle(const StyleResource::BackgroundStyle &style);
    StyleResource::BackgroundStyle loupeViewBackgroundStyle() const;

    // The parts, for the owner's tests.
    QList<QGroupBox *> groups() const { return mGroups; }
    QCheckBox *iconCheckBox(int index) const { return mIconBoxes.value(index); }
    QButtonGroup *effectGroup() const { return mEffectGroup; }
    QButtonGroup *speedGroup() const { return mSpeedGroup; }
    QCheckBox *fullScreenInfoCheckBox() const { return mFullScreenInfo; }
    BackgroundStyleWidget *backgroundWidget() const { return mBackground; }
    BackgroundStyleWidget *fullScreenBackgroundWidget() const { return mFullScreenBackground; }
    BackgroundStyleWidget *loupeBackgroundWidget() const { return mLoupeBackground; }

Q_SIGNALS:
    void iconStyleChanged(StyleResource::IconStyle style);
    void backgroundStyleChanged(StyleResource::BackgroundStyle style);
    void effectChanged(QString effect);
    void speedChanged(QString speed);
    void fullScreenShowInfoChanged(bool show);
    void fullScreenBackgroundStyleChanged(StyleResource::BackgroundStyle style);
    void loupeViewBackgroundStyleChanged(StyleResource::BackgroundStyle style);

private Q_SLOTS:
    void onCheckBoxClicked();
    void onEffectRadioButtonClicked();
    void onSpeedRadioButtonClicked();
    void onFullScreenInfoCheckBoxClicked();

private:
    QGroupBox *_addGroup(const QString &title);

    QList<QGroupBox *> mGroups;
    // In the order of the thumbnails group: fill, filename, numbering, frame,
    // gpsbadge, rotate, spacing.
    QList<QCheckBox *> mIconBoxes;
    QButtonGroup *mEffectGroup = nullptr;
    QButtonGroup *mSpeedGroup = nullptr;
    QRadioButton *mFastButton = nullptr;
    QRadioButton *mNormalButton = nullptr;
    QRadioButton *mSlowButton = nullptr;
    QCheckBox *mFullScreenInfo = nullptr;
    BackgroundStyleWidget *mBackground = nullptr;
    BackgroundStyleWidget *mFullScreenBackground = nullptr;
    BackgroundStyleWidget *mLoupeBackground = nullptr;
};
