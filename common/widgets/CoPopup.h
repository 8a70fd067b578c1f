#pragma once

#include <QFrame>
#include <QPointer>

class CoIconButton;
class QVBoxLayout;

// The frameless popup every small picker is built on: a close button, one content
// widget, placement next to an anchor widget inside the screen's available area,
// and an accepted or rejected ending. Openers create it with Qt::Popup.
class CoPopup : public QFrame
{
    Q_OBJECT

public:
    explicit CoPopup(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setContentWidget(QWidget *widget);
    void setAnchorWidget(const QWidget *anchor, Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment,
                         int spacing);
    void setCloseButtonEnabled(bool enabled);
    CoIconButton *closeButton() const { return mCloseButton; }

    int result() const { return mResult; }
    void setResult(int result) { mResult = result; }

    void updatePosition();

    // Where a popup of the given size goes: next to the anchor rectangle (global,
    // already grown by the spacing) when there is one, else at current; flipped
    // above the anchor when it does not fit below, then clamped into available.
    static QPoint placement(const QSize &size, const QRect &available, const QRect *anchor,
                            Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment, const QPoint &current);

public Q_SLOTS:
    virtual void accept();
    virtual void reject();

Q_SIGNALS:
    void accepted();
    void rejected();
    void closed();
    void visibilityChanged(bool visible);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    CoIconButton *mCloseButton = nullptr;
    QWidget *mContent = nullptr;
    QPointer<const QWidget> mAnchor;
    int mSpacing = 0;
    Qt::Alignment mAnchorAlignment = Qt::AlignCenter;
    Qt::Alignment mPopupAlignment = Qt::AlignCenter;
    bool mCloseButtonEnabled = true;
    int mResult = -1;
};
