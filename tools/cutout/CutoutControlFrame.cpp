/*
 * Builds the control panel of the cut-out and connects it to three mask tools, a lasso, a flood
 * fill and a brush, which it creates and registers with the CutoutImageItem. That item holds the
 * active tool; updateViews reads it back and shows the matching options. Controls take their start
 * values from the tools and pass changes on through slots. The bracket, plus and minus keys act on
 * the same widgets as the mouse, so both take one path. Saving, sharing and inverting first call
 * apply() on the image item.
 */
#include "CutoutControlFrame.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "CoStandardPaths.h"
#include "CoSys.h"
#include "CutoutBrushItem.h"
#include "CutoutFloodFillItem.h"
#include "CutoutImageItem.h"
#include "CutoutLassoItem.h"
#include "CutoutWidget.h"
#include "IMGImage.h"
#include "SaveUtils.h"
#include "Shortcut.h"
#include "WidgetUtil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Settings in which saveImage keeps the last folder, the format and the JPEG quality; with a
// renamed key the stored value is no longer found.
const char kSavePathKey[] = "Cutout/SavePath";
const char kSaveFormatKey[] = "Cutout/SaveFormat";
const char kJpegQualityKey[] = "Cutout/JpegQuality";

struct ToolTab
{
    const char *textKey;
    // Has to equal the tool's id(): the constructor looks the tool up by it, and the tab button
    // carries it in "_type" for onTypeButtonClicked and updateViews.
    const char *id;
};
// The tool tabs in their order; a tab shows only for a registered tool.
const ToolTab kToolTabs[] = {
    {"cutout/magiceraser", "floodfill"},
    {"cutout/lasso", "lasso"},
    {"brush/title", "brush"},
};

// One choice for the area outside the cut-out, handed to CutoutImageItem::setOutColor when its
// button is clicked.
struct OutColor
{
    QColor color;
    const char *icon; // null: a drawn swatch
};
// The order is visible: the index places the button in rows of five and forms its object name, so
// index 7 sits in the second row, third column, as "colorButton7". Alpha 64 of 255 gives tints of
// about a quarter opacity.
const OutColor kOutColors[] = {
    {QColor(0, 0, 0, 0), "cutout_transparency"},
    {QColor(255, 0, 0, 64), "cutout_transparency_red"},
    {QColor(0, 255, 0, 64), "cutout_transparency_green"},
    {QColor(0, 0, 255, 64), "cutout_transparency_blue"},
    {QColor(255, 255, 0, 64), "cutout_transparency_yellow"},
    {QColor(255, 255, 255, 255), nullptr},
    {QColor(204, 0, 0, 255), nullptr},
    {QColor(0, 204, 0, 255), nullptr},
    {QColor(0, 0, 204, 255), nullptr},
    {QColor(0, 0, 0, 255), nullptr},
};

// Draws a rounded square of side x side pixels; an invalid outline colour means no outline.
QPixmap swatch(int side, const QColor &fill, const QColor &outline)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // With Qt::RelativeSize the radii are percentages of half the side, so 30 on a 24 pixel swatch
    // rounds the corners by 3.6 pixels.
    path.addRoundedRect(QRectF(0, 0, side, side), 30, 30, Qt::RelativeSize);
    painter.fillPath(path, fill);
    if (outline.isValid()) {
        painter.setPen(QPen(outline, 1));
        painter.drawPath(path);
    }
    return pixmap;
}

// The saved format, "png" when the stored one cannot be written.
QString savedFormat()
{
    const QString format = CoConfig::stringValue(QLatin1String(kSaveFormatKey), QStringLiteral("png"));
    // The check is made on each read, since the settings may hold a format that this build cannot
    // write.
    return IMG::Image::isWritableFormat(format) ? format : QStringLiteral("png");
}
} // namespace

CutoutControlFrame::CutoutControlFrame(CutoutImageItem *imageItem, CutoutWidget *tab)
    : QFrame(tab), mTab(tab), mImageItem(imageItem)
{
    setObjectName(QStringLiteral("tabControlArea"));

    // The tools come before all widgets, because the _build methods below read their start values
    // from them.
    mLasso = new CutoutLassoItem(imageItem);
    imageItem->addFilterItem(mLasso);
    mFloodFill = new CutoutFloodFillItem(imageItem);
    imageItem->addFilterItem(mFloodFill);
    mBrush = new CutoutBrushItem(imageItem);
    imageItem->addFilterItem(mBrush);
    // The flood fill is the first active tool. This has to precede the tab loop, which checks the
    // button of the current tool.
    imageItem->setFilterItem(mFloodFill->id());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("top"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    mTypeGroup = new QButtonGroup(this);
    mTypeGroup->setExclusive(true);
    QList<CoIconButton *> tabs;
    for (const ToolTab &entry : kToolTabs) {
        if (!imageItem->filterItem(QLatin1String(entry.id)))
            continue;
        auto *button = new CoIconButton(top);
        button->setObjectName(QLatin1String(entry.id) + QStringLiteral("TabButton"));
        button->setCheckable(true);
        button->setText(tr(entry.textKey));
        button->setProperty("_tab", true);
        button->setProperty("_type", QLatin1String(entry.id));
        button->setChecked(imageItem->filterItem() && imageItem->filterItem()->id() == QLatin1String(entry.id));
        mTypeGroup->addButton(button);
        topLayout->addWidget(button);
        tabs << button;
    }
    if (!tabs.isEmpty()) {
        // Marks the ends of the row that was really built, not of the table, so a skipped tool
        // cannot leave the row without a marked end.
        tabs.first()->setProperty("_first", QStringLiteral("true"));
        tabs.last()->setProperty("_last", QStringLiteral("true"));
    }
    // buttonClicked reports clicks only. The setChecked calls in updateViews therefore do not come
    // back here and switch the tool again.
    connect(mTypeGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CutoutControlFrame::onTypeButtonClicked);
    layout->addWidget(top);

    auto *middle = new CoScrollArea(Qt::Vertical, this);
    middle->setObjectName(QStringLiteral("middle"));
    middle->setWidgetResizable(true);
    auto *content = new QFrame(middle);
    content->setObjectName(QStringLiteral("content"));
    // Lets the scroll area make the content narrower than its children would ask for.
    content->setMinimumWidth(1);
    auto *contentLayout = new QVBoxLayout(content);
    mStrokeModeRow = _buildStrokeModeRow(content);
    contentLayout->addWidget(mStrokeModeRow);
    mLassoOptions = _buildLassoOptions(content);
    contentLayout->addWidget(mLassoOptions);
    mFloodFillOptions = _buildFloodFillOptions(content);
    contentLayout->addWidget(mFloodFillOptions);
    mBrushOptions = _buildBrushOptions(content);
    contentLayout->addWidget(mBrushOptions);
    contentLayout->addStretch(1);
    middle->setWidget(content);
    layout->addWidget(middle, 1);
    layout->addWidget(_buildBottom());

    // Window-wide keys of the tools.
    for (const QKeySequence &key :
         {QKeySequence(Qt::Key_BracketLeft), QKeySequence(Qt::Key_BracketRight), QKeySequence(Qt::Key_Escape),
          QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence(Qt::Key_Minus),
          QKeySequence(Qt::Key_Underscore)}) {
        // One slot serves all these keys and tells them apart by the key of the sending shortcut,
        // so a new key needs an entry in the list and a branch in onShortcutActivated.
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &CutoutControlFrame::onShortcutActivated);
    }
    // The keypad's Enter is a different key from Return, which the button already has as its own
    // shortcut. click() does nothing on a disabled button, so Enter has no effect while there is
    // nothing to apply. mApplyButton exists by now because _buildFloodFillOptions has run.
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    enter->setContext(Qt::WindowShortcut);
    connect(enter, &QShortcut::activated, mApplyButton, &CoIconButton::click);

    connect(mFloodFill, &CutoutFloodFillItem::applyButtonChanged, this,
            &CutoutControlFrame::onFloodFillButtonChanged);
    connect(mFloodFill, &CutoutFloodFillItem::valueChanged, this, &CutoutControlFrame::onFloodFillValueChanged);
    connect(mLasso, &CutoutLassoItem::historyChanged, this, &CutoutControlFrame::onLassoHistoryChanged);

    WidgetUtil::setNoFocusChildren(this);
    // Runs last, since it needs the option widgets and both button groups.
    updateViews();
}

QWidget *CutoutControlFrame::_buildStrokeModeRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("strokeModeRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mStrokeModeGroup = new QButtonGroup(row);
    mStrokeModeGroup->setExclusive(true);
    struct Mode
    {
        const char *icon;
        const char *tipKey;
        const char *key;
        const char *edge;
    };
    // The index is the stroke mode given to the lasso and the brush: 0 erases, 1 restores. The key
    // hints in the tooltips match onShortcutActivated, where plus clicks button 0 and minus button
    // 1.
    const Mode modes[] = {{"editor_brush_paint", "filter/erase", " (+)", "_first"},
                          {"editor_brush_erase", "filter/restore", " (-)", "_last"}};
    for (int id = 0; id < 2; ++id) {
        auto *button = new CoIconButton(QLatin1String(modes[id].icon), row);
        button->setObjectName(id == 0 ? QStringLiteral("eraseModeButton") : QStringLiteral("restoreModeButton"));
        button->setIconModeTab();
        button->setCheckable(true);
        button->setStyleSheet(QStringLiteral("qproperty-stretch: stretchIcon;"));
        button->setProperty("_tab", true);
        button->setProperty(modes[id].edge, QStringLiteral("true"));
        button->setToolTip(tr(modes[id].tipKey) + QLatin1String(modes[id].key));
        button->setChecked(id == mLasso->strokeMode());
        mStrokeModeGroup->addButton(button, id);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // idClicked, like buttonClicked, stays silent on setChecked, so updateViews can show a tool's
    // mode without setting it.
    connect(mStrokeModeGroup, &QButtonGroup::idClicked, this,
            &CutoutControlFrame::onStrokeModeButtonClicked);
    return row;
}

QWidget *CutoutControlFrame::_buildLassoOptions(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("lassoOptions"));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    mClosePathCheck = new QCheckBox(tr("cutout/closepath"), widget);
    mClosePathCheck->setObjectName(QStringLiteral("closePathCheck"));
    mClosePathCheck->setChecked(mLasso->singleStrokeMode());
    // toggled also fires when code changes the box, so the lasso follows either way. The start
    // value is set before the connection and is not sent back.
    connect(mClosePathCheck, &QCheckBox::toggled, this, &CutoutControlFrame::onLassoSingleStrokeModeChanged);
    layout->addWidget(mClosePathCheck);
    mEscapeLabel = new QLabel(QStringLiteral("ESC: ") + tr("history/stepbackward"), widget);
    mEscapeLabel->setObjectName(QStringLiteral("lassoEscapeLabel"));
    layout->addWidget(mEscapeLabel);
    // Needs mEscapeLabel, and hides it at the start unless the lasso already has a step to take
    // back.
    _updateEscapeLabel();
    return widget;
}

QWidget *CutoutControlFrame::_buildBrushOptions(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("brushOptions"));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    mBrushSlider = new CoSliderBox(CoSliderBox::Integer, widget);
    mBrushSlider->setObjectName(QStringLiteral("brushSizeSlider"));
    mBrushSlider->setSliderType(CoSlider::Bar);
    mBrushSlider->setPrefix(tr("brush/size"));
    // The inner values 15, 30 and 45 and both ends are the radii of the five buttons below, so
    // each button lands on a marked position.
    mBrushSlider->setRange(0, {15, 30, 45}, CutoutBrushItem::kMaxBrushRadius);
    mBrushSlider->setValue(mBrush->brushRadius());
    mBrushSlider->setTracking(true);
    mBrushSlider->setToolTip(QStringLiteral("[   ") + tr("brush/decreasebrushsize") + QStringLiteral("\n]   ") +
                             tr("brush/increasebrushsize"));
    connect(mBrushSlider, &CoSliderBox::valueChanged, this, &CutoutControlFrame::onBrushSliderValueChanged);
    layout->addWidget(mBrushSlider);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The spacing of 15 is also built into updateBrushRadiusButtons; other radii here need another
    // formula there.
    const int radii[] = {0, 15, 30, 45, 60};
    for (int i = 0; i < 5; ++i) {
        auto *button = new CoIconButton(QStringLiteral("editor_brush_size%1").arg(i + 1), widget);
        button->setObjectName(QStringLiteral("brushSizeButton%1").arg(i + 1));
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setStretch(CoIconButton::stretchIcon);
        button->setCheckable(true);
        button->setProperty("radius", radii[i]);
        connect(button, &CoIconButton::clicked, this, &CutoutControlFrame::onBrushRadiusButtonClicked);
        row->addWidget(button);
        mBrushRadiusButtons << button;
    }
    // Keeps the buttons under the bar of the slider by leaving the width of its number field free,
    // plus 8 pixels.
    row->addSpacing(mBrushSlider->spinBoxWidgetWidth() + 8);
    layout->addLayout(row);
    // Only now is mBrushRadiusButtons filled, so the button for the start radius can be checked.
    updateBrushRadiusButtons();
    return widget;
}

QWidget *CutoutControlFrame::_buildFloodFillOptions(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("magicEraserOptions"));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *desc = new QLabel(tr("cutout/magiceraser.desc"), widget);
    desc->setObjectName(QStringLiteral("magicEraserDesc"));
    desc->setWordWrap(true);
    layout->addWidget(desc);
    layout->addSpacing(8);

    // The choice of the colour difference method is built in testing mode only. The radio ids 0 to
    // 3 go to the tool as its type, so the order of the list matters.
    if (CoSettings::isTesting()) {
        layout->addWidget(new QLabel(tr("type"), widget));
        auto *group = new QButtonGroup(widget);
        const char *methods[] = {"filter/cie1976", "filter/cie94", "filter/ciede2000", "filter/cmc"};
        for (int i = 0; i < 4; ++i) {
            auto *radio = new QRadioButton(tr(methods[i]), widget);
            radio->setObjectName(QStringLiteral("methodRadio%1").arg(i));
            radio->setChecked(i == 0);
            radio->setContentsMargins(11, 0, 0, 0);
            group->addButton(radio, i);
            layout->addWidget(radio);
        }
        connect(group, &QButtonGroup::idClicked, this,
                &CutoutControlFrame::onFloodFillTypeButtonClicked);
    }

    mToleranceSlider = new CoSliderBox(CoSliderBox::Integer, widget);
    mToleranceSlider->setObjectName(QStringLiteral("toleranceSlider"));
    mToleranceSlider->setSliderType(CoSlider::Bar);
    mToleranceSlider->setPrefix(tr("tolerance"));
    mToleranceSlider->setRange(1, 50, 100);
    mToleranceSlider->setValue(mFloodFill->tolerance());
    mToleranceSlider->setTracking(false);
    mToleranceSlider->setToolTip(QStringLiteral("[   ") + tr("brush/decreasetolerance") + QStringLiteral("\n]   ") +
                                 tr("brush/increasetolerance"));
    connect(mToleranceSlider, &CoSliderBox::valueChanged, this, &CutoutControlFrame::onFloodFillParameterChanged);
    layout->addWidget(mToleranceSlider);

    // Outside testing mode this slider is not created, which is why onFloodFillParameterChanged
    // checks the pointer before using it.
    if (CoSettings::isTesting()) {
        mFeatheringSlider = new CoSliderBox(CoSliderBox::Integer, widget);
        mFeatheringSlider->setObjectName(QStringLiteral("featheringSlider"));
        mFeatheringSlider->setSliderType(CoSlider::Bar);
        mFeatheringSlider->setPrefix(tr("filteroption/feathering"));
        mFeatheringSlider->setRange(0, 50, 100);
        mFeatheringSlider->setValue(mFloodFill->feathering());
        mFeatheringSlider->setTracking(false);
        connect(mFeatheringSlider, &CoSliderBox::valueChanged, this,
                &CutoutControlFrame::onFloodFillParameterChanged);
        layout->addWidget(mFeatheringSlider);
    }

    mContiguousCheck = new QCheckBox(tr("filteroption/contiguous"), widget);
    mContiguousCheck->setObjectName(QStringLiteral("contiguousCheck"));
    mContiguousCheck->setToolTip(tr("cutout/magiceraser.contiguoustooltip"));
    mContiguousCheck->setChecked(mFloodFill->contiguous());
    // clicked reports only the user's changes, while the setChecked above would not emit it at
    // all.
    connect(mContiguousCheck, &QCheckBox::clicked, this, &CutoutControlFrame::onFloodFillParameterChanged);
    layout->addWidget(mContiguousCheck);

    auto *line = new QFrame(widget);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto *bottom = new QFrame(widget);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *grid = new QGridLayout(bottom);
    grid->setContentsMargins(0, 0, 0, 0);
    mCancelButton = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    mCancelButton->setIconModeBox();
    mCancelButton->setText(tr("cancel"));
    // Cancel and Apply start disabled; the tool's applyButtonChanged signal enables and disables
    // them together.
    mCancelButton->setEnabled(false);
    connect(mCancelButton, &CoIconButton::clicked, this, &CutoutControlFrame::onFloodFillCancel);
    grid->addWidget(mCancelButton, 0, 0);
    const QKeySequence returnKey(Qt::Key_Return);
    mApplyButton = new CoIconButton(QStringLiteral("common_apply"), bottom);
    mApplyButton->setObjectName(QStringLiteral("applyButton"));
    mApplyButton->setIconModeBox();
    mApplyButton->setText(tr("apply"));
    mApplyButton->setToolTip(tr("apply") + Shortcut::tooltip(returnKey));
    mApplyButton->setShortcut(returnKey);
    mApplyButton->setEnabled(false);
    connect(mApplyButton, &CoIconButton::clicked, this, &CutoutControlFrame::onFloodFillApply);
    grid->addWidget(mApplyButton, 0, 1);
    layout->addWidget(bottom);
    return widget;
}

QFrame *CutoutControlFrame::_buildBottom()
{
    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *layout = new QVBoxLayout(bottom);
    layout->setContentsMargins(4, 8, 4, 8);

    mSmoothCheck = new QCheckBox(
        tr("filteroption/antialias") + QStringLiteral(" (") + tr("filteroption/smoothedge") + QStringLiteral(")"),
        bottom);
    mSmoothCheck->setObjectName(QStringLiteral("smoothEdgeCheck"));
    mSmoothCheck->setChecked(mImageItem->blurMask());
    // Connected straight to the image item, without a slot here. The box is set from the item
    // once, before the connection, and afterwards the change runs from box to item.
    connect(mSmoothCheck, &QCheckBox::toggled, mImageItem, &CutoutImageItem::setBlurMask);
    layout->addWidget(mSmoothCheck);

    mTrimCheck = new QCheckBox(tr("crop/trim"), bottom);
    mTrimCheck->setObjectName(QStringLiteral("trimCheck"));
    mTrimCheck->setChecked(mImageItem->trimMask());
    connect(mTrimCheck, &QCheckBox::toggled, mImageItem, &CutoutImageItem::setTrimMask);
    layout->addWidget(mTrimCheck);

    auto *invert = new CoIconButton(bottom);
    invert->setObjectName(QStringLiteral("invertButton"));
    invert->setText(tr("mask/invert"));
    invert->setStyleSheet(QStringLiteral("qproperty-iconPosition: iconTop; text-align: center;"));
    connect(invert, &CoIconButton::clicked, this, &CutoutControlFrame::onReverseButtonClicked);
    layout->addWidget(invert);

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    mColorGroup = new QButtonGroup(this);
    mColorGroup->setExclusive(true);
    // The swatches are drawn in scaled pixels but shown as a 24 x 24 icon: at a scale factor of
    // 1.5 they are 36 pixels wide, which keeps them sharp.
    const int side = int(24 * CoSys::scaleFactor(this));
    for (int i = 0; i < int(sizeof(kOutColors) / sizeof(kOutColors[0])); ++i) {
        const OutColor &entry = kOutColors[i];
        auto *button = entry.icon ? new CoIconButton(QLatin1String(entry.icon), bottom) : new CoIconButton(bottom);
        button->setObjectName(QStringLiteral("colorButton%1").arg(i));
        button->setCheckable(true);
        button->setMaximumWidth(38);
        button->setStyleSheet(
            QStringLiteral("qproperty-iconPosition: iconTop; qproperty-stretch: stretchOut; border: none;"));
        button->setProperty("_color", entry.color);
        // Only colours without an icon name get drawn swatches: one in the colour itself with a
        // faint outline, and a half-transparent grey one without.
        if (!entry.icon)
            button->setIconPixmap(swatch(side, entry.color, QColor(160, 160, 164, 64)),
                                  swatch(side, QColor(128, 128, 128, 64), QColor()), QSize(24, 24));
        // If the item's colour is not in the table, no button is checked; an exclusive group
        // allows that until the first click.
        button->setChecked(entry.color == mImageItem->outColor());
        mColorGroup->addButton(button, i);
        grid->addWidget(button, i / 5, i % 5);
    }
    connect(mColorGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CutoutControlFrame::onColorButtonClicked);
    layout->addLayout(grid);
    return bottom;
}

void CutoutControlFrame::refresh() { updateViews(); }

// Brings the panel in line with the image item's active tool and changes neither the tool nor its
// settings, so it may be called at any time after construction.
void CutoutControlFrame::updateViews()
{
    CutoutFilterItem *tool = mImageItem->filterItem();
    if (!tool)
        return;
    // A tool that this panel did not create has no options here, so the panel stays as it was.
    if (tool != mLasso && tool != mFloodFill && tool != mBrush)
        return;
    mStrokeModeRow->setVisible(tool != mFloodFill);
    mLassoOptions->setVisible(tool == mLasso);
    mFloodFillOptions->setVisible(tool == mFloodFill);
    mBrushOptions->setVisible(tool == mBrush);
    // The flood fill has no stroke mode. It yields -1, for which the group has no button, so the
    // checked mode stays as it is behind the hidden row.
    const int mode = tool == mLasso ? mLasso->strokeMode() : tool == mBrush ? mBrush->strokeMode() : -1;
    if (QAbstractButton *button = mStrokeModeGroup->button(mode))
        button->setChecked(true);
    // Follows the tool that is really active, so the tabs are right even when the tool was changed
    // by something other than a tab click.
    for (QAbstractButton *button : mTypeGroup->buttons())
        if (button->property("_type").toString() == tool->id())
            button->setChecked(true);
}

void CutoutControlFrame::setImageName(const QString &name)
{
    // A pasted name may carry a path; only its last component names the file.
    QString plain = name;
    plain.replace(QLatin1Char('\\'), QLatin1Char('/'));
    plain = plain.mid(plain.lastIndexOf(QLatin1Char('/')) + 1);
    mImageName = plain;
    // Only the last dot counts: "C:\pics\cat.v2.jpg" becomes the name "cat.v2.jpg" and the base
    // "cat.v2". A name without a dot is its own base. saveImage and shareCurrentImage build their
    // file names from the base.
    const int dot = plain.lastIndexOf(QLatin1Char('.'));
    mBaseName = dot < 0 ? plain : plain.left(dot);
}

// ---- slots ----

void CutoutControlFrame::onTypeButtonClicked(QAbstractButton *button)
{
    mImageItem->setFilterItem(button->property("_type").toString());
    // Reads the active tool back from the item instead of relying on the clicked button.
    updateViews();
}

QAbstractButton *CutoutControlFrame::strokeModeButton(int id) const { return mStrokeModeGroup->button(id); }

void CutoutControlFrame::onStrokeModeButtonClicked(int id)
{
    // Both tools get the mode, so it survives a change between lasso and brush, although only one
    // of them is active.
    mLasso->setStrokeMode(id);
    mBrush->setStrokeMode(id);
}

void CutoutControlFrame::_updateEscapeLabel()
{
    // The hint shows only when a path may consist of several strokes and at least one can be
    // undone. It depends on two values, so both the check box slot and the history slot call this.
    mEscapeLabel->setVisible(!mLasso->singleStrokeMode() && mLasso->undoCount() > 0);
}

void CutoutControlFrame::onLassoSingleStrokeModeChanged(bool checked)
{
    mLasso->setSingleStrokeMode(checked);
    _updateEscapeLabel();
}

void CutoutControlFrame::onLassoHistoryChanged()
{
    // The history may change through a stroke, an undo or a reset, so the views and the Escape
    // hint are both brought up to date.
    updateViews();
    _updateEscapeLabel();
}

void CutoutControlFrame::onBrushSliderValueChanged(double value)
{
    // The path for every change of the radius, by slider, size button or bracket key: the brush
    // gets the whole number, then the size buttons follow.
    mBrush->setBrushRadius(int(value));
    updateBrushRadiusButtons();
}

void CutoutControlFrame::onBrushRadiusButtonClicked()
{
    // Sets only the slider, whose valueChanged signal then updates the brush, so slider and brush
    // cannot drift apart.
    if (QObject *button = sender())
        mBrushSlider->setValue(button->property("radius").toInt());
}

void CutoutControlFrame::updateBrushRadiusButtons()
{
    // Checks the button nearest to the radius, in steps of 15. A radius of 7 gives 14 / 15 + 1 =
    // 1, 8 gives 15 / 15 + 1 = 2, and 60 gives 67 / 15 + 1 = 5.
    const int v = int(mBrushSlider->value());
    const int index = qMax(1, v <= 67 ? (v + 7) / 15 + 1 : 5);
    for (int i = 0; i < mBrushRadiusButtons.size(); ++i)
        mBrushRadiusButtons.at(i)->setChecked(i + 1 == index);
}

void CutoutControlFrame::onFloodFillTypeButtonClicked(int id) { mFloodFill->setType(id); }

void CutoutControlFrame::onFloodFillParameterChanged()
{
    // Three controls share this slot, and only the value of the one that sent the signal is
    // written. It must therefore be reached through a signal; a direct call has no matching sender
    // and changes nothing.
    QObject *source = sender();
    if (source == mToleranceSlider)
        mFloodFill->setTolerance(int(mToleranceSlider->value()));
    else if (mFeatheringSlider && source == mFeatheringSlider)
        mFloodFill->setFeathering(int(mFeatheringSlider->value()));
    else if (source == mContiguousCheck)
        mFloodFill->setContiguous(mContiguousCheck->isChecked());
}

void CutoutControlFrame::onFloodFillButtonChanged(bool enable)
{
    mApplyButton->setEnabled(enable);
    mCancelButton->setEnabled(enable);
}

void CutoutControlFrame::onFloodFillValueChanged()
{
    // The tool has changed its own tolerance, so the slider only has to show it. With signals on,
    // setValue would call onFloodFillParameterChanged and send the value back to the tool. The
    // former blocking state is restored rather than simply switched off.
    const bool blocked = mToleranceSlider->blockSignals(true);
    mToleranceSlider->setValue(mFloodFill->tolerance());
    mToleranceSlider->blockSignals(blocked);
}

void CutoutControlFrame::onFloodFillApply()
{
    // Switched off before the call, so that an applyButtonChanged sent by the tool during apply()
    // has the last word.
    onFloodFillButtonChanged(false);
    mFloodFill->apply();
}

void CutoutControlFrame::onFloodFillCancel()
{
    // The same order as in onFloodFillApply: a state the tool reports while cancelling overrides
    // this one.
    onFloodFillButtonChanged(false);
    mFloodFill->cancel();
}

void CutoutControlFrame::onReverseButtonClicked()
{
    // The active tool's open work is settled first, so the inversion starts from the mask that
    // apply() leaves behind.
    mImageItem->apply();
    mImageItem->reverseMask();
}

void CutoutControlFrame::onColorButtonClicked(QAbstractButton *button)
{
    const QVariant value = button->property("_color");
    // A button without a usable "_color" passes an invalid QColor, not black.
    mImageItem->setOutColor(value.canConvert<QColor>() ? value.value<QColor>() : QColor());
}

void CutoutControlFrame::onShortcutActivated()
{
    auto *shortcut = qobject_cast<QShortcut *>(sender());
    // A shortcut belongs to the window, so a disabled panel has to turn the key down itself.
    if (!shortcut || !isEnabled())
        return;
    CutoutFilterItem *tool = mImageItem->filterItem();
    const QKeySequence key = shortcut->key();
    if (key == QKeySequence(Qt::Key_BracketLeft) || key == QKeySequence(Qt::Key_BracketRight)) {
        // Both sliders move by 2 and stop at their ends: a tolerance of 99 goes to 100, one of 2
        // goes down to 1, and a radius of 1 goes to 0. The lasso has no size, so the brackets do
        // nothing there. Setting the slider lets its signal update the tool.
        const int step = key == QKeySequence(Qt::Key_BracketLeft) ? -2 : 2;
        if (tool == mFloodFill)
            mToleranceSlider->setValue(qBound(1.0, mToleranceSlider->value() + step, 100.0));
        else if (tool == mBrush)
            mBrushSlider->setValue(qBound(0.0, mBrushSlider->value() + step, double(CutoutBrushItem::kMaxBrushRadius)));
    } else if (key == QKeySequence(Qt::Key_Escape)) {
        // Escape means something different for each tool: the lasso takes back a step, the flood
        // fill drops what is waiting to be applied, and the brush ignores it.
        if (tool == mLasso) {
            mLasso->undo();
        } else if (tool == mFloodFill && mFloodFill->canApply()) {
            mFloodFill->cancel();
            // Here the buttons go off after the cancel, so they end disabled whatever the tool
            // reported during it.
            onFloodFillButtonChanged(false);
        }
    } else if (key == QKeySequence(Qt::Key_Plus) || key == QKeySequence(Qt::Key_Equal)) {
        // Equal and underscore count as well, because on a US keyboard they share their keys with
        // plus and minus. A simulated click checks the button and also emits idClicked, which
        // setChecked would not do.
        mStrokeModeGroup->button(0)->click();
    } else if (key == QKeySequence(Qt::Key_Minus) || key == QKeySequence(Qt::Key_Underscore)) {
        mStrokeModeGroup->button(1)->click();
    }
}

// ---- the cut-out ----

QImage CutoutControlFrame::makeImage()
{
    // Has to precede resultImage(), so that the tool's open work is part of the result. This makes
    // the call more than a getter: it can change the mask.
    mImageItem->apply();
    return mImageItem->resultImage();
}

bool CutoutControlFrame::saveImage()
{
    if (mImageItem->image().isNull())
        return false;
    const QString folder = CoConfig::stringValue(QLatin1String(kSavePathKey), CoStandardPaths::pictures());
    QString format = savedFormat();
    // The base name plus the extension of the stored format; the "-cutout" suffix is handed to the
    // dialog separately.
    const QString name = mBaseName + QLatin1Char('.') + IMG::Image::extensionFromFormat(format);
    QString path;
    // A cancelled dialog ends here, before makeImage(), so open work of the tool stays open and
    // the settings keep their values.
    if (!SaveUtils::getSaveImageFileName(this, QString(), folder, name, QStringLiteral("-cutout"), path, format))
        return false;
    // Stored once a file name is chosen and before writing, so folder and format are remembered
    // even if the write fails. Only the folder is kept, not the file name.
    CoConfig::setValue(QLatin1String(kSavePathKey), QFileInfo(path).absolutePath());
    CoConfig::setValue(QLatin1String(kSaveFormatKey), format);

    // The image is made only now, with the format from the dialog. The quality is kept under its
    // own key.
    return SaveUtils::writeImageAskingQuality(this, mTab->window(), makeImage(), path, format,
                                              QLatin1String(kJpegQualityKey));
}

IMG::Image CutoutControlFrame::shareCurrentImage(QString &name)
{
    const QImage image = makeImage();
    // Sharing uses the name of a PNG whatever format was last saved. The name is set even when
    // there is no image, so callers have to test the returned image.
    name = mBaseName + QStringLiteral("-cutout.png");
    return image.isNull() ? IMG::Image() : IMG::Image(image);
}

void CutoutControlFrame::sharePasteImage(const QMimeData &mimeData)
{
    // A paste during a running operation is dropped, not queued. The empty string means that no
    // name comes with the data.
    if (!mTab->isWaiting())
        mTab->processMimeData(mimeData, QString());
}
