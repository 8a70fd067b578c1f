/*
 * Builds the type mask panel and turns its controls into the parameters of a worker run. When a
 * photo is prepared, the controls are reset with signals blocked, the remembered style is put back
 * and one run is requested; afterwards the control slots end in requestTask. makeProperty reads
 * the controls for previews and for the final run, and saveLastState reuses it when the panel is
 * left. Previews also carry the address of mJobMask for the worker to write to, so that member
 * must not be touched while a run is under way.
 */
#include "EditorPropertyTypemask.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoFontComboBox.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorObjectTextItem.h"
#include "EditorRotatePanel.h"
#include "FilterThreadWorkerReq.h"
#include "FilterTypemaskWorker.h"
#include "WheelEventEater.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString kTypemaskStateKey = QStringLiteral("Editor/Filter.TextLastState");

// Indexed by StyleButton, so the order must follow the enum: entry 5 belongs to AlignCenter. A
// button added to the enum without an icon here would leave a null name at the end.
const char *const kTypemaskStyleIcons[EditorPropertyTypemask::StyleButtonCount] = {
    "text_font_bold",  "text_font_italic",  "text_font_underline", "text_font_strikethrough",
    "text_align_left", "text_align_center", "text_align_right"};

// Makes an integer slider without a parent; the layout it is added to later gives it one. The
// stops lie between minimum and maximum, and an empty list means a plain track, as for the
// shadow's distance and blur.
CoSliderBox *typemaskSlider(const QString &prefix, double minimum, const QVector<double> &stops, double maximum,
                            double value)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer);
    box->setSliderType(CoSlider::Bar);
    box->setTracking(true);
    box->setPrefix(prefix);
    box->setRange(minimum, stops, maximum);
    box->setValue(value);
    return box;
}

QSpinBox *typemaskSpinBox()
{
    auto *box = new QSpinBox;
    // A new QSpinBox accepts 0 to 99 only, so the range has to be set for negative spacing to be
    // possible.
    box->setRange(-50, 50);
    box->setValue(0);
    WheelEventEater::instance()->addSpinBox(box);
    return box;
}

} // namespace

EditorPropertyTypemask::EditorPropertyTypemask(EditorArea *area)
    : EditorAdjustWidget(area)
    , mTextEdit(new QTextEdit)
    , mFontComboBox(new CoFontComboBox)
    , mAlignGroup(new QButtonGroup(this))
    , mLetterSpacing(typemaskSpinBox())
    , mLineSpacing(typemaskSpinBox())
    , mScale(typemaskSlider(tr("scale") + QStringLiteral(" (%)"), 50, {100}, 150, 100))
    , mX(typemaskSlider(QStringLiteral("X (%)"), -90, {0}, 90, 0))
    , mY(typemaskSlider(QStringLiteral("Y (%)"), -90, {0}, 90, 0))
    , mAngle(typemaskSlider(tr("angle"), -180, {0}, 180, 0))
    , mBackground(new BackgroundBrushButton(this, true))
    , mInvert(new QCheckBox(tr("filteroption/invert")))
    , mStretch(new QCheckBox(tr("filter/stretch")))
    , mDropShadow(new QCheckBox(tr("object/dropshadow")))
    , mShadowFrame(new QFrame)
    , mShadowColor(new CoColorButton)
    , mShadowDistance(typemaskSlider(tr("distance"), 1, {}, 100, 25))
    , mShadowBlur(typemaskSlider(tr("filter/blur"), 0, {}, 100, 50))
    , mShadowAngle(typemaskSlider(tr("angle"), 0, {45, 135, 225, 315}, 360, 45))
{
    // The worker gets plain text, so formatting pasted from elsewhere is dropped here rather than
    // shown and then lost.
    mTextEdit->setAcceptRichText(false);
    mTextEdit->setStyleSheet(QStringLiteral("QTextEdit { min-height: 5em; max-height: 5em; }"));
    mTextEdit->setPlainText(QStringLiteral("Text"));
    contentLayout()->addWidget(mTextEdit);

    mFontComboBox->setTracking(true);
    mFontComboBox->setMaxVisibleItems(22);
    WheelEventEater::instance()->addComboBox(mFontComboBox);
    contentLayout()->addWidget(mFontComboBox);

    auto *styleRow = new QHBoxLayout;
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->setSpacing(0);
    // Only the three alignment buttons join this group, where checking one releases the others.
    // Bold to strikethrough stay outside it and toggle independently, so bold and italic can be on
    // together.
    mAlignGroup->setExclusive(true);
    for (int i = 0; i < StyleButtonCount; ++i) {
        auto *button = new CoIconButton(QLatin1String(kTypemaskStyleIcons[i]));
        button->setCheckable(true);
        button->setProperty("_style", QStringLiteral("minIcon"));
        if (i <= StrikeThrough)
            button->setIconModeExtra(CoIconButton::extraSelectedUsesNormalColor);
        else
            mAlignGroup->addButton(button);
        connect(button, &QAbstractButton::clicked, this, &EditorPropertyTypemask::onStyleButtonClicked);
        styleRow->addWidget(button, 1);
        mStyleButtons[i] = button;
    }
    // An exclusive group starts with nothing checked, but once a button is on, clicking it again
    // cannot release it. Checking left here means one alignment is set from the start.
    mStyleButtons[AlignLeft]->setChecked(true);
    contentLayout()->addLayout(styleRow);

    auto *spacing = new QGridLayout;
    spacing->setContentsMargins(0, 0, 0, 0);
    spacing->setSpacing(6);
    spacing->addWidget(new QLabel(tr("object/letterspacing")), 0, 0);
    spacing->addWidget(mLetterSpacing, 0, 1);
    spacing->addWidget(new QLabel(tr("object/linespacing")), 1, 0);
    spacing->addWidget(mLineSpacing, 1, 1);
    spacing->setColumnStretch(0, 1);
    contentLayout()->addLayout(spacing);

    for (CoSliderBox *box : {mScale, mX, mY, mAngle})
        contentLayout()->addWidget(box);
    contentLayout()->addWidget(mBackground);
    contentLayout()->addWidget(mInvert);
    contentLayout()->addWidget(mStretch);
    contentLayout()->addWidget(mDropShadow);

    mShadowFrame->setObjectName(QStringLiteral("content"));
    auto *shadow = new QVBoxLayout(mShadowFrame);
    shadow->setContentsMargins(0, 0, 0, 0);
    shadow->setSpacing(6);
    auto *colourRow = new QHBoxLayout;
    colourRow->setContentsMargins(0, 0, 0, 0);
    colourRow->addWidget(new QLabel(tr("color/title")), 1);
    mShadowColor->setOpacityEnabled(true);
    colourRow->addWidget(mShadowColor);
    shadow->addLayout(colourRow);
    for (CoSliderBox *box : {mShadowDistance, mShadowBlur, mShadowAngle})
        shadow->addWidget(box);
    contentLayout()->addWidget(mShadowFrame);
    CoSliderBox::adjustGroupLayout({mScale, mX, mY, mAngle, mShadowDistance, mShadowBlur, mShadowAngle});

    // Text, spin boxes, sliders, brush and colour report changes of value, which code can cause
    // too; onSourceImagePrepared therefore blocks signals while it resets them. The check boxes
    // and style buttons use clicked, which setChecked does not emit.
    connect(mTextEdit, &QTextEdit::textChanged, this, &EditorPropertyTypemask::onTextChanged);
    connect(mFontComboBox, &CoFontComboBox::fontChanged, this, &EditorPropertyTypemask::onFontChanged);
    for (QSpinBox *box : {mLetterSpacing, mLineSpacing})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &EditorPropertyTypemask::onValueChanged);
    for (CoSliderBox *box : {mScale, mX, mY, mAngle, mShadowDistance, mShadowBlur, mShadowAngle})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyTypemask::onValueChanged);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorPropertyTypemask::onValueChanged);
    connect(mShadowColor, &CoColorButton::colorChanged, this, &EditorPropertyTypemask::onValueChanged);
    connect(mStretch, &QAbstractButton::clicked, this, &EditorPropertyTypemask::onValueChanged);
    connect(mInvert, &QAbstractButton::clicked, this, &EditorPropertyTypemask::onButtonClicked);
    connect(mDropShadow, &QAbstractButton::clicked, this, &EditorPropertyTypemask::onButtonClicked);

    setMaskEnabled(false);
    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setWorker(new FilterTypemaskWorker);
    // The frame is visible only while the drop shadow box is ticked, and that box starts unticked.
    mShadowFrame->hide();
}

void EditorPropertyTypemask::onSourceImagePrepared()
{
    // Without the block, the resets below would each reach a slot and request a run with half of
    // the controls still holding old values. The one request at the end of the method sees them
    // all in place.
    WidgetUtil::blockSignalsChildren(this, true);
    mScale->setValue(100);
    mX->setValue(0);
    mY->setValue(0);
    mAngle->setValue(0);

    // The remembered style comes back through a text object, which fills in its
    // defaults for what is not stored.
    EditorObjectTextItem style;
    const QVariantMap stored = CoConfig::mapValue(kTypemaskStateKey);
    if (!stored.isEmpty())
        style.restoreState(stored, EditorObjectItem::StateType::Full);

    mTextEdit->setPlainText(QStringLiteral("Text"));
    mTextEdit->moveCursor(QTextCursor::End);
    mFontComboBox->setCurrentFontIndex(QFont(style.fontFamily()));
    mStyleButtons[Bold]->setChecked(style.bold());
    mStyleButtons[Italic]->setChecked(style.italic());
    mStyleButtons[Underline]->setChecked(style.underline());
    mStyleButtons[StrikeThrough]->setChecked(style.strikeThrough());
    const Qt::Alignment alignment = style.alignment();
    // Centre is tested first, then right, and whatever remains counts as left. A justified style,
    // which has no button of its own, therefore shows as left aligned.
    const StyleButton align = alignment & Qt::AlignHCenter ? AlignCenter
                              : alignment & Qt::AlignRight ? AlignRight
                                                           : AlignLeft;
    mStyleButtons[align]->setChecked(true);

    mLetterSpacing->setValue(0);
    mLineSpacing->setValue(0);
    mBackground->setOpacitySliderEnabled(true);
    mStretch->setChecked(false);
    mDropShadow->setChecked(false);
    mShadowFrame->hide();

    // Colour, distance and angle come from the text object, while blur always restarts at 50. None
    // of this shows until the user ticks the drop shadow box, since the frame was hidden above.
    mShadowColor->setColor(style.dropShadowColor());
    mShadowDistance->setValue(style.dropShadowLength());
    mShadowBlur->setValue(50);
    mShadowAngle->setValue(style.dropShadowAngle());

    mBackground->restore(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()));
    mInvert->setChecked(false);
    WidgetUtil::blockSignalsChildren(this, false);

    // The slots that normally keep these states did not run while signals were blocked, so they
    // are set by hand: the text is not blank, hence apply is enabled, and invert is off, hence the
    // shadow controls are usable.
    applyButton()->setEnabled(true);
    mDropShadow->setEnabled(true);
    mShadowFrame->setEnabled(true);
    requestTask();
}

ActionProperty EditorPropertyTypemask::makeProperty(bool finalRun)
{
    ActionProperty property;
    property.setActionName(tr("filter/typemask"));
    property.set(QStringLiteral("text"), mTextEdit->toPlainText());
    // The name is taken from the row's UserRole data, not from the text it displays, and the row
    // is the combo box's tracking index rather than its current index.
    property.set(QStringLiteral("fontname"),
                 mFontComboBox->itemData(mFontComboBox->currentTrackingIndex(), Qt::UserRole).toString());
    property.set(QStringLiteral("bold"), mStyleButtons[Bold]->isChecked());
    property.set(QStringLiteral("italic"), mStyleButtons[Italic]->isChecked());
    property.set(QStringLiteral("underline"), mStyleButtons[Underline]->isChecked());
    property.set(QStringLiteral("strikethrough"), mStyleButtons[StrikeThrough]->isChecked());
    // The buttons themselves are asked, not the group, because they were added without ids of
    // their own. The value sent is Qt's alignment flag, for example 4 for centre, not the
    // StyleButton number 5.
    const int alignment = mStyleButtons[AlignCenter]->isChecked()  ? int(Qt::AlignHCenter)
                          : mStyleButtons[AlignRight]->isChecked() ? int(Qt::AlignRight)
                                                                   : int(Qt::AlignLeft);
    property.set(QStringLiteral("alignment"), alignment);
    property.set(QStringLiteral("letterspacing"), mLetterSpacing->value());
    property.set(QStringLiteral("linespacing"), mLineSpacing->value());
    property.set(QStringLiteral("size"), mScale->value());
    property.set(QStringLiteral("xpos"), mX->value());
    property.set(QStringLiteral("ypos"), mY->value());
    property.set(QStringLiteral("angle"), mAngle->value());
    property.set(QStringLiteral("stretch"), mStretch->isChecked());
    property.set(QStringLiteral("backgroundBrush"), mBackground->brush().save());
    property.set(QStringLiteral("transparent"), mBackground->transparent());
    property.set(QStringLiteral("invert"), mInvert->isChecked());
    // Invert wins over the shadow: with both boxes ticked, dropshadow is sent as false although
    // its box keeps the tick.
    property.set(QStringLiteral("dropshadow"), mDropShadow->isChecked() && !mInvert->isChecked());
    // These follow the box alone. An unticked box leaves the four keys out; under invert they are
    // still sent, but the flag above is false.
    if (mDropShadow->isChecked()) {
        property.set(QStringLiteral("dropshadowcolor"), mShadowColor->color());
        property.set(QStringLiteral("dropshadowlength"), mShadowDistance->value());
        property.set(QStringLiteral("dropshadowradius"), mShadowBlur->value());
        property.set(QStringLiteral("dropshadowangle"), mShadowAngle->value());
    }
    // Only previews write a mask. The final run gets no address, so mJobMask still holds the mask
    // of the preview before it.
    if (!finalRun)
        property.set(QStringLiteral("mask"), bandAddress(&mJobMask));
    return property;
}

void EditorPropertyTypemask::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // The address belongs to this run only; the history keeps the parameters.
    property.remove(QStringLiteral("mask"));
    // A failed or empty result leaves the mask of the last good preview in place. QImage shares
    // its pixels, so this assignment is cheap.
    if (!image.isNull() && filterResult == 0)
        mMaskImage = mJobMask;
    EditorAdjustWidget::onFilterFinished(image, property, filterResult);
}

void EditorPropertyTypemask::onTextChanged()
{
    // Text of nothing but spaces or line breaks trims to empty and turns apply off, since no
    // letters would be left to show the photo. A preview is requested all the same, so the picture
    // follows the text box.
    applyButton()->setEnabled(!mTextEdit->toPlainText().trimmed().isEmpty());
    requestTask();
}

void EditorPropertyTypemask::onStyleButtonClicked()
{
    requestTask();
}

void EditorPropertyTypemask::onFontChanged(const QFont &)
{
    requestTask();
}

void EditorPropertyTypemask::onValueChanged()
{
    requestTask();
}

void EditorPropertyTypemask::onButtonClicked()
{
    // sender() is only meaningful when a signal led here; called directly, the method would skip
    // both branches and just request a run.
    QObject *from = sender();
    if (from == mInvert) {
        // The shadow controls are disabled but keep their settings, so switching invert off brings
        // the same shadow back. Visibility is separate and depends on the drop shadow box alone.
        mDropShadow->setEnabled(!mInvert->isChecked());
        mShadowFrame->setEnabled(!mInvert->isChecked());
    } else if (from == mDropShadow) {
        mShadowFrame->setVisible(mDropShadow->isChecked());
    }
    requestTask();
}

void EditorPropertyTypemask::leave()
{
    // Saving comes before the base class leaves, so what is stored cannot depend on anything it
    // does to the panel.
    saveLastState();
    EditorAdjustWidget::leave();
}

void EditorPropertyTypemask::releaseImages()
{
    // A run still in flight writes its mask; it is dropped with the next release.
    if (!isActive() && !isTaskRunning() && !isFinalRun()) {
        // A worker holds the address of mJobMask, so replacing the image during a run would have
        // two threads changing one object. All three checks above must be clear first; the base
        // class releases its own images either way.
        mJobMask = QImage();
        mMaskImage = QImage();
    }
    EditorAdjustWidget::releaseImages();
}

void EditorPropertyTypemask::saveLastState()
{
    // Only the font, three of its flags and the alignment are remembered; the rest
    // of the stored style is a new text object's.
    const ActionProperty property = makeProperty(false);
    EditorObjectTextItem style;
    // Reading from the property instead of the controls stores the same values that a preview
    // would use.
    style.setFontFamily(property.value(QStringLiteral("fontname")).toString());
    style.setBold(property.value(QStringLiteral("bold")).toBool());
    style.setItalic(property.value(QStringLiteral("italic")).toBool());
    style.setUnderline(property.value(QStringLiteral("underline")).toBool());
    // The flag makes a full round trip: centre is sent as 4, stored as that alignment, and found
    // again by the AlignHCenter test in onSourceImagePrepared.
    style.setAlignment(Qt::Alignment(property.value(QStringLiteral("alignment")).toInt()));
    CoConfig::setValue(kTypemaskStateKey, style.state(EditorObjectItem::StateType::Style));
    CoConfig::setValue(EditorRotatePanel::backgroundSettingKey(), mBackground->save());
}
