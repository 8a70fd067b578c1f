/*
 * Turns the pointer and enabled flags into one state and draws the theme image that suits it. The
 * owner forwards pointer events; a change of state emits update() with the button's rectangle, and
 * a press that is released inside emits clicked(). The rectangle takes its size from the image and
 * is also the hit area, so a new position or image name recalculates it.
 */
#include "TutorialImageButton.h"

#include "CoResource.h"
#include "TutorialResource.h"

#include <QFileInfo>
#include <QPainter>

TutorialImageButton::TutorialImageButton(const QString &imageName, QObject *parent)
    : QObject(parent)
    , mImageName(imageName)
{
}

void TutorialImageButton::setPos(const QPoint &pos)
{
    mPos = pos;
    adjustRect();
}

void TutorialImageButton::setImage(const QString &imageName)
{
    mImageName = imageName;
    adjustRect();
}

QString TutorialImageButton::getImageName() const
{
    const QString theme = CoResource::theme();
    const TutorialResource *resource = TutorialResource::instance();
    auto exists = [&](const QString &candidate) {
        const QString path = resource->filePath(theme + QLatin1Char('/') + candidate, QStringLiteral(".png"));
        return !path.isEmpty() && QFileInfo::exists(path);
    };
    const QString x = mImageName;
    // Each state falls back to a plainer image when its own is missing: a pressed button without
    // "_pre" tries "_hov", then "_nor", then the bare name. A disabled button skips the hover
    // image, even when enter is forced.
    if (mState == Pressed && exists(x + QStringLiteral("_pre")))
        return x + QStringLiteral("_pre");
    const bool disabled = mState == Disabled;
    if (disabled && exists(x + QStringLiteral("_dis")))
        return x + QStringLiteral("_dis");
    if (!disabled && (mEnterForced || mState == Hover || mState == Pressed) && exists(x + QStringLiteral("_hov")))
        return x + QStringLiteral("_hov");
    if (exists(x + QStringLiteral("_nor")))
        return x + QStringLiteral("_nor");
    if (exists(x))
        return x;
    return QString();
}

void TutorialImageButton::adjustRect()
{
    // A single pixel at the position until an image gives the size.
    mRect = QRect(mPos, mPos);
    if (mImageName.isEmpty())
        return;
    const QString chosen = getImageName();
    if (chosen.isEmpty())
        return;
    const QImage image =
        TutorialResource::instance()->loadImage(CoResource::theme() + QLatin1Char('/') + chosen, false);
    // The size is in logical pixels: an image 48 pixels wide with a ratio of 2 gives a width of
    // 24. A null image gives an empty rectangle, which no point can hit.
    const qreal ratio = image.isNull() ? 1.0 : image.devicePixelRatio();
    mRect = QRect(mPos, QSize(qRound(image.width() / ratio), qRound(image.height() / ratio)));
}

int TutorialImageButton::_computedState() const
{
    // Disabled wins over pressed, and pressed over hovered.
    if (!mEnabled)
        return Disabled;
    if (mPressed)
        return Pressed;
    return mHovered ? Hover : Normal;
}

void TutorialImageButton::_setState(int state)
{
    if (state == mState)
        return;
    mState = state;
    Q_EMIT update(mRect);
}

void TutorialImageButton::updateState(bool force)
{
    // setEnabled() changes only the flag; this call brings the state in line with it. With force,
    // update() is sent even when the state is unchanged.
    const int state = _computedState();
    const bool changed = state != mState;
    mState = state;
    if (changed || force)
        Q_EMIT update(mRect);
}

void TutorialImageButton::setEnterForced(bool forced)
{
    mEnterForced = forced;
    // The forced look is not part of the state, so if the state stays the same no update() is sent
    // and the caller has to ask for the repaint.
    _setState(_computedState());
}

void TutorialImageButton::enter()
{
}

void TutorialImageButton::leave()
{
    mHovered = false;
    mPressed = false;
    _setState(mEnabled ? Normal : Disabled);
}

void TutorialImageButton::mousePress(const QPoint &point, Qt::MouseButton button)
{
    if (!mRect.contains(point) || button != Qt::LeftButton || !mEnabled)
        return;
    mPressed = true;
    _setState(Pressed);
}

void TutorialImageButton::mouseMove(const QPoint &point, Qt::MouseButton)
{
    if (!mEnabled)
        return;
    // A held button keeps its pressed look outside the rectangle, while the hover flag still
    // follows the pointer for use on release.
    mHovered = mRect.contains(point);
    _setState(mPressed ? Pressed : (mHovered ? Hover : Normal));
}

void TutorialImageButton::mouseRelease(const QPoint &point, Qt::MouseButton)
{
    // Slots connected directly run while mPressed is still set. A release outside the rectangle
    // cancels the click.
    if (mRect.contains(point) && mPressed)
        Q_EMIT clicked();
    mPressed = false;
    _setState(!mEnabled ? Disabled : (mHovered ? Hover : Normal));
}

void TutorialImageButton::paint(QPainter *painter)
{
    const QString name = getImageName();
    if (name.isEmpty())
        return;
    const QImage image = TutorialResource::instance()->loadImage(CoResource::theme() + QLatin1Char('/') + name, true);
    if (!image.isNull())
        painter->drawImage(mPos, image);
}
