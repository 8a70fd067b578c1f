/*
 * Joins a brush engine to the editor as one of two kinds, draw or scatter, with a control panel, a
 * list of tips read from .ini files and a handler for canvas commands. Choosing a tip leads to
 * updatePath(), which stores the settings of the tip being left, parses the new one and brings
 * engine and widgets to the same values. Slider changes go to the engine first, then to the
 * preview and the saved configuration. Strokes arrive through processCommand(), while prepare()
 * and release() give the engine its images and take them back. The panel has to exist before
 * enter() can load the tips.
 */
#include "EditorBrushDraw.h"

#include "BlendModeComboBox.h"
#include "BrushDrawContext.h"
#include "BrushDrawEngine.h"
#include "BrushPreviewWidget.h"
#include "CategoryInfo.h"
#include "CoColorButton.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "EditorBrushFactory.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The initialiser runs the registration during static initialisation, so no other code has to call
// it. The lambda builds a new brush at each call, and the id decides its kind.
const bool kDrawBrushRegistered =
    EditorBrushFactory::registerBrush(1, [] { return new EditorBrushDraw(EditorBrushDraw::Draw); });
const bool kScatterBrushRegistered =
    EditorBrushFactory::registerBrush(2, [] { return new EditorBrushDraw(EditorBrushDraw::Scatter); });

// Bounds what loadConfig() reads from one tip file; text after the first 64 KiB is ignored.
constexpr qint64 kTipConfigMaxBytes = 64 * 1024;
// The alpha byte is left at zero because QColor's QRgb constructor ignores it and gives an opaque
// colour.
const QRgb kTipItemColor = 0xA5ACB2;

// Two numbers "a,b" of a tip setting, each bounded; the fallback when there are
// fewer than two, when one is not finite or when the first exceeds the second.
QPair<double, double> drawBrushRange(const QVariantMap &settings, const QString &key, double low, double high,
                                     QPair<double, double> fallback)
{
    if (!settings.contains(key))
        return fallback;
    const QStringList parts = settings.value(key).toString().split(QLatin1Char(','));
    if (parts.size() < 2)
        return fallback;
    const double a = parts.at(0).trimmed().toDouble();
    const double b = parts.at(1).trimmed().toDouble();
    if (!std::isfinite(a) || !std::isfinite(b))
        return fallback;
    const double lo = std::clamp(a, low, high);
    const double hi = std::clamp(b, low, high);
    // The order is judged after clamping. With bounds 0 to 100, "80,20" gives the fallback, while
    // "150,120" becomes 100,100 and is accepted.
    return lo <= hi ? qMakePair(lo, hi) : fallback;
}

} // namespace

// ------------------------------------------------------------------ delegate

EditorBrushDrawItemDelegate::EditorBrushDrawItemDelegate()
    : CoImageListFileItemDelegate({QStringLiteral("-t.png"), QStringLiteral("-t.jpg")})
{
}

// Draws from the "defpath" entry that tipGroups() stored with the item, not from the path
// argument, which is ignored.
void EditorBrushDrawItemDelegate::drawImage(QPainter *painter, const QString &, const QVariant &data,
                                            const QSize &size, const QRect &rect, bool selected)
{
    const QString defpath = data.toMap().value(QStringLiteral("defpath")).toString();
    // The base looks for the thumbnails beside the path without its extension.
    CoImageListFileItemDelegate::drawImage(painter, defpath + QStringLiteral(".xxx"), data, size, rect, selected);
}

// ------------------------------------------------------------------ brush

EditorBrushDraw::EditorBrushDraw(BrushDrawType kind) : mKind(kind), mEngine(new BrushDrawEngine)
{
    // The low eight flags are cleared first, so of these the brush has just the ones set on the
    // next line.
    setFlags(0xff, false);
    setFlags(CommandBrush | HasUndo | HasPlusMinus, true);
    connect(mEngine, &BrushDrawEngine::progressChanged, this, &EditorBrush::emitProgressChanged);
    connect(mEngine, &BrushDrawEngine::rectUpdated, this, &EditorBrush::rectUpdated);
    connect(mEngine, &BrushDrawEngine::endJob, this, &EditorBrush::workFinished);
    // Has to come after the engine is created, since onRestoreConfig() writes the restored values
    // straight into it.
    restoreConfig();
}

EditorBrushDraw::~EditorBrushDraw()
{
    // The engine is created without a parent, so the brush owns it and frees it here.
    delete mEngine;
    mEngine = nullptr;
}

QString EditorBrushDraw::name() const
{
    return mKind == Draw ? tr("brush/draw") : tr("brush/scatter");
}

QString EditorBrushDraw::iconName() const
{
    return mKind == Draw ? QStringLiteral("editor_draw") : QStringLiteral("editor_scatter");
}

QString EditorBrushDraw::configName() const
{
    return mKind == Draw ? QStringLiteral("Draw") : QStringLiteral("Scatter");
}

QString EditorBrushDraw::tipRoot(BrushDrawType kind)
{
    return kind == Draw ? QStringLiteral(":/res/brushes/draw") : QStringLiteral(":/res/brushes/scatter");
}

// Filters a path from the saved configuration: it must end in ".ini", in lower case, and be
// accepted by CoResource under this kind's tip folder. The answer is the path as given, not the
// resolved one, or an empty string, which the rest of the class takes as no tip chosen.
QString EditorBrushDraw::_acceptedTipPath(const QString &path) const
{
    if (!path.endsWith(QLatin1String(".ini")))
        return QString();
    const QString accepted = CoResource::contentFile(path, tipRoot(mKind));
    return accepted.isEmpty() ? QString() : path;
}

void EditorBrushDraw::onSaveConfig(QVariantMap &map) const
{
    // Written as text, and onRestoreConfig() reads it back through toString().
    map.insert(QStringLiteral("amount"), QString::number(mEngine->amount()));
    map.insert(QStringLiteral("path"), mCurrentPath);
}

void EditorBrushDraw::onRestoreConfig(const QVariantMap &map)
{
    bool ok = false;
    const int amount = map.value(QStringLiteral("amount")).toString().toInt(&ok);
    // A missing or unreadable amount becomes 50, while a number out of range is clamped: "250"
    // gives 100 and "0" gives 1.
    mEngine->setAmount(ok ? std::clamp(amount, 1, 100) : 50);
    mCurrentPath = _acceptedTipPath(map.value(QStringLiteral("path")).toString());
    // onSaveConfig() above stores neither blend mode nor opacity, so a restore puts both at fixed
    // starting values.
    mEngine->setBlendMode(ColorUtil::BlendNormal);
    mEngine->setOpacity(100);
}

// Adds the file's key=value lines to the map. False means the file could not be opened; an empty
// file still answers true. Entries already in the map stay unless the file has the same key, and
// of duplicate keys the last one wins.
bool EditorBrushDraw::loadConfig(const QString &path, QVariantMap &map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.read(kTipConfigMaxBytes));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        // Trimming also removes the carriage return that Windows line ends leave after the split.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        // Drops lines without an equals sign, such as a section header, and lines with nothing
        // before it. The value runs from the first equals sign to the end, so it may contain more
        // of them.
        if (equals <= 0)
            continue;
        map.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return true;
}

// Works in two passes: first the tip files are sorted into buckets by the first word of their
// name, then each category collects the buckets of its prefixes in its own order. A tip whose
// prefix is in no category does not appear in the result.
QList<CoImageListGroup> EditorBrushDraw::tipGroups(BrushDrawType kind)
{
    const QString root = CoResource::path(tipRoot(kind));
    const QList<CategoryInfo> categories = CategoryInfo::load(tipRoot(kind));
    QStringList folders{QStringLiteral("free"), QStringLiteral("pro")};
    if (CoSettings::isTesting())
        folders << QStringLiteral("test");
    QHash<QString, QList<CoImageListItem>> byPrefix;
    for (const QString &folder : folders) {
        const QFileInfoList files = CoResource::filesBelow(root + QLatin1Char('/') + folder, {QStringLiteral("*.ini")});
        for (const QFileInfo &file : files) {
            const QString filePath = file.filePath();
            const QString key = file.completeBaseName().toLower();
            // A file called just ".ini" has an empty base name, and name[0] below needs at least
            // one character.
            if (key.isEmpty())
                continue;
            QString name = key;
            name.replace(QLatin1Char('-'), QLatin1Char(' '));
            name[0] = name.at(0).toUpper();
            const int dash = key.indexOf(QLatin1Char('-'));
            // "soft-round-2.ini" gets the name "Soft round 2" and the prefix "soft"; a key without
            // a dash is its own prefix.
            const QString prefix = dash < 0 ? key : key.left(dash);
            // Cutting four characters removes ".ini", which leaves the stem that drawImage()
            // extends to find the thumbnails.
            byPrefix[prefix].append(CoImageListItem(key, name, filePath, QColor(kTipItemColor),
                                                    QVariantMap{{QStringLiteral("defpath"), filePath.left(filePath.size() - 4)}}));
        }
    }
    QList<CoImageListGroup> groups;
    for (const CategoryInfo &category : categories) {
        QList<CoImageListItem> items;
        for (const QString &prefix : category.prefixes) {
            // value() returns a copy, so sorting leaves the bucket as it was and a prefix named by
            // two categories serves both. The sort is stable: for equal keys the "free" tip stays
            // ahead of the "pro" one.
            QList<CoImageListItem> ofPrefix = byPrefix.value(prefix);
            std::stable_sort(ofPrefix.begin(), ofPrefix.end(),
                             [](const CoImageListItem &a, const CoImageListItem &b) { return a.key < b.key; });
            items << ofPrefix;
        }
        for (CoImageListItem &item : items)
            item.color = QColor(kTipItemColor);
        // Appended even when it has no items, so the groups match the categories one to one.
        groups << CoImageListGroup(QString(), items);
    }
    return groups;
}

void EditorBrushDraw::loadData()
{
    // Without a panel mDataLoaded stays as it was, so a later enter() can still load the tips.
    if (!mTipList)
        return;
    mTipList->setData(tipGroups(mKind));
    if (!mCurrentPath.isEmpty())
        mTipList->setFilePath(mCurrentPath);
    mTipList->repaintIndex(-1);
    mDataLoaded = true;
}

// Builds the panel from the engine's current values. The rows appear in the order of the calls
// below, and controls that one kind does not use are created and hidden, so the other methods can
// address them either way.
QWidget *EditorBrushDraw::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);

    mTipList = new CoImageListWidget(widget);
    mTipList->setImageSize(QSize(40, 40));
    mTipList->setColumnCount(5);
    mTipList->setRowCount(2.5);
    mTipList->setClickedEnabled(false);
    mTipList->setTracking(false);
    auto *delegate = new EditorBrushDrawItemDelegate;
    // With the list as its parent, the delegate is deleted together with it.
    delegate->setParent(mTipList);
    delegate->setAspectRatioMode(Qt::IgnoreAspectRatio);
    mTipList->setItemDelegate(delegate);
    layout->addWidget(mTipList, 1);

    mPreview = new BrushPreviewWidget(widget);
    mPreview->setFixedHeight(70);
    layout->addWidget(mPreview);

    auto slider = [&](const QString &prefix, double low, const QVector<double> &stops, double high, double value) {
        auto *box = new CoSliderBox(CoSliderBox::Integer, widget);
        box->setSliderType(CoSlider::Bar);
        box->setPrefix(prefix);
        box->setRange(low, stops, high);
        box->setValue(value);
        layout->addWidget(box);
        return box;
    };
    // Replaces the amount restored from the configuration, so the scatter panel starts at full
    // strength. It must precede the slider, which takes its value from the engine.
    if (mKind == Scatter)
        mEngine->setAmount(100);
    mStrengthSlider = slider(tr("strength"), 1, {50}, 100, mEngine->amount());
    mAspectSlider = slider(tr("filteroption/aspectratio"), -100, {-50, 0, 50}, 100, mEngine->aspect());
    mAngleSlider = slider(tr("angle"), -90, {0}, 90, mEngine->angle());
    if (mKind == Scatter)
        mAngleSlider->hide();
    mSpacingCheckBox = new QCheckBox(tr("spacing"), widget);
    mSpacingCheckBox->setChecked(mEngine->useSpacing());
    layout->addWidget(mSpacingCheckBox);
    // clicked() fires on user action but not on setChecked(), so setting the box from code does
    // not reach the slot.
    connect(mSpacingCheckBox, &QCheckBox::clicked, this, &EditorBrushDraw::onSpacingChanged);
    mSpacingSlider = slider(tr("spacing"), 1, {10, 20, 50}, 100, mEngine->spacing());
    mSpacingSlider->setEnabled(mEngine->useSpacing());
    mColorRangeSlider = slider(tr("filteroption/colorrange") + QStringLiteral(" (") + tr("filteroption/hueangle")
                                   + QStringLiteral(")"),
                               0, {30}, 180, 0);
    // Hidden just for the start: updatePath() shows it for a tip that asks for a user-chosen hue
    // range.
    if (mKind == Draw)
        mColorRangeSlider->hide();

    auto *colorRow = new QHBoxLayout;
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->addStretch(1);
    mColorButton = new CoColorButton(widget);
    mColorButton->setOpacityEnabled(false);
    if (mKind == Scatter) {
        mColorButton->setColor(Qt::yellow);
        mEngine->setColor(Qt::yellow);
    } else {
        mColorButton->setColor(Qt::white);
    }
    mColorButton->setMaximumWidth(mStrengthSlider->spinBoxWidgetWidth() + 8);
    colorRow->addWidget(mColorButton);
    layout->addLayout(colorRow);
    connect(mColorButton, &CoColorButton::colorChanged, this, &EditorBrushDraw::onColorChanged);

    addMoreButton(layout);
    mMoreFrame = new QWidget(widget);
    auto *grid = new QGridLayout(mMoreFrame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("blendmode/blendmode"), mMoreFrame), 0, 0);
    mBlendList = new CompositionModeComboBox(mMoreFrame);
    // The combo box works with QPainter composition modes and the engine with ColorUtil blend
    // modes, so the value is translated through the shared id. onBlendChanged() goes the opposite
    // way.
    mBlendList->setMode(ColorUtil::compositionModeFromId(ColorUtil::idOfBlendMode(mEngine->blendMode())));
    WheelEventEater::instance()->addComboBox(mBlendList);
    grid->addWidget(mBlendList, 0, 1);
    connect(mBlendList, QOverload<int>::of(&CompositionModeComboBox::currentIndexChanged), this,
            &EditorBrushDraw::onBlendChanged);
    mOpacitySlider = new CoSliderBox(CoSliderBox::Integer, mMoreFrame);
    mOpacitySlider->setSliderType(CoSlider::Bar);
    mOpacitySlider->setPrefix(tr("opacity"));
    mOpacitySlider->setRange(0, 50, 100);
    mOpacitySlider->setValue(mEngine->opacity());
    mOpacitySlider->setTracking(true);
    grid->addWidget(mOpacitySlider, 1, 0, 1, 2);
    layout->addWidget(mMoreFrame);
    mMoreFrame->hide();

    const QList<CoSliderBox *> group{mStrengthSlider, mAspectSlider, mAngleSlider, mSpacingSlider, mColorRangeSlider,
                                     mOpacitySlider};
    CoSliderBox::adjustGroupLayout(group);
    // Connected last, so the starting values set above do not run onSliderChanged() and save the
    // configuration.
    for (CoSliderBox *box : group)
        connect(box, &CoSliderBox::valueChanged, this, &EditorBrushDraw::onSliderChanged);
    return widget;
}

void EditorBrushDraw::onMoreButtonToggled(int, bool checked)
{
    if (mMoreFrame)
        mMoreFrame->setVisible(checked);
}

void EditorBrushDraw::enter()
{
    // Lets the work below happen once. A second connect would make every tip choice run
    // onFileSelected() twice.
    if (mDataLoaded || !mTipList)
        return;
    loadData();
    // Connected after loadData(), so selecting the remembered tip there does not reach the slot;
    // updatePath() is called directly instead.
    connect(mTipList, &CoImageListWidget::fileSelected, this, &EditorBrushDraw::onFileSelected);
    updatePath();
}

void EditorBrushDraw::prepare(const QImage *source, QImage *result)
{
    // Hands over the caller's pointers, not copies made here. release() puts null in their place.
    mEngine->init(source, result, false);
}

void EditorBrushDraw::release()
{
    mEngine->init(nullptr, nullptr, false);
}

bool EditorBrushDraw::isBusy() const
{
    return mEngine->jobCount() != 0;
}

void EditorBrushDraw::finishWork()
{
    mEngine->finishJobs();
}

void EditorBrushDraw::setRadius(int radius)
{
    // Reaches the engine only. The size remembered for each tip is mBrushRadius, which
    // RadiusCommand sets separately.
    mEngine->setRadius(radius);
}

QVariantMap EditorBrushDraw::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    // RestoreCommand reads this "data" entry back from the brush parameters, so both places must
    // use the same key.
    map.insert(QStringLiteral("data"), mEngine->parameters());
    return map;
}

void EditorBrushDraw::_refreshPreview()
{
    // There is no preview until createControlWidget() has run.
    if (mPreview)
        mPreview->refreshParam(mEngine);
}

void EditorBrushDraw::onSliderChanged(double value)
{
    // One slot serves all six sliders and tells them apart by the signal's sender, so it is meant
    // to be reached through a connection, not called directly.
    QObject *from = sender();
    const int v = int(value);
    if (from == mStrengthSlider)
        mEngine->setAmount(v);
    else if (from == mSpacingSlider)
        mEngine->setSpacing(v);
    else if (from == mAngleSlider)
        mEngine->setAngle(v);
    else if (from == mAspectSlider)
        mEngine->setAspect(v);
    else if (from == mOpacitySlider)
        mEngine->setOpacity(v);
    else if (from == mColorRangeSlider)
        mEngine->setHueRange(v);
    _refreshPreview();
    saveConfig();
}

void EditorBrushDraw::onSpacingChanged()
{
    const bool on = mSpacingCheckBox && mSpacingCheckBox->isChecked();
    // The choice is kept per tip: updatePath() stores it in mTipMemory when another tip is chosen.
    mEngine->setUseSpacing(on);
    if (mSpacingSlider)
        mSpacingSlider->setEnabled(on);
    _refreshPreview();
}

void EditorBrushDraw::onColorChanged(QColor color)
{
    mEngine->setColor(color);
    _refreshPreview();
}

void EditorBrushDraw::onBlendChanged(int index)
{
    const QPainter::CompositionMode mode = CompositionModeComboBox::indexToCompositionMode(index);
    const ColorUtil::BlendMode blend = ColorUtil::blendModeFromId(ColorUtil::idOfCompositiondMode(mode));
    // Skips the save and the preview when the chosen entry maps to the mode already in use.
    if (blend == mEngine->blendMode())
        return;
    mEngine->setBlendMode(blend);
    saveConfig();
    _refreshPreview();
}

void EditorBrushDraw::onFileSelected(QString, bool)
{
    // Comes before saving because it sets mCurrentPath, which onSaveConfig() writes as the tip to
    // restore.
    updatePath();
    saveConfig();
}

// Switches engine and panel from the tip in mCurrentPath to the one selected in the list. Values
// are gathered in locals from defaults, then the .ini file, then the memory of an earlier visit,
// and after that are applied to both sides.
void EditorBrushDraw::updatePath()
{
    const QString path = mTipList ? mTipList->filePath() : QString();
    const QString imagePath = path.left(path.size() - 4) + QStringLiteral(".png");
    // Read before the tip being left is stored below. On the first run the memory is therefore
    // empty, and the tip takes its defaults instead of the panel's starting values.
    const QVariantMap remembered = mTipMemory.value(path).toMap();
    if (mColorRangeSlider)
        mColorRangeSlider->hide();
    if (!mCurrentPath.isEmpty()) {
        QVariantMap leaving;
        // A radius of 0 is not stored, so on return the lookup finds no brushSize and the size
        // from the .ini file is used.
        if (mBrushRadius != 0)
            leaving.insert(QStringLiteral("brushSize"), mBrushRadius);
        leaving.insert(QStringLiteral("angle"), mAngleSlider ? mAngleSlider->value() : double(mEngine->angle()));
        leaving.insert(QStringLiteral("aspect"), mAspectSlider ? mAspectSlider->value() : double(mEngine->aspect()));
        leaving.insert(QStringLiteral("useSpacing"),
                       mSpacingCheckBox ? mSpacingCheckBox->isChecked() : mEngine->useSpacing());
        leaving.insert(QStringLiteral("spacing"),
                       mSpacingSlider ? mSpacingSlider->value() : double(mEngine->spacing()));
        mTipMemory.insert(mCurrentPath, leaving);
    }

    QVariantMap settings;
    int spacing = 1;
    bool fixedSpacing = false;
    bool sizeRequested = false;
    int requestedSize = 0;
    QPair<double, double> strengthRange(1, 100);
    QPair<double, double> spaceRange(0.01, 2);
    double previewScale = 1;
    QVariantMap jitter;
    auto show = [](QWidget *w, bool on) {
        if (w)
            w->setVisible(on);
    };
    // An empty path or an unreadable file takes the else branch: image mask, all spacing controls
    // shown and the defaults above.
    if (!path.isEmpty() && loadConfig(path, settings)) {
        const QString mode = settings.value(QStringLiteral("mode")).toString();
        if (mode == QLatin1String("internal")) {
            mEngine->setMode(BrushDrawMask::MaskInternal);
            show(mColorButton, true);
        } else if (mode == QLatin1String("color")) {
            mEngine->setMode(BrushDrawMask::MaskColor);
            show(mColorButton, false);
        } else {
            mEngine->setMode(BrushDrawMask::MaskImage);
            show(mColorButton, true);
        }
        if (settings.contains(QStringLiteral("spacing"))) {
            // A tip that names a spacing fixes it, and the controls are hidden below. "250"
            // becomes 100, and text that is no number reads as 0 and becomes 1.
            spacing = std::clamp(settings.value(QStringLiteral("spacing")).toString().toInt(), 1, 100);
            fixedSpacing = true;
        }
        show(mSpacingSlider, !fixedSpacing);
        show(mSpacingCheckBox, !fixedSpacing);
        strengthRange = drawBrushRange(settings, QStringLiteral("strength-range"), 0, 100, {1, 100});
        spaceRange = drawBrushRange(settings, QStringLiteral("space-range"), 0.01, 10, {0.01, 2});
        if (settings.contains(QStringLiteral("preview-scale"))) {
            const double scale = settings.value(QStringLiteral("preview-scale")).toString().toDouble();
            // A scale outside 0.1 to 5 is replaced by 1, not clamped: 8 gives 1, not 5.
            previewScale = std::isfinite(scale) && scale >= 0.1 && scale <= 5 ? scale : 1;
        }
        if (settings.contains(QStringLiteral("brush-size"))) {
            sizeRequested = true;
            requestedSize = std::clamp(settings.value(QStringLiteral("brush-size")).toString().toInt(), 0, 60);
        }
        // Every "jitter-" entry goes to the engine as text, including those that also steer the
        // panel below.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            if (it.key().startsWith(QLatin1String("jitter-")))
                jitter.insert(it.key(), it.value().toString());
        if (settings.value(QStringLiteral("jitter-userhue")).toString().toInt() == 1 && mColorRangeSlider) {
            const QStringList hue = settings.value(QStringLiteral("jitter-hue")).toString().split(QLatin1Char(','));
            {
                // The blocker keeps onSliderChanged() from saving in the middle of the switch; the
                // engine gets the value from setHueRange() further down.
                const QSignalBlocker blocker(mColorRangeSlider);
                // The sign is dropped and just the first number counts, so "-25,25" sets the
                // slider to 25.
                mColorRangeSlider->setValue(std::abs(hue.isEmpty() ? 0 : hue.first().trimmed().toInt()));
            }
            mColorRangeSlider->show();
        }
        // Has to follow the hue block, because it hides the slider that block may just have shown.
        if (settings.value(QStringLiteral("jitter-colortype")).toString() == QLatin1String("absolute")) {
            show(mColorButton, false);
            show(mColorRangeSlider, false);
        }
    } else {
        mEngine->setMode(BrushDrawMask::MaskImage);
        show(mSpacingSlider, true);
        show(mSpacingCheckBox, true);
        show(mColorButton, true);
    }

    if (mPreview)
        mPreview->setPreviewScale(previewScale);
    mEngine->setAmountRange(int(strengthRange.first), int(strengthRange.second));
    mEngine->setSpaceRange(spaceRange.first, spaceRange.second);
    // Strength is not part of the per-tip memory, so the slider's value carries over from one tip
    // to the next.
    mEngine->setAmount(mStrengthSlider ? int(mStrengthSlider->value()) : mEngine->amount());
    mEngine->setPath(imagePath);
    mEngine->setJitterParams(jitter);
    mEngine->setHueRange(mColorRangeSlider ? int(mColorRangeSlider->value()) : 0);

    // Values for a tip with no memory yet: no rotation, neutral aspect and spacing switched on.
    int angle = 0;
    int aspect = 0;
    bool spacingOn = true;
    if (!remembered.isEmpty()) {
        angle = remembered.value(QStringLiteral("angle")).toInt();
        aspect = remembered.value(QStringLiteral("aspect")).toInt();
        // A spacing fixed by the .ini file wins over the remembered one, and spacing then stays
        // on.
        if (!fixedSpacing) {
            spacingOn = remembered.value(QStringLiteral("useSpacing"), true).toBool();
            if (remembered.contains(QStringLiteral("spacing")))
                spacing = std::clamp(remembered.value(QStringLiteral("spacing")).toInt(), 1, 100);
        }
    }
    {
        // Without the blockers each setValue() would update the engine, refresh the preview and
        // save while half of the values still belong to the old tip. QSignalBlocker accepts null,
        // so a missing panel is no problem here.
        const QSignalBlocker a(mAngleSlider);
        const QSignalBlocker b(mAspectSlider);
        const QSignalBlocker c(mSpacingCheckBox);
        const QSignalBlocker d(mSpacingSlider);
        if (mAngleSlider)
            mAngleSlider->setValue(angle);
        if (mAspectSlider)
            mAspectSlider->setValue(aspect);
        if (mSpacingCheckBox)
            mSpacingCheckBox->setChecked(spacingOn);
        if (mSpacingSlider) {
            mSpacingSlider->setValue(spacing);
            mSpacingSlider->setEnabled(spacingOn);
        }
    }
    // The widgets were silent, so the engine has to be given the same values explicitly.
    mEngine->setAngle(angle);
    mEngine->setAspect(aspect);
    mEngine->setUseSpacing(spacingOn);
    mEngine->setSpacing(spacing);

    // A size is announced only for tips that name one, and the remembered size wins: with
    // brush-size=20 and 35 remembered, 35 is sent. A remembered 80 is cut to 60.
    if (sizeRequested) {
        int size = requestedSize;
        if (remembered.contains(QStringLiteral("brushSize")))
            size = std::clamp(remembered.value(QStringLiteral("brushSize")).toInt(), 0, 60);
        emit brushSizeChanged(size);
    }
    _refreshPreview();
    // Set last, because until here mCurrentPath names the tip whose settings are being stored.
    mCurrentPath = path;
}

// Single entry point for canvas commands and queries. Queries answer a value; commands and unknown
// ids answer an invalid QVariant.
QVariant EditorBrushDraw::processCommand(int id, const QVariant &value)
{
    switch (id) {
    case PressCommand:
        mEngine->pressed(value.toPoint());
        return QVariant();
    case MoveCommand:
        mEngine->moved(value.toPoint());
        return QVariant();
    case ReleaseCommand:
        mEngine->released(value.toPoint());
        return QVariant();
    case ModifiedQuery:
        // Once every stroke is undone this is false, even if redo steps remain.
        return mEngine->undoCount() > 0;
    case UndoCountQuery:
        return mEngine->undoCount();
    case RedoCountQuery:
        return mEngine->redoCount();
    case DiscardCommand:
        mEngine->reset();
        return QVariant();
    case UndoCommand:
    case RedoCommand: {
        // The image travels as a pointer inside the map, and without one the step is skipped,
        // leaving the undo history untouched.
        auto *image = static_cast<QImage *>(brushDrawPointer(value.toMap().value(QStringLiteral("resultImage"))));
        if (!image)
            return QVariant();
        if (id == UndoCommand)
            mEngine->undo(image);
        else
            mEngine->redo(image);
        return QVariant();
    }
    case RestoreCommand: {
        const QVariantMap job = value.toMap();
        auto *source = static_cast<const QImage *>(brushDrawPointer(job.value(QStringLiteral("sourceImage"))));
        auto *result = static_cast<QImage *>(brushDrawPointer(job.value(QStringLiteral("resultImage"))));
        // Both pictures are required; if either is absent, nothing is restored.
        if (!source || !result)
            return QVariant();
        mEngine->restore(source, result,
                         job.value(QStringLiteral("brushParameters")).toMap().value(QStringLiteral("data")));
        return QVariant();
    }
    case ModeCommand:
        mEngine->setDrawMode(value.toInt() != 0 ? BrushDrawEngine::DrawMinus : BrushDrawEngine::DrawPlus);
        return QVariant();
    case RadiusCommand:
        // Only remembered here, for updatePath() to store as the brushSize of the tip being left.
        mBrushRadius = value.toInt();
        return QVariant();
    default:
        return QVariant();
    }
}
