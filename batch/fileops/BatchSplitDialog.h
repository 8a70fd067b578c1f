#pragma once

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariantMap>

class BatchFilenameListModel;
class BatchProcessor;
class BatchSplitPreviewFrame;
class QButtonGroup;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeView;
namespace IMG
{
class Image;
class Loader;
} // namespace IMG

// Cuts images into tiles: the list of images (added, dropped, removed), the cut by
// cell size or by rows and columns, and the first selected image previewed with the
// cut drawn over it. Split asks where the tiles go (BatchSplitSaveDialog) and then
// prepares a BatchProcessor with a BatchSplitWorker over a list that holds each
// image once per tile; the caller connects and starts it. Nothing is kept in the
// settings: the cut starts at 2 x 2 on every opening.
//
// The preview is decoded off the GUI thread; the size, the spin-box ranges and the
// labels come from the file's header at once.
class BatchSplitDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BatchSplitDialog(const QString &key, QWidget *parent = nullptr);
    ~BatchSplitDialog() override;

    using QDialog::exec;
    // Lists the files, selects the first and runs the dialog; 1 when accepted.
    int exec(const QList<QString> &files);
    // The prepared run after acceptance, otherwise null. It has no parent and
    // deletes itself when its dialog closes.
    BatchProcessor *processor() const { return mProcessor; }

    // Each file as often as the current cut gives it tiles; a file whose size
    // cannot be read once, so that the run reports it.
    QList<QString> processList(const QList<QString> &files) const;
    // The cut as the worker reads it: "mode", "width", "height", "rows", "columns".
    QVariantMap cutParameters() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onSelectionChanged();
    void onButtonClicked();
    void onAccepted();
    void onTabButtonClicked(int id);
    void onValueChanged();
    void onImageLoaded(const QString &path, const IMG::Image &image);

private:
    void updateButtonState();
    void updateSelection(int first, int last);
    void updatePreview();
    void updateGrid();
    // The shown image's size: the labels and the ranges of the spin boxes.
    void _setImageSize(const QSize &size);
    QSpinBox *_newSpinBox(const char *name, int maximum, int value);

    QString mKey;
    QTreeView *mListView;
    BatchFilenameListModel *mModel;
    QPushButton *mAddButton;
    QPushButton *mRemoveButton;
    QPushButton *mRemoveAllButton;
    QPushButton *mSplitButton;
    BatchSplitPreviewFrame *mPreview;
    QButtonGroup *mTabGroup;
    QStackedWidget *mPages;
    QSpinBox *mWidthSpin;
    QSpinBox *mHeightSpin;
    QSpinBox *mColumnsSpin;
    QSpinBox *mRowsSpin;
    QLabel *mCellValueLabel;
    QLabel *mTileValueLabel;
    QLabel *mSizeLabel;
    QLabel *mHintLabel;
    QSize mImageSize = QSize(-1, -1);
    // The file whose preview is being decoded or shown.
    QString mPreviewPath;
    IMG::Loader *mLoader;
    BatchProcessor *mProcessor = nullptr;
};
