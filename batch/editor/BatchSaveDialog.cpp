/*
 * Asks where, under which names and with which options a batch is saved, by combining three
 * settings widgets and a check box in one dialog. The widgets load their settings under a common
 * key at construction, and the chosen location decides whether original names may be kept. Ok
 * closes the dialog only when the input checks pass, and the settings are stored whenever it
 * finishes. The caller reads the choices through the getters, which ask the widgets directly, so
 * the dialog must still exist at that point.
 */
#include "BatchSaveDialog.h"

#include "SaveLocationWidget.h"
#include "SaveNameWidget.h"
#include "SaveOptionWidget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

BatchSaveDialog::BatchSaveDialog(bool allowSourceFolder, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("batchSaveDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("save"));

    mLocationWidget = new SaveLocationWidget(this);
    mLocationWidget->setObjectName(QStringLiteral("saveLocation"));
    mOptionWidget = new SaveOptionWidget(this);
    mOptionWidget->setObjectName(QStringLiteral("saveOption"));
    mOptionWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    mNameWidget = new SaveNameWidget(this);
    mNameWidget->setObjectName(QStringLiteral("saveName"));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mLocationWidget);
    row->addWidget(mOptionWidget);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(mNameWidget);
    // This switch belongs to none of the three configs, so it starts unchecked in each new dialog
    // and onFinished does not store it.
    mWriteDamagedCheck = new QCheckBox(tr("resize/writedamaged"), this);
    mWriteDamagedCheck->setObjectName(QStringLiteral("writeDamagedCheck"));
    column->addWidget(mWriteDamagedCheck);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    box->setObjectName(QStringLiteral("buttons"));
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(column, 1);
    layout->addWidget(box);

    mLocationWidget->setOriginalEnabled(allowSourceFolder);
    mOptionWidget->setFormatEnabled(true);
    const QString key = QStringLiteral("Batch/Save");
    mLocationWidget->initConfig(key);
    mNameWidget->initConfig(key, QStringLiteral("batch_"), QStringLiteral("_batch"));
    mOptionWidget->initConfig(key);
    // A batch save makes no backup copies.
    mOptionWidget->setBackupEnabled(false);

    // The signal is connected only afterwards, so this call applies the location just loaded to
    // the name widget.
    onLocationChanged();
    connect(mLocationWidget, &SaveLocationWidget::configChanged, this, &BatchSaveDialog::onLocationChanged);
    // Ok goes through onAccepted and not straight to accept(), so the dialog can stay open on bad
    // input.
    connect(box, &QDialogButtonBox::accepted, this, &BatchSaveDialog::onAccepted);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &BatchSaveDialog::onFinished);
}

BatchSaveDialog::~BatchSaveDialog() = default;

bool BatchSaveDialog::writeDamaged() const
{
    return mWriteDamagedCheck->isChecked();
}

SaveLocationConfig BatchSaveDialog::locationConfig() const
{
    return mLocationWidget->config();
}

SaveNameConfig BatchSaveDialog::nameConfig() const
{
    return mNameWidget->config();
}

SaveOptionConfig BatchSaveDialog::optionConfig() const
{
    return mOptionWidget->config();
}

void BatchSaveDialog::onLocationChanged()
{
    // Keeping the source name into the source folder would write over the photos.
    mNameWidget->setOriginalEnabled(mLocationWidget->config().type != SaveLocationConfig::Original);
}

void BatchSaveDialog::onAccepted()
{
    // The name is checked only once the location has passed. accept() then emits finished, which
    // leads to onFinished.
    if (mLocationWidget->checkInput() && mNameWidget->checkInput())
        accept();
}

// finished follows both accept() and reject(), so the settings are stored after Cancel as well.
void BatchSaveDialog::onFinished()
{
    mLocationWidget->config().save();
    mNameWidget->config().save();
    mOptionWidget->config().save();
}
