/*
 * Builds the editor's scrollable tool panel from constant tables and turns a click on a tool into
 * menuSelected() with the tool's id and name. The constructor makes the buttons, lays them out as
 * icon lines or two-column grids and records each block in mSections. setToolFilter() later walks
 * that list to hide tools, close the gaps and drop blocks left empty. The last three grids sit in
 * group frames that fold open by their title. The quick menu opens only once setBasicMode() has
 * supplied a mode.
 */
#include "EditorSideFrame.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "EditorBasicMode.h"
#include "EditorQuickMenuPopup.h"
#include "GraphicsView.h"
#include "Shortcut.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// One table row, from which the constructor makes one button. The rows hold plain literals so that
// the tables can be constexpr; strings and translations are made from them when a panel is built.
struct Tool
{
    // Identifies the tool: kept as the button's "_id", given to the filter and sent with
    // menuSelected(), so a changed spelling reaches both. Null marks a row break, which only the
    // grid tables may contain.
    const char *id;
    // A key, not the text to show: QT_TRANSLATE_NOOP only marks it for extraction, and the
    // constructor translates it with tr(). The context in the tables must stay the class name,
    // under which tr() looks the key up.
    const char *titleKey;
    const char *icon;
    // An empty string sets no "_colorStyle" property. The icon lines do not use this field.
    const char *colorStyle;
};

// A row break of a grid.
constexpr Tool kBreak{nullptr, nullptr, nullptr, nullptr};

// Shown as a line of icons, so the title appears only as a tooltip. The constructor compares the
// ids RotateLeft and RotateRight by name to add their shortcuts to the tip.
constexpr Tool kRotateLine[] = {
    {"RotateLeft", QT_TRANSLATE_NOOP("EditorSideFrame", "rotate/left"), "common_rotate270", ""},
    {"RotateRight", QT_TRANSLATE_NOOP("EditorSideFrame", "rotate/right"), "common_rotate90", ""},
    {"Rotate", QT_TRANSLATE_NOOP("EditorSideFrame", "rotate/title"), "editor_rotate", ""},
    {"Straighten", QT_TRANSLATE_NOOP("EditorSideFrame", "rotate/straighten"), "editor_straighten", ""},
    {"FlipH", QT_TRANSLATE_NOOP("EditorSideFrame", "rotate/fliphorizontal"), "common_fliph", ""},
    {"FlipV", QT_TRANSLATE_NOOP("EditorSideFrame", "rotate/flipvertical"), "common_flipv", ""},
};

// Fills two columns in table order: Resize and Crop share row 0, Miniature and MagicColor row 1,
// Bloom and Hdr row 2. An entry inserted here moves each later one to the other column.
constexpr Tool kHeadGrid[] = {
    {"Resize", QT_TRANSLATE_NOOP("EditorSideFrame", "resize/title"), "editor_resize", ""},
    {"Crop", QT_TRANSLATE_NOOP("EditorSideFrame", "crop/title"), "editor_crop", ""},
    {"Miniature", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/miniature"), "editor_miniature", "g1a"},
    {"MagicColor", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/magiccolor"), "editor_magic_color", "g1b"},
    {"Bloom", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/bloom"), "editor_bloom", ""},
    {"Hdr", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/hdr"), "editor_hdr", ""},
};

// These follow the quick menu button in one line. That button has no entry here, so toolIds() does
// not list it.
constexpr Tool kQuickLine[] = {
    {"GrayScale", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/grayscale"), "editor_grayscale", ""},
    {"Sepia", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/sepia"), "editor_sepia", ""},
    {"Bandicoot", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/bandicoot"), "editor_bandicoot", ""},
    {"BlackAndWhite", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/bw"), "editor_bw", ""},
    {"Negative", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/negative"), "editor_negative", ""},
};

// Tools are told apart by id, not title: BWAdjust has the same title key as BlackAndWhite in the
// quick line. The 20 entries before the break fill rows 0 to 9, so the break changes nothing while
// all are shown. With one of them hidden, the 19th stands alone in row 9, and the break makes
// Curve start row 10 instead of moving up beside it.
constexpr Tool kAdjustment[] = {
    {"AutoLevel", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/autolevel"), "editor_autolevel", "g2a"},
    {"AutoContrast", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/autocontrast"), "editor_autocontrast", "g2b"},
    {"Sharpen", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/sharpen"), "editor_sharpen", ""},
    {"Blur", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/blur"), "editor_blur", ""},
    {"Noise", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/addnoise"), "editor_addnoise", ""},
    {"FilmGrain", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/filmgrain"), "editor_grain", ""},
    {"Denoise", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/denoise"), "editor_denoise", ""},
    {"Despeckle", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/despeckle"), "editor_despeckle", ""},
    {"SmartBlur", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/smartblur"), "editor_smartblur", ""},
    {"Bokeh", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/bokehblur"), "editor_bokeh", ""},
    {"Dehaze", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/dehaze"), "editor_dehaze", "g3a"},
    {"HighlightShadow", QT_TRANSLATE_NOOP("EditorSideFrame", "highlights/highlightsshadows"), "editor_highlightshadow", "g3b"},
    {"ColorEmphasis", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/coloremphasis"), "editor_coloremphasis", ""},
    {"HueReplacement", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/colorreplacement"), "editor_colorreplacement", ""},
    {"WhiteBalance", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/whitebalance"), "editor_wb", ""},
    {"Vignette", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/vignette"), "editor_vignette", ""},
    {"Fill", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/colorfill"), "editor_fill", ""},
    {"PatternFill", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/patternfill"), "editor_fill_pattern", ""},
    {"Dilate", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/dilate"), "editor_dilate", ""},
    {"Erode", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/erode"), "editor_erode", ""},
    kBreak,
    {"Curve", QT_TRANSLATE_NOOP("EditorSideFrame", "curves/title"), "editor_curve", "g4a"},
    {"Level", QT_TRANSLATE_NOOP("EditorSideFrame", "levels/title"), "editor_level", "g4b"},
    {"ColorBalance", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/colorbalance"), "editor_colorbalance", ""},
    {"ChannelMixer", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/channelmixer"), "editor_channelmixer", ""},
    {"SelectiveColor", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/selectivecolor"), "editor_selectivecolor", ""},
    {"HueSaturatioin", QT_TRANSLATE_NOOP("EditorSideFrame", "color/huesaturation"), "editor_hs", ""},
    {"RemoveColorCast", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/removecolorcast"), "editor_rcc", ""},
    {"Colorize", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/colorize"), "editor_colorize", ""},
    {"GradientFill", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/gradientfill"), "editor_fill_gradient", ""},
    {"GradientMap", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/gradientmap"), "editor_gradient_map", ""},
    {"BWAdjust", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/bw"), "editor_bwadjust", ""},
    {"ChromaticAberration", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/chromaticaberration"), "editor_ca", ""},
    {"Opacity", QT_TRANSLATE_NOOP("EditorSideFrame", "opacity"), "editor_opacity", ""},
    {"EnhanceScans", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/enhancescans"), "editor_enhance", ""},
};

// The breaks split the grid into runs of 12, 8 and 7 tools. Unfiltered, these start at rows 0, 6
// and 10, and the odd last run leaves Lightbeam alone in row 13.
constexpr Tool kEffect[] = {
    {"Threshold", QT_TRANSLATE_NOOP("EditorSideFrame", "threshold"), "editor_threshold", "g5a"},
    {"Jitter", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/jitter"), "editor_jitter", "g5b"},
    {"Edge", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/edge"), "editor_edge", ""},
    {"Embossing", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/embossing"), "editor_embossing", ""},
    {"WatercolorPencil", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/watercolorpencil"), "editor_watercolorpencil", ""},
    {"ColorPencil", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/colorpencil"), "editor_colorpencil", ""},
    {"Posterization", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/posterize"), "editor_posterize", ""},
    {"Cellophane", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/cellophane"), "editor_cellophane", ""},
    {"Newsprint", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/newsprint"), "editor_newsprint", ""},
    {"Dither", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/dither"), "editor_dithering", ""},
    {"Stipple", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/stipple"), "editor_stipple", ""},
    {"Strokes", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/brushstrokes"), "editor_strokes", ""},
    kBreak,
    {"Mosaic", QT_TRANSLATE_NOOP("EditorSideFrame", "brush/mosaic"), "editor_mosaic", "g6a"},
    {"Kaleidoscope", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/kaleidoscope"), "editor_kaleidoscope", "g6b"},
    {"Triangles", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/triangles"), "editor_triangles", ""},
    {"Crystallize", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/crystallize"), "editor_crystallize", ""},
    {"FrostedGlass", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/frostedglass"), "editor_frostedglass", ""},
    {"StainedGlass", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/stainedglass"), "editor_stainedglass", ""},
    {"GlassTile", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/glasstile"), "editor_glasstile", ""},
    {"Illusion", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/illusion"), "editor_illusion", ""},
    kBreak,
    {"MotionBlur", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/motionblur"), "editor_motionblur", "g7a"},
    {"ZoomBlur", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/zoomblur"), "editor_zoomblur", "g7b"},
    {"RadialBlur", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/radialblur"), "editor_radialblur", ""},
    {"Swirl", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/swirl"), "editor_swirl", ""},
    {"Wave", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/wave"), "editor_wave", ""},
    {"Swim", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/underwater"), "editor_swim", ""},
    {"Lightbeam", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/spotlight"), "editor_spotlight", ""},
};

// The 14 tools before the break take rows 0 to 6, and 3DObject and 3DPlane share row 7. They reuse
// the colour styles g1a and g1b of the head grid.
constexpr Tool kTransformations[] = {
    {"TinyPlanet", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/tinyplanet"), "editor_tinyplanet", "g8a"},
    {"TypeMask", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/typemask"), "editor_textmask", "g8b"},
    {"Stretch", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/stretch"), "editor_stretch", ""},
    {"Cut", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/scissor"), "editor_scissor", ""},
    {"Fisheye", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/fisheye"), "editor_fisheye", ""},
    {"Reflection", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/reflection"), "editor_reflection", ""},
    {"Perspective", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/perspective"), "editor_perspective", ""},
    {"Margin", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/margin"), "editor_margin", ""},
    {"Offset", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/offset"), "editor_offset", ""},
    {"BorderLine", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/borderline"), "editor_borderline", ""},
    {"Lensfun", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/lensprofilecorrection"), "editor_lpc", ""},
    {"LensCorrection", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/lenscorrection"), "editor_lc", ""},
    {"Transform", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/transform"), "editor_transform", ""},
    {"Warp", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/warp"), "editor_warp", ""},
    kBreak,
    {"3DObject", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/3dobject"), "editor_3dobject", "g1a"},
    {"3DPlane", QT_TRANSLATE_NOOP("EditorSideFrame", "filter/3dplane"), "editor_3dplane", "g1b"},
};

} // namespace

// Blocks are added from top to bottom and recorded in the same order, so toolIds() lists the tools
// as they stand in the panel. Buttons and frames are mostly made without a parent; the layout that
// takes them in gives them one, and the scroll area takes over content.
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
    // An explicit minimum replaces the one the layout would ask for, so the content may become
    // narrower than its buttons would like; eventFilter() then wraps their text.
    content->setMinimumWidth(1);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // For the icon lines. Each entry needs an id, as breaks are not handled here. The tip names a
    // shortcut for the two rotations, but nothing here binds the key.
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
    // A break becomes a null pointer instead of being left out, because setToolFilter() needs its
    // position each time it lays out the grid again.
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
    // With a group, frame already sits inside it, so only the group goes into the panel's layout.
    // grid may be true only for a frame from createGridContentFrame(), since setToolFilter() casts
    // the frame's layout on the strength of it. The section is copied into the list last, when its
    // separator is set.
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
    mQuickMenuButton->setObjectName(QStringLiteral("quickMenuButton"));
    mQuickMenuButton->setToolTip(tr("editor/quickmenu"));
    mQuickMenuButton->setStyleSheet(QStringLiteral("qproperty-iconPosition: iconTop;"));
    connect(mQuickMenuButton, &CoIconButton::clicked, this, &EditorSideFrame::onQuickMenuButtonClicked);
    const QList<CoIconButton *> quick = simpleButtons(kQuickLine, int(std::size(kQuickLine)));
    // Only quick goes into the section's list, so the filter cannot hide the menu button.
    // setToolFilter() finds that button by its object name and keeps the line visible for it.
    QFrame *quickFrame = createLineContentFrame(QList<CoIconButton *>{mQuickMenuButton} + quick);
    addSection(quickFrame, quick, false, nullptr, false);

    struct Group
    {
        const char *key;
        const Tool *tools;
        int count;
    };
    const Group groups[] = {
        {QT_TRANSLATE_NOOP("EditorSideFrame", "editor/adjustment"), kAdjustment, int(std::size(kAdjustment))},
        {QT_TRANSLATE_NOOP("EditorSideFrame", "editor/effect"), kEffect, int(std::size(kEffect))},
        {QT_TRANSLATE_NOOP("EditorSideFrame", "editor/transformations"), kTransformations,
         int(std::size(kTransformations))},
    };
    for (const Group &g : groups) {
        const QList<CoIconButton *> buttons = largeButtons(g.tools, g.count);
        QFrame *grid = createGridContentFrame(buttons);
        addSection(grid, buttons, true, new EditorSideFrame_GroupFrame(tr(g.key), grid), false);
    }
    // Takes up the spare height, so that the blocks stay together at the top while the groups are
    // folded.
    layout->addStretch(1);
    scroll->setWidget(content);
}

EditorSideFrame::~EditorSideFrame() = default;

// The filter is applied within this call, so a mode whose answers change needs another call. Null
// leaves the tools as they were last filtered and makes the quick menu button do nothing.
void EditorSideFrame::setBasicMode(EditorBasicMode *mode)
{
    mBasicMode = mode;
    if (mode)
        setToolFilter([mode](const QString &id) { return mode->canRun(id); });
}

// Shows the tools whose id the filter accepts; an empty function accepts all. Each button is
// decided anew, so a wider filter brings hidden tools back. A folded group stays folded, because
// only the group frame is switched here and not the content inside it.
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
            // All buttons are taken out before the rest is placed again, as a hidden one would
            // otherwise leave its cell blank. Without Crop, the head grid becomes Resize and
            // Miniature, MagicColor and Bloom, then Hdr alone. The icon lines need none of this,
            // since a box layout skips hidden widgets.
            auto *grid = static_cast<QGridLayout *>(section.frame->layout());
            for (CoIconButton *button : qAsConst(section.buttons))
                if (button)
                    grid->removeWidget(button);
            // isHidden() tells what setVisible() above asked for. isVisible() would also be false
            // while the panel is not on screen or the group is folded, and the grid would come out
            // empty. Nulls are carried along as breaks.
            QList<CoIconButton *> shown;
            for (CoIconButton *button : qAsConst(section.buttons))
                if (!button || !button->isHidden())
                    shown << button;
            placeGrid(grid, shown);
        }
        // The quick line keeps its menu button.
        const bool keep = any || section.frame->findChild<CoIconButton *>(QStringLiteral("quickMenuButton"));
        (section.group ? section.group : section.frame)->setVisible(keep);
        // Hidden together with its block, or it would end up next to the separator of the block
        // above. The quick line and the groups have none.
        if (section.separator)
            section.separator->setVisible(keep);
    }
}

// Returns null for an unknown id. A tool hidden by the filter is still found, as it stays in its
// section's list.
CoIconButton *EditorSideFrame::toolButton(const QString &id) const
{
    for (const Section &section : mSections)
        for (CoIconButton *button : section.buttons)
            if (button && button->property("_id").toString() == id)
                return button;
    return nullptr;
}

// Includes tools that the filter has hidden and skips the nulls that stand for breaks.
QStringList EditorSideFrame::toolIds() const
{
    QStringList ids;
    for (const Section &section : mSections)
        for (CoIconButton *button : section.buttons)
            if (button)
                ids << button->property("_id").toString();
    return ids;
}

// toolTip serves twice, as the tip and as the name sent with menuSelected(). The button has no
// parent yet, so the caller must place it in a layout.
CoIconButton *EditorSideFrame::createSimpleButton(const QString &id, const QString &iconName, const QString &toolTip)
{
    auto *button = new CoIconButton(iconName);
    button->setToolTip(toolTip);
    button->setStyleSheet(QStringLiteral("qproperty-iconPosition: iconTop;"));
    button->setProperty("_id", id);
    button->setProperty("_actionName", toolTip);
    connect(button, &CoIconButton::clicked, this, &EditorSideFrame::onButtonClicked);
    return button;
}

// Unlike the icon buttons, these show their title, and eventFilter() fits it to the width. The
// filter is installed here and nowhere else, which the cast in eventFilter() depends on.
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
    button->installEventFilter(this);
    return button;
}

// Gives a text button one line where its text fits and two where it does not, judged again at each
// resize. The event is passed on afterwards, so the button still handles it itself.
bool EditorSideFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        auto *button = static_cast<CoIconButton *>(watched);
        // The hint holds the text on as many lines as allowed: one line needs the
        // rest of the hint plus the whole text.
        const QFontMetrics metrics = button->fontMetrics();
        // For example, a text 100 wide on two lines is taken as 100 / 2 + 6 = 56 when an average
        // character is 6 wide. With a hint of 96, one line needs 96 - 56 + 100 = 140, so a button
        // 120 wide keeps two lines and one 150 wide goes to one. When the button already has one
        // line, the hint itself is the answer.
        const int advance = metrics.horizontalAdvance(button->text());
        const int lines = button->textMaxLines();
        const int textWidth = lines > 1 ? advance / lines + metrics.averageCharWidth() : advance;
        const int oneLine = button->sizeHint().width() - textWidth + advance;
        const int wanted = oneLine > button->width() ? 2 : 1;
        // A new line count may change the hint and bring another resize, so an unchanged one is
        // not set again.
        if (wanted != lines)
            button->setTextMaxLines(wanted);
    }
    return QFrame::eventFilter(watched, event);
}

// The layout makes the buttons children of the frame. The list must hold no nulls, as a line has
// no breaks.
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

// The first layout goes through placeGrid() as well, so a filter that accepts everything gives
// back the grid as it was built.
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

// Fills two cells to a row. A null ends a half-filled row and does nothing at the start of one, so
// a break whose preceding tools were all filtered out leaves no blank row. Four buttons with a
// null after the third land at (0,0), (0,1), (1,0) and (2,0). Buttons placed before must have been
// removed from the grid by the caller.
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
            column = 0;
            ++row;
        }
    }
}

// The line sits in a frame that has the same object name as the tool blocks, so a style rule for
// that name covers both. setToolFilter() hides this frame, and the line with it.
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

// One slot serves all tools: id and name come from the properties set when the button was made, so
// a new table row needs no code here. A sender that is not a button is ignored.
void EditorSideFrame::onButtonClicked()
{
    auto *button = qobject_cast<QAbstractButton *>(sender());
    if (!button)
        return;
    Q_EMIT menuSelected(button->property("_id").toString(), button->property("_actionName").toString());
}

void EditorSideFrame::onQuickMenuButtonClicked()
{
    CoFix::fixHover(mQuickMenuButton);
    // Without a mode there is neither a list nor a view to give the popup.
    if (!mBasicMode)
        return;
    // The popup deletes itself when it is closed, so no pointer is kept; each click makes a new
    // one from the list the mode gives at that moment. Its choice is passed straight on as
    // quickMenuSelected().
    auto *popup = new EditorQuickMenuPopup(window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &EditorQuickMenuPopup::selected, this, &EditorSideFrame::quickMenuSelected);
    popup->show(mBasicMode->quickMenuList(), mBasicMode->graphicsView());
}

// A titled block that folds. The layout makes content a child of this frame, and it starts hidden
// to match the unchecked title button; the two must agree, since onButtonClicked() sets one from
// the other.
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
    // With its own width hint ignored, the button takes the width the title row has, however long
    // the translated title is.
    mTitleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLayout->addWidget(mTitleButton, 1, Qt::AlignVCenter);
    connect(mTitleButton, &CoIconButton::clicked, this, &EditorSideFrame_GroupFrame::onButtonClicked);

    layout->addWidget(mTitleFrame);
    layout->addWidget(content);
    content->hide();
}

// The button is checkable, so its state has already turned when clicked() arrives. setChecked()
// called from code emits no clicked() and would leave the content as it is.
void EditorSideFrame_GroupFrame::onButtonClicked()
{
    if (sender() != mTitleButton)
        return;
    const bool checked = mTitleButton->isChecked();
    mContent->setVisible(checked);
    mTitleFrame->setProperty("_expanded", checked);
    // Style sheet rules that depend on "_expanded" are not evaluated again when the property
    // changes, so the style is taken off and put on again, after the property is set.
    mTitleFrame->style()->unpolish(mTitleFrame);
    mTitleFrame->style()->polish(mTitleFrame);
    // Sent last, when the content and the title already show the new state.
    Q_EMIT toggled(checked);
}
