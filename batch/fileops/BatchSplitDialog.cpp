/*
 * Gathers files, shows a cutting grid over the selected one and prepares a batch that splits them
 * all. A change of selection leads to updatePreview, which reads the size from the file, fits the
 * spin boxes to it and requests the picture; onImageLoaded takes the answer if it is still the
 * wanted one. Tabs and spin boxes only renew the grid through updateGrid. Accepting asks for the
 * save options, fills a BatchProcessor with the cut parameters and closes the dialog.
 */
#include "BatchSplitDialog.h"

#include "BatchFileListHelper.h"
#include "BatchFilenameListModel.h"
#include "BatchProcessor.h"
#include "BatchSplitPreviewFrame.h"
#include "BatchSplitSaveDialog.h"
#include "BatchSplitWorker.h"
#include "CoIconButton.h"
#include "IMGLoader.h"
#include "MimeUtils.h"
#include "SaveLocationConfig.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

// The preview is decoded into this box: enough for the dialog on any screen, and a
// huge photo is not held at full size.
constexpr int kSplitPreviewSide = 2048;

QString splitSizeText(int width, int height)
{
    return QStringLiteral("%1 x %2").arg(width).arg(height);
}

} // namespace

BatchSplitDialog::BatchSplitDialog(const QString &key, QWidget *parent)
    : QDialog(parent)
    , mKey(key)
    , mLoader(new IMG::Loader(this))
{
    setObjectName(QStringLiteral("batchSplitDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("split/split"));

    auto *grid = new QGridLayout(this);
    grid->setSpacing(12);

    mModel = new BatchFilenameListModel(this);
    mListView = BatchFileListHelper::newListView(this, QStringLiteral("splitList"), mModel);
    mListView->setDragDropMode(QAbstractItemView::DragDrop);
    mListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mListView->installEventFilter(this);
    // Drags and drops arrive at the viewport.
    mListView->viewport()->installEventFilter(this);
    grid->addWidget(mListView, 0, 0);

    auto makeButton = [this](const char *key) {
        auto *button = new QPushButton(tr(key), this);
        // The object name is the key after its first slash: "split/split" gives "split". In "add"
        // indexOf finds nothing and gives -1, so mid starts at 0 and keeps the whole key.
        button->setObjectName(QLatin1String(key).mid(QLatin1String(key).indexOf(QLatin1Char('/')) + 1));
        return button;
    };
    // The keys reach tr as a variable, which the translation tools cannot collect; QT_TR_NOOP
    // marks the literals for them.
    mAddButton = makeButton(QT_TR_NOOP("add"));
    mRemoveButton = makeButton(QT_TR_NOOP("remove"));
    mRemoveAllButton = makeButton(QT_TR_NOOP("removeall"));
    mSplitButton = makeButton(QT_TR_NOOP("split/split"));
    mSplitButton->setDefault(true);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(mAddButton);
    buttons->addWidget(mRemoveButton);
    buttons->addWidget(mRemoveAllButton);
    buttons->addSpacing(32);
    buttons->addStretch(1);
    buttons->addWidget(mSplitButton);
    grid->addLayout(buttons, 0, 1);

    auto *previewHolder = new QWidget(this);
    auto *previewLayout = new QVBoxLayout(previewHolder);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    mPreview = new BatchSplitPreviewFrame(previewHolder);
    previewLayout->addWidget(mPreview);
    grid->addWidget(previewHolder, 1, 0);

    // The two ways to cut, as tabs over their pages.
    auto *side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->addSpacing(8);
    mTabGroup = new QButtonGroup(this);
    mTabGroup->setExclusive(true);
    const char *const tabKeys[] = { QT_TR_NOOP("tile/cellsize"), QT_TR_NOOP("tile/tile") };
    for (int id = 0; id < 2; ++id) {
        auto *tab = new CoIconButton(this);
        tab->setObjectName(id == 0 ? QStringLiteral("cellSizeTab") : QStringLiteral("tileTab"));
        tab->setCheckable(true);
        tab->setText(tr(tabKeys[id]));
        tab->setProperty("_tab", true);
        tab->setProperty(id == 0 ? "_first" : "_last", true);
        tab->setProperty("_nobottomborder", true);
        // The id serves three ends: the button in the group, the page's index in mPages and the
        // "mode" of the cut parameters. Tabs and addPage calls must therefore keep the same order,
        // cell size as 0 and tiles as 1.
        mTabGroup->addButton(tab, id);
        tabs->addWidget(tab);
    }
    tabs->addSpacing(8);
    side->addLayout(tabs);
    auto *group = new QGroupBox(this);
    group->setFlat(true);
    group->setMinimumWidth(180);
    auto *groupLayout = new QVBoxLayout(group);
    mPages = new QStackedWidget(group);
    mPages->setObjectName(QStringLiteral("pages"));
    groupLayout->addWidget(mPages, 1);
    side->addWidget(group);
    // Spans rows 1 and 2, beside both the preview and the size label below it.
    grid->addLayout(side, 1, 1, 2, 1);

    // The spin boxes are made as children of the dialog; adding them to the page's layout moves
    // them under the page, so they are shown, hidden and disabled with it. The label for the
    // resulting cell size is made here and handed back through valueLabel, for updateGrid to fill.
    auto addPage = [this](const char *firstKey, QSpinBox *first, const char *secondKey, QSpinBox *second,
                       QLabel **valueLabel) {
        auto *page = new QWidget(mPages);
        auto *layout = new QGridLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(tr(firstKey), page), 0, 0);
        layout->addWidget(first, 0, 1);
        layout->addWidget(new QLabel(tr(secondKey), page), 1, 0);
        layout->addWidget(second, 1, 1);
        layout->addWidget(new QLabel(tr("tile/cellsize"), page), 2, 0, Qt::AlignTop);
        *valueLabel = new QLabel(splitSizeText(0, 0), page);
        layout->addWidget(*valueLabel, 2, 1, Qt::AlignTop);
        layout->setRowStretch(3, 1);
        mPages->addWidget(page);
    };
    // These limits hold only until a file is selected; _setImageSize then fits them to its
    // picture.
    mWidthSpin = _newSpinBox("widthSpin", 9999, 300);
    mWidthSpin->setMinimum(1);
    mHeightSpin = _newSpinBox("heightSpin", 9999, 300);
    mHeightSpin->setMinimum(1);
    mColumnsSpin = _newSpinBox("columnsSpin", 99, 2);
    mRowsSpin = _newSpinBox("rowsSpin", 99, 2);
    addPage(QT_TR_NOOP("width"), mWidthSpin, QT_TR_NOOP("height"), mHeightSpin, &mCellValueLabel);
    addPage(QT_TR_NOOP("tile/columns"), mColumnsSpin, QT_TR_NOOP("tile/rows"), mRowsSpin, &mTileValueLabel);
    mCellValueLabel->setObjectName(QStringLiteral("cellValueLabel"));
    mTileValueLabel->setObjectName(QStringLiteral("tileValueLabel"));
    mTabGroup->button(1)->setChecked(true);
    mPages->setCurrentIndex(1);

    mSizeLabel = new QLabel(splitSizeText(0, 0), this);
    mSizeLabel->setObjectName(QStringLiteral("imageSizeLabel"));
    grid->addWidget(mSizeLabel, 2, 0, Qt::AlignHCenter);

    mHintLabel = BatchFileListHelper::newDropHint(this);

    // Connected after all widgets have their start values, so setting those does not run a slot
    // while members are still missing. The selection model belongs to the model the view has now;
    // giving the view another model would replace it and lose this connection.
    connect(mListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &BatchSplitDialog::onSelectionChanged);
    for (QPushButton *button : { mAddButton, mRemoveButton, mRemoveAllButton })
        connect(button, &QPushButton::clicked, this, &BatchSplitDialog::onButtonClicked);
    connect(mSplitButton, &QPushButton::clicked, this, &BatchSplitDialog::onAccepted);
    connect(mTabGroup, &QButtonGroup::idClicked, this, &BatchSplitDialog::onTabButtonClicked);
    for (QSpinBox *spin : { mWidthSpin, mHeightSpin, mColumnsSpin, mRowsSpin })
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &BatchSplitDialog::onValueChanged);
    connect(mLoader, &IMG::Loader::loaded, this,
        [this](const QString &path, const IMG::Image &image, const QSize &) { onImageLoaded(path, image); });

    updateButtonState();
    // The layout raises this to the smallest size its contents need, so the dialog starts as
    // compact as it can.
    resize(0, 0);
}

BatchSplitDialog::~BatchSplitDialog()
{
    // The loader is a child and is destroyed only by the base destructor, so open requests are
    // dropped here while the dialog's members still exist.
    mLoader->cancelRequestAll();
}

QSpinBox *BatchSplitDialog::_newSpinBox(const char *name, int maximum, int value)
{
    auto *spin = new QSpinBox(this);
    spin->setObjectName(QLatin1String(name));
    // The range must come before the value: a new spin box ends at 99 and would cut a start value
    // of 300 down to 99.
    spin->setRange(0, maximum);
    spin->setValue(value);
    WheelEventEater::instance()->addSpinBox(spin);
    return spin;
}

int BatchSplitDialog::exec(const QList<QString> &files)
{
    mModel->loadFiles(files, -1, nullptr, nullptr);
    // Making the first row current also selects it, which runs onSelectionChanged and so requests
    // the first preview. With no files there is no such change, hence the call below.
    mListView->setCurrentIndex(mModel->index(0, 0));
    updateButtonState();
    return QDialog::exec();
}

QVariantMap BatchSplitDialog::cutParameters() const
{
    // The values of both pages go in whichever tab is checked; "mode" tells which way to cut.
    return { { QStringLiteral("mode"), mTabGroup->checkedId() == 0 ? 0 : 1 },
        { QStringLiteral("width"), mWidthSpin->value() }, { QStringLiteral("height"), mHeightSpin->value() },
        { QStringLiteral("rows"), mRowsSpin->value() },
        { QStringLiteral("columns"), mColumnsSpin->value() } };
}

QList<QString> BatchSplitDialog::processList(const QList<QString> &files) const
{
    const QVariantMap cut = cutParameters();
    QList<QString> list;
    for (const QString &path : files) {
        // The list gets one entry per tile: a file with a count of 4 stands in it four times in a
        // row, and one with a count of 0 drops out. Each file is counted by its own size, not by
        // that of the selected one.
        const int tiles = BatchSplitWorker::tileCount(IMG::Image::imageSizeFromPath(path), cut);
        for (int i = 0; i < tiles; ++i)
            list.append(path);
    }
    return list;
}

void BatchSplitDialog::updateButtonState()
{
    const bool empty = mModel->rowCount() == 0;
    mSplitButton->setEnabled(!empty);
    mRemoveAllButton->setEnabled(!empty);
    mRemoveButton->setEnabled(!empty && mListView->selectionModel()->hasSelection());
    mPages->setEnabled(!empty);
    // The hint lies over the list instead of in the grid, so it has to be raised when it is shown.
    mHintLabel->setVisible(empty);
    if (empty)
        mHintLabel->raise();
}

void BatchSplitDialog::updateSelection(int first, int last)
{
    BatchFileListHelper::selectRows(mListView, first, last);
    updateButtonState();
}

void BatchSplitDialog::onSelectionChanged()
{
    updatePreview();
    updateButtonState();
}

void BatchSplitDialog::onButtonClicked()
{
    // One slot serves three buttons; sender is valid only while a signal is being delivered, so
    // this cannot be called directly.
    QObject *button = sender();
    if (button == mAddButton) {
        int first = -1;
        int last = -1;
        if (mModel->loadFiles(BatchFileListHelper::chooseFiles(this), -1, &first, &last) > 0)
            updateSelection(first, last);
        return;
    }
    if (button == mRemoveButton) {
        // The highest row goes first, so the remaining numbers stay right: with rows 2 and 5
        // selected, removing 2 first would move the other to 4.
        const QList<int> rows = BatchFileListHelper::selectedRowsLastFirst(mListView);
        const bool blocked = mListView->blockSignals(true);
        for (int row : rows)
            mModel->removeRows(row, 1);
        // Put back to the former state instead of to false, so that a block set further out
        // survives.
        mListView->blockSignals(blocked);
    } else if (button == mRemoveAllButton) {
        mModel->clear();
    } else {
        return;
    }
    // Refreshed by hand, because a model reset empties the selection without a selectionChanged
    // signal.
    updateButtonState();
    updatePreview();
}

void BatchSplitDialog::_setImageSize(const QSize &size)
{
    // Set before the ranges, because setRange can change a value, and that runs updateGrid at once
    // with mImageSize. A value of 300 becomes 200 for a picture 200 wide. An invalid size of -1 x
    // -1 is stored as 0 x 0.
    mImageSize = QSize(qMax(0, size.width()), qMax(0, size.height()));
    const int w = mImageSize.width();
    const int h = mImageSize.height();
    mWidthSpin->setRange(1, qMax(1, w));
    mHeightSpin->setRange(1, qMax(1, h));
    // Leaves at least two pixels for each column and row: a width of 101 permits 50 columns. Below
    // two pixels the limit is still 1, so the range never turns empty.
    mColumnsSpin->setRange(1, qMax(1, w / 2));
    mRowsSpin->setRange(1, qMax(1, h / 2));
    mSizeLabel->setText(splitSizeText(w, h));
}

void BatchSplitDialog::updatePreview()
{
    const QModelIndexList rows = mListView->selectionModel()->selectedRows(0);
    // With several rows selected the first one Qt returns is shown, which need not be the topmost.
    const QString path = rows.isEmpty() ? QString() : rows.first().data(Qt::UserRole).toString();
    mLoader->cancelRequestAll();
    // Remembered so that onImageLoaded can tell a late answer for an earlier selection from the
    // one wanted now.
    mPreviewPath = path;
    mPreview->setOriginalImage(QImage());
    if (!path.isEmpty()) {
        // The size comes ahead of the decoded picture, so limits, labels and grid are already set
        // while the loader works.
        _setImageSize(IMG::Image::imageSizeFromPath(path));
        mLoader->requestImage(path, QSize(kSplitPreviewSide, kSplitPreviewSide), QImage::Format_Invalid, 0);
    }
    updateGrid();
}

void BatchSplitDialog::onImageLoaded(const QString &path, const IMG::Image &image)
{
    if (path != mPreviewPath || image.isNull())
        return;
    // A file whose header told no size shows what its decoding found.
    if (mImageSize.isEmpty())
        _setImageSize(image.originalSize());
    // The picture may be smaller than the file's: 8000 x 6000 is decoded to at most 2048 x 1536.
    // Cell sizes are given in the file's own pixels, so the full size goes along.
    mPreview->setOriginalImage(image.qImage(), mImageSize);
    updateGrid();
}

void BatchSplitDialog::updateGrid()
{
    if (mModel->rowCount() == 0) {
        mPreview->setGridHide();
        for (QLabel *label : { mSizeLabel, mCellValueLabel, mTileValueLabel })
            label->setText(splitSizeText(0, 0));
        return;
    }
    const int w = qMax(0, mImageSize.width());
    const int h = qMax(0, mImageSize.height());
    if (mTabGroup->checkedId() == 1) {
        // The columns and rows boxes permit 0 until a picture has set their range; the grid needs
        // at least 1 of each.
        const int rows = qMax(1, mRowsSpin->value());
        const int columns = qMax(1, mColumnsSpin->value());
        mPreview->setTile(rows, columns);
        // Asked of the worker instead of divided here, so the label follows the worker's own rule.
        const QSize cell = BatchSplitWorker::cellSize(QSize(w, h),
            { { QStringLiteral("mode"), 1 }, { QStringLiteral("rows"), rows },
                { QStringLiteral("columns"), columns } });
        mTileValueLabel->setText(splitSizeText(cell.width(), cell.height()));
    } else {
        const int width = qMax(1, mWidthSpin->value());
        const int height = qMax(1, mHeightSpin->value());
        mPreview->setCellsize(width, height);
        mCellValueLabel->setText(splitSizeText(width, height));
    }
}

void BatchSplitDialog::onValueChanged()
{
    updateGrid();
    mPreview->update();
}

void BatchSplitDialog::onTabButtonClicked(int id)
{
    mPages->setCurrentIndex(id);
    updateGrid();
    mPreview->update();
}

void BatchSplitDialog::onAccepted()
{
    auto *save = new BatchSplitSaveDialog(true, this);
    save->resize(save->sizeHint());
    if (save->exec() != QDialog::Accepted) {
        // The split dialog stays open with its list and values, and no processor is made.
        save->deleteLater();
        return;
    }
    const QVariantMap cut = cutParameters();
    QVariantMap parameters = cut;
    parameters.insert(QStringLiteral("title"), tr("split/split"));
    // Made without a parent, so it is not destroyed with this dialog. It is only filled here, not
    // started.
    mProcessor = new BatchProcessor;
    mProcessor->setShowInFinderEnabled(true);
    mProcessor->setData(new BatchSplitWorker, processList(mModel->toList()), {}, parameters,
        save->locationConfig(), save->nameConfig(), save->optionConfig());
    // Deletion waits for the event loop, and the configurations have been handed over by then.
    save->deleteLater();
    accept();
}

bool BatchSplitDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on two objects: the list reports its resizing and showing, its viewport the
    // drags and drops. The list's events are only observed and still passed on.
    if (watched == mListView) {
        if (event->type() == QEvent::Resize)
            BatchFileListHelper::centreDropHint(mHintLabel, mListView);
        else if (event->type() == QEvent::Show)
            mListView->setColumnWidth(0, mListView->width() / 2);
        return QDialog::eventFilter(watched, event);
    }
    if (watched != mListView->viewport())
        return QDialog::eventFilter(watched, event);
    // The position handed over is -1 wherever on the list the files are dropped.
    const bool handled = MimeUtils::handleCopyDrop(event, [this](const QMimeData &data) {
        int first = -1;
        int last = -1;
        if (mModel->loadFiles(BatchFilenameListModel::extractFiles(data), -1, &first, &last) > 0)
            updateSelection(first, last);
    });
    // A handled event stops here; otherwise the view, which accepts drops itself, would process it
    // as well.
    return handled || QDialog::eventFilter(watched, event);
}
