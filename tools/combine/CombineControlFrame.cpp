/*
 * Builds the side panel of the Combine tab and passes what the user sets to the canvas item, which
 * lays out and renders the picture; title text goes to the list model instead. Starting values are
 * read from the item before the controls' signals are connected, so filling the panel does not
 * write back. The last steps of the constructor then click the current type's button and refresh
 * the title controls, which brings the visible fields in line. Changes in the item, the strip's
 * selection and the row count come back through slots that update the result label and the title
 * controls. Saving and sharing both render through makeImage and take their name from the first
 * photo.
 */
#include "CombineControlFrame.h"

#include "CoBrushButton.h"
#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoFontComboBox.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoSliderBox.h"
#include "CoStandardPaths.h"
#include "CombineGraphicsItem.h"
#include "CombineListModel.h"
#include "CombineWidget.h"
#include "GraphicsView.h"
#include "HIconListContextMenuHelper.h"
#include "HIconListView.h"
#include "IMGImage.h"
#include "SaveUtils.h"
#include "ToolTabParts.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Stored settings are found by these strings, so renaming one makes an earlier folder or quality
// go unnoticed.
const char kCombineSavePathKey[] = "Combine/SavePath";
const char kCombineJpegQualityKey[] = "Combine/JpegQuality";

QFrame *separatorLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

// The strip, model, item, view and tab are kept as plain pointers and used by the slots for as
// long as the panel lives. The order inside matters: create the controls, fill them from the item,
// connect them, then click the current type.
CombineControlFrame::CombineControlFrame(HIconListView *strip, CombineListModel *model, CombineGraphicsItem *item,
                                         GraphicsView *view, CombineWidget *tab)
    : QFrame(tab)
    , mStrip(strip)
    , mModel(model)
    , mItem(item)
    , mView(view)
    , mTab(tab)
{
    setObjectName(QStringLiteral("tabControlArea"));
    mMenuHelper = new HIconListContextMenuHelper(strip, CombineListModel::EditedImageRole,
                                                 CombineListModel::CurrentImageRole, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The combine types.
    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("top"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    mTypeGroup = new QButtonGroup(this);
    mTypeGroup->setExclusive(true);
    const struct
    {
        const char *text;
        const char *name;
    } types[] = {{"orientation/vertical", "verticalButton"},
                 {"orientation/horizontal", "horizontalButton"},
                 {"tile/tile", "tileButton"}};
    // The position in the table is the number stored in "_type" and later handed to
    // setCombineType, so the rows must stay in step with the item's Vertical, Horizontal and
    // Checker values. Swapping two rows would put the wrong label on a layout.
    for (int type = 0; type < 3; ++type) {
        auto *button = new CoIconButton(top);
        button->setObjectName(QLatin1String(types[type].name));
        button->setText(tr(types[type].text));
        button->setCheckable(true);
        button->setProperty("_type", type);
        button->setProperty("_tab", true);
        if (type == 0)
            button->setProperty("_first", QStringLiteral("true"));
        if (type == 2)
            button->setProperty("_last", QStringLiteral("true"));
        mTypeGroup->addButton(button);
        topLayout->addWidget(button);
    }
    layout->addWidget(top);

    auto *middle = new CoScrollArea(Qt::Vertical, this);
    middle->setObjectName(QStringLiteral("middle"));
    middle->setWidgetResizable(true);
    auto *content = new QFrame(middle);
    content->setObjectName(QStringLiteral("content"));
    // An explicit minimum width replaces the one the layout would ask for, so the content can
    // shrink with a narrow viewport.
    content->setMinimumWidth(1);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(10);
    middle->setWidget(content);
    layout->addWidget(middle, 1);

    // Result and size rule.
    auto *resultRow = new QHBoxLayout;
    resultRow->addWidget(new QLabel(tr("resize/result"), content));
    mResultLabel = new QLabel(content);
    mResultLabel->setObjectName(QStringLiteral("resultLabel"));
    mResultLabel->setProperty("box", true);
    resultRow->addWidget(mResultLabel, 1);
    contentLayout->addLayout(resultRow);
    contentLayout->addWidget(new QLabel(tr("resize/fitto"), content));

    auto *sizeRow = new QHBoxLayout;
    mCustomRadio = new QRadioButton(content);
    mCustomRadio->setObjectName(QStringLiteral("customRadio"));
    sizeRow->addWidget(mCustomRadio);
    // The width field, the height field and the tile pair share this row; updateSizeComboBox shows
    // the one that fits the combine type.
    mWidthCombo = _sizeComboBox(item->verticalWidth(), "widthCombo");
    sizeRow->addWidget(mWidthCombo, 1);
    mHeightCombo = _sizeComboBox(item->horizontalHeight(), "heightCombo");
    sizeRow->addWidget(mHeightCombo, 1);
    mTileSizeWidget = new QWidget(content);
    mTileSizeWidget->setObjectName(QStringLiteral("tileSizeWidget"));
    auto *tileLayout = new QHBoxLayout(mTileSizeWidget);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    mTileWidthCombo = _sizeComboBox(item->checkerSize().width(), "tileWidthCombo");
    mTileHeightCombo = _sizeComboBox(item->checkerSize().height(), "tileHeightCombo");
    tileLayout->addWidget(mTileWidthCombo, 1);
    tileLayout->addWidget(new QLabel(QStringLiteral("x"), mTileSizeWidget));
    tileLayout->addWidget(mTileHeightCombo, 1);
    sizeRow->addWidget(mTileSizeWidget, 1);
    contentLayout->addLayout(sizeRow);
    mOriginalRadio = new QRadioButton(tr("resize/original"), content);
    mOriginalRadio->setObjectName(QStringLiteral("originalRadio"));
    contentLayout->addWidget(mOriginalRadio, 0, Qt::AlignLeft);
    mFirstRadio = new QRadioButton(tr("combine/reffirst"), content);
    mFirstRadio->setObjectName(QStringLiteral("firstRadio"));
    contentLayout->addWidget(mFirstRadio, 0, Qt::AlignLeft);
    mSizeGroup = new QButtonGroup(this);
    mSizeGroup->setExclusive(true);
    mSizeGroup->addButton(mCustomRadio);
    mSizeGroup->addButton(mOriginalRadio);
    mSizeGroup->addButton(mFirstRadio);
    (item->sizeType() == CombineGraphicsItem::CustomSize     ? mCustomRadio
     : item->sizeType() == CombineGraphicsItem::OriginalSize ? mOriginalRadio
                                                             : mFirstRadio)
        ->setChecked(true);

    // Columns of the grid.
    mColumnsWidget = new QWidget(content);
    mColumnsWidget->setObjectName(QStringLiteral("columnsWidget"));
    auto *columnsLayout = new QVBoxLayout(mColumnsWidget);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    columnsLayout->setSpacing(10);
    columnsLayout->addWidget(separatorLine(mColumnsWidget));
    auto *columnsRow = new QHBoxLayout;
    columnsRow->addWidget(new QLabel(tr("tile/columns"), mColumnsWidget));
    mColumnCombo = new QComboBox(mColumnsWidget);
    mColumnCombo->setObjectName(QStringLiteral("columnCombo"));
    mColumnCombo->setMaxVisibleItems(20);
    // Each entry carries its column count as item data, which is what onColumnComboBoxChanged
    // reads.
    for (int n = 1; n <= CombineGraphicsItem::kMaxColumns; ++n)
        mColumnCombo->addItem(QStringLiteral("%1").arg(n), n);
    // Counts start at 1 and indexes at 0, so 3 columns select index 2.
    mColumnCombo->setCurrentIndex(item->columnCount() - 1);
    columnsRow->addWidget(mColumnCombo, 1);
    columnsLayout->addLayout(columnsRow);
    contentLayout->addWidget(mColumnsWidget);
    contentLayout->addWidget(separatorLine(content));

    // Margin, spacing, rounding and background.
    const auto sliderBox = [&](const QString &prefix, int value, const char *name) {
        auto *box = new CoSliderBox(CoSliderBox::Integer, content);
        box->setObjectName(QLatin1String(name));
        box->setPrefix(prefix);
        box->setRange(0, 100);
        box->setValue(value);
        contentLayout->addWidget(box);
        return box;
    };
    mMarginBox = sliderBox(tr("margin") + QStringLiteral(" (px)"), item->margin(), "marginBox");
    mSpacingBox = sliderBox(tr("spacing") + QStringLiteral(" (px)"), item->spacing(), "spacingBox");
    mRoundBox = sliderBox(tr("round") + QStringLiteral(" (%)"), item->round(), "roundBox");
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(10);
    grid->addWidget(new QLabel(tr("background"), content), 0, 0);
    mBrushButton = new CoBrushButton(content);
    mBrushButton->setObjectName(QStringLiteral("backgroundBrushButton"));
    mBrushButton->setOpacityEnabled(true);
    mBrushButton->setTracking(true);
    mBrushButton->setBrush(item->backgroundBrush());
    grid->addWidget(mBrushButton, 0, 1);
    contentLayout->addLayout(grid);
    contentLayout->addWidget(separatorLine(content));

    // Titles.
    auto *titleLayout = new QVBoxLayout;
    titleLayout->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    mTitleCheck = new QCheckBox(tr("file/filename") + QStringLiteral(" (px)"), content);
    mTitleCheck->setObjectName(QStringLiteral("titleCheck"));
    mTitleCheck->setChecked(item->titleTextEnabled());
    titleRow->addWidget(mTitleCheck, 1);
    mTitleSizeSpin = new QSpinBox(content);
    mTitleSizeSpin->setObjectName(QStringLiteral("titleSizeSpin"));
    // The range has to come before the value: a new spin box ends at 99 and would cut a larger
    // title size down to that.
    mTitleSizeSpin->setRange(1, CombineGraphicsItem::kMaxTitleSize);
    mTitleSizeSpin->setValue(item->titleTextSize());
    titleRow->addWidget(mTitleSizeSpin);
    titleLayout->addLayout(titleRow);
    auto *fontRow = new QHBoxLayout;
    mFontCombo = new CoFontComboBox(content);
    mFontCombo->setObjectName(QStringLiteral("titleFontCombo"));
    mFontCombo->setTracking(true);
    mFontCombo->setMaxVisibleItems(22);
    // A family that is not installed ("Helvetica") shows as the one fontconfig draws for it.
    QFont shownFont = item->titleTextFont();
    // Only the combo shows the substitute. fontChanged is not connected yet, so the item keeps the
    // family it was given, and the new QFont carries over nothing but the family name.
    if (mFontCombo->findData(shownFont.family(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        shownFont = QFont(QFontInfo(shownFont).family());
    mFontCombo->setCurrentFontIndex(shownFont);
    fontRow->addWidget(mFontCombo, 1);
    mColorButton = new CoColorButton(content);
    mColorButton->setObjectName(QStringLiteral("titleColorButton"));
    mColorButton->setOpacityEnabled(true);
    mColorButton->setTracking(true);
    mColorButton->setColor(item->titleTextColor());
    fontRow->addWidget(mColorButton);
    titleLayout->addLayout(fontRow);
    mTitleEdit = new QLineEdit(content);
    mTitleEdit->setObjectName(QStringLiteral("titleEdit"));
    titleLayout->addWidget(mTitleEdit);
    contentLayout->addLayout(titleLayout);
    contentLayout->addStretch(1);

    // The cast is needed because the elements of a braced list in a range loop must all have one
    // type.
    for (QComboBox *combo : {mWidthCombo, mHeightCombo, mTileWidthCombo, mTileHeightCombo, mColumnCombo,
                             static_cast<QComboBox *>(mFontCombo)})
        WheelEventEater::instance()->addComboBox(combo);
    WheelEventEater::instance()->addSpinBox(mTitleSizeSpin);

    connect(mTypeGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CombineControlFrame::onTypeButtonClicked);
    connect(mSizeGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CombineControlFrame::onSizeTypeButtonClicked);
    // editTextChanged covers typing as well as picking an entry, since a picked entry puts its
    // text into the edit field.
    for (QComboBox *combo : {mWidthCombo, mHeightCombo, mTileWidthCombo, mTileHeightCombo})
        connect(combo, &QComboBox::editTextChanged, this, &CombineControlFrame::onSizeComboBoxTextChanged);
    connect(mColumnCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CombineControlFrame::onColumnComboBoxChanged);
    for (CoSliderBox *box : {mMarginBox, mSpacingBox, mRoundBox})
        connect(box, &CoSliderBox::valueChanged, this, &CombineControlFrame::onSliderBoxValueChanged);
    connect(mBrushButton, &CoBrushButton::brushChanged, this, &CombineControlFrame::onBrushChanged);
    connect(mTitleCheck, &QCheckBox::clicked, this, &CombineControlFrame::onCheckBoxClicked);
    connect(mTitleSizeSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CombineControlFrame::onSpinBoxChanged);
    connect(mFontCombo, &CoFontComboBox::fontChanged, this, &CombineControlFrame::onFontChanged);
    connect(mColorButton, &CoColorButton::colorChanged, this, &CombineControlFrame::onColorChanged);
    connect(mTitleEdit, &QLineEdit::textChanged, this, &CombineControlFrame::onLineEditTextChanged);
    connect(item, &CombineGraphicsItem::itemChanged, this, &CombineControlFrame::onItemChanged);
    connect(item, &CombineGraphicsItem::itemClicked, this, &CombineControlFrame::onItemClicked);
    connect(strip, &HIconListView::clicked, this, &CombineControlFrame::onListClicked);
    // The selection model is the one the strip has now, so the strip needs its model set
    // beforehand. Setting another model on it later would leave this connection on the old
    // selection model.
    connect(strip->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CombineControlFrame::onListSelectionChanged);
    connect(model, &CombineListModel::rowCountChanged, this, &CombineControlFrame::onListRowCountChanged);
    connect(mMenuHelper, &HIconListContextMenuHelper::filterStarted, this, &CombineControlFrame::onFilterStarted);
    connect(mMenuHelper, &HIconListContextMenuHelper::filterFinished, this, &CombineControlFrame::onFilterFinished);
    connect(mMenuHelper, &HIconListContextMenuHelper::filterProgressChanged, this,
            &CombineControlFrame::onFilterProgressChanged);
    connect(mMenuHelper, &HIconListContextMenuHelper::menuRequested, this,
            &CombineControlFrame::listContextMenuRequested);
    // With this policy Qt emits customContextMenuRequested for the strip instead of sending it a
    // context menu event.
    strip->setContextMenuPolicy(Qt::CustomContextMenu);

    // The first button is the fallback when the item's type matches none of them.
    QAbstractButton *current = mTypeGroup->buttons().first();
    for (QAbstractButton *button : mTypeGroup->buttons())
        if (button->property("_type").toInt() == item->combineType())
            current = button;
    // click() runs onTypeButtonClicked through the group, so it must come after the connections
    // and after the size and column widgets exist. For a grid, for example, it checks the tile
    // button, shows the columns and leaves the tile size pair as the only visible size field.
    current->click();
    // The click above does not touch the titles, so their controls get their first state here.
    updateTitleWidgets();
}

// Makes an editable size field that shows value even when the list has no such entry. A value of
// 640 stands as plain text while the current index still points at some other entry, so readers
// must take the line edit's text and not the index or its data.
QComboBox *CombineControlFrame::_sizeComboBox(int value, const char *name)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setMaxVisibleItems(20);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Typed sizes apply as they are typed: an inline completion would turn "1" into
    // the entry "100" before the user reached the size meant.
    combo->setCompleter(nullptr);
    // The validator lets unfinished input stand while the user types, such as a number still below
    // the minimum. It therefore does not guarantee a usable size, and onSizeComboBoxTextChanged
    // checks again before applying one.
    combo->setValidator(
        new QIntValidator(CombineGraphicsItem::kMinCustomSize, CombineGraphicsItem::kMaxCustomSize, this));
    for (int size : {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1024, 1280, 1600})
        combo->addItem(QStringLiteral("%1").arg(size), size);
    combo->setEditText(QStringLiteral("%1").arg(value));
    return combo;
}

// ---- layout controls ----

void CombineControlFrame::onTypeButtonClicked(QAbstractButton *button)
{
    // The constructor's click() comes through here too, handing the item the type it already has.
    const int type = button->property("_type").toInt();
    mItem->setCombineType(type);
    mColumnsWidget->setVisible(type == CombineGraphicsItem::Checker);
    // This comes after setCombineType because it reads the type back from the item.
    updateSizeComboBox();
}

// The fields keep their text when another rule is chosen; they are only disabled, so going back to
// the custom size shows the earlier numbers again.
void CombineControlFrame::onSizeTypeButtonClicked(QAbstractButton *button)
{
    if (button == mCustomRadio)
        mItem->setSizeType(CombineGraphicsItem::CustomSize);
    else if (button == mOriginalRadio)
        mItem->setSizeType(CombineGraphicsItem::OriginalSize);
    else if (button == mFirstRadio)
        mItem->setSizeType(CombineGraphicsItem::FirstSize);
    else
        return;
    updateSizeComboBox();
}

// The combine type decides which size field is visible and what the custom radio is called, while
// the checked radio decides whether the fields can be edited. With a vertical layout at original
// size, the width field shows but is disabled. The enabled state is set on the hidden fields as
// well, so it is right whichever one shows.
void CombineControlFrame::updateSizeComboBox()
{
    const int type = mItem->combineType();
    const bool custom = mCustomRadio->isChecked();
    mCustomRadio->setText(type == CombineGraphicsItem::Vertical     ? tr("width")
                          : type == CombineGraphicsItem::Horizontal ? tr("height")
                                                                    : tr("size.short"));
    mWidthCombo->setVisible(type == CombineGraphicsItem::Vertical);
    mHeightCombo->setVisible(type == CombineGraphicsItem::Horizontal);
    mTileSizeWidget->setVisible(type == CombineGraphicsItem::Checker);
    mWidthCombo->setEnabled(custom);
    mHeightCombo->setEnabled(custom);
    mTileSizeWidget->setEnabled(custom);
}

void CombineControlFrame::onColumnComboBoxChanged(int index)
{
    // An index of -1 has no data, so a cleared selection leaves the column count as it was.
    const QVariant data = mColumnCombo->itemData(index);
    if (data.isValid())
        mItem->setColumnCount(data.toInt());
}

// Applies a size on each change that leaves an acceptable number, without waiting for Enter. Input
// that is empty, unfinished or out of range is skipped, and the item stays at the last size it
// accepted. The text argument is ignored because the tile case needs both fields.
void CombineControlFrame::onSizeComboBoxTextChanged(const QString &)
{
    // validate() takes its arguments by reference and may change them, so it works on a copy of
    // the text.
    const auto acceptable = [](QComboBox *combo) {
        QString text = combo->lineEdit()->text();
        int pos = 0;
        return combo->validator()->validate(text, pos) == QValidator::Acceptable;
    };
    QObject *source = sender();
    if (source == mWidthCombo) {
        if (acceptable(mWidthCombo))
            mItem->setVerticalWidth(mWidthCombo->lineEdit()->text().toInt());
    } else if (source == mHeightCombo) {
        if (acceptable(mHeightCombo))
            mItem->setHorizontalHeight(mHeightCombo->lineEdit()->text().toInt());
    } else if (source == mTileWidthCombo || source == mTileHeightCombo) {
        // The tile size is set as a pair: with "640" in one field and nothing in the other,
        // neither is applied until both are acceptable.
        if (acceptable(mTileWidthCombo) && acceptable(mTileHeightCombo))
            mItem->setCheckerSize(
                QSize(mTileWidthCombo->lineEdit()->text().toInt(), mTileHeightCombo->lineEdit()->text().toInt()));
    }
}

void CombineControlFrame::onBrushChanged(CoBrush brush)
{
    mItem->setBackgroundBrush(brush);
}

// The boxes report a double and int() drops any fraction, so 12.7 would be set as 12.
void CombineControlFrame::onSliderBoxValueChanged(double value)
{
    QObject *source = sender();
    if (source == mMarginBox)
        mItem->setMargin(int(value));
    else if (source == mSpacingBox)
        mItem->setSpacing(int(value));
    else if (source == mRoundBox)
        mItem->setRound(int(value));
}

// ---- titles ----

void CombineControlFrame::onCheckBoxClicked(bool checked)
{
    if (sender() != mTitleCheck)
        return;
    // The flag goes to the item first, because updateTitleWidgets reads it from there.
    mItem->setTitleTextEnabled(checked);
    updateTitleWidgets();
}

void CombineControlFrame::onSpinBoxChanged(int value)
{
    if (sender() != mTitleSizeSpin)
        return;
    mItem->setTitleTextSize(value);
    updateTitleWidgets();
}

void CombineControlFrame::onFontChanged(QFont font)
{
    mItem->setTitleTextFont(font);
}

void CombineControlFrame::onColorChanged(QColor color)
{
    if (sender() == mColorButton)
        mItem->setTitleTextColor(color);
}

// selectedRows() gives one index for each fully selected row, so the size of the list is the
// number of selected photos.
QModelIndexList CombineControlFrame::_selectedRows() const
{
    return mStrip->selectionModel()->selectedRows();
}

// textChanged also fires when code sets the text, not just on typing. A title is written only with
// exactly one row selected, so an edit field emptied for no selection or for several cannot blank
// any photo's title.
void CombineControlFrame::onLineEditTextChanged(const QString &text)
{
    const QModelIndexList rows = _selectedRows();
    if (rows.size() != 1)
        return;
    mModel->setData(rows.first(), text, CombineListModel::TitleRole);
    // Only the title's own area is repainted. titleRectOfIndex answers in scene coordinates and
    // update() expects the item's, hence the mapping.
    mItem->update(mItem->mapRectFromScene(mItem->titleRectOfIndex(rows.first())));
    Q_EMIT titleEdited();
}

// Brings the title controls in line with the item's title flag, the number of photos and the
// selection. A caption is passed on for a single selected row only: with 3 photos and 2 of them
// selected, the helper gets 3, 2 and an empty caption. Whatever changes one of these inputs has to
// call this afterwards.
void CombineControlFrame::updateTitleWidgets()
{
    const QModelIndexList rows = _selectedRows();
    const QString caption = rows.size() == 1
                                ? mModel->data(rows.first(), CombineListModel::ItemRole).value<CombineListItem>().title
                                : QString();
    ToolTabParts::updateCaptionControls({mTitleSizeSpin, mFontCombo, mColorButton}, mTitleEdit,
                                        mItem->titleTextEnabled(), mModel->rowCount(), rows.size(), caption);
}

void CombineControlFrame::onListSelectionChanged()
{
    updateTitleWidgets();
}

// Photos can be added without the selection changing, so the row count is followed separately.
void CombineControlFrame::onListRowCountChanged()
{
    updateTitleWidgets();
}

// ---- canvas and strip ----

void CombineControlFrame::onItemChanged(QRect rect, int)
{
    // QRect's right edge is left + width - 1, so this is a test for a size of at least one pixel
    // each way. A rect at 0,0 of 800 by 600 ends at 799,599 and shows "800 x 600"; an empty one
    // ends at -1,-1 and clears the label.
    if (rect.right() >= rect.left() && rect.bottom() >= rect.top())
        mResultLabel->setText(QStringLiteral("%1 x %2").arg(rect.width()).arg(rect.height()));
    else
        mResultLabel->clear();
}

void CombineControlFrame::onItemClicked(QModelIndex index, Qt::MouseButton button, QPointF scenePos)
{
    // The point is filled in by the helper and used only when it returns true, that is, when the
    // press should open the canvas menu.
    QPoint global;
    if (ToolTabParts::pressOnCanvas(mStrip, mMenuHelper, mView, index, button, scenePos, &global))
        Q_EMIT contextMenuRequested(global);
}

void CombineControlFrame::onListClicked(const QModelIndex &index)
{
    // Scrolls the canvas to the clicked photo with 50 pixels of room around it. This follows
    // clicks, so moving the selection by keyboard does not scroll the canvas.
    mView->ensureVisible(mItem->rectOfIndex(index), 50, 50);
}

void CombineControlFrame::onFilterStarted()
{
    // The waiting state is ended by onFilterFinished; sharePasteImage checks it and drops pastes
    // meanwhile.
    mTab->showWaiting(true, 500);
}

void CombineControlFrame::onFilterFinished()
{
    mTab->hideWaiting();
    // The filter runs through the strip's menu helper and not through the item, so the item has to
    // be told that its pictures may have changed.
    mItem->invalidate();
}

void CombineControlFrame::onFilterProgressChanged(int progress)
{
    mTab->setWaitingProgress(progress);
}

// ---- output ----

QImage CombineControlFrame::makeImage() const
{
    // Rendered anew on each call, so callers keep the result instead of asking twice.
    return mItem->renderImage();
}

// The suffix is added to the first photo's name for both saving and sharing. Vertical has no case
// of its own and shares "-down" with any type not listed.
QString CombineControlFrame::makeSuffix() const
{
    switch (mItem->combineType()) {
    case CombineGraphicsItem::Horizontal:
        return QStringLiteral("-side");
    case CombineGraphicsItem::Checker:
        return QStringLiteral("-tile");
    default:
        return QStringLiteral("-down");
    }
}

// False stands for an empty strip, a cancelled dialog and a failed write alike, so the result does
// not tell a caller which of them happened.
bool CombineControlFrame::saveImage()
{
    if (mModel->rowCount() < 1)
        return false;
    const QString name = mModel->index(0, 0).data(CombineListModel::FileNameRole).toString();
    // The pictures folder is used until a first save has stored another one.
    const QString folder = CoConfig::stringValue(QLatin1String(kCombineSavePathKey), CoStandardPaths::pictures());
    QString path;
    QString format;
    if (!SaveUtils::getSaveImageFileName(this, QString(), folder, name, makeSuffix(), path, format))
        return false;
    // The folder is remembered as soon as the dialog is accepted, so the next save starts there
    // even if the writing below fails.
    CoConfig::setValue(QLatin1String(kCombineSavePathKey), QFileInfo(path).absolutePath());

    // The picture is rendered only at this point, so a cancelled file dialog costs no rendering.
    return SaveUtils::writeImageAskingQuality(this, mTab->window(), makeImage(), path, format,
                                              QLatin1String(kCombineJpegQualityKey));
}

// With no photos the name comes back empty along with an empty image. If rendering fails, the name
// is already filled in, so callers have to test the image and not the name.
IMG::Image CombineControlFrame::shareCurrentImage(QString &name)
{
    name.clear();
    if (mModel->rowCount() < 1)
        return IMG::Image();
    const QString first = mModel->index(0, 0).data(CombineListModel::FileNameRole).toString();
    const int dot = first.lastIndexOf(QLatin1Char('.'));
    // The suffix goes in front of the last dot, which mid(dot) keeps with the extension: in a
    // horizontal layout "beach.jpg" becomes "beach-side.jpg" and "a.b.png" becomes "a.b-side.png".
    // A name without a dot, such as "beach", simply ends in "-side".
    name = dot < 0 ? first + makeSuffix() : first.left(dot) + makeSuffix() + first.mid(dot);
    const QImage image = makeImage();
    // A null QImage is turned into a default IMG::Image and not wrapped.
    return image.isNull() ? IMG::Image() : IMG::Image(image);
}

void CombineControlFrame::sharePasteImage(const QMimeData &mimeData)
{
    // A paste that arrives while the tab is waiting, for example during a filter, is dropped and
    // not queued. Otherwise the tab takes it in, including pastes from the strip's menu, which the
    // bottom bar sends here.
    if (!mTab->isWaiting())
        mTab->processMimeData(mimeData, QString());
}
