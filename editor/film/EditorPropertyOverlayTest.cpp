/*
 * Keeps a list of picture files dropped on the panel and packs it into the settings of one filter
 * run. mEntries holds the data and mModel just the names on show, so entry n must belong to model
 * row n; drops, moves, deletions and leave change both together. User input ends in
 * onValueChanged, onListButton or dropEvent, which update the entries first and then call
 * runOnSource. setControls goes the other way and copies the current entry into the row controls
 * with their signals blocked.
 */
#include "EditorPropertyOverlayTest.h"

#include "BlendModeComboBox.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "FilterOverlayTestWorker.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTransform>
#include <QUrl>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

// A dropped URL the list takes: a local file with a picture's suffix.
QString overlayFileOf(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    return EditorPropertyOverlayTest::isPictureFile(path) ? path : QString();
}

bool acceptsDrag(const QMimeData *data)
{
    // The first URL alone decides whether a drag is welcome, while dropEvent tests each URL. With
    // a.png first and notes.txt second the drag is accepted, and the text file is passed over on
    // the drop.
    return data && data->hasUrls() && !data->urls().isEmpty() && !overlayFileOf(data->urls().first()).isEmpty();
}

} // namespace

EditorPropertyOverlayTest::EditorPropertyOverlayTest(EditorArea *area)
    : EditorAdjustWidget(area)
    , mOpacitySlider(new CoSliderBox(CoSliderBox::Integer, this))
    , mListView(new QListView(this))
    , mModel(new QStandardItemModel(this))
    , mBlendBox(new BlendModeComboBox(this))
    , mStretchBox(new QCheckBox(tr("stretch"), this))
    , mReverseBox(new QCheckBox(tr("reverse"), this))
    , mUpButton(new CoIconButton(this))
    , mDownButton(new CoIconButton(this))
    , mDeleteButton(new CoIconButton(this))
    , mOverlayWorker(new FilterOverlayTestWorker)
{
    setWorker(mOverlayWorker);
    mListView->setModel(mModel);
    mListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mListView->setUniformItemSizes(true);
    mListView->setAttribute(Qt::WA_MacShowFocusRect, false);
    mListView->setCurrentIndex(mModel->index(0, 0));
    connect(mListView, &QListView::clicked, this, &EditorPropertyOverlayTest::onListItemClicked);
    contentLayout()->addWidget(mListView);

    auto *row = new QHBoxLayout;
    const struct
    {
        CoIconButton *button;
        const char *text;
    } buttons[] = {{mUpButton, "▲"}, {mDownButton, "▼"}, {mDeleteButton, "Del"}};
    // The three buttons share one slot, which tells them apart by sender().
    for (const auto &b : buttons) {
        b.button->setText(tr(b.text));
        connect(b.button, &CoIconButton::clicked, this, &EditorPropertyOverlayTest::onListButton);
        row->addWidget(b.button);
    }
    contentLayout()->addLayout(row);

    // Set before the connect below, so this first choice starts no run. It is also the mode a
    // dropped picture gets until the user picks another.
    mBlendBox->setBlendMode(ColorUtil::BlendOverlay);
    mBlendBox->setMaxVisibleItems(BlendModeComboBox::rowCount());
    WheelEventEater::instance()->addComboBox(mBlendBox);
    connect(mBlendBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyOverlayTest::onValueChanged);
    contentLayout()->addWidget(mBlendBox);

    mOpacitySlider->setSliderType(CoSlider::Bar);
    mOpacitySlider->setPrefix(tr("opacity"));
    mOpacitySlider->setRange(0, 50, 100);
    mOpacitySlider->setTracking(false);
    connect(mOpacitySlider, &CoSliderBox::valueChanged, this, &EditorPropertyOverlayTest::onValueChanged);
    contentLayout()->addWidget(mOpacitySlider);

    for (QCheckBox *box : {mStretchBox, mReverseBox}) {
        // setChecked does not emit clicked, so showing another row's stretch state cannot start a
        // run through this connection.
        connect(box, &QCheckBox::clicked, this, &EditorPropertyOverlayTest::onValueChanged);
        contentLayout()->addWidget(box);
    }
    // Compare with its split toggle across the row, then cancel and apply.
    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setMaskEnabled(true, 0);
    // Qt sends drag and drop events only to widgets that ask for them.
    setAcceptDrops(true);
}

bool EditorPropertyOverlayTest::isPictureFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Only the text after the last dot counts, in any case: "Photo.JPG" gives "jpg" and is taken,
    // "scan.png.txt" gives "txt" and is not. The file itself is not opened here.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    static const QStringList suffixes{QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("bmp"),
                                      QStringLiteral("jpg"), QStringLiteral("jpeg")};
    return suffixes.contains(path.mid(dot + 1).toLower());
}

// Returns the row being edited, or -1 when the view has no current index or the index lies beyond
// mEntries. Callers test for -1 before they index mEntries.
int EditorPropertyOverlayTest::currentRow() const
{
    const QModelIndex index = mListView->currentIndex();
    return index.isValid() && index.row() < mEntries.size() ? index.row() : -1;
}

void EditorPropertyOverlayTest::resetControls()
{
    for (QWidget *control : std::initializer_list<QWidget *>{mUpButton, mDownButton, mDeleteButton, mOpacitySlider,
                                                            mStretchBox, mReverseBox, mBlendBox})
        control->setEnabled(false);
}

// Called after every step that can change the current row or the number of rows, because the move
// buttons depend on both. With row 1 of 2 current, down is off; a drop that adds a third row turns
// it on, since 1 < 2.
void EditorPropertyOverlayTest::setControls()
{
    const int r = currentRow();
    if (r < 0) {
        resetControls();
        return;
    }
    mUpButton->setEnabled(r > 0);
    mDownButton->setEnabled(r < mEntries.size() - 1);
    for (QWidget *control : std::initializer_list<QWidget *>{mDeleteButton, mOpacitySlider, mStretchBox,
                                                            mReverseBox, mBlendBox})
        control->setEnabled(true);
    const OverlayListEntry &entry = mEntries.at(r);
    // Without these blockers, filling in the slider and the blend box would look like user edits
    // and start needless runs through onValueChanged. The reverse box is not filled in, as it
    // belongs to the whole list and not to a row.
    const QSignalBlocker opacity(mOpacitySlider);
    const QSignalBlocker stretch(mStretchBox);
    const QSignalBlocker blend(mBlendBox);
    mOpacitySlider->setValue(entry.opacity);
    mStretchBox->setChecked(entry.stretch);
    mBlendBox->setBlendMode(entry.blend);
}

void EditorPropertyOverlayTest::onSourceImagePrepared()
{
    // The list is empty after leave, so no row can be current and the row controls start disabled.
    resetControls();
    onValueChanged();
}

void EditorPropertyOverlayTest::onListItemClicked(const QModelIndex &)
{
    setControls();
}

// Writes only the value of the control that sent the signal, so one edit cannot overwrite the
// entry's other fields. The reverse box matches no branch: makeProperty reads it directly, and the
// run alone is enough. The same holds when onSourceImagePrepared calls this without a current row.
void EditorPropertyOverlayTest::onValueChanged()
{
    const int r = currentRow();
    if (r >= 0) {
        OverlayListEntry &entry = mEntries[r];
        QObject *from = sender();
        if (from == mOpacitySlider)
            entry.opacity = int(mOpacitySlider->value());
        else if (from == mStretchBox)
            entry.stretch = mStretchBox->isChecked();
        else if (from == mBlendBox)
            entry.blend = BlendModeComboBox::indexToBlendMode(mBlendBox->currentIndex());
    }
    runOnSource();
}

void EditorPropertyOverlayTest::onListButton()
{
    const int r = currentRow();
    if (r < 0)
        return;
    QObject *from = sender();
    if (from == mUpButton || from == mDownButton) {
        // Up from row 2 gives 1 and down gives 3; a target outside the list ends the call with
        // nothing changed and no run.
        const int to = from == mUpButton ? r - 1 : r + 1;
        if (to < 0 || to >= mEntries.size())
            return;
        // The rows stay where they are in the model; the entries trade places and both texts are
        // rewritten. The current index then moves to the target row, so the controls stay with the
        // same picture and repeated clicks carry it further.
        std::swap(mEntries[r], mEntries[to]);
        mModel->item(r)->setText(mEntries.at(r).name);
        mModel->item(to)->setText(mEntries.at(to).name);
        mListView->setCurrentIndex(mModel->index(to, 0));
    } else if (from == mDeleteButton) {
        // Both removals use the same r, which keeps entries and rows in step. The view may pick a
        // neighbour as its new current row, so setControls runs afterwards.
        mEntries.remove(r);
        mModel->removeRow(r);
    } else {
        return;
    }
    setControls();
    runOnSource();
}

void EditorPropertyOverlayTest::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrag(event->mimeData())) {
        // The files are only read where they lie, so the drop is declared a copy; after a move the
        // drag's source could delete them.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void EditorPropertyOverlayTest::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrag(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void EditorPropertyOverlayTest::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

// Appends each accepted file as a new row and starts one run for the whole drop, not one per file.
// If nothing was accepted the event is ignored and the list stays as it was.
void EditorPropertyOverlayTest::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Read once before the loop, so all pictures of one drop start with the mode the box shows
    // now.
    const int blend = BlendModeComboBox::indexToBlendMode(mBlendBox->currentIndex());
    bool added = false;
    if (data && data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            const QString path = overlayFileOf(url);
            if (path.isEmpty())
                continue;
            OverlayListEntry entry;
            entry.name = QFileInfo(path).completeBaseName();
            entry.path = path;
            entry.blend = blend;
            mEntries.append(entry);
            // The entry is already appended, so size() - 1 is its own row. The model takes
            // ownership of the item.
            mModel->setItem(mEntries.size() - 1, 0, new QStandardItem(entry.name));
            added = true;
        }
    }
    if (!added) {
        event->ignore();
        return;
    }
    setControls();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    runOnSource();
}

// Packs the entries in row order, with the blend mode as its id and not as the box's index. The
// display name is left out, since it serves only the list view.
ActionProperty EditorPropertyOverlayTest::makeProperty(bool)
{
    FilterOverlayTestWorker::registerListType();
    QVector<QVariantMap> list;
    for (const OverlayListEntry &entry : qAsConst(mEntries))
        list.append({{QStringLiteral("opacity"), entry.opacity},
                     {QStringLiteral("blend"), ColorUtil::idOfBlendMode(ColorUtil::BlendMode(entry.blend))},
                     {QStringLiteral("path"), entry.path},
                     {QStringLiteral("stretch"), entry.stretch}});
    ActionProperty property;
    property.setActionName(tr("filter/overlaytest"));
    property.set(QStringLiteral("overlayList"), QVariant::fromValue(list));
    property.set(QStringLiteral("reverse"), mReverseBox->isChecked());
    property.set(QStringLiteral("transform"), QTransform());
    return property;
}

void EditorPropertyOverlayTest::leave()
{
    // Rows and entries go together. Clearing just one would leave currentRow and the list view
    // disagreeing about which pictures exist.
    mModel->clear();
    mEntries.clear();
    EditorAdjustWidget::leave();
}
