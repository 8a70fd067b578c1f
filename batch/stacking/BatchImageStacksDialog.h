#pragma once

#include <QDialog>
#include <QMap>
#include <QVariant>

class BatchFilenameListModel;
class BatchImageStacksPreviewFrame;
class CoIconButton;
class CoWaitingWidget;
class ImageStacksImageLoader;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeView;

// The stacking picker, one modeless dialog per mode ("focus" or "hdr") that stays
// on top: lists the shots, decodes them in the background, previews the selected
// one and on Merge hands the decoded shots to the result dialog.
class BatchImageStacksDialog : public QDialog
{
    Q_OBJECT

public:
    // Opens the mode's picker on the files, or brings its open picker forward
    // (the files are then ignored).
    static void createDialog(const QString &mode, QWidget *parent, const QList<QString> &files);
    // The open picker of a mode, if any.
    static BatchImageStacksDialog *openDialog(const QString &mode);
    // The viewer's way in: createDialog behind ViewerServices.
    static void registerService();

    BatchImageStacksDialog(const QString &mode, QWidget *parent);
    ~BatchImageStacksDialog() override;

    // Shows the picker, lists the files and starts loading them; returns 1 at once.
    int exec(const QList<QString> &files);

    QString mode() const { return mMode; }
    QTreeView *listView() const { return mListView; }
    BatchFilenameListModel *model() const { return mModel; }
    BatchImageStacksPreviewFrame *preview() const { return mPreview; }
    CoWaitingWidget *waitingWidget() const { return mWaiting; }
    QCheckBox *alignCheckBox() const { return mAlignCheck; }
    QPushButton *mergeButton() const { return mMergeButton; }
    int validImageCount() const;

    // What Merge hands the result dialog: the valid shots in list order and the
    // options ("usehdr", "usealign", "path" of the first valid shot).
    QList<QImage> mergeShots(QVariantMap *options) const;

public Q_SLOTS:
    void apply();
    void onClose();

private Q_SLOTS:
    void onSelectionChanged();
    void onButtonClicked();
    void onAccepted();
    void onImageLoaded(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateButtonState();
    void updateSelection(int first, int last);
    void updatePreview();
    QList<QString> checkDuplicated(const QList<QString> &files) const;
    void addFiles(const QList<QString> &files);
    bool allLoaded() const;
    int loadedListedRows() const;

    static QMap<QString, QVariant> mStacksDialogs;

    QString mMode;
    BatchFilenameListModel *mModel;
    QTreeView *mListView;
    QMap<QString, bool> mLoaded;
    ImageStacksImageLoader *mLoader = nullptr;
    CoWaitingWidget *mWaiting = nullptr;
    QCheckBox *mHdrCheck;
    QCheckBox *mAlignCheck;
    QPushButton *mAddButton;
    QPushButton *mRemoveButton;
    QPushButton *mRemoveAllButton;
    QPushButton *mMergeButton;
    CoIconButton *mHelpButton;
    BatchImageStacksPreviewFrame *mPreview;
    QLabel *mHintLabel;
};
