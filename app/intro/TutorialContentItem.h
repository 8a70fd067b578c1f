#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QColor>
#include <QImage>
#include <QPen>

class QPainter;
class QScrollBar;
class QTimer;
class TutorialImageButton;

// One entry of the start screen's tutorial column: a title, a picture assembled
// at paint time from the images that its content definition names, played frame
// by frame while the pointer rests on it, and small image buttons. Not a widget:
// the content frame places it, forwards pointer events in the item's coordinates
// (origin at its top-left corner), paints it with the painter moved to its top,
// and repaints what the item reports through update() (frame coordinates).
class TutorialContentItem : public QObject
{
    Q_OBJECT

public:
    // The default shown picture size; "contentSize" gives three quarters of its values.
    static constexpr int kDefaultWidth = 586;
    static constexpr int kDefaultHeight = 228;

    explicit TutorialContentItem(QObject *parent = nullptr);

    void setContent(const QMap<QString, QVariant> &content, int top);
    void setScrollBar(QScrollBar *scrollBar) { mScrollBar = scrollBar; }
    virtual void initContent();
    void setColorInfo(const QMap<QString, QVariant> &info) { mColorInfo = info; }

    QRect rect() const { return mRect; }
    int top() const { return mTop; }
    virtual int height() const;
    QRect contentRect() const;
    QSize contentSize() const { return mContentSize; }

    virtual void enter(const QPoint &point);
    virtual void leave();
    void mousePress(const QPoint &point, Qt::MouseButton button);
    void mouseMove(const QPoint &point, Qt::MouseButton button);
    void mouseRelease(const QPoint &point, Qt::MouseButton button);

    virtual void paint(QPainter *painter, const QRect &region) = 0;

    // Frames with their "#name" references to the defines resolved (one level).
    static QList<QVariant> parseDefines(const QList<QVariant> &frames, const QMap<QString, QVariant> &defines);
    // Paints the frame into the picture area, shifted by offset (design pixels).
    void paintFrame(QPainter *painter, int index, QPoint offset);
    static QImage loadImage(const QString &name, bool keep);

    // State, for the frame and for tests.
    QString name() const { return mName; }
    QString location() const { return mLocation; }
    QString locationName() const { return mLocationName; }
    QString helpId() const { return mHelpId; }
    QList<QVariant> frames() const { return mFrames; }
    int frameIndex() const { return mFrameIndex; }
    bool isTransitioning() const { return mTransitioning; }
    bool isHovered() const { return mHovered; }
    int transitionSteps() const { return mTransitionSteps; }
    int transitionStep() const { return mTransitionStep; }
    QList<TutorialImageButton *> buttons() const { return mButtons; }
    QTimer *waitTimer() const { return mWaitTimer; }
    QTimer *animationTimer() const { return mAniTimer; }

Q_SIGNALS:
    void update(QRect r);

protected:
    virtual void contentEnter();
    virtual void contentLeave();
    void changeFrame(int index);
    void drawTitle(QPainter *painter);
    void drawTransition(QPainter *painter);
    void paintButtons(QPainter *painter, const QRect &region);
    // The colour of a key of the colour info; invalid when missing.
    QColor color(const QString &key) const;
    QPen pen(const QString &key, int width) const;
    TutorialImageButton *addScreencastButton();
    QRect pictureInFrame() const;

    int mTop = 0;
    QRect mRect;
    QString mName;
    QString mLocation;
    QString mLocationName;
    QString mHelpId;
    QVariantMap mContent;
    QList<QVariant> mFrames;
    int mFrameIndex = 0;
    QTimer *mWaitTimer = nullptr;
    bool mTransitioning = false;
    QTimer *mAniTimer = nullptr;
    int mTransitionSteps = 0;
    int mTransitionStep = 0;
    bool mPressed = false;
    QPoint mPressPoint;
    int mPressScrollValue = 0;
    bool mHovered = false;
    QList<TutorialImageButton *> mButtons;
    QScrollBar *mScrollBar = nullptr;
    QSize mContentSize{kDefaultWidth, kDefaultHeight};
    QVariantMap mColorInfo;

private Q_SLOTS:
    void onTimeout();
    void onClicked();
    void onAniTimeout();
    void updateContent(QRect r);
};
