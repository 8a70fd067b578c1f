/*
 * Shows the properties of the OpenCL devices as one HTML table in a modal window of fixed size.
 * The constructor builds the text once from the device description and the stored settings, so a
 * later change of either does not reach an open dialog.
 */
#include "GpuinfoDialog.h"

#include "CoConfig.h"
#include "GpuDeviceSource.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QTextBrowser>

namespace {
// Inserts both texts as HTML, so the caller escapes whatever comes from a driver.
QString row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td>") + label + QStringLiteral("</td><td style='padding-left:10px;'>") + value
           + QStringLiteral("</td></tr>");
}
} // namespace

GpuinfoDialog::GpuinfoDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("gpu/gpuinfo"));

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(16);

    auto *text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("description"));
    text->setMinimumSize(640, 480);
    text->setHtml(makeDescription());
    grid->addWidget(text, 0, 0);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 1, 0);

    setModal(true);
}

QString GpuinfoDialog::makeDescription() const
{
    const bool accelerationOn = CoConfig::value(QStringLiteral("System/GpuAccelerationOn"), false).toBool();
    const QString name = GpuDeviceSource::configName();
    const int index = GpuDeviceSource::configIndex();

    QString rows;
    // Stays -1 unless a device matches, which the summary reports as "none".
    int marked = -1;
    // Devices are numbered over all platforms, not by their "devno".
    int counter = 0;
    // Two platforms with one device each give the numbers 0 and 1 here, even if both devices carry
    // "devno" 0.
    const QVariantList devices = GpuDeviceSource::devices(GpuDeviceSource::description());
    for (const QVariant &entry : devices) {
        const QVariantMap device = entry.toMap();
        QString heading;
        if (accelerationOn && GpuDeviceSource::isSelection(device, name, index)) {
            heading = QStringLiteral("\n#Device : %1 <font color=\"red\">[selected]</font>").arg(counter);
            marked = counter;
        } else {
            heading = QStringLiteral("\n#Device : %1 ").arg(counter);
        }
        rows += QStringLiteral("<tr><td><b>") + heading + QStringLiteral("</b></td></tr>");

        const QVariantList info = device.value(QStringLiteral("info")).toList();
        for (const QVariant &line : info) {
            // A line holds a name and a value parted by a tab. Trimming comes first, so a name
            // followed by a tab and nothing else yields one part and is skipped, as is a line
            // without a tab. Parts after the second are dropped.
            const QStringList parts = line.toString().trimmed().split(QLatin1Char('\t'));
            if (parts.size() < 2)
                continue;
            rows += row(parts.at(0).trimmed().toHtmlEscaped(), parts.at(1).toHtmlEscaped());
        }
        // An empty row sets the device apart from the next one.
        rows += row(QString(), QString());
        ++counter;
    }

    const QString summary = marked < 0 ? QStringLiteral("Selected device : none")
                                       : QStringLiteral("Selected device : %1").arg(marked);
    return QStringLiteral("<table><tr><td><b>") + summary + QStringLiteral("</b></td></tr>") + rows
           + QStringLiteral("</table>");
}
