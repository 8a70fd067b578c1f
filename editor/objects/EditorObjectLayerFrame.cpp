#include "EditorObjectLayerFrame.h"

#include "CoIconButton.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectLayer_ItemDelegate.h"
#include "EditorObjectLayer_Model.h"
#include "EditorObjectLayer_TreeView.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace
{

[[maybe_unused]] const bool registeredObjectLayerFrame = [] {
    EditorObjectDialogRegistry::setLayerFrameFactory(
        [](EditorObjectControlItem *layer, QWidget *parent) -> EditorObjectLayerFrameBase * {
            return new EditorObjectLayerFrame(layer, parent);
        });
    return true;
}();

QFrame *layerFrameSeparator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

EditorObjectLayerFrame::EditorObjectLayerFrame(EditorObjectControlItem *layer, QWidget *parent)
    : EditorObjectLayerFrameBase(parent)
    , mLayer(layer)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    mView = new EditorObjectLayer_TreeView(this);
    mModel = new EditorObjectLayer_Model(layer, mView);
    mView->setModel(mModel);
    mView->setItemDelegate(new EditorObjectLayer_ItemDelegate(mView));
    mView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(mView, 1);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(10);
    bottomLayout->addSpacing(10);

    auto makeButton = [this, bottom](const char *icon, const char *tip) {
        auto *button = new CoIconButton(QLatin1String(icon), bottom);
        button->setToolTip(tr(tip));
        button->setProperty("_style", QStringLiteral("minIcon"));
        connect(button, &CoIconButton::clicked, this, &EditorObjectLayerFrame::onButtonClicked);
        return button;
    };
    mDeleteButton = makeButton("common_delete", "delete");
    mDuplicateButton = makeButton("object_layer_duplicate", "filecopy/duplicate");
    mForwardButton = makeButton("object_layer_forward", "object/bringforward");
    mBackwardButton = makeButton("object_layer_backward", "object/sendbackward");
    mMergeButton = makeButton("object_merge", "object/mergealllayers");
    mMergeButton->setText(tr("bracketing/merge"));
    mMergeButton->setIconPosition(CoIconButton::iconTop);
    mMergeButton->setProperty("_fontSize", QStringLiteral("small"));

    auto addRow = [bottomLayout](QWidget *first, QWidget *second) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(first);
        row->addWidget(second);
        bottomLayout->addLayout(row);
    };
    addRow(mDeleteButton, mDuplicateButton);
    bottomLayout->addWidget(layerFrameSeparator(bottom));
    addRow(mForwardButton, mBackwardButton);
    bottomLayout->addWidget(layerFrameSeparator(bottom));
    bottomLayout->addWidget(mMergeButton);
    layout->addWidget(bottom);

    connect(mModel, &EditorObjectLayer_Model::layerChanged, this, &EditorObjectLayerFrame::onLayerChanged);
    connect(mView, &EditorObjectLayer_TreeView::clicked, this, &EditorObjectLayerFrame::onListClicked);
    connect(mView, &EditorObjectLayer_TreeView::menuClicked, this, &EditorObjectLayerFrame::onListMenuClicked);
    connect(mView, &EditorObjectLayer_TreeView::moveRequested, this, &EditorObjectLayerFrame::onListMoveRequested);
    connect(mView, &EditorObjectLayer_TreeView::customContextMenuRequested, this,
        &EditorObjectLayerFrame::onListContextMenuRequested);
    connect(mView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &EditorObjectLayerFrame::onListCurrentChanged);
    if (mLayer) {
        connect(mLayer, &EditorObjectControlItem::selectionChanged, this, &EditorObjectLayerFrame::onSelectionChanged);
        // The list starts with what the layer holds now.
        mModel->onLayerChanged();
    } else {
        onLayerChanged();
    }
}

EditorObjectLayerFrame::~EditorObjectLayerFrame() = default;

EditorObjectItem *EditorObjectLayerFrame::currentItem() const
{
    return mModel->itemAt(mView->currentIndex());
}

void EditorObjectLayerFrame::_setCurrentItem(EditorObjectItem *item)
{
    mView->setCurrentIndex(item ? mModel->index(item) : QModelIndex());
}

void EditorObjectLayerFrame::_select(EditorObjectItem *item)
{
    mLayer->setTouchMode(1);
    mLayer->selectItem(item, true);
    if (!item->isVisible())
        _setCurrentItem(item);
}

void EditorObjectLayerFrame::onListClicked(const QModelIndex &index)
{
    if (EditorObjectItem *item = mModel->itemAt(index))
        _select(item);
}

void EditorObjectLayerFrame::onListMenuClicked(const QModelIndex &index, int menu, const QVariant &parameter)
{
    if (menu != EditorObjectLayer_TreeView::VisibilityMenu)
        return;
    EditorObjectItem *item = mModel->itemAt(index);
    if (!item)
        return;
    mLayer->setTouchMode(1);
    mLayer->setVisibilityOfItem(item, parameter.toBool());
    if (item->isVisible())
        mLayer->selectItem(item, true);
    else
        _setCurrentItem(item);
}

void EditorObjectLayerFrame::onListMoveRequested(const QModelIndex &index, int destinationRow)
{
    EditorObjectItem *item = mModel->itemAt(index);
    if (!item)
        return;
    mLayer->changeItemOrder(item, mModel->rowCount() - 1 - destinationRow);
    mLayer->selectItem(item, true);
    if (!item->isVisible())
        _setCurrentItem(item);
}

void EditorObjectLayerFrame::onListContextMenuRequested(const QPoint &point)
{
    EditorObjectItem *item = mModel->itemAt(mView->indexAt(point));
    if (!item)
        return;
    _select(item);
    Q_EMIT contextMenuRequested(mView->viewport()->mapToGlobal(point), item);
}

void EditorObjectLayerFrame::onListCurrentChanged(const QModelIndex &, const QModelIndex &)
{
    updateButtons();
}

void EditorObjectLayerFrame::onLayerChanged()
{
    if (mLayer) {
        onSelectionChanged(mLayer->selectedItemList());
        mMergeButton->setEnabled(mLayer->hasItem());
    } else {
        mMergeButton->setEnabled(false);
    }
    updateButtons();
}

void EditorObjectLayerFrame::onSelectionChanged(const QList<EditorObjectItem *> &items)
{
    if (items.size() == 1) {
        const QModelIndex index = mModel->index(items.first());
        mView->setCurrentIndex(index);
        if (index.isValid())
            mView->scrollTo(index);
    } else {
        mView->setCurrentIndex(QModelIndex());
    }
    // A cleared current row does not always report a change.
    updateButtons();
}

void EditorObjectLayerFrame::onButtonClicked()
{
    QObject *button = sender();
    if (button == mMergeButton) {
        Q_EMIT mergeRequested();
        return;
    }
    EditorObjectItem *item = currentItem();
    if (!item)
        return;
    if (button == mDeleteButton) {
        mLayer->deleteItem(item);
    } else if (button == mDuplicateButton) {
        mLayer->cloneItem(item);
    } else if (button == mForwardButton || button == mBackwardButton) {
        mLayer->changeItemOrderBy(item, button == mForwardButton ? 1 : -1);
        if (!item->isVisible())
            _setCurrentItem(item);
    }
}

void EditorObjectLayerFrame::updateButtons()
{
    EditorObjectItem *item = currentItem();
    const bool current = item != nullptr;
    mDeleteButton->setEnabled(current);
    mDuplicateButton->setEnabled(current);
    mForwardButton->setEnabled(current && mLayer && item != mLayer->lastActiveItem(false));
    mBackwardButton->setEnabled(current && mLayer && item != mLayer->firstActiveItem(false));
}
