#pragma once

#include "EditorPanel.h"

#include <QSize>
#include <QString>
#include <QVariant>

class CoIconButton;
class EditorDecorationPropWidget;
class EditorImageItem;
class GraphicsView;
class QLabel;

// The panel in which the whole photo gets a frame template, a shape mask or a
// border: a preview of a working copy on the left (the photo reduced to the screen
// when it is larger), the decoration tabs on the right, and Remove, Merge, Cancel
// and Apply. The host's own item stays as it was; on an accepted finish the host
// reads resultAction() ("change" or "merge") and resultState() and applies them.
// Both the editor's basic mode and the batch editor open it; the batch editor hides
// the merge button.
class EditorDecorationPanel : public EditorPanel
{
    Q_OBJECT

public:
    // The room kept at the screen's right for the tabs.
    static constexpr int kControlReserve = 350;

    EditorDecorationPanel(QWidget *parent, const QMargins &margins, int panelType);
    ~EditorDecorationPanel() override;

    void setMergeEnabled(bool enabled);
    // Empty, "change" or "merge".
    QString resultAction() const { return mResult; }
    // The working item's state with the selected template and shape files.
    QVariant resultState() const;

    // The item with its decoration at full resolution in a new premultiplied image,
    // transparent outside the photo and its decoration. Takes the item over and
    // deletes it; null when the item has no image or is too large to render.
    static QImage toImage(EditorImageItem *item);

    // Zooms the preview so that the working item fits into size, at most 1:1.
    void fitScale(const QSize &size);
    // "w x h", followed by " ➔ w x h" of to when it differs.
    void updateSizeLabel(const QSize &from, const QSize &to);

    // The room for the working copy on a screen of that size (logical pixels) at a
    // scale factor: the screen less the tabs' column, never below 100 x 100.
    static QSize availableSize(const QSize &screen, double factor);

    GraphicsView *view() const { return mView; }
    EditorImageItem *workingItem() const { return mItem; }
    EditorDecorationPropWidget *propWidget() const { return mTabs; }
    QLabel *sizeLabel() const { return mSizeLabel; }
    CoIconButton *removeButton() const { return mRemoveButton; }
    CoIconButton *mergeButton() const { return mMergeButton; }

protected:
    // The size of the screen that shows the panel's parent.
    virtual QSize screenSize() const;

    bool eventFilter(QObject *object, QEvent *event) override;
    void onShow() override;
    void onDone(bool accepted) override;
    void onContentResize(const QSize &size) override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

private Q_SLOTS:
    void onImageItemMarginsChanged();
    void onPropWidgetAccepted();
    void onButtonClicked();

private:
    void _apply();

    GraphicsView *mView;
    EditorImageItem *mItem;
    QLabel *mSizeLabel;
    EditorDecorationPropWidget *mTabs;
    CoIconButton *mRemoveButton;
    CoIconButton *mMergeButton;
    QSize mReservedLabelSize;
    bool mLoaded = false;
    QVariant mInitialState;
    int mInitialMode = 0;
    QString mResult;
    // The number of the current showing; a working copy made for an earlier one
    // (the panel closed meanwhile) is dropped.
    int mChain = 0;
};
