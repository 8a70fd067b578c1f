#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QTimer;

// The countdown of a timed capture: OK starts ten seconds, the dialog is accepted as
// "0" appears; Cancel, Escape or closing rejects it at any time.
class ScreenCaptureTimedDialog : public QDialog
{
    Q_OBJECT

public:
    ScreenCaptureTimedDialog();

    int remaining() const { return mRemaining; }

private Q_SLOTS:
    void onAccepted();
    void onRejected();
    void onTimeout();

private:
    QLabel *mCountdown = nullptr;
    QDialogButtonBox *mButtons = nullptr;
    QTimer *mTimer = nullptr;
    int mRemaining = 0;
};
