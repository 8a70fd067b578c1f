/*
 * Builds the bar below the print canvas and turns its buttons, menu entries and the strip's
 * commands into calls on the tab. The open button, the menu entry and the strip's open command all
 * end in mOpenPhotosAction, whose handler passes the chosen files to loadFiles, while printing
 * goes straight to the control frame. Zoom changes are only passed on as signals. The sharing
 * helper is optional, so each use tests it for null.
 */
#include "PrintBottomFrame.h"

#include "BackgroundBrushButton.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "GraphicsView.h"
#include "MimeUtils.h"
#include "OpenUtils.h"
#include "PrintControlFrame.h"
#include "PrintWidget.h"
#include "ShareMenuRegistry.h"
#include "TabMenuFrame.h"
#include "ZoomSlider.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>

PrintBottomFrame::PrintBottomFrame(PrintWidget *tab, QWidget *parent)
    : QFrame(parent)
    , mTab(tab)
{
    setObjectName(QStringLiteral("tabBottomArea"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    mBackgroundButton = new BackgroundPatternButton(this);
    mBackgroundButton->setObjectName(QStringLiteral("backgroundButton"));
    // The view is fetched from the tab during construction, so the tab must have created it before
    // building this bar.
    mBackgroundButton->setTargetWidget(tab->graphicsView());
    layout->addWidget(mBackgroundButton);

    mZoomSlider = new ZoomSlider(this);
    mZoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    connect(mZoomSlider, &ZoomSlider::valueChanged, this, &PrintBottomFrame::zoomChanged);
    connect(mZoomSlider, &ZoomSlider::sliderPressed, this, &PrintBottomFrame::zoomPressed);
    connect(mZoomSlider, &ZoomSlider::sliderReleased, this, &PrintBottomFrame::zoomReleased);
    layout->addWidget(mZoomSlider);
    layout->addStretch(1);

    mMenuFrame = new TabMenuFrame(this, {QStringLiteral("nav_print"), "print/title", "printButton"});
    mOpenButton = mMenuFrame->openButton();
    mPrintButton = mMenuFrame->saveButton();
    mPrintButton->setProperty("_emphasis", true);
    mMoreButton = mMenuFrame->moreButton();
    mMoreMenu = mMenuFrame->moreMenu();
    mOpenPhotosAction = mMenuFrame->openPhotosAction();
    layout->addWidget(mMenuFrame);
    for (CoIconButton *button : {mOpenButton, mPrintButton, mMoreButton})
        connect(button, &CoIconButton::clicked, this, &PrintBottomFrame::onButtonClicked);
    connect(mOpenPhotosAction, &QAction::triggered, this, &PrintBottomFrame::onMoreActionTriggered);

    // The tab shares nothing; the sharing area's clipboard entry adds photos.
    mShareHelper = ShareMenuRegistry::create(tab, this);
    if (mShareHelper) {
        mShareHelper->setToastReferenceWidget(tab->graphicsView());
        mShareHelper->setDialogParentWidget(this);
        mShareHelper->addOpenFromClipboardMenu(mMoreMenu, tab);
    }
}

void PrintBottomFrame::setSourceEnabled(bool enabled)
{
    mPrintButton->setEnabled(enabled);
}

void PrintBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    // The clipboard is checked at each opening, as its content may have changed since the last
    // one. exec returns when the menu has closed, and the target is then enabled again so that
    // this one check does not outlast the menu.
    if (mShareHelper)
        mShareHelper->setTargetEnabled(MimeUtils::hasImageInClipboard(false));
    mMoreMenu->exec(globalPos);
    if (mShareHelper)
        mShareHelper->setTargetEnabled(true);
}

// Words other than open and paste are ignored. Without the helper, the clipboard data goes to the
// tab directly, provided there is any.
void PrintBottomFrame::processListContextMenu(QString menu)
{
    if (menu == QLatin1String("open")) {
        mOpenPhotosAction->trigger();
    } else if (menu == QLatin1String("paste")) {
        if (mShareHelper) {
            mShareHelper->triggerPaste();
        } else if (const QMimeData *data = QApplication::clipboard()->mimeData()) {
            mTab->sharePasteImage(*data);
        }
    }
}

void PrintBottomFrame::onButtonClicked()
{
    // One slot serves three buttons and tells them apart by sender(), so it works only when called
    // through a signal; a direct call matches no button and does nothing.
    QObject *source = sender();
    if (source == mOpenButton) {
        mOpenPhotosAction->trigger();
    } else if (source == mPrintButton) {
        mTab->controlFrame()->print();
    } else if (source == mMoreButton) {
        CoFix::fixHover(mMoreButton);
        triggerMoreMenu(mMenuFrame->moreMenuPosition());
    }
}

void PrintBottomFrame::onMoreActionTriggered()
{
    if (sender() != mOpenPhotosAction)
        return;
    OpenUtils::openImageFilesLater(this, [this](const QStringList &files) { mTab->loadFiles(files); });
}
