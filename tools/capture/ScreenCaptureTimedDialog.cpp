/*
 * Shows a dialog that stays open after OK, counts down in one-second ticks and then accepts
 * itself. Starting the count hands control to mTimer, whose ticks reach onTimeout until
 * mRemaining, the state shared by the slots, runs out.
 */
#include "ScreenCaptureTimedDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ScreenCaptureTimedDialog::ScreenCaptureTimedDialog()
    : QDialog(nullptr)
{
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("screencapture/timedscreencapture"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("screencapture/timedscreencapturetooltip"), this));
    mCountdown = new QLabel(this);
    mCountdown->setObjectName(QStringLiteral("countdownLabel"));
    mCountdown->setStyleSheet(QStringLiteral("font-size: 30px;"));
    mCountdown->setAlignment(Qt::AlignHCenter);
    mCountdown->hide();
    layout->addWidget(mCountdown);
    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    mButtons->button(QDialogButtonBox::Ok)->setText(tr("screencapture/starttimer"));
    layout->addWidget(mButtons);
    // Connected to a slot of this class and not to accept(), because OK has to begin the count and
    // keep the dialog open.
    connect(mButtons, &QDialogButtonBox::accepted, this, &ScreenCaptureTimedDialog::onAccepted);
    connect(mButtons, &QDialogButtonBox::rejected, this, &ScreenCaptureTimedDialog::onRejected);
    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("countdownTimer"));
    mTimer->setInterval(1000);
    connect(mTimer, &QTimer::timeout, this, &ScreenCaptureTimedDialog::onTimeout);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    adjustSize();
}

void ScreenCaptureTimedDialog::onAccepted()
{
    mRemaining = 10;
    mTimer->start();
    mCountdown->setText(QStringLiteral("%1").arg(mRemaining));
    mCountdown->show();
    // A second press would set mRemaining back to 10 in the middle of the count.
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(false);
    adjustSize();
}

void ScreenCaptureTimedDialog::onRejected()
{
    // Stopped first, so that no later tick can accept a dialog that was cancelled.
    mTimer->stop();
    reject();
}

void ScreenCaptureTimedDialog::onTimeout()
{
    --mRemaining;
    mCountdown->setText(QStringLiteral("%1").arg(mRemaining));
    // The first tick shows 9 and the tenth takes 1 to 0, which ends the count.
    if (mRemaining <= 0) {
        mTimer->stop();
        accept();
    }
}
