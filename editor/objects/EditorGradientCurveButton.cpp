/*
 * Shows the chosen duo curve as a painted button face and lets the user pick another from a popup
 * grid. The constructor loads the curve files once; afterwards curves are referred to by their
 * index in mCurves. mSavedIndex is the committed choice and mCurrentIndex the one shown, and they
 * differ only while a hover preview is on. Hovering, choosing and dismissing go through _show(),
 * which repaints the face and emits changed(), whereas setCurve() moves both indexes without a
 * signal.
 */
#include "EditorGradientCurveButton.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoResource.h"
#include "CoSys.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace {

constexpr int kCurvePreviewSize = 40;
constexpr int kCurveColumns = 5;

} // namespace

EditorGradientCurveButton::EditorGradientCurveButton(QWidget *parent)
    : QAbstractButton(parent)
{
    QVector<QPair<QString, QString>> files;
    for (const QFileInfo &file :
         CoResource::filesBelow(CoResource::path(QStringLiteral(":/res/object/gradient")), {QStringLiteral("*.acv")}))
        files.append({file.completeBaseName().toLower(), file.filePath()});
    // Pairs sort by lower-case name, then by path, so the grid order depends neither on letter
    // case nor on the order of the file listing.
    std::sort(files.begin(), files.end());
    mCurves.reserve(files.size());
    for (const auto &file : files) {
        Curve curve{ file.first, file.second, EditorGradient() };
        // A disabled gradient would paint as one solid colour instead of the ramp.
        curve.preview.setEnabled(true);
        curve.preview.setType(EditorGradient::Duo);
        curve.preview.setDuoCurve(file.second);
        curve.preview.setDuoColor0(Qt::white);
        curve.preview.setDuoColor1(Qt::black);
        mCurves.append(curve);
    }

    setMinimumWidth(48);
    setFixedHeight(24);
    connect(this, &QAbstractButton::clicked, this, &EditorGradientCurveButton::onButtonClicked);
}

// Paths are compared exactly. Since 0 also stands for an unknown path, and for an empty list,
// callers check the index with _valid() before using it.
int EditorGradientCurveButton::findIndex(const QString &path) const
{
    for (int i = 0; i < mCurves.size(); ++i) {
        if (mCurves.at(i).path == path)
            return i;
    }
    return 0;
}

QString EditorGradientCurveButton::curve() const
{
    return _valid(mCurrentIndex) ? mCurves.at(mCurrentIndex).path : QString();
}

void EditorGradientCurveButton::setCurve(const QString &path)
{
    mSavedIndex = mCurrentIndex = findIndex(path);
    mPixmapDirty = true;
    update();
}

void EditorGradientCurveButton::emitChanged()
{
    if (!_valid(mCurrentIndex))
        return;
    mPixmapDirty = true;
    update();
    Q_EMIT changed(mCurves.at(mCurrentIndex).path);
}

void EditorGradientCurveButton::_show(int index)
{
    mCurrentIndex = index;
    emitChanged();
}

// The image is made in device pixels, 80 by 80 for size 40 and scale 2, and carries no pixel
// ratio, so whoever draws it must give the logical size. The gradient is not const because
// createBrush() may rebuild its stops.
QPixmap EditorGradientCurveButton::createPixmap(EditorGradient *gradient, const QSize &size, double scale)
{
    QImage image(qRound(size.width() * scale), qRound(size.height() * scale), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and a ramp with transparency would let them show
    // through.
    image.fill(0);
    {
        // The inner block ends the painter before the image is converted.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF rect(0, 0, image.width(), image.height());
        painter.fillRect(rect, gradient->createBrush(rect));
    }
    return QPixmap::fromImage(image);
}

void EditorGradientCurveButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect contents = contentsRect();
    // Leaves before the pixmap is touched, so a stale face stays marked and is rebuilt at the
    // first paint after enabling.
    if (!isEnabled()) {
        painter.setOpacity(0.3);
        painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(contents);
        return;
    }
    if (mPixmapDirty) {
        mPixmapDirty = false;
        mPixmap = _valid(mCurrentIndex)
            ? createPixmap(&mCurves[mCurrentIndex].preview, contents.size(), CoSys::scaleFactor(this))
            : QPixmap();
    }
    if (!mPixmap.isNull())
        painter.drawPixmap(contents, mPixmap);
    // PE_Widget lets a style sheet draw its background and border for this class; it comes last
    // and so lies over the ramp.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void EditorGradientCurveButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    mPixmapDirty = true;
    update();
}

void EditorGradientCurveButton::onButtonClicked()
{
    CoFix::fixHover(this);
    auto *frame = new QFrame;
    // Without tracking, Qt reports moves only while a mouse button is held. Frame and buttons both
    // need it for the hover preview in eventFilter().
    frame->setMouseTracking(true);
    frame->installEventFilter(this);
    auto *grid = new QGridLayout(frame);
    grid->setSpacing(8);
    auto *group = new QButtonGroup(frame);
    const double scale = CoSys::scaleFactor(this);
    for (int j = 0; j < mCurves.size(); ++j) {
        auto *button = new CoIconButton(frame);
        const QPixmap preview = createPixmap(&mCurves[j].preview, QSize(kCurvePreviewSize, kCurvePreviewSize), scale);
        button->setIconPixmap(preview, preview, QSize(kCurvePreviewSize, kCurvePreviewSize));
        button->setStyleSheet(QStringLiteral("padding: 2px;"));
        // Links the button to its curve; eventFilter() and onCurveButtonClicked() read it back.
        button->setProperty("_index", j);
        button->setCheckable(true);
        button->setChecked(j == mSavedIndex);
        button->setMouseTracking(true);
        // Fills row by row: j = 7 lands in row 1, column 2.
        grid->addWidget(button, j / kCurveColumns, j % kCurveColumns);
        group->addButton(button);
    }
    // Happens when mSavedIndex matches no curve; the mark changes neither index.
    if (!group->checkedButton() && !group->buttons().isEmpty())
        group->buttons().first()->setChecked(true);
    connect(group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &EditorGradientCurveButton::onCurveButtonClicked);

    auto *popup = new CoPopup(window(), Qt::Popup);
    popup->setObjectName(QStringLiteral("curvePopup"));
    // The popup is deleted when closed, and each click builds a new grid.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonEnabled(false);
    popup->setContentWidget(frame);
    popup->setAnchorWidget(this, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    connect(popup, &CoPopup::rejected, this, &EditorGradientCurveButton::onRejected);
    popup->show();
}

void EditorGradientCurveButton::onCurveButtonClicked(QAbstractButton *button)
{
    // The choice is committed before the popup closes, so if closing emits rejected(),
    // onRejected() finds both indexes equal and does not take the choice back.
    mSavedIndex = button->property("_index").toInt();
    _show(mSavedIndex);
    if (QWidget *popup = button->window())
        popup->close();
}

// Watches the popup's frame and consumes nothing: each event goes on to the base class.
bool EditorGradientCurveButton::eventFilter(QObject *watched, QEvent *event)
{
    auto *frame = qobject_cast<QFrame *>(watched);
    if (mTracking && frame) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent *>(event)->localPos().toPoint();
            // childAt() gives the innermost widget, so the climb below goes up to the direct child
            // of the frame, which is the one that carries "_index".
            const QWidget *child = frame->childAt(at);
            // Moves over the gaps between the buttons change nothing.
            while (child && child->parentWidget() != frame)
                child = child->parentWidget();
            if (child) {
                const QVariant index = child->property("_index");
                // Moving about within one button must not emit changed() again at every mouse
                // event.
                if (index.isValid() && index.toInt() != mCurrentIndex)
                    _show(index.toInt());
            }
        } else if (event->type() == QEvent::Leave && mCurrentIndex != mSavedIndex) {
            _show(mSavedIndex);
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

void EditorGradientCurveButton::onRejected()
{
    if (mTracking && mCurrentIndex != mSavedIndex)
        _show(mSavedIndex);
}
