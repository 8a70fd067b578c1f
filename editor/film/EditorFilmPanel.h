#pragma once

#include "EditorPanel.h"
#include "GraphicsEvent.h"

#include <QList>

class CompareButtonHelper;
class QAbstractButton;
class EditorFilmWidget;
class FilterWorker;
class GraphicsImageItem;
class GraphicsView;
class QButtonGroup;
class QLabel;
class QStackedWidget;

// The full-screen film panel (kind 0) and light panel (kind 1): the photo on the
// left, a grid of tab buttons over a stack of tabs on the right. The current tab
// renders its look on the photo; the user may hold the compare button, or the mouse
// on the photo, to see it without; Apply hands the current tab's action to the host.
//
// Each showing prepares the photo: scaled to the screen (progress 0 to 50), the
// preceding actions given to restoreSelected applied one after another, then a
// thumbnail for the tabs' lists (50 to 100 per step); then every tab gets both
// images and the current tab is entered. The tabs come from EditorFilmTabRegistry.
// flags is also the EditorPanel panel type; non-zero flags admit the tabs that
// need them.
class EditorFilmPanel : public EditorPanel, public GraphicsEvent
{
    Q_OBJECT

public:
    EditorFilmPanel(int kind, QWidget *parent, const QMargins &margins, int flags);
    ~EditorFilmPanel() override;

    int filmType() const { return mKind; }
    // The preview item's rectangle in the coordinates of the photo's own size.
    QRectF boundingRect() const;
    GraphicsView *graphicsView() const { return mView; }

    // The tabs clear their selection when next entered.
    void resetSelected();
    // Prepares the panel to edit an existing step: the first tab that accepts the
    // action becomes current and is entered with it once the preceding actions
    // have been applied to the photo. An action no tab accepts keeps the current tab.
    void restoreSelected(const ActionProperty &actionProperty, const QList<ActionProperty> &preceding);
    // Called by the tabs with each rendered preview and its label text.
    void setPreviewImage(const QImage &image, const QString &text);
    void relocateFilterNameLabel(const QSize &viewSize);
    // Fits the preview item into a view of that size; the user cannot zoom.
    void fitScale(const QSize &viewSize);
    // One step of the preparation chain.
    void runPreprocessing(const QImage &image);

    int tabCount() const;
    EditorFilmWidget *tab(int index) const;
    EditorFilmWidget *currentTab() const;
    int currentIndex() const;
    QAbstractButton *tabButton(int index) const;
    GraphicsImageItem *previewItem() const { return mPreviewItem; }
    QLabel *filterNameLabel() const { return mFilterNameLabel; }
    QImage baseImage() const { return mBaseImage; }
    QImage previewImage() const { return mPreviewImage; }
    bool isComparing() const { return mComparing; }

    void viewMouseEvent(QMouseEvent *event, bool dragScrolling) override;

protected:
    // The size of the screen that shows the panel's parent.
    virtual QSize screenSize() const;

    void onShow() override;
    void onDone(bool accepted) override;
    void onContentResize(const QSize &size) override;
    void onProgressChanged(int progress) override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private Q_SLOTS:
    void onAccepted();
    void onFinished();
    void onTabButtonClicked(int id);
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onResetButtonClicked();

private:
    void _setStage(int start, int span);
    ActionProperty _chainStep(const QString &id, QVariantMap parameters) const;
    void _showResetFor(EditorFilmWidget *tab);

    int mKind;
    GraphicsView *mView;
    GraphicsImageItem *mPreviewItem;
    QButtonGroup *mTabButtons;
    QStackedWidget *mTabStack;
    CompareButtonHelper *mViewCompareHelper = nullptr;
    CompareButtonHelper *mCompareHelper = nullptr;
    QLabel *mFilterNameLabel = nullptr;
    int mStageStart = 0;
    int mStageSpan = 0;
    // Owned by the panel's worker set, which outlives its processor.
    FilterWorker *mScaleWorker = nullptr;
    FilterWorker *mFilmWorker = nullptr;
    QImage mBaseImage;
    QImage mPreviewImage;
    // The image the running preparation step started from.
    QImage mChainImage;
    bool mResetSelection = false;
    ActionProperty mRestoreProperty;
    QList<ActionProperty> mPreprocessing;
    bool mComparing = false;
    // The number of the current preparation; a result of an earlier one (the panel
    // closed or shown again meanwhile) only ends that one's busy overlay.
    int mChain = 0;
};
