#pragma once

#include <QDialog>
#include <QVariant>

class CoColorButton;
class CoIconButton;
class CoWaitingWidget;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QRadioButton;

// One maintenance job on a thread of its own: the size of the thumbnail cache, its
// purge, or the reset of every setting and store. One worker serves one job.
class PreferencesDialogWorker : public QObject
{
    Q_OBJECT

public:
    // Between dropping the media rows and deleting their images, so that readers
    // that still hold a row finish with its file first.
    static constexpr int kSettleMs = 1000;

Q_SIGNALS:
    void finished(QVariant result);

public Q_SLOTS:
    void processCacheSize();
    void processPurgeCache();
    void processResetAll();
};

// The application-wide settings: theme, language and date format, the start tab,
// the tab that opens files handed over by other programs, GPU acceleration with its
// device list (the GPU link), the matte colour of formats without transparency, the thumbnail cache
// and the factory reset. Every change is stored at once. A new theme or language,
// and the reset, close the dialog and ask the window to rebuild (false) or the
// program to end (true).
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget *parent = nullptr);
    ~PreferencesDialog() override;

    // Bytes of the thumbnail cache, -1 while unknown.
    qint64 cacheSize() const { return mCacheSize; }
    CoWaitingWidget *waitingWidget() const { return mWaiting; }
    void updateCacheSizeButton();

Q_SIGNALS:
    void pauseThumbnailRequested();
    void resumeThumbnailRequested();
    void restartRequested(bool restartProcess);

public Q_SLOTS:
    // Refused while a job runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onButtonGroupClicked();
    // Checking runs the device choice and the pixel check on the OpenCL path and
    // stores acceleration on only when the check passed; unchecking turns it off.
    void onCheckBoxClicked(bool checked);
    // Developer testing mode: writes the check's two crops into a chosen folder.
    void onSaveTestImages();
    void onColorChanged(QColor color);
    void onCacheSizeFinished(QVariant result);
    void onPurgeCacheFinished();
    void onResetFinished();

private:
    enum class Job { CacheSize, Purge, Reset };

    CoIconButton *_newButton(const char *name, const QString &text);
    CoIconButton *_newLink(const char *name, const QString &text);
    void _addSeparator(QGridLayout *grid, int row);
    void _addNote(QGridLayout *grid, int row, const QString &text);
    void _runRebuildingDialog(QDialog *dialog);
    void _startJob(Job job);
    // OpenCL off, the CPU fallback on, the box unchecked without a signal.
    void _revertGpuCheckBox();

    CoWaitingWidget *mWaiting = nullptr;
    CoIconButton *mThemeButton = nullptr;
    CoIconButton *mLanguageButton = nullptr;
    QRadioButton *mLastTabRadio = nullptr;
    QRadioButton *mStartScreenRadio = nullptr;
    QButtonGroup *mStartupGroup = nullptr;
    QRadioButton *mLoupeRadio = nullptr;
    QRadioButton *mFullScreenRadio = nullptr;
    QRadioButton *mEditorRadio = nullptr;
    QButtonGroup *mOpenWithGroup = nullptr;
    CoIconButton *mGpuInfoLink = nullptr;
    QCheckBox *mGpuCheckBox = nullptr;
    CoIconButton *mSaveTestImagesButton = nullptr;
    CoColorButton *mColorButton = nullptr;
    CoIconButton *mPurgeButton = nullptr;
    CoIconButton *mCacheSizeLink = nullptr;
    CoIconButton *mResetButton = nullptr;
    CoIconButton *mAboutLink = nullptr;
    CoIconButton *mCloseButton = nullptr;
    qint64 mCacheSize = -1;
};
