/*
 * Builds the application's main window and routes requests to show a tab, open a file, restart or
 * close. The constructor loads resources and menus first, then builds the frame, which ends by
 * choosing a first tab and restoring the geometry. Clicks, shortcuts, drops and requests from
 * other widgets meet in showTab, which creates a module tab through getCommWidget on first use and
 * then sets page, button and stored last tab together. Changes of the explorer's layout are left
 * pending and committed once the main page is current. Closing runs through confirmQuit, where a
 * tab can refuse before settings are saved. In extension mode the tab row, page stack and explorer
 * stay null, so shared methods check the mode or the pointer first.
 */
#include "MainWindow.h"

#include "AboutDialog.h"
#include "AppInfo.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoFix.h"
#include "CoFocusMark.h"
#include "CoHeldButtons.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CoScrollbarStyleListener.h"
#include "CoStackedWidget.h"
#include "CoSys.h"
#include "CoWaitingWidget.h"
#include "CommEditorTab.h"
#include "CommTabRegistry.h"
#include "CommWidget.h"
#include "ExplorerWidget.h"
#include "HelpUtil.h"
#include "IMGImage.h"
#include "IntroWidget.h"
#include "MainPanel.h"
#include "MimeUtils.h"
#include "PreferencesDialog.h"
#include "ShowInFinderDialog.h"
#include "StyleResource.h"
#include "ToolMenuManager.h"
#include "ToolWindowRegistry.h"
#include "UpdateChecker.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {
const char kIntro[] = "intro";
const char kViewer[] = "viewer";
const char kTools[] = "tools";

bool isModuleTab(const QString &tab)
{
    return CommTabRegistry::moduleIds().contains(tab);
}

bool hasTools()
{
    return !ToolWindowRegistry::tools().isEmpty();
}
} // namespace

// The positions must run from 0 without gaps in list order. Each one serves as the button's id in
// the group and as the digit of the tab's shortcut, and _newTabButton takes size() - 1, here 9,
// for the last place.
const QList<MainWindow::TabEntry> &MainWindow::tabTable()
{
    static const QList<TabEntry> table{{"intro", 0},   {"viewer", 1},  {"editor", 2},  {"cutout", 3}, {"batch", 4},
                                       {"collage", 5}, {"combine", 6}, {"anigif", 7}, {"print", 8},  {"tools", 9}};
    return table;
}

MainWindow::MainWindow(bool extensionMode, QWidget *parent)
    : QMainWindow(parent)
    , mExtensionMode(extensionMode)
{
    setWindowTitle(AppInfo::displayName());
    setMinimumSize(900, 500);

    // Theme and language are loaded before any menu or button is made, because those take their
    // tr() texts at creation.
    initializeResources();

    // Made before _setupMenus, which calls createMenu on it without a null check. It exists in
    // extension mode as well, where no menu is built.
    mToolMenuManager = new ToolMenuManager(this);
    connect(mToolMenuManager, &ToolMenuManager::tabRequested, this, &MainWindow::processTabRequest);

    auto *minimize = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_M), this);
    minimize->setObjectName(QStringLiteral("minimizeShortcut"));
    minimize->setContext(Qt::WindowShortcut);
    connect(minimize, &QShortcut::activated, this, &QWidget::showMinimized);
    if (!mExtensionMode) {
        _setupMenus();
        _setupTabShortcuts();
    }

    // The explorer and the viewer share one sort order.
    CoConfig::addAlias(QStringLiteral("ExplorerWidget/List.Sort"), QStringLiteral("Viewer/Sort"));
    CoConfig::addAlias(QStringLiteral("Viewer/Sort"), QStringLiteral("ExplorerWidget/List.Sort"));

    // Comes last because it ends by showing a tab, which needs the resources, the aliases and the
    // tool menu manager in place.
    setupRootFrame();

    activateWindow();
    raise();
}

MainWindow::~MainWindow() = default;

QString MainWindow::tabName(const QString &tab)
{
    if (tab == QLatin1String(kIntro))
        return AppInfo::displayName();
    // The translation key is put together at run time: the tab "editor" looks up "editor/title".
    // The temporary byte array lives until the end of the full expression, so the pointer is valid
    // while tr() reads it.
    return tr(QStringLiteral("%1/title").arg(tab).toUtf8().constData());
}

bool MainWindow::canRunExtensionMode()
{
    return CommTabRegistry::hasFactory(QStringLiteral("editor"));
}

void MainWindow::initializeResources()
{
    // The grid backgrounds are read again for the theme loaded below.
    StyleResource::BackgroundStyle::resetList();
    IMG::Image::setIccPath(CoResource::path(QStringLiteral(":/res/icc")));
    // The default 0xFFFFFFFF is opaque white in QRgb's order of alpha, red, green, blue.
    IMG::Image::setBackgroundColorForNTF(
        QColor::fromRgba(CoConfig::uintValue(QStringLiteral("Image/BackgroundForNTF"), 0xFFFFFFFFu)));

    // A new installation starts dark; an existing one keeps what it stored.
    QString theme = QStringLiteral("basic");
    if (UpdateChecker::instance()->isNewInstall()) {
        theme = QStringLiteral("darkgray");
        CoResource::setTheme(theme);
    }
    CoResource::loadTheme(theme);
    // Read back instead of copied from the local name, which for an existing installation is only
    // the argument "basic". onRestart compares the stored theme with this value.
    mBuiltTheme = CoResource::theme();

    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    CoLanguage::load();

    const QString define = CoResource::themePath(QStringLiteral("theme.define"));
    mStyleSheetList.clear();
    for (const char *sheet : {"common.css", "theme.css", "dialog.css", "common_post.css"})
        mStyleSheetList << CoResource::themePath(QLatin1String(sheet));

    if (!mScrollbarListener)
        mScrollbarListener = CoScrollbarStyleListener::instance();
    mTransientScrollbars = mScrollbarListener->isTransientStyle();
    // The extra scrollbar sheet goes into a copy, so mStyleSheetList, which styleSheetList() hands
    // out, keeps just the four common sheets.
    QStringList sheets = mStyleSheetList;
    if (!mTransientScrollbars)
        sheets << CoResource::themePath(QStringLiteral("scrollbar_mac.css"));
    CoResource::setStyleSheetFromCssList(this, sheets, define);
    CoIconButton::setThemeDefPath(define);
    // The style sheets mark the control the keyboard's focus is on.
    CoFocusMark::install();

    CoBrush::useShippedLibraries();
}

void MainWindow::_setupMenus()
{
    auto *bar = new QMenuBar(this);
    setMenuBar(bar);

    if (hasTools()) {
        mToolsMenu = new QMenu(tabName(QLatin1String(kTools)), this);
        mToolsMenu->setObjectName(QStringLiteral("toolsMenu"));
        mToolsMenu->clear();
        mToolMenuManager->createMenu(mToolsMenu);
        bar->addMenu(mToolsMenu);
    }

    // There is no application menu here: About and Quit stay in this menu, named.
    mHelpMenu = new QMenu(QStringLiteral("Help"), this);
    mHelpMenu->setObjectName(QStringLiteral("helpMenu"));
    mHelpMenu->clear();
    auto *about = new QAction(tr("menu/about"), this);
    about->setObjectName(QStringLiteral("aboutAction"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &MainWindow::about);
    auto *preferences = new QAction(tr("menu/preferences"), this);
    preferences->setObjectName(QStringLiteral("preferencesAction"));
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, &MainWindow::preferences);
    auto *website = new QAction(tr("menu/website"), this);
    website->setObjectName(QStringLiteral("websiteAction"));
    connect(website, &QAction::triggered, this, &MainWindow::website);
    auto *quit = new QAction(tr("menu/quit"), this);
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    // Quit closes the window instead of ending the application, so closeEvent still asks the tabs
    // about unsaved work.
    connect(quit, &QAction::triggered, this, &QWidget::close);
    mHelpMenu->addAction(about);
    mHelpMenu->addAction(preferences);
    mHelpMenu->addAction(website);
    mHelpMenu->addSeparator();
    mHelpMenu->addAction(quit);
    bar->addMenu(mHelpMenu);
}

// The digit is the tab's fixed place in the table, not its place among the visible buttons: the
// editor is at position 2 and keeps Ctrl+Alt+2 even when the viewer has no factory. Key_0 +
// position works because Qt numbers the digit keys consecutively.
void MainWindow::_setupTabShortcuts()
{
    // Ctrl+Alt+1 to Ctrl+Alt+8 for the module tabs, by their place in the row.
    for (const TabEntry &entry : tabTable()) {
        const QString id = QLatin1String(entry.id);
        if (!isModuleTab(id) || !CommTabRegistry::hasFactory(id))
            continue;
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL + Qt::ALT + (Qt::Key_0 + entry.position)), this);
        shortcut->setContext(Qt::WindowShortcut);
        // One slot serves all these shortcuts; onShortcutTriggered reads the tab id back from this
        // property of its sender.
        shortcut->setProperty("_tab", id);
        connect(shortcut, &QShortcut::activated, this, &MainWindow::onShortcutTriggered);
    }
}

QAbstractButton *MainWindow::_newTabButton(const QString &id, int position)
{
    auto *button = new CoIconButton(mTopFrame);
    button->setObjectName(QStringLiteral("tabButton"));
    // The start screen's button shows the logo alone.
    if (id == QLatin1String(kIntro)) {
        button->setIconName(QStringLiteral("common_logo"));
        button->setToolTip(tabName(id));
    } else {
        button->setText(tabName(id));
    }
    button->setCheckable(true);
    // Clicks and drops find their tab through this property, so it must hold the same id as the
    // table and mButtonPositions.
    button->setProperty("_tab", id);
    if (position == 0)
        button->setProperty("_position", QStringLiteral("first"));
    else if (position == tabTable().size() - 1)
        button->setProperty("_position", QStringLiteral("last"));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Both lines are needed for drops: without accepting them the button gets no drag events, and
    // without the filter eventFilter never sees them.
    button->setAcceptDrops(true);
    button->installEventFilter(this);
    return button;
}

void MainWindow::setupRootFrame()
{
    mTabs.clear();
    mButtonPositions.clear();

    auto *root = new QFrame;
    root->setObjectName(QStringLiteral("rootFrame"));
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    setCentralWidget(root);

    if (!mExtensionMode) {
        mTopFrame = new QFrame;
        mTopFrame->setObjectName(QStringLiteral("topFrame"));
        auto *topLayout = new QHBoxLayout(mTopFrame);
        topLayout->setContentsMargins(0, 0, 0, 0);
        topLayout->setSpacing(0);
        mTopFrame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        rootLayout->addWidget(mTopFrame, 0);
    }

    mMainFrame = new QFrame;
    mMainFrame->setObjectName(mExtensionMode ? QStringLiteral("mainExtensionFrame") : QStringLiteral("mainFrame"));
    auto *mainLayout = new QVBoxLayout(mMainFrame);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->addWidget(mMainFrame, 1);

    // The overlay lies outside root's layout and is therefore sized by hand. It is created before
    // the explorer and the tabs because they are handed a pointer to it.
    mWaiting = new CoWaitingWidget(root);
    mWaiting->setFocusEnabled(true);
    mWaiting->resize(size());

    if (!mExtensionMode) {
        _setupTabRow();

        mPageStack = new CoStackedWidget(this);
        mPageStack->setDuration(0);
        mPageStack->setEasingCurve(QEasingCurve::OutQuad);
        mainLayout->addWidget(mPageStack);

        mIntroWidget = new IntroWidget;
        connect(mIntroWidget, &IntroWidget::restartRequested, this, &MainWindow::onRestart);
        connect(mIntroWidget, &IntroWidget::tabRequested, this, &MainWindow::processTabRequest);
        // The order of the two addWidget calls fixes the page numbers: showTab, _showExplorerOnly
        // and onCurrentChanged use 0 for the start screen and 1 for the main panel as plain
        // numbers.
        mPageStack->addWidget(mIntroWidget);

        mMainPanel = new MainPanel;
        mPageStack->addWidget(mMainPanel);
        connect(mPageStack, &CoStackedWidget::currentChanged, this, &MainWindow::onCurrentChanged);

        mExplorer = new ExplorerWidget;
        mExplorer->setWaitingWidget(mWaiting);

        mTabPages = new QStackedWidget;
        mTabPages->setObjectName(QStringLiteral("tabPages"));
        mMainPanel->setWidgets(mExplorer, mTabPages);
        connect(mExplorer, &CommExplorerWidget::lockFloatingRequested, mMainPanel, &MainPanel::lockLeftWidgetFloating);
        connect(mExplorer, &CommExplorerWidget::setVisibilityModeRequested, mMainPanel,
                &MainPanel::setLeftWidgetVisibilityMode);

        // Choosing a tab may create it at once, so the explorer, the overlay, the main frame and
        // the tab pages must all exist by now.
        _chooseFirstTab();
    } else {
        CommWidget *tab = CommTabRegistry::create(QStringLiteral("editor"), this);
        // Stays null when the factory returns nothing or a widget of another class; such a widget
        // is deleted. The window is then built without an editor, which is why later uses of the
        // pointer check it first.
        mExtensionEditor = qobject_cast<CommEditorTab *>(tab);
        if (tab && !mExtensionEditor)
            delete tab;
        if (mExtensionEditor) {
            mExtensionEditor->setExtensionMode(true);
            mExtensionEditor->setExplorerWidget(nullptr);
            mExtensionEditor->setWaitingWidget(mWaiting);
            mExtensionEditor->setMainContentWidget(mMainFrame);
            // Called after the setters, so that the editor already has its mode, overlay and
            // content frame when created() runs. getCommWidget keeps the same order.
            mExtensionEditor->created();
            mainLayout->addWidget(mExtensionEditor);
            connect(mExtensionEditor, &CommEditorTab::extensionCloseRequested, this, &QWidget::close);
        }
    }

    _restoreGeometry();
}

void MainWindow::_setupTabRow()
{
    auto *topLayout = static_cast<QHBoxLayout *>(mTopFrame->layout());
    mTabButtons = new QButtonGroup(this);
    mTabButtons->setExclusive(true);
    // buttonClicked follows a user's click or click(), but not setChecked(). _checkTabButton can
    // therefore move the check mark from within showTab without calling showTab again.
    connect(mTabButtons, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &MainWindow::onTabButtonClicked);
    // Only tabs with something behind them get a button: the start screen, module
    // tabs whose factory is registered, and the tools button when there are tools.
    for (const TabEntry &entry : tabTable()) {
        const QString id = QLatin1String(entry.id);
        const bool present = id == QLatin1String(kIntro)   ? true
                             : id == QLatin1String(kTools) ? hasTools()
                                                           : isModuleTab(id) && CommTabRegistry::hasFactory(id);
        if (!present)
            continue;
        QAbstractButton *button = _newTabButton(id, entry.position);
        // This map also records which buttons exist: tabButton and _chooseFirstTab treat an id
        // missing here as a tab without a button.
        mButtonPositions.insert(id, entry.position);
        mTabButtons->addButton(button, entry.position);
        topLayout->addWidget(button, 0, Qt::AlignVCenter);
    }
    topLayout->addStretch(1);

    auto *preferences = new CoIconButton(QStringLiteral("common_option"), mTopFrame);
    preferences->setObjectName(QStringLiteral("preferencesButton"));
    preferences->setToolTip(tr("preferences/title"));
    connect(preferences, &CoIconButton::clicked, this, &MainWindow::preferences);
    topLayout->addWidget(preferences);
    mPreferencesButton = preferences;
}

// Starts on the start screen, or on the stored last tab when remembering is on and the program was
// not just updated. A stored id counts only while it has a button, so a tab whose factory is gone
// falls back to the start screen.
void MainWindow::_chooseFirstTab()
{
    QString first = QLatin1String(kIntro);
    const bool remember = CoConfig::value(QStringLiteral("MainWindow/RememberLastTab"), QStringLiteral("viewer")).toBool();
    if (remember && !UpdateChecker::instance()->isUpdated()) {
        const QString last = CoConfig::stringValue(QStringLiteral("MainWindow/LastTab"), QString());
        if (mButtonPositions.contains(last))
            first = last;
    }
    // Without any module tab the explorer is what the program offers.
    const bool anyModule = std::any_of(CommTabRegistry::moduleIds().cbegin(), CommTabRegistry::moduleIds().cend(),
                                       [](const QString &id) { return CommTabRegistry::hasFactory(id); });
    // This overrides the choice made above, the start screen included.
    if (!anyModule) {
        _showExplorerOnly();
        return;
    }
    // click() takes the same way as a user's click: the group checks the button and
    // onTabButtonClicked calls showTab.
    if (QAbstractButton *button = tabButton(first))
        button->click();
    else
        showTab(first);
}

// No tab is current afterwards: mCurrentTab stays as it was, nothing is stored as the last tab,
// and the empty id leaves every button unchecked.
void MainWindow::_showExplorerOnly()
{
    mMainPanel->setTabId(QString());
    mExplorer->setPendingViewMode(ExplorerWidget::ListMode);
    if (!mPageStack->setCurrentIndex(1))
        mExplorer->commitPendingViewMode();
    _checkTabButton(QString());
}

void MainWindow::onCurrentChanged(int index)
{
    // The signal is connected before setupRootFrame creates the explorer, hence the null check.
    if (index == 1 && mExplorer)
        mExplorer->commitPendingViewMode();
}

// Only the size and two flags are set here. The fitting waits for showEvent, because before a
// window is shown its frameGeometry() does not yet include the title bar and borders.
void MainWindow::_restoreGeometry()
{
    const QByteArray geometry = CoConfig::value(QStringLiteral("MainWindow/Geometry")).toByteArray();
    if (!geometry.isEmpty() && restoreGeometry(geometry)) {
        mCenter = false;
        // Saved on a larger screen or at another scale, it may not fit on this one.
        mFitRestored = true;
        return;
    }
    mCenter = true;
    resize(1280, 800);
}

// Works with the outer frame, while resize() takes the size without it, so the margins are
// subtracted. Centring a 1280x800 window with a 1296x839 frame on an available area of 1920x1040
// at 0,0 gives margins of 16 and 39, keeps 1280x800 and moves the frame to 312,100.
void MainWindow::_fitIntoScreen(bool center)
{
    QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const int marginW = qMax(0, frame.width() - width());
    const int marginH = qMax(0, frame.height() - height());
    const int frameW = qMin(frame.width(), available.width());
    const int frameH = qMin(frame.height(), available.height());
    if (center) {
        resize(frameW - marginW, frameH - marginH);
        move(available.left() + (available.width() - frameW) / 2, available.top() + (available.height() - frameH) / 2);
        return;
    }
    if (frame.width() > frameW || frame.height() > frameH)
        resize(frameW - marginW, frameH - marginH);
    // Where it was, moved in as far as it reaches out; the top left corner stays on
    // the screen when the window's least size is larger than the screen.
    const int fittedW = width() + marginW;
    // Width and height are read again after the resize because the minimum size of 900x500 may
    // have kept the window larger than asked.
    const int fittedH = height() + marginH;
    // QRect::right() is left + width - 1, so 1 is added to get the edge. With an area from 0 to
    // 1920 and a frame 1296 wide at 1000, the smaller of 1000 and 624 moves it to 624. The outer
    // qMax wins when the frame is wider than the area, which keeps the left edge visible.
    const int left = qMax(available.left(), qMin(frame.left(), available.right() + 1 - fittedW));
    const int top = qMax(available.top(), qMin(frame.top(), available.bottom() + 1 - fittedH));
    if (left != frame.left() || top != frame.top())
        move(left, top);
}

// Null in extension mode and for a tab that got no button; callers check for it.
QAbstractButton *MainWindow::tabButton(const QString &tab) const
{
    if (!mTabButtons || !mButtonPositions.contains(tab))
        return nullptr;
    return mTabButtons->button(mButtonPositions.value(tab));
}

int MainWindow::currentPage() const
{
    return mPageStack ? mPageStack->currentIndex() : -1;
}

// Returns the existing tab or creates and wires it on first use. Null means extension mode, an id
// that is no module tab, a missing factory or a factory that returned nothing; a failure is not
// remembered, so the next call tries again.
CommWidget *MainWindow::getCommWidget(const QString &tab)
{
    if (CommWidget *existing = mTabs.value(tab))
        return existing;
    if (mExtensionMode || !isModuleTab(tab) || !CommTabRegistry::hasFactory(tab))
        return nullptr;

    // Building a tab can take a while; the window's own cursor is kept and set back on success and
    // failure alike.
    const QCursor saved = cursor();
    setCursor(Qt::WaitCursor);
    CommWidget *widget = CommTabRegistry::create(tab, this);
    if (widget) {
        widget->setObjectName(tab);
        widget->setExplorerWidget(mExplorer);
        widget->setWaitingWidget(mWaiting);
        widget->setMainContentWidget(mMainFrame);
        widget->created();
        connect(widget, &CommWidget::restartRequested, this, &MainWindow::onRestart);
        connect(widget, &CommWidget::tabRequested, this, &MainWindow::processTabRequest);
        connect(widget, &CommWidget::fileOpenSettled, this, &MainWindow::fileOpenSettled);
        // From here on later calls find this instance, and the loops over mTabs for quitting,
        // minimising and thumbnails reach it.
        mTabs.insert(tab, widget);
        mTabPages->addWidget(widget);
    }
    setCursor(saved);
    return widget;
}

// The one place where the current tab changes. The tools id only opens a menu, and a tab that
// cannot be created returns early, so in both cases the page, mCurrentTab and the stored last tab
// stay as they were.
void MainWindow::showTab(const QString &tab)
{
    if (mExtensionMode)
        return;
    if (tab == QLatin1String(kTools)) {
        _popupToolsMenu();
        return;
    }
    if (tab == QLatin1String(kIntro)) {
        mMainPanel->setTabId(QString());
        mPageStack->setCurrentIndex(0);
    } else {
        CommWidget *widget = getCommWidget(tab);
        if (!widget)
            return;
        mMainPanel->setTabId(tab);
        mTabPages->setCurrentWidget(widget);
        // The viewer lists the folder itself: its explorer shows the preview pane.
        mExplorer->setPendingViewMode(tab == QLatin1String(kViewer) ? ExplorerWidget::PreviewMode
                                                                    : ExplorerWidget::ListMode);
        // The pending mode must be set before this call, since the page change leads to
        // onCurrentChanged, which commits it. Going from the viewer to the editor stays on page 1,
        // so no change follows and the mode is committed here.
        if (!mPageStack->setCurrentIndex(1))
            mExplorer->commitPendingViewMode();
    }
    _checkTabButton(tab);
    mCurrentTab = tab;
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), mCurrentTab);
}

void MainWindow::_checkTabButton(const QString &tab)
{
    if (QAbstractButton *button = tabButton(tab)) {
        if (!button->isChecked())
            button->setChecked(true);
    } else if (QAbstractButton *checked = mTabButtons->checkedButton()) {
        // The start screen has no button here: nothing stays checked.
        mTabButtons->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for this one call.
        checked->setChecked(false);
        mTabButtons->setExclusive(true);
    }
}

// By the time a click on the tools button arrives here, the exclusive group has already checked
// that button. Checking the current tab's button again moves the mark back.
void MainWindow::_popupToolsMenu()
{
    // The tools button only opens the menu: the current tab keeps its checked
    // button, and nothing is switched or stored.
    _checkTabButton(mCurrentTab);
    QAbstractButton *button = tabButton(QLatin1String(kTools));
    if (!button)
        return;
    CoFix::fixHover(button);
    // Built anew for each opening. exec() returns only when the menu has closed, so a local object
    // lives long enough.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("toolsPopup"));
    mToolMenuManager->createMenu(&menu);
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

// showTab comes first because it creates the tab that then receives the data. The start screen and
// the tools have no entry in mTabs, so data sent to them is dropped; in extension mode nothing
// happens at all.
void MainWindow::processTabRequest(const QString &tab, const QMimeData &mimeData, const QString &mode)
{
    showTab(tab);
    if (CommWidget *widget = mTabs.value(tab))
        widget->processMimeData(mimeData, mode);
}

bool MainWindow::isOpeningFile() const
{
    for (const CommWidget *tab : mTabs)
        if (tab->isOpeningFile())
            return true;
    return false;
}

// The stored target is "editor", "viewer.full" or anything else, which counts as the viewer's
// loupe. With "editor" but no editor factory the file goes to the viewer, and since the target is
// not "viewer.full" openFile gets true. With neither factory, showTab finds no widget and the file
// is not opened.
void MainWindow::processFileOpen(const QString &filePath, bool separate)
{
    if (mExtensionMode) {
        if (mExtensionEditor)
            mExtensionEditor->loadImage(filePath);
        return;
    }
    const QString target = CoConfig::stringValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.loupe"));
    // A file meant for the viewer opens in the editor while there is no viewer.
    const bool toViewer = target != QLatin1String("editor") && CommTabRegistry::hasFactory(QLatin1String(kViewer));
    if (!toViewer && CommTabRegistry::hasFactory(QStringLiteral("editor"))) {
        QMimeData data;
        MimeUtils::setMimeData(&data, filePath);
        showTab(QStringLiteral("editor"));
        if (CommWidget *editor = mTabs.value(QStringLiteral("editor")))
            editor->processMimeData(data, QStringLiteral("open"));
        return;
    }
    showTab(QStringLiteral("viewer"));
    if (CommWidget *viewer = mTabs.value(QStringLiteral("viewer")))
        viewer->openFile(filePath, target != QLatin1String("viewer.full"), separate);
}

void MainWindow::setExtensionOverwrite(bool overwrite)
{
    if (mExtensionEditor)
        mExtensionEditor->setExtensionOverwrite(overwrite);
}

void MainWindow::about()
{
    auto *dialog = new AboutDialog(this);
    // show() returns at once, so the dialog deletes itself when closed. The preferences run in
    // exec() instead and are released after it returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void MainWindow::preferences()
{
    auto *dialog = new PreferencesDialog(this);
    connect(dialog, &PreferencesDialog::pauseThumbnailRequested, this, &MainWindow::onPauseThumbnail);
    connect(dialog, &PreferencesDialog::resumeThumbnailRequested, this, &MainWindow::onResumeThumbnail);
    connect(dialog, &PreferencesDialog::restartRequested, this, &MainWindow::onRestart);
    dialog->exec();
    dialog->deleteLater();
}

void MainWindow::website()
{
    CoSys::openUrl(HelpUtil::webUrl(QString()));
}

void MainWindow::onShortcutTriggered()
{
    const QObject *shortcut = sender();
    // sender() is null when the slot is called directly and not through a shortcut's signal.
    if (!shortcut)
        return;
    if (isMinimized())
        showNormal();
    activateWindow();
    raise();
    showTab(shortcut->property("_tab").toString());
}

void MainWindow::onPauseThumbnail()
{
    if (mExplorer)
        mExplorer->pauseThumbnail();
    // qAsConst keeps the range-for from calling the non-const begin(), which could copy the shared
    // hash.
    for (CommWidget *tab : qAsConst(mTabs))
        tab->pauseThumbnail();
}

void MainWindow::onResumeThumbnail()
{
    if (mExplorer)
        mExplorer->resumeThumbnail();
    for (CommWidget *tab : qAsConst(mTabs))
        tab->resumeThumbnail();
}

void MainWindow::onTabButtonClicked(QAbstractButton *button)
{
    CoFix::fixHover(button);
    showTab(button->property("_tab").toString());
}

// Returns true only when everyone agreed, and saves settings only then. Asking and saving are two
// separate passes: if the third tab refuses, the first two have not written their configuration
// either.
bool MainWindow::confirmQuit()
{
    // Work is running: nothing is asked and nothing is saved.
    if (mWaiting && mWaiting->isVisible())
        return false;
    // What a tab saves when asked goes on with the quit once written, without the
    // saved-file notice.
    const ShowInFinderDialog::HeldBack quitting;
    if (mExtensionMode) {
        if (mExtensionEditor) {
            if (!mExtensionEditor->saveImageOnExtensionClose())
                return false;
            mExtensionEditor->saveConfig();
        }
    } else {
        // Both passes walk this copy, so they cover the same tabs even if a tab is created while a
        // question is open.
        const QList<CommWidget *> created = mTabs.values();
        for (CommWidget *tab : created) {
            if (!tab->confirmQuit(this))
                return false;
        }
        for (CommWidget *tab : created)
            tab->saveConfig();
        mExplorer->saveConfig();
        mMainPanel->saveConfig();
    }
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), saveGeometry());
    return true;
}

// With true the request is passed on at once and nothing is asked here. With false the window is
// to be rebuilt, so the tabs are asked first. If the window was built with "darkgray", "basic" was
// chosen and the user cancels, "darkgray" is stored again.
void MainWindow::onRestart(bool restartProcess)
{
    if (restartProcess) {
        Q_EMIT restart(true);
        return;
    }
    if (confirmQuit()) {
        Q_EMIT restart(false);
        return;
    }
    // The theme dialog stored its choice before asking for the rebuild; kept, it
    // would come up at the next start although the user cancelled.
    if (!mBuiltTheme.isEmpty() && CoResource::theme() != mBuiltTheme)
        CoResource::setTheme(mBuiltTheme);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Once confirmed, a further close event is accepted without a second round of questions, until
    // showEvent clears the flag.
    if (!mQuitConfirmed) {
        // A stroke or a drag still under the mouse button ends first, as its
        // release would end it, and is asked about with the rest.
        CoHeldButtons::releaseIn(this);
        // Work under the overlay (a brush stroke going into the photo) cannot be
        // asked about yet: the close is taken, and asks, once the work is in.
        if (mWaiting && mWaiting->isBusy()) {
            // The later close() enters this method again from the top. mQuitConfirmed is still
            // false then, so the questions are asked with the finished work included.
            mWaiting->runWhenIdle(this, [this] { close(); });
            event->ignore();
            return;
        }
        if (mWaiting)
            mWaiting->dropWhenIdle(this);
        if (!confirmQuit()) {
            event->ignore();
            return;
        }
        mQuitConfirmed = true;
    }
    event->accept();
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Only the step into the minimised state counts. A state change that arrives while the
        // window is already minimised has the flag in oldState and is not reported again.
        if (!(change->oldState() & Qt::WindowMinimized) && (windowState() & Qt::WindowMinimized)) {
            if (mExtensionMode) {
                if (mExtensionEditor)
                    mExtensionEditor->windowMinimized();
            } else {
                mIntroWidget->windowMinimized();
                for (CommWidget *tab : qAsConst(mTabs))
                    tab->windowMinimized();
            }
        }
    }
    return QMainWindow::event(event);
}

// Returning true ends the event here, so the button does not handle the drag itself; other events
// return false and reach it as usual.
bool MainWindow::eventFilter(QObject *object, QEvent *event)
{
    auto *button = qobject_cast<CoIconButton *>(object);
    if (!button)
        return QMainWindow::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        const QString tab = button->property("_tab").toString();
        // Nothing can be dropped on the start screen, the viewer or the tools.
        if (tab == QLatin1String(kIntro) || tab == QLatin1String(kViewer) || tab == QLatin1String(kTools)) {
            enter->ignore();
            return true;
        }
        // Copy is set explicitly so that the source of the drag does not take the drop for a move
        // and remove its files.
        enter->setDropAction(Qt::CopyAction);
        enter->accept();
        // Remembers which button is highlighted, so that the leave or the drop can clear that one.
        mDragOverTab = tab;
        setDropOver(tab, true);
        return true;
    }
    case QEvent::DragMove:
        event->accept();
        return true;
    case QEvent::DragLeave:
        event->accept();
        setDropOver(mDragOverTab, false);
        mDragOverTab.clear();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Qt sends no DragLeave after a drop, so the highlight has to be cleared here too.
        setDropOver(mDragOverTab, false);
        mDragOverTab.clear();
        const QString tab = button->property("_tab").toString();
        // Shown first so that the tab exists in mTabs; the empty mode tells this apart from
        // processFileOpen, which passes "open" to the editor.
        showTab(tab);
        if (CommWidget *widget = mTabs.value(tab))
            widget->processMimeData(*drop->mimeData(), QString());
        return true;
    }
    default:
        return false;
    }
}

void MainWindow::setDropOver(const QString &tab, bool on)
{
    QAbstractButton *button = tabButton(tab);
    // A property never set reads as false, so switching off a button that was never highlighted
    // ends here, and the style is polished again only on a real change.
    if (!button || button->property("_dropover").toBool() == on)
        return;
    button->setProperty("_dropover", on);
    // Style sheets select on the property: polish again so that it shows at once.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window closed earlier and shown again (a file handed over, a second
    // launch) asks its tabs and saves again when it is next closed.
    mQuitConfirmed = false;
    // A show event comes each time the window is shown again; the property limits the colour
    // profile call to the first one.
    if (!property("__colorSpaceSet").toBool()) {
        setProperty("__colorSpaceSet", true);
        CoSys::setWindowProfileToSRGB(this);
    }
    // Each flag is cleared before fitting, so the window is placed once, at its first show, and
    // later shows leave it where the user put it.
    if (mCenter) {
        mCenter = false;
        mFitRestored = false;
        _fitIntoScreen(true);
    } else if (mFitRestored) {
        mFitRestored = false;
        // A maximised or full-screen window is the screen's size already.
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            _fitIntoScreen(false);
    }
    // Started at each show, one second later. The checker is the timer's context object, so the
    // call does not depend on this window still existing.
    QTimer::singleShot(1000, UpdateChecker::instance(), &UpdateChecker::check);
}
