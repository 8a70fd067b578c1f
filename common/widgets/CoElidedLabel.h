#pragma once

#include <QLabel>

// A one-line label that shortens its text with an ellipsis when it does not fit,
// and can show the whole text as its tool tip then.
class CoElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CoElidedLabel(QWidget *parent = nullptr);

    Qt::TextElideMode textElideMode() const { return mElideMode; }
    void setTextElideMode(Qt::TextElideMode mode);
    bool toolTipWhenElided() const { return mToolTipWhenElided; }
    void setToolTipWhenElided(bool on) { mToolTipWhenElided = on; }
    // The whole text when the last paint had to shorten it, else empty.
    QString shortenedText() const { return mShortened; }

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode mElideMode = Qt::ElideRight;
    bool mToolTipWhenElided = false;
    QString mShortened;
};
