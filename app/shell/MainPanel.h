#pragma once

#include <QFrame>
#include <QHash>
#include <QSize>
#include <QString>

class CommExplorerWidget;
class QAbstractButton;
class QPropertyAnimation;
class QSplitter;

// The splitter's first pane. It reports the explorer pane's size hints even while
// that pane floats in the overlay, so that the splitter keeps honouring them.
class MainPanel_DummyWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setReferenceWidget(QWidget *widget) { mReference = widget; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QWidget *mReference = nullptr;
};

// Page 1 of the main window: the shared explorer in a left pane beside the module
// tabs. The left pane is docked in the splitter or, while hidden, floats in an
// overlay that slides in when the pointer rests on the show button. Whether it is
// shown and how wide it is are kept per tab id, and per tab in two modes (normal,
// and "editor" while the editor has an image open). Without an explorer the left
// pane and its toggles are left out.
class MainPanel : public QFrame
{
    Q_OBJECT

public:
    struct TabState
    {
        bool visibleNormal = true;
        bool visibleEditor = false;
        int width = 300;
        int mode = 0; // 0 normal, 1 editor
    };

    explicit MainPanel(QWidget *parent = nullptr);
    ~MainPanel() override;

    // The shared explorer for the left pane (null: none) and the tab pages.
    void setWidgets(CommExplorerWidget *left, QWidget *right);
    void setTabId(const QString &tab);
    void saveConfig();

    // Read-only views for the window and for tests.
    QString tabId() const { return mTabId; }
    bool isLeftVisible() const { return mVisible; }
    int leftWidth() const { return mWidth; }
    bool isOverlayShown() const { return mOverlayShown; }
    bool isFloatingLocked() const { return mFloatingLocked; }
    bool hasState(const QString &tab) const { return mStates.contains(tab); }
    TabState state(const QString &tab) const { return mStates.value(tab); }
    QAbstractButton *showButton() const { return mShowButton; }
    QAbstractButton *hideButton() const { return mHideButton; }
    QSplitter *splitter() const { return mSplitter; }
    QWidget *overlay() const { return mOverlay; }
    QFrame *leftPanel() const { return mLeftPanel; }

public Q_SLOTS:
    void lockLeftWidgetFloating(bool lock);
    void setLeftWidgetVisibility(bool visible);
    void setLeftWidgetVisibilityMode(bool editor);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onButtonClicked(bool checked);

private:
    void setOverlayMode(bool shown);
    void updateCurrentInfo();
    void loadConfig();
    void startShowAnimation();
    void startHideAnimation();
    void updateWidgetLayouts(bool docked);
    QAbstractButton *_newToggleButton();

    QAbstractButton *mShowButton = nullptr;
    QAbstractButton *mHideButton = nullptr;
    QSplitter *mSplitter = nullptr;
    QFrame *mLeftPanel = nullptr;
    QFrame *mRightPanel = nullptr;
    MainPanel_DummyWidget *mDockHolder = nullptr;
    CommExplorerWidget *mExplorer = nullptr;
    QWidget *mOverlay = nullptr;
    QPropertyAnimation *mAnimation = nullptr;
    QString mTabId;
    bool mVisible = true;
    int mWidth = 300;
    bool mOverlayShown = false;
    bool mFloatingLocked = false;
    bool mHasLeft = false;
    QHash<QString, TabState> mStates;
};
