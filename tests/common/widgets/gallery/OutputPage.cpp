// The output page of the gallery: the folder and naming panels as a batch save
// dialog binds them, with the naming example that follows every change and a
// save-as button that runs the save dialog.
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "SaveLocationWidget.h"
#include "SaveNameWidget.h"
#include "SaveUtils.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Gallery {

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
