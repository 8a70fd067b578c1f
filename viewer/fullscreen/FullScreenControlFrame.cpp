/*
 * Builds a row of buttons around a zoom slider and translates between them and an owner. Going
 * out, a click reaches onButtonClicked, which looks up the button's command word in mButtons and
 * emits it, while slider signals are passed on as they are. Coming back, the update methods set
 * the slider, the fit buttons and the flag buttons to the state the owner reports. The slider is
 * updated with its signals blocked, so that feedback is not taken for user input.
 */
#include "FullScreenControlFrame.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "Shortcut.h"
#include "ThumbnailDatabase.h"

#include <QHBoxLayout>

namespace {

QFrame *newSeparator()
{
    auto *separator = new QFrame;
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    return separator;
}

// The key is only named in the tool tip; no shortcut is registered here, so the text has to be
// kept in line with whatever handles the keys. An empty sequence leaves the tip unchanged.
QString withShortcut(const QString &tip, const QKeySequence &key)
{
    return key.isEmpty() ? tip : tip + Shortcut::tooltip(key);
}

} // namespace

// Registers the button under its command word as well as creating it. The word must be unique: a
// second button with the same word would replace the first in mButtons, and a click on the first
// would then find no word.
CoIconButton *FullScreenControlFrame::_newButton(const QString &image, const QString &command, const QString &tip,
                                                 bool checkable)
{
    auto *button = new CoIconButton(image, this);
    button->setToolTip(tip);
    button->setCheckable(checkable);
    connect(button, &CoIconButton::clicked, this, &FullScreenControlFrame::onButtonClicked);
    mButtons.insert(command, button);
    return button;
}

FullScreenControlFrame::FullScreenControlFrame(QWidget *parent) : QFrame(parent)
{
    // Held as a plain int so that it can be combined with a key code into the int that
    // QKeySequence accepts.
    const auto ctrl = int(Qt::ControlModifier);
    mFitOrgButton = _newButton(QStringLiteral("loupeview_fitorg"), QStringLiteral("fitoriginal"),
                               withShortcut(tr("zoom/actualsize"), QKeySequence(Qt::Key_1)), true);
    mFitSmartButton = _newButton(QStringLiteral("loupeview_fitsmart"), QStringLiteral("fitsmart"),
                                 withShortcut(tr("margin"), QKeySequence(Qt::Key_2)), true);
    mFitButton = _newButton(QStringLiteral("loupeview_fit"), QStringLiteral("fitscreen"),
                            withShortcut(tr("zoom/fit"), QKeySequence(Qt::Key_3)), true);
    mFitFullButton = _newButton(QStringLiteral("loupeview_fitfull"), QStringLiteral("fitscreenfull"),
                                withShortcut(tr("zoom/fill"), QKeySequence(Qt::Key_4)), true);
    mZoomOutButton = _newButton(QStringLiteral("nav_minus"), QStringLiteral("scaledown"),
                                withShortcut(tr("zoom/zoomout"), QKeySequence(ctrl | Qt::Key_Minus)), false);
    mZoomInButton = _newButton(QStringLiteral("nav_plus"), QStringLiteral("scaleup"),
                               withShortcut(tr("zoom/zoomin"), QKeySequence(ctrl | Qt::Key_Plus)), false);
    // With auto-repeat, holding one of these buttons down emits clicked again and again, so the
    // owner receives a stream of scaledown or scaleup commands.
    for (CoIconButton *button : {mZoomOutButton, mZoomInButton}) {
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setAutoRepeat(true);
    }
    mSlider = new CoSlider(this);
    // A starting range only; updateScaleRange replaces it with the limits of the actual image.
    mSlider->setRange(100, 200);
    mSlider->setMinimumWidth(100);
    mOptionButton = _newButton(QStringLiteral("viewer_option"), QStringLiteral("option"), tr("preferences/settings"),
                               false);
    // Created without a parent; adding it to the main layout below hands over its ownership.
    mCenterLayout = new QHBoxLayout;
    mCenterLayout->setContentsMargins(0, 0, 0, 0);
    mCenterLayout->setSpacing(0);
    mUnflagButton = _newButton(QStringLiteral("viewer_flag_unflagged"), QStringLiteral("unflag"),
                               withShortcut(tr("flag/unflag"), QKeySequence(ctrl | Qt::Key_U)), true);
    mPickButton = _newButton(QStringLiteral("viewer_flag_picked"), QStringLiteral("flagpick"),
                             withShortcut(tr("flag/pick"), QKeySequence(ctrl | Qt::Key_P)), true);
    mRejectButton = _newButton(QStringLiteral("viewer_flag_rejected"), QStringLiteral("flagreject"),
                               withShortcut(tr("flag/reject"), QKeySequence(ctrl | Qt::Key_J)), true);
    mDeleteButton = _newButton(QStringLiteral("common_delete"), QStringLiteral("delete"),
                               withShortcut(tr("delete"), QKeySequence(ctrl | Qt::Key_Backspace)), false);
    mRotateLeftButton = _newButton(QStringLiteral("common_rotate270"), QStringLiteral("rotate270"),
                                   withShortcut(tr("rotate/left"), QKeySequence(ctrl | Qt::Key_BracketLeft)), false);
    mRotateRightButton = _newButton(QStringLiteral("common_rotate90"), QStringLiteral("rotate90"),
                                    withShortcut(tr("rotate/right"), QKeySequence(ctrl | Qt::Key_BracketRight)),
                                    false);
    mEditButton = _newButton(QStringLiteral("common_edit"), QStringLiteral("edit"),
                             withShortcut(tr("cmd/edit"), QKeySequence(int(Qt::ShiftModifier) | Qt::Key_Return)),
                             false);
    mShareButton = _newButton(QStringLiteral("common_share"), QStringLiteral("share"), tr("share/title"), false);
    mInfoButton = _newButton(QStringLiteral("common_info"), QStringLiteral("info"),
                             withShortcut(tr("viewer/showinfo"), QKeySequence(ctrl | Qt::Key_I)), false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(mFitOrgButton);
    layout->addWidget(mFitSmartButton);
    layout->addWidget(mFitButton);
    layout->addWidget(mFitFullButton);
    auto *zoomLayout = new QHBoxLayout;
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->setSpacing(0);
    zoomLayout->addWidget(mZoomOutButton, 0, Qt::AlignVCenter);
    zoomLayout->addWidget(mSlider);
    zoomLayout->addWidget(mZoomInButton, 0, Qt::AlignVCenter);
    layout->addLayout(zoomLayout);
    layout->addWidget(mOptionButton);
    // This stretch and the one after the centre layout share the spare width equally, which
    // centres the owner's widgets between the left and right groups, not necessarily in the bar as
    // a whole.
    layout->addStretch(1);
    layout->addLayout(mCenterLayout);
    layout->addStretch(1);
    layout->addWidget(mUnflagButton);
    layout->addWidget(mPickButton);
    layout->addWidget(mRejectButton);
    layout->addWidget(newSeparator());
    layout->addWidget(mDeleteButton);
    layout->addWidget(mRotateLeftButton);
    layout->addWidget(mRotateRightButton);
    layout->addWidget(newSeparator());
    layout->addWidget(mEditButton);
    layout->addWidget(mShareButton);
    layout->addWidget(mInfoButton);

    connect(mSlider, &CoSlider::valueChanged, this, &FullScreenControlFrame::scaleSliderChanged);
    connect(mSlider, &CoSlider::sliderPressed, this, &FullScreenControlFrame::scaleSliderPressed);
    connect(mSlider, &CoSlider::sliderReleased, this, &FullScreenControlFrame::scaleSliderReleased);
}

void FullScreenControlFrame::clickOptionButton()
{
    // The button stays pressed for 200 ms and emits clicked on release, so the command goes out
    // after this method has returned.
    mOptionButton->animateClick(200);
}

void FullScreenControlFrame::updateScale(int scale)
{
    // Without the blocker setValue would emit valueChanged, and the owner would get its own scale
    // back through scaleSliderChanged as if the user had moved the slider.
    const QSignalBlocker blocker(mSlider);
    mSlider->setValue(scale);
}

void FullScreenControlFrame::updateScaleRange(int minScale, int maxScale, int scale)
{
    // Blocked before the range is set, because new limits can already move the value. The range
    // goes first so that the scale is measured against the new limits and not the old ones.
    const QSignalBlocker blocker(mSlider);
    mSlider->setRange(minScale, maxScale);
    mSlider->setValue(scale);
}

void FullScreenControlFrame::updateFitButton(int fitMode)
{
    // A click toggles a checkable button by itself, so all four are set each time to bring them
    // back in line with the mode in force. Mode 3, for example, checks only mFitFullButton.
    mFitOrgButton->setChecked(fitMode == 5);
    mFitSmartButton->setChecked(fitMode == 4);
    mFitButton->setChecked(fitMode == 0);
    mFitFullButton->setChecked(fitMode == 3);
}

// The array index doubles as the flag value, so the order must be unflagged (0), picked (1),
// rejected (2). For a stored flag of 1 the middle button is checked and disabled while the outer
// two can be clicked. An empty path skips the database and leaves found false, which unchecks and
// disables all three.
void FullScreenControlFrame::showFlag(CoIconButton *const buttons[3], const QString &path)
{
    bool found = false;
    const int flag = path.isEmpty() ? 0 : ThumbnailDatabase::instance()->flag(path, &found);
    for (int f = 0; f < 3; ++f) {
        buttons[f]->setChecked(found && flag == f);
        buttons[f]->setEnabled(found && flag != f);
    }
}

void FullScreenControlFrame::updateFlagButtons(const QString &path)
{
    CoIconButton *const buttons[3] = {mUnflagButton, mPickButton, mRejectButton};
    showFlag(buttons, path);
}

void FullScreenControlFrame::onButtonClicked()
{
    // sender() is null when the slot is called directly and not through a signal; there is no
    // command to send then.
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button)
        return;
    CoFix::fixHover(button);
    // The hash is keyed by command word, so this is a reverse search through its entries; with so
    // few buttons the cost does not matter.
    emit commandRequested(mButtons.key(button), button);
}
