/*
 * Edits the border of one image item: a grid of type buttons above sections for margins, corners,
 * stroke, shadow and background. A type is a set of bits, and setType() shows the sections its
 * bits ask for. It fills them from the item when the item already has that type, otherwise from
 * mStore, which remembers the last values of each type. A change by the user travels the other
 * way, from the widgets to the item and to mStore. While code fills the widgets, mUpdating makes
 * the change slots return at once, so that half-filled values are not written back.
 */
#include "EditorBorderPropWidget.h"

#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoColorButton.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoSlider.h"
#include "EditorImageItem.h"
#include "GraphicsView.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The ten types in the order of their buttons, two rows of five.
const struct
{
    const char *icon;
    // A sum of type bits, as the table itself shows: 10 is the round type 2 plus the shadow type
    // 8. The value reaches setType() through the button's "_type" property.
    int type;
} kBorderTypes[] = {
    {"editor_border_round", 2},          {"editor_border_roundshadow", 10},
    {"editor_border_shadow", 8},         {"editor_border_margin", 1},
    {"editor_border_marginround", 3},    {"editor_border_roundstroke", 6},
    {"editor_border_roundstrokeshadow", 14}, {"editor_border_strokeshadow", 12},
    {"editor_border_circlestroke", 20},  {"editor_border_circlestrokeshadow", 28},
};

// The words of the type bits, in the order they are written.
const struct
{
    // The words form the border type text that the item holds. typeText() writes them in this
    // order, while typeFromText() takes them in any order.
    int bit;
    const char *word;
} kBorderWords[] = {{EditorBorderPropWidget::Margin, "margin"},
                    {EditorBorderPropWidget::Round, "round"},
                    {EditorBorderPropWidget::Stroke, "stroke"},
                    {EditorBorderPropWidget::Shadow, "shadow"},
                    {EditorBorderPropWidget::Ellipse, "ellipse"}};

const struct
{
    // The bit doubles as the id of the corner's button in mCornerGroup. The order has to match the
    // names in _buildRoundFrame(), where entry i sits in row i / 2 and column i % 2.
    int bit;
    const char *word;
} kBorderCorners[] = {{1, "nw"}, {2, "ne"}, {4, "sw"}, {8, "se"}};

// Indexed by side. The order is that of the QMargins constructor, and side 0, the left one, leads
// the others while the margins are synced.
const char *const kMarginSides[] = {"Left", "Top", "Right", "Bottom"};
const char *const kMarginIcons[] = {"editor_margin_left", "editor_margin_top", "editor_margin_right",
                                    "editor_margin_bottom"};

// These unit texts are passed to the item and compared with what it returns, so they are data and
// not words to translate.
const QString kPercent = QStringLiteral("%");
const QString kPixel = QStringLiteral("px");
// The corners of a type that has none stored; cornersFromText() reads this as 1 + 2 + 4 + 8 = 15.
const QString kAllCorners = QStringLiteral("nw,ne,sw,se");

// Gives "marginLeft" for percent and "marginLeftPixel" for pixels. The text is both the object
// name of the spin box and its key in mStore, which keeps the numbers of the two units apart.
QString marginKey(int side, bool pixel)
{
    return QStringLiteral("margin") + QLatin1String(kMarginSides[side])
           + (pixel ? QStringLiteral("Pixel") : QString());
}

// The button is checked before the caller can connect to it, so no slot hears of this first state.
CoIconButton *borderSwitch(const char *icon, const QString &name, QWidget *parent)
{
    auto *button = new CoIconButton(QLatin1String(icon), parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(true);
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

QSpinBox *borderSpinBox(int minimum, int maximum, const QString &name, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    WheelEventEater::instance()->addSpinBox(box);
    return box;
}

CoSlider *borderSlider(int minimum, int maximum, const QString &name, QWidget *parent)
{
    auto *slider = new CoSlider(parent);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return slider;
}

// A slider and a spin box that follow each other.
void linkBorderPair(CoSlider *slider, QSpinBox *box)
{
    // The two connections do not loop for ever, because a setValue() with the value already held
    // emits nothing. Both ends need the same range: a narrower one would clamp the value and push
    // the clamped number back to the other.
    QObject::connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
    QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
}

QFrame *borderSection(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("itemFrame"));
    return frame;
}

QLabel *borderLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

CoBrush defaultBackground(int type)
{
    CoBrush brush(QColor(255, 255, 255), QString(), 255);
    // The colour is white either way, but only a type with a margin shows it at first; for the
    // others it waits at opacity 0.
    brush.setOpacity(type & EditorBorderPropWidget::Margin ? 255 : 0);
    return brush;
}

// Sets the guard for the life of the object and puts back what it was.
class BorderUpdating
{
public:
    explicit BorderUpdating(bool &flag)
        : mFlag(flag)
        , mWas(flag)
    {
        mFlag = true;
    }
    // Putting back the former value instead of false lets guards nest: the end of an inner one
    // leaves the outer one in force.
    ~BorderUpdating() { mFlag = mWas; }

private:
    bool &mFlag;
    bool mWas;
};

} // namespace

EditorBorderPropWidget::EditorBorderPropWidget(EditorImageItem *item, GraphicsView *view, QWidget *parent)
    : QWidget(parent)
    , mItem(item)
    , mTypeGroup(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The layout has to be in place before this call, which adds its frame through
    // parent->layout().
    _buildTypeFrame(this);

    auto *scroll = new CoScrollArea(Qt::Vertical, this);
    scroll->setObjectName(QStringLiteral("borderScroll"));
    auto *content = new QFrame;
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    mMarginFrame = _buildMarginFrame();
    mRoundFrame = _buildRoundFrame();
    mStrokeFrame = _buildStrokeFrame();
    mShadowFrame = _buildShadowFrame();
    mBackgroundFrame = _buildBackgroundFrame();
    // The builders make the sections as children of this widget; here they move under the scrolled
    // content, in the order in which they appear.
    for (QFrame *frame : {mMarginFrame, mRoundFrame, mStrokeFrame, mShadowFrame, mBackgroundFrame}) {
        frame->setParent(content);
        sections->addWidget(frame);
    }
    sections->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // Sliders repaint the preview cheaply while held.
    if (view) {
        // The search reaches sliders at any depth, but only those that exist by now, so it has to
        // come after the builders.
        for (CoSlider *slider : findChildren<CoSlider *>()) {
            connect(slider, &CoSlider::sliderPressed, view, &GraphicsView::enterFastMode);
            connect(slider, &CoSlider::sliderReleased, view, &GraphicsView::leaveFastMode);
        }
        connect(mBackgroundBrush, &CoBrushButton::opacitySliderPressed, view, &GraphicsView::enterFastMode);
        connect(mBackgroundBrush, &CoBrushButton::opacitySliderReleased, view, &GraphicsView::leaveFastMode);
    }

    // The background section is missing from this list, as it is in setType(): it stays in view
    // for every type.
    for (QFrame *frame : {mMarginFrame, mRoundFrame, mStrokeFrame, mShadowFrame})
        frame->hide();
    updateWidgetVisibility();
    _applySyncRule();
    onMarginValueChanged();
}

EditorBorderPropWidget::~EditorBorderPropWidget() = default;

// ---- construction ----

void EditorBorderPropWidget::_buildTypeFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("typeFrame"));
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    mTypeGroup->setExclusive(true);
    for (int i = 0; i < int(std::size(kBorderTypes)); ++i) {
        auto *button = new CoIconButton(QLatin1String(kBorderTypes[i].icon), frame);
        button->setObjectName(QLatin1String(kBorderTypes[i].icon));
        // Read back by onTypeButtonClicked() to switch the type and by updateFromItem() to find
        // the button of the item's type.
        button->setProperty("_type", kBorderTypes[i].type);
        button->setCheckable(true);
        button->setChecked(false);
        button->setStyleSheet(QStringLiteral("qproperty-stretch: stretchIcon"));
        grid->addWidget(button, i / 5, i % 5);
        mTypeGroup->addButton(button);
        // The signal is clicked() and not toggled(): in an exclusive group the button that loses
        // its check toggles too, and would call setType() with the type being left.
        connect(button, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onTypeButtonClicked);
    }
    parent->layout()->addWidget(frame);
}

QFrame *EditorBorderPropWidget::_buildMarginFrame()
{
    QFrame *frame = borderSection(this);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    for (int side = 0; side < 4; ++side) {
        // A picture beside the row only: nothing is connected to it, and keyboard focus passes it
        // by.
        auto *icon = new CoIconButton(QLatin1String(kMarginIcons[side]), frame);
        icon->setIconModeExtra(CoIconButton::extraNoHoverPressed);
        icon->setProperty("_style", QStringLiteral("minIcon"));
        icon->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(icon, side, 0);

        auto *stack = new QStackedWidget(frame);
        stack->setObjectName(QStringLiteral("margin%1Stack").arg(QLatin1String(kMarginSides[side])));
        auto *percentPage = new QWidget(stack);
        auto *percentRow = new QHBoxLayout(percentPage);
        percentRow->setContentsMargins(0, 0, 0, 0);
        mMarginSlider[side] = borderSlider(0, 100, marginKey(side, false) + QStringLiteral("Slider"), percentPage);
        mMarginPercent[side] = borderSpinBox(0, 100, marginKey(side, false), percentPage);
        percentRow->addWidget(mMarginSlider[side], 1);
        percentRow->addWidget(mMarginPercent[side]);
        auto *pixelPage = new QWidget(stack);
        auto *pixelRow = new QHBoxLayout(pixelPage);
        pixelRow->setContentsMargins(0, 0, 0, 0);
        pixelRow->addStretch(1);
        mMarginPixel[side] = borderSpinBox(0, 1000, marginKey(side, true), pixelPage);
        pixelRow->addWidget(mMarginPixel[side]);
        // Page 0 is percent and page 1 is pixels; updateWidgetVisibility() depends on this order.
        stack->addWidget(percentPage);
        stack->addWidget(pixelPage);
        mMarginStack[side] = stack;
        grid->addWidget(stack, side, 1);

        // The slot listens to the spin box alone. A slider move reaches it through the linked box,
        // so one step gives one call and not two.
        linkBorderPair(mMarginSlider[side], mMarginPercent[side]);
        connect(mMarginPercent[side], qOverload<int>(&QSpinBox::valueChanged), this,
                &EditorBorderPropWidget::onMarginValueChanged);
        connect(mMarginPixel[side], qOverload<int>(&QSpinBox::valueChanged), this,
                &EditorBorderPropWidget::onMarginValueChanged);
    }
    grid->setColumnStretch(1, 1);
    mMarginUnit = borderSwitch("editor_switch_pixel_percent", QStringLiteral("marginUnit"), frame);
    mMarginSync = borderSwitch("editor_sync", QStringLiteral("marginSync"), frame);
    grid->addWidget(mMarginUnit, 0, 3);
    grid->addWidget(mMarginSync, 1, 3);
    // clicked() comes from the user and not from setChecked(), so filling the widgets never raises
    // it. The sync switch below uses toggled(), which setChecked() does raise, and so its slot
    // relies on mUpdating.
    connect(mMarginUnit, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onMarginUnitChanged);
    connect(mMarginSync, &QAbstractButton::toggled, this, &EditorBorderPropWidget::onMarginSyncChanged);
    return frame;
}

QFrame *EditorBorderPropWidget::_buildRoundFrame()
{
    QFrame *frame = borderSection(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 56, 0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *anchor = new QFrame(frame);
    anchor->setObjectName(QStringLiteral("anchorFrame"));
    auto *corners = new QGridLayout(anchor);
    corners->setContentsMargins(0, 0, 0, 0);
    corners->setSpacing(0);
    mCornerGroup = new QButtonGroup(this);
    mCornerGroup->setExclusive(false);
    const char *const names[] = {"cornerTopLeft", "cornerTopRight", "cornerBottomLeft", "cornerBottomRight"};
    for (int i = 0; i < 4; ++i) {
        auto *corner = new QRadioButton(anchor);
        corner->setObjectName(QLatin1String(names[i]));
        // Radio buttons with a common parent switch each other off by default. Without this, and
        // without the non-exclusive group, only one corner could be checked at a time.
        corner->setAutoExclusive(false);
        corner->setChecked(true);
        corner->setProperty("_style", QStringLiteral("minIcon"));
        corners->addWidget(corner, i / 2, i % 2);
        // With the bit as id, the group can translate between its buttons and a corner mask
        // without a table.
        mCornerGroup->addButton(corner, kBorderCorners[i].bit);
        connect(corner, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onRoundValueChanged);
    }
    row->addWidget(anchor);
    row->addStretch(1);
    mRoundType = borderSwitch("editor_border_roundtype", QStringLiteral("roundType"), frame);
    row->addWidget(mRoundType);
    connect(mRoundType, &QAbstractButton::toggled, this, &EditorBorderPropWidget::onRoundValueChanged);
    column->addLayout(row);

    auto *amount = new QHBoxLayout;
    amount->setContentsMargins(0, 0, 0, 0);
    amount->addWidget(borderLabel(tr("round") + QStringLiteral(" (%)"), frame));
    mRoundSlider = borderSlider(0, 100, QStringLiteral("roundSlider"), frame);
    mRoundSpin = borderSpinBox(0, 100, QStringLiteral("roundAmount"), frame);
    amount->addWidget(mRoundSlider, 1);
    amount->addWidget(mRoundSpin);
    linkBorderPair(mRoundSlider, mRoundSpin);
    connect(mRoundSpin, qOverload<int>(&QSpinBox::valueChanged), this, &EditorBorderPropWidget::onRoundValueChanged);
    column->addLayout(amount);
    return frame;
}

QFrame *EditorBorderPropWidget::_buildStrokeFrame()
{
    QFrame *frame = borderSection(this);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 56, 0);
    mStrokeCircle = borderSwitch("editor_switch_circle", QStringLiteral("strokeCircle"), frame);
    grid->addWidget(mStrokeCircle, 0, 0, 1, 3, Qt::AlignRight);
    connect(mStrokeCircle, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onStrokeValueChanged);

    grid->addWidget(borderLabel(tr("filteroption/stroke") + QStringLiteral(" (%)"), frame), 1, 0);
    mStrokeSlider = borderSlider(0, 100, QStringLiteral("strokeSlider"), frame);
    mStrokeSpin = borderSpinBox(0, 100, QStringLiteral("strokeAmount"), frame);
    grid->addWidget(mStrokeSlider, 1, 1);
    grid->addWidget(mStrokeSpin, 1, 2);
    linkBorderPair(mStrokeSlider, mStrokeSpin);
    connect(mStrokeSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &EditorBorderPropWidget::onStrokeValueChanged);

    mStrokeColor = new CoColorButton(frame);
    mStrokeColor->setObjectName(QStringLiteral("strokeColor"));
    mStrokeColor->setTracking(true);
    mStrokeColor->setOpacityEnabled(true);
    grid->addWidget(mStrokeColor, 2, 1, 1, 2, Qt::AlignRight);
    connect(mStrokeColor, &CoColorButton::colorChanged, this, &EditorBorderPropWidget::onStrokeColorChanged);
    grid->setColumnStretch(1, 1);
    return frame;
}

QFrame *EditorBorderPropWidget::_buildShadowFrame()
{
    QFrame *frame = borderSection(this);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);

    grid->addWidget(borderLabel(tr("color/title"), frame), 0, 0);
    mShadowColor = new CoColorButton(frame);
    mShadowColor->setObjectName(QStringLiteral("shadowColor"));
    mShadowColor->setTracking(true);
    mShadowColor->setOpacityEnabled(true);
    grid->addWidget(mShadowColor, 0, 2);

    grid->addWidget(borderLabel(tr("offset"), frame), 1, 0);
    mShadowDistanceStack = new QStackedWidget(frame);
    mShadowDistanceStack->setObjectName(QStringLiteral("shadowDistanceStack"));
    auto *percentPage = new QWidget(mShadowDistanceStack);
    auto *percentRow = new QHBoxLayout(percentPage);
    percentRow->setContentsMargins(0, 0, 0, 0);
    // The distance starts at 1 where the other amounts start at 0, in percent as in pixels. A
    // smaller number read from an item therefore shows as 1.
    mShadowDistanceSlider = borderSlider(1, 100, QStringLiteral("shadowDistanceSlider"), percentPage);
    mShadowDistancePercent = borderSpinBox(1, 100, QStringLiteral("shadowDistance"), percentPage);
    percentRow->addWidget(mShadowDistanceSlider, 1);
    percentRow->addWidget(mShadowDistancePercent);
    auto *pixelPage = new QWidget(mShadowDistanceStack);
    auto *pixelRow = new QHBoxLayout(pixelPage);
    pixelRow->setContentsMargins(0, 0, 0, 0);
    pixelRow->addStretch(1);
    mShadowDistancePixel = borderSpinBox(1, 1000, QStringLiteral("shadowDistancePixel"), pixelPage);
    pixelRow->addWidget(mShadowDistancePixel);
    mShadowDistanceStack->addWidget(percentPage);
    mShadowDistanceStack->addWidget(pixelPage);
    grid->addWidget(mShadowDistanceStack, 1, 1, 1, 2);
    mShadowDistanceUnit = borderSwitch("editor_switch_pixel_percent", QStringLiteral("shadowDistanceUnit"), frame);
    grid->addWidget(mShadowDistanceUnit, 1, 3);
    linkBorderPair(mShadowDistanceSlider, mShadowDistancePercent);
    connect(mShadowDistanceUnit, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onShadowUnitChanged);

    grid->addWidget(borderLabel(tr("filter/blur") + QStringLiteral(" (%)"), frame), 2, 0);
    mShadowBlurSlider = borderSlider(0, 100, QStringLiteral("shadowBlurSlider"), frame);
    mShadowBlurSpin = borderSpinBox(0, 100, QStringLiteral("shadowBlurRadius"), frame);
    grid->addWidget(mShadowBlurSlider, 2, 1);
    grid->addWidget(mShadowBlurSpin, 2, 2);
    linkBorderPair(mShadowBlurSlider, mShadowBlurSpin);

    grid->addWidget(borderLabel(tr("angle"), frame), 3, 0);
    mShadowAngleSlider = borderSlider(0, 360, QStringLiteral("shadowAngleSlider"), frame);
    mShadowAngleSpin = borderSpinBox(0, 360, QStringLiteral("shadowAngle"), frame);
    grid->addWidget(mShadowAngleSlider, 3, 1);
    grid->addWidget(mShadowAngleSpin, 3, 2);
    linkBorderPair(mShadowAngleSlider, mShadowAngleSpin);
    grid->setColumnStretch(1, 1);

    // The angle is heard through its slider, the other numbers through their spin boxes. Either
    // end of a linked pair serves, since each follows the other.
    connect(mShadowAngleSlider, &CoSlider::valueChanged, this, &EditorBorderPropWidget::onShadowValueChanged);
    for (QSpinBox *box : {mShadowDistancePercent, mShadowDistancePixel, mShadowBlurSpin})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &EditorBorderPropWidget::onShadowValueChanged);
    connect(mShadowColor, &CoColorButton::colorChanged, this, &EditorBorderPropWidget::onShadowValueChanged);
    return frame;
}

QFrame *EditorBorderPropWidget::_buildBackgroundFrame()
{
    QFrame *frame = borderSection(this);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 56, 0);
    grid->addWidget(borderLabel(tr("background"), frame), 0, 0);
    mBackgroundBrush = new CoBrushButton(frame);
    mBackgroundBrush->setObjectName(QStringLiteral("backgroundBrush"));
    mBackgroundBrush->setOpacityEnabled(true);
    mBackgroundBrush->setTracking(true);
    grid->addWidget(mBackgroundBrush, 0, 1, 2, 1);
    grid->setColumnStretch(1, 1);
    connect(mBackgroundBrush, &CoBrushButton::clicked, this, &EditorBorderPropWidget::onBackgroundBrushClicked);
    connect(mBackgroundBrush, &CoBrushButton::brushChanged, this, &EditorBorderPropWidget::onBackgroundChanged);
    return frame;
}

// ---- texts ----

QString EditorBorderPropWidget::typeText(int type)
{
    // A type with the Round and Shadow bits gives "round,shadow"; a type without any of the bits
    // gives an empty text.
    QStringList words;
    for (const auto &w : kBorderWords)
        if (type & w.bit)
            words << QLatin1String(w.word);
    return words.join(QLatin1Char(','));
}

// Words have to match exactly: "Round" or " round" adds no bit. An empty text gives 0, since its
// single empty part matches no word.
int EditorBorderPropWidget::typeFromText(const QString &text)
{
    int type = 0;
    for (const QString &part : text.split(QLatin1Char(','))) {
        for (const auto &w : kBorderWords)
            if (part == QLatin1String(w.word))
                type |= w.bit;
    }
    return type;
}

// A comma follows every word, the last one included: 9, which is 1 + 8, gives "nw,se,".
// cornersFromText() reads that back to 9, as the empty part at the end matches nothing.
QString EditorBorderPropWidget::cornerText(int corners)
{
    QString text;
    for (const auto &c : kBorderCorners)
        if (corners & c.bit)
            text += QLatin1String(c.word) + QLatin1Char(',');
    return text;
}

int EditorBorderPropWidget::cornersFromText(const QString &text)
{
    int corners = 0;
    for (const QString &part : text.split(QLatin1Char(','))) {
        for (const auto &c : kBorderCorners)
            if (part == QLatin1String(c.word))
                corners |= c.bit;
    }
    return corners;
}

// ---- switching type ----

void EditorBorderPropWidget::updateFromItem()
{
    // Comparing bits instead of texts makes the order of the words in the item's text irrelevant.
    const int type = typeFromText(mItem->borderType());
    for (QAbstractButton *button : mTypeGroup->buttons()) {
        if (button->property("_type").toInt() == type) {
            // click() also emits clicked(), through which setType() runs and fills the sections
            // from the item. setChecked() would only mark the button.
            button->click();
            return;
        }
    }
    // No button carries the item's type, for instance when its type text is empty. The first type
    // is then applied, and since it differs from the item's, its stored or default values are
    // written to the item.
    mTypeGroup->buttons().constFirst()->click();
}

// Serves two cases. If the item already has this type, its values are kept and shown; otherwise
// the values remembered for the new type, or the defaults, are put into the widgets and applied to
// the item.
void EditorBorderPropWidget::setType(int type)
{
    // Has to be read before setBorderType() below replaces the text.
    const int old = typeFromText(mItem->borderType());
    const bool same = old == type;
    // Set before any section is filled, because _stored() and the save methods use it as the key
    // into mStore, and the stroke methods test its Ellipse bit.
    mCurrentType = type;
    mItem->setBorderType(typeText(type));
    for (QFrame *frame : {mMarginFrame, mRoundFrame, mStrokeFrame, mShadowFrame})
        frame->hide();

    if (type & Margin) {
        mMarginFrame->show();
        if (same) {
            updateMarginUiFromItem();
        } else {
            updateMarginUiFromStore();
            // Filling from the store ran under the guard and left the item alone. This call sends
            // the values to the item and saves them, so defaults are stored from the first use on.
            onMarginValueChanged();
        }
    } else {
        // A missing bit clears its part of the item, so that nothing of the former type lingers.
        // The former type's numbers remain in mStore under its own key.
        mItem->setMargins(QMargins(0, 0, 0, 0), kPixel);
    }

    if (type & Round) {
        mRoundFrame->show();
        if (same) {
            updateRoundUiFromItem();
        } else {
            updateRoundUiFromStore();
            onRoundValueChanged();
        }
    } else {
        mItem->setRound(0, 0, 0);
    }

    if (type & Stroke) {
        mStrokeFrame->show();
        if (same) {
            updateStrokeUiFromItem();
        } else {
            updateStrokeUiFromStore();
            onStrokeValueChanged();
        }
    } else {
        mItem->setStroke(0, 0);
    }

    if (type & Shadow) {
        mShadowFrame->show();
        if (same) {
            updateShadowUiFromItem();
        } else {
            updateShadowUiFromStore();
            onShadowValueChanged();
        }
    } else {
        // Only the switch is turned off; angle, distance, blur and colour of the item are not
        // touched here.
        mItem->setShadowEnabled(false);
    }

    // There is no bit to test here, as each type has a background.
    if (same) {
        updateBackgroundUiFromItem();
    } else {
        updateBackgroundUiFromStore();
        // Under the guard of the fill above onBackgroundChanged() returns at once, so item and
        // store are written directly.
        mItem->setBackgroundBrush(mBackgroundBrush->brush());
        saveBackgroundUiToStore();
    }
    // The fills may have changed the unit switches without a clicked() signal, so the pages are
    // brought into line here.
    updateWidgetVisibility();
}

void EditorBorderPropWidget::onTypeButtonClicked()
{
    // sender() is null when the slot is called directly and not by a signal; the type then stays
    // as it is.
    if (const QObject *button = sender())
        setType(button->property("_type").toInt());
}

QVariant EditorBorderPropWidget::_stored(const QString &key, const QVariant &fallback) const
{
    const auto it = mStore.constFind(mCurrentType);
    // A type that was never saved gets the fallback, and so does a saved one that lacks the key.
    // This is how the defaults in the update...FromStore() methods take effect.
    if (it == mStore.constEnd())
        return fallback;
    return it->value(key, fallback);
}

void EditorBorderPropWidget::updateWidgetVisibility()
{
    // A checked unit switch stands for percent, for the margins and for the shadow distance alike.
    const int marginPage = mMarginUnit->isChecked() ? 0 : 1;
    for (QStackedWidget *stack : mMarginStack)
        stack->setCurrentIndex(marginPage);
    mShadowDistanceStack->setCurrentIndex(mShadowDistanceUnit->isChecked() ? 0 : 1);
}

// ---- margins ----

void EditorBorderPropWidget::_applySyncRule()
{
    const bool free = !mMarginSync->isChecked();
    // Starts at 1 because the left side stays editable: it is the one the others copy.
    for (int side = 1; side < 4; ++side)
        mMarginStack[side]->setEnabled(free);
}

void EditorBorderPropWidget::updateMarginUiFromItem()
{
    {
        // The guard lasts for this block only, so that the sync switch further down can act
        // through its slot.
        BorderUpdating guard(mUpdating);
        const bool percent = mItem->marginsUnit() == kPercent;
        mMarginUnit->setChecked(percent);
        const QMargins m = mItem->margins();
        const int values[] = {m.left(), m.top(), m.right(), m.bottom()};
        // Only the boxes of the item's unit are set. Those of the other unit keep what they
        // showed, and the save below stores both.
        for (int side = 0; side < 4; ++side)
            (percent ? mMarginPercent : mMarginPixel)[side]->setValue(values[side]);
    }
    saveMarginUiToStore();
    const QMargins m = mItem->margins();
    // No guard is active here. If the check changes, onMarginSyncChanged() runs, which sends the
    // boxes' values to the item and saves the new sync state; if it does not change, the state
    // saved above is already right.
    mMarginSync->setChecked(m.left() == m.top() && m.top() == m.right() && m.right() == m.bottom());
    // Covers the case in which the check did not change and no signal came to enable or disable
    // the sides.
    _applySyncRule();
}

void EditorBorderPropWidget::updateMarginUiFromStore()
{
    BorderUpdating guard(mUpdating);
    mMarginSync->setChecked(_stored(QStringLiteral("marginSync"), true).toBool());
    mMarginUnit->setChecked(_stored(QStringLiteral("marginUnit"), kPercent).toString() == kPercent);
    for (int side = 0; side < 4; ++side) {
        // A type used for the first time gets 5 percent on each side, with 50 px waiting behind
        // the unit switch.
        mMarginPercent[side]->setValue(_stored(marginKey(side, false), 5).toInt());
        mMarginPixel[side]->setValue(_stored(marginKey(side, true), 50).toInt());
    }
    // The guard keeps onMarginSyncChanged() from enabling or disabling the sides, so it is done
    // here.
    _applySyncRule();
}

void EditorBorderPropWidget::saveMarginUiToStore()
{
    // The subscript creates the type's entry on its first save.
    Values &values = mStore[mCurrentType];
    values.insert(QStringLiteral("marginSync"), mMarginSync->isChecked());
    values.insert(QStringLiteral("marginUnit"), mMarginUnit->isChecked() ? kPercent : kPixel);
    // Both units are stored, whichever one shows, so that switching the unit later brings back its
    // own numbers.
    for (int side = 0; side < 4; ++side) {
        values.insert(marginKey(side, false), mMarginPercent[side]->value());
        values.insert(marginKey(side, true), mMarginPixel[side]->value());
    }
}

void EditorBorderPropWidget::onMarginValueChanged()
{
    if (mUpdating)
        return;
    if (mMarginSync->isChecked()) {
        // Each setValue() below would call this slot again with only some of the sides copied; the
        // guard holds that off. With 12 on the left, the item gets 12 on all four sides in one
        // call.
        BorderUpdating guard(mUpdating);
        for (int side = 1; side < 4; ++side) {
            mMarginPercent[side]->setValue(mMarginPercent[0]->value());
            // The hidden unit is evened out too, so the sides still agree after a switch of unit.
            mMarginPixel[side]->setValue(mMarginPixel[0]->value());
        }
    }
    // Picks the four boxes of the unit in use, so that the numbers match the unit text passed with
    // them.
    QSpinBox *const *boxes = mMarginUnit->isChecked() ? mMarginPercent : mMarginPixel;
    mItem->setMargins(QMargins(boxes[0]->value(), boxes[1]->value(), boxes[2]->value(), boxes[3]->value()),
                      mMarginUnit->isChecked() ? kPercent : kPixel);
    saveMarginUiToStore();
}

void EditorBorderPropWidget::onMarginUnitChanged()
{
    if (mUpdating)
        return;
    updateWidgetVisibility();
    // The numbers are not converted: going from 5 percent to pixels applies whatever the pixel
    // boxes hold.
    onMarginValueChanged();
}

void EditorBorderPropWidget::onMarginSyncChanged(bool checked)
{
    if (mUpdating)
        return;
    for (int side = 1; side < 4; ++side)
        mMarginStack[side]->setEnabled(!checked);
    // When sync was just switched on, this copies the left value to the other sides. When it was
    // switched off, the numbers stay and the new sync state is saved.
    onMarginValueChanged();
}

// ---- corners ----

int EditorBorderPropWidget::_cornerBits() const
{
    // Top left and bottom right checked give 1 | 8 = 9; no corner checked gives 0.
    int corners = 0;
    for (QAbstractButton *button : mCornerGroup->buttons())
        if (button->isChecked())
            corners |= mCornerGroup->id(button);
    return corners;
}

void EditorBorderPropWidget::_setCornerBits(int corners)
{
    // setChecked() does not emit clicked(), the signal the corners are connected with, so
    // onRoundValueChanged() is not called once per corner.
    for (QAbstractButton *button : mCornerGroup->buttons())
        button->setChecked(corners & mCornerGroup->id(button));
}

void EditorBorderPropWidget::updateRoundUiFromItem()
{
    {
        BorderUpdating guard(mUpdating);
        mRoundSpin->setValue(mItem->roundAmount());
        // Type 1 is the checked state, stored as "triangular"; any other number shows as unchecked
        // and is stored as "rounded".
        mRoundType->setChecked(mItem->roundType() == 1);
        _setCornerBits(mItem->roundCorners());
    }
    // The slots were silenced while the item's values came in, so they are saved explicitly.
    saveRoundUiToStore();
}

void EditorBorderPropWidget::updateRoundUiFromStore()
{
    BorderUpdating guard(mUpdating);
    // Without stored values the corners are rounded by 10 percent, all four of them.
    mRoundSpin->setValue(_stored(QStringLiteral("roundAmount"), 10).toInt());
    mRoundType->setChecked(_stored(QStringLiteral("roundType"), QStringLiteral("rounded")).toString()
                           == QLatin1String("triangular"));
    _setCornerBits(cornersFromText(_stored(QStringLiteral("roundCorners"), kAllCorners).toString()));
}

void EditorBorderPropWidget::saveRoundUiToStore()
{
    Values &values = mStore[mCurrentType];
    values.insert(QStringLiteral("roundType"),
                  mRoundType->isChecked() ? QStringLiteral("triangular") : QStringLiteral("rounded"));
    values.insert(QStringLiteral("roundAmount"), mRoundSpin->value());
    values.insert(QStringLiteral("roundCorners"), cornerText(_cornerBits()));
}

void EditorBorderPropWidget::onRoundValueChanged()
{
    if (mUpdating)
        return;
    // Corners, shape and amount share this slot. It sends the whole state each time and need not
    // know which of them changed.
    mItem->setRound(mRoundType->isChecked() ? 1 : 0, mRoundSpin->value(), _cornerBits());
    saveRoundUiToStore();
}

// ---- stroke ----

void EditorBorderPropWidget::updateStrokeUiFromItem()
{
    {
        BorderUpdating guard(mUpdating);
        mStrokeSpin->setValue(mItem->strokeAmount());
        mStrokeColor->setColor(mItem->strokeColor());
        mStrokeCircle->setChecked(mItem->strokeType() == 2);
        // The switch between circle and ellipse applies to stroke types 1 and 2 only, the ones
        // onStrokeValueChanged() sets for a type with the Ellipse bit.
        mStrokeCircle->setVisible(mItem->strokeType() == 1 || mItem->strokeType() == 2);
    }
    saveStrokeUiToStore();
}

void EditorBorderPropWidget::updateStrokeUiFromStore()
{
    BorderUpdating guard(mUpdating);
    // The defaults are 20 percent, opaque white and circle.
    mStrokeSpin->setValue(_stored(QStringLiteral("strokeAmount"), 20).toInt());
    mStrokeColor->setColor(_stored(QStringLiteral("strokeColor"), QColor(255, 255, 255, 255)).value<QColor>());
    mStrokeCircle->setChecked(_stored(QStringLiteral("strokeEllipseMode"), QStringLiteral("circle")).toString()
                              == QLatin1String("circle"));
    // Asks the new type and not the item, whose stroke type still belongs to the former border at
    // this point.
    mStrokeCircle->setVisible(mCurrentType & Ellipse);
}

void EditorBorderPropWidget::saveStrokeUiToStore()
{
    Values &values = mStore[mCurrentType];
    values.insert(QStringLiteral("strokeAmount"), mStrokeSpin->value());
    values.insert(QStringLiteral("strokeColor"), mStrokeColor->color());
    values.insert(QStringLiteral("strokeEllipseMode"),
                  mStrokeCircle->isChecked() ? QStringLiteral("circle") : QStringLiteral("ellipse"));
}

void EditorBorderPropWidget::onStrokeValueChanged()
{
    if (mUpdating)
        return;
    // 0 without the Ellipse bit; with it, 2 when the circle switch is checked and 1 when it is
    // not. updateStrokeUiFromItem() reads the same numbers back.
    const int strokeType = !(mCurrentType & Ellipse) ? 0 : mStrokeCircle->isChecked() ? 2 : 1;
    mItem->setStroke(strokeType, mStrokeSpin->value());
    // setStroke() carries no colour. After a change of type, this line is what brings the stored
    // colour to the item.
    mItem->setStrokeColor(mStrokeColor->color());
    saveStrokeUiToStore();
}

void EditorBorderPropWidget::onStrokeColorChanged()
{
    if (mUpdating)
        return;
    // A new colour leaves amount and stroke type alone, so only the colour is sent.
    mItem->setStrokeColor(mStrokeColor->color());
    saveStrokeUiToStore();
}

// ---- shadow ----

void EditorBorderPropWidget::updateShadowUiFromItem()
{
    {
        BorderUpdating guard(mUpdating);
        // The linked spin box follows the slider, so setting one end is enough.
        mShadowAngleSlider->setValue(mItem->shadowAngle());
        // As with the margins, only the box of the item's unit takes the value; the other keeps
        // its own.
        const bool percent = mItem->shadowDistanceUnit() == kPercent;
        mShadowDistanceUnit->setChecked(percent);
        (percent ? mShadowDistancePercent : mShadowDistancePixel)->setValue(mItem->shadowDistance());
        mShadowBlurSpin->setValue(mItem->shadowBlurRadius());
        mShadowColor->setColor(mItem->shadowColor());
    }
    saveShadowUiToStore();
}

void EditorBorderPropWidget::updateShadowUiFromStore()
{
    BorderUpdating guard(mUpdating);
    // A type without stored values gets an angle of 45, a distance of 10 percent with 50 px behind
    // the unit switch, a blur of 50 percent and opaque black.
    mShadowAngleSlider->setValue(_stored(QStringLiteral("shadowAngle"), 45).toInt());
    mShadowDistanceUnit->setChecked(_stored(QStringLiteral("shadowDistanceUnit"), kPercent).toString() == kPercent);
    mShadowDistancePercent->setValue(_stored(QStringLiteral("shadowDistance"), 10).toInt());
    mShadowDistancePixel->setValue(_stored(QStringLiteral("shadowDistancePixel"), 50).toInt());
    mShadowBlurSpin->setValue(_stored(QStringLiteral("shadowBlurRadius"), 50).toInt());
    mShadowColor->setColor(_stored(QStringLiteral("shadowColor"), QColor(0, 0, 0, 255)).value<QColor>());
}

void EditorBorderPropWidget::saveShadowUiToStore()
{
    Values &values = mStore[mCurrentType];
    values.insert(QStringLiteral("shadowAngle"), mShadowAngleSlider->value());
    values.insert(QStringLiteral("shadowDistanceUnit"), mShadowDistanceUnit->isChecked() ? kPercent : kPixel);
    // Percent and pixels have a key each, so neither overwrites the other when the unit changes.
    values.insert(QStringLiteral("shadowDistance"), mShadowDistancePercent->value());
    values.insert(QStringLiteral("shadowDistancePixel"), mShadowDistancePixel->value());
    values.insert(QStringLiteral("shadowBlurRadius"), mShadowBlurSpin->value());
    values.insert(QStringLiteral("shadowColor"), mShadowColor->color());
}

void EditorBorderPropWidget::onShadowValueChanged()
{
    if (mUpdating)
        return;
    // Reverses the setShadowEnabled(false) of a type without a shadow. setType() counts on this,
    // as it has no enabling call of its own.
    mItem->setShadowEnabled(true);
    mItem->setShadowAngle(mShadowAngleSlider->value());
    if (mShadowDistanceUnit->isChecked())
        mItem->setShadowDistance(mShadowDistancePercent->value(), kPercent);
    else
        mItem->setShadowDistance(mShadowDistancePixel->value(), kPixel);
    // The blur has no unit switch, so its unit is fixed.
    mItem->setShadowBlurRadius(mShadowBlurSpin->value(), kPercent);
    mItem->setShadowColor(mShadowColor->color());
    saveShadowUiToStore();
}

void EditorBorderPropWidget::onShadowUnitChanged()
{
    if (mUpdating)
        return;
    updateWidgetVisibility();
    // As with the margins, the number is not converted but taken from the box of the other unit.
    onShadowValueChanged();
}

// ---- background ----

void EditorBorderPropWidget::updateBackgroundUiFromItem()
{
    {
        BorderUpdating guard(mUpdating);
        mBackgroundBrush->setBrush(mItem->backgroundBrush());
    }
    saveBackgroundUiToStore();
}

void EditorBorderPropWidget::updateBackgroundUiFromStore()
{
    BorderUpdating guard(mUpdating);
    // Starts from the default of the current type, so mCurrentType has to be set before this
    // method runs.
    CoBrush brush = defaultBackground(mCurrentType);
    const QVariant stored = _stored(QStringLiteral("backgroundBrush"), QVariant());
    // An invalid variant means that nothing was stored for this type, and the default stays.
    if (stored.isValid())
        brush.restore(stored.toString());
    mBackgroundBrush->setBrush(brush);
}

void EditorBorderPropWidget::saveBackgroundUiToStore()
{
    // Kept in the form that save() gives; updateBackgroundUiFromStore() hands it to restore() as
    // text.
    mStore[mCurrentType].insert(QStringLiteral("backgroundBrush"), mBackgroundBrush->brush().save());
}

void EditorBorderPropWidget::onBackgroundChanged()
{
    if (mUpdating)
        return;
    mItem->setBackgroundBrush(mBackgroundBrush->brush());
    saveBackgroundUiToStore();
}

void EditorBorderPropWidget::onBackgroundBrushClicked()
{
    if (mUpdating)
        return;
    // A fill picked over a transparent default would not show.
    CoBrush brush = mBackgroundBrush->brush();
    // Only a fully transparent brush is raised to 255; an opacity between 1 and 254 is kept as the
    // user left it.
    if (brush.opacity() == 0) {
        brush.setOpacity(255);
        mBackgroundBrush->setBrush(brush);
    }
    // Read from the button again, so that the item and the store both get the brush with the
    // raised opacity.
    mItem->setBackgroundBrush(mBackgroundBrush->brush());
    saveBackgroundUiToStore();
}
