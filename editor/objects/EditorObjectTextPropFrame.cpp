/*
 * Builds the property panel for text objects and keeps its widgets and one bound object in step.
 * _bind() copies the object's values into the widgets with mUpdating set, so that slots which
 * would write them back return at once. After that, an edit runs from a widget through a slot to a
 * setter of mItem, usually followed by updateState(). That call refreshes mLastState, the style
 * that createNewItem() gives to new objects and that the destructor stores under the category.
 * Without a text object to show, mTemplateItem is bound in its place, so edits still have a
 * target.
 */
#include "EditorObjectTextPropFrame.h"

#include "BlendModeComboBox.h"
#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoFix.h"
#include "CoFontComboBox.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "EditorLayerRegistry.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectShadowParameters.h"
#include "EditorObjectTextItem.h"
#include "GraphicsView.h"
#include "SymbolSelectDialog.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace
{

using Param = EditorObjectParamFrame::Parameter;

// The order must match the button indexes of the class, as the constructor uses one index for icon
// and button. The four toggles come first and the alignments after StrikeThrough, which is where
// the constructor splits them.
const char *const kStyleIcons[EditorObjectTextPropFrame::StyleButtonCount] = { "text_font_bold", "text_font_italic",
    "text_font_underline", "text_font_strikethrough", "text_align_left", "text_align_center", "text_align_right" };

// Narrower than what a state map may hold. An object restored with a spacing of 80 shows 50 in the
// box but keeps its 80 until the box is changed, because _bind() does not write back.
constexpr int kSpacingLimit = 50;

// The size box shows whole sizes, halves rounded up.
int shownTextHeight(double height)
{
    return int(std::floor(height + 0.5));
}

QSpinBox *textPageSpinBox(QWidget *parent, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    // Set before the caller connects the box: with a minimum of 1 the initial value 0 moves to 1
    // here, and nobody should take that for an edit.
    box->setRange(minimum, maximum);
    WheelEventEater::instance()->addSpinBox(box);
    return box;
}

// The constant exists for its initialiser, which registers the factory during static
// initialisation. The order between source files is not fixed then, so setFactory() must not
// depend on globals of another file being ready.
[[maybe_unused]] const bool registeredTextPage = [] {
    EditorObjectPropFrameRegistry::setFactory(EditorObjectItem::TextItemType,
        [](const QString &name, QWidget *parent) -> EditorObjectPropFrame * {
            return new EditorObjectTextPropFrame(name, parent);
        });
    return true;
}();

} // namespace

// The widgets are made first and the template object is bound last, since _bind() writes to nearly
// all of them.
EditorObjectTextPropFrame::EditorObjectTextPropFrame(const QString &category, QWidget *parent)
    : EditorObjectPropFrame(parent)
    , mCategory(category)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    // Row 0: the text with the tag and symbol buttons beside it.
    auto *textRow = new QHBoxLayout;
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->setSpacing(4);
    mTextEdit = new QTextEdit(this);
    // Pasted text arrives without formatting, which matches onTextChanged(), where plain text is
    // read.
    mTextEdit->setAcceptRichText(false);
    mTextEdit->setStyleSheet(QStringLiteral("QTextEdit { min-height: 3em; max-height: 3em; }"));
    connect(mTextEdit, &QTextEdit::textChanged, this, &EditorObjectTextPropFrame::onTextChanged);
    textRow->addWidget(mTextEdit, 1);
    auto *textButtons = new QVBoxLayout;
    textButtons->setContentsMargins(0, 0, 0, 0);
    textButtons->setSpacing(2);
    mTagButton = new CoIconButton(this);
    mTagButton->setText(QStringLiteral("[   ]"));
    mTagButton->setToolTip(tr("metadata/title"));
    connect(mTagButton, &CoIconButton::clicked, this, &EditorObjectTextPropFrame::onTextMetaButtonClicked);
    textButtons->addWidget(mTagButton);
    mSymbolButton = new CoIconButton(this);
    mSymbolButton->setText(QStringLiteral("\u2460"));
    mSymbolButton->setToolTip(tr("object/symbols"));
    connect(mSymbolButton, &CoIconButton::clicked, this, &EditorObjectTextPropFrame::showSymbolDialog);
    textButtons->addWidget(mSymbolButton);
    textButtons->addStretch(1);
    textRow->addLayout(textButtons);
    grid->addLayout(textRow, 0, 0, 1, 3);
    // Has to follow the creation of mTagButton, whose visibility it sets.
    setExifMapEnabled(true);

    // Row 1: font and size.
    mFontComboBox = new CoFontComboBox(this);
    mFontComboBox->setTracking(true);
    mFontComboBox->setMaxVisibleItems(22);
    WheelEventEater::instance()->addComboBox(mFontComboBox);
    connect(mFontComboBox, &CoFontComboBox::fontChanged, this, &EditorObjectTextPropFrame::onFontChanged);
    grid->addWidget(mFontComboBox, 1, 0, 1, 2);
    // The minimum of 1 agrees with the lowest text height that the object accepts when a state is
    // restored.
    mSizeSpinBox = textPageSpinBox(this, 1, 65535);
    connect(mSizeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &EditorObjectTextPropFrame::onSpinBoxValueChanged);
    grid->addWidget(mSizeSpinBox, 1, 2);

    // Row 2: the styles, the alignments and the fill.
    auto *styleRow = new QHBoxLayout;
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->setSpacing(0);
    mAlignGroup = new QButtonGroup(this);
    mAlignGroup->setExclusive(true);
    for (int i = 0; i < StyleButtonCount; ++i) {
        auto *button = new CoIconButton(QLatin1String(kStyleIcons[i]), this);
        button->setCheckable(true);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setStretch(CoIconButton::stretchIcon);
        // The styles toggle independently of one another, while the alignments share the exclusive
        // group, where checking one unchecks the one before.
        if (i <= StrikeThrough)
            button->setIconModeExtra(CoIconButton::extraSelectedUsesNormalColor);
        else
            mAlignGroup->addButton(button);
        // clicked comes from the user and not from setChecked(), so filling the buttons in _bind()
        // does not reach the slot.
        connect(button, &CoIconButton::clicked, this, &EditorObjectTextPropFrame::onStyleButtonClicked);
        styleRow->addWidget(button, 1);
        mStyleButtons[i] = button;
    }
    styleRow->addSpacing(5);
    mFillButton = new CoBrushButton(this);
    mFillButton->setTracking(true);
    mFillButton->setMaximumWidth(110);
    connect(mFillButton, &CoBrushButton::clicked, this, &EditorObjectTextPropFrame::onBrushClicked);
    connect(mFillButton, &CoBrushButton::brushChanged, this, &EditorObjectTextPropFrame::onBrushChanged);
    styleRow->addWidget(mFillButton, 0, Qt::AlignLeft);
    grid->addLayout(styleRow, 2, 0, 1, 3);

    // Row 3: keep aspect ratio.
    mKeepAspectCheckBox = new QCheckBox(tr("filteroption/preserveaspectratio"), this);
    connect(mKeepAspectCheckBox, &QCheckBox::clicked, this, &EditorObjectTextPropFrame::onCheckBoxClicked);
    grid->addWidget(mKeepAspectCheckBox, 3, 0, 1, 3);

    // Rows 4 and 5: angle and opacity, each a slider and a box that follow each other.
    auto sliderRow = [this, grid](int row, const QString &label, CoSlider *slider, QSpinBox *box) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row, 2);
        connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectTextPropFrame::onSliderValueChanged);
    };
    mAngleSlider = new CoSlider(this);
    mAngleSlider->setRange(-180, { -90, 0, 90 }, 180);
    mAngleSpinBox = textPageSpinBox(this, -180, 180);
    sliderRow(4, tr("angle"), mAngleSlider, mAngleSpinBox);
    // While the slider is dragged, each change goes out as requestChangeAngle; the commit is
    // requested once, on release.
    connect(mAngleSlider, &CoSlider::sliderReleased, this, &EditorObjectTextPropFrame::requestCommitStateChange);
    mOpacitySlider = new CoSlider(this);
    mOpacitySlider->setRange(10, 100);
    mOpacitySpinBox = textPageSpinBox(this, 10, 100);
    sliderRow(5, tr("opacity"), mOpacitySlider, mOpacitySpinBox);
    // Fast mode is requested for the time the slider is held down. Press and release must stay
    // paired, or the mode would be entered and not left.
    connect(mOpacitySlider, &CoSlider::sliderPressed, this, &EditorObjectTextPropFrame::requestEnterFastMode);
    connect(mOpacitySlider, &CoSlider::sliderReleased, this, &EditorObjectTextPropFrame::requestLeaveFastMode);

    // The style groups, with blend mode and spacings as their first group.
    auto *content = new QFrame;
    auto *contentGrid = new QGridLayout(content);
    contentGrid->setContentsMargins(0, 0, 0, 0);
    contentGrid->setSpacing(6);
    contentGrid->setColumnStretch(1, 1);
    auto *blendLabel = new QLabel(tr("blendmode/blendmode.short"), content);
    // Where the short and the long wording are the same, a tooltip would merely repeat the label.
    if (tr("blendmode/blendmode") != blendLabel->text())
        blendLabel->setToolTip(tr("blendmode/blendmode"));
    mCompositionComboBox = new CompositionModeComboBox(content);
    mCompositionComboBox->setTracking(true);
    mCompositionComboBox->setMaxVisibleItems(mCompositionComboBox->count());
    WheelEventEater::instance()->addComboBox(mCompositionComboBox);
    connect(mCompositionComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &EditorObjectTextPropFrame::onCompositionModeChanged);
    contentGrid->addWidget(blendLabel, 1, 0);
    contentGrid->addWidget(mCompositionComboBox, 1, 1);
    // Written out by hand, so it has to be changed together with kSpacingLimit.
    const QString range = QStringLiteral(" (-50 ~ 50)");
    mLetterSpacingSpinBox = textPageSpinBox(content, -kSpacingLimit, kSpacingLimit);
    mLineSpacingSpinBox = textPageSpinBox(content, -kSpacingLimit, kSpacingLimit);
    contentGrid->addWidget(new QLabel(tr("object/letterspacing") + range, content), 2, 0, 1, 2);
    contentGrid->addWidget(mLetterSpacingSpinBox, 2, 2);
    contentGrid->addWidget(new QLabel(tr("object/linespacing") + range, content), 3, 0, 1, 2);
    contentGrid->addWidget(mLineSpacingSpinBox, 3, 2);
    for (QSpinBox *box : { mLetterSpacingSpinBox, mLineSpacingSpinBox })
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &EditorObjectTextPropFrame::onSpinBoxValueChanged);

    mParamFrame = new EditorObjectParamFrame(content, tr("moreoptions"), true, this);
    layout->addWidget(mParamFrame);
    forwardRequests(mParamFrame);
    connect(mParamFrame, &EditorObjectParamFrame::parameterChanged, this,
        &EditorObjectTextPropFrame::onParameterChanged);

    // Has no parent and is deleted in the destructor. It holds the style to work on while no text
    // object is selected.
    mTemplateItem = new EditorObjectTextItem(nullptr);
    if (!mCategory.isEmpty()) {
        // An empty map is not restored, because onRestoreState() would take it as a full set of
        // missing keys and replace the values the object was constructed with.
        const QVariantMap stored = storedState(settingsKey(mCategory));
        if (!stored.isEmpty())
            mTemplateItem->restoreState(stored, EditorObjectItem::StateType::Full);
    }
    setItem(mTemplateItem);
}

// The state is saved before anything is torn down. The disconnect has to precede the delete: if
// the template is the bound object, its destroyed signal would otherwise call onItemDestroyed()
// and make mItem point to the object being deleted.
EditorObjectTextPropFrame::~EditorObjectTextPropFrame()
{
    saveLastState();
    if (mItem)
        disconnect(mItem, nullptr, this, nullptr);
    mItem = nullptr;
    delete mTemplateItem;
}

// Used for both loading and saving, so the two cannot drift apart. A category "Edit" gives
// "Edit/Object.LastState.Text".
QString EditorObjectTextPropFrame::settingsKey(const QString &category)
{
    return category + QStringLiteral("/Object.LastState.Text");
}

void EditorObjectTextPropFrame::setItem(EditorObjectItem *item)
{
    // The type is checked before the static_cast. An object of another type becomes null here and
    // so leads to the template, just as no object does.
    auto *text = item && item->type() == EditorObjectItem::TextItemType ? static_cast<EditorObjectTextItem *>(item)
                                                                         : nullptr;
    setItem(text);
}

void EditorObjectTextPropFrame::setItem(EditorObjectTextItem *item)
{
    _bind(item ? item : mTemplateItem);
}

void EditorObjectTextPropFrame::_bind(EditorObjectTextItem *item)
{
    // Drops what the previous object was connected to here. This also keeps connections from
    // doubling when the same object is bound twice.
    if (mItem)
        disconnect(mItem, nullptr, this, nullptr);
    mItem = item;
    connect(mItem, &EditorObjectTextItem::textHeightChanged, this, &EditorObjectTextPropFrame::onTextHeightChanged);
    connect(mItem, &QObject::destroyed, this, &EditorObjectTextPropFrame::onItemDestroyed);
    // Binding alone makes this object's style the remembered one, even if nothing is edited
    // afterwards.
    mLastState = mItem->state(EditorObjectItem::StateType::Style);

    mUpdating = true;
    // The slider's signal also fills the angle box, through the connections made in the
    // constructor. That is why this part relies on mUpdating and does not block the widgets'
    // signals.
    mAngleSlider->setValue(int(EditorObjectItem::fixAngle(mItem->angle())));
    mTextEdit->setPlainText(mItem->text());
    // setPlainText() leaves the cursor at the start; moved to the end, tags and symbols are
    // appended to the text by insertText().
    mTextEdit->moveCursor(QTextCursor::End);
    mFontComboBox->setCurrentFontIndex(QFont(mItem->fontFamily()));
    mSizeSpinBox->setValue(shownTextHeight(mItem->textHeight()));
    mStyleButtons[Bold]->setChecked(mItem->bold());
    mStyleButtons[Italic]->setChecked(mItem->italic());
    mStyleButtons[Underline]->setChecked(mItem->underline());
    mStyleButtons[StrikeThrough]->setChecked(mItem->strikeThrough());
    const Qt::Alignment alignment = mItem->alignment();
    // Tested by flag, so centre combined with a vertical alignment still counts as centre.
    // Checking one button is enough, as the exclusive group clears the other two.
    if (alignment & Qt::AlignHCenter)
        mStyleButtons[AlignCenter]->setChecked(true);
    else if (alignment & Qt::AlignRight)
        mStyleButtons[AlignRight]->setChecked(true);
    else
        mStyleButtons[AlignLeft]->setChecked(true);
    mKeepAspectCheckBox->setChecked(mItem->keepAspectRatio());
    mKeepAspectCheckBox->setEnabled(!mItem->distortionEnabled());
    mOpacitySlider->setValue(mItem->alpha());
    mLetterSpacingSpinBox->setValue(mItem->letterSpacing());
    mLineSpacingSpinBox->setValue(mItem->lineSpacing());
    mFillButton->setBrush(mItem->textBrush());
    {
        // mUpdating stops only slots of this class that test it. The blocker silences the frame's
        // signals altogether, whatever forwardRequests() has tied to them included.
        const QSignalBlocker block(mParamFrame);
        mParamFrame->setItem(mItem);
        const EditorObjectItem::ShadowMode shadow = mItem->shadowMode();
        mParamFrame->setValue(Param::OutlineEnabled, mItem->outlineEnabled());
        mParamFrame->setValue(Param::OutlineOnly, mItem->outlineOnly());
        mParamFrame->setValue(Param::OutlineBrush, mItem->outlineBrush().save());
        mParamFrame->setValue(Param::OutlineWidth, mItem->outlineWidth());
        // The object has a single shadow mode, so the two shadow switches are derived from it and
        // are never on together.
        mParamFrame->setValue(Param::DropShadowEnabled, shadow == EditorObjectItem::DropShadow);
        mParamFrame->setValue(Param::DropShadowColor, mItem->dropShadowColor());
        mParamFrame->setValue(Param::DropShadowLength, mItem->dropShadowLength());
        mParamFrame->setValue(Param::DropShadowRadius, mItem->dropShadowRadius());
        mParamFrame->setValue(Param::DropShadowAngle, mItem->dropShadowAngle());
        mParamFrame->setValue(Param::OuterShadowEnabled, shadow == EditorObjectItem::OuterShadow);
        mParamFrame->setValue(Param::OuterShadowColor, mItem->outerShadowColor());
        mParamFrame->setValue(Param::OuterShadowLength, mItem->outerShadowLength());
        mParamFrame->setValue(Param::OuterShadowRadius, mItem->outerShadowRadius());
        mParamFrame->setValue(Param::FillGradient, QVariant::fromValue(mItem->textGradient()));
    }
    mCompositionComboBox->setMode(mItem->compositionMode());
    mUpdating = false;
}

// Returns null without a layer or when the layer refuses the object. The new object takes the
// remembered style, sits in the middle of the visible part and is a fifth as high as that part.
EditorObjectTextItem *EditorObjectTextPropFrame::createNewItem(EditorObjectControlItem *layer)
{
    if (!layer)
        return nullptr;
    auto *item = new EditorObjectTextItem(nullptr);
    // mLastState is a Style state, so the text is empty and the spacings are 0 until something
    // sets them.
    item->restoreState(mLastState, EditorObjectItem::StateType::Full);
    item->setReferenceSize(layer->imageRect().size());
    // Without a view the whole image counts as visible. A visible area with left edge 100 and
    // width 400 puts the centre at x = 300.
    const QRectF visible = layer->graphicsView() ? layer->graphicsView()->visualRect() : layer->imageRect();
    item->setCenter(visible.left() + 0.5 * visible.width(), visible.top() + 0.5 * visible.height());
    const bool keep = item->keepAspectRatio();
    // The aspect ratio is held on while height and text are set, and the object's own setting is
    // put back afterwards. A visible height of 500 gives a text height of 100.
    item->setKeepAspectRatio(true);
    item->setTextHeight(0.2 * visible.height());
    item->setText(QStringLiteral("Text"));
    item->setKeepAspectRatio(keep);
    if (!layer->addItem(item)) {
        // The layer has not taken the object, so it is still owned here and would leak.
        delete item;
        return nullptr;
    }
    return item;
}

void EditorObjectTextPropFrame::saveLastState()
{
    if (mCategory.isEmpty())
        return;
    // Stores the remembered state and does not ask mItem, which may have been replaced by the
    // template since the last edit.
    storeState(settingsKey(mCategory), mLastState);
}

void EditorObjectTextPropFrame::setExifMapEnabled(bool enabled)
{
    mExifMapEnabled = enabled;
    // Tags need the metadata module's menu; without it there is nothing to insert.
    mTagButton->setVisible(enabled && EditorLayerRegistry::hasTagMenu());
}

void EditorObjectTextPropFrame::insertText(const QString &text)
{
    // Inserting an empty string would still delete a selection in the text field, so a choice that
    // yields no text must stop here.
    if (text.isEmpty())
        return;
    // Replaces the selection or inserts at the cursor. The text field then reports the change, and
    // onTextChanged() passes it on to the object.
    mTextEdit->textCursor().insertText(text);
}

void EditorObjectTextPropFrame::updateState()
{
    if (mItem)
        mLastState = mItem->state(EditorObjectItem::StateType::Style);
}

// Shows an angle that was changed elsewhere. Both widgets are blocked so that it does not go out
// again as requestChangeAngle; as the slider is then silent, the box has to be set by hand. The
// fraction is cut, so 44.6 shows as 44.
void EditorObjectTextPropFrame::onAngleChanged(double angle)
{
    const QSignalBlocker blockSlider(mAngleSlider);
    const QSignalBlocker blockBox(mAngleSpinBox);
    const int value = int(EditorObjectItem::fixAngle(angle));
    mAngleSlider->setValue(value);
    mAngleSpinBox->setValue(value);
}

void EditorObjectTextPropFrame::showSymbolDialog()
{
    SymbolSelectDialog dialog(mSymbolButton);
    if (dialog.exec() != QDialog::Accepted)
        return;
    insertText(dialog.getString());
}

void EditorObjectTextPropFrame::onTextHeightChanged(double textHeight)
{
    if (mUpdating)
        return;
    // The box shows a rounded value. Without the blocker a height of 12.4 would come back through
    // the slot as 12 and change the object.
    const QSignalBlocker block(mSizeSpinBox);
    mSizeSpinBox->setValue(shownTextHeight(textHeight));
}

// Runs when the text object's own part is already destroyed, so the old pointer must not be used
// for calls. mLastState is left alone, which keeps the lost object's style as the remembered one
// until the next edit or binding.
void EditorObjectTextPropFrame::onItemDestroyed()
{
    // Later edits go to the template object and so into the remembered style.
    mItem = mTemplateItem;
    // The parameter frame was given the same object in _bind() and must let go of it too.
    mParamFrame->setItem(nullptr);
}

void EditorObjectTextPropFrame::onTextMetaButtonClicked()
{
    CoFix::fixHover(mTagButton);
    QMenu *menu = EditorLayerRegistry::createTagMenu(mTagButton, nullptr, QVariant());
    if (!menu)
        return;
    QAction *chosen = menu->exec(mTagButton->mapToGlobal(QPoint(0, mTagButton->height())));
    // The tag is read before the menu is disposed of, as the chosen action may belong to it.
    // exec() gives null when the menu is closed without a choice.
    insertText(EditorLayerRegistry::tagFromAction(chosen));
    menu->deleteLater();
}

void EditorObjectTextPropFrame::onTextChanged()
{
    if (mUpdating || !mItem)
        return;
    // No updateState() here: the text is not part of a Style state.
    mItem->setText(mTextEdit->toPlainText());
}

void EditorObjectTextPropFrame::onFontChanged(QFont font)
{
    if (mUpdating || !mItem)
        return;
    // Just the family is taken from the font; bold, italic and the like are set by the style
    // buttons.
    mItem->setFontFamily(font.family());
    updateState();
}

void EditorObjectTextPropFrame::onStyleButtonClicked()
{
    if (mUpdating || !mItem)
        return;
    // One slot serves the seven buttons, told apart by sender(), so it works only when called
    // through a signal. The button has already switched when clicked arrives, which makes
    // isChecked() the new value.
    QObject *button = sender();
    if (button == mStyleButtons[Bold])
        mItem->setBold(mStyleButtons[Bold]->isChecked());
    else if (button == mStyleButtons[Italic])
        mItem->setItalic(mStyleButtons[Italic]->isChecked());
    else if (button == mStyleButtons[Underline])
        mItem->setUnderline(mStyleButtons[Underline]->isChecked());
    else if (button == mStyleButtons[StrikeThrough])
        mItem->setStrikeThrough(mStyleButtons[StrikeThrough]->isChecked());
    else if (button == mStyleButtons[AlignLeft])
        mItem->setAlignment(Qt::AlignLeft);
    else if (button == mStyleButtons[AlignCenter])
        mItem->setAlignment(Qt::AlignHCenter);
    else if (button == mStyleButtons[AlignRight])
        mItem->setAlignment(Qt::AlignRight);
    updateState();
}

void EditorObjectTextPropFrame::onSpinBoxValueChanged(int value)
{
    if (mUpdating || !mItem)
        return;
    QObject *box = sender();
    if (box == mSizeSpinBox) {
        // The object's height signal must not write the box while it is typed in.
        const bool updating = mUpdating;
        mUpdating = true;
        // setTextHeight() can raise textHeightChanged, whose slot returns early while mUpdating is
        // set.
        mItem->setTextHeight(value);
        mUpdating = updating;
    } else if (box == mLetterSpacingSpinBox) {
        mItem->setLetterSpacing(value);
    } else if (box == mLineSpacingSpinBox) {
        mItem->setLineSpacing(value);
    }
    updateState();
}

void EditorObjectTextPropFrame::onSliderValueChanged(int value)
{
    if (mUpdating || !mItem)
        return;
    // The angle is not set on the object here but requested from whoever listens, while the
    // opacity goes straight to the object.
    if (sender() == mAngleSlider)
        Q_EMIT requestChangeAngle(value);
    else if (sender() == mOpacitySlider)
        mItem->setAlpha(value);
    updateState();
}

void EditorObjectTextPropFrame::onCheckBoxClicked()
{
    // mUpdating need not be tested, since setChecked() does not emit clicked.
    if (!mItem)
        return;
    mItem->setKeepAspectRatio(mKeepAspectCheckBox->isChecked());
    updateState();
}

void EditorObjectTextPropFrame::onBrushClicked()
{
    if (!mItem)
        return;
    // A click on the fill means a plain fill again: the gradient goes off, and
    // outline-only, which would hide the fill, too.
    EditorGradient gradient = mItem->textGradient();
    gradient.setEnabled(false);
    mItem->setTextGradient(gradient);
    // The parameter frame shows the gradient as well and would keep its old setting without this.
    mParamFrame->setValue(Param::FillGradient, QVariant::fromValue(gradient));
    if (mItem->outlineEnabled() && mItem->outlineOnly()) {
        mItem->setOutlineOnly(false);
        mParamFrame->setValue(Param::OutlineOnly, false);
    }
    updateState();
}

void EditorObjectTextPropFrame::onBrushChanged(CoBrush brush)
{
    if (mUpdating || !mItem)
        return;
    mItem->setTextBrush(brush);
    updateState();
}

void EditorObjectTextPropFrame::onParameterChanged(int type, QVariant value)
{
    if (mUpdating || !mItem)
        return;
    // Shadow parameters are dealt with first; a true result means that the value has been used and
    // the switch below is not needed.
    if (EditorObjectShadowParameters::applyShadow(mItem, type, value)) {
        updateState();
        return;
    }
    switch (type) {
    case Param::OutlineEnabled:
        mItem->setOutlineEnabled(value.toBool());
        break;
    case Param::OutlineOnly:
        mItem->setOutlineOnly(value.toBool());
        break;
    case Param::OutlineBrush: {
        // The brush travels as the string made by save(), the same form in which _bind() hands it
        // to the frame.
        CoBrush brush;
        brush.restore(value.toString());
        mItem->setOutlineBrush(brush);
        break;
    }
    case Param::OutlineWidth:
        mItem->setOutlineWidth(value.toInt());
        break;
    case Param::FillGradient:
        // A value that holds no gradient is replaced by a default-constructed one.
        mItem->setTextGradient(value.canConvert<EditorGradient>() ? value.value<EditorGradient>() : EditorGradient());
        break;
    case Param::DistortionEnabled:
        // The object's distortion is not changed here. The box is read again from the object and
        // locked while distortion is on, as in _bind().
        mKeepAspectCheckBox->setChecked(mItem->keepAspectRatio());
        mKeepAspectCheckBox->setEnabled(!value.toBool());
        break;
    default:
        break;
    }
    updateState();
}

void EditorObjectTextPropFrame::onCompositionModeChanged(int index)
{
    if (mUpdating || !mItem)
        return;
    // The position in the list is not the mode itself and has to be translated, the reverse of
    // setMode() in _bind().
    mItem->setCompositionMode(CompositionModeComboBox::indexToCompositionMode(index));
}
