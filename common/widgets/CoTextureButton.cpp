#include "CoTextureButton.h"

#include "CoBrush.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "CoSys.h"

#include <QApplication>
#include <QScreen>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>

namespace {

// Thumbnails are small pictures; anything larger is not a thumbnail.
constexpr int kMaxThumbnailSide = 1024;

QImage readThumbnail(const QString &file)
{
    QImageReader reader(file);
    const QSize s = reader.size();
    if (!s.isValid() || s.width() > kMaxThumbnailSide || s.height() > kMaxThumbnailSide)
        return QImage();
    return reader.read();
}

} // namespace

namespace CoTextureButtonPrivate {

int Popup::listHeight(int availableHeight)
{
    return qMax(72, qMin(396, int(0.9f * availableHeight) - 260));
}

Popup::Popup(QWidget *parent)
    : CoPopup(parent, Qt::Popup)
{
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(8);
    mList = CoSwatchPopup::newList(content, new CoImageListFileItemDelegate({QStringLiteral("-t.png")}));
    mList->setFixedHeight(listHeight(screen()->availableGeometry().height()));
    grid->addWidget(mList, 0, 0, 1, 2);
    struct Row {
        QString label;
        double min, stop, max, value;
    };
    const Row rows[6] = {{tr("scale") + QStringLiteral(" (%)"), 50, 100, 200, 100},
                         {QStringLiteral("X (%)"), -50, 0, 50, 0},
                         {QStringLiteral("Y (%)"), -50, 0, 50, 0},
                         {tr("rotate/title") + QStringLiteral(" (\u00b0)"), -180, 0, 180, 0},
                         {tr("color/hue"), -180, 0, 180, 0},
                         {tr("color/saturation"), -100, 0, 100, 0}};
    for (int i = 0; i < 6; ++i) {
        CoSliderBox *b =
            CoSwatchPopup::addBox(grid, i + 1, rows[i].label, rows[i].min, rows[i].stop, rows[i].max, rows[i].value);
        connect(b, &CoSliderBox::valueChanged, this, &Popup::onSliderChanged);
        mBoxes << b;
    }
    CoSliderBox::adjustGroupLayout(mBoxes);
    grid->addWidget(CoSwatchPopup::addButtons(this, content, &mRestore), 7, 0, 1, 2);
    connect(mRestore, &QAbstractButton::clicked, this, &Popup::onRestoreButtonClicked);
    setContentWidget(content);
    setCloseButtonEnabled(false);
    connect(mList, &CoImageListWidget::fileSelected, this, &Popup::onFileSelected);
    connect(this, &CoPopup::closed, this, &Popup::onClosed);
    updateUI();
}

Popup::~Popup() = default;

void Popup::load(const QString &root)
{
    QList<CoImageListItem> entries;
    for (const char *sub : {"/free", "/pro", "/test"}) {
        const QString folder = root + QLatin1String(sub);
        for (const QString &file : CoSwatchPopup::listFiles(folder, QStringLiteral("*.jpg"))) {
            const QString key = QFileInfo(file).completeBaseName();
            if (key.endsWith(QLatin1String("-t")))
                continue;
            entries << CoImageListItem(key, key, folder + QLatin1Char('/') + file, Qt::darkGray, QVariant());
        }
    }
    CoSwatchPopup::sortByKey(entries);
    mList->setData({CoImageListGroup(QString(), entries)});
}

void Popup::setTracking(bool tracking)
{
    mTracking = tracking;
    for (CoSliderBox *b : qAsConst(mBoxes))
        b->setTracking(tracking);
}

void Popup::setTexture(const QString &texture, double scale, const QPoint &offset, int angle, int hue,
                       int saturation)
{
    mTexture = mOpenTexture = texture;
    mScale = mOpenScale = scale;
    mOffset = mOpenOffset = offset;
    mAngle = mOpenAngle = angle;
    mHue = mOpenHue = hue;
    mSaturation = mOpenSaturation = saturation;
    mList->setFilePath(texture);
    CoSwatchPopup::setValues(mBoxes, {scale * 100, double(offset.x()), double(offset.y()), double(angle),
                                      double(hue), double(saturation)});
    updateUI();
}

void Popup::updateUI()
{
    const bool whole = mTexture.contains(QLatin1String("-nop."));
    for (int i = 0; i < 3; ++i)
        mBoxes.at(i)->setEnabled(!whole);
    mRestore->setEnabled(mScale != 1.0 || mOffset != QPoint() || mAngle != 0 || mHue != 0 || mSaturation != 0);
}

void Popup::_emitCurrent()
{
    Q_EMIT textureChanged(mTexture, mScale, mOffset, mAngle, mHue, mSaturation);
}

void Popup::onFileSelected(QString filePath, bool doubleClick)
{
    if (doubleClick) {
        accept();
        return;
    }
    mTexture = filePath;
    if (mTracking)
        _emitCurrent();
    updateUI();
}

void Popup::onSliderChanged(double value)
{
    const int i = mBoxes.indexOf(qobject_cast<CoSliderBox *>(sender()));
    switch (i) {
    case 0: mScale = value / 100; break;
    case 1: mOffset.setX(int(value)); break;
    case 2: mOffset.setY(int(value)); break;
    case 3: mAngle = int(value); break;
    case 4: mHue = int(value); break;
    case 5: mSaturation = int(value); break;
    default: return;
    }
    if (mTracking)
        _emitCurrent();
    updateUI();
}

void Popup::onRestoreButtonClicked()
{
    mScale = 1.0;
    mOffset = QPoint();
    mAngle = mHue = mSaturation = 0;
    CoSwatchPopup::setValues(mBoxes, {100, 0, 0, 0, 0, 0});
    if (mTracking)
        _emitCurrent();
    updateUI();
}

void Popup::onClosed()
{
    const int report = CoSwatchPopup::closingReport(mTracking, result() == 1, mList);
    if (report == 1)
        _emitCurrent();
    else if (report == 2)
        Q_EMIT textureChanged(mOpenTexture, mOpenScale, mOpenOffset, mOpenAngle, mOpenHue, mOpenSaturation);
}

} // namespace CoTextureButtonPrivate

CoTextureButton::CoTextureButton(QWidget *parent)
    : CoSwatchButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &CoTextureButton::onButtonClicked);
}

QString CoTextureButton::thumbnailPath(const QString &texture)
{
    const int dot = texture.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : texture.left(dot) + QStringLiteral("-t.png");
}

void CoTextureButton::setTexture(const QString &texture)
{
    mTexture = texture;
    updateTextureImage();
}

void CoTextureButton::updateTextureImage()
{
    const QString thumb = thumbnailPath(CoBrush::texturePath(mTexture));
    mThumbnail = thumb.isEmpty() ? QImage() : readThumbnail(thumb);
    update();
}

void CoTextureButton::onButtonClicked()
{
    auto *popup = new CoTextureButtonPrivate::Popup(window());
    popup->load(CoBrush::defaultTexturePath());
    popup->setTracking(mTracking);
    popup->setTexture(mTexture, mScale, mOffset, mAngle, mHue, mSaturation);
    connect(popup, &CoTextureButtonPrivate::Popup::textureChanged, this, &CoTextureButton::onTextureChanged);
    showPopup(popup);
    if (mTracking && mTexture.isEmpty())
        Q_EMIT textureChanged(mTexture);
}

void CoTextureButton::onTextureChanged(QString t, double s, QPoint o, int a, int h, int sat)
{
    if (t == mTexture && s == mScale && o == mOffset && a == mAngle && h == mHue && sat == mSaturation)
        return;
    const bool newTexture = t != mTexture;
    mTexture = t;
    mScale = s;
    mOffset = o;
    mAngle = a;
    mHue = h;
    mSaturation = sat;
    if (newTexture)
        updateTextureImage();
    Q_EMIT textureChanged(mTexture);
}

