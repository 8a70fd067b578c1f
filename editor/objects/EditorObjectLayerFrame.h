#pragma once

#include "EditorObjectDialogRegistry.h"

#include <QList>
#include <QModelIndex>
#include <QVariant>

class CoIconButton;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectLayer_Model;
class EditorObjectLayer_TreeView;

// The layer panel of the object mode: the layer list above the delete, duplicate,
// bring forward, send backward and merge buttons. It changes the layer itself,
// keeps the list's current row on the object selected on the canvas, and leaves
// merging and the object menu to the mode.
class EditorObjectLayerFrame : public EditorObjectLayerFrameBase
{
    Q_OBJECT

public:
    EditorObjectLayerFrame(EditorObjectControlItem *layer, QWidget *parent);
    ~EditorObjectLayerFrame() override;

    EditorObjectLayer_TreeView *view() const { return mView; }
    EditorObjectLayer_Model *model() const { return mModel; }
    CoIconButton *mergeButton() const { return mMergeButton; }
    CoIconButton *deleteButton() const { return mDeleteButton; }
    CoIconButton *duplicateButton() const { return mDuplicateButton; }
    CoIconButton *forwardButton() const { return mForwardButton; }
    CoIconButton *backwardButton() const { return mBackwardButton; }
    // The object of the list's current row, or null.
    EditorObjectItem *currentItem() const;

private Q_SLOTS:
    void onListClicked(const QModelIndex &index);
    void onListMenuClicked(const QModelIndex &index, int menu, const QVariant &parameter);
    void onListMoveRequested(const QModelIndex &index, int destinationRow);
    void onListContextMenuRequested(const QPoint &point);
    void onListCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onLayerChanged();
    void onSelectionChanged(const QList<EditorObjectItem *> &items);
    void onButtonClicked();

private:
    void updateButtons();
    // Selects the object on the canvas; a hidden one cannot be, so its row is made
    // current directly.
    void _select(EditorObjectItem *item);
    void _setCurrentItem(EditorObjectItem *item);

    EditorObjectControlItem *mLayer;
    EditorObjectLayer_Model *mModel = nullptr;
    EditorObjectLayer_TreeView *mView = nullptr;
    CoIconButton *mMergeButton = nullptr;
    CoIconButton *mDeleteButton = nullptr;
    CoIconButton *mDuplicateButton = nullptr;
    CoIconButton *mForwardButton = nullptr;
    CoIconButton *mBackwardButton = nullptr;
};
