/*
 * Turns clicks and menu choices in the bar into calls on the tab: opened files go to loadFiles,
 * saving to saveImage, and a paste from the strip's menu to the control frame. Zooming is only
 * relayed through the bar's signals. The open button, the menu item and the strip's "open" entry
 * end in the same action, so there is one path to the file dialog. The constructor takes the tab's
 * view and control frame as they are at that moment, so the tab has to have set both before it
 * builds the bar.
 */
#include "CombineBottomFrame.h"

#include "BackgroundBrushButton.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CombineControlFrame.h"
#include "CombineWidget.h"
#include "GraphicsView.h"
#include "MimeUtils.h"
#include "OpenUtils.h"
#include "ShareMenuRegistry.h"
#include "TabMenuFrame.h"
#include "ZoomSlider.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>

CombineBottomFrame::CombineBottomFrame(CombineWidget *tab, QWidget *parent)
    : QFrame(parent)
    , mTab(tab)
{
    setObjectName(QStringLiteral("tabBottomArea"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    mBackgroundButton = new BackgroundPatternButton(this);
    mBackgroundButton->setObjectName(QStringLiteral("backgroundButton"));
    mBackgroundButton->setTargetWidget(tab->graphicsView());
    layout->addWidget(mBackgroundButton);

    mZoomSlider = new ZoomSlider(this);
    mZoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    connect(mZoomSlider, &ZoomSlider::valueChanged, this, &CombineBottomFrame::zoomChanged);
    connect(mZoomSlider, &ZoomSlider::sliderPressed, this, &CombineBottomFrame::zoomPressed);
    connect(mZoomSlider, &ZoomSlider::sliderReleased, this, &CombineBottomFrame::zoomReleased);
    layout->addWidget(mZoomSlider);
    layout->addStretch(1);

    mMenuFrame = new TabMenuFrame(this);
    mOpenButton = mMenuFrame->openButton();
    mSaveButton = mMenuFrame->saveButton();
    mMoreButton = mMenuFrame->moreButton();
    mMoreMenu = mMenuFrame->moreMenu();
    mOpenPhotosAction = mMenuFrame->openPhotosAction();
    layout->addWidget(mMenuFrame);
    // One slot serves the three buttons and tells them apart by sender().
    for (CoIconButton *button : {mOpenButton, mSaveButton, mMoreButton})
        connect(button, &CoIconButton::clicked, this, &CombineBottomFrame::onButtonClicked);
    connect(mOpenPhotosAction, &QAction::triggered, this, &CombineBottomFrame::onMoreActionTriggered);

    // The share items come with the sharing area; without it they are absent.
    mShareHelper = ShareMenuRegistry::create(tab->controlFrame(), this);
    if (mShareHelper) {
        mShareHelper->setToastReferenceWidget(tab->graphicsView());
        mShareHelper->setDialogParentWidget(tab);
        mShareHelper->addOpenFromClipboardMenu(mMoreMenu, tab);
        mMoreMenu->addSeparator();
        mShareHelper->addFullScreenPreviewMenu(mMoreMenu, tab);
        mShareHelper->addCopyMenu(mMoreMenu, tab);
        mShareHelper->addShareMenu(mMoreMenu, tab);
    }
}

// Open and the more button are left alone, so photos can still be brought in while there is no
// picture to take out.
void CombineBottomFrame::setSourceEnabled(bool enabled)
{
    mBackgroundButton->setEnabled(enabled);
    mZoomSlider->setEnabled(enabled);
    mSaveButton->setEnabled(enabled);
    if (mShareHelper)
        mShareHelper->setSourceEnabled(enabled);
}

void CombineBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    // The clipboard can change between two openings, so it is checked each time. exec() returns
    // once the menu has closed, and the paste state is then set back to enabled whatever the
    // clipboard holds.
    if (mShareHelper)
        mShareHelper->setTargetEnabled(MimeUtils::hasImageInClipboard(false));
    mMoreMenu->exec(globalPos);
    if (mShareHelper)
        mShareHelper->setTargetEnabled(true);
}

void CombineBottomFrame::processListContextMenu(QString menu)
{
    // A name other than "open" or "paste" does nothing.
    if (menu == QLatin1String("open")) {
        mOpenPhotosAction->trigger();
    } else if (menu == QLatin1String("paste")) {
        // The strip's paste works whether or not the sharing area is there.
        if (const QMimeData *data = QApplication::clipboard()->mimeData())
            mTab->controlFrame()->sharePasteImage(*data);
    }
}

void CombineBottomFrame::onButtonClicked()
{
    // sender() is set only while a signal is being delivered, so a plain call of this slot would
    // match no button.
    QObject *source = sender();
    if (source == mOpenButton) {
        mOpenPhotosAction->trigger();
    } else if (source == mSaveButton) {
        mTab->saveImage();
    } else if (source == mMoreButton) {
        CoFix::fixHover(mMoreButton);
        triggerMoreMenu(mMenuFrame->moreMenuPosition());
    }
}

void CombineBottomFrame::onMoreActionTriggered()
{
    if (sender() != mOpenPhotosAction)
        return;
    // The chosen files arrive through the callback, not when this call returns.
    OpenUtils::openImageFilesLater(this, [this](const QStringList &files) { mTab->loadFiles(files); });
}
