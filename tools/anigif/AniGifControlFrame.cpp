/*
 * Builds the settings column and passes every edit straight on to the preview, which owns the
 * values. The size makes a round trip: a changed box text or row choice goes through updateGifSize
 * to the preview, whose gifSizeChanged comes back to onGifSizeChanged and is written into all
 * boxes and labels with the boxes' signals blocked, which ends the loop. Time and transition go
 * through popups that are built on first use, refilled from the preview at each opening and
 * answered in onItemMenuApplyButtonClicked. Controls are filled from the preview before they are
 * connected, so construction does not send those values back.
 */
#include "AniGifControlFrame.h"

#include "AniGifFrame.h"
#include "AniGifListItemMenuWidget.h"
#include "CoConfig.h"
#include "CoFix.h"
#include "CoFontComboBox.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoScrollArea.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char kTimeKey[] = "AniGif/Time";
// Carries an anchor button's cell, as QPoint(column, row), from the constructor to
// onTextPositionButtonClicked.
const char kPositionProperty[] = "_position";

// Indexed row first, unlike the position stored on the button, which is column first: [0][2] is
// the top right and belongs to QPoint(2, 0). The macro only marks the keys for extraction; the
// constructor translates them with tr(), so the context given here has to be the class name.
const char *const kAnchorKeys[3][3] = {
    {QT_TRANSLATE_NOOP("AniGifControlFrame", "object/anchor.topleft"),
     QT_TRANSLATE_NOOP("AniGifControlFrame", "object/anchor.topcenter"),
     QT_TRANSLATE_NOOP("AniGifControlFrame", "object/anchor.topright")},
    {QT_TRANSLATE_NOOP("AniGifControlFrame", "object/anchor.centerleft"),
     QT_TRANSLATE_NOOP("AniGifControlFrame", "object/anchor.centercenter"),
     QT_TRANSLATE_NOOP("AniGifControlFrame", "object/anchor.centerright")},
    {QT_TRANSLATE_NOOP("AniGifControlFrame", "object/anchor.bottomleft"),
     QT_TRANSLATE_NOOP("AniGifControlFrame", "object/anchor.bottomcenter"),
     QT_TRANSLATE_NOOP("AniGifControlFrame", "object/anchor.bottomright")},
};

// Percentages in the order they are listed; each serves as the entry's label and as its data.
const int kFontScales[] = {300, 250, 200, 150, 125, 100, 75, 50};

// Returned without a parent; the layout it is added to gives it one.
QFrame *separator()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

// The size a box's text asks for: the number when the validator takes it, the
// largest size for a number above it (no digit typed after it can bring it back),
// or 0 for a text that may still become a size (empty, or a number below the
// smallest size on its way to a larger one).
int requestedSize(QComboBox *box)
{
    // Without a range there is nothing to judge the text by, and 0 makes updateGifSize leave the
    // size alone.
    const auto *validator = qobject_cast<const QIntValidator *>(box->validator());
    if (!validator)
        return 0;
    QString text = box->currentText();
    int position = 0;
    bool number = false;
    const int value = text.toInt(&number);
    // With the range 24 to 1280, "300" gives 300, "2000" gives 1280, and "2" or an empty text
    // gives 0.
    if (validator->validate(text, position) == QValidator::Acceptable)
        return value;
    return number && value > validator->top() ? validator->top() : 0;
}

} // namespace

AniGifControlFrame::AniGifControlFrame(AniGifFrame *frame, QWidget *parent)
    : QFrame(parent)
    , mPreview(frame)
{
    setObjectName(QStringLiteral("tabControlArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("content"));
    // An explicit minimum above 0 takes the place of the layout's own, so the scroll area can
    // shrink the content to the column instead of cutting it off at the right.
    content->setMinimumWidth(1);
    auto *contentLayout = new QVBoxLayout(content);
    // Inset from the column's border like the other tool tabs' groups.
    contentLayout->setContentsMargins(10, 10, 10, 10);
    contentLayout->setSpacing(10);
    auto *scroll = new CoScrollArea(Qt::Vertical);
    scroll->setObjectName(QStringLiteral("middle"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);

    const QString buttonStyle = QStringLiteral("qproperty-stretch: stretchText; text-align: left;");
    mTimeButton = new CoIconButton(QStringLiteral("anigif_change_time"));
    mTimeButton->setObjectName(QStringLiteral("timeButton"));
    mTimeButton->setIconModeBox();
    mTimeButton->setStyleSheet(buttonStyle);
    mTimeButton->setText(tr("anigif/duration"));
    connect(mTimeButton, &CoIconButton::clicked, this, &AniGifControlFrame::onButtonClicked);
    contentLayout->addWidget(mTimeButton);
    mEffectButton = new CoIconButton(QStringLiteral("anigif_change_effect"));
    mEffectButton->setObjectName(QStringLiteral("effectButton"));
    mEffectButton->setIconModeBox();
    mEffectButton->setStyleSheet(buttonStyle);
    mEffectButton->setText(tr("transitioneffect/title"));
    connect(mEffectButton, &CoIconButton::clicked, this, &AniGifControlFrame::onButtonClicked);
    contentLayout->addWidget(mEffectButton);

    mSizeGroup = new QButtonGroup(this);
    // idClicked comes from a user's click or from click(), not from setChecked(): code that
    // switches the size mode has to use click(), or the boxes keep their old enabled state.
    connect(mSizeGroup, &QButtonGroup::idClicked, this, &AniGifControlFrame::onButtonGroupClicked);

    contentLayout->addSpacing(6);
    contentLayout->addWidget(separator());
    contentLayout->addWidget(new QLabel(tr("size") + QStringLiteral(" (px)")));
    contentLayout->addSpacing(6);

    auto *sizeGrid = new QGridLayout;
    sizeGrid->setContentsMargins(0, 0, 0, 0);
    sizeGrid->setVerticalSpacing(10);
    sizeGrid->setColumnStretch(1, 1);
    sizeGrid->setColumnStretch(3, 1);
    mWidthBox = createComboBox();
    mWidthBox->setObjectName(QStringLiteral("widthBox"));
    mDerivedHeightLabel = new QLabel;
    mDerivedHeightLabel->setObjectName(QStringLiteral("derivedHeight"));
    mDerivedWidthLabel = new QLabel;
    mDerivedWidthLabel->setObjectName(QStringLiteral("derivedWidth"));
    mHeightBox = createComboBox();
    mHeightBox->setObjectName(QStringLiteral("heightBox"));
    mFreeWidthBox = createComboBox();
    mFreeWidthBox->setObjectName(QStringLiteral("freeWidthBox"));
    mFreeHeightBox = createComboBox();
    mFreeHeightBox->setObjectName(QStringLiteral("freeHeightBox"));
    QWidget *const cells[3][2] = {{mWidthBox, mDerivedHeightLabel},
                                  {mDerivedWidthLabel, mHeightBox},
                                  {mFreeWidthBox, mFreeHeightBox}};
    // The row doubles as the button's id, and onButtonGroupClicked and updateGifSize tell the
    // modes apart by it: 0 fixes the width, 1 the height, 2 both. Reordering the cells means
    // changing both methods.
    for (int row = 0; row < 3; ++row) {
        auto *radio = new QRadioButton;
        radio->setObjectName(QStringLiteral("sizeChoice%1").arg(row));
        mSizeGroup->addButton(radio, row);
        sizeGrid->addWidget(radio, row, 0);
        sizeGrid->addWidget(cells[row][0], row, 1);
        sizeGrid->addWidget(new QLabel(QStringLiteral("x")), row, 2);
        sizeGrid->addWidget(cells[row][1], row, 3);
    }
    // The grid's widgets were created without a parent; adding the grid here makes them children
    // of the content frame.
    contentLayout->addLayout(sizeGrid);

    contentLayout->addSpacing(6);
    contentLayout->addWidget(separator());
    contentLayout->addSpacing(6);

    auto *captionGrid = new QGridLayout;
    captionGrid->setContentsMargins(0, 0, 0, 0);
    captionGrid->setVerticalSpacing(10);
    captionGrid->setColumnStretch(1, 1);
    mCaptionEdit = new QTextEdit;
    mCaptionEdit->setObjectName(QStringLiteral("captionEdit"));
    mCaptionEdit->setAcceptRichText(false);
    mCaptionEdit->setMaximumHeight(80);
    mCaptionEdit->setPlaceholderText(tr("msg/typetext"));
    // Set before textChanged is connected, so the preview's caption is not sent back to it.
    mCaptionEdit->setPlainText(frame->text());
    connect(mCaptionEdit, &QTextEdit::textChanged, this, &AniGifControlFrame::onTextChanged);
    captionGrid->addWidget(mCaptionEdit, 0, 0, 1, 2);

    auto *anchorFrame = new QFrame;
    anchorFrame->setObjectName(QStringLiteral("anchorFrame"));
    auto *anchorGrid = new QGridLayout(anchorFrame);
    anchorGrid->setContentsMargins(0, 0, 0, 0);
    anchorGrid->setSpacing(0);
    mAnchorGroup = new QButtonGroup(this);
    mAnchorGroup->setExclusive(true);
    const QString anchorPoint = tr("object/anchorpoint");
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto *button = new QRadioButton;
            const QPoint position(column, row);
            button->setProperty(kPositionProperty, position);
            button->setProperty("_style", QStringLiteral("minIcon"));
            button->setToolTip(anchorPoint + QStringLiteral(" (") + tr(kAnchorKeys[row][column]) + QLatin1Char(')'));
            button->setChecked(position == frame->textPosition());
            anchorGrid->addWidget(button, row, column);
            // With -1 the group picks an id itself; the slot goes by the position property and
            // never by the id.
            mAnchorGroup->addButton(button, -1);
        }
    }
    connect(mAnchorGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &AniGifControlFrame::onTextPositionButtonClicked);
    captionGrid->addWidget(anchorFrame, 1, 0, 3, 1);

    mFontBox = new CoFontComboBox;
    mFontBox->setObjectName(QStringLiteral("fontBox"));
    mFontBox->setTracking(true);
    mFontBox->setMaxVisibleItems(22);
    // Long family names must not widen the fixed-width column.
    mFontBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    mFontBox->setMinimumContentsLength(8);
    mFontBox->setCurrentFontIndex(frame->textFont());
    connect(mFontBox, &CoFontComboBox::fontChanged, this, &AniGifControlFrame::onFontChanged);
    WheelEventEater::instance()->addComboBox(mFontBox);
    captionGrid->addWidget(mFontBox, 1, 1);

    mFontScaleBox = new QComboBox;
    mFontScaleBox->setObjectName(QStringLiteral("fontScaleBox"));
    for (int scale : kFontScales)
        mFontScaleBox->addItem(QStringLiteral("%1%").arg(scale), scale);
    // Looked up by the percentage in the item data, not by the label, and selected before the
    // signal is connected.
    const int scaleIndex = mFontScaleBox->findData(frame->textFontScale());
    if (scaleIndex >= 0)
        mFontScaleBox->setCurrentIndex(scaleIndex);
    mFontScaleBox->setMinimumWidth(80);
    mFontScaleBox->setFixedHeight(20);
    mFontScaleBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(mFontScaleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AniGifControlFrame::onFontScaleChanged);
    WheelEventEater::instance()->addComboBox(mFontScaleBox);
    captionGrid->addWidget(mFontScaleBox, 2, 1, Qt::AlignLeft);

    mOutlineBox = new QCheckBox(tr("outline"));
    mOutlineBox->setObjectName(QStringLiteral("outlineBox"));
    mOutlineBox->setChecked(frame->textOutline());
    connect(mOutlineBox, &QCheckBox::clicked, this, &AniGifControlFrame::onOutlineChanged);
    captionGrid->addWidget(mOutlineBox, 3, 1);
    contentLayout->addLayout(captionGrid);
    contentLayout->addStretch(1);

    // The preview must have the default before updateTimeText reads it back for the button's
    // caption.
    mPreview->setDefaultTime(CoConfig::intValue(QLatin1String(kTimeKey), 500));
    updateTimeText();
    connect(mPreview, &AniGifFrame::gifSizeChanged, this, &AniGifControlFrame::onGifSizeChanged);
    // click() emits idClicked, so this one line checks the first row, disables the other two and
    // asks the preview for a width of 500, the first list entry, with the height derived. It comes
    // last because it uses all size widgets, and after the connection above so that the size the
    // preview reports reaches them.
    mSizeGroup->button(0)->click();
}

AniGifControlFrame::~AniGifControlFrame() = default;

// Makes one of the four size boxes, filled, connected and watched by eventFilter; the caller
// places it in the grid.
QComboBox *AniGifControlFrame::createComboBox()
{
    auto *box = new QComboBox;
    box->setEditable(true);
    box->setMaxVisibleItems(20);
    // Two boxes share a row of the fixed-width column: size them for four digits.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    // The validator lets unfinished texts such as "2" stand in the box, which is why requestedSize
    // and _finishSizeText have to deal with them.
    box->setValidator(new QIntValidator(kMinSize, kMaxSize, this));
    // Completing "2" to "200" would apply a size the user never typed.
    box->setCompleter(nullptr);
    // The first entry added to an empty box becomes its current one and changes the text. The
    // connections therefore follow the filling: made earlier, they would run updateGifSize while
    // no radio button exists and mFreeWidthBox, which that case reads, is not set yet.
    for (int size : {500, 400, 300, 200, 100})
        box->addItem(QStringLiteral("%1").arg(size), size);
    WheelEventEater::instance()->addComboBox(box);
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AniGifControlFrame::onComboBoxIndexChanged);
    connect(box, &QComboBox::editTextChanged, this, &AniGifControlFrame::onComboBoxTextChanged);
    // The box holds the focus for its edit and passes the keys and the focus loss
    // on to it.
    box->installEventFilter(this);
    return box;
}

// Settles the text before the box handles the event, and passes the event on, so the box still
// sees the key or the focus loss. Key_Enter is the one on the keypad.
bool AniGifControlFrame::eventFilter(QObject *watched, QEvent *event)
{
    const bool finished = event->type() == QEvent::FocusOut
                          || (event->type() == QEvent::KeyPress
                              && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                                  || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter));
    // The frame watches its four size boxes only.
    if (auto *box = qobject_cast<QComboBox *>(watched); box && finished)
        _finishSizeText(box);
    return QFrame::eventFilter(watched, event);
}

// Typing has already applied any valid text, so only the rest is handled here. For "12",
// setEditText writes 24, and the text change this causes applies it through updateGifSize. An
// empty box gets the preview's current size by way of onGifSizeChanged, which blocks the signals,
// so nothing is applied.
void AniGifControlFrame::_finishSizeText(QComboBox *box)
{
    QString text = box->currentText();
    int position = 0;
    if (box->validator()->validate(text, position) == QValidator::Acceptable)
        return;
    // A number out of the range becomes its nearest end; a box left empty shows the
    // size again.
    bool number = false;
    const int value = text.toInt(&number);
    if (number)
        box->setEditText(QString::number(qBound(kMinSize, value, kMaxSize)));
    else
        onGifSizeChanged(mPreview->gifSize());
}

// Shows what the preview holds, not what a menu asked for, so it has to be called after each
// setDefaultTime.
void AniGifControlFrame::updateTimeText()
{
    mTimeButton->setText(tr("anigif/duration") + QStringLiteral(" | ") +
                         AniGifListItem::timeToString(mPreview->defaultTime()));
}

// Builds a popup around a new menu and hands the menu back through the reference, so the caller's
// member is filled along with the returned popup. The mode is an int because the header only
// declares the menu class and cannot name its enum; pass one of its Mode values. Called at the
// first click, when window() is the window the column has ended up in.
CoPopup *AniGifControlFrame::_popup(int mode, AniGifListItemMenuWidget *&menu)
{
    auto *popup = new CoPopup(window(), Qt::Popup);
    menu = new AniGifListItemMenuWidget(AniGifListItemMenuWidget::Mode(mode));
    popup->setContentWidget(menu);
    connect(menu, &AniGifListItemMenuWidget::applyButtonClicked, this,
            &AniGifControlFrame::onItemMenuApplyButtonClicked);
    return popup;
}

void AniGifControlFrame::onButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    CoPopup *popup = nullptr;
    AniGifListItemMenuWidget *menu = nullptr;
    if (button == mTimeButton) {
        CoFix::fixHover(button);
        if (!mTimePopup)
            mTimePopup = _popup(AniGifListItemMenuWidget::TimeMode, mTimeMenu);
        // The popup is kept between openings, so its value is refreshed each time; otherwise it
        // would show what was last set in it.
        mTimeMenu->setTime(mPreview->defaultTime());
        popup = mTimePopup;
        menu = mTimeMenu;
    } else if (button == mEffectButton) {
        CoFix::fixHover(button);
        if (!mEffectPopup)
            mEffectPopup = _popup(AniGifListItemMenuWidget::EffectMode, mEffectMenu);
        mEffectMenu->setEffect(mPreview->effectFromAll());
        popup = mEffectPopup;
        menu = mEffectMenu;
    } else {
        return;
    }
    // The selection may have changed since the last opening.
    menu->setSelectedCount(mPreview->selectedCount());
    popup->setAnchorWidget(button, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
}

void AniGifControlFrame::onItemMenuApplyButtonClicked(bool applyToAll)
{
    QObject *source = sender();
    // The null test matters: sender() is null when no signal is being delivered and would then
    // equal a menu that was never opened.
    if (mTimeMenu && source == mTimeMenu) {
        mTimePopup->hide();
        const int time = mTimeMenu->time();
        mPreview->setTime(time, applyToAll);
        mPreview->setDefaultTime(time);
        updateTimeText();
        // Stores the value read back from the preview, so the setting and the button's caption
        // agree with what the preview kept.
        CoConfig::setValue(QLatin1String(kTimeKey), mPreview->defaultTime());
    } else if (mEffectMenu && source == mEffectMenu) {
        mEffectPopup->hide();
        const AniGifListItem::Effect effect = mEffectMenu->effect();
        // A value of -1 is no effect to apply: the popup closes and the frames keep theirs.
        if (int(effect) != -1)
            mPreview->setEffect(effect, applyToAll);
    }
}

// Leaves only the chosen row usable and applies it at once. As all rows mirror the current size,
// at 500 x 375 a change to the second row asks for the height 375 and a change to the third for
// 500 x 375.
void AniGifControlFrame::onButtonGroupClicked(int id)
{
    mWidthBox->setEnabled(id == 0);
    mDerivedHeightLabel->setEnabled(id == 0);
    mDerivedWidthLabel->setEnabled(id == 1);
    mHeightBox->setEnabled(id == 1);
    mFreeWidthBox->setEnabled(id == 2);
    mFreeHeightBox->setEnabled(id == 2);
    updateGifSize();
}

// Sends the checked row's request to the preview, with -1 for the side it is to derive. A box that
// yields 0 is still being typed in, and the current size stays.
void AniGifControlFrame::updateGifSize()
{
    switch (mSizeGroup->checkedId()) {
    case 0:
        if (const int width = requestedSize(mWidthBox))
            mPreview->setGifSize(width, -1);
        break;
    case 1:
        if (const int height = requestedSize(mHeightBox))
            mPreview->setGifSize(-1, height);
        break;
    // Both sides are needed here: with "3" in one box nothing is sent, however valid the other is.
    default: {
        const int width = requestedSize(mFreeWidthBox);
        const int height = requestedSize(mFreeHeightBox);
        if (width && height)
            mPreview->setGifSize(width, height);
        break;
    }
    }
}

// Nothing to do here: picking an entry also changes the box's text, and onComboBoxTextChanged
// applies that.
void AniGifControlFrame::onComboBoxIndexChanged()
{
}

// Runs at each keystroke. Typing "300" passes "3", which is skipped, then "30", which is applied
// as a size of its own, then "300".
void AniGifControlFrame::onComboBoxTextChanged(QString)
{
    if (qobject_cast<QComboBox *>(sender()))
        updateGifSize();
}

void AniGifControlFrame::onGifSizeChanged(QSize size)
{
    const QString width = QStringLiteral("%1").arg(size.width());
    const QString height = QStringLiteral("%1").arg(size.height());
    // Without the blockers each setEditText below would call updateGifSize and send a size back
    // while the boxes are only half updated.
    const QSignalBlocker b1(mWidthBox), b2(mHeightBox), b3(mFreeWidthBox), b4(mFreeHeightBox);
    // Rewriting the text of the box being typed in would move its cursor.
    if (mWidthBox->currentText() != width)
        mWidthBox->setEditText(width);
    // The labels have no cursor to protect, so they are written without a comparison.
    mDerivedHeightLabel->setText(height);
    mDerivedWidthLabel->setText(width);
    if (mHeightBox->currentText() != height)
        mHeightBox->setEditText(height);
    if (mFreeWidthBox->currentText() != width)
        mFreeWidthBox->setEditText(width);
    if (mFreeHeightBox->currentText() != height)
        mFreeHeightBox->setEditText(height);
}

void AniGifControlFrame::onTextChanged()
{
    // The whole caption is sent at each change, as plain text with its line breaks.
    mPreview->setText(mCaptionEdit->toPlainText());
}

void AniGifControlFrame::onTextPositionButtonClicked(QAbstractButton *button)
{
    // The position counts from 0 with the column first: the bottom centre button gives (1, 2).
    mPreview->setTextPosition(button->property(kPositionProperty).toPoint());
}

void AniGifControlFrame::onFontChanged(QFont font)
{
    mPreview->setTextFont(font);
}

// The index is ignored in favour of the entry's data, so "150%" sends 150 and the list can be
// reordered freely.
void AniGifControlFrame::onFontScaleChanged(int)
{
    mPreview->setTextFontScale(mFontScaleBox->currentData(Qt::UserRole).toInt());
}

void AniGifControlFrame::onOutlineChanged(bool checked)
{
    mPreview->setTextOutline(checked);
}
