/*
 * Lets the user choose a shape image: a button paints a thumbnail of the current file, and a click
 * opens a popup with a grid of images. A choice travels from the list through the popup's
 * onFileSelected and accept to its fileSelected signal, then to the button, which stores the path,
 * rebuilds the thumbnail and emits its own fileSelected. Kinds with previews also send paths
 * before the choice is final, so closing sends the selected path once more if the list stands on a
 * different one.
 */
#include "EditorFilmShapePicker.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoResource.h"
#include "LensflareLists.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Buttons and popups hold a reference to their kind, not a copy, so a kind must outlive both;
// these two have static storage. The button's fill and the list's background are set separately
// and have to be kept equal by hand: 102 here is 0x66 in the style sheet.
const EditorFilmShapeKind kBokehShapes{":/res/filter/bshape",
                                       "/free/bshape_t-001-circle.png",
                                       QColor(102, 102, 102),
                                       "CoImageListWidget #listWidget { qproperty-imageBackgroundColor: #666666; }",
                                       "bshape_t-",
                                       false,
                                       false};

const EditorFilmShapeKind kLightShapes{":/res/filter/lightshape",
                                       "/free/shape-101.png",
                                       QColor(0, 0, 0),
                                       "CoImageListWidget #listWidget { qproperty-imageBackgroundColor: #000000; }",
                                       "shape-",
                                       true,
                                       true};

} // namespace

// ---- popup

EditorFilmShapeListPopup::EditorFilmShapeListPopup(const EditorFilmShapeKind &kind, QWidget *parent)
    : CoPopup(parent, Qt::Popup)
    , mKind(kind)
{
    setCloseButtonEnabled(false);
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mList = new CoImageListWidget(content);
    mList->setImageSize(QSize(56, 56));
    mList->setImageMargin(QSize(4, 4));
    mList->setColumnCount(5);
    mList->setRowCount(8);
    mList->setStyleSheet(QLatin1String(kind.listStyleSheet));
    mList->setItemDelegate(new CoImageListFileItemDelegate(QList<QString>()));
    layout->addWidget(mList, 1);

    auto *bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    auto *cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setIconModeBox();
    cancel->setText(tr("cancel"));
    connect(cancel, &CoIconButton::clicked, this, &CoPopup::reject);
    row->addWidget(cancel);
    auto *apply = new CoIconButton(QStringLiteral("common_apply"), bottom);
    apply->setObjectName(QStringLiteral("okButton"));
    apply->setIconModeApply();
    apply->setText(tr("ok"));
    connect(apply, &CoIconButton::clicked, this, &EditorFilmShapeListPopup::accept);
    row->addWidget(apply);
    layout->addWidget(bottom);
    setContentWidget(content);

    connect(mList, &CoImageListWidget::fileSelected, this, &EditorFilmShapeListPopup::onFileSelected);
    // Without previews nothing is sent before accept, so closing has nothing to take back.
    if (kind.previews)
        connect(this, &CoPopup::closed, this, &EditorFilmShapeListPopup::onClosed);
    // Filling the list here means that a setFile after construction, as in onButtonClicked, meets
    // a list that already has its data.
    loadData();
}

QString EditorFilmShapeListPopup::file() const
{
    return mList->filePath();
}

void EditorFilmShapeListPopup::setFile(const QString &file)
{
    mList->setFilePath(file);
}

// With the prefix "bshape_t-" the key "bshape_t-001-circle" becomes "001 circle". The prefix goes
// first, because it contains a "-" itself and would no longer match once the dashes are blanks.
QString EditorFilmShapeListPopup::displayName(const QString &key, const QString &prefix)
{
    QString name = key;
    if (!prefix.isEmpty())
        name.remove(prefix);
    return name.replace(QLatin1Char('-'), QLatin1Char(' '));
}

QList<CoImageListGroup> EditorFilmShapeListPopup::loadGroups(const QString &root, const QString &prefix)
{
    return LensflareEngine::loadContentGroups(root, {QStringLiteral("/free"), QStringLiteral("/pro")},
                                              {QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                                              [&prefix](CoImageListItem &item) { item.name = displayName(item.key, prefix); });
}

void EditorFilmShapeListPopup::loadData()
{
    mList->setData(loadGroups(CoResource::path(QLatin1String(mKind.folder)), QLatin1String(mKind.namePrefix)));
}

void EditorFilmShapeListPopup::accept()
{
    // Sent before the base class accepts, so the button already has the new path when the popup
    // finishes.
    Q_EMIT fileSelected(mKind.sendsSelected ? mList->selectedFilePath() : mList->filePath());
    CoPopup::accept();
}

void EditorFilmShapeListPopup::onFileSelected(QString, bool doubleClick)
{
    // A click or double click settles the choice. Any other selection change counts as a preview
    // at most, and is passed on only if the kind has previews and tracking is on.
    if (mList->isClicked() || doubleClick) {
        accept();
        return;
    }
    if (mKind.previews && mTracking)
        Q_EMIT fileSelected(mList->filePath());
}

void EditorFilmShapeListPopup::onClosed()
{
    // The last preview may have left the receiver on a shape that was not chosen; sending the
    // selected path puts it back. When both paths agree there is nothing to undo and no signal
    // goes out.
    if (mList->filePath() != mList->selectedFilePath())
        Q_EMIT fileSelected(mList->selectedFilePath());
}

EditorFilmBokehShapeListPopup::EditorFilmBokehShapeListPopup(QWidget *parent)
    : EditorFilmShapeListPopup(kBokehShapes, parent)
{
}

EditorFilmLightShapeListPopup::EditorFilmLightShapeListPopup(QWidget *parent)
    : EditorFilmShapeListPopup(kLightShapes, parent)
{
}

// ---- button

EditorFilmShapeButton::EditorFilmShapeButton(const EditorFilmShapeKind &kind, QWidget *parent)
    : QAbstractButton(parent)
    , mKind(kind)
    , mBorderColor(128, 128, 128)
    , mColor(kind.color)
    , mFilePath(CoResource::path(QLatin1String(kind.folder)) + QLatin1String(kind.initialFile))
{
    setMinimumSize(32, 24);
    mThumb = makeThumb(mFilePath);
    connect(this, &QAbstractButton::clicked, this, &EditorFilmShapeButton::onButtonClicked);
}

QSize EditorFilmShapeButton::sizeHint() const
{
    return QSize(66, 24);
}

void EditorFilmShapeButton::setBorderColor(const QColor &color)
{
    mBorderColor = color;
    update();
}

void EditorFilmShapeButton::setColor(const QColor &color)
{
    mColor = color;
    update();
}

// Emits nothing, so code that sets a path does not get its own change back; fileSelected comes
// only from a choice in the popup.
void EditorFilmShapeButton::setFilePath(const QString &path)
{
    mFilePath = path;
    mThumb = makeThumb(path);
    update();
}

QImage EditorFilmShapeButton::makeThumb(const QString &path)
{
    QImage image = QImageReader(path).read();
    if (image.isNull())
        return QImage();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only the width decides, and the image is halved just once: 100 x 60 becomes 50 x 30, while
    // 200 x 120 stays above the limit at 100 x 60. paintEvent fits the result to the button in
    // either case.
    if (image.width() > 48)
        image = image.scaled(qRound(image.width() / 2.0), qRound(image.height() / 2.0), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return image;
}

void EditorFilmShapeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF r(contentsRect());
    // The pattern goes under the colour so that it shows through when the colour is translucent;
    // an opaque colour covers it.
    painter.fillRect(r, QBrush(*CoResource::backgroundPattern()));
    painter.fillRect(r, mColor);
    painter.setPen(QPen(mBorderColor, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the one-pixel pen on the centres of the edge pixels, so the line
    // stays sharp and inside the widget.
    painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    if (mFilePath.isEmpty() || mThumb.isNull())
        return;
    const QRectF inner = r.adjusted(2, 2, -2, -2);
    // The smaller ratio fits the whole image without distortion. A 66 x 24 button leaves 62 x 20
    // inside, so a 50 x 30 thumbnail gets min(1.24, 0.67) and is drawn about 33 x 20, centred.
    const double s = std::min(inner.width() / mThumb.width(), inner.height() / mThumb.height());
    // Very long or flat images would shrink to less than a pixel on one side; one pixel is the
    // least drawn.
    const QSizeF drawn(std::max(1.0, mThumb.width() * s), std::max(1.0, mThumb.height() * s));
    const QRectF target(inner.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    painter.drawImage(target, mThumb);
}

// Each click builds a new popup that deletes itself on closing, so no pointer to it is kept.
// Tracking is handed over at this moment; changing it on the button later does not reach a popup
// that is already open.
void EditorFilmShapeButton::onButtonClicked()
{
    EditorFilmShapeListPopup *popup = createPopup(window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFile(mFilePath);
    if (mKind.previews)
        popup->setTracking(mTracking);
    // Connected after setFile, so that nothing the popup emits while its start path is being set
    // can come back as a choice.
    connect(popup, &EditorFilmShapeListPopup::fileSelected, this, &EditorFilmShapeButton::onFileSelected);
    popup->setAnchorWidget(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
}

void EditorFilmShapeButton::onFileSelected(QString filePath)
{
    setFilePath(filePath);
    Q_EMIT fileSelected(filePath);
}

EditorFilmBokehShapeButton::EditorFilmBokehShapeButton(QWidget *parent)
    : EditorFilmShapeButton(kBokehShapes, parent)
{
}

// For "bshape_t-001-circle.png" the companions are "bshape-001-circle-001.png" to
// "bshape-001-circle-003.png" in the same folder. The chosen file itself comes first in the list,
// with its name unchanged.
QStringList EditorFilmBokehShapeButton::bokehFilePath() const
{
    const QFileInfo info(filePath());
    const QString folder = info.path();
    const QString base = info.completeBaseName().replace(QStringLiteral("bshape_t"), QStringLiteral("bshape"));
    const QString suffix = info.suffix();
    QStringList paths{filePath()};
    for (const char *n : {"-001.", "-002.", "-003."})
        paths << folder + QLatin1Char('/') + base + QLatin1String(n) + suffix;
    return paths;
}

EditorFilmShapeListPopup *EditorFilmBokehShapeButton::createPopup(QWidget *parent) const
{
    return new EditorFilmBokehShapeListPopup(parent);
}

EditorFilmLightShapeButton::EditorFilmLightShapeButton(QWidget *parent)
    : EditorFilmShapeButton(kLightShapes, parent)
{
}

EditorFilmShapeListPopup *EditorFilmLightShapeButton::createPopup(QWidget *parent) const
{
    return new EditorFilmLightShapeListPopup(parent);
}
