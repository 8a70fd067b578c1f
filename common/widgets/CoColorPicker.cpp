/*
 * Lets the user pick a colour from a frozen picture of the screens. Showing the picker grabs the
 * screen images first, then the keyboard and mouse; from then on each mouse move runs
 * captureImage. That method copies the pixels around the pointer into the magnifier's sample,
 * between beginUpdate, which sizes and clears it, and endUpdate, which reads the centre pixel and
 * places the magnifier. A press takes its colour from that same centre pixel, so what the
 * magnifier shows is what picked() reports.
 */
#include "CoColorPicker.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

namespace {

// The screens as Qt grabs them: on X11 the root window under each screen.
class QtScreenSource : public CoColorPickerScreenSource
{
public:
    QList<Screen> grab() override
    {
        QList<Screen> out;
        for (QScreen *screen : QGuiApplication::screens()) {
            Screen s;
            s.geometry = screen->geometry();
            s.scale = qMax<qreal>(1.0, screen->devicePixelRatio());
            s.image = screen->grabWindow(0).toImage();
            out << s;
        }
        return out;
    }
};

// A local static is built on first use, so a factory can be set during start-up whatever the
// initialisation order. The reference lets setDefaultScreenSource assign to it.
CoColorPicker::SourceFactory &defaultSourceFactory()
{
    static CoColorPicker::SourceFactory factory;
    return factory;
}

std::unique_ptr<CoColorPickerScreenSource> newDefaultSource()
{
    // An empty factory and a factory that returns null both fall through to Qt's screens, so a new
    // picker starts with a source.
    if (const CoColorPicker::SourceFactory &factory = defaultSourceFactory())
        if (std::unique_ptr<CoColorPickerScreenSource> source = factory())
            return source;
    return std::make_unique<QtScreenSource>();
}

} // namespace

CoColorPickerScreenSource::~CoColorPickerScreenSource() = default;

// ---------------------------------------------------------------- magnifier

CoColorMagnifier::CoColorMagnifier(QWidget *parent)
    : QWidget(parent)
{
    // The magnifier is a child lying over the picker; mouse events must pass through it to reach
    // the picker's handlers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

void CoColorMagnifier::setRadius(int radius)
{
    // The lower bound of 1 keeps the sample at least three pixels wide, so the centre has
    // neighbours; the upper bound limits the widget's size.
    mRadius = qBound(1, radius, 64);
    resize(sizeHint());
}

void CoColorMagnifier::setZoom(int zoom)
{
    mZoom = qBound(1, zoom, 64);
    resize(sizeHint());
}

QColor CoColorMagnifier::color() const
{
    return QColor::fromRgba(mCenter);
}

QSize CoColorMagnifier::sizeHint() const
{
    QFont f = font();
    // Must match the font size in paintEvent, since the text band's height, one and a half lines,
    // is reserved from it here.
    f.setPixelSize(9);
    const int h9 = QFontMetrics(f).height();
    return QSize(2 * mRadius * mZoom, int(1.5 * h9 + 2 * mRadius * mZoom));
}

QImage &CoColorMagnifier::beginUpdate(double scale)
{
    mScale = scale;
    // With radius 5 the side is 11 at scale 1 and 21 at scale 2. Both are odd, so width() / 2,
    // here 5 or 10, is the exact middle.
    const int s = int(2 * mRadius * scale + 1);
    if (mImage.size() != QSize(s, s))
        mImage = QImage(s, s, QImage::Format_ARGB32_Premultiplied);
    // Areas that no screen covers stay black; without the fill they would show the previous
    // sample.
    mImage.fill(qRgba(0, 0, 0, 255));
    return mImage;
}

void CoColorMagnifier::endUpdate(const QPoint &pos, const QRect &area)
{
    if (!mImage.isNull())
        mCenter = mImage.pixel(mImage.width() / 2, mImage.height() / 2);
    mText = QStringLiteral("0x%1%2%3")
                .arg(qRed(mCenter), 2, 16, QLatin1Char('0'))
                .arg(qGreen(mCenter), 2, 16, QLatin1Char('0'))
                .arg(qBlue(mCenter), 2, 16, QLatin1Char('0'));
    // An invalid area means the parent's rectangle, or without a parent the screen containing pos.
    // If no screen contains it, the position is used unadjusted.
    QRect place = area;
    if (!place.isValid()) {
        if (parentWidget()) {
            place = QRect(0, 0, parentWidget()->width(), parentWidget()->height());
        } else {
            for (QScreen *screen : QGuiApplication::screens()) {
                if (screen->geometry().contains(pos)) {
                    place = screen->geometry();
                    break;
                }
            }
        }
    }
    int x = pos.x() + 32;
    int y = pos.y();
    if (place.isValid()) {
        // Flips to the other side of the pointer at the right edge. With width 60 and right()
        // 1919, x = 1827 reaches 1919 and gives 1827 - 60 - 32 = 1735. At the bottom it only
        // slides up, as it stands beside the pointer anyway.
        if (pos.x() + width() + 32 >= place.right())
            x = pos.x() - width() - 32;
        if (pos.y() + height() >= place.bottom())
            y = place.bottom() - height();
    }
    update();
    move(x, y);
}

void CoColorMagnifier::updateFromImage(const QImage &image, const QPointF &q, double scale, const QPoint &pos)
{
    if (q.x() >= 0 && q.y() >= 0 && q.x() < image.width() && q.y() < image.height() && scale > 0) {
        if (isHidden())
            show();
        QImage &sample = beginUpdate(1.0);
        const double c = ((sample.width() - 1) / 2) / scale;
        {
            // The inner scope ends the painter before endUpdate reads the sample.
            QPainter p(&sample);
            p.drawImage(QRectF(sample.rect()), image, QRectF(q.x() - c, q.y() - c, 2 * c + 1, 2 * c + 1));
        }
        endUpdate(pos, QRect());
    } else if (!isHidden()) {
        hide();
    }
}

void CoColorMagnifier::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect c = contentsRect();
    const double px = mZoom / mScale;
    const int s = 2 * mZoom * mRadius;
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(c, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The image overhangs the square by half a sample pixel on each side. With radius 5, zoom 6
    // and scale 1, 11 pixels cover -3 to 63, so the centre one covers 27 to 33, just where the
    // marker is drawn.
    const QRectF t(c.x() - px / 2, c.y() - px / 2, s + px, s + px);
    p.drawImage(t, mImage);
    const QPointF m = t.center() - QPointF(mZoom / 2, mZoom / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(QRect(int(m.x()), int(m.y()), mZoom, mZoom));
    p.setPen(Qt::white);
    p.drawRect(QRect(int(m.x() - 1), int(m.y() - 1), mZoom + 2, mZoom + 2));
    const QRect band(c.x(), c.y() + s, c.width(), c.height() - s);
    const QColor centre = color();
    // value() is the largest of red, green and blue, so pure blue counts as light and gets black
    // text.
    const bool light = centre.value() >= 128;
    p.setPen(Qt::NoPen);
    p.fillRect(band, QColor(qRed(mCenter), qGreen(mCenter), qBlue(mCenter)));
    p.setPen(light ? QColor(0, 0, 0, 32) : QColor(255, 255, 255, 32));
    p.drawLine(band.x(), band.y(), band.x() + band.width(), band.y());
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(light ? Qt::black : Qt::white);
    p.drawText(band, Qt::AlignCenter, mText);
}

// ---------------------------------------------------------------- picker

CoColorPicker::CoColorPicker(QWidget *parent)
    : QWidget(parent)
    , mSource(newDefaultSource())
{
    // Without a compositor a transparent window is not transparent: the picker
    // shows the frozen screen image instead and bypasses the window manager so
    // that it covers the screen exactly.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
    // An active modal widget blocks input to ordinary windows; a picker that is modal itself still
    // receives it.
    if (QApplication::activeModalWidget())
        setWindowModality(Qt::WindowModal);
    mMagnifier = new CoColorMagnifier(this);
    mMagnifier->hide();
    setCursor(Qt::CrossCursor);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held.
    setAttribute(Qt::WA_MouseTracking);
}

CoColorPicker::~CoColorPicker() = default;

void CoColorPicker::setDefaultScreenSource(SourceFactory factory)
{
    defaultSourceFactory() = std::move(factory);
}

void CoColorPicker::setScreenSource(std::unique_ptr<CoColorPickerScreenSource> source)
{
    // Clearing the flag makes the next show or capture grab from the new source. Closing does not
    // clear it, so a picker shown again keeps its earlier images.
    mSource = std::move(source);
    mFrozen = false;
}

void CoColorPicker::setScreen(int screen)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // An index out of range, such as -1, selects the primary screen.
    QScreen *target = screens.value(screen, QGuiApplication::primaryScreen());
    if (target)
        setGeometry(target->geometry());
}

void CoColorPicker::freeze()
{
    mScreens = mSource ? mSource->grab() : QList<CoColorPickerScreenSource::Screen>();
    mFrozen = true;
}

void CoColorPicker::captureImage(const QPoint &p)
{
    if (!mFrozen)
        freeze();
    const QPoint g = mapToGlobal(p);
    const int r = mMagnifier->radius();
    const QRect area(QPoint(g.x() - r, g.y() - r), QPoint(g.x() + r, g.y() + r));
    QList<const CoColorPickerScreenSource::Screen *> hit;
    for (const auto &s : qAsConst(mScreens))
        if (s.geometry.intersects(area))
            hit << &s;
    double f = 0;
    // The smallest scale among the touched screens wins, with 0 meaning none seen yet. Across
    // screens of scale 1 and 2, f is 1 and the part from the second is halved below.
    for (const auto *s : hit)
        f = f == 0 ? s->scale : qMin(f, s->scale);
    f = qMax(1.0, f);
    QImage &sample = mMagnifier->beginUpdate(f);
    {
        QPainter painter(&sample);
        for (const auto *s : hit) {
            const QRect o = area & s->geometry;
            const double sc = qMax(1.0, s->scale);
            const QRect src(qRound((o.x() - s->geometry.x()) * sc), qRound((o.y() - s->geometry.y()) * sc),
                            qRound(o.width() * sc), qRound(o.height() * sc));
            QImage part = s->image.copy(src);
            if (part.isNull())
                continue;
            // Fast transformation picks existing pixels instead of blending neighbours, so no
            // colour appears that was not on the screen.
            if (sc > f)
                part = part.scaled(qRound(part.width() * float(f / sc)), qRound(part.height() * float(f / sc)),
                                   Qt::IgnoreAspectRatio, Qt::FastTransformation);
            painter.drawImage(QPoint(int((o.x() - area.x()) * f), int((o.y() - area.y()) * f)), part);
        }
    }
    // Keeps the magnifier inside the picker when the pointer is on another screen.
    const QPoint limited(qBound(0, p.x(), qMax(0, width() - 1)), qBound(0, p.y(), qMax(0, height() - 1)));
    // The magnifier is a child of the picker, so it is placed in picker coordinates.
    mMagnifier->endUpdate(limited, QRect());
}

void CoColorPicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CoColorPicker::mouseMoveEvent(QMouseEvent *event)
{
    captureImage(event->localPos().toPoint());
}

void CoColorPicker::mousePressEvent(QMouseEvent *event)
{
    // Samples at the press itself, since no move need have come before it.
    captureImage(event->localPos().toPoint());
    const QColor c = mMagnifier->color();
    // close() emits closed(), so on a click it arrives before picked(). A slot on closed() must
    // therefore not delete the picker directly, nor take the signal alone as a cancel.
    close();
    Q_EMIT picked(c);
}

void CoColorPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect mine(mapToGlobal(QPoint(0, 0)), size());
    p.fillRect(rect(), Qt::black);
    for (const auto &s : qAsConst(mScreens)) {
        const QRect o = mine & s.geometry;
        if (o.isEmpty())
            continue;
        const QRectF src((o.x() - s.geometry.x()) * s.scale, (o.y() - s.geometry.y()) * s.scale,
                         o.width() * s.scale, o.height() * s.scale);
        p.drawImage(QRectF(o.translated(-mine.topLeft())), s.image, src);
    }
}

void CoColorPicker::showEvent(QShowEvent *event)
{
    // Show events come before the window appears, so the grab does not contain the picker.
    if (!mFrozen)
        freeze();
    QWidget::showEvent(event);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
    grabMouse();
    captureImage(mapFromGlobal(QCursor::pos()));
    mMagnifier->show();
    mMagnifier->raise();
}

void CoColorPicker::hideEvent(QHideEvent *event)
{
    // Released on hiding, not just on closing, so that no way of hiding leaves the input grabbed.
    releaseMouse();
    releaseKeyboard();
    QWidget::hideEvent(event);
    mMagnifier->hide();
}

void CoColorPicker::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
