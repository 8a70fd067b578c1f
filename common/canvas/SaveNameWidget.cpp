/*
 * Lets the user edit a file naming rule on a basic and an advanced page, and shows what the rule
 * makes of a sample name. The rule lives in mConfig and the controls mirror it: updateFromConfig()
 * copies the rule to the controls, while updateConfig() copies the controls back, refreshes the
 * example and emits configChanged. mUpdating keeps the first direction from setting off the
 * second. initConfig() ties the panel to a stored rule and loads it. checkInput() is the test to
 * run before a save; on false the focus is in the edit to fix. setOriginalEnabled(false) hides the
 * choice of keeping the name and makes checkInput() stricter on the advanced page.
 */
#include "SaveNameWidget.h"

#include "CoIconButton.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Both the input of the example and the text its result is compared with, so the overwrite note
// depends on the "jpg" ending too.
const QString ExampleName = QStringLiteral("example.jpg");
// Dynamic property holding the separator a button stands for; the button's text cannot serve, as
// "none" and "space" are translated words.
const char *const SeparatorProperty = "_separator";
const QChar Arrow(0x2794);

// Selects the entry whose data equals value; false, with the selection kept, when
// there is none.
bool selectValue(QComboBox *combo, const QVariant &value)
{
    const int index = combo->findData(value);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

// Uses each text as its own item data, so selectValue() can find a stored format again and
// updateConfig() can read it back. These texts must stay untranslated.
void addTextValues(QComboBox *combo, const QStringList &values)
{
    for (const QString &value : values)
        combo->addItem(value, value);
}

// The label starts without a parent; the layout it is added to gives it one.
QLabel *rightLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// Builds both pages before loading any value, because updateConfig() and updateFromConfig() touch
// controls of both. Until initConfig() is called, the panel shows the values mConfig was
// constructed with.
SaveNameWidget::SaveNameWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *tabFrame = new QFrame;
    auto *tabRow = new QHBoxLayout(tabFrame);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    mTabGroup = new QButtonGroup(this);
    mTabGroup->setExclusive(true);
    tabRow->addStretch();
    const QString tabTexts[] = {tr("savename/filenaming"), tr("savename/advanced")};
    // The button ids double as page indexes: 0 is basic, 1 is advanced. onTabButtonClicked()
    // passes the id straight to mPages, so the order in which the pages are added below must
    // match.
    for (int id = 0; id < 2; ++id) {
        auto *tab = new CoIconButton;
        tab->setObjectName(id == 0 ? QStringLiteral("basicTab") : QStringLiteral("advancedTab"));
        tab->setCheckable(true);
        tab->setText(tabTexts[id]);
        tab->setProperty("_tab", true);
        tab->setProperty("_nobottomborder", true);
        tab->setProperty(id == 0 ? "_first" : "_last", QStringLiteral("true"));
        mTabGroup->addButton(tab, id);
        tabRow->addWidget(tab);
    }
    tabRow->addStretch();
    connect(mTabGroup, &QButtonGroup::idClicked, this, &SaveNameWidget::onTabButtonClicked);
    outer->addWidget(tabFrame);

    auto *group = new QGroupBox;
    group->setFlat(true);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(8);
    mPages = new QStackedWidget;
    mPages->setObjectName(QStringLiteral("pages"));
    mBasicPage = _buildBasicPage();
    mAdvancedPage = _buildAdvancedPage();
    mPages->addWidget(mBasicPage);
    mPages->addWidget(mAdvancedPage);
    groupLayout->addWidget(mPages);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #d4d4d4;"));
    groupLayout->addWidget(line);
    mExampleLabel = new QLabel;
    mExampleLabel->setObjectName(QStringLiteral("exampleLabel"));
    mExampleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    mExampleLabel->setProperty("_fontSize", QStringLiteral("small"));
    groupLayout->addWidget(mExampleLabel);
    groupLayout->addStretch();
    outer->addWidget(group);

    // From here on a change in a control may reach updateConfig(), which needs the controls of
    // both pages to exist.
    mUpdating = false;
    updateFromConfig();
}

// Makes an edit whose typed text is limited to the pattern for name texts. The validator gets the
// edit as parent because setValidator() does not take ownership. textChanged also fires for
// setText(), unlike textEdited, so a default filled in by checkInput() reaches mConfig as well.
QLineEdit *SaveNameWidget::_newNameEdit(const QString &placeholder)
{
    auto *edit = new QLineEdit;
    edit->setMinimumWidth(120);
    edit->setPlaceholderText(placeholder);
    edit->setValidator(new QRegularExpressionValidator(SaveConfig::nameTextPattern(), edit));
    connect(edit, &QLineEdit::textChanged, this, &SaveNameWidget::updateConfig);
    return edit;
}

QWidget *SaveNameWidget::_buildBasicPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);

    mOriginalRadio = new QRadioButton(tr("savename/original"));
    mPrefixRadio = new QRadioButton(tr("savename/prefix"));
    mSuffixRadio = new QRadioButton(tr("savename/suffix"));
    mReplaceRadio = new QRadioButton(tr("savename/replace"));
    mPrefixEdit = _newNameEdit();
    mSuffixEdit = _newNameEdit();
    mReplaceFromEdit = _newNameEdit();
    mReplaceToEdit = _newNameEdit();
    // The edits follow the toggled signal of their radio, and a radio that is never checked never
    // sends it. With Original selected from the start, all four would otherwise stay editable.
    for (QLineEdit *edit : {mPrefixEdit, mSuffixEdit, mReplaceFromEdit, mReplaceToEdit})
        edit->setEnabled(false);
    mOriginalRadio->setObjectName(QStringLiteral("originalRadio"));
    mPrefixRadio->setObjectName(QStringLiteral("prefixRadio"));
    mSuffixRadio->setObjectName(QStringLiteral("suffixRadio"));
    mReplaceRadio->setObjectName(QStringLiteral("replaceRadio"));
    mPrefixEdit->setObjectName(QStringLiteral("prefixEdit"));
    mSuffixEdit->setObjectName(QStringLiteral("suffixEdit"));
    mReplaceFromEdit->setObjectName(QStringLiteral("replaceFromEdit"));
    mReplaceToEdit->setObjectName(QStringLiteral("replaceToEdit"));

    grid->addWidget(mOriginalRadio, 0, 0, 1, 2);
    grid->addWidget(mPrefixRadio, 1, 0);
    grid->addWidget(mPrefixEdit, 1, 1, Qt::AlignLeft);
    grid->addWidget(mSuffixRadio, 2, 0);
    grid->addWidget(mSuffixEdit, 2, 1, Qt::AlignLeft);
    grid->addWidget(mReplaceRadio, 3, 0);
    auto *replaceRow = new QHBoxLayout;
    replaceRow->addWidget(mReplaceFromEdit);
    replaceRow->addWidget(new QLabel(QString(Arrow)));
    replaceRow->addWidget(mReplaceToEdit);
    replaceRow->addStretch();
    grid->addLayout(replaceRow, 3, 1, Qt::AlignLeft);
    // The empty row below the last one takes the spare height, which keeps the rows together at
    // the top when the page is given more room than it needs.
    grid->setRowStretch(4, 1);

    auto *radios = new QButtonGroup(this);
    radios->setExclusive(true);
    // clicked is used rather than toggled: going from prefix to suffix toggles two radios and
    // would run updateConfig() twice. It also stays silent on setChecked(), so code that checks a
    // radio has to bring mConfig in line itself.
    for (QRadioButton *radio : {mOriginalRadio, mPrefixRadio, mSuffixRadio, mReplaceRadio}) {
        radios->addButton(radio);
        connect(radio, &QRadioButton::clicked, this, &SaveNameWidget::updateConfig);
    }
    // toggled fires for setChecked() too, so the edits are enabled correctly both when the user
    // picks a radio and when updateFromConfig() does.
    connect(mPrefixRadio, &QRadioButton::toggled, mPrefixEdit, &QLineEdit::setEnabled);
    connect(mSuffixRadio, &QRadioButton::toggled, mSuffixEdit, &QLineEdit::setEnabled);
    connect(mReplaceRadio, &QRadioButton::toggled, mReplaceFromEdit, &QLineEdit::setEnabled);
    connect(mReplaceRadio, &QRadioButton::toggled, mReplaceToEdit, &QLineEdit::setEnabled);
    return page;
}

QWidget *SaveNameWidget::_buildAdvancedPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);

    mAdvancedPrefixEdit = _newNameEdit(tr("savename/prefix"));
    mAdvancedPrefixEdit->setObjectName(QStringLiteral("advancedPrefixEdit"));
    auto *prefixBox = new QHBoxLayout;
    prefixBox->addStretch();
    prefixBox->addWidget(mAdvancedPrefixEdit);
    grid->addLayout(prefixBox, 0, 0, 1, 2);

    mNameFormatCombo = new QComboBox;
    mNameFormatCombo->setObjectName(QStringLiteral("nameFormatCombo"));
    mNameFormatCombo->setMaxVisibleItems(20);
    // Each entry pairs a translation key with the letters stored in the rule; their order is the
    // order of the pieces in the name. "N" must stay first, since updateFromConfig() falls back on
    // index 0 for a format not in the list. QT_TR_NOOP only marks the keys for extraction; tr()
    // looks them up when the items are added.
    const std::pair<const char *, const char *> formats[] = {
        {QT_TR_NOOP("savename/naming_name"), "N"},
        {QT_TR_NOOP("savename/naming_namenumber"), "NS"},
        {QT_TR_NOOP("savename/naming_namedate"), "ND"},
        {QT_TR_NOOP("savename/naming_namedatetime"), "NDT"},
        {QT_TR_NOOP("savename/naming_number"), "S"},
        {QT_TR_NOOP("savename/naming_numbername"), "SN"},
        {QT_TR_NOOP("savename/naming_numberdate"), "SD"},
        {QT_TR_NOOP("savename/naming_numberdatetime"), "SDT"},
        {QT_TR_NOOP("savename/naming_datename"), "DN"},
        {QT_TR_NOOP("savename/naming_datenumber"), "DS"},
        {QT_TR_NOOP("savename/naming_datetimename"), "DTN"},
        {QT_TR_NOOP("savename/naming_datetimenumber"), "DTS"},
        {QT_TR_NOOP("savename/naming_datetime"), "DT"},
    };
    for (const auto &format : formats)
        mNameFormatCombo->addItem(tr(format.first), QString::fromLatin1(format.second));
    grid->addWidget(mNameFormatCombo, 0, 2, 1, 2);

    mAdvancedSuffixEdit = _newNameEdit(tr("savename/suffix"));
    mAdvancedSuffixEdit->setObjectName(QStringLiteral("advancedSuffixEdit"));
    auto *suffixBox = new QHBoxLayout;
    suffixBox->addWidget(mAdvancedSuffixEdit);
    suffixBox->addStretch();
    grid->addLayout(suffixBox, 0, 4, 1, 2);

    mSeparatorLabel = rightLabel(tr("savename/separator"));
    mSeparatorRow = new QWidget;
    mSeparatorRow->setObjectName(QStringLiteral("separatorRow"));
    auto *separatorBox = new QHBoxLayout(mSeparatorRow);
    separatorBox->setContentsMargins(0, 0, 0, 0);
    mSeparatorGroup = new QButtonGroup(this);
    mSeparatorGroup->setExclusive(true);
    // "None" has to come first: it gets id 0, the button updateFromConfig() checks when the stored
    // separator matches no entry.
    const std::pair<QString, QString> separators[] = {
        {tr("none"), QString()},
        {tr("savename/space"), QStringLiteral(" ")},
        {QStringLiteral("-"), QStringLiteral("-")},
        {QStringLiteral("_"), QStringLiteral("_")},
        {QStringLiteral("."), QStringLiteral(".")},
        {QStringLiteral(","), QStringLiteral(",")},
    };
    int id = 0;
    for (const auto &separator : separators) {
        auto *button = new CoIconButton;
        button->setCheckable(true);
        button->setText(separator.first);
        button->setMinimumWidth(32);
        button->setProperty(SeparatorProperty, separator.second);
        mSeparatorGroup->addButton(button, id++);
        separatorBox->addWidget(button);
    }
    grid->addWidget(mSeparatorLabel, 1, 0, 1, 2);
    grid->addWidget(mSeparatorRow, 1, 2, 1, 4, Qt::AlignLeft);

    mDateLabel = rightLabel(tr("savename/date"));
    mDateFormatCombo = new QComboBox;
    mDateFormatCombo->setObjectName(QStringLiteral("dateFormatCombo"));
    addTextValues(mDateFormatCombo, {QStringLiteral("YYYY MM DD"), QStringLiteral("YYYY-MM-DD"),
                                     QStringLiteral("YYYY_MM_DD"), QStringLiteral("YYYY.MM.DD"),
                                     QStringLiteral("YYYY,MM,DD"), QStringLiteral("YYYYMMDD")});
    mDateTypeCombo = new QComboBox;
    mDateTypeCombo->setObjectName(QStringLiteral("dateTypeCombo"));
    // The items are not in the order of the enum values (1, 2, 0), so the value travels as item
    // data and the index must not be taken for a DateType. The cast to int matches the one in
    // updateFromConfig(), which keeps findData() comparing like with like.
    mDateTypeCombo->addItem(tr("savename/datemodified"), int(SaveNameConfig::File));
    mDateTypeCombo->addItem(tr("savename/datetaken"), int(SaveNameConfig::Exif));
    mDateTypeCombo->addItem(tr("savename/todaydate"), int(SaveNameConfig::Now));
    grid->addWidget(mDateLabel, 2, 0, 1, 2);
    grid->addWidget(mDateFormatCombo, 2, 2);
    grid->addWidget(mDateTypeCombo, 2, 3, 1, 3, Qt::AlignLeft);

    mTimeLabel = rightLabel(tr("savename/time"));
    mTimeFormatCombo = new QComboBox;
    mTimeFormatCombo->setObjectName(QStringLiteral("timeFormatCombo"));
    addTextValues(mTimeFormatCombo, {QStringLiteral("HH MM SS"), QStringLiteral("HH-MM-SS"),
                                     QStringLiteral("HH_MM_SS"), QStringLiteral("HH.MM.SS"),
                                     QStringLiteral("HH,MM,SS"), QStringLiteral("HHMMSS")});
    grid->addWidget(mTimeLabel, 3, 0, 1, 2);
    grid->addWidget(mTimeFormatCombo, 3, 2);

    mStartingNumberLabel = rightLabel(tr("savename/startingnumber"));
    mStartingNumberSpin = new QSpinBox;
    mStartingNumberSpin->setObjectName(QStringLiteral("startingNumberSpin"));
    // The upper limit of nine digits fits a 32-bit int and leaves room for a batch to count on
    // from it. setValue() clamps to this range, so a stored 0 would show as 1.
    mStartingNumberSpin->setRange(1, 999999999);
    mDigitsCombo = new QComboBox;
    mDigitsCombo->setObjectName(QStringLiteral("digitsCombo"));
    // The item data is the digit count itself, while the index is one less: three digits sit at
    // index 2.
    for (int n = 1; n <= 4; ++n)
        mDigitsCombo->addItem(tr("savename/digits").arg(n), n);
    grid->addWidget(mStartingNumberLabel, 4, 0, 1, 2);
    grid->addWidget(mStartingNumberSpin, 4, 2);
    grid->addWidget(mDigitsCombo, 4, 3, 1, 3, Qt::AlignLeft);

    // The wheel scrolls the dialog around the panel and never changes a value.
    WheelEventEater *wheelGuard = WheelEventEater::instance();
    // Connected only now that the combos are filled. Adding the first item to an empty combo moves
    // its index from -1 to 0 and emits currentIndexChanged, which would call updateConfig() in the
    // middle of building the page.
    for (QComboBox *combo : {mNameFormatCombo, mDateTypeCombo, mDateFormatCombo, mTimeFormatCombo, mDigitsCombo}) {
        wheelGuard->addComboBox(combo);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SaveNameWidget::updateConfig);
    }
    wheelGuard->addSpinBox(mStartingNumberSpin);
    connect(mStartingNumberSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &SaveNameWidget::updateConfig);
    connect(mSeparatorGroup, &QButtonGroup::idClicked, this, &SaveNameWidget::updateConfig);
    return page;
}

// Loads the rule stored under key and shows it without emitting configChanged. The key and the
// defaults must be set before restore(): the key says where to read, and the defaults stand in for
// a blank stored prefix or suffix.
void SaveNameWidget::initConfig(const QString &key, const QString &defaultPrefix, const QString &defaultSuffix)
{
    mConfig.setConfigKey(key);
    mConfig.defaultBasicPrefix = defaultPrefix;
    mConfig.defaultBasicSuffix = defaultSuffix;
    mConfig.restore();
    updateFromConfig();
}

// An empty extension leaves the sample's own "jpg" in the example.
void SaveNameWidget::setExampleExtension(const QString &extension)
{
    mExampleExtension = extension;
    updateExample();
}

// Allows or forbids keeping the source name. Allowing it again only brings the radio back; the
// selection stays where it is. No configChanged is emitted in either case.
void SaveNameWidget::setOriginalEnabled(bool enabled)
{
    mOriginalEnabled = enabled;
    // Changes the rule itself. The setChecked() below cannot do that, as it does not emit clicked
    // and so never gets to updateConfig().
    mConfig.setBasicOriginalEnabled(enabled);
    if (enabled) {
        mOriginalRadio->show();
    } else {
        // The selection moves to prefix first, so that the checked radio is never a hidden one.
        if (mOriginalRadio->isChecked())
            mPrefixRadio->setChecked(true);
        mOriginalRadio->hide();
    }
    updateExample();
}

// Returns true when the visible page can be used as it stands. Otherwise it puts the focus in the
// offending edit, fills in a default if there is one, and returns false; the caller must then hold
// back the save, even though the edit may now be filled, so that the user sees the new text.
bool SaveNameWidget::checkInput()
{
    // The edit that needs fixing, and the text put into it (none: left as it is).
    QLineEdit *edit = nullptr;
    QString text;
    if (mPages->currentIndex() == 0) {
        // A prefix or suffix of spaces counts as blank. The text to be replaced is only tested for
        // being empty, because a space is a sensible thing to replace, as in "a b" to "a_b"; no
        // default exists for it.
        if (mPrefixRadio->isChecked() && mPrefixEdit->text().trimmed().isEmpty()) {
            edit = mPrefixEdit;
            text = mConfig.defaultBasicPrefix;
        } else if (mSuffixRadio->isChecked() && mSuffixEdit->text().trimmed().isEmpty()) {
            edit = mSuffixEdit;
            text = mConfig.defaultBasicSuffix;
        } else if (mReplaceRadio->isChecked() && mReplaceFromEdit->text().isEmpty()) {
            edit = mReplaceFromEdit;
        }
    } else if (!mOriginalEnabled && mNameFormatCombo->currentData().toString() == QLatin1String("N")
               && mAdvancedPrefixEdit->text().trimmed().isEmpty()) {
        // A suffix alone does not do: the name must not stay the source's.
        edit = mAdvancedPrefixEdit;
        text = mConfig.defaultBasicPrefix;
    }
    if (!edit)
        return true;
    // Into the photos' own folder, what the example promised would write over them:
    // say why the save does not start, before the edit gets the text to change.
    if (!mOriginalEnabled) {
        QMessageBox box(QMessageBox::Warning, QString(), tr("savename/overwritesource"), QMessageBox::Ok, this);
        box.exec();
    }
    // Comes after the message box, whose exec() returns only once it is closed, so the focus ends
    // up in the edit and not in the box.
    edit->setFocus(Qt::OtherFocusReason);
    if (!text.isEmpty()) {
        // Sends textChanged, so updateConfig() has already stored the default and redrawn the
        // example when this method returns. Selecting it all lets the user type over it at once.
        edit->setText(text);
        edit->selectAll();
    }
    return false;
}

// Enables just the controls that the chosen format uses. "N" leaves them all disabled; "NS"
// enables the separator and the number controls; "DT" enables the separator, date and time but not
// the number.
void SaveNameWidget::updateWidgets()
{
    const QString format = mNameFormatCombo->currentData().toString();
    const bool joined = format.size() > 1;
    const bool date = format.contains(QLatin1Char('D'));
    const bool time = format.contains(QLatin1Char('T'));
    const bool number = format.contains(QLatin1Char('S'));
    mSeparatorLabel->setEnabled(joined);
    mSeparatorRow->setEnabled(joined);
    mDateLabel->setEnabled(date);
    mDateFormatCombo->setEnabled(date);
    // Date and time are taken from the same moment, so the choice of its source matters as soon as
    // either of them is shown.
    mDateTypeCombo->setEnabled(date || time);
    mTimeLabel->setEnabled(time);
    mTimeFormatCombo->setEnabled(time);
    mStartingNumberLabel->setEnabled(number);
    mStartingNumberSpin->setEnabled(number);
    mDigitsCombo->setEnabled(number);
}

// Copies every control into mConfig, including those of the page not shown and those disabled, so
// switching tabs or formats loses no input. Does nothing while updateFromConfig() is running.
void SaveNameWidget::updateConfig()
{
    if (mUpdating)
        return;
    updateWidgets();
    mConfig.mode = mPages->currentIndex() != 0 ? SaveNameConfig::Advanced : SaveNameConfig::Basic;
    if (mPrefixRadio->isChecked())
        mConfig.basicType = SaveNameConfig::Prefix;
    else if (mSuffixRadio->isChecked())
        mConfig.basicType = SaveNameConfig::Suffix;
    else if (mReplaceRadio->isChecked())
        mConfig.basicType = SaveNameConfig::Replace;
    else
        mConfig.basicType = SaveNameConfig::Original;
    mConfig.basicPrefix = mPrefixEdit->text();
    mConfig.basicSuffix = mSuffixEdit->text();
    mConfig.basicReplaceFrom = mReplaceFromEdit->text();
    mConfig.basicReplaceTo = mReplaceToEdit->text();
    mConfig.prefix = mAdvancedPrefixEdit->text();
    mConfig.nameFormat = mNameFormatCombo->currentData().toString();
    mConfig.suffix = mAdvancedSuffixEdit->text();
    if (QAbstractButton *separator = mSeparatorGroup->checkedButton())
        mConfig.separator = separator->property(SeparatorProperty).toString();
    mConfig.dateType = SaveNameConfig::DateType(mDateTypeCombo->currentData().toInt());
    mConfig.dateFormat = mDateFormatCombo->currentData().toString();
    mConfig.timeFormat = mTimeFormatCombo->currentData().toString();
    mConfig.serialNumber = mStartingNumberSpin->value();
    // Starts the count again at the first number, so the example shows the number entered: with 5
    // in the spin box it shows 5.
    mConfig.runningSerialNumber = mConfig.serialNumber;
    mConfig.serialDigit = mDigitsCombo->currentData().toInt();
    updateExample();
    // Comes last, so a receiver finds both the rule and the example up to date.
    Q_EMIT configChanged();
}

void SaveNameWidget::updateFromConfig()
{
    // The setters below emit change signals. Without the flag, the first setText() would make
    // updateConfig() copy all the controls back and overwrite the values of mConfig that have not
    // been shown yet, such as the suffix while the prefix is being set.
    mUpdating = true;
    // click() rather than setChecked(), because only a click emits idClicked, which switches the
    // page through onTabButtonClicked(). The updateConfig() call made there returns at once
    // because of the flag.
    mTabGroup->button(mConfig.mode == SaveNameConfig::Advanced ? 1 : 0)->click();
    switch (mConfig.basicType) {
    case SaveNameConfig::Replace:
        mReplaceRadio->setChecked(true);
        break;
    case SaveNameConfig::Suffix:
        mSuffixRadio->setChecked(true);
        break;
    case SaveNameConfig::Prefix:
        mPrefixRadio->setChecked(true);
        break;
    case SaveNameConfig::Original:
        mOriginalRadio->setChecked(true);
        break;
    }
    mPrefixEdit->setText(mConfig.basicPrefix);
    mSuffixEdit->setText(mConfig.basicSuffix);
    mReplaceFromEdit->setText(mConfig.basicReplaceFrom);
    mReplaceToEdit->setText(mConfig.basicReplaceTo);
    mAdvancedPrefixEdit->setText(mConfig.prefix);
    // Resets to "N" first, since selectValue() keeps the current selection when the stored format
    // is not in the list, and that could be left over from a rule shown earlier.
    mNameFormatCombo->setCurrentIndex(0);
    selectValue(mNameFormatCombo, mConfig.nameFormat);
    mAdvancedSuffixEdit->setText(mConfig.suffix);
    QAbstractButton *separator = mSeparatorGroup->button(0);
    for (QAbstractButton *button : mSeparatorGroup->buttons()) {
        if (button->property(SeparatorProperty).toString() == mConfig.separator) {
            separator = button;
            break;
        }
    }
    separator->setChecked(true);
    selectValue(mDateTypeCombo, int(mConfig.dateType));
    selectValue(mDateFormatCombo, mConfig.dateFormat);
    selectValue(mTimeFormatCombo, mConfig.timeFormat);
    mStartingNumberSpin->setValue(mConfig.serialNumber);
    selectValue(mDigitsCombo, mConfig.serialDigit);
    // updateConfig() was held off, so its two refresh steps are done here, once all controls have
    // their values.
    updateWidgets();
    updateExample();
    mUpdating = false;
}

// Passes 0 for both times, meaning unknown, so a date or time in the example is the current one
// whatever source is chosen.
void SaveNameWidget::updateExample()
{
    const QString result = mConfig.apply(ExampleName, mExampleExtension, 0, 0);
    // The three values go into a single arg() call, which fills all places at once; with chained
    // calls, a "%1" inside the result would be taken for a place to fill.
    QString line = tr("savename/example") + QStringLiteral(": %1 %2 %3").arg(ExampleName, QString(Arrow), result);
    // In the photos' own folder an unchanged name is refused (checkInput).
    if (!mOriginalEnabled && result == ExampleName)
        line += QLatin1Char(' ') + tr("savename/overwritten");
    mExampleLabel->setText(line);
}

// The page has to change first, because updateConfig() reads the mode from the current page index.
void SaveNameWidget::onTabButtonClicked(int id)
{
    mPages->setCurrentIndex(id);
    updateConfig();
}
