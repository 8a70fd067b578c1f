#pragma once

#include "MetaDataLoadDialog.h"

#include <QList>
#include <QString>
#include <QVariant>

class MetaTimeEditItemModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTreeView;

// Reads the capture time of each file on its own thread: the first of "date
// taken", "date digitized" and "date modified" the file holds, else its
// modification time, each as the wall-clock reading it is (a Qt::UTC value).
class MetadataLoadWorker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    void load(QList<QString> pathList);

Q_SIGNALS:
    void progressChanged(int progress);
    // One QPair<QString, QDateTime> per file: the path as given and its time.
    void loadFinished(QVariantList list);
};

// Changes the capture time of one file, or of many at once: all moved by the
// amount the first one moves, or all set to one time, optionally a fixed step
// apart. It writes nothing: resultList() gives every file with its new time.
class MetaTimeEditDialog : public MetaDataLoadDialog
{
    Q_OBJECT

public:
    explicit MetaTimeEditDialog(QWidget *parent = nullptr);

    // Loads the files' times and runs the dialog: 1 accepted, 0 cancelled.
    int exec(const QList<QString> &files);
    // Every file in list order with its corrected time (a Qt::UTC value whose date
    // and time are the time to write).
    void resultList(QList<QString> &paths, QList<QVariant> &times) const;

    void updateShiftLabel();
    void resizeColumns();

    MetaTimeEditItemModel *model() const { return mModel; }
    QDialogButtonBox *buttonBox() const { return mButtons; }

Q_SIGNALS:
    void loadRequested(QList<QString> fileList);

protected:
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onLoadFinished(QVariantList list);
    void onValueChanged();

private:
    QDateTimeEdit *_newEditor(const char *name, bool enabled);

    QFrame *mSinglePanel = nullptr;
    QDateTimeEdit *mSingleOriginal = nullptr;
    QDateTimeEdit *mSingleCorrected = nullptr;
    QFrame *mMultiPanel = nullptr;
    QRadioButton *mShiftChoice = nullptr;
    QFrame *mShiftPanel = nullptr;
    QLabel *mComment = nullptr;
    QLabel *mShiftLabel = nullptr;
    QDateTimeEdit *mShiftOriginal = nullptr;
    QDateTimeEdit *mShiftCorrected = nullptr;
    QRadioButton *mSetChoice = nullptr;
    QFrame *mSetPanel = nullptr;
    QDateTimeEdit *mSetEditor = nullptr;
    QCheckBox *mIntervalSwitch = nullptr;
    QWidget *mIntervalRow = nullptr;
    QSpinBox *mIntervalCount = nullptr;
    QComboBox *mIntervalUnit = nullptr;
    QTreeView *mFileList = nullptr;
    QButtonGroup *mChoices = nullptr;
    QDialogButtonBox *mButtons = nullptr;
    MetaTimeEditItemModel *mModel = nullptr;
};
