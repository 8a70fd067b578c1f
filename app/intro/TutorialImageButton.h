#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// A small button of a tutorial entry drawn from image files of the current theme
// in the tutorial folder ("<theme>/<name>_nor.png", "_hov", "_pre", "_dis", or
// the plain name). Not a widget: its owner places it, forwards pointer events in
// its own coordinates, asks it to paint and repaints what it reports.
class TutorialImageButton : public QObject
{
    Q_OBJECT

public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    explicit TutorialImageButton(const QString &imageName, QObject *parent = nullptr);

    void setPos(const QPoint &pos);
    QPoint pos() const { return mPos; }
    void setImage(const QString &imageName);
    QString imageName() const { return mImageName; }
    QRect rect() const { return mRect; }
    void adjustRect();
    // The image file for the current state, without folder and extension; empty
    // when the theme folder holds none.
    QString getImageName() const;

    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }
    int state() const { return mState; }
    void updateState(bool force);
    void setEnterForced(bool forced);
    bool isEnterForced() const { return mEnterForced; }

    void enter();
    void leave();
    void mousePress(const QPoint &point, Qt::MouseButton button);
    void mouseMove(const QPoint &point, Qt::MouseButton button);
    void mouseRelease(const QPoint &point, Qt::MouseButton button);
    void paint(QPainter *painter);

Q_SIGNALS:
    void clicked();
    void update(QRect rect);

private:
    int _computedState() const;
    void _setState(int state);

    QString mImageName;
    QPoint mPos;
    QRect mRect;
    bool mEnabled = true;
    bool mHovered = false;
    bool mPressed = false;
    int mState = Normal;
    bool mEnterForced = false;
};
