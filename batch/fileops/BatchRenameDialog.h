#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QStringList>

class BatchProcessor;
class BatchRenameListModel;
class QLabel;
class QPushButton;
class QTreeView;
class SaveNameWidget;

// Renames many files by one naming rule: the files with their old and new names
// side by side, the naming panel, and buttons to add, remove and rename.
//
// Modal use (exec with files, from the viewer): "convert" only prepares a progress
// dialog with a rename worker (a child of this dialog's parent, so that it outlives
// this dialog) and accepts; the caller takes processor() and starts it. Modeless use (show, from the tools menu): "convert" runs the progress dialog
// as a child, and once that closes the files it renamed leave the list (those whose
// rename was undone stay).
//
// The naming is kept under the settings key given at construction and saved
// whenever the dialog finishes, also on Cancel.
class BatchRenameDialog : public QDialog
{
    Q_OBJECT
    // Conflicting new names are drawn in this colour (from the theme's style sheet).
    Q_PROPERTY(QColor warningColor READ warningColor WRITE setWarningColor)

public:
    BatchRenameDialog(const QString &settingsKey, QWidget *parent = nullptr);
    ~BatchRenameDialog() override;

    using QDialog::exec;
    // Adds the files at the end, makes the first row current and runs the dialog
    // modally; 1 when accepted.
    int exec(const QStringList &files);
    // The progress dialog prepared by the last "convert"; null before.
    BatchProcessor *processor() const;

    QString settingsKey() const { return mSettingsKey; }
    BatchRenameListModel *model() const { return mModel; }
    QColor warningColor() const;
    void setWarningColor(const QColor &color);
    void saveConfig();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onSelectionChanged();
    void onConfigChanged();
    void onButtonClicked();
    void onAccepted();
    void onFinished();
    void onBatchStarted();
    void onBatchFinished();
    void onBatchDestroyed();
    void onBatchSuccess(const QString &srcFilePath, const QString &dstFilePath);
    void onBatchError(const QString &srcFilePath, const QString &dstFilePath);
    void onBatchRestored(const QString &srcFilePath, const QString &dstFilePath);

private:
    void restoreConfig();
    void updateButtonState();
    void updateSelection(int first, int last);
    // False (after telling the user) while a row's new name collides or is no name.
    bool _checkConflicts();

    QString mSettingsKey;
    QTreeView *mListView = nullptr;
    BatchRenameListModel *mModel = nullptr;
    SaveNameWidget *mNameWidget = nullptr;
    QPushButton *mAddButton = nullptr;
    QPushButton *mRemoveButton = nullptr;
    QPushButton *mRemoveAllButton = nullptr;
    QPushButton *mConvertButton = nullptr;
    QLabel *mHintLabel = nullptr;
    QPointer<BatchProcessor> mProcessor;
    bool mModal = false;
};
