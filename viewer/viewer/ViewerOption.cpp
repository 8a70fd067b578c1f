/*
 * Builds the options panel as a column of group boxes and translates between its buttons and the
 * style values its owner works with. The setters write into the buttons, the getters read the
 * buttons back, and each click slot emits the value that the matching getter or button reports. No
 * value is held beside the widgets, so the buttons are the state. Two orders tie the code
 * together: that of the groups, which setMode addresses by index, and that of the thumbnail check
 * boxes, which the icon style is mapped to by position.
 */
#include "ViewerOption.h"

#include "BackgroundStyleWidget.h"
#include "ImageZoomView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Indexes into mGroups, in the order in which the constructor calls _addGroup. A group inserted or
// moved there must be inserted or moved here too, or setMode shows and hides the wrong boxes.
enum GroupIndex { ThumbnailsGroup, EffectGroup, SlideshowGroup, BackgroundGroup, FullScreenGroup, LoupeGroup };

const char kEffectProperty[] = "_effect";

// A negative spacing leaves the layout's spacing to the widget style.
QVBoxLayout *groupLayout(QGroupBox *group, int spacing)
{
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 6, 6, 6);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

} // namespace

ViewerOption::ViewerOption(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("viewerOption"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);

    QVBoxLayout *thumbs = groupLayout(_addGroup(tr("viewer/thumbnails")), 2);
    // The position of a text here decides which style field its box stands for; setIconStyle and
    // iconStyle list the fields in the same order.
    for (const char *text : {"zoom/fill", "vieweroption/showfilename", "vieweroption/shownumber",
                             "vieweroption/showborder", "vieweroption/showgpsbadge", "vieweroption/rotate",
                             "spacing"}) {
        auto *box = new QCheckBox(tr(text));
        // Uses clicked and not toggled, because setChecked does not emit clicked. That keeps the
        // setters silent.
        connect(box, &QAbstractButton::clicked, this, &ViewerOption::onCheckBoxClicked);
        thumbs->addWidget(box);
        mIconBoxes.append(box);
    }

    QVBoxLayout *effects = groupLayout(_addGroup(tr("transitioneffect/title")), 0);
    mEffectGroup = new QButtonGroup(this);
    for (const QString &id : ImageZoomView::transitionEffectList()) {
        // The key is assembled at run time, so it is converted to the const char pointer that tr
        // takes: an id "fade" would look up "transitioneffect/fade".
        auto *button = new QRadioButton(tr(QStringLiteral("transitioneffect/%1").arg(id).toUtf8().constData()));
        // The button keeps the untranslated id, so that effect and setEffect do not depend on the
        // language of the label.
        button->setProperty(kEffectProperty, id);
        mEffectGroup->addButton(button);
        effects->addWidget(button);
    }
    connect(mEffectGroup, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this,
            &ViewerOption::onEffectRadioButtonClicked);

    QVBoxLayout *slideshow = groupLayout(_addGroup(tr("slideshow/title")), 0);
    mSpeedGroup = new QButtonGroup(this);
    mFastButton = new QRadioButton(tr("slideshow/speed_fast"));
    mNormalButton = new QRadioButton(tr("slideshow/speed_normal"));
    mSlowButton = new QRadioButton(tr("slideshow/speed_slow"));
    for (QRadioButton *button : {mFastButton, mNormalButton, mSlowButton}) {
        mSpeedGroup->addButton(button);
        slideshow->addWidget(button);
    }
    connect(mSpeedGroup, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this,
            &ViewerOption::onSpeedRadioButtonClicked);

    QVBoxLayout *background = groupLayout(_addGroup(tr("background")), -1);
    mBackground = new BackgroundStyleWidget;
    background->addWidget(mBackground);
    connect(mBackground, &BackgroundStyleWidget::backgroundStyleChanged, this, &ViewerOption::backgroundStyleChanged);

    QVBoxLayout *full = groupLayout(_addGroup(tr("viewer/fullscreen")), 2);
    mFullScreenInfo = new QCheckBox(tr("vieweroption/showfiledescription"));
    connect(mFullScreenInfo, &QAbstractButton::clicked, this, &ViewerOption::onFullScreenInfoCheckBoxClicked);
    full->addWidget(mFullScreenInfo);
    full->addSpacing(6);
    mFullScreenBackground = new BackgroundStyleWidget;
    full->addWidget(mFullScreenBackground);
    connect(mFullScreenBackground, &BackgroundStyleWidget::backgroundStyleChanged, this,
            &ViewerOption::fullScreenBackgroundStyleChanged);

    QVBoxLayout *loupe = groupLayout(_addGroup(tr("viewer/loupeview")), -1);
    mLoupeBackground = new BackgroundStyleWidget;
    loupe->addWidget(mLoupeBackground);
    connect(mLoupeBackground, &BackgroundStyleWidget::backgroundStyleChanged, this,
            &ViewerOption::loupeViewBackgroundStyleChanged);
}

// Needs the widget's own layout to be set already; adding the group to it also gives the group its
// parent and thereby its owner.
QGroupBox *ViewerOption::_addGroup(const QString &title)
{
    auto *group = new QGroupBox(title);
    layout()->addWidget(group);
    mGroups.append(group);
    return group;
}

void ViewerOption::setMode(Mode mode)
{
    // One row per mode, with the columns background, full screen and loupe. Mode Loupe is 2, so it
    // reads the third row and shows the loupe group alone.
    static const bool shown[4][3] = {{true, false, false}, {true, false, false}, {false, false, true},
                                     {false, true, false}};
    // Keeps the mode inside the four rows of the table.
    if (mode >= Icon && mode <= FullScreen) {
        mGroups.at(BackgroundGroup)->setVisible(shown[mode][0]);
        mGroups.at(FullScreenGroup)->setVisible(shown[mode][1]);
        mGroups.at(LoupeGroup)->setVisible(shown[mode][2]);
    }
    // The list mode shows the same group as the icon mode, but greyed out.
    mGroups.at(BackgroundGroup)->setEnabled(mode == Icon);
}

void ViewerOption::setIconStyle(const StyleResource::IconStyle &style)
{
    // Needs one value for each check box, in the order of the boxes, since the loop below runs
    // over the boxes and indexes this array.
    const bool values[] = {style.fill,     style.filename, style.numbering, style.frame,
                           style.gpsbadge, style.rotate,   style.spacing};
    for (int i = 0; i < mIconBoxes.size(); ++i)
        mIconBoxes.at(i)->setChecked(values[i]);
}

StyleResource::IconStyle ViewerOption::iconStyle() const
{
    StyleResource::IconStyle style;
    // Pointers to the fields let the loop write each box's state straight into the result; the
    // order mirrors setIconStyle.
    bool *fields[] = {&style.fill,     &style.filename, &style.numbering, &style.frame,
                      &style.gpsbadge, &style.rotate,   &style.spacing};
    for (int i = 0; i < mIconBoxes.size(); ++i)
        *fields[i] = mIconBoxes.at(i)->isChecked();
    return style;
}

void ViewerOption::setBackgroundStyle(const StyleResource::BackgroundStyle &style)
{
    mBackground->setBackgroundStyle(style);
}

StyleResource::BackgroundStyle ViewerOption::backgroundStyle() const
{
    return mBackground->backgroundStyle();
}

void ViewerOption::setEffect(const QString &effect)
{
    const QList<QAbstractButton *> buttons = mEffectGroup->buttons();
    if (buttons.isEmpty())
        return;
    // The first button with the id wins. Falling out of the loop means that no button carries the
    // id.
    for (QAbstractButton *button : buttons) {
        if (button->property(kEffectProperty).toString() == effect) {
            button->setChecked(true);
            return;
        }
    }
    buttons.first()->setChecked(true);
}

// Gives an empty string while no button is checked, as before the first setEffect.
QString ViewerOption::effect() const
{
    QAbstractButton *checked = mEffectGroup->checkedButton();
    return checked ? checked->property(kEffectProperty).toString() : QString();
}

void ViewerOption::setSpeed(const QString &speed)
{
    if (speed == QLatin1String("normal"))
        mNormalButton->setChecked(true);
    else if (speed == QLatin1String("slow"))
        mSlowButton->setChecked(true);
    else
        mFastButton->setChecked(true);
}

// Falls back to "fast", also when none of the three buttons has been checked yet.
QString ViewerOption::speed() const
{
    if (mNormalButton->isChecked())
        return QStringLiteral("normal");
    if (mSlowButton->isChecked())
        return QStringLiteral("slow");
    return QStringLiteral("fast");
}

void ViewerOption::setFullScreenShowInfo(bool show)
{
    mFullScreenInfo->setChecked(show);
}

bool ViewerOption::fullScreenShowInfo() const
{
    return mFullScreenInfo->isChecked();
}

void ViewerOption::setFullScreenBackgroundStyle(const StyleResource::BackgroundStyle &style)
{
    mFullScreenBackground->setBackgroundStyle(style);
}

StyleResource::BackgroundStyle ViewerOption::fullScreenBackgroundStyle() const
{
    return mFullScreenBackground->backgroundStyle();
}

void ViewerOption::setLoupeViewBackgroundStyle(const StyleResource::BackgroundStyle &style)
{
    mLoupeBackground->setBackgroundStyle(style);
}

StyleResource::BackgroundStyle ViewerOption::loupeViewBackgroundStyle() const
{
    return mLoupeBackground->backgroundStyle();
}

void ViewerOption::onCheckBoxClicked()
{
    Q_EMIT iconStyleChanged(iconStyle());
}

void ViewerOption::onEffectRadioButtonClicked()
{
    // Clicking the button that is already checked emits again with the same effect, so a receiver
    // may see a value it already has.
    Q_EMIT effectChanged(effect());
}

void ViewerOption::onSpeedRadioButtonClicked()
{
    Q_EMIT speedChanged(speed());
}

void ViewerOption::onFullScreenInfoCheckBoxClicked()
{
    Q_EMIT fullScreenShowInfoChanged(mFullScreenInfo->isChecked());
}
