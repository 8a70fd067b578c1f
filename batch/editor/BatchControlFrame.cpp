/*
 * Builds the recipe panel of the batch editor and turns its widgets into the values a batch run
 * needs: a crop rectangle, a target size, filter entries, curves and effect lists. The constructor
 * builds the steps from top to bottom. Crop and size edits run through guarded slots into a
 * single-shot timer, whose timeout marks the recipe modified and emits geometryChanged; film and
 * light edits are announced at once. saveState and restoreState carry the whole recipe as a nested
 * map with the same keys. While restoreState writes to the widgets, mUpdating makes the guarded
 * slots return early, so it calls the view updates itself.
 */
#include "BatchControlFrame.h"

#include "BatchControlFilmListFrame.h"
#include "BatchControlGroupFrame.h"
#include "BatchControlObjectListFrame.h"
#include "BatchRecipeFile.h"
#include "BatchResizeWorker.h"
#include "BatchWidget.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "EditorImageItem.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectItem.h"
#include "EditorObjectLayer.h"
#include "EditorPanel.h"
#include "FilterBatchParameter.h"
#include "FilterResizeWorker.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Side lengths and box sides of the size rules.
constexpr int kBatchSizeMax = 32767;
// A percentage, so the ratio rule can keep or reduce a size but never ask for an enlargement.
constexpr int kBatchRatioMax = 100;

// The combo's text as a base-10 number limited to 1..maximum; text that is not a
// number reads as 0 and so becomes 1.
int batchComboValue(const QComboBox *combo, int maximum)
{
    // The combos are editable, so the typed text counts whether or not it matches a list item.
    const QString text = combo->lineEdit() ? combo->lineEdit()->text() : combo->currentText();
    // With maximum 100, "250" gives 100, "0" gives 1 and " 50 " gives 50. A number too long for an
    // int fails to convert, reads as 0 and so ends as 1, not as the maximum.
    return qBound(1, text.trimmed().toInt(nullptr, 10), maximum);
}

} // namespace

// The order of the calls matters here: the content frame and its column layout must exist before
// the first group is added, groups and rows appear in the order they are added, and the timer and
// the view updates come after the widgets they use. The owner may be null; the object layer is
// then null too and the steps that need it are left out.
BatchControlFrame::BatchControlFrame(BatchWidget *owner, QWidget *parent)
    : QFrame(parent)
    , mOwner(owner)
    , mObjectLayer(owner ? owner->objectControlItem() : nullptr)
    , mFilmPreviewItem(new EditorImageItem)
    , mLightPreviewItem(new EditorImageItem)
    , mCurvePreviewItem(new EditorImageItem)
{
    setObjectName(QStringLiteral("tabControlArea"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new CoScrollArea(Qt::Vertical, this);
    scroll->setObjectName(QStringLiteral("middle"));
    outer->addWidget(scroll, 1);
    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    outer->addWidget(bottom, 0);

    // Made without a parent because the scroll area takes ownership in setWidget further down. The
    // builders reach the column through mContent->layout(), so the layout has to be set before the
    // first _addGroup call.
    mContent = new QFrame;
    mContent->setObjectName(QStringLiteral("content"));
    mContent->setMinimumWidth(1);
    auto *column = new QVBoxLayout(mContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Each builder returns a frame without a parent, and _addGroup hands it to the group frame
    // that shows it.
    mCropGroup = _addGroup(tr("crop/title"), _buildCrop());
    mResizeGroup = _addGroup(tr("resize/title"), _buildResize());
    mCategoryGroups[0] = _addGroup(tr("color/title"), _buildCategory(0));
    mCategoryGroups[1] = _addGroup(tr("filter/title"), _buildCategory(1));

    auto *filmContent = new QFrame;
    auto *filmGrid = new QGridLayout(filmContent);
    filmGrid->setContentsMargins(0, 0, 0, 0);
    filmGrid->setSpacing(2);
    mFilmList = new BatchControlFilmListFrame(filmContent);
    filmGrid->addWidget(mFilmList, 0, 0);
    // The list emits this only when the user switches or deletes an effect. Adding and editing go
    // through the two request signals, which share one slot because both carry just the slot
    // index.
    connect(mFilmList, &BatchControlFilmListFrame::changed, this, &BatchControlFrame::emitFilmChanged);
    connect(mFilmList, &BatchControlFilmListFrame::addRequested, this, &BatchControlFrame::onFilmAddOrEditRequested);
    connect(mFilmList, &BatchControlFilmListFrame::editRequested, this, &BatchControlFrame::onFilmAddOrEditRequested);
    mFilmGroup = _addGroup(tr("filter/film"), filmContent);

    auto *lightContent = new QFrame;
    auto *lightGrid = new QGridLayout(lightContent);
    lightGrid->setContentsMargins(0, 0, 0, 0);
    lightGrid->setSpacing(2);
    mLightList = new BatchControlFilmListFrame(lightContent);
    lightGrid->addWidget(mLightList, 0, 0);
    connect(mLightList, &BatchControlFilmListFrame::changed, this, &BatchControlFrame::emitLightChanged);
    connect(mLightList, &BatchControlFilmListFrame::addRequested, this,
            &BatchControlFrame::onLightAddOrEditRequested);
    connect(mLightList, &BatchControlFilmListFrame::editRequested, this,
            &BatchControlFrame::onLightAddOrEditRequested);
    mLightGroup = _addGroup(tr("filter/light"), lightContent);

    // Objects need the layer, and the property dialog that makes and edits them.
    if (mObjectLayer && EditorObjectDialogRegistry::dialogFactory())
        mInsertGroup = _addGroup(tr("editor/insert"), _buildInsert());

    // The last three arguments are references that the call fills in, so the connections below
    // must come after it.
    mCurveRow = _buildExtraRow(tr("curves/title"), "curve", mCurveCheck, mCurveEditButton, mCurveClearButton);
    connect(mCurveCheck, &QCheckBox::clicked, this, &BatchControlFrame::onCurveCheckBoxClicked);
    connect(mCurveEditButton, &CoIconButton::clicked, this, &BatchControlFrame::onCurveButtonClicked);
    connect(mCurveClearButton, &CoIconButton::clicked, this, &BatchControlFrame::onCurveButtonClicked);
    mDecorationRow = _buildExtraRow(tr("decoration/title"), "decoration", mDecorationCheck, mDecorationEditButton,
                                    mDecorationClearButton);
    connect(mDecorationCheck, &QCheckBox::clicked, this, &BatchControlFrame::onDecorationCheckBoxClicked);
    connect(mDecorationEditButton, &CoIconButton::clicked, this, &BatchControlFrame::onDecorationButtonClicked);
    connect(mDecorationClearButton, &CoIconButton::clicked, this, &BatchControlFrame::onDecorationButtonClicked);

    // The filter categories are filled by the workers that register with them, and
    // the other steps need their editors and workers; until addFilterDone and
    // updateEditorSteps find them, the groups and rows would offer nothing.
    for (QWidget *group : {static_cast<QWidget *>(mCategoryGroups[0]), static_cast<QWidget *>(mCategoryGroups[1]),
                           static_cast<QWidget *>(mFilmGroup), static_cast<QWidget *>(mLightGroup),
                           static_cast<QWidget *>(mCurveRow), static_cast<QWidget *>(mDecorationRow)})
        group->hide();

    // Takes up the spare height so the groups stay packed at the top. A group or row added to the
    // column later would land below this stretch.
    column->addStretch(1);
    // Qt requires the widget to have its layout before it is handed to the scroll area; otherwise
    // it would not show.
    scroll->setWidget(mContent);
    scroll->setWidgetResizable(true);

    // Each start() of a running single-shot timer begins the interval anew, so a burst of edits,
    // such as holding down a spin box arrow, ends in one timeout after the last of them.
    mRefreshTimer = new QTimer(this);
    mRefreshTimer->setSingleShot(true);
    mRefreshTimer->setInterval(kRefreshIntervalMs);
    connect(mRefreshTimer, &QTimer::timeout, this, &BatchControlFrame::onTimeout);
    if (mObjectLayer) {
        connect(mObjectLayer, &EditorObjectLayer::contextMenuRequested, this,
                &BatchControlFrame::contextMenuRequested);
        if (mObjectList)
            connect(mObjectLayer, &EditorObjectLayer::selectionChanged, this,
                    &BatchControlFrame::onObjectSelectionChanged);
    }
    // A clear button shows only while there is something to clear.
    _updateCurveClearButton();
    _updateDecorationClearButton();

    // From here on signals from the widgets count as edits. The guarded slots do nothing while
    // this flag is set.
    mUpdating = false;
}

// Frees what Qt's parent-child ownership does not cover. The child widgets go with the panel
// itself.
BatchControlFrame::~BatchControlFrame()
{
    // The panels live over the content area, outside this panel, and hold the
    // preview items.
    for (EditorPanel *panel : {mFilmPanel.data(), mLightPanel.data(), mCurvePanel.data(), mDecorationPanel.data()})
        delete panel;
    // A top-level child of the window, which outlives the panel.
    delete mPropertyDialog.data();
    // These must follow the panels deleted above, which still refer to the preview items.
    delete mFilmPreviewItem;
    delete mLightPreviewItem;
    delete mCurvePreviewItem;
    // The records point to filter parameters, so the records go first and the parameters this
    // panel owns after them.
    qDeleteAll(mFilterRecords);
    qDeleteAll(mOwnedParameters);
}

// Category 0 is colour and 1 is filter. Null for other numbers, so a caller with an unchecked
// index has to test the result.
BatchControlGroupFrame *BatchControlFrame::categoryGroup(int category) const
{
    return category == 0 || category == 1 ? mCategoryGroups[category] : nullptr;
}

// Makes a row with a check box, a wide edit button and a clear button, and returns the three
// through the references. The caller makes the connections. The row is appended to the content
// column, so this must run after the column exists and before its closing stretch is added.
QFrame *BatchControlFrame::_buildExtraRow(const QString &title, const char *name, QCheckBox *&check,
                                          CoIconButton *&edit, CoIconButton *&clear)
{
    auto *row = new QFrame(mContent);
    row->setObjectName(QStringLiteral("extraFrame"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The stem gives the object names: "curve" leads to curveCheck, curveEditButton and
    // curveClearButton. Style sheets or lookups by object name depend on this pattern.
    const QString stem = QLatin1String(name);
    check = new QCheckBox(row);
    check->setObjectName(stem + QStringLiteral("Check"));
    layout->addWidget(check);
    edit = new CoIconButton(row);
    edit->setObjectName(stem + QStringLiteral("EditButton"));
    edit->setText(title);
    layout->addWidget(edit, 1);
    clear = new CoIconButton(QStringLiteral("batch_close"), row);
    clear->setObjectName(stem + QStringLiteral("ClearButton"));
    clear->setProperty("_style", QStringLiteral("minIcon"));
    layout->addWidget(clear);
    mContent->layout()->addWidget(row);
    return row;
}

// Wraps the content in a titled group and appends it to the column, so the order of calls is the
// order on screen. A click on a group also drops the selection on the object layer, as a click on
// the panel's bare area does.
BatchControlGroupFrame *BatchControlFrame::_addGroup(const QString &title, QFrame *content)
{
    auto *group = new BatchControlGroupFrame(title, content, mContent);
    connect(group, &BatchControlGroupFrame::clicked, this, &BatchControlFrame::_clearObjectSelection);
    mContent->layout()->addWidget(group);
    return group;
}

// Builds the crop switch and the four margin fields. The switch starts on with margins of 0, which
// leaves the picture uncropped and the group unmarked.
QFrame *BatchControlFrame::_buildCrop()
{
    auto *frame = new QFrame;
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(11, 0, 0, 0);
    grid->setHorizontalSpacing(11);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(2, 1);

    mCropSwitch = new CoIconButton(QStringLiteral("common_switch"), frame);
    mCropSwitch->setObjectName(QStringLiteral("cropSwitch"));
    mCropSwitch->setProperty("_style", QStringLiteral("minIcon"));
    mCropSwitch->setCheckable(true);
    mCropSwitch->setChecked(true);
    // clicked is emitted for the user but not for setChecked, so restoreState has to enable or
    // disable the margin fields itself.
    connect(mCropSwitch, &CoIconButton::clicked, this, &BatchControlFrame::onCropOnOffChanged);
    grid->addWidget(mCropSwitch, 0, 2, Qt::AlignRight);

    // The index order left, top, right, bottom is shared by the icons, the names, cropRect,
    // saveState and restoreState. Changing it in one place alone would swap margins.
    static const char *const icons[4] = {"editor_margin_left", "editor_margin_top", "editor_margin_right",
                                         "editor_margin_bottom"};
    static const char *const names[4] = {"marginLeft", "marginTop", "marginRight", "marginBottom"};
    for (int i = 0; i < 4; ++i) {
        mMarginIcons[i] = new CoIconButton(QLatin1String(icons[i]), frame);
        mMarginIcons[i]->setIconModeExtra(CoIconButton::extraNoHoverPressed);
        mMarginIcons[i]->setProperty("_style", QStringLiteral("minIcon"));
        grid->addWidget(mMarginIcons[i], i + 1, 0);
        mMargins[i] = new QSpinBox(frame);
        mMargins[i]->setObjectName(QLatin1String(names[i]));
        // Negative margins are ruled out here, so cropRect can only move the edges inward.
        mMargins[i]->setRange(0, 65535);
        WheelEventEater::instance()->addSpinBox(mMargins[i]);
        // valueChanged also fires for setValue, which is why onCropChanged checks mUpdating during
        // a restore.
        connect(mMargins[i], QOverload<int>::of(&QSpinBox::valueChanged), this, &BatchControlFrame::onCropChanged);
        grid->addWidget(mMargins[i], i + 1, 1);
    }
    return frame;
}

// Makes an editable number field that starts disabled; the radio button it belongs to enables it
// through a toggled connection made by the caller.
QComboBox *BatchControlFrame::_sizeCombo(QWidget *parent, const char *name, int maximum, const QList<int> &items,
                                         const QString &initial)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEnabled(false);
    combo->setEditable(true);
    // Limits typing only. Text set by code bypasses the validator, so batchComboValue limits the
    // number again when it is read.
    combo->setValidator(new QIntValidator(1, maximum, combo));
    combo->setMaxVisibleItems(30);
    combo->setFixedWidth(75);
    for (int value : items)
        combo->addItem(QString::number(value));
    // Adding the first item to an empty combo selects it and fills the edit, so the initial text
    // must be written after the items. The connection follows later still, so that filling the
    // combo does not reach the slot.
    combo->lineEdit()->setText(initial);
    WheelEventEater::instance()->addComboBox(combo);
    connect(combo, &QComboBox::editTextChanged, this, &BatchControlFrame::onSizeComboBoxTextChanged);
    return combo;
}

// Builds the choice between the original size and six size rules, with the options they share. The
// button checked in mSizeGroup is the one record of which rule applies; calculateSize and
// saveState both ask the group.
QFrame *BatchControlFrame::_buildResize()
{
    auto *frame = new QFrame;
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    mSizeGroup = new QButtonGroup(frame);
    mSizeGroup->setExclusive(true);

    const QList<int> sizes = FilterResizeWorker::sizeList();
    // Offers 10, 20 and so on up to 100, which matches the upper limit of the ratio field.
    QList<int> percents;
    for (int p = 10; p <= 100; p += 10)
        percents << p;

    // Uses clicked, not toggled: moving from one radio button to another toggles two buttons but
    // clicks one, so the slot runs once, and setChecked in restoreState does not run it.
    auto addRadio = [&](const QString &text, const char *name) {
        auto *radio = new QRadioButton(text, frame);
        radio->setObjectName(QLatin1String(name));
        mSizeGroup->addButton(radio);
        connect(radio, &QRadioButton::clicked, this, &BatchControlFrame::onSizeChanged);
        return radio;
    };

    mOriginalRadio = addRadio(tr("resize/original"), "originalRadio");
    grid->addWidget(mOriginalRadio, 0, 0, 1, 2);

    // Describes one rule with a single number. The double pointers let the loop store the new
    // widgets in the members, and items points to the local lists above, which outlive the loop.
    struct Row
    {
        QRadioButton **radio;
        QComboBox **combo;
        QString text;
        const char *radioName;
        const char *comboName;
        int maximum;
        const QList<int> *items;
        const char *initial;
    };
    const QString px = QStringLiteral(" (px)");
    const Row rows[] = {
        {&mWidthRadio, &mWidthCombo, tr("width") + px, "widthRadio", "widthCombo", kBatchSizeMax, &sizes, "1280"},
        {&mHeightRadio, &mHeightCombo, tr("height") + px, "heightRadio", "heightCombo", kBatchSizeMax, &sizes, "800"},
        {&mRatioRadio, &mRatioCombo, tr("ratio") + QStringLiteral(" (%)"), "ratioRadio", "ratioCombo", kBatchRatioMax,
         &percents, "100"},
        {&mLongerRadio, &mLongerCombo, tr("resize/longaxis") + px, "longerRadio", "longerCombo", kBatchSizeMax, &sizes,
         "640"},
        {&mShorterRadio, &mShorterCombo, tr("resize/shortaxis") + px, "shorterRadio", "shorterCombo", kBatchSizeMax,
         &sizes, "640"},
    };
    // Row 0 holds the original-size button, the five rules here take rows 1 to 5, the box rule row
    // 6 and the options row 7. A new rule in the table means moving the two fixed rows below.
    int rowIndex = 1;
    for (const Row &row : rows) {
        *row.radio = addRadio(row.text, row.radioName);
        *row.combo = _sizeCombo(frame, row.comboName, row.maximum, *row.items, QLatin1String(row.initial));
        // toggled also fires for setChecked, so the field follows its button during a restore as
        // well.
        connect(*row.radio, &QRadioButton::toggled, *row.combo, &QComboBox::setEnabled);
        grid->addWidget(*row.radio, rowIndex, 0);
        grid->addWidget(*row.combo, rowIndex, 1);
        ++rowIndex;
    }

    auto *boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(0, 0, 0, 0);
    boxRow->setSpacing(0);
    // Has no text of its own, since the two fields beside it serve as its label.
    mBoxRadio = addRadio(QString(), "sizeRadio");
    mBoxWidthCombo = _sizeCombo(frame, "boxWidthCombo", kBatchSizeMax, sizes, QStringLiteral("1280"));
    mBoxHeightCombo = _sizeCombo(frame, "boxHeightCombo", kBatchSizeMax, sizes, QStringLiteral("1280"));
    auto *times = new QLabel(QStringLiteral(" X "), frame);
    // Starts disabled like the two fields, because the box button starts unchecked and its toggled
    // signal comes only with a change.
    times->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(mBoxWidthCombo), static_cast<QWidget *>(mBoxHeightCombo),
                       static_cast<QWidget *>(times)})
        connect(mBoxRadio, &QRadioButton::toggled, w, &QWidget::setEnabled);
    boxRow->addWidget(mBoxRadio);
    boxRow->addWidget(mBoxWidthCombo, 1);
    boxRow->addStretch();
    boxRow->addWidget(times);
    boxRow->addStretch();
    boxRow->addWidget(mBoxHeightCombo, 1);
    grid->addLayout(boxRow, 6, 0, 1, 2);

    auto *options = new QVBoxLayout;
    options->setContentsMargins(26, 0, 0, 0);
    options->setSpacing(4);
    options->addSpacing(8);
    auto *separator = new QFrame(frame);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    options->addWidget(separator);
    options->addSpacing(4);
    mNoEnlargement = new QCheckBox(tr("resize/noenlargement"), frame);
    mNoEnlargement->setObjectName(QStringLiteral("noEnlargementCheck"));
    connect(mNoEnlargement, &QCheckBox::clicked, this, &BatchControlFrame::onSizeChanged);
    options->addWidget(mNoEnlargement);
    options->addSpacing(4);
    mResampleLabel = new QLabel(tr("resize/resample") + QLatin1Char(':'), frame);
    mResampleLabel->setObjectName(QStringLiteral("resampleLabel"));
    mResampleLabel->setProperty("_fontSize", QStringLiteral("x-small"));
    mResampleLabel->setEnabled(false);
    options->addWidget(mResampleLabel);
    mInterpolation = new QComboBox(frame);
    mInterpolation->setObjectName(QStringLiteral("interpolationCombo"));
    // The item data, not the translated label, goes into the recipe and the worker parameters, so
    // a saved recipe does not depend on the language of the interface.
    mInterpolation->addItem(QIcon(), tr("option/basic"), QString());
    mInterpolation->addItem(QIcon(), tr("resize/sharper"), QStringLiteral("sharper"));
    mInterpolation->addItem(QIcon(), tr("resize/nearestneighbor"), QStringLiteral("fast"));
    mInterpolation->setCurrentIndex(0);
    WheelEventEater::instance()->addComboBox(mInterpolation);
    connect(mInterpolation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BatchControlFrame::onSizeChanged);
    options->addWidget(mInterpolation);
    grid->addLayout(options, 7, 0, 1, 2);

    for (QWidget *w : {static_cast<QWidget *>(mNoEnlargement), static_cast<QWidget *>(mResampleLabel),
                       static_cast<QWidget *>(mInterpolation)})
        connect(mOriginalRadio, &QRadioButton::toggled, w, &QWidget::setDisabled);
    // Must come after the connections above: this change from unchecked to checked is what
    // disables the options, which have no meaning at the original size.
    mOriginalRadio->setChecked(true);
    return frame;
}

// Builds the head of a category, with reset button and on/off switch, above an empty grid for its
// filters. The category indexes the member arrays unchecked and must be 0 or 1.
QFrame *BatchControlFrame::_buildCategory(int category)
{
    auto *outer = new QFrame;
    auto *layout = new QVBoxLayout(outer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Ties the frame to the size hint of its layout, so it grows and shrinks as filters enter the
    // grid or leave it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    mCategoryReset[category] = new CoIconButton(outer);
    mCategoryReset[category]->setObjectName(QStringLiteral("categoryReset%1").arg(category));
    mCategoryReset[category]->setText(tr("reset"));
    // Enabled by updateFilterView once a filter in this category differs from its default state.
    mCategoryReset[category]->setEnabled(false);
    connect(mCategoryReset[category], &CoIconButton::clicked, this, &BatchControlFrame::onFilterResetClicked);
    head->addWidget(mCategoryReset[category]);
    head->addStretch();
    mCategorySwitch[category] = new CoIconButton(QStringLiteral("common_switch"), outer);
    mCategorySwitch[category]->setObjectName(QStringLiteral("categorySwitch%1").arg(category));
    mCategorySwitch[category]->setProperty("_style", QStringLiteral("minIcon"));
    mCategorySwitch[category]->setCheckable(true);
    mCategorySwitch[category]->setChecked(true);
    connect(mCategorySwitch[category], &CoIconButton::clicked, this, &BatchControlFrame::onFilterOnOffChanged);
    head->addWidget(mCategorySwitch[category]);
    layout->addLayout(head);
    mCategoryContent[category] = new QFrame(outer);
    mCategoryGrid[category] = new QGridLayout(mCategoryContent[category]);
    mCategoryGrid[category]->setSizeConstraint(QLayout::SetFixedSize);
    mCategoryGrid[category]->setContentsMargins(0, 0, 0, 0);
    mCategoryGrid[category]->setVerticalSpacing(6);
    layout->addWidget(mCategoryContent[category]);
    return outer;
}

// Returns the rectangle unchanged with the switch off. Otherwise the margins move its edges
// inward, and the result is at least one pixel wide and high.
QRect BatchControlFrame::cropRect(const QRect &rect) const
{
    if (!mCropSwitch->isChecked())
        return rect;
    const int left = rect.left() + mMargins[0]->value();
    const int top = rect.top() + mMargins[1]->value();
    // QRect's right edge is left + width - 1. For a 100 x 50 rectangle at 0,0 with margins 10, 5,
    // 20, 5 the edges become 10, 5, 79 and 44, a result of 70 x 40. With left 60 and right 50 the
    // right edge would be 49, so it is raised to 60 and the width is 1.
    const int right = qMax(rect.right() - mMargins[2]->value(), left);
    const int bottom = qMax(rect.bottom() - mMargins[3]->value(), top);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Translates the checked size rule into a map, lets BatchResizeWorker work out the target from it,
// and returns that. It also writes "interpolation" and "scaleMode" into parameters, replacing
// earlier values and leaving other keys alone.
QSize BatchControlFrame::calculateSize(const QSize &size, QMap<QString, QVariant> &parameters) const
{
    QVariantMap rule;
    // The rule holds the opposite of the check box, while saveState stores the box itself under
    // "noenlargement".
    rule.insert(QStringLiteral("enlargement"), !mNoEnlargement->isChecked());
    const QAbstractButton *checked = mSizeGroup->checkedButton();
    const QString axisKey = QStringLiteral("axis");
    const QString lengthKey = QStringLiteral("length");
    // With the width button checked and 1280 typed, the rule becomes axis "width" and length 1280.
    // The ratio and box rules use keys of their own in place of "length".
    if (checked == mWidthRadio) {
        rule.insert(axisKey, QStringLiteral("width"));
        rule.insert(lengthKey, batchComboValue(mWidthCombo, kBatchSizeMax));
    } else if (checked == mHeightRadio) {
        rule.insert(axisKey, QStringLiteral("height"));
        rule.insert(lengthKey, batchComboValue(mHeightCombo, kBatchSizeMax));
    } else if (checked == mRatioRadio) {
        rule.insert(axisKey, QStringLiteral("ratio"));
        rule.insert(QStringLiteral("ratio"), batchComboValue(mRatioCombo, kBatchRatioMax));
    } else if (checked == mLongerRadio) {
        rule.insert(axisKey, QStringLiteral("longer"));
        rule.insert(lengthKey, batchComboValue(mLongerCombo, kBatchSizeMax));
    } else if (checked == mShorterRadio) {
        rule.insert(axisKey, QStringLiteral("shorter"));
        rule.insert(lengthKey, batchComboValue(mShorterCombo, kBatchSizeMax));
    } else if (checked == mBoxRadio) {
        rule.insert(axisKey, QStringLiteral("size"));
        rule.insert(QStringLiteral("width"), batchComboValue(mBoxWidthCombo, kBatchSizeMax));
        rule.insert(QStringLiteral("height"), batchComboValue(mBoxHeightCombo, kBatchSizeMax));
    } else {
        rule.insert(axisKey, QStringLiteral("original"));
    }
    // Set by the worker through the pointer; it starts false, so stretching is the result unless
    // the worker asks for filling.
    bool fill = false;
    const QSize target = BatchResizeWorker::calculateSize(rule, size, &fill);
    parameters.insert(QStringLiteral("interpolation"), mInterpolation->currentData(Qt::UserRole).toString());
    parameters.insert(QStringLiteral("scaleMode"), fill ? QStringLiteral("fill") : QStringLiteral("stretch"));
    return target;
}

// Returns the filters of one group that have an effect: their category is switched on and at least
// one parameter is changed. They come sorted by their order value.
QList<BatchControlFrame::FilterEntry> BatchControlFrame::filterList(int groupId) const
{
    QList<const BatchFilterRecord *> records;
    for (const BatchFilterRecord *record : mFilterRecords) {
        if (record->groupId != groupId)
            continue;
        const int category = record->categoryIndex;
        // The range check must come before the switch lookup, because the category is used as an
        // array index.
        if (category < 0 || category > 1 || !mCategorySwitch[category]->isChecked())
            continue;
        // A record without parameters gives false here and so is never listed.
        const bool changed = std::any_of(record->parameters.cbegin(), record->parameters.cend(),
                                         [](const FilterBatchParameter *p) { return p->isChanged(); });
        if (changed)
            records << record;
    }
    // Stable, so filters with equal order values keep their order in mFilterRecords: orders 2, 1,
    // 1 come out as the second, the third and then the first record.
    std::stable_sort(records.begin(), records.end(),
                     [](const BatchFilterRecord *a, const BatchFilterRecord *b) { return a->order < b->order; });
    QList<FilterEntry> entries;
    for (const BatchFilterRecord *record : records)
        entries << FilterEntry(record->name, record->parameters);
    return entries;
}

// Returns one curve at most; the list form lets a caller loop over it without a special case for
// none.
QList<QVariantMap> BatchControlFrame::curveList() const
{
    // An unticked curve stays stored for later but is not applied.
    if (mCurveParameters.isEmpty() || !mCurveCheck->isChecked())
        return {};
    return {mCurveParameters};
}

// Skips effects that are switched off, so this list can be shorter than the number of filled
// slots.
QList<ActionProperty> BatchControlFrame::filmPropertyList() const
{
    return mFilmList->actionPropertyList();
}

QList<ActionProperty> BatchControlFrame::lightPropertyList() const
{
    return mLightList->actionPropertyList();
}

// Captures the whole recipe, including values not in use now, such as the fields of unchecked size
// rules, an unticked curve and the state of a switched-off decoration. Keys and value types must
// match what restoreState reads.
QVariantMap BatchControlFrame::saveState() const
{
    QVariantMap state;
    state.insert(QStringLiteral("version"), BatchRecipeFile::kCurrentVersion);

    QVariantMap crop;
    crop.insert(QStringLiteral("enabled"), mCropSwitch->isChecked());
    static const char *const sides[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i)
        crop.insert(QLatin1String(sides[i]), mMargins[i]->value());
    state.insert(QStringLiteral("crop"), crop);

    QVariantMap resize;
    const QAbstractButton *checked = mSizeGroup->checkedButton();
    // Remains when no button in the table is the checked one, which covers the original-size
    // button.
    QString axis = QStringLiteral("original");
    const QPair<const QRadioButton *, const char *> axes[] = {
        {mWidthRadio, "width"},   {mHeightRadio, "height"},   {mRatioRadio, "ratio"},
        {mLongerRadio, "longer"}, {mShorterRadio, "shorter"}, {mBoxRadio, "size"}};
    for (const auto &entry : axes) {
        if (checked == entry.first)
            axis = QLatin1String(entry.second);
    }
    resize.insert(QStringLiteral("axis"), axis);
    // Saved as limited numbers, not as typed: an empty width field is stored as 1.
    resize.insert(QStringLiteral("width"), batchComboValue(mWidthCombo, kBatchSizeMax));
    resize.insert(QStringLiteral("height"), batchComboValue(mHeightCombo, kBatchSizeMax));
    resize.insert(QStringLiteral("ratio"), batchComboValue(mRatioCombo, kBatchRatioMax));
    resize.insert(QStringLiteral("longer"), batchComboValue(mLongerCombo, kBatchSizeMax));
    resize.insert(QStringLiteral("shorter"), batchComboValue(mShorterCombo, kBatchSizeMax));
    resize.insert(QStringLiteral("size"), QSize(batchComboValue(mBoxWidthCombo, kBatchSizeMax),
                                                batchComboValue(mBoxHeightCombo, kBatchSizeMax)));
    resize.insert(QStringLiteral("noenlargement"), mNoEnlargement->isChecked());
    resize.insert(QStringLiteral("interpolation"), mInterpolation->currentData(Qt::UserRole).toString());
    state.insert(QStringLiteral("resize"), resize);

    state.insert(QStringLiteral("color"), _saveCategory(0));
    state.insert(QStringLiteral("filter"), _saveCategory(1));

    QVariantMap curve;
    curve.insert(QStringLiteral("enabled"), mCurveCheck->isChecked());
    curve.insert(QStringLiteral("parameters"), mCurveParameters);
    state.insert(QStringLiteral("curve"), curve);
    state.insert(QStringLiteral("film"), mFilmList->saveState());
    state.insert(QStringLiteral("light"), mLightList->saveState());
    // Without an object list the key is still written, with an empty list as its value.
    state.insert(QStringLiteral("object"), mObjectList ? mObjectList->saveState() : QVariant(QVariantList()));

    QVariantMap decoration;
    decoration.insert(QStringLiteral("enabled"), mDecorationCheck->isChecked());
    decoration.insert(QStringLiteral("state"), mDecorationState);
    state.insert(QStringLiteral("decoration"), decoration);
    return state;
}

// Replaces the whole recipe. The body updates the group marks directly, because the slots that
// normally do so are held back by mUpdating. It does not touch mModified or start the refresh
// timer itself; clearModified and runBatch serve those ends.
void BatchControlFrame::restoreState(const QVariantMap &input)
{
    // The recipe's objects replace the ones on the layer.
    if (mObjectLayer)
        mObjectLayer->clear();
    // Must be set before the first widget changes, since setValue and setText emit signals that
    // would otherwise count as user edits. An early return between here and the reset at the end
    // would leave the guarded slots switched off for good.
    mUpdating = true;
    // The lines below read the keys without checking that they exist, so they work on the
    // normalized map and not on the input.
    const QVariantMap state = BatchRecipeFile::normalized(input);

    const QVariantMap crop = state.value(QStringLiteral("crop")).toMap();
    const bool cropOn = crop.value(QStringLiteral("enabled")).toBool();
    mCropSwitch->setChecked(cropOn);
    static const char *const sides[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        mMargins[i]->setValue(crop.value(QLatin1String(sides[i])).toInt());
        mMargins[i]->setEnabled(cropOn);
        mMarginIcons[i]->setEnabled(cropOn);
    }
    updateCropView();

    const QVariantMap resize = state.value(QStringLiteral("resize")).toMap();
    const QString axis = resize.value(QStringLiteral("axis")).toString();
    // The fallback for an axis name that matches no entry in the table.
    QRadioButton *radio = mOriginalRadio;
    const QPair<QRadioButton *, const char *> axes[] = {
        {mWidthRadio, "width"},   {mHeightRadio, "height"},   {mRatioRadio, "ratio"},
        {mLongerRadio, "longer"}, {mShorterRadio, "shorter"}, {mBoxRadio, "size"}};
    for (const auto &entry : axes) {
        if (axis == QLatin1String(entry.second))
            radio = entry.first;
    }
    // The exclusive group unchecks the previous button, and the toggled signals of both enable and
    // disable the matching fields.
    radio->setChecked(true);
    const QPair<QComboBox *, const char *> fields[] = {{mWidthCombo, "width"},
                                                       {mHeightCombo, "height"},
                                                       {mRatioCombo, "ratio"},
                                                       {mLongerCombo, "longer"},
                                                       {mShorterCombo, "shorter"}};
    for (const auto &field : fields)
        field.first->lineEdit()->setText(QString::number(resize.value(QLatin1String(field.second)).toInt()));
    const QSize box = resize.value(QStringLiteral("size")).toSize();
    mBoxWidthCombo->lineEdit()->setText(QString::number(box.width()));
    mBoxHeightCombo->lineEdit()->setText(QString::number(box.height()));
    mNoEnlargement->setChecked(resize.value(QStringLiteral("noenlargement")).toBool());
    {
        // currentIndexChanged fires for changes made by code too; the blocker ends with this
        // scope, so later user changes are heard.
        const QSignalBlocker blocker(mInterpolation);
        const int index = mInterpolation->findData(resize.value(QStringLiteral("interpolation")).toString(),
                                                   Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // findData returns -1 for an unknown name, and qMax turns that into 0, the basic method.
        mInterpolation->setCurrentIndex(qMax(0, index));
    }
    updateSizeView();

    _restoreCategory(0, state.value(QStringLiteral("color")).toMap());
    _restoreCategory(1, state.value(QStringLiteral("filter")).toMap());

    const QVariantMap curve = state.value(QStringLiteral("curve")).toMap();
    // Kept even when the curve is unticked, so that ticking it later brings the same curve back.
    mCurveParameters = curve.value(QStringLiteral("parameters")).toMap();
    mCurveCheck->setChecked(curve.value(QStringLiteral("enabled")).toBool());
    _updateCurveClearButton();

    mFilmList->restoreState(state.value(QStringLiteral("film")));
    // The list emits nothing while restoring, so the group mark has to be refreshed by hand.
    updateFilmView();
    mLightList->restoreState(state.value(QStringLiteral("light")));
    updateLightView();

    const QVariantMap decoration = state.value(QStringLiteral("decoration")).toMap();
    mDecorationState = decoration.value(QStringLiteral("state"));
    const bool decorationOn = decoration.value(QStringLiteral("enabled")).toBool();
    // The owner and its image may both be absent; the state is then just remembered. With the
    // decoration off the picture is reset, but mDecorationState still holds what the recipe
    // contained.
    if (mOwner && mOwner->imageItem()) {
        if (decorationOn)
            mOwner->imageItem()->restoreDecoration(mDecorationState, true);
        else
            mOwner->imageItem()->resetDecoration();
    }
    mDecorationCheck->setChecked(decorationOn);
    _updateDecorationClearButton();

    if (mObjectList) {
        mObjectList->restoreState(state.value(QStringLiteral("object")));
        updateObjectView();
    }

    mUpdating = false;
    _clearObjectSelection();
}

// Marks the group only if the crop changes something: margins 0, 0, 0, 5 mark it, while four zeros
// or a switched-off crop do not.
void BatchControlFrame::updateCropView()
{
    bool marked = false;
    if (mCropSwitch->isChecked()) {
        for (const QSpinBox *margin : mMargins)
            marked = marked || margin->value() != 0;
    }
    mCropGroup->setModified(marked);
}

void BatchControlFrame::updateSizeView()
{
    mResizeGroup->setModified(!mOriginalRadio->isChecked());
}

// Marks the category's group and enables its reset button by the same test filterList uses for a
// filter. A switched-off category counts as unchanged, so its reset button is disabled even if its
// filters hold changed values.
void BatchControlFrame::updateFilterView(int category)
{
    if (category < 0 || category > 1)
        return;
    bool changed = false;
    if (mCategorySwitch[category]->isChecked()) {
        // Looping over a const copy keeps the range-for from detaching the shared member list;
        // only the list of pointers is shared, not the records copied.
        const QList<BatchFilterRecord *> records = mFilterRecords;
        for (const BatchFilterRecord *record : records) {
            if (record->categoryIndex != category)
                continue;
            for (const FilterBatchParameter *parameter : record->parameters) {
                if (parameter->isChanged()) {
                    changed = true;
                    break;
                }
            }
            // The break above leaves only the parameter loop, so the record loop needs its own
            // exit.
            if (changed)
                break;
        }
    }
    mCategoryGroups[category]->setModified(changed);
    mCategoryReset[category]->setEnabled(changed);
}

// An effect that is present but switched off does not mark the group.
void BatchControlFrame::updateFilmView()
{
    mFilmGroup->setModified(!mFilmList->actionPropertyList().isEmpty());
}

void BatchControlFrame::updateLightView()
{
    mLightGroup->setModified(!mLightList->actionPropertyList().isEmpty());
}

// The modified state lives in two places, this panel and the object list, and both must be reset
// or isModified would stay true.
void BatchControlFrame::clearModified()
{
    mModified = false;
    if (mObjectList)
        mObjectList->setModified(false);
}

bool BatchControlFrame::isModified() const
{
    return mModified || (mObjectList && mObjectList->isModified());
}

// Asks for a fresh result without marking the recipe modified, unlike onTimeout, which emits the
// same signal after an edit.
void BatchControlFrame::runBatch()
{
    Q_EMIT geometryChanged();
}

void BatchControlFrame::setRefreshInterval(int ms)
{
    // Negative values become 0, which lets the timer fire as soon as the event loop gets to it.
    mRefreshTimer->setInterval(qMax(0, ms));
}

void BatchControlFrame::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    _clearObjectSelection();
}

void BatchControlFrame::_clearObjectSelection()
{
    if (mObjectLayer)
        mObjectLayer->clearSelection();
}

// Updates the mark at once but leaves the modified flag and geometryChanged to the timer, so
// isModified turns true only when the interval has passed.
void BatchControlFrame::onCropChanged()
{
    if (mUpdating)
        return;
    updateCropView();
    mRefreshTimer->start();
}

void BatchControlFrame::onCropOnOffChanged(bool checked)
{
    if (mUpdating)
        return;
    // The margin values stay as they are, so switching the crop on again brings the same crop
    // back.
    for (int i = 0; i < 4; ++i) {
        mMargins[i]->setEnabled(checked);
        mMarginIcons[i]->setEnabled(checked);
    }
    updateCropView();
    mRefreshTimer->start();
}

void BatchControlFrame::onSizeChanged()
{
    if (mUpdating)
        return;
    updateSizeView();
    mRefreshTimer->start();
}

// Lets an edit through only when the typed text is a complete number in range. Clearing the field
// to type a new number gives an empty text, which is merely intermediate, so no refresh runs for
// it.
void BatchControlFrame::onSizeComboBoxTextChanged(const QString &text)
{
    if (mUpdating)
        return;
    // One slot serves all the size fields, and sender() tells which validator applies. It is null
    // when the slot is called directly, and the call then does nothing.
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!combo || !combo->validator())
        return;
    // validate takes its text by non-const reference, so it needs a copy of the argument.
    QString probe = text;
    int pos = 0;
    if (combo->validator()->validate(probe, pos) != QValidator::Acceptable)
        return;
    onSizeChanged();
}

void BatchControlFrame::_markModified()
{
    mModified = true;
    Q_EMIT recipeModified();
}

void BatchControlFrame::onTimeout()
{
    // The flag is set before geometryChanged goes out, so a receiver that asks isModified gets
    // true.
    _markModified();
    Q_EMIT geometryChanged();
}

// Skips the refresh timer, since switching or deleting an effect is a single step and not a burst
// of edits. The flag and the group mark are brought up to date before filmChanged, so its
// receivers find the panel in its new state.
void BatchControlFrame::emitFilmChanged()
{
    _markModified();
    updateFilmView();
    Q_EMIT filmChanged();
}

// Keeps the same order as emitFilmChanged: flag, mark, then signal.
void BatchControlFrame::emitLightChanged()
{
    _markModified();
    updateLightView();
    Q_EMIT lightChanged();
}
