/*
 * Builds the print tool's control panel and turns each change in its controls into a call on the
 * PrintGraphicsItem, which does the layout. The list of printer entries is the central shared
 * state: each entry owns a QPrinter that stores the paper and orientation chosen for it, and the
 * printer box uses the same indexes as that list. A change of printer, paper or orientation goes
 * into that QPrinter first, and its page layout is then read back and handed to the item for the
 * preview. The constructor sets the controls from the item and the settings before it connects
 * most of their signals, so start-up values are not written back as user choices. Printing
 * re-reads the printers, lets the user confirm on a separate QPrinter, copies the confirmed layout
 * back to the stored one and then runs the print dialog.
 */
#include "PrintControlFrame.h"

#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoElidedLabel.h"
#include "CoFontComboBox.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoScrollArea.h"
#include "CoSettings.h"
#include "DpiComboBox.h"
#include "GraphicsView.h"
#include "HIconListContextMenuHelper.h"
#include "HIconListView.h"
#include "PrintGraphicsItem.h"
#include "PrintListModel.h"
#include "PrintWidget.h"
#include "ToolTabParts.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The printer box: the printers are read again each time its list opens, so that a
// printer set up meanwhile is there to choose.
class PrinterComboBox : public QComboBox
{
public:
    PrinterComboBox(QWidget *parent, std::function<void()> beforePopup)
        : QComboBox(parent), mBeforePopup(std::move(beforePopup))
    {
    }
    void showPopup() override
    {
        // The callback has to come before the base call, because the base class sizes and fills
        // the popup from the items that are in the box at that moment.
        mBeforePopup();
        QComboBox::showPopup();
    }

private:
    std::function<void()> mBeforePopup;
};

// The paper of the locale (Letter where the US measures are used, A4 elsewhere)
// for the page preview when there is no printer.
QPageSize localePaper()
{
    // Only the US system selects Letter. A British locale reports ImperialUKSystem and so gets A4.
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

// The value kept under this key is the printer's name, not the description shown in the box, and
// it is compared with the names in the printer list.
const char kPrinterKey[] = "Print/Printer";
const char kPageOrientationKey[] = "Print/PageOrientation";
// Upper limit in millimetres for either side of a custom cell.
const int kMaxCustomSide = 1000;

// Zero means unset: _previewDpi() then takes the resolution of the screen. The value is shared by
// all frames in the process.
int gPreviewDpiForTesting = 0;

QFrame *printSeparator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

// The 'g' format drops trailing zeros, so A4 gives "210 x 297 mm" and Letter "215.9 x 279.4 mm".
QString mmText(const QSizeF &size)
{
    return QStringLiteral("%1 x %2 mm").arg(size.width(), 0, 'g').arg(size.height(), 0, 'g');
}

// Writes the left top corner and the right bottom corner, not a position and a size. A4 with 5 mm
// margins all round gives "5,5 ~ 205,292 mm": 5 + 200 across and 5 + 287 down.
QString mmRectText(const QRectF &rect)
{
    return QStringLiteral("%1,%2 ~ %3,%4 mm")
        .arg(rect.left(), 0, 'g')
        .arg(rect.top(), 0, 'g')
        .arg(rect.left() + rect.width(), 0, 'g')
        .arg(rect.top() + rect.height(), 0, 'g');
}

CoElidedLabel *boxLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *label = new CoElidedLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextElideMode(Qt::ElideNone);
    label->setToolTipWhenElided(true);
    label->setText(text);
    return label;
}

} // namespace

// ---- custom size dialog ----

PrintCustomSizeDialog::PrintCustomSizeDialog(QWidget *parent)
    : QDialog(parent)
{
    // Removes the "?" button that Windows otherwise puts in a dialog's title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *grid = new QGridLayout;
    mWidth = new QSpinBox(this);
    mWidth->setObjectName(QStringLiteral("widthSpinBox"));
    mHeight = new QSpinBox(this);
    mHeight->setObjectName(QStringLiteral("heightSpinBox"));
    for (QSpinBox *spin : {mWidth, mHeight}) {
        // The lower limit of 1 means resultSize() cannot return an empty size. The spin box also
        // clamps values set from code, not just typed ones.
        spin->setRange(1, kMaxCustomSide);
        WheelEventEater::instance()->addSpinBox(spin);
    }
    grid->addWidget(new QLabel(tr("width") + QStringLiteral(" (mm)"), this), 0, 0);
    grid->addWidget(mWidth, 0, 1);
    grid->addWidget(new QLabel(tr("height") + QStringLiteral(" (mm)"), this), 1, 0);
    grid->addWidget(mHeight, 1, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

// Takes the start size as an argument and so hides QDialog::exec(), which is why the base call
// below is qualified. Values outside 1 to 1000 are clamped on the way in: 0 x 1200 opens as 1 x
// 1000. The return value is the usual QDialog result code.
int PrintCustomSizeDialog::exec(const QSize &size)
{
    mWidth->setValue(size.width());
    mHeight->setValue(size.height());
    return QDialog::exec();
}

// Reads the spin boxes directly, so it has to be called while the dialog object still exists. It
// also returns the edited values after a cancel; the caller has to check the result code of exec()
// first.
QSize PrintCustomSizeDialog::resultSize() const
{
    return QSize(mWidth->value(), mHeight->value());
}

// ---- panel ----

QList<PrintSizePreset> PrintControlFrame::loadSizeList()
{
    return PrintSizePreset::load(CoResource::path(QStringLiteral(":/res/data/printsize.ini")));
}

// Takes effect the next time a page layout is passed to the item, as nothing is refreshed here.
// Zero or a negative number switches back to the screen's resolution.
void PrintControlFrame::setPreviewDpiForTesting(int dpi)
{
    gPreviewDpiForTesting = dpi;
}

// The strip, model, item and view are used through plain pointers and are not deleted here, so
// they have to outlive the panel's use of them. The order inside matters: create the widgets, set
// their values, connect, then run the handlers once by hand.
PrintControlFrame::PrintControlFrame(HIconListView *strip, PrintListModel *model, PrintGraphicsItem *item,
                                     GraphicsView *view, PrintWidget *tab)
    : QFrame(tab)
    , mStrip(strip)
    , mModel(model)
    , mItem(item)
    , mView(view)
    , mTab(tab)
{
    setObjectName(QStringLiteral("tabControlArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Sits outside the scrolled content on purpose of layout: _showPrinterState() disables
    // mContent when there are no printers, and this message must not be greyed with it.
    mNoPrinterLabel = new QLabel(tr("print/noprinter"), this);
    mNoPrinterLabel->setObjectName(QStringLiteral("noPrinterLabel"));
    mNoPrinterLabel->setAlignment(Qt::AlignHCenter);
    mNoPrinterLabel->setWordWrap(true);
    mNoPrinterLabel->setStyleSheet(QStringLiteral("padding: 6px 8px 8px 8px;"));
    mNoPrinterLabel->hide();
    layout->addWidget(mNoPrinterLabel);

    auto *middle = new CoScrollArea(Qt::Vertical, this);
    middle->setObjectName(QStringLiteral("middle"));
    middle->setWidgetResizable(true);
    mContent = new QFrame(middle);
    mContent->setObjectName(QStringLiteral("content"));
    // An explicit minimum takes precedence over the minimum the layout computes, so the content
    // can be squeezed to the width of the scroll area instead of being held at the width of its
    // widest row.
    mContent->setMinimumWidth(1);
    auto *content = new QVBoxLayout(mContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);
    middle->setWidget(mContent);
    layout->addWidget(middle, 1);

    // The name decides the class: only "printerComboBox" gets the box that reloads the printers on
    // opening. A visible count of 0 leaves Qt's own limit on the popup length in place.
    auto combo = [this](const char *name, int visible) {
        auto *box = qstrcmp(name, "printerComboBox") == 0
                        ? new PrinterComboBox(mContent, [this] { reloadPrinters(); })
                        : new QComboBox(mContent);
        box->setObjectName(QLatin1String(name));
        if (visible > 0)
            box->setMaxVisibleItems(visible);
        WheelEventEater::instance()->addComboBox(box);
        return box;
    };

    // Printer, paper and page orientation.
    content->addWidget(new QLabel(tr("print/printer"), mContent));
    mPrinterCombo = combo("printerComboBox", 0);
    content->addWidget(mPrinterCombo);
    content->addWidget(new QLabel(tr("print/paper"), mContent));
    mPaperCombo = combo("paperComboBox", 30);
    content->addWidget(mPaperCombo);
    mPageOrientationCombo = combo("pageOrientationComboBox", 0);
    // The order is relied on elsewhere: index 0 is portrait and index 1 landscape wherever this
    // box is read or set.
    mPageOrientationCombo->addItem(tr("orientation/portrait"));
    mPageOrientationCombo->addItem(tr("orientation/landscape"));
    content->addWidget(mPageOrientationCombo);
    mPaperLabel = new QLabel(mContent);
    mPaperLabel->setObjectName(QStringLiteral("paperLabel"));
    mPaperLabel->setProperty("box", true);
    content->addWidget(mPaperLabel);
    content->addWidget(printSeparator(mContent));

    // Layout mode.
    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    mLayoutModeGroup = new QButtonGroup(this);
    mLayoutModeGroup->setExclusive(true);
    const struct
    {
        const char *text;
        const char *name;
    } modes[] = {{"tile/cellsize", "sizeModeButton"}, {"tile/tile", "tileModeButton"}, {"tile/1x1", "oneModeButton"}};
    // The loop index becomes the button id, and onLayoutModeChanged() casts that id straight to
    // PrintGraphicsItem::LayoutMode. Reordering the table would therefore select the wrong mode.
    for (int id = 0; id < 3; ++id) {
        auto *button = new CoIconButton(mContent);
        button->setObjectName(QLatin1String(modes[id].name));
        button->setText(tr(modes[id].text));
        button->setCheckable(true);
        button->setProperty("_tab", true);
        if (id == 0)
            button->setProperty("_first", true);
        if (id == 2)
            button->setProperty("_last", true);
        mLayoutModeGroup->addButton(button, id);
        modeRow->addWidget(button, 1);
    }
    content->addLayout(modeRow);

    // Size panel: the cell size list and the cell orientation.
    mSizePanel = new QWidget(mContent);
    mSizePanel->setObjectName(QStringLiteral("sizePanel"));
    auto *sizeLayout = new QVBoxLayout(mSizePanel);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    sizeLayout->setSpacing(8);
    mCellSizeCombo = new QComboBox(mSizePanel);
    mCellSizeCombo->setObjectName(QStringLiteral("cellSizeComboBox"));
    mCellSizeCombo->setMaxVisibleItems(30);
    WheelEventEater::instance()->addComboBox(mCellSizeCombo);
    // Entry 0 is the custom entry and carries no size. The presets start at index 1, and
    // onComboBoxChanged(), onComboBoxActivated() and _selectPresetEntry() all depend on that.
    mCellSizeCombo->addItem(tr("custom") + QStringLiteral("..."));
    for (const PrintSizePreset &preset : loadSizeList())
        mCellSizeCombo->addItem(preset.name, preset.size);
    sizeLayout->addWidget(mCellSizeCombo);
    auto *orientationRow = new QHBoxLayout;
    mCellOrientationGroup = new QButtonGroup(this);
    const char *orientationKeys[] = {"orientation/portrait", "orientation/landscape"};
    const char *orientationNames[] = {"portraitRadio", "landscapeRadio"};
    // Id 0 is portrait and id 1 landscape, as onOrientationButtonClicked() expects.
    for (int id = 0; id < 2; ++id) {
        auto *radio = new QRadioButton(tr(orientationKeys[id]), mSizePanel);
        radio->setObjectName(QLatin1String(orientationNames[id]));
        mCellOrientationGroup->addButton(radio, id);
        orientationRow->addWidget(radio);
    }
    orientationRow->addStretch(1);
    sizeLayout->addLayout(orientationRow);
    content->addWidget(mSizePanel);

    // Tile panel: rows and columns.
    mTilePanel = new QWidget(mContent);
    mTilePanel->setObjectName(QStringLiteral("tilePanel"));
    auto *tileGrid = new QGridLayout(mTilePanel);
    tileGrid->setContentsMargins(0, 0, 0, 0);
    mRowsCombo = new QComboBox(mTilePanel);
    mRowsCombo->setObjectName(QStringLiteral("rowsComboBox"));
    mColumnsCombo = new QComboBox(mTilePanel);
    mColumnsCombo->setObjectName(QStringLiteral("columnsComboBox"));
    for (QComboBox *box : {mRowsCombo, mColumnsCombo}) {
        box->setMaxVisibleItems(30);
        WheelEventEater::instance()->addComboBox(box);
        // Each entry carries its number as data, so the code looks counts up with findData() and
        // does not have to convert between index and count, which differ by one.
        for (int n = 1; n <= PrintGraphicsItem::kMaxTiles; ++n)
            box->addItem(QStringLiteral("%1").arg(n), n);
    }
    tileGrid->addWidget(new QLabel(tr("tile/rows"), mTilePanel), 0, 0);
    tileGrid->addWidget(mRowsCombo, 0, 1);
    tileGrid->addWidget(new QLabel(tr("tile/columns"), mTilePanel), 1, 0);
    tileGrid->addWidget(mColumnsCombo, 1, 1);
    content->addWidget(mTilePanel);

    // Cell size value and spacing.
    auto *valueGrid = new QGridLayout;
    valueGrid->setContentsMargins(0, 0, 0, 0);
    valueGrid->addWidget(boxLabel(tr("tile/cellsize") + QStringLiteral(" (mm)"), mContent, "cellSizeCaption"), 0, 0);
    mCellSizeLabel = boxLabel(QString(), mContent, "cellSizeLabel");
    mCellSizeLabel->setProperty("box", true);
    mCellSizeLabel->setStyleSheet(QStringLiteral("padding-left: 0; padding-right: 0;"));
    valueGrid->addWidget(mCellSizeLabel, 0, 1);
    mSpacingLabel = boxLabel(tr("tile/cellspacing") + QStringLiteral(" (mm)"), mContent, "spacingLabel");
    mSpacingLabel->setStyleSheet(QStringLiteral("padding-left: 0; padding-right: 0;"));
    valueGrid->addWidget(mSpacingLabel, 1, 0);
    mSpacingSpin = new QSpinBox(mContent);
    mSpacingSpin->setObjectName(QStringLiteral("spacingSpinBox"));
    mSpacingSpin->setRange(0, PrintGraphicsItem::kMaxSpacing);
    WheelEventEater::instance()->addSpinBox(mSpacingSpin);
    valueGrid->addWidget(mSpacingSpin, 1, 1);
    content->addLayout(valueGrid);

    // Scale mode and resolution.
    mScaleModeGroup = new QButtonGroup(this);
    const char *scaleKeys[] = {"zoom/fill", "zoom/fit", "zoom/stretch", "dpi"};
    const char *scaleNames[] = {"fillRadio", "fitRadio", "stretchRadio", "dpiRadio"};
    auto *scaleGrid = new QGridLayout;
    scaleGrid->setContentsMargins(0, 0, 0, 0);
    // The id doubles as the PrintGraphicsItem::ScaleMode value and as the grid position, two to a
    // row. Id 3, the dpi button, lands in row 1, column 1, and the resolution box goes right below
    // it in row 2, column 1.
    for (int id = 0; id < 4; ++id) {
        auto *radio = new QRadioButton(tr(scaleKeys[id]), mContent);
        radio->setObjectName(QLatin1String(scaleNames[id]));
        mScaleModeGroup->addButton(radio, id);
        scaleGrid->addWidget(radio, id / 2, id % 2);
    }
    mDpiCombo = new DpiComboBox(mContent);
    mDpiCombo->setObjectName(QStringLiteral("dpiComboBox"));
    mDpiCombo->setMaxVisibleItems(30);
    WheelEventEater::instance()->addComboBox(mDpiCombo);
    scaleGrid->addWidget(mDpiCombo, 2, 1);
    content->addLayout(scaleGrid);

    mAutoRotateCheck = new QCheckBox(tr("rotate/autorotate"), mContent);
    mAutoRotateCheck->setObjectName(QStringLiteral("autoRotateCheckBox"));
    content->addWidget(mAutoRotateCheck);
    mCellBorderCheck = new QCheckBox(tr("tile/cellborder"), mContent);
    mCellBorderCheck->setObjectName(QStringLiteral("cellBorderCheckBox"));
    content->addWidget(mCellBorderCheck);
    content->addWidget(printSeparator(mContent));

    // Captions.
    auto *titleLayout = new QVBoxLayout;
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    mTitleCheck = new QCheckBox(tr("file/filename") + QStringLiteral(" (pt)"), mContent);
    mTitleCheck->setObjectName(QStringLiteral("titleCheckBox"));
    titleRow->addWidget(mTitleCheck, 1);
    mTitleSizeSpin = new QSpinBox(mContent);
    mTitleSizeSpin->setObjectName(QStringLiteral("titleSizeSpinBox"));
    mTitleSizeSpin->setRange(1, PrintGraphicsItem::kMaxTitleTextSize);
    WheelEventEater::instance()->addSpinBox(mTitleSizeSpin);
    titleRow->addWidget(mTitleSizeSpin);
    titleLayout->addLayout(titleRow);
    auto *fontRow = new QHBoxLayout;
    mFontCombo = new CoFontComboBox(mContent);
    mFontCombo->setObjectName(QStringLiteral("titleFontComboBox"));
    mFontCombo->setTracking(true);
    mFontCombo->setMaxVisibleItems(22);
    WheelEventEater::instance()->addComboBox(mFontCombo);
    fontRow->addWidget(mFontCombo, 1);
    mColorButton = new CoColorButton(mContent);
    mColorButton->setObjectName(QStringLiteral("titleColorButton"));
    mColorButton->setOpacityEnabled(true);
    mColorButton->setTracking(true);
    fontRow->addWidget(mColorButton);
    titleLayout->addLayout(fontRow);
    mTitleEdit = new QLineEdit(mContent);
    mTitleEdit->setObjectName(QStringLiteral("titleLineEdit"));
    titleLayout->addWidget(mTitleEdit);
    content->addLayout(titleLayout);
    content->addStretch(1);

    // Caption controls from the item, then their signals.
    mTitleCheck->setChecked(item->titleTextEnabled());
    mTitleSizeSpin->setValue(item->titleTextSize());
    // A family that is not installed shows as the one fontconfig draws for it.
    QFont shownFont = item->titleTextFont();
    // The lookup is exact and case sensitive. If it fails, QFontInfo supplies the family really
    // used for drawing. Only the display is affected: the font signal is not connected yet, so the
    // item keeps the font it was given.
    if (mFontCombo->findData(shownFont.family(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        shownFont = QFont(QFontInfo(shownFont).family());
    mFontCombo->setCurrentFontIndex(shownFont);
    mColorButton->setColor(item->titleTextColor());
    connect(mTitleCheck, &QCheckBox::clicked, this, &PrintControlFrame::onCheckBoxClicked);
    connect(mTitleSizeSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &PrintControlFrame::onSpinBoxChanged);
    connect(mFontCombo, &CoFontComboBox::fontChanged, this, &PrintControlFrame::onFontChanged);
    connect(mColorButton, &CoColorButton::colorChanged, this, &PrintControlFrame::onColorChanged);

    // Printers; a saved name is only looked up in the list.
    loadPrinterList();
    const QString savedPrinter = CoConfig::stringValue(QLatin1String(kPrinterKey), QString());
    _fillPrinterBox(savedPrinter);
    // Any stored text other than exactly "portrait" counts as landscape, while a missing setting
    // counts as portrait.
    const bool portrait =
        CoConfig::stringValue(QLatin1String(kPageOrientationKey), QStringLiteral("portrait")) == QLatin1String("portrait");
    mPageOrientationCombo->setCurrentIndex(portrait ? 0 : 1);
    // Only the selected printer receives the saved orientation. The others keep the one they were
    // created with, and updatePrinter() moves the orientation box to it when they are chosen.
    if (PrinterEntry *entry = _currentEntry())
        entry->printer->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);

    // The other controls from the item.
    const int mode = item->layoutMode() == PrintGraphicsItem::TileLayout  ? 1
                     : item->layoutMode() == PrintGraphicsItem::OneLayout ? 2
                                                                          : 0;
    mLayoutModeGroup->button(mode)->setChecked(true);
    if (item->cellIsCustomSize())
        mCellSizeCombo->setCurrentIndex(0);
    else
        _selectPresetEntry();
    mCellOrientationGroup->button(item->cellOrientation() == PrintGraphicsItem::Landscape ? 1 : 0)->setChecked(true);
    // A count that is not among the entries gives -1, and the box then stays on its first entry,
    // 1, without the item being changed.
    const int rows = mRowsCombo->findData(item->tileSize().height());
    if (rows >= 0)
        mRowsCombo->setCurrentIndex(rows);
    const int columns = mColumnsCombo->findData(item->tileSize().width());
    if (columns >= 0)
        mColumnsCombo->setCurrentIndex(columns);
    mSpacingSpin->setValue(item->spacing());
    mScaleModeGroup->button(int(item->scaleMode()))->setChecked(true);
    mDpiCombo->setDpi(item->scaleDpi());
    mAutoRotateCheck->setChecked(item->isAutoRatate());
    mCellBorderCheck->setChecked(item->isCellBorder());

    // currentIndexChanged is also emitted when code changes the index. From here on, any refill of
    // these boxes that is not meant as a user choice needs a QSignalBlocker.
    for (QComboBox *box : {mPrinterCombo, mPaperCombo, mPageOrientationCombo, mCellSizeCombo, mRowsCombo, mColumnsCombo})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PrintControlFrame::onComboBoxChanged);
    // Needed next to currentIndexChanged: picking "custom..." again while it is already the
    // current entry changes no index, but activated is still emitted and the size dialog can open.
    connect(mCellSizeCombo, QOverload<int>::of(&QComboBox::activated), this, &PrintControlFrame::onComboBoxActivated);
    // idClicked reports clicks by the user and not setChecked(), so setting a button from code
    // does not run the handler.
    connect(mLayoutModeGroup, &QButtonGroup::idClicked, this,
            &PrintControlFrame::onLayoutModeChanged);
    connect(mCellOrientationGroup, &QButtonGroup::idClicked, this,
            &PrintControlFrame::onOrientationButtonClicked);
    connect(mSpacingSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &PrintControlFrame::onSpinBoxChanged);
    connect(mScaleModeGroup, &QButtonGroup::idClicked, this,
            &PrintControlFrame::onScaleModeChanged);
    connect(mDpiCombo, &DpiComboBox::dpiChanged, this, &PrintControlFrame::onScaleModeChanged);
    for (QCheckBox *box : {mAutoRotateCheck, mCellBorderCheck})
        connect(box, &QCheckBox::clicked, this, &PrintControlFrame::onCheckBoxClicked);
    connect(mTitleEdit, &QLineEdit::textChanged, this, &PrintControlFrame::onLineEditTextChanged);
    // Connected before the first page layout is pushed below, so that a change the item reports
    // then can fill the cell size label.
    connect(item, &PrintGraphicsItem::itemChanged, this, &PrintControlFrame::onItemChanged);
    connect(item, &PrintGraphicsItem::itemClicked, this, &PrintControlFrame::onItemClicked);
    connect(strip, &HIconListView::clicked, this, &PrintControlFrame::onListClicked);
    connect(strip->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PrintControlFrame::onListSelectionChanged);
    connect(model, &PrintListModel::rowCountChanged, this, &PrintControlFrame::onListRowCountChanged);
    strip->setContextMenuPolicy(Qt::CustomContextMenu);
    mMenuHelper = new HIconListContextMenuHelper(strip, PrintListModel::FilteredImageRole,
                                                 PrintListModel::CurrentImageRole, false);
    connect(mMenuHelper, &HIconListContextMenuHelper::filterStarted, this, &PrintControlFrame::onFilterStarted);
    connect(mMenuHelper, &HIconListContextMenuHelper::filterFinished, this, &PrintControlFrame::onFilterFinished);
    connect(mMenuHelper, &HIconListContextMenuHelper::filterProgressChanged, this,
            &PrintControlFrame::onFilterProgressChanged);
    connect(mMenuHelper, &HIconListContextMenuHelper::menuRequested, this,
            &PrintControlFrame::listContextMenuRequested);

    // The buttons were checked from code, which triggers no click signal. These two calls bring
    // the visible panels and the enabled state of the resolution box in line with them.
    onLayoutModeChanged();
    onScaleModeChanged();

    // Saves the chosen printer only if none was stored before. A stored printer that is missing
    // just now is thus not replaced in the settings by the fallback.
    _showPrinterState(savedPrinter.isEmpty());
    updateTitleWidgets();
}

// Refills the box from mPrinters in the same order, which _currentEntry() relies on, and selects
// the preferred name or else mInitialPrinter. With no printers that is -1, an empty selection.
// Signals are blocked because clearing and adding items would otherwise run updatePrinter(true)
// and overwrite the saved printer. The caller has to follow up with _showPrinterState().
void PrintControlFrame::_fillPrinterBox(const QString &preferred)
{
    const QSignalBlocker blocker(mPrinterCombo);
    mPrinterCombo->clear();
    int chosen = mInitialPrinter;
    for (int i = 0; i < int(mPrinters.size()); ++i) {
        mPrinterCombo->addItem(mPrinters[i].info.description, mPrinters[i].info.name);
        if (!preferred.isEmpty() && mPrinters[i].info.name == preferred)
            chosen = i;
    }
    mPrinterCombo->setCurrentIndex(chosen);
}

// Brings the panel and the preview in line with the current printer list. With printers it leaves
// the work to updatePrinter(), which also gets the save flag; without them the settings are not
// touched.
void PrintControlFrame::_showPrinterState(bool save)
{
    mNoPrinterLabel->setVisible(mPrinters.empty());
    mContent->setEnabled(!mPrinters.empty());
    if (!mPrinters.empty()) {
        updatePrinter(save);
        return;
    }
    // The layout needs no printer: the page shows on the locale's paper, and the
    // paper box (greyed with the rest) names it.
    const QPageSize paper = localePaper();
    {
        const QSignalBlocker blocker(mPaperCombo);
        mPaperCombo->clear();
        mPaperCombo->addItem(paper.name(), QVariant::fromValue(paper));
        mPaperCombo->setCurrentIndex(0);
    }
    // Testing for "not 1" makes an empty selection count as portrait as well.
    const bool portrait = mPageOrientationCombo->currentIndex() != 1;
    // The margins are zero here, so the printing area shown equals the full paper.
    const QPageLayout layout(paper, portrait ? QPageLayout::Portrait : QPageLayout::Landscape, QMarginsF());
    mItem->setPageLayout(layout, _previewDpi());
    _showPaperInfo(layout);
}

// Runs before the printer list opens and at the start of print(). If the names are the same in the
// same order, nothing is touched. Otherwise mPrinters is rebuilt, so a PrinterEntry pointer
// obtained before this call must not be used after it.
void PrintControlFrame::reloadPrinters()
{
    PrintPrinterSource &source = PrintDialog::printerSource();
    const QList<PrintPrinterSource::Printer> listed = source.printers();
    QStringList names;
    for (const PrintPrinterSource::Printer &info : listed)
        names << info.name;
    QStringList known;
    for (const PrinterEntry &entry : mPrinters)
        known << entry.info.name;
    // Only names and their order are compared. A printer that merely reports other paper sizes
    // does not cause a rebuild.
    if (names == known)
        return;
    // Printers still listed keep their printer object with the paper and orientation
    // chosen for them; new ones get one.
    const QString current = mPrinterCombo->currentData().toString();
    const QString saved = CoConfig::stringValue(QLatin1String(kPrinterKey), QString());
    std::vector<PrinterEntry> kept;
    // The swap leaves mPrinters empty, which loadPrinterList() needs since it appends. Going from
    // A, B to B, C, the object of B moves over, one is created for C, and that of A is deleted
    // with the old vector when this function returns.
    kept.swap(mPrinters);
    loadPrinterList(listed, &kept);
    // Nothing is selected if there were no printers before. The saved name is then tried, so the
    // user's printer is picked again once it turns up.
    _fillPrinterBox(current.isEmpty() ? saved : current);
    _showPrinterState(saved.isEmpty());
}

// Defined here, where QPrinter is a complete type, as deleting the printer objects held in
// mPrinters requires.
PrintControlFrame::~PrintControlFrame() = default;

void PrintControlFrame::loadPrinterList()
{
    loadPrinterList(PrintDialog::printerSource().printers(), nullptr);
}

// Appends one entry per usable printer to mPrinters and sets mInitialPrinter, so mPrinters has to
// be empty on entry. The second argument may be null; if given, printer objects with matching
// names are moved out of it and its entries are left without them.
void PrintControlFrame::loadPrinterList(const QList<PrintPrinterSource::Printer> &printers,
                                        std::vector<PrinterEntry> *kept)
{
    PrintPrinterSource &source = PrintDialog::printerSource();
    mInitialPrinter = -1;
    for (const PrintPrinterSource::Printer &info : printers) {
        PrinterEntry entry;
        entry.info = info;
        if (kept) {
            for (PrinterEntry &old : *kept) {
                // The check for a printer object skips entries whose object has already been moved
                // to an earlier printer of the same name.
                if (old.info.name == info.name && old.printer)
                    entry.printer = std::move(old.printer);
            }
        }
        if (!entry.printer)
            entry.printer.reset(source.createPrinter(info.name));
        // A printer that cannot be created is left out of the list. This is why the default index
        // below is taken from the size of mPrinters and not from the position in the source: if
        // the first of two fails and the second is the default, the index is 0.
        if (!entry.printer)
            continue;
        // The paper sizes come from the fresh list even when the printer object is an old one. The
        // stable sort keeps sizes with equal names in the order the source gave them.
        entry.pageSizes = info.pageSizes;
        std::stable_sort(entry.pageSizes.begin(), entry.pageSizes.end(),
                         [](const QPageSize &a, const QPageSize &b) { return a.name() < b.name(); });
        mPrinters.push_back(std::move(entry));
        if (info.isDefault)
            mInitialPrinter = int(mPrinters.size()) - 1;
    }
    // Without a default the last printer is taken. For an empty list this leaves -1, meaning no
    // selection.
    if (mInitialPrinter < 0)
        mInitialPrinter = int(mPrinters.size()) - 1;
}

// The entry keeps ownership of the returned printer. An unknown name gives null.
QPrinter *PrintControlFrame::printerOf(const QString &name) const
{
    for (const PrinterEntry &entry : mPrinters)
        if (entry.info.name == name)
            return entry.printer.get();
    return nullptr;
}

// Returns null when nothing is selected or the index does not fit the list. The pointer leads into
// the vector and is valid only until mPrinters is rebuilt.
PrintControlFrame::PrinterEntry *PrintControlFrame::_currentEntry()
{
    const int index = mPrinterCombo->currentIndex();
    return index >= 0 && index < int(mPrinters.size()) ? &mPrinters[size_t(index)] : nullptr;
}

// Refreshes the paper and orientation boxes from the selected printer's own layout and then passes
// the layout on to the item. The printer is the source here and the boxes only mirror it, so their
// signals are blocked; otherwise filling the paper box would set the first size on the printer.
void PrintControlFrame::updatePrinter(bool save)
{
    PrinterEntry *entry = _currentEntry();
    if (!entry)
        return;
    const QPageLayout layout = entry->printer->pageLayout();
    {
        const QSignalBlocker blocker(mPaperCombo);
        mPaperCombo->clear();
        // If the printer's paper is not in its list, the box shows the first entry, but the
        // printer keeps its paper and the preview follows the printer.
        int current = 0;
        const bool testing = CoSettings::isTesting();
        for (int i = 0; i < entry->pageSizes.size(); ++i) {
            const QPageSize &size = entry->pageSizes.at(i);
            const QString text = testing ? size.name() + QStringLiteral(", ") + size.key() : size.name();
            mPaperCombo->addItem(text, QVariant::fromValue(size));
            if (size == layout.pageSize())
                current = i;
        }
        mPaperCombo->setCurrentIndex(mPaperCombo->count() > 0 ? current : -1);
    }
    {
        const QSignalBlocker blocker(mPageOrientationCombo);
        mPageOrientationCombo->setCurrentIndex(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    }
    updatePageLayout();
    if (save)
        CoConfig::setValue(QLatin1String(kPrinterKey), mPrinterCombo->currentData().toString());
}

// Takes the larger of the two physical resolutions and rounds it: 95.8 by 96.3 gives 96. Without a
// screen the result is 72, one dot per point.
int PrintControlFrame::_previewDpi() const
{
    if (gPreviewDpiForTesting > 0)
        return gPreviewDpiForTesting;
    const QScreen *screen = this->screen();
    return screen ? qRound(qMax(screen->physicalDotsPerInchX(), screen->physicalDotsPerInchY())) : 72;
}

// Must run after every change to the current printer's layout, since the item does not watch the
// printer.
void PrintControlFrame::updatePageLayout()
{
    PrinterEntry *entry = _currentEntry();
    if (!entry)
        return;
    QPageLayout layout = entry->printer->pageLayout();
    // Changes a copy only; the printer keeps its stored margins. print() applies the same minimum
    // margins to the job, so the preview and the paper share one printing area.
    layout.setMargins(layout.minimumMargins());
    mItem->setPageLayout(layout, _previewDpi());
    _showPaperInfo(layout);
}

// Both rectangles already follow the orientation, so A4 in landscape reads "297 x 210 mm". The
// label shows the full paper and the tool tip adds the printing area, "287 x 200 mm" with 5 mm
// margins.
void PrintControlFrame::_showPaperInfo(const QPageLayout &layout)
{
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    const QString fullText = mmText(full.size());
    const QString paintText = mmText(paint.size());
    mPaperLabel->setText(fullText);
    const QString paper = tr("print/paper") + QStringLiteral(": ");
    const QString area = tr("print/printingarea") + QStringLiteral(": ");
    // In testing mode the tool tip also lists the corner positions and the four margins.
    if (CoSettings::isTesting()) {
        const QMarginsF m = layout.margins(QPageLayout::Millimeter);
        mPaperLabel->setToolTip(QStringList{paper + fullText, paper + mmRectText(full), area + paintText,
                                            area + mmRectText(paint),
                                            tr("margin") + QStringLiteral(": ") +
                                                QStringLiteral("L %1, T %2 ~ R %3, B %4")
                                                    .arg(m.left(), 0, 'g')
                                                    .arg(m.top(), 0, 'g')
                                                    .arg(m.right(), 0, 'g')
                                                    .arg(m.bottom(), 0, 'g')}
                                    .join(QLatin1Char('\n')));
    } else {
        mPaperLabel->setToolTip(paper + fullText + QLatin1Char('\n') + area + paintText);
    }
}

// Stores the orientation in the current printer and refreshes the preview from it. The setting is
// written even when there is no printer, and it is a single value for all printers, applied to the
// selected one at the next start.
void PrintControlFrame::updatePageOrientation(const QPageLayout::Orientation &orientation)
{
    if (PrinterEntry *entry = _currentEntry()) {
        QPageLayout layout = entry->printer->pageLayout();
        layout.setOrientation(orientation);
        entry->printer->setPageLayout(layout);
        updatePageLayout();
    }
    CoConfig::setValue(QLatin1String(kPageOrientationKey),
                       orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
}

// Looks for the item's preset size among the entries from 1 up, leaving out the custom entry. If
// none matches, the first preset is selected; if the list holds only the custom entry, the
// selection stays as it is. Once the signals are connected, a caller has to block them if the item
// should not get a new cell size from this.
void PrintControlFrame::_selectPresetEntry()
{
    int index = -1;
    for (int i = 1; i < mCellSizeCombo->count() && index < 0; ++i)
        if (mCellSizeCombo->itemData(i).toSizeF() == mItem->cellPresetSize())
            index = i;
    if (index < 0 && mCellSizeCombo->count() > 1)
        index = 1;
    if (index >= 0)
        mCellSizeCombo->setCurrentIndex(index);
}

// ---- options ----

void PrintControlFrame::onComboBoxChanged(int index)
{
    // sender() is set only while a signal is being delivered, so calling this slot directly would
    // match no box and do nothing.
    QObject *source = sender();
    if (source == mPrinterCombo) {
        updatePrinter(true);
    } else if (source == mPaperCombo) {
        const QPageSize size = mPaperCombo->currentData().value<QPageSize>();
        PrinterEntry *entry = _currentEntry();
        // An entry without a paper yields an invalid QPageSize and is ignored, which also covers
        // an empty selection.
        if (size.isValid() && entry) {
            entry->printer->setPageSize(size);
            updatePageLayout();
        }
    } else if (source == mPageOrientationCombo) {
        updatePageOrientation(index != 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
    } else if (source == mCellSizeCombo) {
        // Index 0 is left to onComboBoxActivated(), which asks for the size first.
        if (index > 0)
            mItem->setCellSize(mCellSizeCombo->currentData().toSizeF(), false);
    } else if (source == mRowsCombo || source == mColumnsCombo) {
        // Width stands for columns and height for rows: 3 rows and 2 columns become QSize(2, 3).
        // Both boxes are read each time, as the item takes the two counts together.
        mItem->setTileSize(QSize(mColumnsCombo->currentData().toInt(), mRowsCombo->currentData().toInt()));
    }
}

// Handles the custom entry only; presets are applied by onComboBoxChanged(). The dialog starts
// with the last custom size, rounded to whole millimetres.
void PrintControlFrame::onComboBoxActivated(int index)
{
    if (index != 0)
        return;
    auto *dialog = new PrintCustomSizeDialog(this);
    const QSizeF custom = mItem->cellCustomSize();
    if (dialog->exec(QSize(qRound(custom.width()), qRound(custom.height()))) == QDialog::Accepted) {
        mItem->setCellSize(QSizeF(dialog->resultSize()), true);
    } else {
        // After a cancel the box already stands on the custom entry, so both the item and the box
        // are put back to the preset size.
        mItem->setCellSize(mItem->cellPresetSize(), false);
        // The item has its size already; without the blocker, moving the box would set it a second
        // time.
        const QSignalBlocker blocker(mCellSizeCombo);
        _selectPresetEntry();
    }
    dialog->deleteLater();
}

// Applies the checked mode and shows only the controls that belong to it: the size panel for 0,
// the rows and columns for 1, and no spacing for 2. With no button checked the id is -1, which is
// treated as mode 0 for both the item and the panels.
void PrintControlFrame::onLayoutModeChanged()
{
    const int mode = mLayoutModeGroup->checkedId();
    mItem->setLayoutMode(PrintGraphicsItem::LayoutMode(qBound(0, mode, 2)));
    mSizePanel->setVisible(mode != 1 && mode != 2);
    mTilePanel->setVisible(mode == 1);
    mSpacingLabel->setVisible(mode != 2);
    mSpacingSpin->setVisible(mode != 2);
}

// Serves both the scale buttons and the resolution box, so mode and dpi are always passed
// together. The box can be used only in mode 3, yet its value is handed over in the other modes
// too.
void PrintControlFrame::onScaleModeChanged()
{
    const int mode = mScaleModeGroup->checkedId();
    mItem->setScaleMode(PrintGraphicsItem::ScaleMode(qBound(0, mode, 3)), mDpiCombo->dpi());
    mDpiCombo->setEnabled(mode == 3);
}

void PrintControlFrame::onOrientationButtonClicked(int id)
{
    mItem->setCellOrientation(id != 0 ? PrintGraphicsItem::Landscape : PrintGraphicsItem::Portrait);
}

void PrintControlFrame::onSpinBoxChanged(int value)
{
    if (sender() == mSpacingSpin) {
        mItem->setSpacing(value);
    } else if (sender() == mTitleSizeSpin) {
        mItem->setTitleTextSize(value);
        updateTitleWidgets();
    }
}

// Connected to clicked, which setChecked() does not emit, so only the user's own clicks reach the
// item.
void PrintControlFrame::onCheckBoxClicked(bool checked)
{
    if (sender() == mAutoRotateCheck) {
        mItem->setAutoRotate(checked);
    } else if (sender() == mCellBorderCheck) {
        mItem->setCellBorder(checked);
    } else if (sender() == mTitleCheck) {
        mItem->setTitleTextEnabled(checked);
        // Has to follow the setter, because updateTitleWidgets() reads the enabled state back from
        // the item.
        updateTitleWidgets();
    }
}

void PrintControlFrame::onFontChanged(QFont font)
{
    mItem->setTitleTextFont(font);
}

void PrintControlFrame::onColorChanged(QColor color)
{
    if (sender() == mColorButton)
        mItem->setTitleTextColor(color);
}

// Refreshes the cell size label for the four listed kinds of change and ignores the rest. The size
// is read back from the item, because in the other layout modes the cell size list does not
// determine it.
void PrintControlFrame::onItemChanged(QRectF, int code)
{
    if (code != PrintGraphicsItem::PageLayoutChanged && code != PrintGraphicsItem::CellChanged &&
        code != PrintGraphicsItem::SpacingChanged && code != PrintGraphicsItem::TitleChanged)
        return;
    const QSizeF cell = mItem->cellSize();
    mCellSizeLabel->setText(QStringLiteral("%1 x %2").arg(cell.width(), 0, 'g').arg(cell.height(), 0, 'g'));
}

// ---- captions ----

QModelIndexList PrintControlFrame::_selectedRows() const
{
    return mStrip->selectionModel() ? mStrip->selectionModel()->selectedRows() : QModelIndexList();
}

// Has to run after any change to the selection, the number of rows or the caption switch. A
// caption is passed on only when exactly one row is selected; for none or several it is empty.
void PrintControlFrame::updateTitleWidgets()
{
    const QModelIndexList rows = _selectedRows();
    const QString caption =
        rows.size() == 1 ? mModel->data(rows.first(), PrintListModel::ItemRole).value<PrintListItem>().title : QString();
    ToolTabParts::updateCaptionControls({mTitleSizeSpin, mFontCombo, mColorButton}, mTitleEdit,
                                        mItem->titleTextEnabled(), mModel->rowCount(), rows.size(), caption);
}

// textChanged is also emitted when code sets the text. The check for exactly one row keeps the
// empty text shown for none or several selected rows from being written into their captions.
void PrintControlFrame::onLineEditTextChanged(const QString &text)
{
    const QModelIndexList rows = _selectedRows();
    if (rows.size() != 1)
        return;
    mModel->setData(rows.first(), text, PrintListModel::CaptionRole);
    // The cell's rectangle is in scene coordinates and update() wants the item's own, hence the
    // mapping. Only that one cell is repainted while the user types.
    mItem->update(mItem->mapRectFromScene(mItem->rectOfIndex(rows.first())));
}

void PrintControlFrame::onListSelectionChanged()
{
    updateTitleWidgets();
}

void PrintControlFrame::onListRowCountChanged()
{
    updateTitleWidgets();
}

// ---- canvas and strip ----

void PrintControlFrame::onItemClicked(QModelIndex index, Qt::MouseButton button, QPointF scenePos)
{
    // Filled in by the helper and used only when it returns true, which is the case where a menu
    // is to be opened at that point.
    QPoint global;
    if (ToolTabParts::pressOnCanvas(mStrip, mMenuHelper, mView, index, button, scenePos, &global))
        Q_EMIT contextMenuRequested(global);
}

void PrintControlFrame::onListClicked(const QModelIndex &index)
{
    // Scrolls the canvas just far enough to show the clicked image's cell with 50 pixels to spare
    // on each side.
    mView->ensureVisible(mItem->rectOfIndex(index), 50, 50);
}

void PrintControlFrame::onFilterStarted()
{
    mTab->showWaiting(true, 500);
}

void PrintControlFrame::onFilterFinished()
{
    // Ends the waiting display begun in onFilterStarted(); the item is then invalidated so that it
    // shows the filtered images.
    mTab->hideWaiting();
    mItem->invalidate();
}

void PrintControlFrame::onFilterProgressChanged(int progress)
{
    mTab->setWaitingProgress(progress);
}

// ---- printing ----

void PrintControlFrame::print()
{
    // Comes first because it may rebuild mPrinters; the entry pointer below is taken only
    // afterwards. It also catches a printer that was removed since the list was last opened.
    reloadPrinters();
    PrinterEntry *entry = _currentEntry();
    const int pages = mItem->pageCount();
    if (!entry || pages < 1)
        return;
    PrintPrinterSource &source = PrintDialog::printerSource();
    // The job gets a QPrinter of its own, so what the system dialog changes on it, such as copies
    // or page range, does not stay on the stored one. Only the page layout is copied back below.
    std::unique_ptr<QPrinter> printer(source.createPrinter(entry->info.name));
    if (!printer)
        return;
    QPageLayout layout = entry->printer->pageLayout();
    layout.setMargins(layout.minimumMargins());
    printer->setPageLayout(layout);
    // Offers the whole document as the range, pages being numbered from 1. The check above
    // guarantees that there is at least one.
    printer->setFromTo(1, pages);

    const bool accepted = source.confirm(printer.get(), this);

    // The paper and orientation chosen in the system dialog stay with its printer.
    const QString name = source.printerName(printer.get());
    // The user may have switched printers in the dialog, so the name is asked for again. The
    // layout is copied back before the result is looked at, hence also after a cancel. A name that
    // is not in the list leaves the panel unchanged.
    if (name == entry->info.name) {
        entry->printer->setPageLayout(printer->pageLayout());
        updatePrinter(false);
    } else {
        for (int i = 0; i < int(mPrinters.size()); ++i) {
            if (mPrinters[size_t(i)].info.name != name)
                continue;
            {
                // Without the blocker the index change would run updatePrinter() before this
                // printer has its new layout. The call after the assignment then refreshes the
                // panel and saves the new printer.
                const QSignalBlocker blocker(mPrinterCombo);
                mPrinterCombo->setCurrentIndex(i);
            }
            mPrinters[size_t(i)].printer->setPageLayout(printer->pageLayout());
            updatePrinter(true);
        }
    }

    // By now the item has the confirmed page layout through updatePrinter(), provided the printer
    // is in the list. The QPrinter is owned by this function, so it lasts until exec() has
    // returned.
    if (accepted) {
        auto *dialog = new PrintDialog(this);
        dialog->exec(printer.get(), mItem);
        dialog->deleteLater();
    }
}
