/*
 * Offers the GPUs as radio buttons and keeps the choice in memory until the caller has it written
 * to the settings. The description is read once in the constructor, so the buttons and the later
 * count work on the same devices. The caller loads the stored choice with numGpu() before select()
 * checks the matching button; clicks then replace the choice, and writeConfig() stores it.
 */
#include "GpuselectDialog.h"

#include "CoConfig.h"
#include "CoScrollArea.h"
#include "GpuDeviceSource.h"
#include "GpuinfoDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kName = QStringLiteral("name");
const QString kIndex = QStringLiteral("index");
const QString kControl = QStringLiteral("control");

QObject *control(const QVariant &gpu)
{
    return static_cast<QObject *>(gpu.toMap().value(kControl).value<void *>());
}
} // namespace

GpuselectDialog::GpuselectDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("gpu/usegpu"));
    auto *grid = new QGridLayout(this);

    auto *scroll = new CoScrollArea(Qt::Vertical, this);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);

    mSelection.insert(kName, QString());
    mSelection.insert(kIndex, -1);
    mDescription = GpuDeviceSource::description();
    const QVariantList devices = GpuDeviceSource::devices(mDescription);
    for (const QVariant &entry : devices) {
        QVariantMap device = entry.toMap();
        if (!GpuDeviceSource::isGpu(device))
            continue;
        // Auto-exclusive siblings: one of them is checked at a time.
        auto *radio = new QRadioButton(device.value(QStringLiteral("devname")).toString(), content);
        // clicked comes from the user's action and not from setChecked(), so the check made by
        // select() does not run onChanged().
        connect(radio, &QRadioButton::clicked, this, &GpuselectDialog::onChanged);
        column->addWidget(radio);
        // The button travels inside the device map, which lets onChanged() get from the clicked
        // button to its device and select() from a device to its button.
        device.insert(kControl, QVariant::fromValue(static_cast<void *>(radio)));
        mGpuList.append(device);
    }
    // Added after the buttons, so that spare height gathers below them.
    column->addStretch();
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Help)->setText(tr("gpu/gpuinfo"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &GpuselectDialog::onInfo);

    grid->addWidget(scroll, 0, 0);
    grid->addWidget(buttons, 1, 0);
    setModal(true);
}

int GpuselectDialog::numGpu()
{
    const QString name = GpuDeviceSource::configName();
    const int index = GpuDeviceSource::configIndex();
    // Overwrites the choice in memory: called after a click, this would discard what the user
    // picked.
    mSelection.insert(kName, name);
    mSelection.insert(kIndex, index);

    int count = 0;
    bool matched = false;
    QVariantMap first;
    const QVariantList devices = GpuDeviceSource::devices(mDescription);
    for (const QVariant &entry : devices) {
        const QVariantMap device = entry.toMap();
        if (!GpuDeviceSource::isGpu(device))
            continue;
        // The first GPU is remembered as the fallback, while the loop goes on to count the rest.
        if (count++ == 0)
            first = device;
        matched = matched || GpuDeviceSource::isSelection(device, name, index);
    }
    if (count == 0) {
        mSelection.insert(kName, QString());
        mSelection.insert(kIndex, -1);
    } else if (!matched) {
        // If index 1 was stored with one name and device 1 now has another, nothing matches and
        // the first GPU is taken. The settings keep the old pair until writeConfig().
        _setSelection(first);
    }
    return count;
}

void GpuselectDialog::select()
{
    // After numGpu() the index is that of a listed GPU, or -1 when there are none; the list is
    // then empty and no button is checked.
    const int index = mSelection.value(kIndex).toInt();
    for (const QVariant &gpu : qAsConst(mGpuList)) {
        if (gpu.toMap().value(QStringLiteral("devno")).toInt() == index) {
            if (auto *radio = qobject_cast<QRadioButton *>(control(gpu)))
                radio->setChecked(true);
            return;
        }
    }
}

void GpuselectDialog::writeConfig()
{
    CoConfig::setValue(QStringLiteral("System/GpuSelection.Name"), mSelection.value(kName).toString());
    CoConfig::setValue(QStringLiteral("System/GpuSelection.Index"), mSelection.value(kIndex).toInt());
}

// Finds the device by sender(), so this works only when called through a button's signal. The flag
// is not needed: a clicked button of an exclusive group ends up checked.
void GpuselectDialog::onChanged(bool checked)
{
    Q_UNUSED(checked)
    for (const QVariant &gpu : qAsConst(mGpuList)) {
        if (control(gpu) == sender()) {
            _setSelection(gpu.toMap());
            return;
        }
    }
}

void GpuselectDialog::onInfo()
{
    auto *info = new GpuinfoDialog(this);
    // show() returns at once, so the window has to delete itself; otherwise each one opened would
    // live on as a child until this dialog is destroyed.
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->show();
}

void GpuselectDialog::_setSelection(const QVariantMap &device)
{
    mSelection.insert(kName, device.value(QStringLiteral("devname")).toString());
    mSelection.insert(kIndex, device.value(QStringLiteral("devno")).toInt());
}
