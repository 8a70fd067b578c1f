#pragma once

#include "IMGExif.h"
#include "MetaDataEditBaseFrame.h"

class QLabel;
class QModelIndex;
class QStandardItemModel;
class QTimer;

// The GPS position: not typed but pasted from the clipboard, picked from the
// positions found in the files, cleared, or looked at on the map. The paste button
// is enabled only while the clipboard holds a readable position; otherwise a line
// under it says why.
class MetaDataEditGpsFrame : public MetaDataEditBaseFrame
{
    Q_OBJECT

public:
    // Longer texts (and larger clipboard data) are not positions: the clipboard is
    // looked at twice a second, and a large text must not stall the window.
    static constexpr int kMaxTextLength = 256;
    static constexpr int kMaxClipboardBytes = 1024;

    explicit MetaDataEditGpsFrame(const QString &title, QWidget *parent = nullptr);

    int type() const override { return 4; }
    void setDisplayMode(bool single) override;
    bool isChanged() const override;
    QVariant value() const override;

    void updateButtonText();
    void updatePasteButton();
    // A position written as degrees, minutes and seconds with hemisphere letters, or
    // as two decimal numbers "latitude, longitude"; invalid for anything else, with
    // what is wrong in *problem when given (empty for a position).
    static IMG::ExifGpsTag parseGpsText(const QString &text, QString *problem = nullptr);
    static IMG::ExifGpsTag parseGpsFromClipboard(QString *problem = nullptr);

    IMG::ExifGpsTag currentPosition() const { return mCurrent; }
    IMG::ExifGpsTag rememberedPosition() const { return mRemembered; }
    CoIconButton *locationButton() const { return mLocationButton; }
    CoIconButton *twinButton() const { return mTwin; }
    CoIconButton *clearButton() const { return mClearButton; }
    CoIconButton *pasteButton() const { return mPasteButton; }
    CoIconButton *helpButton() const { return mHelpButton; }
    // Why the clipboard cannot be pasted; shown in edit mode while it says something.
    QLabel *pasteReasonLabel() const { return mPasteReason; }
    QTimer *clipboardTimer() const { return mTimer; }
    QStandardItemModel *listModel() const { return mModel; }

public Q_SLOTS:
    void modeChanged(int mode) override;
    void showMoreMenu() override;

protected:
    void loadData(const QVariantMap &map) override;

private Q_SLOTS:
    void onClipboardTimeout();
    void onButtonClicked();
    void onListViewClicked(const QModelIndex &index);

private:
    IMG::ExifGpsTag mLoaded;
    IMG::ExifGpsTag mCurrent;
    IMG::ExifGpsTag mRemembered;
    bool mMultipleValues = false;
    CoIconButton *mLocationButton = nullptr;
    CoIconButton *mTwin = nullptr;
    CoIconButton *mClearButton = nullptr;
    CoIconButton *mPasteButton = nullptr;
    CoIconButton *mHelpButton = nullptr;
    QLabel *mPasteReason = nullptr;
    QStandardItemModel *mModel = nullptr;
    QTimer *mTimer = nullptr;
};
