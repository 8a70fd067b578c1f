#pragma once

#include <QFrame>

class CoIconButton;

// A strip along the left or right edge of a full-screen image with a previous and a
// next button stacked at its vertical centre, and optionally a further widget (the
// etc view) filling the strip above them. The owner places the strip; the strip
// only sizes itself and lays out its children.
class FullScreenSideView : public QFrame
{
    Q_OBJECT

public:
    // left: the buttons sit flush with the left edge, else with the right edge.
    explicit FullScreenSideView(bool left, QWidget *parent = nullptr);

    // The widget above the buttons; expected to be a child of this view.
    void setEtcView(QWidget *view);
    QWidget *etcView() const { return mEtcView; }
    bool isLeft() const { return mLeft; }
    CoIconButton *prevButton() const { return mPrevButton; }
    CoIconButton *nextButton() const { return mNextButton; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void prevClicked();
    void nextClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool mLeft;
    CoIconButton *mPrevButton;
    CoIconButton *mNextButton;
    QWidget *mEtcView = nullptr;
};
