/*
 * Holds one tutorial's texts, buttons and animated picture, and draws its frames scaled from
 * design pixels to three quarters. setContent() must come first, as the size it stores decides the
 * layout, the hit areas and the height. Moving over the picture starts a cycle of two timers: one
 * steps through a transition, the other waits on the frame reached, and leaving the picture stops
 * both and returns to frame 0. Drawing and pointer input use coordinates relative to the item,
 * while update rectangles go out in frame coordinates, shifted by mTop.
 */
#include "TutorialContentItem.h"

#include "HelpUtil.h"
#include "TutorialImageButton.h"
#include "TutorialResource.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QtMath>

#include <cmath>

namespace {
// A design side larger than this is not a picture of the tutorial file.
constexpr int kMaxDesignSide = 8192;
const QString kImages = QStringLiteral("images");
const QString kName = QStringLiteral("name");

// Text that is not a number gives 0 and negative values become 0, so a bad entry makes an empty
// picture instead of an inverted rectangle.
int designSide(const QString &text)
{
    return qBound(0, text.toInt(), kMaxDesignSide);
}
} // namespace

TutorialContentItem::TutorialContentItem(QObject *parent)
    : QObject(parent)
{
}

// The size in the file is in design pixels: "400,300" becomes 300 x 225. It has to be stored
// before mRect is built, because height() reads it; here the rectangle is 308 x 346. Without a
// usable "contentSize" the earlier size stays. The frames are kept with their "#" references
// already resolved, so painting needs no lookup in the defines.
void TutorialContentItem::setContent(const QMap<QString, QVariant> &content, int top)
{
    mContent = content;
    if (content.contains(QStringLiteral("contentSize"))) {
        const QStringList parts = content.value(QStringLiteral("contentSize")).toString().split(QLatin1Char(','));
        if (parts.size() >= 2)
            mContentSize = QSize(int(designSide(parts.at(0)) * 0.75), int(designSide(parts.at(1)) * 0.75));
    }
    mTop = top;
    mRect = QRect(0, top, mContentSize.width() + 8, height());
    mName = content.value(kName).toString();
    mLocation = TutorialResource::displayString(content.value(QStringLiteral("location")).toString());
    mLocationName = TutorialResource::displayString(content.value(QStringLiteral("locationname")).toString());
    mHelpId = content.value(QStringLiteral("helpid")).toString();
    mFrames = parseDefines(content.value(QStringLiteral("frames")).toList(),
                           content.value(QStringLiteral("defines")).toMap());
}

TutorialImageButton *TutorialContentItem::addScreencastButton()
{
    auto *button = new TutorialImageButton(QStringLiteral("tutorial_screencast"), this);
    connect(button, &TutorialImageButton::clicked, this, &TutorialContentItem::onClicked);
    connect(button, &TutorialImageButton::update, this, &TutorialContentItem::updateContent);
    mButtons.append(button);
    return button;
}

// Places the buttons 16 pixels below the picture, which begins at 65 and is h high. The location
// icon appears if either location text is present and is not connected to a slot.
void TutorialContentItem::initContent()
{
    const int w = mContentSize.width();
    const int h = mContentSize.height();
    if (!mLocation.isEmpty() || !mLocationName.isEmpty()) {
        // The location icon: it only shows, its clicks do nothing.
        auto *location = new TutorialImageButton(QStringLiteral("tutorial_location"), this);
        location->setPos(QPoint(4, h + 81));
        mButtons.append(location);
    }
    TutorialImageButton *screencast = addScreencastButton();
    // The width is needed to align the button's right edge with that of the picture, at w + 4, so
    // the rectangle is adjusted before it is read.
    screencast->adjustRect();
    screencast->setPos(QPoint(w + 4 - screencast->rect().width(), h + 81));
}

// The picture's height plus 65 above it for the title and 56 below it for the buttons. The 65 and
// the left margin of 4 recur in contentRect(), pictureInFrame() and paintFrame() and must change
// together.
int TutorialContentItem::height() const
{
    return mContentSize.height() + 121;
}

QRect TutorialContentItem::contentRect() const
{
    return QRect(QPoint(4, 65), mContentSize);
}

// The same rectangle as contentRect() but in frame coordinates, as the update signal needs it.
QRect TutorialContentItem::pictureInFrame() const
{
    return QRect(QPoint(4, mTop + 65), mContentSize);
}

void TutorialContentItem::enter(const QPoint &)
{
    for (TutorialImageButton *button : qAsConst(mButtons))
        button->enter();
}

void TutorialContentItem::leave()
{
    for (TutorialImageButton *button : qAsConst(mButtons))
        button->leave();
    contentLeave();
}

// The buttons hear of every press and judge the point themselves. For the picture, the point is
// kept in frame coordinates along with the scroll position, so that mouseRelease() can tell a
// click from a drag. A press of another button or outside the picture cancels a pending click.
void TutorialContentItem::mousePress(const QPoint &point, Qt::MouseButton button)
{
    for (TutorialImageButton *b : qAsConst(mButtons))
        b->mousePress(point, button);
    if (button == Qt::LeftButton && contentRect().contains(point)) {
        mPressed = true;
        mPressPoint = QPoint(point.x(), point.y() + mTop);
        mPressScrollValue = mScrollBar ? mScrollBar->value() : 0;
    } else {
        mPressed = false;
    }
}

void TutorialContentItem::mouseMove(const QPoint &point, Qt::MouseButton button)
{
    for (TutorialImageButton *b : qAsConst(mButtons))
        b->mouseMove(point, button);
    if (contentRect().contains(point))
        contentEnter();
    else
        contentLeave();
}

void TutorialContentItem::mouseRelease(const QPoint &point, Qt::MouseButton button)
{
    for (TutorialImageButton *b : qAsConst(mButtons))
        b->mouseRelease(point, button);
    if (mPressed && contentRect().contains(point)) {
        const QPoint moved = QPoint(point.x(), point.y() + mTop) - mPressPoint;
        // The larger of pointer travel and scrolling decides, and 16 or more is no click. A travel
        // of (9, 12) is 15 and still opens the help; so does no travel at all, unless the view
        // scrolled by 16 meanwhile.
        qreal distance = std::hypot(qreal(moved.x()), qreal(moved.y()));
        if (mScrollBar)
            distance = qMax(distance, qreal(qAbs(mPressScrollValue - mScrollBar->value())));
        if (distance < 16 && !mHelpId.isEmpty())
            HelpUtil::showHelp(mHelpId);
    }
    mPressed = false;
}

// Called on each move over the picture, so mHovered lets only the first one through; otherwise the
// animation would restart with every move. The transition out of frame 0 begins at once, without
// that frame's wait time. A single frame stays a still picture.
void TutorialContentItem::contentEnter()
{
    if (mHovered)
        return;
    mHovered = true;
    if (auto *widget = qobject_cast<QWidget *>(parent()))
        widget->setCursor(Qt::PointingHandCursor);
    mFrameIndex = 0;
    if (mFrames.size() >= 2)
        changeFrame(0);
}

// The pending click is dropped even if the picture was not hovered. The timers are stopped and the
// frame index reset before update is emitted, since the receiving frame repaints immediately and
// would otherwise draw the old state.
void TutorialContentItem::contentLeave()
{
    mPressed = false;
    if (!mHovered)
        return;
    mHovered = false;
    if (mWaitTimer && mWaitTimer->isActive())
        mWaitTimer->stop();
    if (mAniTimer && mAniTimer->isActive())
        mAniTimer->stop();
    mTransitioning = false;
    mFrameIndex = 0;
    Q_EMIT update(pictureInFrame());
    if (auto *widget = qobject_cast<QWidget *>(parent()))
        widget->setCursor(Qt::ArrowCursor);
}

// Starts the transition out of the given frame; onAniTimeout() counts its steps and moves on to
// the next frame. The timer is a child of the item, made on first use and then reused.
void TutorialContentItem::changeFrame(int index)
{
    if (mFrames.size() < 2)
        return;
    if (!mAniTimer) {
        mAniTimer = new QTimer(this);
        connect(mAniTimer, &QTimer::timeout, this, &TutorialContentItem::onAniTimeout);
    }
    const QVariantMap frame = mFrames.value(index).toMap();
    mAniTimer->setSingleShot(false);
    // The last frame also goes back without a drawn transition, whatever its "transition" says.
    if (index == mFrames.size() - 1 || frame.value(QStringLiteral("transition")).toString() == QLatin1String("none")) {
        // A step without drawing: at the next turn of the event loop.
        mTransitionSteps = 1;
        mTransitionStep = 0;
        mAniTimer->setInterval(0);
        mAniTimer->start();
        mTransitioning = false;
        return;
    }
    // "timerTransition" counts in half seconds and "frameTransition" in units of seven steps. The
    // defaults give 7 steps of 71 ms; with both at 2 it is 14 steps over 1000 ms, again 71 ms
    // each.
    const double duration = frame.contains(QStringLiteral("timerTransition"))
                                ? frame.value(QStringLiteral("timerTransition")).toDouble() * 500.0
                                : 500.0;
    int steps = 7;
    if (frame.contains(QStringLiteral("frameTransition")))
        steps = int(frame.value(QStringLiteral("frameTransition")).toDouble() * 7);
    // Fewer than one step would leave nothing to divide the duration by.
    mTransitionSteps = qMax(1, steps);
    mTransitionStep = 0;
    mAniTimer->setInterval(qMax(0, int(duration / mTransitionSteps)));
    mAniTimer->start();
    mTransitioning = true;
}

// Of 7 steps, the first six only ask for a redraw and the seventh ends the transition. The frame
// index changes here and not earlier, because drawTransition() takes the frame being left from it.
void TutorialContentItem::onAniTimeout()
{
    ++mTransitionStep;
    if (mTransitionStep < mTransitionSteps) {
        Q_EMIT update(pictureInFrame());
        return;
    }
    mAniTimer->stop();
    mTransitioning = false;
    const QVariantMap leaving = mFrames.value(mFrameIndex).toMap();
    // "gotoframe" replaces the step to the next frame. A negative value ends the animation on the
    // current frame, as no timer is started again until the pointer leaves and returns. An index
    // past the end falls back to frame 0 below.
    if (leaving.contains(QStringLiteral("gotoframe"))) {
        const int next = leaving.value(QStringLiteral("gotoframe")).toInt();
        if (next < 0) {
            Q_EMIT update(pictureInFrame());
            return;
        }
        mFrameIndex = next;
    } else {
        ++mFrameIndex;
    }
    if (mFrameIndex >= mFrames.size())
        mFrameIndex = 0;
    if (!mWaitTimer) {
        mWaitTimer = new QTimer(this);
        connect(mWaitTimer, &QTimer::timeout, this, &TutorialContentItem::onTimeout);
    }
    const QVariantMap current = mFrames.value(mFrameIndex).toMap();
    // The wait counts in half seconds, 500 ms if not given. A wait of 0 goes straight into the
    // next transition without the wait timer; changeFrame() just starts a timer, so this does not
    // recurse.
    const double wait = current.contains(QStringLiteral("timerWait"))
                            ? current.value(QStringLiteral("timerWait")).toDouble()
                            : 1.0;
    if (wait == 0.0) {
        changeFrame(mFrameIndex);
        return;
    }
    mWaitTimer->setInterval(qMax(0, int(wait * 500.0)));
    mWaitTimer->setSingleShot(true);
    mWaitTimer->start();
    Q_EMIT update(pictureInFrame());
}

void TutorialContentItem::onTimeout()
{
    changeFrame(mFrameIndex);
}

void TutorialContentItem::onClicked()
{
    if (!mHelpId.isEmpty())
        HelpUtil::showHelp(mHelpId);
}

// Buttons report rectangles relative to the item; adding mTop gives the frame coordinates that the
// receiver expects.
void TutorialContentItem::updateContent(QRect r)
{
    Q_EMIT update(r.translated(0, mTop));
}

QColor TutorialContentItem::color(const QString &key) const
{
    const QVariant value = mColorInfo.value(key);
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    // A value that is not stored as a colour, such as a colour name, is converted; an unknown key
    // gives an invalid colour.
    return value.canConvert<QColor>() ? value.value<QColor>() : QColor();
}

QPen TutorialContentItem::pen(const QString &key, int width) const
{
    return QPen(QBrush(color(key)), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void TutorialContentItem::drawTitle(QPainter *painter)
{
    QFont font = painter->font();
    font.setPixelSize(14);
    painter->setFont(font);
    painter->setPen(pen(QStringLiteral("titleline"), 2));
    painter->drawLine(4, 31, 28, 31);
    painter->setPen(pen(QStringLiteral("title"), 2));
    painter->drawText(41, 35, mName);
}

// Draws the incoming frame for the current step and does nothing between transitions. The incoming
// frame is the next in the list, or the first after the last.
void TutorialContentItem::drawTransition(QPainter *painter)
{
    if (mFrameIndex >= mFrames.size() || !mTransitioning)
        return;
    const int W = qRound(mContentSize.width() / 0.75);
    const int incoming = mFrameIndex + 1 < mFrames.size() ? mFrameIndex + 1 : 0;
    const QString transition = mFrames.at(mFrameIndex).toMap().value(QStringLiteral("transition")).toString();
    const int s = mTransitionStep;
    const int n = qMax(1, mTransitionSteps);
    int offset = 0;
    if (transition == QLatin1String("swipeleft")) {
        // The frame slides in from the right edge in design pixels: with W = 400 and 7 steps, step
        // 2 gives 400 - 114 = 286.
        offset = W - int(double(W * s) / n);
    } else if (transition == QLatin1String("swiperight")) {
        offset = int(double(W * s) / n);
    } else if (transition == QLatin1String("swiperight_half")) {
        offset = int((W * 0.5) * s / n);
    } else {
        // Any other transition name fades in: step 2 of 7 draws at about 0.29 opacity. The opacity
        // is set back to 1 afterwards so that later drawing is not faded.
        painter->setOpacity(double(s) / n);
    }
    paintFrame(painter, incoming, QPoint(offset, 0));
    painter->setOpacity(1.0);
}

void TutorialContentItem::paintButtons(QPainter *painter, const QRect &region)
{
    for (TutorialImageButton *button : qAsConst(mButtons))
        if (button->rect().intersects(region))
            button->paint(painter);
}

// Resolves "#name" references in each frame's images. A whole "images" text is swapped for its
// define, or kept if there is none. In a list, a reference is replaced by the elements of its
// define, so [a, #b] with b = [x, y] becomes [a, x, y]; an undefined one adds nothing, and
// elements without a name are dropped. References inside an inserted list are not resolved again.
QList<QVariant> TutorialContentItem::parseDefines(const QList<QVariant> &frames, const QMap<QString, QVariant> &defines)
{
    QList<QVariant> result;
    for (const QVariant &input : frames) {
        QVariantMap frame = input.toMap();
        const QVariant images = frame.value(kImages);
        if (images.userType() == QMetaType::QString) {
            const QString text = images.toString();
            if (text.startsWith(QLatin1Char('#')) && defines.contains(text.mid(1)))
                frame.insert(kImages, defines.value(text.mid(1)));
        }
        if (frame.value(kImages).userType() == QMetaType::QVariantList) {
            QVariantList resolved;
            for (const QVariant &element : frame.value(kImages).toList()) {
                const QString name = element.toMap().value(kName).toString();
                if (name.isEmpty())
                    continue;
                if (name.startsWith(QLatin1Char('#')))
                    resolved.append(defines.value(name.mid(1)).toList());
                else
                    resolved.append(element);
            }
            frame.insert(kImages, resolved);
        }
        result.append(frame);
    }
    return result;
}

QImage TutorialContentItem::loadImage(const QString &name, bool keep)
{
    return TutorialResource::instance()->loadImage(name, keep);
}

void TutorialContentItem::paintFrame(QPainter *painter, int index, QPoint offset)
{
    if (index < 0 || index >= mFrames.size())
        return;
    const int w = mContentSize.width();
    const int h = mContentSize.height();
    QRectF clip = QRectF(4, 65, w, h);
    // setClipRect() replaces the painter's clip, so the exposed area is intersected by hand first;
    // otherwise the frame would paint outside it.
    if (painter->hasClipping())
        clip = clip.intersected(painter->clipBoundingRect());
    if (clip.isNull() || clip.isEmpty())
        return;
    // Clip and transform last until restore() at the end, so a return added in between would leave
    // the painter changed for the next drawing.
    painter->save();
    painter->setClipRect(clip);

    const int W = qRound(w / 0.75);
    const int H = qRound(h / 0.75);
    // Scales by 0.75 about the picture's centre, so that the code below can work in design pixels
    // from the origin (4, 65). For a picture of 300 x 225 the design area is 400 x 300, its centre
    // (203, 214) maps to (153, 177), and (4, 65) lands at (3.75, 65.25).
    QTransform transform;
    transform.translate(QRect(4, 65, w, h).center().x(), QRect(4, 65, w, h).center().y());
    transform.scale(0.75, 0.75);
    const QPoint designCentre = QRect(4, 65, W, H).center();
    transform.translate(-designCentre.x(), -designCentre.y());
    // Combined with the present transform, not replacing it, since that one holds the item's
    // offset in the frame.
    painter->setTransform(transform, true);

    const int ox = offset.x();
    const int oy = offset.y();
    const QVariantMap frame = mFrames.at(index).toMap();
    const QVariant images = frame.value(kImages);
    if (images.userType() == QMetaType::QString) {
        const QImage image = loadImage(images.toString(), false);
        if (!image.isNull())
            painter->drawImage(QPoint(ox + 4, oy + 65), image);
    } else if (images.userType() == QMetaType::QVariantList) {
        // Where the next tiled element goes. Each tiled element moves it on by its own size plus
        // spacing; images that fail to load are passed over and leave no gap.
        QPoint cursor(4, 65);
        for (const QVariant &value : images.toList()) {
            const QVariantMap element = value.toMap();
            const QImage image = loadImage(element.value(kName).toString(), element.value(QStringLiteral("load")).toBool());
            if (image.isNull())
                continue;
            const QString tile = element.value(QStringLiteral("tile")).toString();
            const QString halign = element.value(QStringLiteral("halign")).toString();
            const QString valign = element.value(QStringLiteral("valign")).toString();
            const int spacing = tile.isEmpty() ? 0 : element.value(QStringLiteral("tile-spacing")).toInt();
            // Sizes in design pixels: a dense image counts at its drawn size.
            const QSize size = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
            const int iw = size.width();
            const int ih = size.height();
            QPoint base(4, 65);
            // Alignment wins over tiling, and if just one direction is given the other falls back
            // to left or top. With W = 400 an image 100 wide is centred at x = 154 and
            // right-aligned at 304.
            if (!halign.isEmpty() || !valign.isEmpty()) {
                base.setX(halign == QLatin1String("center") ? W / 2 + 4 - iw / 2
                          : halign == QLatin1String("right") ? W + 4 - iw
                                                             : 4);
                base.setY(valign == QLatin1String("middle") ? H / 2 + 65 - ih / 2
                          : valign == QLatin1String("bottom") ? H + 65 - ih
                                                              : 65);
            } else if (!tile.isEmpty()) {
                base = cursor;
            }
            const QVariantList region = element.value(QStringLiteral("region")).toList();
            QRect source;
            if (region.size() >= 4) {
                source = QRect(region.at(0).toInt(), region.at(1).toInt(), region.at(2).toInt(), region.at(3).toInt());
                // This region stands for the whole image, as does a missing one: both leave a null
                // rectangle, which draw() tests for.
                if (source == QRect(0, 0, -1, -1))
                    source = QRect();
            }
            auto draw = [&](const QPoint &at) {
                if (source.isNull())
                    painter->drawImage(at, image);
                else
                    painter->drawImage(QRectF(at, QSizeF(-1, -1)), image, QRectF(source));
            };
            const QVariantList pos = element.value(QStringLiteral("pos")).toList();
            if (pos.size() >= 2) {
                // "pos" is a flat list of x, y pairs measured from the base point, and the image
                // is drawn once for each: [10, 20, 50, 20] draws it twice. An odd number left at
                // the end is ignored.
                for (int k = 0; k < pos.size() / 2; ++k)
                    draw(QPoint(pos.at(2 * k).toInt() + base.x() + ox, pos.at(2 * k + 1).toInt() + base.y() + oy));
            } else {
                draw(QPoint(base.x() + ox, base.y() + oy));
            }
            if (tile == QLatin1String("horizontal"))
                cursor.rx() += spacing + iw;
            else if (tile == QLatin1String("vertical"))
                cursor.ry() += spacing + ih;
        }
    }

    // Spots come last and so lie on top of the images. Each position is the centre of the spot,
    // not its corner: an image of 40 x 40 pixels at ratio 2 has a half size of 10, so position
    // (100, 50) is drawn at (94, 105) once the origin is added.
    if (frame.contains(QStringLiteral("spots"))) {
        const QVariantMap spots = frame.value(QStringLiteral("spots")).toMap();
        const QImage image = loadImage(spots.value(kName).toString(), spots.value(QStringLiteral("load")).toBool());
        const QVariantList pos = spots.value(QStringLiteral("pos")).toList();
        if (!image.isNull() && pos.size() >= 2) {
            const qreal ratio = qMax<qreal>(1.0, image.devicePixelRatio());
            const qreal hw = image.width() / (2 * ratio);
            const qreal hh = image.height() / (2 * ratio);
            for (int k = 0; k < pos.size() / 2; ++k) {
                const int x = int(pos.at(2 * k).toDouble() - hw);
                const int y = int(pos.at(2 * k + 1).toDouble() - hh);
                painter->drawImage(QPoint(x + ox + 4, y + oy + 65), image);
            }
        }
    }
    painter->restore();
}
