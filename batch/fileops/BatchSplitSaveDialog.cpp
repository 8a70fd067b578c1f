/*
 * Asks for the folder, format and JPEG quality of the tiles and hands them out as three config
 * objects. The constructor builds the widgets, fills the format list, connects the signals and
 * then loads the stored choices through initConfig(). After that, user changes flow from the
 * widgets into mOptionConfig by updateConfig(), while the location widget holds its own config.
 * Closing the dialog saves location and options, but not the naming.
 */
#include "BatchSplitSaveDialog.h"

#include "IMGImage.h"
#include "JpegQualityFrame.h"
#include "SaveLocationWidget.h"
#include "WheelEventEater.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BatchSplitSaveDialog::BatchSplitSaveDialog(bool originalEnabled, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("batchSplitSaveDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("save"));

    mLocationWidget = new SaveLocationWidget(this);
    mLocationWidget->setObjectName(QStringLiteral("saveLocation"));
    mLocationWidget->setOriginalEnabled(originalEnabled);

    auto *group = new QGroupBox(tr("saveoption/title"), this);
    auto *groupLayout = new QVBoxLayout(group);
    auto *formatRow = new QHBoxLayout;
    formatRow->setContentsMargins(0, 0, 0, 0);
    formatRow->addWidget(new QLabel(tr("format/imageformat"), group));
    mFormatCombo = new QComboBox(group);
    mFormatCombo->setObjectName(QStringLiteral("formatCombo"));
    WheelEventEater::instance()->addComboBox(mFormatCombo);
    formatRow->addWidget(mFormatCombo, 1, Qt::AlignLeft);
    groupLayout->addLayout(formatRow);
    mQualityFrame = new JpegQualityFrame(group);
    mQualityFrame->setObjectName(QStringLiteral("qualityFrame"));
    groupLayout->addWidget(mQualityFrame);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(mLocationWidget);
    left->addWidget(group);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    box->setObjectName(QStringLiteral("buttons"));
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(box);

    // The first entry carries an empty format, which BatchSplitWorker::processFormat() replaces
    // with the format of the source.
    mFormatCombo->addItem(tr("format/originalformat"), QString());
    const QStringList formats = IMG::Image::formatList(true);
    for (const QString &format : formats)
        mFormatCombo->addItem(format.toUpper(), format);
    updateFormatComboBox();
    // Connected after the list is filled, because adding the first item already changes the
    // current index and would call updateConfig().
    connect(mFormatCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &BatchSplitSaveDialog::updateConfig);
    connect(mQualityFrame, &JpegQualityFrame::valueChanged, this, &BatchSplitSaveDialog::updateConfig);
    connect(box, &QDialogButtonBox::accepted, this, &BatchSplitSaveDialog::onAccepted);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &BatchSplitSaveDialog::onFinished);

    // Has to follow the filling of the list: a stored format can only be selected once its entry
    // exists.
    initConfig(QStringLiteral("Split/Save"));
}

BatchSplitSaveDialog::~BatchSplitSaveDialog() = default;

SaveLocationConfig BatchSplitSaveDialog::locationConfig() const
{
    return mLocationWidget->config();
}

void BatchSplitSaveDialog::initConfig(const QString &key)
{
    mLocationWidget->initConfig(key);
    mOptionConfig.setConfigKey(key);
    mOptionConfig.restore();
    // The naming is set anew on every opening, not restored. serialNumber is the start value to
    // which the worker resets runningSerialNumber for each new source, so the tiles of every image
    // begin at 001.
    mNameConfig.mode = SaveNameConfig::Advanced;
    mNameConfig.nameFormat = QStringLiteral("NS");
    mNameConfig.prefix.clear();
    mNameConfig.suffix.clear();
    mNameConfig.serialNumber = 1;
    mNameConfig.runningSerialNumber = 1;
    mNameConfig.serialDigit = 3;
    updateFromConfig();
}

void BatchSplitSaveDialog::updateFormatComboBox()
{
    const int index = mFormatCombo->findData(mOptionConfig.format);
    // findData() gives -1 for a format that is not listed; the first entry is then shown instead
    // of a blank box.
    mFormatCombo->setCurrentIndex(qMax(0, index));
}

void BatchSplitSaveDialog::updateFromConfig()
{
    // Guards the restored values while the widgets are set one after the other. Without it, a
    // change signal from the quality frame would run updateConfig() while the combo box still
    // shows its previous entry, and that entry would overwrite the restored format.
    mUpdating = true;
    mQualityFrame->setValue(mOptionConfig.jpegQuality);
    updateFormatComboBox();
    mUpdating = false;
}

void BatchSplitSaveDialog::updateConfig()
{
    if (mUpdating)
        return;
    mOptionConfig.jpegQuality = mQualityFrame->value();
    mOptionConfig.format = mFormatCombo->currentData().toString();
}

void BatchSplitSaveDialog::onAccepted()
{
    // When the check fails the dialog stays open, so that the input can be corrected.
    if (mLocationWidget->checkInput())
        accept();
}

void BatchSplitSaveDialog::onFinished()
{
    // finished() follows reject() as well as accept(), so the choices are stored after Cancel too.
    mLocationWidget->config().save();
    mOptionConfig.save();
}
