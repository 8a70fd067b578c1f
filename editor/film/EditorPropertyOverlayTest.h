#pragma once

#include "EditorAdjustWidget.h"
#include "OverlayListEntry.h"

#include <QVector>

class BlendModeComboBox;
class CoIconButton;
class CoSliderBox;
class FilterOverlayTestWorker;
class QCheckBox;
class QListView;
class QModelIndex;
class QStandardItemModel;

// The overlay list tool ("Overlaytest"): picture files dropped on the panel become
// rows, composited over the photo in row order, each with its own blend mode,
// opacity and fitting; rows move up and down and are deleted; reverse lays the
// first row under the photo. The list starts empty on every entering; every
// change previews again on the full-size photo.
class EditorPropertyOverlayTest : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyOverlayTest(EditorArea *area);

    const QVector<OverlayListEntry> &entries() const { return mEntries; }
    QListView *listView() const { return mListView; }
    CoSliderBox *opacitySlider() const { return mOpacitySlider; }
    BlendModeComboBox *blendBox() const { return mBlendBox; }
    QCheckBox *stretchBox() const { return mStretchBox; }
    QCheckBox *reverseBox() const { return mReverseBox; }
    CoIconButton *upButton() const { return mUpButton; }
    CoIconButton *downButton() const { return mDownButton; }
    CoIconButton *deleteButton() const { return mDeleteButton; }

    void leave() override;
    // Whether the suffix of a dropped file names a picture the list takes.
    static bool isPictureFile(const QString &path);

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private Q_SLOTS:
    void onValueChanged();
    void onListItemClicked(const QModelIndex &index);
    void onListButton();

private:
    void resetControls();
    // The row controls follow the current row (all off without one).
    void setControls();
    int currentRow() const;

    CoSliderBox *mOpacitySlider;
    QListView *mListView;
    QStandardItemModel *mModel;
    QVector<OverlayListEntry> mEntries;
    BlendModeComboBox *mBlendBox;
    QCheckBox *mStretchBox;
    QCheckBox *mReverseBox;
    CoIconButton *mUpButton;
    CoIconButton *mDownButton;
    CoIconButton *mDeleteButton;
    FilterOverlayTestWorker *mOverlayWorker;
};
