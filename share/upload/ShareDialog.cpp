/*
 * Uploads a list of pictures to one photo service, one after another, and shows their progress in
 * a table. exec() picks the handler by service name, fills the table and asks for the albums; the
 * answer enables the controls. The start button sends row 0, and each successful answer sends the
 * next row, with mCurrentRow as the link between a handler's signals and the table. All handlers
 * stay connected for the dialog's life, so their result and progress slots first compare sender()
 * with mHandler. The item delegate draws the progress and link columns from the model's data.
 */
#include "ShareDialog.h"

#include "CoConfig.h"
#include "CoResource.h"
#include "CoSys.h"
#include "CoToast.h"
#include "CoWebView.h"
#include "ShareCreateAlbumDialog.h"
#include "ShareFacebook.h"
#include "ShareFlickr.h"
#include "ShareHandler.h"
#include "ShareImageMapper.h"
#include "SharePicasa.h"
#include "ShareSecretStore.h"
#include "ShareTwitter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Empty unless setUrlOpenerForTesting has filled it; onTreeViewClicked then calls it in place of
// CoSys::openUrl.
std::function<void(const QUrl &)> &urlOpener()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

// resetConfig goes through these names, not through mHandlers, so a service missing here keeps its
// entry in ShareSecretStore after a reset.
const QStringList &shareServiceNames()
{
    static const QStringList names{"Twitter", "Facebook", "Picasa", "Flickr"};
    return names;
}

} // namespace

ShareDialog::ShareDialog(QWidget *parent) : QDialog(parent)
{
    _build();
    _adopt({new ShareTwitter(this), new ShareFacebook(this), new SharePicasa(this), new ShareFlickr(this)});
}

ShareDialog::ShareDialog(QWidget *parent, const QList<ShareHandler *> &handlers) : QDialog(parent)
{
    _build();
    // The dialog becomes the parent and deletes the handlers with itself, so they must be on the
    // heap and the caller must not delete them afterwards.
    for (ShareHandler *handler : handlers)
        handler->setParent(this);
    _adopt(handlers);
}

ShareDialog::~ShareDialog()
{
    // This runs before QObject deletes the child handlers, so a handler's destructor must not use
    // the mapper it was given in _exec.
    delete mImageMapper;
}

void ShareDialog::_build()
{
    setObjectName(QStringLiteral("ShareDialog"));
    resize(511, 445);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("share/title"));

    mControlWidget = new QWidget(this);
    mControlWidget->setObjectName(QStringLiteral("controlWidget"));
    auto *grid = new QGridLayout(mControlWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    mAlbumCombo = new QComboBox(mControlWidget);
    mAlbumCombo->setObjectName(QStringLiteral("albumComboBox"));
    mCreateAlbumButton = new QPushButton(tr("share/createalbum"), mControlWidget);
    mCreateAlbumButton->setObjectName(QStringLiteral("createAlbumButton"));
    // Push buttons in a QDialog are auto-default, so Enter could press one; here and on the start
    // button this is turned off.
    mCreateAlbumButton->setAutoDefault(false);
    auto *descriptionLabel = new QLabel(tr("share/description"), mControlWidget);
    descriptionLabel->setObjectName(QStringLiteral("label_2"));
    mDescription = new QPlainTextEdit(mControlWidget);
    mDescription->setObjectName(QStringLiteral("plainTextEdit"));
    mDescription->setFixedHeight(80);
    mExifCheckBox = new QCheckBox(tr("saveoption/keepmetadata"), mControlWidget);
    mExifCheckBox->setObjectName(QStringLiteral("exifCheckBox"));
    grid->addWidget(mAlbumCombo, 0, 0);
    grid->addWidget(mCreateAlbumButton, 0, 1);
    grid->addWidget(descriptionLabel, 1, 0, 1, 2);
    grid->addWidget(mDescription, 2, 0, 1, 2);
    grid->addWidget(mExifCheckBox, 3, 0, 1, 2);

    mTreeView = new QTreeView(this);
    mTreeView->setObjectName(QStringLiteral("treeView"));
    mTreeView->setMinimumWidth(240);
    mTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTreeView->setAlternatingRowColors(true);
    mTreeView->setIndentation(0);
    mTreeView->setRootIsDecorated(false);
    mTreeView->setUniformRowHeights(true);
    mTreeView->setMouseTracking(true);
    // The spare width goes to column 0 instead, through updateTreeColumnSize; a stretched last
    // section would take it first.
    mTreeView->header()->setStretchLastSection(false);
    mTreeView->setItemDelegate(new ShareDialog_ItemDelegate(mTreeView));

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget_2"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    mBusyLabel = new QLabel(bottom);
    mBusyLabel->setObjectName(QStringLiteral("label"));
    mBusyLabel->setFixedSize(32, 32);
    mMovie = new QMovie(CoResource::themePath(QStringLiteral("common_progress_loading.gif")), QByteArray(), this);
    mMovie->setScaledSize(QSize(32, 32));
    mBusyLabel->setMovie(mMovie);
    mStartButton = new QPushButton(tr("share/upload"), bottom);
    mStartButton->setObjectName(QStringLiteral("startButton"));
    mStartButton->setDefault(false);
    mStartButton->setAutoDefault(false);
    row->addWidget(mBusyLabel);
    row->addStretch(1);
    row->addWidget(mStartButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mControlWidget);
    layout->addWidget(mTreeView, 1);
    layout->addWidget(bottom);

    // A row holds the file name (with the full entry under EntryRole), the percentage as a number
    // under EditRole, and the status text (with the photo's address under LinkRole). The slots and
    // the delegate rely on this column order.
    mModel = new QStandardItemModel(0, 3, this);
    mModel->setHorizontalHeaderLabels({tr("file/filename"), tr("share/progress"), tr("status/status")});
    mTreeView->setModel(mModel);
    mTreeView->installEventFilter(this);
    connect(mTreeView, &QTreeView::clicked, this, &ShareDialog::onTreeViewClicked);
    // Must come after setModel: the view has no selection model before it, and a later setModel
    // would put in a new one without this connection.
    connect(mTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ShareDialog::onTreeViewCurrentChanged);
    connect(mCreateAlbumButton, &QPushButton::clicked, this, &ShareDialog::onCreateAblumButtonClicked);
    connect(mStartButton, &QPushButton::clicked, this, &ShareDialog::onStartButtonClicked);
    mImageMapper = new ShareImageMapper;
    hideProgress();
}

void ShareDialog::_adopt(const QList<ShareHandler *> &handlers)
{
    mHandlers = handlers;
    for (ShareHandler *handler : handlers) {
        // The same category that resetConfig deletes; the two texts must stay equal.
        handler->setConfigCategory(QStringLiteral("ShareKey"));
        connect(handler, &ShareHandler::error, this, &ShareDialog::onError);
        connect(handler, &ShareHandler::listAlbumFinished, this, &ShareDialog::onListAlbumFinished);
        connect(handler, &ShareHandler::createAlbumFinished, this, &ShareDialog::onCreateAlbumFinished);
        connect(handler, &ShareHandler::uploadPhotoFinished, this, &ShareDialog::onUploadPhotoFinished);
        connect(handler, &ShareHandler::uploadPhotoProgress, this, &ShareDialog::onUploadPhotoProgress);
    }
}

int ShareDialog::exec(const QString &service, const QList<QString> &paths)
{
    // Drops the image of an earlier exec, so that a path equal to its name is not taken for that
    // image.
    mImageMapper->clear();
    return _exec(service, paths);
}

int ShareDialog::exec(const QString &service, const QString &name, const IMG::Image &image)
{
    mImageMapper->clear();
    // The name serves both as the mapper's key and as the row's entry, which is how an image in
    // memory travels the same way as a file.
    mImageMapper->add(name, image);
    return _exec(service, {name});
}

int ShareDialog::_exec(const QString &service, const QList<QString> &entries)
{
    mHandler = nullptr;
    for (ShareHandler *handler : qAsConst(mHandlers)) {
        if (handler->name() == service) {
            mHandler = handler;
            break;
        }
    }
    // An unknown service name returns 0, the value of QDialog::Rejected, without the dialog being
    // shown.
    if (!mHandler)
        return 0;
    mHandler->setImageMapper(mImageMapper);
    mModel->removeRows(0, mModel->rowCount());
    for (const QString &entry : entries) {
        // An entry known to the mapper is shown as it is, a path by its last part: "/a/b.jpg"
        // shows "b.jpg". uploadPhoto gets the full entry from EntryRole.
        auto *name = new QStandardItem(mImageMapper->contains(entry) ? entry : QFileInfo(entry).fileName());
        name->setData(entry, EntryRole);
        auto *progress = new QStandardItem;
        progress->setData(0, Qt::EditRole);
        auto *status = new QStandardItem(QString());
        mModel->appendRow({name, progress, status});
    }
    mCurrentRow = 0;
    if (mModel->rowCount() > 0)
        mTreeView->setCurrentIndex(mModel->index(0, 0));
    mDescription->clear();
    // The controls stay off until onListAlbumFinished, so no upload can be started from them
    // before the service has answered.
    mControlWidget->setEnabled(false);
    mStartButton->setEnabled(false);
    const bool albums = mHandler->isAlbumSupported();
    mAlbumCombo->setVisible(albums);
    mCreateAlbumButton->setVisible(albums);
    showProgress();
    mHandler->reset();
    // Asked of services without albums too, as it is the answer that enables the start button.
    mHandler->listAlbum();
    return QDialog::exec();
}

QString ShareDialog::_albumKey() const
{
    // One remembered album for each service, for example "ShareAlbum/Flickr". The prefix is the
    // category that resetConfig deletes.
    return QStringLiteral("ShareAlbum/") + mHandler->name();
}

void ShareDialog::onListAlbumFinished(bool success, const QMap<QString, QString> &albumList)
{
    if (sender() != mHandler)
        return;
    const QString stored = CoConfig::stringValue(_albumKey(), QString());
    mAlbumCombo->clear();
    // Item 0 is a prompt with an empty id, not an album; onStartButtonClicked treats index 0 as no
    // choice made.
    mAlbumCombo->addItem(tr("share/albumtooltip"), QString());
    int remembered = 0;
    for (auto it = albumList.cbegin(); it != albumList.cend(); ++it) {
        mAlbumCombo->addItem(it.value(), it.key());
        // The map goes from id to title. The item just added is the last, so its index is count()
        // - 1: with ids a and b and "b" stored, the count is 3 and b has index 2. An id that is no
        // longer listed leaves the prompt selected.
        if (success && !stored.isEmpty() && it.key() == stored)
            remembered = mAlbumCombo->count() - 1;
    }
    mAlbumCombo->setCurrentIndex(remembered);
    mControlWidget->setEnabled(success);
    mStartButton->setEnabled(success);
    hideProgress();
    // Without an answer there is nothing to choose or send, so the dialog closes as cancelled.
    if (!success)
        reject();
}

void ShareDialog::onCreateAblumButtonClicked()
{
    ShareCreateAlbumDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString name, description;
    dialog.result(name, description);
    if (name.isEmpty())
        return;
    // Blocks a second request while this one runs; onCreateAlbumFinished turns the controls on
    // again, after a failure as well.
    mControlWidget->setEnabled(false);
    mStartButton->setEnabled(false);
    showProgress();
    mHandler->createAlbum(name, description);
}

void ShareDialog::onCreateAlbumFinished(bool success, const QString &album, const QString &albumName)
{
    if (sender() != mHandler)
        return;
    hideProgress();
    mControlWidget->setEnabled(true);
    mStartButton->setEnabled(true);
    if (!success)
        return;
    // The service may report an album that is already in the list; it is then selected by its id
    // instead of being added twice.
    const int found = mAlbumCombo->findData(album);
    if (found >= 0) {
        mAlbumCombo->setCurrentIndex(found);
        return;
    }
    mAlbumCombo->addItem(albumName, album);
    mAlbumCombo->setCurrentIndex(mAlbumCombo->count() - 1);
}

void ShareDialog::onStartButtonClicked()
{
    if (!mHandler || mModel->rowCount() == 0)
        return;
    QString album;
    if (mHandler->isAlbumSupported()) {
        // Index -1 (an empty combo box) and 0 (the prompt) both mean that no album is chosen.
        if (mAlbumCombo->currentIndex() <= 0) {
            CoToast::showMessage(CoToast::centerOfWidget(this), tr("share/albumtooltip"), true, 0);
            return;
        }
        album = mAlbumCombo->currentData().toString();
        // Stored before the upload starts, so the choice is remembered even when the upload fails.
        CoConfig::setValue(_albumKey(), album);
    }
    mControlWidget->setEnabled(false);
    mStartButton->setEnabled(false);
    showProgress();
    mCurrentRow = 0;
    // Kept for the whole run: onUploadPhotoFinished sends the later rows with these same values,
    // without reading the widgets again.
    mUploadDescription = mDescription->toPlainText();
    mUploadKeep = mExifCheckBox->isChecked();
    mHandler->uploadPhoto(album, mModel->item(0, 0)->data(EntryRole).toString(), mUploadDescription, mUploadKeep);
}

void ShareDialog::onUploadPhotoProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    // A total of zero or less gives no ratio and would divide by zero; the row test keeps item()
    // from returning null.
    if (sender() != mHandler || bytesTotal <= 0 || mCurrentRow >= mModel->rowCount())
        return;
    // The bar stops at 90 until the service has answered.
    const int percent = int(float(bytesSent) * 0.9f * 100.0f / float(bytesTotal));
    // With 500 of 1000 bytes sent the value is 45; with all sent it is 90, and
    // onUploadPhotoFinished sets 100. The bound also holds the bar when more bytes are reported
    // than the total.
    mModel->item(mCurrentRow, 1)->setData(qBound(0, percent, 90), Qt::EditRole);
}

void ShareDialog::onUploadPhotoFinished(bool success, const QString &album, const QString &url)
{
    if (sender() != mHandler || mCurrentRow >= mModel->rowCount())
        return;
    mModel->item(mCurrentRow, 1)->setData(100, Qt::EditRole);
    QStandardItem *status = mModel->item(mCurrentRow, 2);
    status->setText(success ? tr("share/complete") : tr("status/failed"));
    // An empty link after a failure makes the delegate draw plain text and the click do nothing.
    status->setData(success ? url : QString(), LinkRole);
    updateTreeColumnSize(true);
    // A failure ends the run: if row 1 of three fails, row 2 is not sent and its status stays
    // empty. The album is the one the signal reports, not the combo box's current one.
    if (success && mCurrentRow + 1 < mModel->rowCount()) {
        ++mCurrentRow;
        mTreeView->setCurrentIndex(mModel->index(mCurrentRow, 0));
        mHandler->uploadPhoto(album, mModel->item(mCurrentRow, 0)->data(EntryRole).toString(), mUploadDescription,
                              mUploadKeep);
        return;
    }
    // Reached after the last row or a failure. The controls stay off, so another upload needs a
    // new exec().
    hideProgress();
}

void ShareDialog::onError(const QString &message)
{
    // A handler can signal an error without a text; no box is shown for it.
    if (message.isEmpty())
        return;
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), message, QMessageBox::Close, this);
    box.setDefaultButton(QMessageBox::Close);
    box.exec();
}

void ShareDialog::onTreeViewClicked(const QModelIndex &index)
{
    if (index.column() != 2)
        return;
    const QString link = index.data(LinkRole).toString();
    if (!isOpenableLink(link))
        return;
    // Parsed in the same mode as in isOpenableLink, so the address opened is the one that was
    // checked.
    const QUrl url(link, QUrl::TolerantMode);
    if (urlOpener())
        urlOpener()(url);
    else
        CoSys::openUrl(url);
}

bool ShareDialog::isOpenableLink(const QString &link)
{
    if (link.isEmpty())
        return false;
    const QUrl url(link, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void ShareDialog::onTreeViewCurrentChanged(const QModelIndex &, const QModelIndex &) {}

void ShareDialog::showProgress()
{
    mBusyLabel->show();
    mMovie->start();
}

void ShareDialog::hideProgress()
{
    mBusyLabel->hide();
    mMovie->stop();
}

// Gives column 0 what the other columns leave: a header 500 wide with 100 and 80 in the others
// gives 320. fitStatus first fits column 2 to its contents, so its new width is part of that sum.
void ShareDialog::updateTreeColumnSize(bool fitStatus)
{
    if (fitStatus)
        mTreeView->resizeColumnToContents(2);
    QHeaderView *header = mTreeView->header();
    int others = 0;
    for (int column = 1; column < header->count(); ++column)
        others += header->sectionSize(column);
    // When the others are wider than the header the difference is negative, and 0 is used.
    header->resizeSection(0, qMax(0, header->width() - others));
}

bool ShareDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mTreeView) {
        if (event->type() == QEvent::Show) {
            // The header has its real width once the view is shown, so the first division of the
            // columns is made here.
            updateTreeColumnSize(false);
        } else if (event->type() == QEvent::Resize) {
            auto *resize = static_cast<QResizeEvent *>(event);
            if (resize->oldSize().isValid()) {
                QHeaderView *header = mTreeView->header();
                const int delta = resize->size().width() - resize->oldSize().width();
                // Column 0 takes the whole change and the others keep their widths, also those set
                // by hand: from 300 to 340 it grows by 40. Without a valid old size there is no
                // difference to apply.
                header->resizeSection(0, qMax(0, header->sectionSize(0) + delta));
            }
        }
    }
    // The event is passed on, not consumed, so the view still handles its own Show and Resize.
    return QDialog::eventFilter(watched, event);
}

void ShareDialog::resetConfig()
{
    // The secrets are kept outside CoConfig, so deleting the ShareKey category below does not
    // reach them.
    for (const QString &name : shareServiceNames())
        ShareSecretStore::remove(QStringLiteral("ShareKey/") + name);
    CoConfig::deleteCategory(QStringLiteral("ShareKey"));
    CoConfig::deleteCategory(QStringLiteral("ShareAlbum"));
    CoWebView::clearCookies();
}

void ShareDialog::setUrlOpenerForTesting(std::function<void(const QUrl &)> opener)
{
    // Shared by all dialogs and kept after they close; an empty function brings back
    // CoSys::openUrl.
    urlOpener() = std::move(opener);
}

void ShareDialog_ItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The percentage is drawn as the style's progress bar. Returning before the base class keeps
    // the number itself from being painted over it.
    if (index.column() == 1) {
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = index.data(Qt::EditRole).toInt();
        bar.textVisible = false;
        bar.state = option.state;
        bar.palette = option.palette;
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
        style->drawControl(QStyle::CE_ProgressBarLabel, &bar, painter, option.widget);
        return;
    }
    // A status with a link is drawn in two steps: the style paints the cell without its text, then
    // the text goes on top, underlined and centred. Other statuses fall through to the base class.
    if (index.column() == 2 && !index.data(ShareDialog::LinkRole).toString().isEmpty()) {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // A selected cell would get the highlight colour behind the link's fixed blue, so the
        // selection is left out of this cell.
        item.state &= ~QStyle::State_Selected;
        if (item.state & QStyle::State_MouseOver)
            item.backgroundBrush = QColor(221, 221, 221);
        const QString text = item.text;
        item.text.clear();
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);
        // The view paints its other cells with the same painter, so the font and pen must be put
        // back.
        painter->save();
        QFont font = painter->font();
        font.setUnderline(true);
        painter->setFont(font);
        painter->setPen(QColor(56, 117, 215));
        painter->drawText(option.rect, Qt::AlignCenter, text);
        painter->restore();
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QSize ShareDialog_ItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Makes up for the margin of 2 pixels that paint() leaves on each side of the bar: 2 + 2 in
    // width and in height.
    if (index.column() == 1)
        size += QSize(4, 4);
    return size;
}
