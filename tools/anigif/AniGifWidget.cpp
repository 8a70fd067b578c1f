#include "AniGifWidget.h"

#include "AniGifBottomFrame.h"
#include "AniGifControlFrame.h"
#include "AniGifFrame.h"
#include "AniGifListItemDelegate.h"
#include "AniGifListModel.h"
#include "CoIconButton.h"
#include "CommTabRegistry.h"
#include "HIconListModel.h"
#include "HIconListView.h"
#include "MimeUtils.h"
#include "ToolTabChanges.h"
#include "ToolTabParts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QVBoxLayout>

void AniGifWidget::registerTab()
{
    CommTabRegistry::registerTab(QStringLiteral("anigif"), [](QWidget *parent) { return new AniGifWidget(parent); });
}

AniGifWidget::AniGifWidget(QWidget *parent)
    : CommWidget(parent)
{
    mModel = new AniGifListModel(this);
    // Files are read off the window's thread; their rows come when they are read,
    // the window's busy overlay over the tab meanwhile.
    mModel->setReadInBackground(true);
    ToolTabParts::coverWhileReading(this, mModel);

    mStrip = new HIconListView;
    mStrip->setObjectName(QStringLiteral("frameStrip"));
    mStrip->setListItemDelegate(new AniGifListItemDelegate(mStrip));
    mStrip->setSpacing(8);
    mStrip->setSelectionMode(QAbstractItemView::ContiguousSelection);
    mStrip->setDragDropMode(QAbstractItemView::DragDrop);
    mStrip->setRemoveButtonEnabled(true);
    mStrip->setListModel(mModel);
    mStrip->setPressPicksOneOfAll(true);

    mPreview = new AniGifFrame(mModel, mStrip, this);
    connect(mModel, &HIconListModel::loadReported, this, &AniGifWidget::showToast);
    mPreview->setAcceptDrops(true);
    mPreview->installEventFilter(this);
    mWasPlaying = mPreview->isPlay();

    mBottomFrame = new AniGifBottomFrame(mPreview, this);
    mPreview->dropHint()->setOpenHint(mBottomFrame->openButton());
    connect(mPreview, &AniGifFrame::listContextMenuRequested, mBottomFrame,
            &AniGifBottomFrame::processListContextMenu);
    // The save dialog deactivated the window; once it is closed the window need
    // not become active again (no window manager gives it back), so the preview
    // goes on from here.
    connect(mPreview, &AniGifFrame::saveDialogClosed, this, [this] {
        if (isVisible())
            _resume();
    });

    // Sets the first GIF size (500 wide).
    mControlFrame = new AniGifControlFrame(mPreview, this);

    mChanges = new ToolTabChanges(this);
    mChanges->watch(mModel);
    connect(mPreview, &AniGifFrame::animationChanged, mChanges, &ToolTabChanges::note);
    // Removing every frame drops the GIF as a quit would.
    mStrip->setRemoveAllQuestion([this] {
        return !isModified()
               || ToolTabChanges::askToDrop(window(), tr("save/querysaveanigif"), [this] { return save(); });
    });

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(mStrip, 0);
    left->addWidget(mPreview, 1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(left, 1);
    row->addWidget(mControlFrame, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row, 1);
    layout->addWidget(mBottomFrame, 0);
}

// ---- frames ----

void AniGifWidget::showToast(const QString &text)
{
    ToolTabParts::showToast(mPreview, text);
}

void AniGifWidget::loadFiles(const QList<QString> &fileList)
{
    int first = -1;
    int last = -1;
    if (mModel->loadFiles(fileList, -1, &first, &last) > 0)
        mStrip->selectInsertedRows(first, last);
}

void AniGifWidget::processMimeData(const QMimeData &mimeData, const QString &)
{
    int first = -1;
    int last = -1;
    if (mModel->loadMimeData(mimeData, -1, &first, &last) > 0)
        mStrip->selectInsertedRows(first, last);
}

void AniGifWidget::explorerImageDoubleClicked(const QString &path)
{
    loadFiles({path});
}

// ---- saving ----

bool AniGifWidget::save()
{
    return mChanges->save([this] { return mPreview->save(); });
}

bool AniGifWidget::isModified() const
{
    return mModel->rowCount() > 0 && mChanges->isChanged();
}

bool AniGifWidget::confirmQuit(QWidget *widget)
{
    if (!isModified())
        return true;
    return ToolTabChanges::ask(this, QStringLiteral("anigif"), widget, tr("save/querysaveanigif"),
                               [this] { return save(); });
}

// ---- sharing ----

IMG::Image AniGifWidget::shareCurrentImage(QString &)
{
    return IMG::Image();
}

void AniGifWidget::sharePasteImage(const QMimeData &mimeData)
{
    processMimeData(mimeData, QString());
}

// ---- pausing ----

// Hiding the tab and deactivating the window both pause; the state the user left
// is noted only by the first of them, so that the second (the tab hidden while the
// window is inactive, or the other way round) cannot turn it into a pause.
void AniGifWidget::_suspend()
{
    if (!mSuspended) {
        mWasPlaying = mPreview->isPlay();
        mSuspended = true;
    }
    mPreview->pause();
}

void AniGifWidget::_resume()
{
    if (!mSuspended)
        return;
    mSuspended = false;
    if (mWasPlaying)
        mPreview->play();
}

void AniGifWidget::visibilityChanged(bool visible)
{
    if (!visible)
        _suspend();
    else if (isActiveWindow())
        _resume();
}

bool AniGifWidget::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        _suspend();
    else if (event->type() == QEvent::WindowActivate && isVisible())
        _resume();
    return CommWidget::event(event);
}

bool AniGifWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != mPreview)
        return CommWidget::eventFilter(watched, event);
    if (MimeUtils::handleCopyDrop(event, [this](const QMimeData &data) { processMimeData(data, QString()); }))
        return true;
    if (event->type() == QEvent::ContextMenu) {
        // The more menu is the preview's menu; the event goes no further, so that no
        // parent shows a menu of its own after it.
        mBottomFrame->triggerMoreMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return false;
}
