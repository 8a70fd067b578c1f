#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class BatchProcessor;
class BatchResizeListModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QTreeView;
class SaveLocationWidget;
class SaveNameWidget;
class SaveOptionWidget;

// The options of resizing many photos: one of six size rules, enlargement,
// resampling, and the output folder, naming and format, with a list of every photo
// and the size it will get. Accepting it prepares a BatchProcessor with a
// BatchResizeWorker, which the caller connects and starts. The choices are kept
// under the caller's settings key whenever the dialog closes.
class BatchResizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BatchResizeDialog(const QString &settingsKey, QWidget *parent = nullptr);
    ~BatchResizeDialog() override;

    // Lists the files and runs the dialog; 1 when accepted.
    int exec(const QStringList &files);
    // The prepared run after acceptance, otherwise null. It has no parent and
    // deletes itself when its dialog closes.
    BatchProcessor *processor() const { return mProcessor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onChanged();
    void onAccepted();
    void onFinished();
    void onLocationChanged();

private:
    using QDialog::exec;

    void _loadSettings();
    void _saveSettings() const;
    bool _updateParameters();
    void _sizeColumns();
    QRadioButton *_checkedRule() const;
    QSpinBox *_newSpinBox(int value);

    QString mSettingsKey;
    QStringList mFiles;
    QVariantMap mParameters;
    bool mRestoring = false;
    BatchProcessor *mProcessor = nullptr;

    QButtonGroup *mRuleGroup;
    QList<QRadioButton *> mRuleButtons;
    QSpinBox *mRatioSpin;
    QSpinBox *mSizeWidthSpin;
    QSpinBox *mSizeHeightSpin;
    QCheckBox *mNoEnlargementCheck;
    // Damaged sources are written too (else skipped); off at every opening.
    QCheckBox *mWriteDamagedCheck;
    QComboBox *mResampleCombo;
    QTreeView *mListView;
    BatchResizeListModel *mModel;
    SaveLocationWidget *mLocationWidget;
    SaveOptionWidget *mOptionWidget;
    SaveNameWidget *mNameWidget;
};
