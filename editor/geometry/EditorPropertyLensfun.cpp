/*
 * Maker, model and lens lists form a cascade in which each choice refills the lists after it, and
 * the chosen lens then decides the aperture list, the focal range and the available switches. The
 * photo's metadata makes the first choice, and what it gave is kept in exifDefaults, against which
 * Reset is judged. Row 0 of the three cascading lists is a placeholder, so an index above 0 means
 * a real choice. Every route ends in onValueChanged(), which updates Reset and Apply and starts a
 * run; the refilling code blocks signals so that one user action leads to one run.
 */
#include "EditorPropertyLensfun.h"

#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorToolContext.h"
#include "FilterLensfunEngine.h"
#include "FilterLensfunWorker.h"
#include "IMGExif.h"
#include "LensfunExifEngine.h"
#include "WheelEventEater.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The panel's own tr() is used so that this free function translates in the panel's context.
QString lensfunPlaceholder(const char *key)
{
    return QLatin1Char('<') + EditorPropertyLensfun::tr(key) + QLatin1Char('>');
}

// Must give exactly the text of the engine's aperture entries, since the result is looked up with
// findText(). There is one decimal in every case: 4 becomes the prefix followed by "4.0".
QString lensfunApertureText(float f)
{
    return QString::asprintf("%s%.1f", FilterLensfunEngine::getAperturePrefix().toUtf8().constData(), double(f));
}

// Blocks a combo's signals while it is refilled, and lets its drop-down show every
// entry afterwards.
class LensfunComboFill
{
public:
    // blockSignals() returns the earlier state, and the destructor puts that back instead of
    // simply unblocking. This lets a fill run inside prepareExifModels(), where the combo is
    // already blocked and has to stay so.
    explicit LensfunComboFill(QComboBox *combo) : mCombo(combo), mBlocked(combo->blockSignals(true)) {}
    ~LensfunComboFill()
    {
        mCombo->setMaxVisibleItems(qMax(1, mCombo->count()));
        mCombo->blockSignals(mBlocked);
    }

private:
    QComboBox *mCombo;
    bool mBlocked;
};

} // namespace

EditorPropertyLensfun::EditorPropertyLensfun(EditorArea *area)
    : EditorAdjustWidget(area)
{
    setScaledSource(true);
    QVBoxLayout *layout = contentLayout();

    noProfileLabel = new QLabel(QStringLiteral("<i>") + tr("msg/nomatchingprofile") + QStringLiteral("</i>"), this);
    noProfileLabel->setWordWrap(true);
    noProfileLabel->setAlignment(Qt::AlignCenter);
    noProfileLabel->hide();
    layout->addWidget(noProfileLabel);

    makerCombo = new QComboBox(this);
    modelCombo = new QComboBox(this);
    lensCombo = new QComboBox(this);
    apertureCombo = new QComboBox(this);
    for (QComboBox *combo : {makerCombo, modelCombo, lensCombo, apertureCombo}) {
        WheelEventEater::instance()->addComboBox(combo);
        layout->addWidget(combo);
    }
    // The first three lists have slots of their own because they refill what depends on them; the
    // aperture has no dependants and goes straight to a new run.
    connect(makerCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyLensfun::onCameraMakersChanged);
    connect(modelCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyLensfun::onCameraModelsChanged);
    connect(lensCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyLensfun::onLensChanged);
    connect(apertureCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyLensfun::onValueChanged);

    focalLengthBox = new CoSliderBox(CoSliderBox::Decimal, this);
    focalLengthBox->setSliderType(CoSlider::Bar);
    focalLengthBox->setPrefix(tr("metadata/focallength") + QStringLiteral(" (mm)"));
    focalLengthBox->setRange(1, 50, 100);
    focalLengthBox->setDecimals(1);
    focalLengthBox->setTracking(false);
    layout->addWidget(focalLengthBox);
    connect(focalLengthBox, &CoSliderBox::valueChanged, this, &EditorPropertyLensfun::onValueChanged);

    // Vignetting is corrected for a subject at 1 m; the box stays hidden.
    distanceBox = new CoSliderBox(CoSliderBox::Decimal, this);
    distanceBox->setSliderType(CoSlider::Bar);
    distanceBox->setPrefix(tr("metadata/subjectdistance") + QStringLiteral(" (m)"));
    distanceBox->setRange(0, 50, 1000);
    distanceBox->setDecimals(1);
    distanceBox->setTracking(false);
    distanceBox->hide();
    layout->addWidget(distanceBox);
    connect(distanceBox, &CoSliderBox::valueChanged, this, &EditorPropertyLensfun::onValueChanged);

    vignettingCheck = new QCheckBox(tr("filter/vignette"), this);
    chromaticCheck = new QCheckBox(tr("filter/chromaticaberration"), this);
    distortionCheck = new QCheckBox(tr("filteroption/distortion"), this);
    scaleCheck = new QCheckBox(tr("scale"), this);
    for (QCheckBox *check : {vignettingCheck, chromaticCheck, distortionCheck, scaleCheck}) {
        layout->addWidget(check);
        connect(check, &QCheckBox::clicked, this, &EditorPropertyLensfun::onValueChanged);
    }
    CoSliderBox::adjustGroupLayout({focalLengthBox, distanceBox});

    addStandardButtons(WithSplitCompare | WithReset);
    if (QAbstractButton *reset = resetButton())
        reset->setEnabled(false);
    setWorker(new FilterLensfunWorker);
}

void EditorPropertyLensfun::onSourceImagePrepared()
{
    WidgetUtil::blockSignalsChildren(this, true);
    // The maker list has to be filled first, because prepareExifModels() looks the photo's maker
    // up in it.
    prepareCameraMakers();
    prepareExifModels(true);
    WidgetUtil::blockSignalsChildren(this, false);
    onValueChanged();
}

void EditorPropertyLensfun::imageChanged()
{
    // The maker list does not depend on the photo, so only the choice from the metadata is made
    // again.
    WidgetUtil::blockSignalsChildren(this, true);
    prepareExifModels(true);
    WidgetUtil::blockSignalsChildren(this, false);
    onValueChanged();
}

void EditorPropertyLensfun::onResetClicked()
{
    WidgetUtil::blockSignalsChildren(this, true);
    // Passing false leaves the hint as it is: the same metadata is read again, only the lists and
    // values go back.
    prepareExifModels(false);
    WidgetUtil::blockSignalsChildren(this, false);
    onValueChanged();
}

ActionProperty EditorPropertyLensfun::makeProperty(bool)
{
    QVariantMap info;
    info.insert(QStringLiteral("make"), makerCombo->currentText());
    info.insert(QStringLiteral("model"), modelCombo->currentText());
    info.insert(QStringLiteral("lensmodel"), lensCombo->currentText());
    info.insert(QStringLiteral("focallength"), focalLengthBox->value());
    const QString aperture = apertureCombo->currentText();
    const int prefixLength = FilterLensfunEngine::getAperturePrefix().size();
    // The prefix is cut off before the number is read. The placeholder shown without an aperture
    // list ends in '>', so it does not parse and toFloat() gives 0; a text no longer than the
    // prefix leaves the key out altogether.
    if (aperture.size() > prefixLength)
        info.insert(QStringLiteral("aperture"), aperture.mid(prefixLength).toFloat());
    info.insert(QStringLiteral("distance"), distanceBox->value());

    ActionProperty property;
    property.setActionName(tr("filter/lensprofilecorrection"));
    property.set(QStringLiteral("lensinfo"), info);
    property.set(QStringLiteral("vignetting"), vignettingCheck->isChecked());
    property.set(QStringLiteral("chromatic"), chromaticCheck->isChecked());
    property.set(QStringLiteral("distortion"), distortionCheck->isChecked());
    property.set(QStringLiteral("scale"), scaleCheck->isChecked());
    return property;
}

void EditorPropertyLensfun::onValueChanged()
{
    // The two button updates read the controls as they stand now, so each slot calls this only
    // after its lists and switches have been refilled.
    checkDefaultStatus();
    updateApplyButton();
    runFilter(sourceImage(), makeProperty(false));
}

void EditorPropertyLensfun::updateApplyButton()
{
    // Without a camera and lens of the database, or with every correction off, the
    // worker gives the photo back as it is: nothing to apply.
    const bool profile =
        makerCombo->currentIndex() > 0 && modelCombo->currentIndex() > 0 && lensCombo->currentIndex() > 0;
    const bool corrects = vignettingCheck->isChecked() || chromaticCheck->isChecked() || distortionCheck->isChecked()
                          || scaleCheck->isChecked();
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(profile && corrects);
}

void EditorPropertyLensfun::onCameraMakersChanged()
{
    // The order matters: the lenses are looked up by the model row just chosen, and the parameters
    // by the lens row. Passing false keeps the reset values tied to the metadata instead of this
    // manual choice.
    prepareCameraModels();
    prepareLenses();
    prepareLensParameters(false);
    onValueChanged();
}

void EditorPropertyLensfun::onCameraModelsChanged()
{
    prepareLenses();
    prepareLensParameters(false);
    onValueChanged();
}

void EditorPropertyLensfun::onLensChanged()
{
    prepareLensParameters(false);
    onValueChanged();
}

void EditorPropertyLensfun::prepareCameraMakers()
{
    // Built once per panel.
    if (makerCombo->count() > 0)
        return;
    LensfunComboFill fill(makerCombo);
    makerCombo->clear();
    makerCombo->addItems(FilterLensfunEngine::getCameraMakers());
    makerCombo->insertItem(0, lensfunPlaceholder("metadata/make"));
    makerCombo->setCurrentIndex(0);
}

void EditorPropertyLensfun::prepareCameraModels()
{
    LensfunComboFill fill(modelCombo);
    modelCombo->clear();
    QStringList models;
    if (makerCombo->currentIndex() > 0)
        models = FilterLensfunEngine::getCameraModels(makerCombo->currentText());
    modelCombo->addItem(lensfunPlaceholder("metadata/model"));
    modelCombo->addItems(models);
    // A single model is chosen at once, at row 1 behind the placeholder; with several the list
    // stays on row 0 and waits for the user.
    if (models.size() == 1)
        modelCombo->setCurrentIndex(1);
    modelCombo->setEnabled(!models.isEmpty());
}

void EditorPropertyLensfun::prepareLenses()
{
    LensfunComboFill fill(lensCombo);
    lensCombo->clear();
    QStringList lenses;
    if (makerCombo->currentIndex() > 0 && modelCombo->currentIndex() > 0)
        lenses = FilterLensfunEngine::getLensModels(makerCombo->currentText(), modelCombo->currentText());
    lensCombo->addItem(lensfunPlaceholder("metadata/lensmodel"));
    lensCombo->addItems(lenses);
    // With one or two lenses the first is taken; from three on the placeholder stays.
    // prepareExifModels() applies the same rule as a count of 2 or 3, placeholder included.
    if (lenses.size() == 1 || lenses.size() == 2)
        lensCombo->setCurrentIndex(1);
    lensCombo->setEnabled(!lenses.isEmpty());
}

void EditorPropertyLensfun::prepareLensParameters(bool record)
{
    // Blocked here as well because the list slots call this method while the panel's signals are
    // live. Each control gets its earlier state back at the end, so a caller's own block survives.
    QWidget *const controls[] = {apertureCombo, focalLengthBox, distanceBox,    vignettingCheck,
                                 chromaticCheck, distortionCheck, scaleCheck};
    bool blocked[7];
    for (int i = 0; i < 7; ++i)
        blocked[i] = controls[i]->blockSignals(true);

    apertureCombo->clear();
    focalLengthBox->setEnabled(false);
    scaleCheck->setEnabled(false);
    scaleCheck->setChecked(false);
    useVignetting = useTCA = useDistortion = false;
    // This wide range, with the box disabled, holds while no lens is chosen or the engine returns
    // no data for it; a known lens narrows it below.
    focalLengthBox->setRange(0, 1000);
    float minAperture = 0.0f;
    float maxAperture = 0.0f;

    if (lensCombo->currentIndex() > 0) {
        const QVariantMap info = FilterLensfunEngine::getLensInfo(lensCombo->currentText());
        useVignetting = info.value(QStringLiteral("useVignetting")).toBool();
        useTCA = info.value(QStringLiteral("useTCA")).toBool();
        useDistortion = info.value(QStringLiteral("useDistortion")).toBool();
        minAperture = info.value(QStringLiteral("minAperture")).toFloat();
        maxAperture = info.value(QStringLiteral("maxAperture")).toFloat();
        apertureCombo->addItems(info.value(QStringLiteral("apertureList")).toStringList());
        const double minFocal = info.value(QStringLiteral("minFocal")).toDouble();
        const double maxFocal = info.value(QStringLiteral("maxFocal")).toDouble();
        if (!info.isEmpty()) {
            // qMax keeps the range from running backwards: a minimum of 50 with a maximum read as
            // 0 gives 50 to 50. A lens whose two ends are equal has nothing to set, so its box is
            // disabled.
            focalLengthBox->setRange(minFocal, qMax(minFocal, maxFocal));
            focalLengthBox->setEnabled(minFocal != maxFocal);
        }
    }

    const IMG::Exif exif = toolContext()->exif();
    if (apertureCombo->count() > 0) {
        apertureCombo->setEnabled(true);
        const QString text = LensfunExifEngine::getAperture(exif);
        if (!text.isEmpty()) {
            float a = float(LensfunExifEngine::tagRationalToDouble(text));
            // The metadata's aperture is held within the lens's limits: for 2.8 to 22, a value of
            // 1.8 becomes 2.8 and 32 becomes 22. The negated comparison also sends a NaN to the
            // minimum, which a plain "less than" would let through.
            if (a > maxAperture)
                a = maxAperture;
            if (!(a > minAperture))
                a = minAperture;
            // If the list has no entry with this text, the first one, current since the refill,
            // stays selected.
            const int index = apertureCombo->findText(lensfunApertureText(a));
            if (index >= 0)
                apertureCombo->setCurrentIndex(index);
            // The text is read back from the list, not taken from the metadata, so a clamped or
            // unlisted aperture does not count as a change in checkDefaultStatus(). The focal
            // length below is read back from its box for the same reason.
            if (record)
                exifDefaults.insert(QStringLiteral("aperture"), apertureCombo->currentText());
        }
    } else {
        apertureCombo->addItem(lensfunPlaceholder("metadata/aperture"));
        apertureCombo->setEnabled(false);
    }

    const QString focal = LensfunExifEngine::getFocalLength(exif);
    if (!focal.isEmpty()) {
        focalLengthBox->setValue(double(float(LensfunExifEngine::tagRationalToDouble(focal))));
        if (record)
            exifDefaults.insert(QStringLiteral("focallength"), focalLengthBox->value());
    }

    distanceBox->setValue(1.0);
    distanceBox->setEnabled(useVignetting);

    // Each correction the profile offers starts switched on, and the others are off and disabled.
    // Scaling always starts off and can be chosen only where chromatic aberration or distortion
    // can be corrected.
    vignettingCheck->setChecked(useVignetting);
    vignettingCheck->setEnabled(useVignetting);
    chromaticCheck->setChecked(useTCA);
    chromaticCheck->setEnabled(useTCA);
    distortionCheck->setChecked(useDistortion);
    distortionCheck->setEnabled(useDistortion);
    scaleCheck->setEnabled(useTCA || useDistortion);

    apertureCombo->setMaxVisibleItems(qMax(1, apertureCombo->count()));
    for (int i = 0; i < 7; ++i)
        controls[i]->blockSignals(blocked[i]);
}

// Chooses the lists from the metadata in one of three ways: a camera the database knows gets
// maker, model and if possible a lens; an unknown model gets at most its maker; missing names
// leave the maker on the placeholder. Only the first way can count as a match.
void EditorPropertyLensfun::prepareExifModels(bool showHint)
{
    const bool makerBlocked = makerCombo->blockSignals(true);
    const bool modelBlocked = modelCombo->blockSignals(true);
    const bool lensBlocked = lensCombo->blockSignals(true);

    makerCombo->setCurrentIndex(0);
    // Emptied first so that no reset value of the previous photo survives when this one lacks the
    // tag.
    exifDefaults.clear();
    const IMG::Exif exif = toolContext()->exif();
    QString make = LensfunExifEngine::getCameraMake(exif);
    QString model = LensfunExifEngine::getCameraModel(exif);
    bool matched = false;
    if (!make.isEmpty() && !model.isEmpty() && FilterLensfunEngine::dbCameraNames(make, model)) {
        // findText() gives -1 when nothing fits, and qMax turns that into row 0, the placeholder.
        makerCombo->setCurrentIndex(qMax(0, makerCombo->findText(make)));
        exifDefaults.insert(QStringLiteral("maker"), makerCombo->currentText());
        prepareCameraModels();
        modelCombo->setCurrentIndex(qMax(0, modelCombo->findText(model)));
        exifDefaults.insert(QStringLiteral("model"), modelCombo->currentText());
        prepareLenses();
        QString lens = LensfunExifEngine::getExifLensmodel(exif);
        // A lens the database knows but that does not fit the camera is no match.
        const int lensIndex =
            !lens.isEmpty() && FilterLensfunEngine::dbLensModelNames(lens) ? lensCombo->findText(lens) : -1;
        // Above 0 rules out both -1 for not found and the placeholder row.
        if (lensIndex > 0) {
            lensCombo->setCurrentIndex(lensIndex);
            exifDefaults.insert(QStringLiteral("lens"), lensCombo->currentText());
            matched = true;
        } else if (lensCombo->count() == 2 || lensCombo->count() == 3) {
            // This lens follows from the short list, not from the metadata, so it is not recorded
            // as a reset value.
            lensCombo->setCurrentIndex(1);
            matched = true;
        }
    } else if (!make.isEmpty() && !model.isEmpty()) {
        // MatchFixedString ignores case, so a maker written "ABC" in the metadata still finds
        // "Abc" in the list.
        const int index = makerCombo->findData(make, Qt::DisplayRole, Qt::MatchFixedString);
        makerCombo->setCurrentIndex(qMax(0, index));
        modelCombo->setCurrentIndex(0);
        prepareCameraModels();
        prepareLenses();
    } else {
        makerCombo->setCurrentIndex(0);
        modelCombo->setCurrentIndex(0);
        prepareCameraModels();
        prepareLenses();
    }
    if (showHint)
        noProfileLabel->setVisible(!matched);
    // Has to follow the choice of lens, whose limits clamp the aperture; passing true stores the
    // resulting values for Reset.
    prepareLensParameters(true);

    lensCombo->blockSignals(lensBlocked);
    modelCombo->blockSignals(modelBlocked);
    makerCombo->blockSignals(makerBlocked);
}

void EditorPropertyLensfun::checkDefaultStatus()
{
    bool differs = false;
    const struct
    {
        const char *key;
        QComboBox *combo;
    } texts[] = {{"maker", makerCombo}, {"model", modelCombo}, {"lens", lensCombo}, {"aperture", apertureCombo}};
    for (const auto &t : texts) {
        // A key the metadata did not supply is skipped, so a photo without usable tags never
        // enables Reset. The correction switches are not compared.
        const auto it = exifDefaults.constFind(QLatin1String(t.key));
        if (it != exifDefaults.cend() && t.combo->currentText() != it->toString())
            differs = true;
    }
    const auto focal = exifDefaults.constFind(QStringLiteral("focallength"));
    // An exact comparison of doubles works here because the stored number was read from this same
    // box.
    if (focal != exifDefaults.cend() && focalLengthBox->value() != focal->toDouble())
        differs = true;
    if (QAbstractButton *reset = resetButton())
        reset->setEnabled(differs);
}
