// The output page of the gallery: the folder and naming panels as a batch save
// dialog binds them, with the naming example that follows every change and a
// save-as button that runs the save dialog; below them the format panel, whose
// quality control estimates the JPEG size of a sample photo and opens its preview,
// and the image size fields.
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "ImageSizeWidget.h"
#include "SaveLocationWidget.h"
#include "SaveNameWidget.h"
#include "SaveOptionWidget.h"
#include "SaveUtils.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <cmath>

namespace Gallery {

namespace {

// A landscape of sky, sun and hills with a little grain, so that its JPEG sizes are
// those of a photo.
QImage samplePhoto()
{
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 520);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(250, 190, 120));
    painter.fillRect(image.rect(), sky);
    QRadialGradient sun(860, 380, 90);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    painter.drawEllipse(QPointF(860, 380), 90, 90);
    const QColor hills[] = {QColor(70, 110, 80), QColor(45, 80, 55), QColor(30, 55, 40)};
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path(QPointF(0, 800));
        for (int x = 0; x <= 1200; x += 20)
            path.lineTo(x, 470 + layer * 90 + 40 * std::sin(x / (130.0 + layer * 40) + layer * 2));
        path.lineTo(1200, 800);
        painter.setBrush(hills[layer]);
        painter.drawPath(path);
    }
    painter.end();
    QRandomGenerator grain(20);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(grain.bounded(13)) - 6;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image;
}

} // namespace

QWidget *buildOutputPage(bool advanced)
{
    const QString key = QStringLiteral("Gallery/Save");
    CoConfig::setValue(key + QStringLiteral(".SaveLocation"),
                       QVariantMap{{QStringLiteral("type"), QStringLiteral("subfolder")},
                                   {QStringLiteral("subfolder"), QStringLiteral("resized")}});
    CoConfig::setValue(key + QStringLiteral(".SaveName"),
                       QVariantMap{{QStringLiteral("mode"), advanced ? QStringLiteral("advanced") : QStringLiteral("basic")},
                                   {QStringLiteral("basicType"), QStringLiteral("suffix")},
                                   {QStringLiteral("nameFormat"), QStringLiteral("NDT")},
                                   {QStringLiteral("separator"), QStringLiteral("_")},
                                   {QStringLiteral("dateFormat"), QStringLiteral("YYYY-MM-DD")},
                                   {QStringLiteral("timeFormat"), QStringLiteral("HH-MM-SS")}});

    auto *window = new QDialog;
    window->setObjectName(QStringLiteral("outputPage"));
    window->setWindowTitle(QStringLiteral("Output options"));
    auto *layout = new QVBoxLayout(window);
    auto *panels = new QHBoxLayout;
    auto *location = new SaveLocationWidget;
    location->initConfig(key);
    auto *naming = new SaveNameWidget;
    naming->initConfig(key, QStringLiteral("batch_"), QStringLiteral("_batch"));
    naming->setExampleExtension(QStringLiteral("png"));
    // As the batch save dialog does: the unchanged name only away from the sources.
    auto allowOriginalName = [location, naming] {
        naming->setOriginalEnabled(location->config().type != SaveLocationConfig::Original);
    };
    QObject::connect(location, &SaveLocationWidget::configChanged, naming, allowOriginalName);
    allowOriginalName();
    location->setMinimumWidth(300);
    panels->addWidget(location);
    panels->addWidget(naming, 1);
    layout->addLayout(panels);

    // The format panel as the batch save dialog shows it, and the image size fields
    // as the resize tool binds them.
    CoConfig::setValue(key + QStringLiteral(".SaveOption"),
                       QVariantMap{{QStringLiteral("jpegQuality"), QStringLiteral("80")},
                                   {QStringLiteral("format"), QStringLiteral("jpeg")},
                                   {QStringLiteral("backup"), QStringLiteral("false")}});
    auto *formats = new QHBoxLayout;
    auto *option = new SaveOptionWidget;
    option->setFormatEnabled(true);
    option->initConfig(key);
    const QImage photo = samplePhoto();
    option->setImage(photo);
    option->setDpi(300);
    auto *sizeGroup = new QGroupBox(QStringLiteral("Image size"));
    auto *sizeLayout = new QVBoxLayout(sizeGroup);
    auto *size = new ImageSizeWidget;
    size->setMaxSizePx(20000, 20000);
    size->setSizePx(photo.width(), photo.height());
    size->setAspectRatio(photo.width(), photo.height());
    sizeLayout->addWidget(size);
    sizeLayout->addStretch();
    formats->addWidget(option, 3);
    formats->addWidget(sizeGroup, 2);
    layout->addLayout(formats);

    auto *saveRow = new QHBoxLayout;
    auto *saveAs = new QPushButton(QObject::tr("save/saveas") + QChar(0x2026));
    auto *chosen = new QLabel;
    saveRow->addWidget(saveAs);
    saveRow->addWidget(chosen, 1);
    layout->addLayout(saveRow);
    QObject::connect(saveAs, &QPushButton::clicked, window, [window, chosen] {
        QString path;
        QString format;
        if (SaveUtils::getSaveImageFileName(window, QObject::tr("save/saveas"), QString(), QStringLiteral("photo.heic"),
                                            QStringLiteral("-side"), path, format))
            chosen->setText(path + QStringLiteral(" (") + format + QLatin1Char(')'));
    });
    return window;
}

} // namespace Gallery
