#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

class CoStackedWidget;
class CoWaitingWidget;
class CommEditorTab;
class CommWidget;
class ExplorerWidget;
class IntroWidget;
class MainPanel;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QMenu;
class QMimeData;
class QStackedWidget;
class CoScrollbarStyleListener;
class ToolMenuManager;

// The top-level window. In normal mode: a row of tab buttons, led by the logo
// button of the start screen, over a page stack whose page 0 is the start screen
// and page 1 the main panel (explorer beside the module tabs). Module tabs are
// created on first use from their registered factories; a
// tab without a factory has no button, and the tools button and menu exist only
// when tool windows are registered; the preferences button closes the row. A menu
// bar holds the tools and help menus;
// Ctrl+Alt+digit switches to a tab; files dropped on a tab button open in that tab.
// In extension mode the window holds one editor only, with no tab row, explorer,
// menus or tab shortcuts; Ctrl+M minimises either kind of window.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    struct TabEntry
    {
        const char *id;
        int position;
    };
    // The tab row in order: "intro", the eight module tabs, "tools".
    static const QList<TabEntry> &tabTable();

    MainWindow(bool extensionMode, QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString tabName(const QString &tab);
    // Whether an editor-only window can be built (the editor tab is registered).
    static bool canRunExtensionMode();

    CommWidget *getCommWidget(const QString &tab);
    // Whether a tab is still on its way to a file given to processFileOpen.
    bool isOpeningFile() const;
    void setExtensionOverwrite(bool overwrite);
    bool confirmQuit();

    bool isExtensionMode() const { return mExtensionMode; }
    QString currentTab() const { return mCurrentTab; }
    int currentPage() const;
    // The created tabs (id to tab) and the tab buttons that exist (id to button).
    QHash<QString, CommWidget *> tabs() const { return mTabs; }
    QAbstractButton *tabButton(const QString &tab) const;
    MainPanel *mainPanel() const { return mMainPanel; }
    // The shared explorer; null in extension mode.
    ExplorerWidget *explorerWidget() const { return mExplorer; }
    IntroWidget *introWidget() const { return mIntroWidget; }
    CoWaitingWidget *waitingWidget() const { return mWaiting; }
    CommEditorTab *extensionEditor() const { return mExtensionEditor; }
    QStringList styleSheetList() const { return mStyleSheetList; }
    ToolMenuManager *toolMenuManager() const { return mToolMenuManager; }
    // Null in extension mode; the tools menu also without registered tools.
    QMenu *toolsMenu() const { return mToolsMenu; }
    QMenu *helpMenu() const { return mHelpMenu; }
    // Null in extension mode.
    QAbstractButton *preferencesButton() const { return mPreferencesButton; }

Q_SIGNALS:
    void restart(bool restartProcess);
    // A tab has shown, or given up, the file it was opening.
    void fileOpenSettled();

public Q_SLOTS:
    void showTab(const QString &tab);
    void processTabRequest(const QString &tab, const QMimeData &mimeData, const QString &mode);
    // separate: the file is an open of its own, not a repeat of the one before
    // (it waited behind a question).
    void processFileOpen(const QString &filePath, bool separate = false);
    // Thumbnail work stops while the thumbnail cache is purged or the settings are
    // reset, and goes on afterwards; every created tab hears it.
    void onPauseThumbnail();
    void onResumeThumbnail();

protected:
    bool event(QEvent *event) override;
    // Drags over the tab buttons.
    bool eventFilter(QObject *object, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void about();
    // The preferences, modal; their pause, resume and restart requests reach the
    // window while they are open.
    void preferences();
    void website();
    void onTabButtonClicked(QAbstractButton *button);
    void onRestart(bool restartProcess);
    void onShortcutTriggered();
    // The main panel's page came on screen: the explorer takes the layout of the tab.
    void onCurrentChanged(int index);

private:
    void initializeResources();
    void setupRootFrame();
    void _setupMenus();
    void _setupTabShortcuts();
    void _setupTabRow();
    void _checkTabButton(const QString &tab);
    void _popupToolsMenu();
    void setDropOver(const QString &tab, bool on);
    void _chooseFirstTab();
    // Page 1 without a module tab: the explorer alone, with its thumbnail grid.
    void _showExplorerOnly();
    void _restoreGeometry();
    // Fits the window's frame into the available area of its screen: centred, or
    // kept where it is as far as it fits.
    void _fitIntoScreen(bool center);
    QAbstractButton *_newTabButton(const QString &id, int position);

    QFrame *mTopFrame = nullptr;
    QFrame *mMainFrame = nullptr;
    CoWaitingWidget *mWaiting = nullptr;
    QButtonGroup *mTabButtons = nullptr;
    CoStackedWidget *mPageStack = nullptr;
    IntroWidget *mIntroWidget = nullptr;
    MainPanel *mMainPanel = nullptr;
    ExplorerWidget *mExplorer = nullptr;
    QStackedWidget *mTabPages = nullptr;
    QHash<QString, CommWidget *> mTabs;
    CommEditorTab *mExtensionEditor = nullptr;
    QHash<QString, int> mButtonPositions;
    QString mCurrentTab;
    QString mDragOverTab;
    ToolMenuManager *mToolMenuManager = nullptr;
    QMenu *mToolsMenu = nullptr;
    QMenu *mHelpMenu = nullptr;
    QAbstractButton *mPreferencesButton = nullptr;
    bool mExtensionMode = false;
    bool mCenter = false;
    bool mFitRestored = false;
    bool mQuitConfirmed = false;
    QStringList mStyleSheetList;
    // The theme the window was built with: a rebuild cancelled at the unsaved-edits
    // question puts it back as the stored choice.
    QString mBuiltTheme;
    bool mTransientScrollbars = true;
    QPointer<CoScrollbarStyleListener> mScrollbarListener;
};
