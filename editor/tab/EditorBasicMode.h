#pragma once

#include "ActionProperty.h"
#include "EditorModeFrame.h"
#include "EditorPanel.h"
#include "EditorQuickMenuPopup.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>

#include <memory>

class CoIconButton;
class EditorPanel;
class EditorSideFrame;
class FilterProcessor;
class FilterWorkerSet;
class QAction;
class QLabel;
class QOffscreenSurface;
class QPropertyAnimation;

// The editor's default mode, for whole-image adjustments, filters and effects.
// Its bar holds the image navigation (close, previous, next, information), the
// image's name and the edit (tool catalogue), colour, film, light and frame
// buttons. It receives the catalogue's choices and sorts them: rotations by 90
// degrees, flips and five one-click colours run at once through the mode's own
// worker set, the large tools open as panels (EditorPanelRegistry), every other id
// opens its property widget in the property box. Its own results enter the
// history and are shown, turns and flips with a short animation; it replays them
// for the history and supplies the quick menu.
//
// Only what can run is offered: a tool (catalogue, bar, quick menu) appears when
// its worker, panel or property widget exists (canRun). An action whose worker is
// not in the set is neither run nor recorded, and a run that fails is neither
// recorded nor shown: the overlay goes and a toast says so (a replay answers the
// history with a null image).
class EditorBasicMode : public EditorModeFrame
{
    Q_OBJECT
    Q_PROPERTY(double factor READ factor WRITE setFactor)

public:
    EditorBasicMode(EditorArea *area, QWidget *parent);
    ~EditorBasicMode() override;

    // Puts the basic mode in the editor's first mode slot, lets the thumbnail strips
    // run their image commands and the property widgets find the histogram worker.
    static void registerModule();

    // ---- EditorModeFrame ----
    void setExtensionMode(bool on) override;
    QString name() const override { return QStringLiteral("Basic"); }
    void enter() override;
    void leave() override;
    void imageLoaded() override;
    void imageChanged() override;
    void processWaitingVisibilityChanged(bool visible) override;
    void runCommand(const QVariantMap &command) override;
    void viewMouseEvent(QMouseEvent *event, bool dragScrolling) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    void historyImageChanged(const QImage &image, const ActionProperty &property, const QVariantMap &properties,
                             int direction) override;
    void historyAction(const QImage &image, const ActionProperty &property) override;

    // ---- the tools ----
    // Whether a tool id can run here: its worker, panel or property widget exists.
    bool canRun(const QString &id) const;
    FilterWorkerSet *workerSet() const { return mWorkerSet.get(); }
    EditorSideFrame *sideFrame() const;
    QList<EditorQuickMenuList> quickMenuList();

    // Runs property on image with the worker named by its action id.
    void doAction(const QImage &image, ActionProperty property);
    void actionFinished(const QImage &image, const ActionProperty &property);
    void setResultImage(const QImage &image, const ActionProperty &property, int direction);

    // ---- the catalogue and the bar ----
    void setSideFrameVisible(bool visible);
    void toggleSideFrame();
    void updateEditButton();
    void resetFilters();
    // The name elided in the middle to fit width with the label's padding; none
    // where not a letter on each side of the ellipsis fits.
    void updateImageName(int width);
    void navPrevNext(int direction);

    CoIconButton *editButton() const { return mEditButton; }
    CoIconButton *colorButton() const { return mColorButton; }
    CoIconButton *filmButton() const { return mFilmButton; }
    CoIconButton *lightButton() const { return mLightButton; }
    CoIconButton *frameButton() const { return mFrameButton; }
    QLabel *nameLabel() const { return mNameLabel; }
    EditorPanel *filmPanel() const { return mFilmPanel; }
    EditorPanel *lightPanel() const { return mLightPanel; }
    EditorPanel *decorationPanel() const { return mDecorationPanel; }
    bool isAnimating() const;

    double factor() const { return mFactor; }
    void setFactor(double f);

public Q_SLOTS:
    void setImageName(const QString &name) override;
    void setSourceEnabled(bool enabled) override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private Q_SLOTS:
    void onNavShortcutActivated();
    void onNavButtonClicked();
    void onButtonClicked();
    void onShortcutActivated();
    void onPanelFinished(bool accepted);
    void onPanelVisibilityChanged(bool visible);
    void onPropertyWidgetVisibilityChanged(QString id, bool visible);
    void onMenuSelected(QString id, QString actionName);
    void onQuickMenuSelected(QAction *action);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onAnimationFinished();

private:
    // The surface of every 3D render of the mode, made the first time.
    void _ensureOpenglSurface(const QString &panelId);
    void _buildBar();
    void _buildWorkerSet();
    void _openPanel(const QString &id, const QString &actionName);
    void _openKeptPanel(const QString &id, const QString &actionName);
    void _decorationAccepted(EditorPanel *panel);
    // Stops a running turn or flip animation without showing its result.
    void _dropAnimation();
    // The action id that runs an accepted panel of a tool id; empty for other ids.
    static QString _panelAction(const QString &id);
    bool _isKeptId(const QString &id) const;

    bool mExtensionMode = false;
    QFrame *mNavWidget = nullptr;
    CoIconButton *mCloseButton = nullptr;
    CoIconButton *mPrevButton = nullptr;
    CoIconButton *mNextButton = nullptr;
    CoIconButton *mInfoButton = nullptr;
    QWidget *mNameWidget = nullptr;
    QLabel *mNameLabel = nullptr;
    CoIconButton *mEditButton = nullptr;
    CoIconButton *mColorButton = nullptr;
    CoIconButton *mFilmButton = nullptr;
    CoIconButton *mLightButton = nullptr;
    CoIconButton *mFrameButton = nullptr;
    FilterProcessor *mProcessor = nullptr;
    std::unique_ptr<FilterWorkerSet> mWorkerSet;
    QPropertyAnimation *mAnimation = nullptr;
    double mFactor = 0;
    ActionProperty mAnimationProperty;
    QImage mAnimationImage;
    QPointer<EditorPanel> mDecorationPanel;
    QPointer<EditorPanel> mFilmPanel;
    QPointer<EditorPanel> mLightPanel;
    bool mColorWidgetVisible = false;
    QString mDisplayedName;
    std::unique_ptr<QOffscreenSurface> mOpenglSurface;
    bool mPressPending = false;
    QPoint mPressPos;
};
