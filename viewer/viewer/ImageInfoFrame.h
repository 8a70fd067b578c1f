#pragma once

#include "IMGInfoHolder.h"

#include <QFont>
#include <QFrame>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

class CoIconButton;
class QTreeView;

// The rows of the metadata list: three sections (file, metadata, colour profile),
// each with label and value rows below it.
class ImageInfoFrame_Model : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit ImageInfoFrame_Model(QObject *parent = nullptr);
};

// Draws the metadata list's cells: values of the wrap column wrap at word
// boundaries (or anywhere in a long word) and grow their rows; a value that carries
// an image under Qt::UserRole shows its text with the image below it.
class ImageInfoFrame_Delegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ImageInfoFrame_Delegate(QObject *parent = nullptr);

    // The column whose cells wrap at the given width (-1: none).
    void setColumnWidth(int column, int width);
    int wrapColumn() const { return mWrapColumn; }
    int wrapWidth() const { return mWrapWidth; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int mWrapColumn = -1;
    int mWrapWidth = 0;
    QFont mFont;
};

// The full metadata list of one file (or the count and size of a selection), with
// buttons to step to the previous or next file, to edit the metadata and to copy it
// all to the clipboard.
class ImageInfoFrame : public QFrame
{
    Q_OBJECT

public:
    enum Section { FileSection = 0, MetadataSection = 1, ColorProfileSection = 2 };

    explicit ImageInfoFrame(QWidget *parent = nullptr);

    void setFile(const IMG::InfoHolder &info);
    void setFiles(int count, qint64 totalSize);
    void clear();

    void setNavigationEnabled(bool enabled);
    void setEditMetaEnabled(bool enabled);
    // The list's minimum height, at most 600.
    void adjustMinFrameHeight(int height);
    // Works out the wrap width of the value column for a list of the given width.
    void updateColumnSize(int width);

    // The size text of a selection: "0", or the short size with the byte count.
    static QString totalSizeText(qint64 totalSize);

    QTreeView *listView() const { return mView; }
    ImageInfoFrame_Model *model() const { return mModel; }
    ImageInfoFrame_Delegate *delegate() const { return mDelegate; }
    // The full path of the shown file; empty for none or a selection.
    QString shownPath() const { return mPath; }

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void navigate(int dir);
    void editMetaRequested(QString filePath);

private Q_SLOTS:
    void onButtonClicked();

private:
    void _addRow(int section, const QString &label, const QString &value, const QImage &image = QImage());
    void _addEmptyRow(int section);
    void _setSectionText(int section, const QString &text);
    bool _isEditable() const;

    ImageInfoFrame_Model *mModel = nullptr;
    ImageInfoFrame_Delegate *mDelegate = nullptr;
    QTreeView *mView = nullptr;
    CoIconButton *mBackButton = nullptr;
    CoIconButton *mForwardButton = nullptr;
    CoIconButton *mEditButton = nullptr;
    CoIconButton *mCopyButton = nullptr;
    IMG::InfoHolder mInfo;
    QString mPath;
};
