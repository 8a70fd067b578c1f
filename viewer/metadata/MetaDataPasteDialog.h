#pragma once

#include "MetaDataLoadDialog.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class CoElidedLabel;
class CoIconButton;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QTimer;
class QTreeView;

namespace IMG {
class Exif;
}

namespace metapaste {
class _Model;
class _Delegate;
} // namespace metapaste

// Pastes metadata copied from one photo onto others: each offered field with a
// check box, and file by file the file's own value beside the copied one. It writes
// nothing: parameters() holds the checked fields with the copied raw values for the
// batch run.
class MetaDataPasteDialog : public MetaDataLoadDialog
{
    Q_OBJECT

public:
    explicit MetaDataPasteDialog(QWidget *parent = nullptr);
    ~MetaDataPasteDialog() override;

    // Reads the clipboard's metadata and the files' fields, then runs the dialog:
    // 1 accepted, 0 cancelled. files holds at least one path.
    int exec(const QList<QString> &files);
    // Tag id to the clipboard's value (IMG::Exif::value) for every checked field,
    // an invalid value where the clipboard lacks the field.
    QVariantMap parameters() const;

    // The ids offered, in the order shown.
    static const QList<QString> &fieldIds();

    QTreeView *treeView() const { return mTree; }
    QDialogButtonBox *buttonBox() const { return mButtons; }
    QCheckBox *checkBox(const QString &id) const { return mCheckBoxes.value(id); }
    QTimer *rowHeightTimer() const { return mRowHeightTimer; }

Q_SIGNALS:
    void loadRequested(QList<QString> fileList, QList<QString> exifIdList);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onLoadFinished(QVariantList list);
    void onButtonClicked();
    void onCheckBoxClicked();
    void onSectionResize(int logicalIndex, int oldSize, int newSize);
    void onTimeout();

private:
    void showItem();
    void updateItemSize();

    std::unique_ptr<IMG::Exif> mClipboard;
    QList<QString> mIds;
    QMap<QString, QCheckBox *> mCheckBoxes;
    QVariantList mFiles;
    int mIndex = 0;
    CoIconButton *mPrevious = nullptr;
    CoIconButton *mNext = nullptr;
    CoElidedLabel *mName = nullptr;
    QLabel *mCounter = nullptr;
    QTreeView *mTree = nullptr;
    metapaste::_Model *mModel = nullptr;
    metapaste::_Delegate *mDelegate = nullptr;
    CoIconButton *mCheckAll = nullptr;
    CoIconButton *mCheckNone = nullptr;
    QDialogButtonBox *mButtons = nullptr;
    QTimer *mRowHeightTimer = nullptr;
};
