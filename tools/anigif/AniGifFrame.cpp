/*
 * Plays the frames of a list model inside a widget and keeps the settings of the whole animation.
 * Two timers drive it: the single-shot frame timer holds a frame, then either the next row is read
 * at once or the transition timer steps mProgress until that row is due, and paintEvent turns this
 * state into a picture through drawFrame. mPlaying says that playback is on, mRunning that there
 * are frames for it, and the timers are started only while both are true. mCurrentItem and
 * mNextItem are copies that itemAt takes from the model, so an edit shows only after the next
 * read.
 */
#include "AniGifFrame.h"

#include "AniGifListItemMenuWidget.h"
#include "AniGifListModel.h"
#include "AniGifSaveDialog.h"
#include "AniGifWidget.h"
#include "CoPopup.h"
#include "GraphicsView.h"
#include "HIconListContextMenuHelper.h"
#include "HIconListView.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

namespace {
const int kTransitionStepMs = 100;
} // namespace

// The strip must already have its model, since its selection model is connected here and a view
// has none before setModel. The model is not read yet: mPlaying starts out true and mRunning
// false, so the first rowCountChanged that reports rows starts playback.
AniGifFrame::AniGifFrame(AniGifListModel *model, HIconListView *view, AniGifWidget *widget)
    : QFrame(widget)
    , mTab(widget)
    , mModel(model)
    , mStrip(view)
{
    setObjectName(QStringLiteral("tabWorkArea"));
    connect(mModel, &AniGifListModel::orderChanged, this, &AniGifFrame::onFileOrderChanged);
    connect(mModel, &AniGifListModel::rowCountChanged, this, &AniGifFrame::onFileRowCountChanged);

    mStrip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mStrip->selectionModel(), &QItemSelectionModel::currentChanged, this, &AniGifFrame::setCurrentIndex);
    // currentChanged stays silent when the cell that is already current is clicked, so clicked is
    // needed as well to start that frame over. A click on another cell can run the slot twice,
    // with the same row.
    connect(mStrip, &QAbstractItemView::clicked, this, &AniGifFrame::setCurrentIndex);
    connect(mStrip, &HIconListView::cellMenuClicked, this, &AniGifFrame::onListCellMenuClicked);

    mContextMenu = new HIconListContextMenuHelper(mStrip, AniGifListModel::EditedImageRole,
                                                  AniGifListModel::CurrentImageRole, false);
    mShowInfoAction = new QAction(tr("viewer/showinfo"), mContextMenu);
    mShowInfoAction->setObjectName(QStringLiteral("showInfoAction"));
    mContextMenu->addCustomAction(mShowInfoAction, true);
    mContextMenu->addCustomSeparator(true);
    connect(mContextMenu, &HIconListContextMenuHelper::customActionTriggered, this,
            &AniGifFrame::onCustomActionTriggered);
    connect(mContextMenu, &HIconListContextMenuHelper::filterStarted, this, &AniGifFrame::onFilterStarted);
    connect(mContextMenu, &HIconListContextMenuHelper::filterProgressChanged, this,
            &AniGifFrame::onFilterProgressChanged);
    connect(mContextMenu, &HIconListContextMenuHelper::filterFinished, this, &AniGifFrame::onFilterFinished);
    connect(mContextMenu, &HIconListContextMenuHelper::menuRequested, this, &AniGifFrame::listContextMenuRequested);

    mDropHint = new DropHintLabel(this);

    mFrameTimer = new QTimer(this);
    mFrameTimer->setObjectName(QStringLiteral("frameTimer"));
    // Frames have their own times, so this timer fires once and is started again for each frame.
    // The transition timer repeats at a fixed step and has to be stopped explicitly.
    mFrameTimer->setSingleShot(true);
    connect(mFrameTimer, &QTimer::timeout, this, &AniGifFrame::onTimeout);
    mTransitionTimer = new QTimer(this);
    mTransitionTimer->setObjectName(QStringLiteral("transitionTimer"));
    mTransitionTimer->setInterval(kTransitionStepMs);
    connect(mTransitionTimer, &QTimer::timeout, this, &AniGifFrame::onAnimationTimeout);

    // drawFrame looks these keys up by name. The position is a column and a row from 0 to 2, so
    // (1, 1) is the centre, and fontScale is a percentage of a tenth of the shorter side. There is
    // no text key until setText adds one, and without text no caption is drawn.
    mTextInfo.insert(QStringLiteral("position"), QPoint(1, 1));
    mTextInfo.insert(QStringLiteral("font"), QFont(QStringLiteral("Impact")));
    mTextInfo.insert(QStringLiteral("fontScale"), 100);
    mTextInfo.insert(QStringLiteral("outline"), false);
}

// ---- frames ----

int AniGifFrame::itemAt(int row, AniGifListItem &item) const
{
    const int n = mModel->rowCount();
    // A row outside the list becomes 0, which is what makes playback loop: with 5 rows, asking for
    // row 5 after row 4 reads row 0. The row -1 of an invalid index ends up there too.
    const int read = row >= 0 && row < n ? row : 0;
    const QVariant value = mModel->index(read, 0).data(AniGifListModel::ItemRole);
    // A value that holds no AniGifListItem, as an invalid index gives, resets item to a default
    // one, so the picture read before does not linger.
    item = value.canConvert<AniGifListItem>() ? value.value<AniGifListItem>() : AniGifListItem();
    return read;
}

void AniGifFrame::_readCurrent()
{
    mCurrentRow = itemAt(mCurrentRow, mCurrentItem);
}

// Holds the current frame anew for its whole time.
void AniGifFrame::_restartFrame()
{
    // A transition under way is abandoned. Left running, it would soon move on to the following
    // row and cut short the frame that is to be held.
    mFrameTimer->stop();
    mTransitionTimer->stop();
    mProgress = 0.0;
    mFrameTimer->start(mCurrentItem.time);
}

// ---- playback ----

void AniGifFrame::play()
{
    // mPlaying is true from construction on, so play() has an effect only after pause().
    if (mPlaying)
        return;
    mPlaying = true;
    _readCurrent();
    if (mModel->rowCount() > 0) {
        mRunning = true;
        mFrameTimer->start(mCurrentItem.time);
    } else {
        // Playback is on but idle; onFileRowCountChanged starts the timer once frames arrive.
        mRunning = false;
    }
    update();
    emit playStatusChanged(true);
}

// Stops on the current row. A transition that is half way through falls back to its outgoing
// frame, because mProgress returns to 0 and mCurrentRow has not advanced yet.
void AniGifFrame::pause()
{
    if (!mPlaying)
        return;
    mFrameTimer->stop();
    mTransitionTimer->stop();
    mProgress = 0.0;
    mPlaying = false;
    mRunning = false;
    _readCurrent();
    update();
    emit rowChanged(mCurrentRow, mModel->rowCount());
    emit playStatusChanged(false);
}

void AniGifFrame::onTimeout()
{
    if (!mPlaying || !mRunning)
        return;
    if (mCurrentItem.effect == AniGifListItem::None) {
        onAnimationFinished();
        return;
    }
    // After the last row the next one is row 0. With a single frame it is the same row, which then
    // passes into itself.
    itemAt(mCurrentRow + 1, mNextItem);
    // The first step is painted at once. For a frame held 500 ms the steps fall at 500 ms (0.1),
    // 600 ms (0.2) and so on up to 1400 ms (about 1.0); the tick at 1500 ms ends the transition,
    // which thus takes one second.
    mProgress = 0.1;
    mTransitionTimer->start();
    update();
}

void AniGifFrame::onAnimationTimeout()
{
    mProgress += 0.1;
    // Adding up 0.1 ten times in double gives 0.9999999999999999, just below 1.0, so that step is
    // still painted and the tick after it ends the transition. Another increment or starting value
    // can change the number of steps.
    if (mProgress >= 1.0) {
        mTransitionTimer->stop();
        onAnimationFinished();
        return;
    }
    update();
}

void AniGifFrame::onAnimationFinished()
{
    mProgress = 0.0;
    if (!mPlaying || !mRunning)
        return;
    // The row is read afresh instead of being copied from mNextItem, so edits made during the
    // transition count. If rows were removed and the next one lies past the end, playback goes on
    // from row 0.
    mCurrentRow = itemAt(mCurrentRow + 1, mCurrentItem);
    update();
    mFrameTimer->start(mCurrentItem.time);
    emit rowChanged(mCurrentRow, mModel->rowCount());
}

// Jumps to a row. While frames are running, the chosen one gets its full time from now and a
// transition is dropped; in pause only the picture changes. An invalid index selects row 0.
void AniGifFrame::setCurrentIndex(const QModelIndex &index)
{
    mCurrentRow = itemAt(index.row(), mCurrentItem);
    update();
    if (mPlaying && mRunning)
        _restartFrame();
    emit rowChanged(mCurrentRow, mModel->rowCount());
}

void AniGifFrame::onFileRowCountChanged(int rowCount)
{
    mDropHint->setVisible(rowCount < 1);
    // Row 0 may hold another picture now, and a side given as -1 is derived from it.
    updateGifSize();
    if (mPlaying && !mRunning) {
        if (rowCount < 1)
            return;
        // Playback was on and waiting for frames, so the first ones start it without a call to
        // play().
        mRunning = true;
        _readCurrent();
        update();
        mFrameTimer->start(mCurrentItem.time);
        emit rowChanged(mCurrentRow, rowCount);
        return;
    }
    if (mPlaying && mRunning) {
        if (rowCount > 0) {
            // A running transition goes on towards the new next frame; the counter
            // catches up at the next advance.
            itemAt(mCurrentRow + 1, mNextItem);
            return;
        }
        // The last frame is gone. Only mRunning is cleared; mPlaying stays true so that new frames
        // resume playback. The read below then replaces the old picture with an empty item.
        mFrameTimer->stop();
        mTransitionTimer->stop();
        mProgress = 0.0;
        mRunning = false;
    }
    _readCurrent();
    update();
    emit rowChanged(mCurrentRow, rowCount);
}

void AniGifFrame::onFileOrderChanged()
{
    // A new order can bring another picture to row 0, from which a derived side is computed.
    // Playback carries on with the items it has already read.
    updateGifSize();
}

// ---- GIF size ----

int AniGifFrame::fitLength(int a, int b, int c)
{
    if (a <= 0)
        return c;
    const double x = double(c) * b / a;
    const int r = qRound(x);
    // When the derived side is not the longer one, a pixel more or less in it shifts the known
    // side by at least a pixel, which leaves hardly any choice, so plain rounding stands. A 400 by
    // 300 picture asked to be 200 wide gets a height of 150.
    if (b <= a)
        return r;
    // The candidates are the lengths that scale back to c, searched between what c - 1 and c + 1
    // would give. For a 1920 by 1080 picture at height 300 the exact width is 533.33, so r is 533.
    // The scan runs from 531 to 535, and only 533 and 534 give 300 again; they become low and
    // high.
    const int from = qMax(0, int((c - 1) * double(b) / a - 0.5));
    const int to = int((c + 1) * double(b) / a + 0.5);
    int low = r;
    int high = r;
    for (int i = from; i <= to; ++i) {
        if (qRound(double(i) * a / b) == c) {
            low = qMin(low, i);
            high = qMax(high, i);
        }
    }
    // The nearest multiple of step within low..high; the smaller one on a tie.
    auto nearest = [&](int step, int *found) {
        // found is written only when a multiple exists, so a failed try for 10 leaves best as it
        // was.
        bool any = false;
        for (int i = low; i <= high; ++i) {
            if (i % step != 0)
                continue;
            if (!any || qAbs(i - r) < qAbs(*found - r))
                *found = i;
            any = true;
        }
        return any;
    };
    int best = r;
    // Multiples of 10 come before even numbers, and r is the last resort. Between 533 and 534
    // there is no multiple of 10, so the result is 534. With a = 100, b = 1010 and c = 30, r is
    // 303, the range is 298 to 308 and the result is 300.
    if (nearest(10, &best) || nearest(2, &best))
        return best;
    return r;
}

void AniGifFrame::setGifSize(int width, int height)
{
    mRequestedWidth = width;
    mRequestedHeight = height;
    updateGifSize();
}

void AniGifFrame::updateGifSize()
{
    const int w = mRequestedWidth;
    const int h = mRequestedHeight;
    const QImage first = mModel->rowCount() > 0
                             ? mModel->index(0, 0).data(AniGifListModel::CurrentImageRole).value<QImage>()
                             : QImage();
    QSize size;
    // With one side derived, the picture is not enlarged: a 200 by 100 first frame stays that size
    // when a height of 300 is asked for. Without a picture the result is a square of the known
    // side.
    if (w < 0) {
        if (!first.isNull())
            size = first.height() < h ? first.size() : QSize(fitLength(first.height(), first.width(), h), h);
        else
            size = QSize(h, h);
    } else if (h < 0) {
        if (!first.isNull())
            size = first.width() < w ? first.size() : QSize(w, fitLength(first.width(), first.height(), w));
        else
            size = QSize(w, w);
    } else {
        size = QSize(w, h);
    }
    // The size is stored before the signals go out, so listeners can read it. animationChanged
    // reports real changes only, while gifSizeChanged follows every call.
    if (size != mGifSize) {
        mGifSize = size;
        update();
        emit animationChanged();
    }
    emit gifSizeChanged(mGifSize);
}

// ---- time and effect ----

QList<QModelIndex> AniGifFrame::_targetRows(bool all) const
{
    QList<QModelIndex> rows;
    if (all) {
        for (int row = 0; row < mModel->rowCount(); ++row)
            rows << mModel->index(row, 0);
    } else if (QItemSelectionModel *selection = mStrip->selectionModel()) {
        rows = selection->selectedRows();
    }
    return rows;
}

void AniGifFrame::setTime(int time, bool all)
{
    for (const QModelIndex &index : _targetRows(all))
        mModel->setData(index, QVariant(int(time)), AniGifListModel::TimeRole);
    mStrip->viewport()->update();
    // mCurrentItem still holds the old time, so it is read again before the frame is restarted.
    _readCurrent();
    update();
    if (mPlaying && mRunning)
        _restartFrame();
}

void AniGifFrame::setEffect(AniGifListItem::Effect effect, bool all)
{
    for (const QModelIndex &index : _targetRows(all))
        mModel->setData(index, int(effect), AniGifListModel::EffectRole);
    // Unlike setTime, this leaves playback alone: mCurrentItem keeps the effect it was read with
    // until its row is read again.
    mStrip->viewport()->update();
}

int AniGifFrame::defaultTime() const
{
    return mModel->defaultTime();
}

void AniGifFrame::setDefaultTime(int time)
{
    mModel->setDefaultTime(time);
}

AniGifListItem::Effect AniGifFrame::defaultEffect() const
{
    return mModel->defaultEffect();
}

void AniGifFrame::setDefaultEffect(AniGifListItem::Effect effect)
{
    mModel->setDefaultEffect(effect);
}

AniGifListItem::Effect AniGifFrame::effectFromAll() const
{
    const int n = mModel->rowCount();
    if (n < 1)
        return mModel->defaultEffect();
    const int first = mModel->index(0, 0).data(AniGifListModel::EffectRole).toInt();
    for (int row = 1; row < n; ++row) {
        if (mModel->index(row, 0).data(AniGifListModel::EffectRole).toInt() != first)
            return AniGifListItem::Effect(-1);
    }
    return AniGifListItem::Effect(first);
}

int AniGifFrame::selectedCount() const
{
    QItemSelectionModel *selection = mStrip->selectionModel();
    return selection ? selection->selectedRows().size() : 0;
}

// ---- caption ----

void AniGifFrame::_setTextInfo(const QString &key, const QVariant &value)
{
    // Setting an equal value causes neither a repaint nor a signal.
    if (mTextInfo.value(key) == value)
        return;
    mTextInfo.insert(key, value);
    update();
    emit animationChanged();
}

QString AniGifFrame::text() const
{
    return mTextInfo.value(QStringLiteral("text")).toString();
}

void AniGifFrame::setText(const QString &text)
{
    _setTextInfo(QStringLiteral("text"), text);
}

QPoint AniGifFrame::textPosition() const
{
    return mTextInfo.value(QStringLiteral("position")).toPoint();
}

void AniGifFrame::setTextPosition(const QPoint &position)
{
    _setTextInfo(QStringLiteral("position"), position);
}

QFont AniGifFrame::textFont() const
{
    return mTextInfo.value(QStringLiteral("font")).value<QFont>();
}

void AniGifFrame::setTextFont(const QFont &font)
{
    _setTextInfo(QStringLiteral("font"), font);
}

int AniGifFrame::textFontScale() const
{
    return mTextInfo.value(QStringLiteral("fontScale")).toInt();
}

void AniGifFrame::setTextFontScale(int scale)
{
    _setTextInfo(QStringLiteral("fontScale"), scale);
}

bool AniGifFrame::textOutline() const
{
    return mTextInfo.value(QStringLiteral("outline")).toBool();
}

void AniGifFrame::setTextOutline(bool outline)
{
    _setTextInfo(QStringLiteral("outline"), outline);
}

// ---- cell menu and strip menu ----

void AniGifFrame::onListCellMenuClicked(QModelIndex index, QPoint point)
{
    QItemSelectionModel *selection = mStrip->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    // The selection decides which frames the menu edits; index only places the popup. With nothing
    // selected there is nothing to edit.
    if (rows.isEmpty())
        return;
    // The time shown is that of the first selected row even if others differ, whereas mixed
    // effects are passed on as -1.
    const int time = rows.first().data(AniGifListModel::TimeRole).toInt();
    int effect = rows.first().data(AniGifListModel::EffectRole).toInt();
    for (const QModelIndex &row : rows) {
        if (row.data(AniGifListModel::EffectRole).toInt() != effect) {
            effect = -1;
            break;
        }
    }

    // The popup is built once and reused, so its signals are connected only once.
    if (!mCellPopup) {
        mCellPopup = new CoPopup(this, Qt::Popup);
        mCellPopup->setObjectName(QStringLiteral("cellPopup"));
        mCellMenu = new AniGifListItemMenuWidget(AniGifListItemMenuWidget::CellMode);
        mCellMenu->setObjectName(QStringLiteral("cellMenu"));
        mCellPopup->setContentWidget(mCellMenu);
        connect(mCellMenu, &AniGifListItemMenuWidget::timeChanged, this, &AniGifFrame::onTimeChanged);
        connect(mCellMenu, &AniGifListItemMenuWidget::effectChanged, this, &AniGifFrame::onEffectChanged);
        connect(mCellMenu, &AniGifListItemMenuWidget::deleteButtonClicked, this,
                &AniGifFrame::onDeleteButtonClicked);
    }
    mCellMenu->setTime(time);
    mCellMenu->setEffect(AniGifListItem::Effect(effect));

    // The width has to be final before the popup is centred below the cell. A cell 120 wide with
    // its left edge at 500 and a popup 200 wide give x = 500 + (120 - 200) / 2 = 460.
    mCellPopup->adjustSize();
    const int width = mCellPopup->width();
    if (index.isValid()) {
        const QRect r = mStrip->visualRect(index);
        const QPoint g = mStrip->mapToGlobal(QPoint(r.left(), r.bottom()));
        mCellPopup->move(g.x() + (r.width() - width) / 2, g.y());
    } else {
        mCellPopup->move(point.x() - width / 2, point.y());
    }
    mCellPopup->show();
}

void AniGifFrame::onCustomActionTriggered(QAction *action, QPoint pos)
{
    if (action != mShowInfoAction)
        return;
    // The menu reports the point in global coordinates; cells are found in the
    // viewport's.
    onListCellMenuClicked(mStrip->indexAt(mStrip->viewport()->mapFromGlobal(pos)), pos);
}

// Changes from the cell menu go to the rows selected when the signal arrives, not to those
// selected when the popup opened.
void AniGifFrame::onTimeChanged(int time)
{
    setTime(time, false);
}

void AniGifFrame::onEffectChanged(AniGifListItem::Effect effect)
{
    setEffect(effect, false);
}

void AniGifFrame::onDeleteButtonClicked()
{
    mStrip->removeSelectedFiles();
    if (mCellPopup)
        mCellPopup->hide();
}

void AniGifFrame::onFilterStarted()
{
    mTab->showWaiting(true, 500);
}

void AniGifFrame::onFilterFinished()
{
    mTab->hideWaiting();
}

void AniGifFrame::onFilterProgressChanged(int progress)
{
    mTab->setWaitingProgress(progress);
}

// ---- painting ----

QRectF AniGifFrame::displayRect() const
{
    const QRect cr = contentsRect();
    QSizeF display(mGifSize);
    // A GIF of 800 by 400 in a panel of 400 by 300 is shown at 400 by 200, placed 50 pixels down.
    // A smaller GIF keeps its size and is only centred.
    if (mGifSize.width() > cr.width() || mGifSize.height() > cr.height())
        display = QSizeF(mGifSize).scaled(QSizeF(cr.size()), Qt::KeepAspectRatio);
    const int x = int((cr.width() - display.width()) * 0.5 + cr.x());
    const int y = int((cr.height() - display.height()) * 0.5 + cr.y());
    return QRectF(QPointF(x, y), display);
}

void AniGifFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // A transition is painted even if the model has just run empty, as both of its items are held
    // here.
    const bool animating = mPlaying && mRunning && mTransitionTimer->isActive();
    if (!animating && mModel->rowCount() < 1)
        return;
    if (mGifSize.isEmpty())
        return;
    // The buffer is kept between paints and replaced when the GIF size changes. After a failed
    // allocation it is null, so its size still differs and the next paint tries again.
    if (mBuffer.size() != mGifSize) {
        mBuffer = QImage(mGifSize, QImage::Format_ARGB32_Premultiplied);
        if (mBuffer.isNull())
            return;
        mBuffer.fill(0);
    }
    {
        // Everything is drawn at GIF size first and scaled as a whole afterwards, so the caption
        // shrinks along with the picture. The enclosing scope ends this painter before mBuffer is
        // drawn.
        QPainter buffer(&mBuffer);
        buffer.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const QRect area(0, 0, mBuffer.width(), mBuffer.height());
        if (animating)
            AniGifListItem::drawFrame(&buffer, area, mCurrentItem.qImage(), mNextItem.qImage(),
                                      AniGifListItem::Effect(mCurrentItem.effect), float(mProgress), mTextInfo);
        else
            AniGifListItem::drawFrame(&buffer, area, mCurrentItem.qImage(), QImage(), AniGifListItem::None, 0.0f,
                                      mTextInfo);
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(displayRect(), mBuffer, QRectF(0, 0, mBuffer.width(), mBuffer.height()));
}

void AniGifFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const QSize size = event->size();
    // No layout manages the hint, so it has to be centred again at each resize.
    mDropHint->move((size.width() - mDropHint->width()) / 2, (size.height() - mDropHint->height()) / 2);
}

bool AniGifFrame::save()
{
    auto *dialog = new AniGifSaveDialog(window());
    const bool saved = dialog->exec(mModel, mGifSize, mTextInfo) == QDialog::Accepted;
    // The result is taken before this call, and the dialog itself goes once control is back in the
    // event loop. saveDialogClosed is sent after a cancel too.
    dialog->deleteLater();
    emit saveDialogClosed();
    return saved;
}
