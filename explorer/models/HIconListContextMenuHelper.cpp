#include "HIconListContextMenuHelper.h"

#include "HIconListModel.h"
#include "HIconListView.h"
#include "MimeUtils.h"
#include "StripCommandRunner.h"

#include <QAction>
#include <QMenu>

namespace {
const char *const kCommandProperty = "_cmd";
} // namespace

HIconListContextMenuHelper::HIconListContextMenuHelper(HIconListView *strip, int editedImageRole,
                                                       int sourceImageRole, bool imageFilesOnly)
    : QObject(strip)
    , mStrip(strip)
    , mEditedImageRole(editedImageRole)
    , mSourceImageRole(sourceImageRole)
    , mImageFilesOnly(imageFilesOnly)
    , mRunner(StripCommandRunner::create(this))
{
    connect(strip, &QWidget::customContextMenuRequested, this,
            &HIconListContextMenuHelper::onCustomContextMenuRequested);
    if (mRunner) {
        connect(mRunner, &StripCommandRunner::progressChanged, this, &HIconListContextMenuHelper::onProgressChanged);
        connect(mRunner, &StripCommandRunner::finished, this, &HIconListContextMenuHelper::onProcessFinished);
    }
}

HIconListContextMenuHelper::~HIconListContextMenuHelper() = default;

void HIconListContextMenuHelper::addCustomMenu(QMenu *menu, bool before)
{
    (before ? mBefore : mAfter).append(CustomEntry{menu, false});
}

void HIconListContextMenuHelper::addCustomAction(QAction *action, bool before)
{
    (before ? mBefore : mAfter).append(CustomEntry{action, false});
}

void HIconListContextMenuHelper::addCustomSeparator(bool before)
{
    (before ? mBefore : mAfter).append(CustomEntry{nullptr, true});
}

void HIconListContextMenuHelper::_addEntries(QMenu *menu, const QList<CustomEntry> &entries) const
{
    for (const CustomEntry &entry : entries) {
        if (entry.separator)
            menu->addSeparator();
        else if (auto *submenu = qobject_cast<QMenu *>(entry.object.data()))
            menu->addMenu(submenu);
        else if (auto *action = qobject_cast<QAction *>(entry.object.data()))
            menu->addAction(action);
    }
}

QAction *HIconListContextMenuHelper::_addCommand(QMenu *menu, const QString &text, const QString &command) const
{
    QAction *action = menu->addAction(text);
    action->setProperty(kCommandProperty, command);
    return action;
}

QList<int> HIconListContextMenuHelper::_selectedRows() const
{
    QList<int> rows;
    if (!mStrip->selectionModel())
        return rows;
    const QModelIndexList indexes = mStrip->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : indexes) {
        if (index.column() == 0 && !rows.contains(index.row()))
            rows << index.row();
    }
    return rows;
}

void HIconListContextMenuHelper::onCustomContextMenuRequested(QPoint point)
{
    if (mStrip->indexAt(point).isValid()) {
        showMenu(point);
        return;
    }
    // The empty part of the strip: the menu of the whole strip, with nothing
    // selected while it is open.
    const QPersistentModelIndex former = mStrip->currentIndex();
    if (QItemSelectionModel *selection = mStrip->selectionModel()) {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    if (!showMenu(point))
        mStrip->setCurrentIndex(former);
}

bool HIconListContextMenuHelper::showMenu(QPoint point)
{
    QAbstractItemModel *model = mStrip->model();
    const QList<int> rows = _selectedRows();
    const bool editable = mEditedImageRole >= 0;

    QMenu menu(mStrip);
    if (!rows.isEmpty()) {
        _addEntries(&menu, mBefore);
        _addCommand(&menu, tr("remove"), QStringLiteral("remove"));
        if (editable)
            _addCommand(&menu, tr("filecopy/duplicate"), QStringLiteral("duplicate"));
        _addCommand(&menu, tr("clipboard/copytoclipboard"), QStringLiteral("clipboard"))->setEnabled(rows.size() == 1);
        if (editable) {
            menu.addSeparator();
            bool edited = false;
            for (int row : rows) {
                if (!model->index(row, 0).data(mEditedImageRole).value<QImage>().isNull()) {
                    edited = true;
                    break;
                }
            }
            _addCommand(&menu, tr("filter/restore"), QStringLiteral("restore"))->setEnabled(edited);
            if (mRunner) {
                // The texts of StripCommandRunner::commands(), in the same order.
                static const char *const texts[] = {
                    QT_TR_NOOP("rotate/right"),     QT_TR_NOOP("rotate/left"),   QT_TR_NOOP("filter/grayscale"),
                    QT_TR_NOOP("filter/sepia"),     QT_TR_NOOP("filter/bandicoot"), QT_TR_NOOP("filter/bw"),
                    QT_TR_NOOP("filter/negative"),  QT_TR_NOOP("filter/brighten"), QT_TR_NOOP("filter/darken"),
                    QT_TR_NOOP("filter/deepen")};
                static_assert(sizeof(texts) / sizeof(texts[0]) == 10, "one text per command");
                const QStringList &commands = StripCommandRunner::commands();
                for (int i = 0; i < commands.size() && i < 10; ++i)
                    _addCommand(&menu, tr(texts[i]), commands.at(i));
            }
        }
        _addEntries(&menu, mAfter);
    } else {
        _addCommand(&menu, tr("removeall"), QStringLiteral("removeall"))
            ->setEnabled(model && model->rowCount() > 0);
        _addCommand(&menu, tr("editor/openphotos") + QStringLiteral("..."), QStringLiteral("open"));
        _addCommand(&menu, tr("editor/openfromclipboard"), QStringLiteral("paste"))
            ->setEnabled(MimeUtils::hasImageInClipboard(mImageFilesOnly));
    }

    const QPoint global = mStrip->viewport()->mapToGlobal(point);
    QAction *chosen = menu.exec(global + QPoint(4, 0));
    if (!chosen)
        return false;
    const QString command = chosen->property(kCommandProperty).toString();

    if (rows.isEmpty()) {
        if (command == QLatin1String("removeall")) {
            if (mStrip->mayRemoveAll())
                mStrip->removeAllFiles();
        } else if (!command.isEmpty()) {
            emit menuRequested(command);
        }
        return true;
    }

    if (command == QLatin1String("remove")) {
        mStrip->removeSelectedFiles();
    } else if (command == QLatin1String("duplicate")) {
        if (HIconListModel *listModel = mStrip->listModel()) {
            QList<QModelIndex> indexes;
            for (int row : rows)
                indexes << listModel->index(row, 0);
            int first = -1;
            int last = -1;
            if (listModel->duplicateItems(indexes, &first, &last) > 0) {
                QItemSelectionModel *selection = mStrip->selectionModel();
                selection->clearSelection();
                selection->select(QItemSelection(listModel->index(first, 0), listModel->index(last, 0)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
                selection->setCurrentIndex(listModel->index(first, 0), QItemSelectionModel::NoUpdate);
                mStrip->scrollTo(listModel->index(first, 0));
            }
        }
    } else if (command == QLatin1String("clipboard")) {
        const QModelIndex index = model->index(rows.first(), 0);
        const QVariant drag = index.data(HIconListModel::StripDragRole);
        if (drag.userType() == QMetaType::QString)
            MimeUtils::copyFileToClipboard(mStrip->window(), drag.toString());
        else if (drag.userType() == QMetaType::QImage)
            MimeUtils::copyImageToClipboard(mStrip->window(), drag.value<QImage>(),
                                            index.data(HIconListModel::StripNameRole).toString(), QString());
    } else if (command == QLatin1String("restore")) {
        emit filterStarted();
        for (int row : rows)
            model->setData(model->index(row, 0), QImage(), mEditedImageRole);
        emit filterFinished();
    } else if (!command.isEmpty()) {
        _runCommand(command, rows);
    } else {
        emit customActionTriggered(chosen, global);
    }
    return true;
}

// ------------------------------------------------------------ image commands

void HIconListContextMenuHelper::_runCommand(const QString &command, const QList<int> &rows)
{
    QAbstractItemModel *model = mStrip->model();
    ++mRun;
    mCommand = command;
    mPending.clear();
    for (int row : rows)
        mPending << QPersistentModelIndex(model->index(row, 0));
    mTotal = mPending.size();
    mDone = 0;
    if (!mRunning) {
        mRunning = true;
        emit filterStarted();
    }
    // An item still in work finishes first; its result starts the new run.
    if (!mHasInFlight)
        processFilter(command);
}

void HIconListContextMenuHelper::processFilter(const QString &command)
{
    while (mRunner && !mPending.isEmpty()) {
        const QPersistentModelIndex index = mPending.takeFirst();
        const QImage image =
            index.isValid() ? index.data(mSourceImageRole).value<QImage>() : QImage();
        if (image.isNull()) {
            // Removed meanwhile, or nothing to start from: skipped.
            ++mDone;
            continue;
        }
        if (!mRunner->start(command, image))
            break;
        mInFlight = index;
        mHasInFlight = true;
        mInFlightRun = mRun;
        return;
    }
    mPending.clear();
    if (mRunning) {
        mRunning = false;
        emit filterFinished();
    }
}

void HIconListContextMenuHelper::onProgressChanged(int value)
{
    if (!mHasInFlight || mInFlightRun != mRun || mTotal <= 0)
        return;
    emit filterProgressChanged((qBound(0, value, 100) + 100 * mDone) / mTotal);
}

void HIconListContextMenuHelper::onProcessFinished(const QImage &image)
{
    if (!mHasInFlight)
        return;
    mHasInFlight = false;
    // A failed command leaves the item as it was; an item removed meanwhile is
    // not there to take it.
    if (mInFlight.isValid() && mInFlight.model() == mStrip->model() && !image.isNull())
        mStrip->model()->setData(mInFlight, image, mEditedImageRole);
    mInFlight = QPersistentModelIndex();
    if (mInFlightRun == mRun)
        ++mDone;
    processFilter(mCommand);
}
