/*
 * Builds the scrolling tool panel from constant tables and reports which tool was clicked. The
 * constructor turns each table into buttons, lays them out in a line or a two-column grid, and
 * records them in mSections, which filtering and lookup then go through. A button carries its tool
 * id and display name as dynamic properties, so a single slot serves all tool buttons and emits
 * menuSelected. A filter hides buttons and closes up the grids, but does not delete anything. The
 * quick menu button stands apart: it opens a popup and needs a basic mode to be set first.
 */
#include "EditorSideFrame.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "EditorBasicMode.h"
#include "EditorQuickMenuPopup.h"
#include "GraphicsView.h"
#include "Shortcut.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// One table row. A null id marks a row break, so code that reads the other fields of a table with
// breaks must test id first.
struct Tool
{
    const char *id;
    // Translation key, passed to tr() when the button is made; the table itself holds no
    // translated text.
    const char *titleKey;
    const char *icon;
    // Goes into the button's _colorStyle property; an empty string leaves the property unset. Only
    // the large grid buttons read it.
    const char *colorStyle;
};

// A row break of a grid.
constexpr Tool kBreak{nullptr, nullptr, nullptr, nullptr};

// The constructor compares the ids RotateLeft and RotateRight by text to append their shortcuts to
// the tooltip, so renaming either here silently drops its shortcut.
constexpr Tool kRotateLine[] = {
    {"RotateLeft", "rotate/left", "common_rotate270", ""},
    {"RotateRight", "rotate/right", "common_rotate90", ""},
    {"Rotate", "rotate/title", "editor_rotate", ""},
    {"Straighten", "rotate/straighten", "editor_straighten", ""},
    {"FlipH", "rotate/fliphorizontal", "common_fliph", ""},
    {"FlipV", "rotate/flipvertical", "common_flipv", ""},
};

// Six tools without a break fill three rows of two.
constexpr Tool kHeadGrid[] = {
    {"Resize", "resize/title", "editor_resize", ""},
    {"Crop", "crop/title", "editor_crop", ""},
    {"Miniature", "filter/miniature", "editor_miniature", "g1a"},
    {"MagicColor", "filter/magiccolor", "editor_magic_color", "g1b"},
    {"Bloom", "filter/bloom", "editor_bloom", ""},
    {"Hdr", "filter/hdr", "editor_hdr", ""},
};

constexpr Tool kQuickLine[] = {
    {"GrayScale", "filter/grayscale", "editor_grayscale", ""},
    {"Sepia", "filter/sepia", "editor_sepia", ""},
    {"Bandicoot", "filter/bandicoot", "editor_bandicoot", ""},
    {"BlackAndWhite", "filter/bw", "editor_bw", ""},
    {"Negative", "filter/negative", "editor_negative", ""},
};

// The order here is the order on screen, left to right and then down. Twenty tools precede the
// break and fill ten rows, so the break changes nothing until a filter leaves an odd number of
// them.
constexpr Tool kAdjustment[] = {
    {"AutoLevel", "filter/autolevel", "editor_autolevel", "g2a"},
    {"AutoContrast", "filter/autocontrast", "editor_autocontrast", "g2b"},
    {"Sharpen", "filter/sharpen", "editor_sharpen", ""},
    {"Blur", "filter/blur", "editor_blur", ""},
    {"Noise", "filter/addnoise", "editor_addnoise", ""},
    {"FilmGrain", "filter/filmgrain", "editor_grain", ""},
    {"Denoise", "filter/denoise", "editor_denoise", ""},
    {"Despeckle", "filter/despeckle", "editor_despeckle", ""},
    {"SmartBlur", "filter/smartblur", "editor_smartblur", ""},
    {"Bokeh", "filter/bokehblur", "editor_bokeh", ""},
    {"Dehaze", "filter/dehaze", "editor_dehaze", "g3a"},
    {"HighlightShadow", "highlights/highlightsshadows", "editor_highlightshadow", "g3b"},
    {"ColorEmphasis", "filter/coloremphasis", "editor_coloremphasis", ""},
    {"HueReplacement", "filter/colorreplacement", "editor_colorreplacement", ""},
    {"WhiteBalance", "filter/whitebalance", "editor_wb", ""},
    {"Vignette", "filter/vignette", "editor_vignette", ""},
    {"Fill", "filter/colorfill", "editor_fill", ""},
    {"PatternFill", "filter/patternfill", "editor_fill_pattern", ""},
    {"Dilate", "filter/dilate", "editor_dilate", ""},
    {"Erode", "filter/erode", "editor_erode", ""},
    kBreak,
    {"Curve", "curves/title", "editor_curve", "g4a"},
    {"Level", "levels/title", "editor_level", "g4b"},
    {"ColorBalance", "filter/colorbalance", "editor_colorbalance", ""},
    {"ChannelMixer", "filter/channelmixer", "editor_channelmixer", ""},
    {"SelectiveColor", "filter/selectivecolor", "editor_selectivecolor", ""},
    {"HueSaturatioin", "color/huesaturation", "editor_hs", ""},
    {"RemoveColorCast", "filter/removecolorcast", "editor_rcc", ""},
    {"Colorize", "filter/colorize", "editor_colorize", ""},
    {"GradientFill", "filter/gradientfill", "editor_fill_gradient", ""},
    {"GradientMap", "filter/gradientmap", "editor_gradient_map", ""},
    {"BWAdjust", "filter/bw", "editor_bwadjust", ""},
    {"ChromaticAberration", "filter/chromaticaberration", "editor_ca", ""},
    {"Opacity", "opacity", "editor_opacity", ""},
    {"EnhanceScans", "filter/enhancescans", "editor_enhance", ""},
};

// The blocks of 12, 8 and 7 tools take 6, 4 and 4 rows; the last row holds one button.
constexpr Tool kEffect[] = {
    {"Threshold", "threshold", "editor_threshold", "g5a"},
    {"Jitter", "filter/jitter", "editor_jitter", "g5b"},
    {"Edge", "filter/edge", "editor_edge", ""},
    {"Embossing", "filter/embossing", "editor_embossing", ""},
    {"WatercolorPencil", "filter/watercolorpencil", "editor_watercolorpencil", ""},
    {"ColorPencil", "filter/colorpencil", "editor_colorpencil", ""},
    {"Posterization", "filter/posterize", "editor_posterize", ""},
    {"Cellophane", "filter/cellophane", "editor_cellophane", ""},
    {"Newsprint", "filter/newsprint", "editor_newsprint", ""},
    {"Dither", "filter/dither", "editor_dithering", ""},
    {"Stipple", "filter/stipple", "editor_stipple", ""},
    {"Strokes", "filter/brushstrokes", "editor_strokes", ""},
    kBreak,
    {"Mosaic", "brush/mosaic", "editor_mosaic", "g6a"},
    {"Kaleidoscope", "filter/kaleidoscope", "editor_kaleidoscope", "g6b"},
    {"Triangles", "filter/triangles", "editor_triangles", ""},
    {"Crystallize", "filter/crystallize", "editor_crystallize", ""},
    {"FrostedGlass", "filter/frostedglass", "editor_frostedglass", ""},
    {"StainedGlass", "filter/stainedglass", "editor_stainedglass", ""},
    {"GlassTile", "filter/glasstile", "editor_glasstile", ""},
    {"Illusion", "filter/illusion", "editor_illusion", ""},
    kBreak,
    {"MotionBlur", "filter/motionblur", "editor_motionblur", "g7a"},
    {"ZoomBlur", "filter/zoomblur", "editor_zoomblur", "g7b"},
    {"RadialBlur", "filter/radialblur", "editor_radialblur", ""},
    {"Swirl", "filter/swirl", "editor_swirl", ""},
    {"Wave", "filter/wave", "editor_wave", ""},
    {"Swim", "filter/underwater", "editor_swim", ""},
    {"Lightbeam", "filter/spotlight", "editor_spotlight", ""},
};

// Fourteen tools fill seven rows, and the two after the break share the eighth.
constexpr Tool kTransformations[] = {
    {"TinyPlanet", "filter/tinyplanet", "editor_tinyplanet", "g8a"},
    {"TypeMask", "filter/typemask", "editor_textmask", "g8b"},
    {"Stretch", "filter/stretch", "editor_stretch", ""},
    {"Cut", "filter/scissor", "editor_scissor", ""},
    {"Fisheye", "filter/fisheye", "editor_fisheye", ""},
    {"Reflection", "filter/reflection", "editor_reflection", ""},
    {"Perspective", "filter/perspective", "editor_perspective", ""},
    {"Margin", "filter/margin", "editor_margin", ""},
    {"Offset", "filter/offset", "editor_offset", ""},
    {"BorderLine", "filter/borderline", "editor_borderline", ""},
    {"Lensfun", "filter/lensprofilecorrection", "editor_lpc", ""},
    {"LensCorrection", "filter/lenscorrection", "editor_lc", ""},
    {"Transform", "filter/transform", "editor_transform", ""},
    {"Warp", "filter/warp", "editor_warp", ""},
    kBreak,
    {"3DObject", "filter/3dobject", "editor_3dobject", "g1a"},
    {"3DPlane", "filter/3dplane", "editor_3dplane", "g1b"},
};

} // namespace

// Sections are added from top to bottom, and mSections keeps that order, which toolIds() passes
// on.
EditorSideFrame::EditorSideFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("editorSideFrame"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new CoScrollArea(Qt::Vertical, this);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);

    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("content"));
    // An explicit minimum replaces the one the layout would ask for, so the content can become
    // narrower than its buttons' preferred width.
    content->setMinimumWidth(1);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Has no branch for a row break, so it takes only tables without one.
    auto simpleButtons = [this](const Tool *tools, int count) {
        QList<CoIconButton *> buttons;
        for (int i = 0; i < count; ++i) {
            const Tool &t = tools[i];
            QString tip = tr(t.titleKey);
            const QString id = QString::fromLatin1(t.id);
            if (id == QLatin1String("RotateLeft"))
                tip += Shortcut::tooltip(QKeySequence(Qt::CTRL + Qt::Key_BracketLeft));
            else if (id == QLatin1String("RotateRight"))
                tip += Shortcut::tooltip(QKeySequence(Qt::CTRL + Qt::Key_BracketRight));
            buttons << createSimpleButton(id, QString::fromLatin1(t.icon), tip);
        }
        return buttons;
    };
    // A row break becomes a null entry in the list. The nulls are kept in the section so that the
    // grid can be laid out again with the same breaks.
    auto largeButtons = [this](const Tool *tools, int count) {
        QList<CoIconButton *> buttons;
        for (int i = 0; i < count; ++i) {
            const Tool &t = tools[i];
            buttons << (t.id ? createButton(QString::fromLatin1(t.id), QString::fromLatin1(t.icon), tr(t.titleKey),
                                            QString::fromLatin1(t.colorStyle))
                             : nullptr);
        }
        return buttons;
    };
    // A grouped frame already sits inside its group, so only the group enters the panel's layout;
    // an ungrouped frame enters it directly.
    auto addSection = [this, layout](QFrame *frame, const QList<CoIconButton *> &buttons, bool grid, QFrame *group,
                                     bool separator) {
        Section section;
        section.frame = frame;
        section.group = group;
        section.buttons = buttons;
        section.grid = grid;
        layout->addWidget(group ? group : frame);
        if (separator) {
            section.separator = createSeparator();
            layout->addWidget(section.separator);
        }
        mSections << section;
    };

    const QList<CoIconButton *> rotate = simpleButtons(kRotateLine, int(std::size(kRotateLine)));
    addSection(createLineContentFrame(rotate), rotate, false, nullptr, true);

    const QList<CoIconButton *> head = largeButtons(kHeadGrid, int(std::size(kHeadGrid)));
    addSection(createGridContentFrame(head), head, true, nullptr, true);

    mQuickMenuButton = new CoIconButton(QStringLiteral("editor_quickmenu"));
    // setToolFilter() finds the button by this object name to decide whether the quick line stays,
    // so the two strings must match.
    mQuickMenuButton->setObjectName(QStringLiteral("quickMenuButton"));
    mQuickMenuButton->setToolTip(tr("editor/quickmenu"));
    mQuickMenuButton->setStyleSheet(QStringLiteral("qproperty-iconPosition: iconTop;"));
    connect(mQuickMenuButton, &CoIconButton::clicked, this, &EditorSideFrame::onQuickMenuButtonClicked);
    const QList<CoIconButton *> quick = simpleButtons(kQuickLine, int(std::size(kQuickLine)));
    // The menu button is in the frame but not in the section's button list. Filters therefore
    // leave it alone, and toolIds() and toolButton() do not know it.
    QFrame *quickFrame = createLineContentFrame(QList<CoIconButton *>{mQuickMenuButton} + quick);
    addSection(quickFrame, quick, false, nullptr, false);

    struct Group
    {
        const char *key;
        const Tool *tools;
        int count;
    };
    const Group groups[] = {
        {"editor/adjustment", kAdjustment, int(std::size(kAdjustment))},
        {"editor/effect", kEffect, int(std::size(kEffect))},
        {"editor/transformations", kTransformations,
         int(std::size(kTransformations))},
    };
    for (const Group &g : groups) {
        const QList<CoIconButton *> buttons = largeButtons(g.tools, g.count);
        QFrame *grid = createGridContentFrame(buttons);
        addSection(grid, buttons, true, new EditorSideFrame_GroupFrame(tr(g.key), grid), false);
    }
    // The stretch takes the spare height, which keeps the sections together at the top while the
    // groups are collapsed.
    layout->addStretch(1);
    scroll->setWidget(content);
}

EditorSideFrame::~EditorSideFrame() = default;

// The filter runs at once and is not kept, so a later change in what the mode can run shows only
// after another call. A null mode leaves the buttons as the last filter set them, and the quick
// menu button then does nothing.
void EditorSideFrame::setBasicMode(EditorBasicMode *mode)
{
    mBasicMode = mode;
    if (mode)
        setToolFilter([mode](const QString &id) { return mode->canRun(id); });
}

// Shows the tools the filter accepts, or all of them for an empty filter. A section with nothing
// left is hidden together with its separator. For a group the outer frame is hidden, not its
// content, so an expanded group is still expanded when it comes back.
void EditorSideFrame::setToolFilter(const std::function<bool(const QString &)> &filter)
{
    for (Section &section : mSections) {
        bool any = false;
        for (CoIconButton *button : qAsConst(section.buttons)) {
            if (!button)
                continue;
            const bool shown = !filter || filter(button->property("_id").toString());
            button->setVisible(shown);
            any = any || shown;
        }
        if (section.grid) {
            // The cast holds because sections marked as grid get their frame from
            // createGridContentFrame(), which installs a QGridLayout.
            auto *grid = static_cast<QGridLayout *>(section.frame->layout());
            // Hidden widgets would leave holes in their old cells, so the buttons are taken out of
            // the layout and placed afresh. They stay children of the frame throughout.
            for (CoIconButton *button : qAsConst(section.buttons))
                if (button)
                    grid->removeWidget(button);
            QList<CoIconButton *> shown;
            // isHidden() tells whether the button itself was hidden. isVisible() would be false
            // for each button in a collapsed group and would empty its grid. Null entries pass
            // through so that the breaks survive.
            for (CoIconButton *button : qAsConst(section.buttons))
                if (!button || !button->isHidden())
                    shown << button;
            // With Crop filtered out of the head grid, Miniature moves up from (1,0) to (0,1)
            // beside Resize, and MagicColor takes (1,0).
            placeGrid(grid, shown);
        }
        // The quick line keeps its menu button.
        const bool keep = any || section.frame->findChild<CoIconButton *>(QStringLiteral("quickMenuButton"));
        (section.group ? section.group : section.frame)->setVisible(keep);
        if (section.separator)
            section.separator->setVisible(keep);
    }
}

// Compares ids exactly and gives null when no button has the id. A button hidden by the filter is
// still found.
CoIconButton *EditorSideFrame::toolButton(const QString &id) const
{
    for (const Section &section : mSections)
        for (CoIconButton *button : section.buttons)
            if (button && button->property("_id").toString() == id)
                return button;
    return nullptr;
}

// Lists the tools section by section in table order, whether or not the filter shows them.
QStringList EditorSideFrame::toolIds() const
{
    QStringList ids;
    for (const Section &section : mSections)
        for (CoIconButton *button : section.buttons)
            if (button)
                ids << button->property("_id").toString();
    return ids;
}

// An icon-only button whose title appears as its tooltip. It is made without a parent; the layout
// it is added to later gives it one.
CoIconButton *EditorSideFrame::createSimpleButton(const QString &id, const QString &iconName, const QString &toolTip)
{
    auto *button = new CoIconButton(iconName);
    button->setToolTip(toolTip);
    button->setStyleSheet(QStringLiteral("qproperty-iconPosition: iconTop;"));
    // The filter, the lookup and the click slot all read the id back from this property, so each
    // tool button must carry it.
    button->setProperty("_id", id);
    button->setProperty("_actionName", toolTip);
    connect(button, &CoIconButton::clicked, this, &EditorSideFrame::onButtonClicked);
    return button;
}

// Same contract as createSimpleButton(), but the title is shown as the button's text instead of a
// tooltip.
CoIconButton *EditorSideFrame::createButton(const QString &id, const QString &iconName, const QString &title,
                                           const QString &colorStyle)
{
    auto *button = new CoIconButton(iconName);
    button->setText(title);
    button->setProperty("_id", id);
    button->setProperty("_actionName", title);
    if (!colorStyle.isEmpty())
        button->setProperty("_colorStyle", colorStyle);
    connect(button, &CoIconButton::clicked, this, &EditorSideFrame::onButtonClicked);
    return button;
}

// Expects real buttons only: unlike placeGrid(), it does not skip null entries.
QFrame *EditorSideFrame::createLineContentFrame(const QList<CoIconButton *> &buttons)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("groupContent"));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (CoIconButton *button : buttons)
        layout->addWidget(button, 0);
    return frame;
}

// The same grid object is later refilled by setToolFilter(), so the first layout and each new one
// follow the same rule in placeGrid().
QFrame *EditorSideFrame::createGridContentFrame(const QList<CoIconButton *> &buttons)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("groupContent"));
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    placeGrid(grid, buttons);
    return frame;
}

// Fills two columns row by row. Buttons A, B, C, a break and D go to (0,0), (0,1), (1,0) and
// (2,0): the break leaves (1,1) empty. The grid must not hold these buttons already.
void EditorSideFrame::placeGrid(QGridLayout *grid, const QList<CoIconButton *> &buttons)
{
    int row = 0;
    int column = 0;
    for (CoIconButton *button : buttons) {
        if (button) {
            grid->addWidget(button, row, column);
            if (column == 0) {
                column = 1;
            } else {
                column = 0;
                ++row;
            }
        } else if (column == 1) {
            // A break closes a half-filled row only. At column 0 a new row has already begun, so
            // breaks at the start, at the end or after a full row add no empty row.
            column = 0;
            ++row;
        }
    }
}

// The line sits in a frame with the same object name as the content frames, so style rules for
// that name reach it as well.
QFrame *EditorSideFrame::createSeparator()
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("groupContent"));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *line = new QFrame(frame);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    return frame;
}

void EditorSideFrame::onButtonClicked()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot finds
    // no button and emits nothing.
    auto *button = qobject_cast<QAbstractButton *>(sender());
    if (!button)
        return;
    Q_EMIT menuSelected(button->property("_id").toString(), button->property("_actionName").toString());
}

void EditorSideFrame::onQuickMenuButtonClicked()
{
    CoFix::fixHover(mQuickMenuButton);
    if (!mBasicMode)
        return;
    // A new popup is made for each click and deletes itself on closing. Its choice is passed on as
    // quickMenuSelected, separate from menuSelected.
    auto *popup = new EditorQuickMenuPopup(window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &EditorQuickMenuPopup::selected, this, &EditorSideFrame::quickMenuSelected);
    popup->show(mBasicMode->quickMenuList(), mBasicMode->graphicsView());
}

// The content frame becomes a child of this frame when it is added to the layout, so the group
// owns it from then on.
EditorSideFrame_GroupFrame::EditorSideFrame_GroupFrame(const QString &title, QFrame *content, QWidget *parent)
    : QFrame(parent)
    , mContent(content)
{
    setObjectName(QStringLiteral("groupFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mTitleFrame = new QFrame(this);
    mTitleFrame->setObjectName(QStringLiteral("title"));
    auto *titleLayout = new QHBoxLayout(mTitleFrame);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    mTitleButton = new CoIconButton(QStringLiteral("editor_plus"), mTitleFrame);
    mTitleButton->setIconModeExtra(CoIconButton::extraSelectedUsesNormalColor);
    mTitleButton->setObjectName(QStringLiteral("titleButton"));
    mTitleButton->setCheckable(true);
    mTitleButton->setText(title);
    // With the width hint ignored, a long translated title does not widen the panel.
    mTitleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLayout->addWidget(mTitleButton, 1, Qt::AlignVCenter);
    connect(mTitleButton, &CoIconButton::clicked, this, &EditorSideFrame_GroupFrame::onButtonClicked);

    layout->addWidget(mTitleFrame);
    layout->addWidget(content);
    // Starts collapsed, in step with the title button, which starts unchecked.
    content->hide();
}

// Follows user clicks only: the slot is connected to clicked, so checking the button with
// setChecked() would not open the group.
void EditorSideFrame_GroupFrame::onButtonClicked()
{
    if (sender() != mTitleButton)
        return;
    // Qt toggles a checkable button before it emits clicked, so this is already the new state.
    const bool checked = mTitleButton->isChecked();
    mContent->setVisible(checked);
    mTitleFrame->setProperty("_expanded", checked);
    // Qt does not re-evaluate style sheet rules when a dynamic property changes. Removing and
    // reapplying the style makes rules that depend on _expanded take effect.
    mTitleFrame->style()->unpolish(mTitleFrame);
    mTitleFrame->style()->polish(mTitleFrame);
}
