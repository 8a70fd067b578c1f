#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class BatchFilenameListModel;
class BatchProcessor;
class QAbstractButton;
class QButtonGroup;
class QTreeView;
class SaveLocationWidget;
class SaveNameWidget;
class SaveOptionWidget;

// Converts many files into one format (JPEG, BMP, GIF, PNG or TIFF): the files, the
// format, and the output folder, naming and options. Accepting it prepares a
// BatchProcessor with a BatchFormatWorker, which the caller connects and starts.
// The format and the three panels are kept under the caller's settings key whenever
// the dialog closes, also on Cancel.
class BatchFormatDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BatchFormatDialog(const QString &key, QWidget *parent = nullptr);
    ~BatchFormatDialog() override;

    using QDialog::exec;
    // Lists the files and runs the dialog; 1 when accepted.
    int exec(const QList<QString> &files);
    // The prepared run after acceptance, otherwise null. It has no parent and
    // deletes itself when its dialog closes.
    BatchProcessor *processor() const { return mProcessor; }

private Q_SLOTS:
    void onRadioButtonClicked(QAbstractButton *button);
    void onAccepted();
    void onFinished();

private:
    void restoreConfig();
    void saveConfig();
    QString checkedFormat() const;

    QString mKey;
    QTreeView *mListView;
    BatchFilenameListModel *mModel;
    QButtonGroup *mFormatGroup;
    SaveLocationWidget *mLocationWidget;
    SaveOptionWidget *mOptionWidget;
    SaveNameWidget *mNameWidget;
    BatchProcessor *mProcessor = nullptr;
};
