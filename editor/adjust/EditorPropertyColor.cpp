/*
 * Gathers many colour controls into one parameter map and hands it, as the single entry of a
 * "filterList", to a manager worker that holds a colour worker. On entry resetParameterUi loads
 * the controls before the source is requested, because onSourceImagePrepared takes them as they
 * stand. From then on onParameterChanged handles the links between controls and requests a task.
 * The key stored on each slider box ties together creation, loading and makeProperty, so a new
 * table row needs no other code to be saved and restored. Hidden controls mark features whose
 * worker is not registered.
 */
#include "EditorPropertyColor.h"

#include "CoSliderBox.h"
#include "Filter3DlutWorker.h"
#include "FilterColorWorker.h"
#include "FilterWorkerRegistry.h"
#include "WheelEventEater.h"
#include "WidgetUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One string serves as the item's id in the manager worker, the "mode" parameter, the id in the
// filter list and the action of the property. The search in resetParameterUi depends on that id
// matching what makeProperty wrote.
const QString kColorId = QStringLiteral("Color");
// These four keys belong to rows built outside the tables, because the panel keeps pointers to
// their boxes.
const QString kHdrDark = QStringLiteral("hdr/ldrtonemap");
const QString kHdrBright = QStringLiteral("hdr/drago");
const QString kMagicDark = QStringLiteral("magiccolor/amountDrk");
const QString kMagicBright = QStringLiteral("magiccolor/amountBrt");

struct ColorRowSpec
{
    // The key is both the parameter name and the "_name" property of the box, so changing it cuts
    // the row off from values stored earlier.
    const char *key;
    const char *prefix;
    const char *suffix;
    const char *style;
    // The last number is both the starting value and the default, the value isModified treats as
    // unchanged.
    int min, stop, max, value;
};

// A stop of -1 lies outside 0 .. 100, which createSliderBox takes as a range without a middle
// stop.
const ColorRowSpec kColorTopRows[] = {
    {"screen", "filter/brighten", "", "", 0, -1, 100, 0},
    {"multiply", "filter/darken", "", "", 0, -1, 100, 0},
    {"overlay", "filter/deepen", "", "", 0, -1, 100, 0},
    {"vibrance", "filter/vibrance", "", "", 0, -1, 100, 0},
    {"clarity", "filter/clarity", "", "", 0, -1, 100, 0},
};
const ColorRowSpec kColorShadowRows[] = {
    {"shadow", "highlights/lightenshadows", "", "", 0, 50, 100, 0},
    {"highlight", "highlights/darkenhighlights", "", "", 0, 50, 100, 0},
};
// Temperature is the one row here whose neutral value is not 0: it rests at 6500, its middle stop,
// between 3000 and 15000.
const ColorRowSpec kColorToneRows[] = {
    {"contrast", "color/contrast", "", "", -100, 0, 100, 0},
    {"saturation", "color/saturation", "", "", -100, 0, 100, 0},
    {"temperature", "color/temperature", "", "temperature", 3000, 6500, 15000, 6500},
    {"tint", "color/tint", "", "tint", -100, 0, 100, 0},
};
// These rows sit in the collapsible frame. The red, green and blue rows name both ends of their
// scale, the prefix for the low end and the suffix for the high end.
const ColorRowSpec kColorMoreRows[] = {
    {"exposure", "color/exposure", "", "", -100, 0, 100, 0},
    {"gamma", "color/gammabright", "", "", -100, 0, 100, 0},
    {"brightness", "color/bright", "", "", -100, 0, 100, 0},
    {"bw/blackAmount", "highlights/blacks", "", "", -100, 0, 100, 0},
    {"bw/whiteAmount", "highlights/whites", "", "", -100, 0, 100, 0},
    {"hue", "color/hue", "", "", -180, 0, 180, 0},
    {"red", "color/cyan", "color/red", "cyan-red", -100, 0, 100, 0},
    {"green", "color/magenta", "color/green", "magenta-green", -100, 0, 100, 0},
    {"blue", "color/yellow", "color/blue", "yellow-blue", -100, 0, 100, 0},
    {"dodge", "brush/dodge", "", "", 0, -1, 100, 0},
    {"burn", "brush/burn", "", "", 0, -1, 100, 0},
    {"vivid", "brush/vivid", "", "", 0, -1, 100, 0},
};

QFrame *colorSeparator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Wraps a layout in a frame that starts hidden, so a whole group can be shown or hidden with one
// call. Widgets already in the layout, and those added later, become children of the frame and
// follow its visibility.
QFrame *colorSection(QWidget *parent, QBoxLayout *layout)
{
    auto *frame = new QFrame(parent);
    layout->setParent(nullptr);
    frame->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    frame->hide();
    return frame;
}

// The strength items of the auto level and auto contrast boxes.
void fillStrengthBox(QComboBox *box)
{
    // The item data equals the item's position; makeProperty stores the data, while isModified
    // compares the index with 0.
    box->addItem(QString(), 0);
    box->addItem(QObject::tr("filter/low"), 1);
    box->addItem(QObject::tr("filter/mid"), 2);
    box->addItem(QObject::tr("filter/high"), 3);
}

// Asks the registry for a worker by class name, so the panel can hide a switch without creating
// the worker.
bool colorWorkerExists(const char *className)
{
    return FilterWorkerRegistry::contains(QString::fromLatin1(className));
}

} // namespace

EditorPropertyColor::EditorPropertyColor(EditorArea *area)
    : EditorAdjustWidget(area)
    , mWorker(new Filter3DlutManagerWorker)
{
    // mWorker is the manager; the colour worker is an item inside it, reached later through
    // getWorker with the same id.
    mWorker->addWorker(kColorId, new FilterColorWorker, Filter3DLutWorkerItem::LutAndReal);
    setWorker(mWorker);
    QVBoxLayout *content = contentLayout();
    content->setSpacing(6);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    mColorFilter = new QComboBox(this);
    // The untranslated item data goes into the property, not the shown text, so stored settings do
    // not depend on the language.
    mColorFilter->addItem(tr("color/original"), QString());
    mColorFilter->addItem(tr("filter/grayscale"), QStringLiteral("GrayScale"));
    mColorFilter->addItem(tr("filter/sepia"), QStringLiteral("Sepia"));
    mColorFilter->addItem(tr("filter/bandicoot"), QStringLiteral("Bandicoot"));
    // In button and menu texts a double ampersand stands for a literal one. A combo box item shows
    // its text as it is, so the pair is reduced to a single sign.
    mColorFilter->addItem(tr("filter/bw").replace(QStringLiteral("&&"), QStringLiteral("&")),
                          QStringLiteral("BlackAndWhite"));
    mNegative = new QCheckBox(tr("filter/negative"), this);
    grid->addWidget(mColorFilter, 0, 0);
    grid->addWidget(mNegative, 0, 1, Qt::AlignLeft);
    mAutoLevel = new QComboBox(this);
    mAutoContrast = new QComboBox(this);
    fillStrengthBox(mAutoLevel);
    fillStrengthBox(mAutoContrast);
    grid->addWidget(new QLabel(tr("filter/autolevel.short"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(mAutoLevel, 1, 1);
    grid->addWidget(new QLabel(tr("filter/autocontrast.short"), this), 2, 0, Qt::AlignRight);
    grid->addWidget(mAutoContrast, 2, 1);
    content->addLayout(grid);
    for (QComboBox *box : {mColorFilter, mAutoLevel, mAutoContrast}) {
        WheelEventEater::instance()->addComboBox(box);
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &EditorPropertyColor::onParameterChanged);
    }
    // The check boxes are connected through clicked, which setChecked does not emit, so loading
    // them does not count as user input.
    connect(mNegative, &QCheckBox::clicked, this, &EditorPropertyColor::onParameterChanged);
    content->addSpacing(6);

    // Works for any of the row tables, as the generic parameter keeps the array's length for the
    // loop. An empty suffix is passed on as an empty string without being translated.
    const auto addRows = [this](QBoxLayout *layout, const auto &rows) {
        for (const ColorRowSpec &r : rows)
            createSliderBox(layout, QString::fromLatin1(r.key), tr(r.prefix), *r.suffix ? tr(r.suffix) : QString(),
                            QString::fromLatin1(r.style), r.min, r.stop, r.max, r.value);
    };
    addRows(content, kColorTopRows);
    content->addWidget(colorSeparator(this));

    auto *switches = new QHBoxLayout;
    mHdr = new QCheckBox(tr("filter/hdr"), this);
    mMagicColor = new QCheckBox(tr("filter/magiccolor"), this);
    for (QCheckBox *box : {mHdr, mMagicColor}) {
        box->setProperty("_highlight", true);
        switches->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &EditorPropertyColor::onParameterChanged);
    }
    switches->addStretch();
    content->addLayout(switches);

    auto *skinLayout = new QHBoxLayout;
    mSkinTones = new QCheckBox(tr("filteroption/protectskintones"), this);
    connect(mSkinTones, &QCheckBox::clicked, this, &EditorPropertyColor::onParameterChanged);
    skinLayout->addWidget(mSkinTones);
    // Shared by the HDR and the magic colour switch; showSections shows it while at least one of
    // them is on.
    mSkinTonesFrame = colorSection(this, skinLayout);
    content->addWidget(mSkinTonesFrame);

    auto *hdrLayout = new QVBoxLayout;
    hdrLayout->setSpacing(6);
    mHdrFrame = colorSection(this, hdrLayout);
    // Created into the frame's layout after the frame was made; the box is given the frame as its
    // parent when it is added.
    mHdrBoxes[0] = createSliderBox(hdrLayout, kHdrDark, tr("filter/hdr"), QString(), QString(), 0, 50, 100, 50);
    mHdrBoxes[1] = createSliderBox(hdrLayout, kHdrBright,
                                   tr("filter/hdr") + QStringLiteral(" (") + tr("filter/vibrance") +
                                       QStringLiteral(")"),
                                   QString(), QString(), 0, 50, 100, 50);
    content->addWidget(mHdrFrame);

    auto *magicLayout = new QVBoxLayout;
    magicLayout->setSpacing(6);
    mMagicColorFrame = colorSection(this, magicLayout);
    mMagicBoxes[0] =
        createSliderBox(magicLayout, kMagicDark, tr("filter/magiccolor"), QString(), QString(), 0, 50, 100, 50);
    mMagicBoxes[1] = createSliderBox(magicLayout, kMagicBright,
                                     tr("filter/magiccolor") + QStringLiteral(" (") + tr("filter/brighten") +
                                         QStringLiteral(")"),
                                     QString(), QString(), 0, 50, 100, 50);
    content->addWidget(mMagicColorFrame);

    addRows(content, kColorShadowRows);
    content->addWidget(colorSeparator(this));
    addRows(content, kColorToneRows);
    content->addSpacing(6);
    addMoreButton(content);
    auto *moreLayout = new QVBoxLayout;
    moreLayout->setSpacing(6);
    mMoreFrame = colorSection(this, moreLayout);
    addRows(moreLayout, kColorMoreRows);
    content->addWidget(mMoreFrame);
    CoSliderBox::adjustGroupLayout(mBoxes);
    content->addStretch();

    // Switches whose worker nobody registered stay hidden at their starting values.
    mHdr->setVisible(colorWorkerExists("FilterHDRWorker"));
    mMagicColor->setVisible(colorWorkerExists("FilterMagicColorWorker"));
    const bool highlightShadow = colorWorkerExists("FilterHighlightShadowWorker");
    // The rows must exist by this point, because sliderBox returns null for a key it does not
    // find.
    sliderBox(QStringLiteral("shadow"))->setVisible(highlightShadow);
    sliderBox(QStringLiteral("highlight"))->setVisible(highlightShadow);

    addStandardButtons(WithCompare | WithReset);
    setMoreButtonChecked(false, -1);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

CoSliderBox *EditorPropertyColor::createSliderBox(QBoxLayout *layout, const QString &key, const QString &prefix,
                                                  const QString &suffix, const QString &style, int min, int stop,
                                                  int max, int value)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, this);
    box->setSliderType(CoSlider::Bar);
    box->setProperty("_name", key);
    box->setPrefix(prefix);
    if (!suffix.isEmpty())
        box->setSuffix(suffix);
    if (!style.isEmpty())
        box->sliderWidget()->setProperty("_style", style);
    // The stop counts when it lies strictly inside the range. For 0, 50, 100 it does; for 0, -1,
    // 100 the comparison fails and the range gets its two ends alone.
    if (min < stop && stop < max)
        box->setRange(min, stop, max);
    else
        box->setRange(min, max);
    // Value and default are set before the connection below, so building the panel requests no
    // task.
    box->setValue(value);
    box->setDefaultValue(value);
    layout->addWidget(box);
    mBoxes << box;
    connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyColor::onParameterChanged);
    return box;
}

// A linear search over the stored keys; null when no row carries the key.
CoSliderBox *EditorPropertyColor::sliderBox(const QString &key) const
{
    for (CoSliderBox *box : mBoxes)
        if (box->property("_name").toString() == key)
            return box;
    return nullptr;
}

void EditorPropertyColor::enter()
{
    EditorPropertyWidget::enter();
    // Loads the sub mode's settings if there are any, otherwise the neutral values. This must come
    // before the source is requested, since its arrival starts a task from the controls.
    resetParameterUi(true);
    prepareSourceImage(true, QSize(4096, 4096));
}

void EditorPropertyColor::leave()
{
    resetColorWorker();
    EditorAdjustWidget::leave();
}

// Runs when a new source has arrived, before the first task on it, and again on leaving. It resets
// the colour item inside the manager, not the manager itself.
void EditorPropertyColor::resetColorWorker()
{
    if (FilterWorker *worker = mWorker->getWorker(kColorId))
        worker->reset(QVariant());
}

void EditorPropertyColor::onSourceImagePrepared()
{
    resetColorWorker();
    requestTask();
}

void EditorPropertyColor::showSections()
{
    mHdrFrame->setVisible(mHdr->isChecked());
    mMagicColorFrame->setVisible(mMagicColor->isChecked());
    // The skin tone switch applies to both features, so either one brings it up.
    mSkinTonesFrame->setVisible(mHdr->isChecked() || mMagicColor->isChecked());
}

void EditorPropertyColor::resetParameterUi(bool fromSubMode)
{
    // Dozens of controls are set below, and without the block each change could request a task.
    // The block must be lifted on every path, so a return added in between would leave the panel
    // silent.
    WidgetUtil::blockSignalsChildren(this, true);
    // The reset button passes false, which gives the neutral values even in sub mode.
    const ActionProperty source = fromSubMode && isSubMode() ? subModeActionProperty() : ActionProperty();
    if (!source.parameters().isEmpty()) {
        QVariantMap parameters;
        bool found = false;
        // Looks for the entry makeProperty writes: the first one with the colour id supplies the
        // parameters, and other entries are passed over.
        for (const QVariant &entry : source.parameters().value(QStringLiteral("filterList")).toList()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("id")).toString() == kColorId) {
                parameters = map.value(QStringLiteral("parameters")).toMap();
                found = true;
                break;
            }
        }
        if (found) {
            // Selects the item by its data, not by its position. A value that no item carries
            // gives index -1, which leaves the box without a selection. The callers convert the
            // value to the type of the item data first.
            const auto setItem = [](QComboBox *box, const QVariant &value) {
                int index = -1;
                for (int i = 0; i < box->count() && index < 0; ++i)
                    if (box->itemData(i) == value)
                        index = i;
                box->setCurrentIndex(index);
            };
            setItem(mColorFilter, parameters.value(QStringLiteral("colorFilter")).toString());
            mNegative->setChecked(parameters.value(QStringLiteral("negative")).toBool());
            setItem(mAutoLevel, parameters.value(QStringLiteral("autoLevel")).toInt());
            setItem(mAutoContrast, parameters.value(QStringLiteral("autoContrast")).toInt());
            // A switch without its worker keeps its starting value.
            mHdr->setChecked(!mHdr->isHidden() && parameters.value(QStringLiteral("hdr")).toBool());
            mMagicColor->setChecked(!mMagicColor->isHidden() &&
                                    parameters.value(QStringLiteral("magiccolor")).toBool());
            mSkinTones->setChecked(parameters.value(QStringLiteral("skintones")).toBool());
            showSections();
            // A key the map lacks keeps the row's own neutral value, as the worker reads it.
            for (CoSliderBox *box : mBoxes) {
                const QString key = box->property("_name").toString();
                // A row in a collapsed section is not hidden itself and is still loaded; the test
                // catches the rows switched off in the constructor.
                if (box->isHidden() || !parameters.contains(key))
                    box->setValue(box->defaultValue());
                else
                    box->setValue(parameters.value(key).toInt());
            }
        }
    } else {
        mColorFilter->setCurrentIndex(0);
        mNegative->setChecked(false);
        mAutoLevel->setCurrentIndex(0);
        mAutoContrast->setCurrentIndex(0);
        mHdr->setChecked(false);
        mMagicColor->setChecked(false);
        // Skin tone protection starts switched on, unlike the other switches. Its frame stays
        // hidden until HDR or magic colour is chosen.
        mSkinTones->setChecked(true);
        showSections();
        for (CoSliderBox *box : mBoxes)
            box->setValue(box->defaultValue());
    }
    // The signals were blocked while the boxes were loaded, so onParameterChanged could not update
    // the distance between the two amounts. It is taken here from the final values.
    mMagicOffset = int(mMagicBoxes[0]->value()) - int(mMagicBoxes[1]->value());
    WidgetUtil::blockSignalsChildren(this, false);
}

// Receives the changes of all controls and uses sender to find the few that affect others.
// Whichever control it was, one task is requested at the end.
void EditorPropertyColor::onParameterChanged()
{
    QObject *from = sender();
    if (from == mHdr || from == mMagicColor) {
        showSections();
    } else if (from == mMagicBoxes[0]) {
        // The second amount follows the first at the distance mMagicOffset. With 50 and 30 the
        // distance is 20, so moving the first to 80 sets the second to 60, and moving it to 15
        // sets the second to 0. With 50 and 90 the distance is -40, and 80 would give 120, which
        // is limited to 100.
        const int dark = int(mMagicBoxes[0]->value());
        // If the second box reported this change, the branch below would take a new distance from
        // a limited value. Kept silent, the distance of 20 survives the stop at 0, and moving the
        // first amount back to 50 gives 30 again.
        const QSignalBlocker blocker(mMagicBoxes[1]);
        mMagicBoxes[1]->setValue(dark > mMagicOffset ? std::min(dark - mMagicOffset, 100) : 0);
    } else if (from == mMagicBoxes[1]) {
        // Moving the second amount by hand sets a new distance and leaves the first amount where
        // it is.
        mMagicOffset = int(mMagicBoxes[0]->value()) - int(mMagicBoxes[1]->value());
    }
    requestTask();
}

ActionProperty EditorPropertyColor::makeProperty(bool finalRun)
{
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), kColorId);
    // A preview carries the size of the original image, as it may run on a reduced copy. The final
    // property goes without it.
    if (!finalRun)
        parameters.insert(QStringLiteral("baseImageSize"), originalImage().size());
    parameters.insert(QStringLiteral("colorFilter"), mColorFilter->currentData().toString());
    parameters.insert(QStringLiteral("negative"), mNegative->isChecked());
    parameters.insert(QStringLiteral("autoLevel"), mAutoLevel->currentData().toInt());
    parameters.insert(QStringLiteral("autoContrast"), mAutoContrast->currentData().toInt());
    parameters.insert(QStringLiteral("hdr"), mHdr->isChecked());
    parameters.insert(QStringLiteral("magiccolor"), mMagicColor->isChecked());
    parameters.insert(QStringLiteral("skintones"), mSkinTones->isChecked());
    // Every row is written, including hidden ones and those of a section that is switched off, so
    // their values come back when the settings are loaded again.
    for (CoSliderBox *box : mBoxes)
        parameters.insert(box->property("_name").toString(), int(box->value()));
    ActionProperty property;
    property.setAction(kColorId);
    property.setActionName(tr("color/title"));
    // The nesting must match what resetParameterUi reads: a list of maps, each with an "id" and
    // its own "parameters".
    property.set(QStringLiteral("filterList"),
                 QVariantList{QVariantMap{{QStringLiteral("id"), kColorId},
                                          {QStringLiteral("parameters"), parameters}}});
    return property;
}

// Takes "useCache" out of the parameters. They are written back only when the key was present, as
// remove returns the number of entries it took out.
void EditorPropertyColor::resetDirtyProperty(ActionProperty &property)
{
    QVariantMap parameters = property.parameters();
    if (parameters.remove(QStringLiteral("useCache")))
        property.setParameters(parameters);
}

void EditorPropertyColor::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // The key is removed before the base class receives the property, so whatever it does with the
    // property works without that entry.
    resetDirtyProperty(property);
    EditorAdjustWidget::onFilterFinished(image, property, filterResult);
}

bool EditorPropertyColor::isModified() const
{
    // Magic colour counts when it is switched on and both of its amounts are above 0; HDR counts
    // by its switch alone. The skin tone switch is not considered, since it makes no change by
    // itself.
    bool modified = mColorFilter->currentIndex() != 0 || mNegative->isChecked() || mAutoLevel->currentIndex() != 0 ||
                    mAutoContrast->currentIndex() != 0 || mHdr->isChecked() ||
                    (mMagicColor->isChecked() && mMagicBoxes[0]->value() > 0 && mMagicBoxes[1]->value() > 0);
    for (CoSliderBox *box : mBoxes) {
        if (modified)
            break;
        // The amounts of the two sections are left out, because the test above has already judged
        // them. Otherwise an amount moved before its section was switched off would still count as
        // a change.
        const bool sectionRow = box == mHdrBoxes[0] || box == mHdrBoxes[1] || box == mMagicBoxes[0] ||
                                box == mMagicBoxes[1];
        modified = !sectionRow && int(box->value()) != int(box->defaultValue());
    }
    // With an active mask, changed settings are not enough: the answer then depends on whether the
    // mask was modified.
    if (modified && isMaskActivated())
        return isMaskModified();
    return modified;
}

void EditorPropertyColor::onResetClicked()
{
    // The controls change silently, so the task has to be requested explicitly.
    resetParameterUi(false);
    requestTask();
}

void EditorPropertyColor::onApplyClicked()
{
    // With nothing to apply the panel just closes, and the base class's apply step is not run.
    if (isModified())
        EditorAdjustWidget::onApplyClicked();
    else
        hidePropertyWidget();
}

void EditorPropertyColor::onMoreButtonToggled(int, bool checked)
{
    // Hiding the frame leaves the values of its rows in force; makeProperty and isModified still
    // read them.
    mMoreFrame->setVisible(checked);
}
