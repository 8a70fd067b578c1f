/*
 * Runs the basic tools of the editor: a tool id, a quick menu preset or an accepted panel becomes
 * an ActionProperty, doAction finds the worker for its action, and the processor delivers the
 * result to onProcessFinished. A fresh result is entered in the history and then shown, with
 * quarter turns and flips animated; a replay asked for by the history is answered through
 * historyActionFinished and not recorded again. Decoration steps bypass the workers and act on the
 * image item's state. The side catalogue, the property widgets and the panels share the space, so
 * handlers close one before opening another and take button states from what is visible
 * afterwards.
 */
#include "EditorBasicMode.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorImageItem.h"
#include "EditorPanel.h"
#include "EditorPanelRegistry.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyWidget.h"
#include "EditorSideFrame.h"
#include "EditorStripCommandRunner.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "Filter3dEngine.h"
#include "FilterBlurWorker.h"
#include "FilterBloomWorker.h"
#include "FilterColorWorker.h"
#include "FilterFlipWorker.h"
#include "FilterProcessor.h"
#include "FilterResizeWorker.h"
#include "FilterRotateWorker.h"
#include "FilterSharpenWorker.h"
#include "FilterStraightenWorker.h"
#include "FilterVignetteWorker.h"
#include "FilterWorkerRegistry.h"
#include "FilterWorkerSet.h"
#include "GraphicsView.h"
#include "Shortcut.h"
#include "StripCommandRunner.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTransform>
#include <QShortcut>

namespace {

// One spelling serves as menu id, action name and key of the worker set and registries, so a
// change has to be made for all of them. Light is an id only: its actions run as Film.
const QString kRotate = QStringLiteral("Rotate");
const QString kFlip = QStringLiteral("Flip");
const QString kColor = QStringLiteral("Color");
const QString kDecoration = QStringLiteral("Decoration");
const QString kFilm = QStringLiteral("Film");
const QString kLight = QStringLiteral("Light");

// The result has no undo property; a caller whose action can be reversed exactly adds one.
ActionProperty instant(const QString &action, const QString &name, const QVariantMap &parameters)
{
    ActionProperty property(action, parameters);
    property.setActionName(name);
    return property;
}

// The action of an instant tool id; null for other ids.
ActionProperty instantAction(const QString &id, const QString &name)
{
    // The two angles add up to 360, so one turn takes back the other: 90 is undone by 270. The
    // undo property also tells setResultImage which way to animate.
    auto rotate = [&name](int angle, int inverse) {
        ActionProperty property = instant(kRotate, name, {{QStringLiteral("angle"), angle}});
        property.setUndoProperty(ActionProperty(kRotate, {{QStringLiteral("angle"), inverse}}));
        return property;
    };
    auto flip = [&name](const char *direction) {
        ActionProperty property = instant(kFlip, name, {{QStringLiteral("direction"), QString::fromLatin1(direction)}});
        // A flip is its own inverse, so the same action serves as the undo.
        property.setUndoProperty(property);
        return property;
    };
    // These modes discard colour, so no action could bring the pixels back and no undo property is
    // set. The id itself is the worker's mode.
    auto color = [&name](const QString &mode) {
        return instant(kColor, name, {{QStringLiteral("mode"), mode}});
    };
    if (id == QLatin1String("RotateLeft"))
        return rotate(270, 90);
    if (id == QLatin1String("RotateRight"))
        return rotate(90, 270);
    if (id == QLatin1String("FlipH"))
        return flip("x");
    if (id == QLatin1String("FlipV"))
        return flip("y");
    if (id == QLatin1String("GrayScale") || id == QLatin1String("Sepia") || id == QLatin1String("Bandicoot"))
        return color(id);
    if (id == QLatin1String("BlackAndWhite")) {
        ActionProperty property = color(id);
        property.set(QStringLiteral("contrast"), 80);
        return property;
    }
    if (id == QLatin1String("Negative")) {
        ActionProperty property = color(id);
        // Inverting twice gives the first picture again, so the action undoes itself.
        property.setUndoProperty(property);
        return property;
    }
    // Callers take a null action as the sign to try the id as a panel or a property widget.
    return ActionProperty();
}

// The full-screen panels in dispatch order, with the action id that runs their result.
struct PanelTool
{
    // The id selects the panel and the action selects the worker. They differ where panels share a
    // worker: Warp runs Transform, and both 3D panels run 3D.
    const char *id;
    const char *action;
    const char *titleKey;
};
// The macro only marks the keys for translation. They are translated with tr() when an action is
// named, so the table can stay constant.
constexpr PanelTool kFullScreen[] = {
    {"Rotate", "Rotate", QT_TRANSLATE_NOOP("EditorBasicMode", "rotate/title")},
    {"Straighten", "Straighten", QT_TRANSLATE_NOOP("EditorBasicMode", "rotate/straighten")},
    {"Stretch", "Stretch", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/stretch")},
    {"Cut", "Cut", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/scissor")},
    {"Transform", "Transform", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/transform")},
    {"Warp", "Transform", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/warp")},
    {"3DObject", "3D", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/3dobject")},
    {"3DPlane", "3D", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/3dplane")},
};

// Returns a pointer into the static table, valid for the whole run and owned by nobody; null means
// the id is not a full-screen tool.
const PanelTool *fullScreenTool(const QString &id)
{
    for (const PanelTool &tool : kFullScreen)
        if (id == QLatin1String(tool.id))
            return &tool;
    return nullptr;
}

// The quick menu's groups: worker name, buttons per row, title key, suffix kind.
struct QuickEntry
{
    // Has to match a name given in _buildWorkerSet; a group whose worker is not found there is
    // left out of the menu.
    const char *worker;
    int columns;
    const char *titleKey;
    int suffix; // 0 none, 1 longer edge in pixels, 2 ratio, 3 percent
};
// The order here is the order of the groups in the menu. Resize and ResizeRatio share a title and
// are told apart by the suffix kind alone.
constexpr QuickEntry kQuickMenu[] = {
    {"Resize", 6, QT_TRANSLATE_NOOP("EditorBasicMode", "resize/title"), 1},
    {"ResizeRatio", 6, QT_TRANSLATE_NOOP("EditorBasicMode", "resize/title"), 2},
    {"Crop", 4, QT_TRANSLATE_NOOP("EditorBasicMode", "crop/title"), 0},
    {"AutoLevel", 3, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/autolevel"), 0},
    {"AutoContrast", 3, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/autocontrast"), 0},
    {"Vibrance", 10, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/vibrance"), 3},
    {"Clarity", 10, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/clarity"), 3},
    {"Decolor", 10, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/decolor"), 0},
    {"Brighten", 3, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/brighten"), 0},
    {"Darken", 3, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/darken"), 0},
    {"Deepen", 3, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/deepen"), 0},
    {"Highlight", 6, QT_TRANSLATE_NOOP("EditorBasicMode", "highlights/darkenhighlights"), 3},
    {"Shadow", 6, QT_TRANSLATE_NOOP("EditorBasicMode", "highlights/lightenshadows"), 3},
    {"Sharpen", 7, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/sharpen"), 0},
    {"Blur", 7, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/blur"), 0},
    {"LensBlur", 7, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/lensblur"), 0},
    {"SmartBlur", 7, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/smartblur"), 0},
    {"Bloom", 3, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/bloom"), 0},
    {"Vignette", 3, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/vignette"), 0},
    {"FilmGrain", 5, QT_TRANSLATE_NOOP("EditorBasicMode", "filter/filmgrain"), 3},
};

// Several presets are one worker class with a different mode, each entered in the set under a name
// of its own.
FilterColorWorker *colorWorker(FilterColorWorker::PresetMode mode)
{
    auto *worker = new FilterColorWorker;
    worker->setPresetMode(mode);
    return worker;
}

} // namespace

EditorBasicMode::EditorBasicMode(EditorArea *area, QWidget *parent)
    : EditorModeFrame(area, parent)
{
    setObjectName(QStringLiteral("editorBasicMode"));
    _buildBar();

    mProcessor = new FilterProcessor(this);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &EditorBasicMode::setWaitingProgress);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorBasicMode::onProcessFinished);

    _buildWorkerSet();

    // Animates this object's "factor" property by name, so each step arrives in setFactor, running
    // from 0 to 1 in 300 ms.
    mAnimation = new QPropertyAnimation(this, "factor", this);
    mAnimation->setDuration(300);
    mAnimation->setStartValue(0.0);
    mAnimation->setEndValue(1.0);
    mAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(mAnimation, &QPropertyAnimation::finished, this, &EditorBasicMode::onAnimationFinished);
    mFactor = 0;

    connect(area->propertyBox(), &EditorPropertyBox::propertyWidgetVisibilityChanged, this,
            &EditorBasicMode::onPropertyWidgetVisibilityChanged);

    if (EditorSideFrame *side = sideFrame()) {
        // Comes after the worker set is built: the side frame receives this object, and both
        // canRun and quickMenuList read the set.
        side->setBasicMode(this);
        connect(side, &EditorSideFrame::menuSelected, this, &EditorBasicMode::onMenuSelected);
        connect(side, &EditorSideFrame::quickMenuSelected, this, &EditorBasicMode::onQuickMenuSelected);
    }

    auto *rotateLeft = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_BracketLeft), this);
    rotateLeft->setContext(Qt::WindowShortcut);
    // Both rotation shortcuts share one slot, which reads this property from its sender to learn
    // which key was pressed.
    rotateLeft->setProperty("_cmd", QStringLiteral("RotateLeft"));
    connect(rotateLeft, &QShortcut::activated, this, &EditorBasicMode::onShortcutActivated);
    auto *rotateRight = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_BracketRight), this);
    rotateRight->setContext(Qt::WindowShortcut);
    rotateRight->setProperty("_cmd", QStringLiteral("RotateRight"));
    connect(rotateRight, &QShortcut::activated, this, &EditorBasicMode::onShortcutActivated);
}

// Left to its parent, the processor would be deleted by the base class destructor, after the
// members and with them the workers were already destroyed.
EditorBasicMode::~EditorBasicMode()
{
    // The processor stops its running request before the workers go.
    delete mProcessor;
    mProcessor = nullptr;
}

// Enters the factories through which other classes create this mode, the strip command runner and
// the histogram worker without knowing their types. It has to run before the first of them is
// asked for.
void EditorBasicMode::registerModule()
{
    EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
        return new EditorBasicMode(area, parent);
    });
    StripCommandRunner::setFactory([](QObject *parent) { return new EditorStripCommandRunner(parent); });
    // Null until the area of the histogram worker enters it; the histogram stays off meanwhile.
    EditorPropertyWidget::setHistogramWorkerMaker(
        [] { return FilterWorkerRegistry::create(QStringLiteral("FilterHistogramWorker")); });
}

void EditorBasicMode::_buildBar()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mNavWidget = new QFrame(this);
    mNavWidget->setObjectName(QStringLiteral("navWidget"));
    auto *navLayout = new QHBoxLayout(mNavWidget);
    navLayout->setContentsMargins(0, 0, 0, 0);
    // All navigation buttons report to one slot, which tells them apart by comparing the sender
    // with the member pointers.
    auto navButton = [this, navLayout](const char *icon, const QString &tip) {
        auto *button = new CoIconButton(QString::fromLatin1(icon), mNavWidget);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setToolTip(tip);
        connect(button, &CoIconButton::clicked, this, &EditorBasicMode::onNavButtonClicked);
        navLayout->addWidget(button);
        return button;
    };
    // Previous and next get shortcuts of their own instead of keys on the buttons, because
    // onNavShortcutActivated refuses in more situations than a click does. Close and info have
    // their key on the button and act just like a click.
    auto navShortcut = [this](const QKeySequence &key, int direction) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setProperty("_navDir", direction);
        connect(shortcut, &QShortcut::activated, this, &EditorBasicMode::onNavShortcutActivated);
    };
    const QKeySequence closeKey(Qt::CTRL + Qt::Key_W);
    const QKeySequence prevKey(Qt::CTRL + Qt::Key_Left);
    const QKeySequence nextKey(Qt::CTRL + Qt::Key_Right);
    const QKeySequence infoKey(Qt::CTRL + Qt::Key_I);
    mCloseButton = navButton("common_close", tr("close") + Shortcut::tooltip(closeKey));
    mCloseButton->setShortcut(closeKey);
    mPrevButton = navButton("nav_backward", tr("previousphoto") + Shortcut::tooltip(prevKey));
    navShortcut(prevKey, -1);
    mNextButton = navButton("nav_forward", tr("nextphoto") + Shortcut::tooltip(nextKey));
    navShortcut(nextKey, 1);
    mInfoButton = navButton("common_info", tr("viewer/showinfo") + Shortcut::tooltip(infoKey));
    mInfoButton->setShortcut(infoKey);
    layout->addWidget(mNavWidget);

    mNameWidget = new QWidget(this);
    mNameWidget->setObjectName(QStringLiteral("nameWidget"));
    auto *nameLayout = new QHBoxLayout(mNameWidget);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(0);
    mNameLabel = new QLabel(mNameWidget);
    mNameLabel->setObjectName(QStringLiteral("nameLabel"));
    // With the horizontal size ignored, a long name cannot widen the bar. The label takes the
    // width it is given and updateImageName shortens the text to fit.
    mNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    nameLayout->addWidget(mNameLabel, 0, Qt::AlignLeft);
    // The widget's resize events and the label's mouse presses are both handled in eventFilter.
    mNameWidget->installEventFilter(this);
    mNameLabel->installEventFilter(this);
    layout->addWidget(mNameWidget, 1);

    auto barButton = [this, layout](const char *icon, const QString &text) {
        auto *button = new CoIconButton(QString::fromLatin1(icon), this);
        button->setProperty("_style", QStringLiteral("menu"));
        button->setText(text.toUpper());
        // A click on a checkable button changes its state at once, so onButtonClicked sets the
        // state again from what is really open.
        button->setCheckable(true);
        connect(button, &CoIconButton::clicked, this, &EditorBasicMode::onButtonClicked);
        layout->addWidget(button);
        return button;
    };
    auto separator = [this, layout] {
        auto *line = new QFrame(this);
        line->setObjectName(QStringLiteral("separator"));
        line->setFrameShape(QFrame::VLine);
        layout->addWidget(line, 0, Qt::AlignTop);
        return line;
    };
    mEditButton = barButton("editor_edit", tr("editor/edittab"));
    QFrame *first = separator();
    mColorButton = barButton("editor_color", tr("color/title"));
    mFilmButton = barButton("editor_film", tr("filter/film"));
    mLightButton = barButton("editor_light", tr("filter/light"));
    mFrameButton = barButton("editor_frame", tr("decoration/title"));
    QFrame *second = separator();

    // Buttons of tools that cannot run here are not offered.
    mColorButton->setVisible(EditorPropertyFactory::contains(kColor));
    mFilmButton->setVisible(EditorPanelRegistry::contains(kFilm));
    mLightButton->setVisible(EditorPanelRegistry::contains(kLight));
    mFrameButton->setVisible(EditorPanelRegistry::contains(kDecoration));
    // Asks isHidden because the bar itself is not shown yet: isVisible would be false for every
    // button here, and the separators would go too.
    const bool any = !mColorButton->isHidden() || !mFilmButton->isHidden() || !mLightButton->isHidden()
                     || !mFrameButton->isHidden();
    first->setVisible(any);
    second->setVisible(any);
}

// The names entered here are what doAction looks up by action and quickMenuList by table entry. A
// renamed worker would no longer be found, and history steps with the old name would fail to
// replay.
void EditorBasicMode::_buildWorkerSet()
{
    mWorkerSet = std::make_unique<FilterWorkerSet>();
    FilterWorkerSet *set = mWorkerSet.get();
    // Workers whose area is not part of this build come from the registry by class
    // name, with the row's setting as argument; a name nobody entered is left out.
    auto fromRegistry = [set](const char *name, const char *className, const QVariant &argument = QVariant()) {
        if (FilterWorker *worker = FilterWorkerRegistry::create(QString::fromLatin1(className), argument))
            set->addWorker(QString::fromLatin1(name), worker);
    };
    set->addWorker(kRotate, new FilterRotateWorker);
    set->addWorker(QStringLiteral("Straighten"), new FilterStraightenWorker);
    set->addWorker(kFlip, new FilterFlipWorker);
    set->addWorker(kColor, new FilterColorWorker);
    // The same class under two names: the flag separates resizing by the longer edge from resizing
    // by ratio, matching the two suffixes in the quick menu.
    set->addWorker(QStringLiteral("Resize"), new FilterResizeWorker(true));
    set->addWorker(QStringLiteral("ResizeRatio"), new FilterResizeWorker(false));
    fromRegistry("Crop", "FilterCropWorker", true);
    set->addWorker(QStringLiteral("Blur"), new FilterBlurWorker);
    set->addWorker(QStringLiteral("LensBlur"), new FilterLensblurWorker);
    fromRegistry("SmartBlur", "FilterSmartBlurWorker");
    set->addWorker(QStringLiteral("Sharpen"), new FilterSharpenWorker);
    set->addWorker(QStringLiteral("Clarity"), colorWorker(FilterColorWorker::PresetClarity));
    set->addWorker(QStringLiteral("AutoContrast"), colorWorker(FilterColorWorker::PresetAutoContrast));
    set->addWorker(QStringLiteral("AutoLevel"), colorWorker(FilterColorWorker::PresetAutoLevel));
    set->addWorker(QStringLiteral("Bloom"), new FilterBloomWorker);
    set->addWorker(QStringLiteral("Vignette"), new FilterVignetteWorker);
    fromRegistry("FilmGrain", "FilterFilmGrainWorker");
    set->addWorker(QStringLiteral("Brighten"), colorWorker(FilterColorWorker::PresetBrighten));
    set->addWorker(QStringLiteral("Darken"), colorWorker(FilterColorWorker::PresetDarken));
    set->addWorker(QStringLiteral("Deepen"), colorWorker(FilterColorWorker::PresetDeepen));
    set->addWorker(QStringLiteral("Decolor"), colorWorker(FilterColorWorker::PresetDecolor));
    fromRegistry("Vibrance", "FilterVibranceWorker");
    // Highlight and Shadow also share a class, and only the argument tells them apart.
    fromRegistry("Highlight", "FilterHighlightShadowWorker", 2);
    fromRegistry("Shadow", "FilterHighlightShadowWorker", 1);
    fromRegistry("Film", "FilterFilmWorker");
    fromRegistry("Stretch", "FilterStretchWorker");
    fromRegistry("Transform", "FilterTransformWorker");
    fromRegistry("3D", "Filter3DWorker");
    fromRegistry("Cut", "FilterCutWorker");
}

EditorSideFrame *EditorBasicMode::sideFrame() const
{
    return editorArea()->sideFrame();
}

bool EditorBasicMode::isAnimating() const
{
    return mAnimation->state() == QAbstractAnimation::Running;
}

// ---- what can run ----

QString EditorBasicMode::_panelAction(const QString &id)
{
    if (const PanelTool *tool = fullScreenTool(id))
        return QString::fromLatin1(tool->action);
    // Light has no worker of its own and is checked against Film's. Decoration falls through to
    // the empty string, which canRun reads as needing no worker.
    if (id == kFilm || id == kLight)
        return kFilm;
    return QString();
}

// The panels of these ids are created once and shown again later, unlike the full-screen ones,
// which are made for each use and deleted when finished.
bool EditorBasicMode::_isKeptId(const QString &id) const
{
    return id == kFilm || id == kLight || id == kDecoration;
}

// Tests the id in the order onMenuSelected dispatches it, so what is offered is what can start.
// FlipH needs the Flip worker, Warp needs its panel and the Transform worker, Decoration only its
// panel; other ids need a property widget.
bool EditorBasicMode::canRun(const QString &id) const
{
    // Made only to learn the action behind the id, so its display name stays empty.
    const ActionProperty action = instantAction(id, QString());
    if (!action.isNull())
        return mWorkerSet->worker(action.action()) != nullptr;
    if (fullScreenTool(id) || _isKeptId(id)) {
        if (!EditorPanelRegistry::contains(id))
            return false;
        const QString worker = _panelAction(id);
        return worker.isEmpty() || mWorkerSet->worker(worker);
    }
    return EditorPropertyFactory::contains(id);
}

// ---- entering, leaving, loading ----

void EditorBasicMode::setExtensionMode(bool on)
{
    // Remembered because enter() decides by it whether the name label is shown again, and the
    // navigation shortcuts are refused by it.
    mExtensionMode = on;
    mNavWidget->setEnabled(!on);
    mNavWidget->setVisible(!on);
    if (on)
        mNameLabel->hide();
}

void EditorBasicMode::enter()
{
    EditorModeFrame::enter();
    mNameLabel->setVisible(!mExtensionMode);
    // Another mode may have changed the picture and its size since this one was current, so the
    // workers start from the present picture.
    resetFilters();
    setSideFrameVisible(false);
}

void EditorBasicMode::leave()
{
    // The photo's name stays in the bar while another mode is current.
    setSideFrameVisible(false);
    EditorModeFrame::leave();
}

void EditorBasicMode::imageLoaded()
{
    // Done first: a turn still running would otherwise end later and put the former photo's result
    // over the new one.
    _dropAnimation();
    resetFilters();
    for (EditorPanel *panel : {mFilmPanel.data(), mLightPanel.data(), mDecorationPanel.data()}) {
        if (!panel || !panel->isVisible())
            continue;
        panel->hidePanel();
        // A panel still closing cannot be shown again yet. The mark makes onPanelFinished reopen
        // it once it is done; a panel already closed is shown again at once, now for the new
        // photo.
        if (panel->isClosing()) {
            panel->setProperty("_panelReopen", true);
        } else {
            panel->setProperty("_panelReopen", false);
            panel->showPanel();
        }
        setSideFrameVisible(false);
        return;
    }
    // Reached only when none of the kept panels was open. For a null picture the call leaves the
    // catalogue hidden.
    setSideFrameVisible(true);
}

void EditorBasicMode::imageChanged()
{
    resetFilters();
}

void EditorBasicMode::resetFilters()
{
    // The size goes in before the reset, so a worker that derives its starting values from it
    // finds the new one.
    mWorkerSet->setImageSize(imageSize());
    mWorkerSet->resetFilters();
}

void EditorBasicMode::setSourceEnabled(bool enabled)
{
    // Only the tool buttons are switched. Navigation stays usable, so one can move on from a photo
    // that could not be read.
    for (CoIconButton *button : {mEditButton, mColorButton, mFilmButton, mLightButton, mFrameButton})
        button->setEnabled(enabled);
}

// ---- the catalogue ----

void EditorBasicMode::setSideFrameVisible(bool visible)
{
    // Without a picture the catalogue stays hidden whatever the caller asks.
    const bool shown = visible && !qImage().isNull();
    if (EditorSideFrame *side = sideFrame())
        side->setVisible(shown);
    // While the colour widget is open its own button is the checked one, even though the catalogue
    // is visible beside it.
    mEditButton->setChecked(shown && !mColorWidgetVisible);
}

// Only ever shows the catalogue: it returns without a change while a kept panel is visible. Hiding
// is left to the callers of setSideFrameVisible.
void EditorBasicMode::toggleSideFrame()
{
    for (EditorPanel *panel : {mFilmPanel.data(), mLightPanel.data(), mDecorationPanel.data()})
        if (panel && panel->isVisible())
            return;
    setSideFrameVisible(true);
}

void EditorBasicMode::updateEditButton()
{
    EditorSideFrame *side = sideFrame();
    mEditButton->setChecked(side && side->isVisible() && !mColorWidgetVisible);
}

void EditorBasicMode::onPropertyWidgetVisibilityChanged(QString id, bool visible)
{
    if (id != kColor)
        return;
    // Stored before updateEditButton, which reads it: opening colour unchecks the edit button and
    // checks the colour button, and closing it does the reverse if the catalogue is still visible.
    mColorWidgetVisible = visible;
    updateEditButton();
    mColorButton->setChecked(visible);
}

void EditorBasicMode::onPanelVisibilityChanged(bool)
{
    // The argument is ignored because it speaks of one panel only. When one closes while another
    // opens, the active panel decides whether objects can be handled.
    setObjectEnabled(EditorPanel::activePanel() == nullptr);
}

// ---- the name ----

void EditorBasicMode::setImageName(const QString &name)
{
    // The full name is kept apart from the label's text, which may be shortened, so a wider bar
    // can show it whole again.
    mDisplayedName = name;
    updateImageName(mNameWidget->width());
}

void EditorBasicMode::updateImageName(int width)
{
    const QFontMetrics metrics(mNameLabel->font());
    // The label's padding takes its share of the width.
    const int padding = qMax(0, mNameLabel->sizeHint().width() - metrics.horizontalAdvance(mNameLabel->text()));
    const int room = width - padding;
    if (metrics.horizontalAdvance(mDisplayedName) <= room) {
        mNameLabel->setText(mDisplayedName);
        return;
    }
    // Where another mode's bar leaves no room for a letter on each side of the
    // ellipsis, the name is left out.
    const QString shortened = metrics.elidedText(mDisplayedName, Qt::ElideMiddle, qMax(0, room));
    mNameLabel->setText(shortened.size() < 3 ? QString() : shortened);
}

bool EditorBasicMode::eventFilter(QObject *object, QEvent *event)
{
    if (object == mNameWidget && event->type() == QEvent::Resize) {
        // The width comes from the event, and the event goes on to the base class. The label's
        // press below is consumed instead, so it does not also count as a press on the bar.
        updateImageName(static_cast<QResizeEvent *>(event)->size().width());
    } else if (object == mNameLabel && event->type() == QEvent::MouseButtonPress) {
        CoFix::fixHover(mNameLabel);
        editorArea()->toggleInfo();
        return true;
    }
    return EditorModeFrame::eventFilter(object, event);
}

// ---- navigation ----

void EditorBasicMode::processWaitingVisibilityChanged(bool visible)
{
    // The close button takes its click under the busy overlay too.
    if (visible)
        if (CoWaitingWidget *overlay = editorArea()->editorWidget()->waitingWidget())
            overlay->addClickThroughButton(mCloseButton);
}

void EditorBasicMode::onNavButtonClicked()
{
    QObject *button = sender();
    // Taken even while work runs (a redo's replay): the tab closes the photo once
    // the work has ended.
    if (button == mCloseButton) {
        editorArea()->editorWidget()->closeImageWhenIdle();
        return;
    }
    // The other buttons are refused while an action runs, since its result belongs to the photo
    // now open.
    if (isWaiting())
        return;
    if (button == mPrevButton) {
        navPrevNext(-1);
    } else if (button == mNextButton) {
        navPrevNext(1);
    } else if (button == mInfoButton) {
        CoFix::fixHover(mInfoButton);
        editorArea()->toggleInfo();
    }
}

void EditorBasicMode::onNavShortcutActivated()
{
    // Stricter than the buttons: besides running work, an open property widget or popup blocks the
    // keys too, as they may be meant for it.
    if (mExtensionMode || isWaiting() || editorArea()->propertyBox()->isVisible()
        || editorArea()->topFrame()->hasPopup())
        return;
    EditorPanel *active = EditorPanel::activePanel();
    // An active panel of type 0 blocks navigation. Others let it pass, and imageLoaded then shows
    // a kept panel again over the next photo.
    if (active && active->panelType() == 0)
        return;
    navPrevNext(sender() ? sender()->property("_navDir").toInt() : 0);
}

void EditorBasicMode::navPrevNext(int direction)
{
    // A picture without a folder, such as a pasted one, gives an empty path rather than a slash
    // and a name that point to no file.
    const QString path = imagePath().isEmpty() ? QString() : imagePath() + QLatin1Char('/') + imageName();
    editorArea()->editorWidget()->selectPrevNextImage(path, direction);
}

// ---- the bar buttons ----

void EditorBasicMode::onButtonClicked()
{
    auto *button = qobject_cast<QAbstractButton *>(sender());
    if (!button)
        return;
    Q_EMIT expandRequested();
    EditorSideFrame *side = sideFrame();
    if (button == mEditButton) {
        // Three cases: with the colour widget open only that closes and the catalogue stays, with
        // the catalogue hidden it opens in place of a panel, and otherwise it closes.
        if (mColorWidgetVisible) {
            hidePropertyWidget();
        } else if (!side || !side->isVisible()) {
            EditorPanel::hideActivePanel();
            hidePropertyWidget();
            setSideFrameVisible(true);
        } else {
            hidePropertyWidget();
            setSideFrameVisible(false);
        }
        // A click toggles the button; its state follows the catalogue instead.
        updateEditButton();
    } else if (button == mColorButton) {
        EditorPanel::hideActivePanel();
        // Goes through onMenuSelected, which toggles the widget, so a second click closes it. The
        // checked state is then taken from the flag the widget's visibility signal maintains.
        onMenuSelected(kColor, tr("color/title"));
        mColorButton->setChecked(mColorWidgetVisible);
    } else {
        // Film, light and frame: a second click closes the tool's own panel.
        const QString id = button == mFilmButton ? kFilm : button == mLightButton ? kLight : kDecoration;
        EditorPanel *own = id == kFilm ? mFilmPanel.data() : id == kLight ? mLightPanel.data() : mDecorationPanel.data();
        // Asked before the active panel is hidden. Afterwards no panel would count as active, and
        // a second click would reopen the tool instead of closing it.
        const bool ownActive = own && EditorPanel::activePanel() == own;
        EditorPanel::hideActivePanel();
        if (!ownActive) {
            hidePropertyWidget();
            setSideFrameVisible(false);
            onMenuSelected(id, QString());
        }
        // Read again because onMenuSelected may just have created the panel: on the first click
        // the pointer was still null above.
        own = id == kFilm ? mFilmPanel.data() : id == kLight ? mLightPanel.data() : mDecorationPanel.data();
        button->setChecked(own && own->isVisible());
    }
}

// ---- canvas gestures ----

void EditorBasicMode::mousePressEvent(QMouseEvent *event)
{
    EditorModeFrame::mousePressEvent(event);
    // A press that reaches the mode clears away the catalogue, the active panel and the property
    // widget alike.
    setSideFrameVisible(false);
    EditorPanel::hideActivePanel();
    hidePropertyWidget();
    Q_EMIT expandRequested();
}

void EditorBasicMode::viewMouseEvent(QMouseEvent *event, bool)
{
    const QPoint pos = event->localPos().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mPressPending = true;
        mPressPos = pos;
        break;
    case QEvent::MouseMove:
        // One pixel of jitter on either axis still counts as a click: from (10, 10) to (11, 11) it
        // does, to (12, 10) it does not. Moving back does not restore it, as the flag is only set
        // by a press.
        if (qAbs(pos.x() - mPressPos.x()) > 1 || qAbs(pos.y() - mPressPos.y()) > 1)
            mPressPending = false;
        break;
    case QEvent::MouseButtonRelease:
        // The pressed point is reported, not the released one, converted to scene coordinates.
        if (mPressPending)
            Q_EMIT mouseClicked(graphicsView()->mapToScene(mPressPos));
        mPressPending = false;
        break;
    default:
        break;
    }
}

void EditorBasicMode::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class goes first. If the event is accepted after that, something has taken the
    // press and no context menu opens over it.
    EditorModeFrame::sceneMouseEvent(event);
    if (event->isAccepted() || event->type() != QEvent::GraphicsSceneMousePress || event->button() != Qt::RightButton)
        return;
    event->accept();
    GraphicsView *view = graphicsView();
    Q_EMIT contextMenuRequested(view->mapToGlobal(view->mapFromScene(event->scenePos())));
}

// ---- dispatch ----

void EditorBasicMode::onMenuSelected(QString id, QString actionName)
{
    // Instant tools run at once without any interface. The plain id Rotate is not among them and
    // goes on to its full-screen panel.
    const ActionProperty action = instantAction(id, actionName);
    if (!action.isNull()) {
        doAction(qImage(), action);
        return;
    }
    if (fullScreenTool(id)) {
        _openPanel(id, actionName);
        return;
    }
    if (_isKeptId(id)) {
        _openKeptPanel(id, actionName);
        return;
    }
    if (id == kColor) {
        // The colour widget is used together with the catalogue, so that is made visible before
        // the widget is toggled.
        setSideFrameVisible(true);
        togglePropertyWidget(kColor);
        return;
    }
    // An id that matched nothing above is taken as the id of a property widget, the same fallback
    // canRun uses.
    showPropertyWidget(id);
}

void EditorBasicMode::_openPanel(const QString &id, const QString &actionName)
{
    EditorPanel *panel = EditorPanelRegistry::create(id, panelParentWidget(true), panelMargins(true), 0);
    if (!panel)
        return;
    // Connected before the panel is shown, so the first change of visibility already reaches the
    // handler.
    connect(panel, &EditorPanel::finished, this, &EditorBasicMode::onPanelFinished);
    connect(panel, &EditorPanel::visibilityChanged, this, &EditorBasicMode::onPanelVisibilityChanged);
    // These properties travel with the panel: onPanelFinished reads the id back from its sender to
    // find the tool and the registry entry.
    panel->setProperty("_id", id);
    panel->setProperty("_actionName", actionName);
    panel->setImageItem(imageItem());
    panel->showPanel();
}

void EditorBasicMode::_openKeptPanel(const QString &id, const QString &actionName)
{
    // A reference, so the assignment below fills the member itself. If the panel is destroyed
    // elsewhere the QPointer becomes null and the next call creates a new one.
    QPointer<EditorPanel> &slot = id == kFilm ? mFilmPanel : id == kLight ? mLightPanel : mDecorationPanel;
    if (!slot) {
        slot = EditorPanelRegistry::create(id, panelParentWidget(false), panelMargins(false), 1);
        if (!slot)
            return;
        CoIconButton *button = id == kFilm ? mFilmButton : id == kLight ? mLightButton : mFrameButton;
        // Connected only on creation. Doing this at each opening would run the handlers several
        // times per signal and so apply one accepted result repeatedly.
        connect(slot, &EditorPanel::finished, this, &EditorBasicMode::onPanelFinished);
        connect(slot, &EditorPanel::visibilityChanged, button, &CoIconButton::setChecked);
        connect(slot, &EditorPanel::visibilityChanged, this, &EditorBasicMode::onPanelVisibilityChanged);
    }
    // Set at every opening, since a kept panel may come back for another picture or from another
    // menu entry.
    slot->setProperty("_id", id);
    slot->setProperty("_actionName", actionName);
    slot->setImageItem(imageItem());
    slot->showPanel();
}

void EditorBasicMode::onShortcutActivated()
{
    // Here any active panel blocks the key, while navigation is stopped only by one of type 0: a
    // rotation would change the picture under the open tool.
    if (!isActiveMode() || isWaiting() || editorArea()->propertyBox()->isVisible()
        || editorArea()->topFrame()->hasPopup() || EditorPanel::activePanel())
        return;
    const QString cmd = sender() ? sender()->property("_cmd").toString() : QString();
    if (cmd == QLatin1String("RotateLeft"))
        onMenuSelected(cmd, tr("rotate/left"));
    else if (cmd == QLatin1String("RotateRight"))
        onMenuSelected(cmd, tr("rotate/right"));
}

void EditorBasicMode::onQuickMenuSelected(QAction *action)
{
    if (!action)
        return;
    // The action carries its preset with it, put there by the worker in quickMenuList. One that
    // yields no property is ignored.
    const ActionProperty property = FilterWorker::presetActionPropertyFromQAction(action);
    if (!property.isNull())
        doAction(qImage(), property);
}

QList<EditorQuickMenuList> EditorBasicMode::quickMenuList()
{
    QList<EditorQuickMenuList> list;
    for (const QuickEntry &entry : kQuickMenu) {
        const QString name = QString::fromLatin1(entry.worker);
        FilterWorker *worker = mWorkerSet->worker(name);
        if (!worker)
            continue;
        // The title without its suffix goes to the preset actions; the suffix, such as " (%)", is
        // added to the group's heading only.
        const QString title = tr(entry.titleKey);
        QString suffix;
        switch (entry.suffix) {
        case 1:
            suffix = QStringLiteral(" - ") + tr("resize/reducelongeredge") + QStringLiteral(" (px)");
            break;
        case 2:
            suffix = QStringLiteral(" - ") + tr("ratio");
            break;
        case 3:
            suffix = QStringLiteral(" (%)");
            break;
        default:
            break;
        }
        EditorQuickMenuList group;
        group.title = title + suffix;
        group.columnCount = entry.columns;
        group.actionList = worker->createPresetQActionList(this, name, title, 0);
        list << group;
    }
    return list;
}

void EditorBasicMode::runCommand(const QVariantMap &command)
{
    // Curve is the only command handled, turned into a Color action with the given curve file.
    // Others are ignored without a message.
    if (command.value(QStringLiteral("cmd")).toString() != QLatin1String("Curve"))
        return;
    ActionProperty action(kColor, {{QStringLiteral("mode"), QStringLiteral("Curve")},
                                   {QStringLiteral("curveFile"), command.value(QStringLiteral("curveFile")).toString()}});
    action.setActionName(tr("curves/title"));
    doAction(qImage(), action);
}

// ---- running actions ----

void EditorBasicMode::_ensureOpenglSurface(const QString &panelId)
{
    // Created once and then reused for the life of the mode, so only the first caller's panel id
    // has any influence.
    if (mOpenglSurface)
        return;
    // Made once on the GUI thread: by the hook of the panel that asks first, else of
    // any 3D panel, else here.
    QStringList ids{QStringLiteral("3DObject"), QStringLiteral("3DPlane")};
    // The asking panel comes first. For 3DPlane the list is 3DPlane, 3DObject, 3DPlane; the repeat
    // does no harm, as the first entry with a hook ends the search.
    if (!panelId.isEmpty())
        ids.prepend(panelId);
    for (const QString &id : ids) {
        const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(id);
        if (entry.surface) {
            mOpenglSurface.reset(entry.surface());
            return;
        }
    }
    mOpenglSurface.reset(Filter3dEngine::getOpenglSurface());
}

// The property is taken by value because the surface and the start time are written into it. The
// result does not return here: it arrives in onProcessFinished with the same property.
void EditorBasicMode::doAction(const QImage &image, ActionProperty property)
{
    FilterWorker *worker = mWorkerSet->worker(property.action());
    if (!worker) {
        // Nothing runs without its worker: a replay fails, anything else is not recorded.
        if (property.fromHistory())
            historyActionFinished(QImage());
        return;
    }
    if (property.action() == QLatin1String("3D")) {
        // Every run, a replay too, renders on the mode's own surface: an address
        // stored with the step is never used.
        _ensureOpenglSurface(QString());
        // Passes a bare pointer. The surface stays owned by mOpenglSurface and has to outlive the
        // run.
        property.set(QStringLiteral("surface"), QVariant::fromValue(static_cast<void *>(mOpenglSurface.get())));
    }
    // Placed after the early return, so that each waiting state begun here is ended in
    // onProcessFinished or actionFinished.
    showWaiting(true, 500);
    property.startTime();
    mProcessor->processImage(worker, image, property, 0, 0, 100);
}

void EditorBasicMode::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    // A null picture or a result code other than 0 counts as failure. The history still gets its
    // answer, a null picture, while the user's own action gives a message and leaves picture and
    // history unchanged.
    if (image.isNull() || filterResult != 0) {
        hideWaiting();
        if (actionProperty.fromHistory())
            historyActionFinished(QImage());
        else
            showToast(tr("editor/applyfailed"));
        return;
    }
    actionFinished(image, actionProperty);
}

void EditorBasicMode::actionFinished(const QImage &image, const ActionProperty &property)
{
    hideWaiting();
    // The step of a replay already exists, so its picture goes back to the history without a new
    // entry.
    if (property.fromHistory()) {
        historyActionFinished(image);
        return;
    }
    // Recorded before the result is shown: an animated turn reaches the canvas only when the
    // animation ends, but the history already holds it.
    historyAdd(image, property, property.elapsedTime(), true);
    setResultImage(image, property, 1);
}

void EditorBasicMode::setResultImage(const QImage &image, const ActionProperty &property, int direction)
{
    // A second result during an animation brings the first to its end: its picture is set without
    // a sweep before the new one follows. As stop() emits no finished signal, the waiting state is
    // ended here by hand.
    if (isAnimating()) {
        mAnimation->stop();
        hideWaiting();
        invalidateShadow();
        setImage(mAnimationImage, 0);
        mAnimationImage = QImage();
    }
    // Only 1, forward, and -1, back, are animated. Any other value sets the picture directly.
    if (direction != -1 && direction != 1) {
        invalidateShadow();
        setImage(image, direction);
        return;
    }
    if (property.action() == kRotate) {
        const int angle = property.value(QStringLiteral("angle"), 0).toInt();
        // Only quarter turns are animated. A turn by 180 or by a free angle such as 37 is shown at
        // once.
        if (angle != 90 && angle != 270) {
            invalidateShadow();
            setImage(image, 0);
            return;
        }
    } else if (property.action() != kFlip) {
        setImage(image, direction);
        return;
    }
    // Going back plays the inverse: undoing a turn by 90 takes the stored 270, which setFactor
    // plays as a turn by -90.
    mAnimationProperty = direction == -1 ? property.undoProperty() : property;
    // The canvas keeps the old picture and only its transform moves; the result waits here for
    // onAnimationFinished.
    mAnimationImage = image;
    mAnimation->start();
    showWaiting(false, -1);
}

void EditorBasicMode::setFactor(double f)
{
    mFactor = f;
    QTransform transform;
    if (mAnimationProperty.action() == kRotate) {
        int a = mAnimationProperty.value(QStringLiteral("angle"), 0).toInt();
        // Takes the shorter way round: 270 becomes -90, so halfway through the picture stands at
        // -45 and not at 135.
        if (a > 180)
            a -= 360;
        transform.rotate(a * f, Qt::ZAxis);
    } else if (mAnimationProperty.action() == kFlip) {
        if (mAnimationProperty.value(QStringLiteral("direction")).toString() == QLatin1String("x"))
            transform.scale(1 - 2 * f, 1);
        else
            transform.scale(1, 1 - 2 * f);
    } else {
        return;
    }
    // Replaces the former transform instead of combining with it. The factor is absolute, so
    // combined steps would add up to far too large a turn.
    editorArea()->imageItem()->setTransform(transform, false);
}

void EditorBasicMode::_dropAnimation()
{
    // The turn or flip of the photo before: its end would show that photo's result
    // in place of the one loaded now (or in the closed area) and keep its pixels.
    if (!isAnimating())
        return;
    mAnimation->stop();
    mAnimationImage = QImage();
    mAnimationProperty = ActionProperty();
    // The item stands partly turned or flipped at this moment, and the next photo would be drawn
    // with that transform.
    editorArea()->imageItem()->resetTransform();
    hideWaiting();
}

void EditorBasicMode::onAnimationFinished()
{
    hideWaiting();
    invalidateShadow();
    setImage(mAnimationImage, 0);
    mAnimationImage = QImage();
}

// ---- panels ----

void EditorBasicMode::onPanelFinished(bool accepted)
{
    auto *panel = qobject_cast<EditorPanel *>(sender());
    if (!panel)
        return;
    const QString id = panel->property("_id").toString();
    // The registry entry carries optional hooks of the tool's own code, so each is tested before
    // it is called.
    const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(id);

    if (const PanelTool *tool = fullScreenTool(id)) {
        if (accepted) {
            ActionProperty action = panel->actionProperty();
            // The worker's name comes from the table, whatever the panel put in. The hook below
            // runs afterwards and can still complete the action.
            action.setAction(QString::fromLatin1(tool->action));
            action.setActionName(tr(tool->titleKey));
            if (entry.accepted)
                entry.accepted(panel, action);
            // Asked for here with the panel's id, so this tool's own hook is tried first. doAction
            // asks again without an id and finds the surface made.
            if (action.action() == QLatin1String("3D"))
                _ensureOpenglSurface(id);
            doAction(qImage(), action);
        }
        // The panel is the sender of the signal being handled, so it is deleted only once control
        // is back in the event loop.
        panel->deleteLater();
        return;
    }
    if (!_isKeptId(id))
        return;

    if (accepted) {
        if (id == kDecoration) {
            _decorationAccepted(panel);
        } else {
            ActionProperty action = panel->actionProperty();
            if (entry.accepted)
                entry.accepted(panel, action);
            // Tested after the hook, which may add parameters. An action left without any runs
            // nothing and leaves no history step.
            if (!action.parameters().isEmpty()) {
                action.setAction(kFilm);
                doAction(qImage(), action);
            }
        }
    }
    // Set by imageLoaded when a photo arrived while the panel was closing. It is cleared first, so
    // that the next closing is final.
    if (panel->property("_panelReopen").toBool()) {
        panel->setProperty("_panelReopen", false);
        panel->showPanel();
    }
    // Comes after a possible reopening: the catalogue returns only if no kept panel is visible by
    // then.
    toggleSideFrame();
}

void EditorBasicMode::_decorationAccepted(EditorPanel *panel)
{
    const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(kDecoration);
    // Without the hook the result is empty and counts as no change. "change" keeps the decoration
    // editable on the item, "merge" draws it into the pixels.
    const QString result = entry.resultAction ? entry.resultAction(panel) : QString();
    if (result != QLatin1String("change") && result != QLatin1String("merge"))
        return;
    EditorImageItem *item = imageItem();
    // Applied before the two cases part, since both the name of the step and the merged rendering
    // read the item's new state.
    item->restoreState(entry.resultState ? entry.resultState(panel) : QVariant(), false);

    if (result == QLatin1String("change")) {
        ActionProperty action(kDecoration, {{QStringLiteral("cmd"), QStringLiteral("change")}});
        const int mode = item->decorationMode();
        action.setActionName(mode == 3   ? tr("decoration/frames")
                             : mode == 2 ? tr("decoration/shapes")
                                         : tr("decoration/borders"));
        // The pixels are the same as before; what changed is the decoration kept beside them.
        historyAdd(qImage(), action, 0, false);
        return;
    }

    const QImage merged = entry.render ? entry.render(item->clone(true)) : QImage();
    if (merged.isNull()) {
        showToast(tr("editor/applyfailed"));
        return;
    }
    // Taken before the decoration is cleared. Replaying the merge needs this state to draw the
    // same decoration again in historyAction.
    const QVariant previous = item->state(false);
    // The decoration is part of the pixels from here on; left on the item, it would be drawn a
    // second time around the merged picture.
    item->setDecorationMode(0);
    ActionProperty action(kDecoration, {{QStringLiteral("cmd"), QStringLiteral("merge")},
                                        {QStringLiteral("prevImageState"), previous}});
    action.setActionName(tr("decoration/merge"));
    historyAdd(merged, action, 0, true);
    invalidateShadow();
    setImage(merged, 0);
}

// ---- the history ----

void EditorBasicMode::historyAction(const QImage &image, const ActionProperty &property)
{
    // Anything but a decoration step is run again by its worker, and the answer comes through
    // onProcessFinished.
    if (property.action() != kDecoration) {
        doAction(image, property);
        return;
    }
    if (property.value(QStringLiteral("cmd")).toString() != QLatin1String("merge")) {
        // A decoration step other than a merge altered no pixels, so the picture it started from
        // is also its result.
        historyActionFinished(image);
        return;
    }
    const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(kDecoration);
    QImage rendered;
    if (entry.render) {
        // The merge is repeated on a separate item built from the given picture and the stored
        // state, so the canvas is not touched. Without a render hook the history gets a null
        // picture.
        auto *item = new EditorImageItem;
        item->setImage(image);
        item->restoreState(property.value(QStringLiteral("prevImageState")), true);
        rendered = entry.render(item);
    }
    historyActionFinished(rendered);
}

void EditorBasicMode::historyImageChanged(const QImage &image, const ActionProperty &property, const QVariantMap &,
                                          int direction)
{
    invalidateShadow();
    // The direction selects the animation: -1 plays the step's undo property, 1 the step itself.
    setResultImage(image, property, direction);
}
