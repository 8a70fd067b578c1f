#pragma once

#include "IMGImage.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStyledItemDelegate>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QModelIndex;
class QMovie;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class ShareHandler;
class ShareImageMapper;

// Uploads photos to one photo service: signs in through the service's uploader,
// lists or creates an album, takes a description and the keep-metadata choice,
// and uploads the photos one after another, each row with its progress, status
// and the link the service gave. Opened modally for a service name with files or
// with one picture held in memory.
class ShareDialog : public QDialog
{
    Q_OBJECT

public:
    enum Roles { EntryRole = Qt::UserRole + 1, LinkRole = Qt::UserRole + 2 };

    explicit ShareDialog(QWidget *parent = nullptr);
    // Tests: the dialog over these uploaders in place of the services' own; it
    // takes them as children.
    ShareDialog(QWidget *parent, const QList<ShareHandler *> &handlers);
    ~ShareDialog() override;

    using QDialog::exec;
    // 0 when no uploader has that name (exactly "Twitter", "Facebook", "Picasa"
    // or "Flickr").
    int exec(const QString &service, const QList<QString> &paths);
    int exec(const QString &service, const QString &name, const IMG::Image &image);

    // Forgets every sign-in, album choice and cookie of the sign-in pages.
    static void resetConfig();
    // Whether a link from a service's answer may be opened: a web address (https or
    // http) only, as the answer is outside data.
    static bool isOpenableLink(const QString &link);
    // Tests only: opens links in place of the desktop; null brings the desktop back.
    static void setUrlOpenerForTesting(std::function<void(const QUrl &)> opener);

    QStandardItemModel *model() const { return mModel; }
    ShareHandler *currentHandler() const { return mHandler; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onError(const QString &message);
    void onListAlbumFinished(bool success, const QMap<QString, QString> &albumList);
    void onCreateAlbumFinished(bool success, const QString &album, const QString &albumName);
    void onUploadPhotoFinished(bool success, const QString &album, const QString &url);
    void onUploadPhotoProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void onTreeViewClicked(const QModelIndex &index);
    void onTreeViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onCreateAblumButtonClicked();
    void onStartButtonClicked();

private:
    void _build();
    void _adopt(const QList<ShareHandler *> &handlers);
    int _exec(const QString &service, const QList<QString> &entries);
    void showProgress();
    void hideProgress();
    void updateTreeColumnSize(bool fitStatus);
    QString _albumKey() const;

    QWidget *mControlWidget = nullptr;
    QComboBox *mAlbumCombo = nullptr;
    QPushButton *mCreateAlbumButton = nullptr;
    QPlainTextEdit *mDescription = nullptr;
    QCheckBox *mExifCheckBox = nullptr;
    QTreeView *mTreeView = nullptr;
    QLabel *mBusyLabel = nullptr;
    QPushButton *mStartButton = nullptr;
    int mCurrentRow = 0;
    QStandardItemModel *mModel = nullptr;
    QMovie *mMovie = nullptr;
    QList<ShareHandler *> mHandlers;
    ShareHandler *mHandler = nullptr;
    ShareImageMapper *mImageMapper = nullptr;
    QString mUploadDescription;
    bool mUploadKeep = false;
};

// Draws the upload list: the progress as a bar, a link as underlined text.
class ShareDialog_ItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
