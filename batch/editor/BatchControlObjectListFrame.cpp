/*
 * Builds eight fixed rows of widgets and keeps them in step with the objects on an
 * EditorObjectLayer. addItem and removeItem are the two places that bind an object to a row or
 * release it, and the other methods work through them. A click reaches a slot that finds its row
 * from a number stored on the widget and then acts on the object or the layer; the layer's signals
 * bring selection, duplicates and deletions back to the rows. saveState and restoreState turn the
 * listed objects into a variant list and back, with the layer doing the conversion of a single
 * object.
 */
#include "BatchControlObjectListFrame.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSys.h"
#include "EditorObjectItem.h"
#include "EditorObjectLayer.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Dynamic property that holds a widget's row number. The constructor sets it on the four widgets
// whose signals are connected, and _senderRow reads it back, so one slot serves all the rows.
const char kObjectListRowIndex[] = "_slotIndex";
} // namespace

BatchControlObjectListFrame::BatchControlObjectListFrame(EditorObjectLayer *layer, QWidget *parent)
    : QFrame(parent)
    , mLayer(layer)
{
    setObjectName(QStringLiteral("listFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The stored number i is also the position in mRows, because rows are appended in this order
    // and never moved. The slots depend on the two being equal.
    for (int i = 0; i < RowCount; ++i) {
        auto *row = new Row;
        auto *frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("row"));
        auto *rowLayout = new QHBoxLayout(frame);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);

        row->box = new QStackedWidget(frame);
        row->box->setObjectName(QStringLiteral("leftBox"));
        row->addButton = new CoIconButton(QStringLiteral("editor_plus"), row->box);
        row->addButton->setProperty(kObjectListRowIndex, i);
        row->addButton->setProperty("_style", QStringLiteral("minIcon"));
        row->checkBox = new QCheckBox(row->box);
        row->checkBox->setProperty(kObjectListRowIndex, i);
        // The order of these two calls fixes the page numbers: page 0 is the add button of an
        // empty row, page 1 the visibility switch. addItem and removeItem use the bare numbers.
        row->box->addWidget(row->addButton);
        row->box->addWidget(row->checkBox);
        rowLayout->addWidget(row->box);

        row->titleButton = new CoIconButton(frame);
        row->titleButton->setObjectName(QStringLiteral("titleButton"));
        row->titleButton->setProperty(kObjectListRowIndex, i);
        // A checkable button flips its own state before clicked arrives, so onTitleButtonClicked
        // has to set the state again from the layer's selection.
        row->titleButton->setCheckable(true);
        row->titleButton->setEnabled(false);
        WheelEventEater::instance()->addButton(row->titleButton);
        rowLayout->addWidget(row->titleButton, 1, Qt::AlignVCenter);

        row->deleteButton = new CoIconButton(QStringLiteral("batch_close"), frame);
        row->deleteButton->setProperty(kObjectListRowIndex, i);
        row->deleteButton->setProperty("_style", QStringLiteral("minIcon"));
        row->deleteButton->setEnabled(false);
        row->deleteButton->hide();
        rowLayout->addWidget(row->deleteButton);

        connect(row->addButton, &CoIconButton::clicked, this, &BatchControlObjectListFrame::onAddButtonClicked);
        connect(row->checkBox, &QCheckBox::toggled, this, &BatchControlObjectListFrame::onCheckBoxToggled);
        connect(row->titleButton, &CoIconButton::clicked, this, &BatchControlObjectListFrame::onTitleButtonClicked);
        connect(row->deleteButton, &CoIconButton::clicked, this,
                &BatchControlObjectListFrame::onDeleteButtonClicked);

        layout->addWidget(frame);
        mRows << row;
    }

    // The list also works without a layer: the rows are built but follow nothing, and every later
    // use of mLayer tests it first.
    if (layer) {
        connect(layer, &EditorObjectLayer::selectionChanged, this, &BatchControlObjectListFrame::onSelectionChanged);
        connect(layer, &EditorObjectLayer::itemAdded, this, &BatchControlObjectListFrame::onItemAdded);
        connect(layer, &EditorObjectLayer::itemDeleted, this, &BatchControlObjectListFrame::onItemDeleted);
    }
}

BatchControlObjectListFrame::~BatchControlObjectListFrame()
{
    // Frees just the Row records. The widgets are children of this frame and go with it, and the
    // objects are left alone.
    qDeleteAll(mRows);
}

int BatchControlObjectListFrame::findIndexOfItem(EditorObjectItem *item) const
{
    // An empty row holds a null pointer, so without this test a null item would match the first
    // empty row instead of giving -1. _senderItemRow relies on that when its cast fails.
    if (!item)
        return -1;
    for (int i = 0; i < RowCount; ++i) {
        if (mRows[i]->item == item)
            return i;
    }
    return -1;
}

EditorObjectItem *BatchControlObjectListFrame::itemAt(int index) const
{
    return index >= 0 && index < RowCount ? mRows[index]->item.data() : nullptr;
}

int BatchControlObjectListFrame::firstEmptyRow() const
{
    for (int i = 0; i < RowCount; ++i) {
        // The QPointer turns null when its object is destroyed, so such a row counts as empty here
        // even while its widgets still show the old title.
        if (!mRows[i]->item)
            return i;
    }
    return -1;
}

int BatchControlObjectListFrame::visibleObjectCount() const
{
    int count = 0;
    for (const Row *row : mRows) {
        if (row->checkBox->isChecked())
            ++count;
    }
    return count;
}

QStackedWidget *BatchControlObjectListFrame::rowBox(int index) const
{
    return index >= 0 && index < RowCount ? mRows[index]->box : nullptr;
}

QCheckBox *BatchControlObjectListFrame::rowCheckBox(int index) const
{
    return index >= 0 && index < RowCount ? mRows[index]->checkBox : nullptr;
}

CoIconButton *BatchControlObjectListFrame::rowAddButton(int index) const
{
    return index >= 0 && index < RowCount ? mRows[index]->addButton : nullptr;
}

CoIconButton *BatchControlObjectListFrame::rowTitleButton(int index) const
{
    return index >= 0 && index < RowCount ? mRows[index]->titleButton : nullptr;
}

CoIconButton *BatchControlObjectListFrame::rowDeleteButton(int index) const
{
    return index >= 0 && index < RowCount ? mRows[index]->deleteButton : nullptr;
}

void BatchControlObjectListFrame::addItem(int index, EditorObjectItem *item)
{
    if (index < 0 || index >= RowCount || !item)
        return;
    Row *row = mRows[index];
    // Another object in the row is released first, which cuts its signals and puts the switch back
    // to off. Adding the object the row already holds skips this and just refreshes the widgets.
    if (row->item && row->item != item)
        removeItem(index);
    const bool visible = item->isVisible();
    // Has to come before setChecked below, since onCheckBoxToggled returns at once for a row
    // without an object. A hidden object placed in an empty row leaves the switch off, so toggled
    // is not emitted and no changed() comes from here.
    row->item = item;
    row->box->setCurrentIndex(1);
    // A visible object switches the row on, which runs onCheckBoxToggled: the list
    // is modified and changed() follows.
    row->checkBox->setChecked(visible);
    row->titleButton->setText(item->titleText());
    row->titleButton->setEnabled(visible);
    row->deleteButton->setEnabled(true);
    row->deleteButton->show();
    updateTitlePixmap(row->titleButton, item);
    // The unique connection keeps one title change from running the slot twice when the same
    // object is added again.
    connect(item, &EditorObjectItem::titleTextChanged, this, &BatchControlObjectListFrame::onTitleTextChanged,
            Qt::UniqueConnection);
    connect(item, &EditorObjectItem::titleImageChanged, this, &BatchControlObjectListFrame::onTitleImageChanged,
            Qt::UniqueConnection);
}

void BatchControlObjectListFrame::removeItem(int index)
{
    if (index < 0 || index >= RowCount)
        return;
    Row *row = mRows[index];
    // Both tests are needed. A row whose object was destroyed elsewhere has a null item but still
    // shows page 1, and it must go through the cleanup below.
    if (!row->item && row->box->currentIndex() == 0)
        return;
    // The pointer is kept and the row cleared before the search, so findIndexOfItem can only find
    // another row. If the object sat in rows 2 and 5, emptying row 2 keeps the connections that
    // row 5 needs.
    EditorObjectItem *item = row->item.data();
    row->item = nullptr;
    if (item && findIndexOfItem(item) < 0)
        disconnect(item, nullptr, this, nullptr);
    row->box->setCurrentIndex(0);
    // The row is empty now, so the switch's handler does nothing.
    row->checkBox->setChecked(false);
    row->titleButton->setText(QString());
    row->titleButton->setChecked(false);
    row->deleteButton->setEnabled(false);
    row->deleteButton->hide();
    updateTitlePixmap(row->titleButton, nullptr);
    row->titleButton->setEnabled(false);
}

QImage BatchControlObjectListFrame::composeTitleImage(const QImage &border, const QImage &background,
                                                      const QImage &picture, double scale, double pictureOpacity)
{
    // At scale 1.5 this gives n = 42, a = 1 and b = 3: the border fills 42 pixels, the background
    // 40 starting at 1, and the picture 36 starting at 3.
    const int n = int(kTitleIconSide * scale);
    const int a = int(scale);
    const int b = int(2 * scale);
    // No room would be left for the picture, as with a scale of zero, where n and b are both 0.
    // The result is a null image.
    if (n <= 2 * b)
        return QImage();
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!border.isNull())
        painter.drawImage(QRect(0, 0, n, n), border);
    if (!background.isNull())
        painter.drawImage(QRect(a, a, n - 2 * a, n - 2 * a), background);
    if (!picture.isNull()) {
        // Set after the border and background are drawn, so the opacity weakens the picture alone.
        painter.setOpacity(pictureOpacity);
        painter.drawImage(QRect(b, b, n - 2 * b, n - 2 * b), picture);
    }
    painter.end();
    return image;
}

void BatchControlObjectListFrame::updateTitlePixmap(CoIconButton *button, EditorObjectItem *item)
{
    if (!button)
        return;
    const QSize size(kTitleIconSide, kTitleIconSide);
    if (!item) {
        button->setIconPixmap(QPixmap(), QPixmap(), size);
        return;
    }
    // The largest scale of the screens, so the icon is sharp on every one.
    const double scale = CoSys::scaleFactor();
    // The same sum as the picture square in composeTitleImage, so the picture is requested at the
    // size it is drawn: 42 - 6 = 36 at scale 1.5. Change both together.
    const int side = int(kTitleIconSide * scale) - 2 * int(2 * scale);
    // A theme image that fails to load is null, and composeTitleImage then leaves that layer out.
    const QImage border(CoResource::themePath(QStringLiteral("batch_insert_bgborder_nor.png")));
    const QImage background(CoResource::themePath(QStringLiteral("batch_insert_bg_nor.png")));
    const QImage picture = side > 0 ? item->titleImage(QSize(side, side)) : QImage();
    QPixmap normal = QPixmap::fromImage(composeTitleImage(border, background, picture, scale, 1.0));
    // Shown while the title is disabled, that is while the object is hidden.
    QPixmap dimmed = QPixmap::fromImage(composeTitleImage(border, background, picture, scale, 0.5));
    // Tells Qt that these pixels are dense: 42 pixels at ratio 1.5 cover 28 device-independent
    // ones, which matches size.
    normal.setDevicePixelRatio(scale);
    dimmed.setDevicePixelRatio(scale);
    button->setIconPixmap(normal, dimmed, size);
}

QVariant BatchControlObjectListFrame::saveState() const
{
    QVariantList list;
    if (!mLayer)
        return list;
    // Walks the layer's list and not the rows, so the saved order is the layer's while the row
    // number travels in each entry. Objects without a row are not saved.
    const QList<EditorObjectItem *> items = mLayer->activeItemList(false);
    for (EditorObjectItem *item : items) {
        const int index = findIndexOfItem(item);
        if (index < 0)
            continue;
        list << QVariantMap{{QStringLiteral("index"), index}, {QStringLiteral("state"), mLayer->saveProjectItem(item)}};
    }
    return list;
}

void BatchControlObjectListFrame::restoreState(const QVariant &state)
{
    // This unbinds the rows only; removeItem does not take the objects off the layer.
    for (int i = 0; i < RowCount; ++i)
        removeItem(i);
    // Anything but a list counts as an empty one, so the rows are emptied and changed() is still
    // sent.
    const QVariantList list = state.type() == QVariant::List ? state.toList() : QVariantList();
    const int count = qMin(list.size(), int(kMaxRestoredEntries));
    for (int i = 0; i < count && mLayer; ++i) {
        const QVariantMap entry = list[i].toMap();
        if (entry.isEmpty())
            continue;
        const int index = entry.value(QStringLiteral("index")).toInt();
        if (index < 0 || index >= RowCount)
            continue;
        EditorObjectItem *item = mLayer->loadProjectItem(entry.value(QStringLiteral("state")), nullptr);
        if (!item)
            continue;
        if (!item->isValid()) {
            // The object has not been handed to the layer yet, so it is deleted here.
            delete item;
            continue;
        }
        // A later entry for the same row replaces the earlier object, which would
        // otherwise stay drawn on every photo without a row to switch it off.
        if (EditorObjectItem *previous = mRows[index]->item.data()) {
            // The row is emptied before the deletion, so when the layer reports it, onItemDeleted
            // finds no row to clear.
            removeItem(index);
            mLayer->deleteItem(previous);
        }
        // The row is bound first and the layer takes the object second. If the layer refuses, the
        // row is emptied and the object, still owned here, is deleted. A visible object also sets
        // mModified through its switch, so a caller that wants an unmodified list after restoring
        // must call setModified(false) afterwards.
        addItem(index, item);
        if (!mLayer->addItem(item)) {
            removeItem(index);
            delete item;
        }
    }
    Q_EMIT changed();
}

int BatchControlObjectListFrame::_senderRow() const
{
    // sender() is set only while a slot runs because of a signal. A direct call gives null and
    // therefore -1.
    const QObject *object = sender();
    if (!object)
        return -1;
    bool ok = false;
    // A sender without the property leaves ok false and gives -1; the plain conversion would yield
    // 0 and pass for the first row.
    const int index = object->property(kObjectListRowIndex).toInt(&ok);
    return ok && index >= 0 && index < RowCount ? index : -1;
}

int BatchControlObjectListFrame::_senderItemRow() const
{
    return findIndexOfItem(qobject_cast<EditorObjectItem *>(sender()));
}

void BatchControlObjectListFrame::onSelectionChanged(QList<EditorObjectItem *> itemList)
{
    // setChecked does not emit clicked, so this cannot loop back into onTitleButtonClicked, which
    // also calls this method directly.
    for (Row *row : qAsConst(mRows))
        row->titleButton->setChecked(row->item && itemList.contains(row->item.data()));
}

void BatchControlObjectListFrame::onItemAdded(EditorObjectItem *item, bool clone)
{
    // Whoever adds a new object places it in a row; duplicates made on the layer
    // take the lowest empty row.
    if (!clone || !item)
        return;
    // With all eight rows taken, the duplicate gets no row and changed() is not sent.
    const int row = firstEmptyRow();
    if (row < 0)
        return;
    addItem(row, item);
    Q_EMIT changed();
}

void BatchControlObjectListFrame::onItemDeleted(EditorObjectItem *item)
{
    const int index = findIndexOfItem(item);
    if (index >= 0)
        removeItem(index);
    // Sent for an object without a row too, since the layer's content has changed either way.
    Q_EMIT changed();
}

void BatchControlObjectListFrame::onTitleTextChanged()
{
    const int index = _senderItemRow();
    // A row found here surely has a live object, because findIndexOfItem never matches null.
    if (index >= 0)
        mRows[index]->titleButton->setText(mRows[index]->item->titleText());
}

void BatchControlObjectListFrame::onTitleImageChanged()
{
    const int index = _senderItemRow();
    if (index >= 0)
        updateTitlePixmap(mRows[index]->titleButton, mRows[index]->item.data());
}

void BatchControlObjectListFrame::onAddButtonClicked()
{
    const int index = _senderRow();
    if (index < 0)
        return;
    CoFix::fixHover(mRows[index]->addButton);
    Q_EMIT addRequested(mRows[index]->addButton, index);
}

void BatchControlObjectListFrame::onDeleteButtonClicked()
{
    const int index = _senderRow();
    if (index < 0)
        return;
    CoFix::fixHover(mRows[index]->deleteButton);
    // The row empties when the layer reports the deletion.
    if (mRows[index]->item && mLayer)
        mLayer->deleteItem(mRows[index]->item.data());
}

// Runs for a user's click and also for setChecked in addItem and removeItem. The object test below
// tells the cases apart: removeItem has already cleared the row, so emptying it does not count as
// a visibility change.
void BatchControlObjectListFrame::onCheckBoxToggled(bool checked)
{
    const int index = _senderRow();
    if (index < 0 || !mRows[index]->item)
        return;
    Row *row = mRows[index];
    row->item->setVisible(checked);
    row->titleButton->setEnabled(checked);
    // Comes after setVisible, so the layer works with the new visibility.
    if (mLayer)
        mLayer->syncSelection();
    // Set before the signal, so a receiver of changed() that asks isModified() gets true.
    mModified = true;
    Q_EMIT changed();
}

void BatchControlObjectListFrame::onTitleButtonClicked()
{
    const int index = _senderRow();
    if (index < 0)
        return;
    EditorObjectItem *item = mRows[index]->item.data();
    if (!item || !mLayer) {
        // The click has already checked the button, and nothing can be selected, so the state is
        // put back by hand.
        mRows[index]->titleButton->setChecked(false);
        return;
    }
    // With objects A and B selected, a click on A calls selectItem for A. With A alone selected,
    // the click unselects it, and with another object or none selected, it selects A.
    const QList<EditorObjectItem *> selection = mLayer->selectedItemList();
    if (selection.size() > 1)
        mLayer->selectItem(item, true);
    else if (selection.contains(item))
        mLayer->unselectItem(item);
    else
        mLayer->selectItem(item, true);
    // The checked states follow the layer's answer, also when it sent none.
    onSelectionChanged(mLayer->selectedItemList());
}
