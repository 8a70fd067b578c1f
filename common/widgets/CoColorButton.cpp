/*
 * Shows a colour on a button and lets the user change it in a popup with five pages, a preview, an
 * opacity slider, and copy, paste and picker buttons. A click builds a new Popup, configures it
 * and connects its signals back to the button. Pages report either a colour still being tried,
 * which refreshes the preview and the other pages, or a final one, which also closes the popup.
 * The popup puts the alpha on each of these colours itself. Without tracking, page and slider
 * changes stay inside the popup until accept() emits the result, while reject() emits the colour
 * it started from.
 */
#include "CoColorButton.h"

#include "CoColorButtonPages.h"
#include "CoColorPicker.h"
#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSlider.h"
#include "CoToast.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QScreen>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kTabKey[] = "System/ColorButtonTab";
// The position of a name is its tab index, so this order has to match the icons, the button ids
// and the order in which the pages enter the stack. The names are also what the configuration
// stores; a stored name that is no longer listed falls back to tab 0.
const char *const kTabNames[] = {"preset1", "preset2", "hsv", "wheel", "rgb"};
const char kCoreUtil[] = ":/res/themes/coreutil";

} // namespace

// ---------------------------------------------------------------- button

CoColorButton::CoColorButton(QWidget *parent)
    : CoSwatchButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &CoColorButton::onButtonClicked);
}

// Sets the colour without emitting colorChanged; only onColorChanged() emits it, so code that sets
// a colour from a connected slot does not trigger itself.
void CoColorButton::setColor(const QColor &color)
{
    mColor = color;
    update();
}

void CoColorButton::onButtonClicked()
{
    auto *popup = new CoColorButtonPrivate::Popup(window());
    // The opacity switch has to come before the colour: Popup::setColor() forces alpha to 255
    // while opacity is off, so in the reverse order a half transparent colour would open as
    // opaque.
    popup->setOpacityEnabled(mOpacityEnabled);
    popup->setPickerEnabled(mPickerEnabled);
    popup->setTracking(mTracking);
    popup->setColor(mColor);
    connect(popup, &CoColorButtonPrivate::Popup::colorChanged, this, &CoColorButton::onColorChanged);
    connect(popup, &CoColorButtonPrivate::Popup::pickerStarted, this, &CoColorButton::pickerStarted);
    connect(popup, &CoColorButtonPrivate::Popup::pickerFinished, this, &CoColorButton::pickerFinished);
    showPopup(popup);
}

void CoColorButton::onColorChanged(const QColor &c)
{
    // The popup emits on accept and reject even if the colour is the one the button already has;
    // this test keeps such a repeat from being announced as a change.
    if (c == mColor)
        return;
    mColor = c;
    update();
    Q_EMIT colorChanged(c);
}

namespace CoColorButtonPrivate {

// ---------------------------------------------------------------- preview

PreviewWidget::PreviewWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(120, 30);
}

void PreviewWidget::setColor(const QColor &c)
{
    mColor = c;
    mText = QLatin1Char('#') + colorText8(c);
    // The HSV value is the largest of red, green and blue, so the text is white only if all three
    // are at most 127. Pure blue has value 255 and gets black text.
    mTextColor = c.value() <= 127 ? Qt::white : Qt::black;
    update();
}

void PreviewWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect().adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    // The pattern goes underneath, so it shows through as far as the colour is transparent; an
    // opaque colour hides it.
    p.fillRect(r, QBrush(*CoResource::backgroundPattern()));
    p.fillRect(r, mColor);
    p.setPen(mTextColor);
    p.drawText(r, Qt::AlignCenter, mText);
    QColor frame = mTextColor;
    frame.setAlpha(64);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// ---------------------------------------------------------------- popup

Popup::Popup(QWidget *parent)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonEnabled(false);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    mTabGroup = new QButtonGroup(this);
    mTabGroup->setExclusive(true);
    const char *const icons[] = {"color_recommended", "color_swatch", "color_spectrum", "color_wheel", "color_rgb"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new CoIconButton(content);
        b->setIconPath(QLatin1String(kCoreUtil));
        b->setIconName(QLatin1String(icons[i]));
        b->setCheckable(true);
        b->setProperty("_tab", true);
        if (i == 0)
            b->setProperty("_first", true);
        if (i == 4)
            b->setProperty("_last", true);
        b->setStyleSheet(QStringLiteral("CoIconButton { qproperty-stretch: stretchIcon; }"));
        // The button id equals the page's stack index, which lets onTabChanged() pass it straight
        // to the stack.
        mTabGroup->addButton(b, i);
        tabs->addWidget(b);
    }
    layout->addLayout(tabs);

    mStack = new QStackedWidget(content);
    mPreset1 = new PresetWidget(CoResource::path(QStringLiteral(":/res/coreutil/colorpreset1.ini")), mStack);
    mPreset2 = new PresetWidget(CoResource::path(QStringLiteral(":/res/coreutil/colorpreset2.ini")), mStack);
    mSpectrum = new SelectionWidget(mStack);
    mWheel = new WheelTabWidget(mStack);
    mRgb = new RGBTabWidget(mStack);
    // The casts give all elements of the list one type, which the loop needs: the preset members
    // are PresetWidget pointers, the others are already ColorPage pointers.
    for (ColorPage *page : {static_cast<ColorPage *>(mPreset1), static_cast<ColorPage *>(mPreset2), mSpectrum,
                            mWheel, mRgb}) {
        mStack->addWidget(page);
        connect(page, &ColorPage::colorChanged, this, &Popup::onColorChanged);
        connect(page, &ColorPage::colorSelected, this, &Popup::onColorSelected);
    }
    layout->addWidget(mStack);

    const int tab = tabNameToIndex(CoConfig::stringValue(QLatin1String(kTabKey), QStringLiteral("preset1")));
    // The stored tab is checked before idClicked is connected, so restoring it does not write the
    // configuration again. For the same reason the stack has to be switched by hand on the next
    // line.
    mTabGroup->button(tab)->click();
    mStack->setCurrentIndex(tab);
    connect(mTabGroup, &QButtonGroup::idClicked, this, &Popup::onTabChanged);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    mPreview = new PreviewWidget(content);
    mOpacityLabel = new QLabel(content);
    mOpacitySlider = new CoSlider(content);
    mOpacitySlider->setRange(0, 255);
    // Set before valueChanged is connected, so that onOpacityChanged() does not run while the
    // popup is still being built.
    mOpacitySlider->setValue(255);
    row->addWidget(mPreview, 0, Qt::AlignLeft);
    row->addWidget(mOpacityLabel, 0);
    row->addWidget(mOpacitySlider, 1);
    // A three-digit percentage is put in just to measure the label. The width it needs becomes the
    // minimum, so the slider beside it does not shift when the text goes from 9% to 100%.
    mOpacityLabel->setText(tr("opacity") + QStringLiteral(" (%1%)").arg(999));
    mOpacityLabel->setMinimumWidth(mOpacityLabel->sizeHint().width());
    mOpacityLabel->clear();
    connect(mOpacitySlider, &CoSlider::valueChanged, this, &Popup::onOpacityChanged);
    layout->addLayout(row);

    mButtonBox = new QDialogButtonBox(content);
    mButtonBox->setObjectName(QStringLiteral("bottom"));
    auto *copy = new CoIconButton(content);
    copy->setText(tr("filecopy/copy") + QStringLiteral(" #"));
    copy->setToolTip(tr("colorpicker/copytooltip"));
    // An ActionRole button triggers neither accepted nor rejected, so copy and paste leave the
    // popup open.
    mButtonBox->addButton(copy, QDialogButtonBox::ActionRole);
    auto *paste = new CoIconButton(content);
    paste->setText(tr("filecopy/paste") + QStringLiteral(" #"));
    mButtonBox->addButton(paste, QDialogButtonBox::ActionRole);
    auto *ok = new CoIconButton(content);
    ok->setText(tr("ok"));
    mButtonBox->addButton(ok, QDialogButtonBox::AcceptRole);
    auto *cancel = new CoIconButton(content);
    cancel->setText(tr("cancel"));
    mButtonBox->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(copy, &QAbstractButton::clicked, this, &Popup::onCopyButtonClicked);
    connect(paste, &QAbstractButton::clicked, this, &Popup::onPasteButtonClicked);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &Popup::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &Popup::reject);
    layout->addWidget(mButtonBox);
    setContentWidget(content);
}

// An unknown or empty name gives 0, so the result can be used as a button id and stack index
// without a check.
int Popup::tabNameToIndex(const QString &name)
{
    for (int i = 0; i < 5; ++i)
        if (name == QLatin1String(kTabNames[i]))
            return i;
    return 0;
}

QString Popup::tabIndexToName(int index)
{
    return QLatin1String(kTabNames[(index >= 1 && index <= 4) ? index : 0]);
}

int Popup::currentTab() const
{
    return mStack->currentIndex();
}

// Returns null for an index outside the stack; the loops here stay within 0 to 4 and use the
// result unchecked.
ColorPage *Popup::page(int index) const
{
    return qobject_cast<ColorPage *>(mStack->widget(index));
}

// Replaces whatever alpha a page delivers. The slider is the source of the opacity, and with
// opacity switched off the result is opaque.
QColor Popup::_withAlpha(const QColor &c) const
{
    QColor out = c;
    out.setAlpha(mOpacityEnabled ? mOpacitySlider->value() : 255);
    return out;
}

void Popup::setOpacityEnabled(bool enabled)
{
    mOpacityEnabled = enabled;
    mOpacityLabel->setVisible(enabled);
    mOpacitySlider->setVisible(enabled);
}

void Popup::setPickerEnabled(bool enabled)
{
    mPickerEnabled = enabled;
    if (enabled && !mPickerButton) {
        mPickerButton = new CoIconButton(mButtonBox);
        mPickerButton->setIconPath(QLatin1String(kCoreUtil));
        mPickerButton->setIconName(QStringLiteral("colorpicker"));
        mButtonBox->addButton(mPickerButton, QDialogButtonBox::ResetRole);
        connect(mPickerButton, &QAbstractButton::clicked, this, &Popup::onPickerButtonClicked);
    } else if (!enabled && mPickerButton) {
        // removeButton() takes the button out of the box without deleting it, so it has to be
        // deleted here. The pointer is cleared so that enabling the picker again creates a new
        // button.
        mButtonBox->removeButton(mPickerButton);
        mPickerButton->deleteLater();
        mPickerButton = nullptr;
    }
}

void Popup::_fillPages(const QColor &original, const QColor &colour)
{
    for (int i = 0; i < 5; ++i) {
        ColorPage *p = page(i);
        p->setOriginalColor(original);
        p->setColor(colour);
    }
    // The pages drop the alpha in setColor(), so the preset pages get it separately to draw their
    // swatches with it.
    mPreset1->setOpacity(colour.alpha());
    mPreset2->setOpacity(colour.alpha());
}

// Starts a new edit: the colour also becomes mOriginal, the one reject() restores. Nothing is
// emitted to the owner, and the slider is blocked because mColor already holds the new alpha.
void Popup::setColor(const QColor &c)
{
    mColor = c;
    if (!mOpacityEnabled)
        mColor.setAlpha(255);
    mOriginal = mColor;
    _fillPages(mOriginal, mColor);
    mPreview->setColor(mColor);
    {
        const QSignalBlocker block(mOpacitySlider);
        mOpacitySlider->setValue(mColor.alpha());
    }
    updateOpacityLabel();
}

void Popup::updateOpacityLabel()
{
    // Integer division rounds down: alpha 128 gives 12800 / 255 = 50, alpha 254 gives 99, and only
    // 255 shows 100%.
    mOpacityLabel->setText(tr("opacity") + QStringLiteral(" (%1%)").arg(mColor.alpha() * 100 / 255));
}

// With allPages false the visible page is left out, because it is the source of the colour and
// already shows it; writing it back would interfere with the hover or drag in progress there.
void Popup::updateTabColor(bool allPages)
{
    if (mStack->currentIndex() < 0)
        return;
    for (int i = 0; i < 5; ++i)
        if (allPages || i != mStack->currentIndex())
            page(i)->setColor(mColor);
}

// Takes a colour that is still being tried. The preview follows at once, but the owner hears of it
// only with tracking on.
void Popup::changeColor(const QColor &c, bool allPages)
{
    mColor = _withAlpha(c);
    mPreview->setColor(mColor);
    updateTabColor(allPages);
    if (mTracking)
        Q_EMIT colorChanged(mColor);
}

void Popup::onColorChanged(const QColor &c)
{
    changeColor(c, false);
}

// Takes a final colour. accept() emits it whether tracking is on or off, so there is no separate
// emit here.
void Popup::selectColor(const QColor &c)
{
    mColor = _withAlpha(c);
    mPreview->setColor(mColor);
    updateTabColor(false);
    accept();
}

void Popup::onColorSelected(const QColor &c)
{
    selectColor(c);
}

void Popup::onOpacityChanged(int value)
{
    if (!mOpacityEnabled || value == mColor.alpha())
        return;
    mColor.setAlpha(value);
    mPreset1->setOpacity(value);
    mPreset2->setOpacity(value);
    mPreview->setColor(mColor);
    updateOpacityLabel();
    if (mTracking)
        Q_EMIT colorChanged(mColor);
}

void Popup::onTabChanged(int index)
{
    mStack->setCurrentIndex(index);
    CoConfig::setValue(QLatin1String(kTabKey), tabIndexToName(index));
}

// The accepted colour becomes the new original in the pages before the popup closes. A preset page
// falls back to its original when the mouse leaves, so with the old one it would undo the choice
// just made.
void Popup::accept()
{
    mOriginal = mColor;
    for (int i = 0; i < 5; ++i) {
        page(i)->setOriginalColor(mOriginal);
        page(i)->setColor(mColor);
    }
    mPreset1->setOpacity(mColor.alpha());
    mPreset2->setOpacity(mColor.alpha());
    Q_EMIT colorChanged(mColor);
    CoPopup::accept();
}

// Emits the original even without tracking, since tracked changes or a picked screen colour may
// already have reached the owner and have to be taken back.
void Popup::reject()
{
    mColor = mOriginal;
    _fillPages(mOriginal, mColor);
    Q_EMIT colorChanged(mColor);
    CoPopup::reject();
}

void Popup::onCopyButtonClicked()
{
    // With opacity on, red at alpha 128 is copied as 80ff0000, otherwise as ff0000. No # is added;
    // readColorText() accepts both forms.
    QApplication::clipboard()->setText(mOpacityEnabled ? colorText8(mColor) : colorText6(mColor));
    CoToast::showMessage(CoToast::centerOfWidget(this), tr("clipboard/copycomplete"), true, 0);
}

void Popup::onPasteButtonClicked()
{
    QColor pasted;
    bool eight = false;
    if (!readColorText(QApplication::clipboard()->text(), &pasted, &eight))
        return;
    // The slider has to move first, because changeColor() reads the alpha from it. With opacity
    // on, #80ff0000 sets it to 128 and then applies red; six digits leave the current opacity as
    // it is.
    if (eight && mOpacityEnabled)
        mOpacitySlider->setValue(pasted.alpha());
    changeColor(pasted, true);
}

void Popup::onPickerButtonClicked()
{
    if (!mPickerEnabled || !mPickerButton)
        return;
    CoFix::fixHover(mPickerButton);
    // The popup is hidden first and the picker shown 100 ms later, which gives the popup time to
    // leave the screen. The picker has no parent and deletes itself on close; mPicker then turns
    // null by itself.
    hide();
    Q_EMIT pickerStarted();
    auto *picker = new CoColorPicker(nullptr);
    picker->setScreen(QGuiApplication::screens().indexOf(screen()));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &CoColorPicker::picked, this, &Popup::onPickerPicked);
    connect(picker, &CoColorPicker::closed, this, &Popup::onPickerClosed);
    mPicker = picker;
    QTimer::singleShot(100, picker, &QWidget::show);
}

void Popup::onPickerPicked(QColor c)
{
    if (!mOpacityEnabled)
        c.setAlpha(255);
    if (c == mColor)
        return;
    mColor = c;
    for (int i = 0; i < 5; ++i)
        page(i)->setColor(mColor);
    mPreset1->setOpacity(mColor.alpha());
    mPreset2->setOpacity(mColor.alpha());
    mPreview->setColor(mColor);
    {
        const QSignalBlocker block(mOpacitySlider);
        mOpacitySlider->setValue(mColor.alpha());
    }
    updateOpacityLabel();
    // On the spectrum page without tracking the picked colour is held back: that page's popup
    // comes back after the pick, and accept() then reports it. In the other cases it is emitted
    // right away.
    if (!(mStack->currentIndex() == 2 && !mTracking))
        Q_EMIT colorChanged(mColor);
}

void Popup::onPickerClosed()
{
    QTimer::singleShot(100, this, &Popup::onPickerClosedDelayed);
}

void Popup::onPickerClosedDelayed()
{
    Q_EMIT pickerFinished();
    // Pages from index 2 on allow fine tuning, so the popup returns with the picked colour. On the
    // two preset pages it closes, which loses nothing, as onPickerPicked() has already emitted the
    // colour.
    if (mStack->currentIndex() >= 2)
        show();
    else
        close();
}

} // namespace CoColorButtonPrivate
