/*
 * Shows how QLocale formats dates and times for a fixed table of locales. The LOCALE_DB functions
 * read that table by row number or search it by name or code. The dialog fills its list in table
 * order, so a list row is also a table row, and onSelectionChanged uses it directly to look up the
 * code. A second view, built once in the constructor, lists the short formats of all rows sorted
 * by format. Nothing here is stored, so both buttons merely close the dialog.
 */
#include "LocaleDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One table entry. Both members point at string literals, which live as long as the program, so
// nothing has to be freed and the lookups can make QStrings from them at any time.
struct LocaleRow
{
    const char *name;
    // Handed to QLocale as it stands: a language, or a language and a region joined by an
    // underscore, such as "de" or "de_AT".
    const char *code;
};

// The English language name, then " - " and the English region name when the code
// has a region; a few rows keep names of their own. Sorted by name, byte by byte.
const LocaleRow kLocales[] = {
    {"Afrikaans", "af"},
    {"Albanian", "sq"},
    {"Amharic", "am"},
    {"Arabic - Algeria", "ar_DZ"},
    {"Arabic - Bahrain", "ar_BH"},
    {"Arabic - Egypt", "ar_EG"},
    {"Arabic - Iraq", "ar_IQ"},
    {"Arabic - Jordan", "ar_JO"},
    {"Arabic - Kuwait", "ar_KW"},
    {"Arabic - Lebanon", "ar_LB"},
    {"Arabic - Libya", "ar_LY"},
    {"Arabic - Morocco", "ar_MA"},
    {"Arabic - Oman", "ar_OM"},
    {"Arabic - Qatar", "ar_QA"},
    {"Arabic - Saudi Arabia", "ar_SA"},
    {"Arabic - Syria", "ar_SY"},
    {"Arabic - Tunisia", "ar_TN"},
    {"Arabic - United Arab Emirates", "ar_AE"},
    {"Arabic - Yemen", "ar_YE"},
    {"Armenian", "hy"},
    {"Assamese", "as"},
    {"Azeri", "az_AZ"},
    {"Basque", "eu"},
    {"Belarusian", "be"},
    {"Bengali", "bn"},
    {"Bosnian", "bs"},
    {"Bulgarian", "bg"},
    {"Burmese", "my"},
    {"Catalan", "ca"},
    {"Chinese - China", "zh_CN"},
    {"Chinese - Hong Kong SAR", "zh_HK"},
    {"Chinese - Macau SAR", "zh_MO"},
    {"Chinese - Singapore", "zh_SG"},
    {"Chinese - Taiwan", "zh_TW"},
    {"Croatian", "hr"},
    {"Czech", "cs"},
    {"Danish", "da"},
    {"Dutch - Belgium", "nl_BE"},
    {"Dutch - Netherlands", "nl_NL"},
    {"English - Australia", "en_AU"},
    {"English - Belize", "en_BZ"},
    {"English - Canada", "en_CA"},
    {"English - Caribbean", "en_CB"},
    {"English - Great Britain", "en_GB"},
    {"English - India", "en_IN"},
    {"English - Ireland", "en_IE"},
    {"English - Jamaica", "en_JM"},
    {"English - New Zealand", "en_NZ"},
    {"English - Phillippines", "en_PH"},
    {"English - Southern Africa", "en_ZA"},
    {"English - Trinidad", "en_TT"},
    {"English - United States", "en_US"},
    {"Estonian", "et"},
    {"FYRO Macedonia", "mk"},
    {"Faroese", "fo"},
    {"Farsi - Persian", "fa"},
    {"Finnish", "fi"},
    {"French - Belgium", "fr_BE"},
    {"French - Canada", "fr_CA"},
    {"French - France", "fr_FR"},
    {"French - Luxembourg", "fr_LU"},
    {"French - Switzerland", "fr_CH"},
    {"Gaelic - Ireland", "gd_IE"},
    {"Gaelic - Scotland", "gd"},
    {"Galician", "gl"},
    {"Georgian", "ka"},
    {"German - Austria", "de_AT"},
    {"German - Germany", "de_DE"},
    {"German - Liechtenstein", "de_LI"},
    {"German - Luxembourg", "de_LU"},
    {"German - Switzerland", "de_CH"},
    {"Greek", "el"},
    {"Guarani - Paraguay", "gn"},
    {"Gujarati", "gu"},
    {"Hebrew", "he"},
    {"Hindi", "hi"},
    {"Hungarian", "hu"},
    {"Icelandic", "is"},
    {"Indonesian", "id"},
    {"Italian - Italy", "it_IT"},
    {"Italian - Switzerland", "it_CH"},
    {"Japanese", "ja"},
    {"Kannada", "kn"},
    {"Kashmiri", "ks"},
    {"Kazakh", "kk"},
    {"Khmer", "km"},
    {"Korean", "ko"},
    {"Lao", "lo"},
    {"Latin", "la"},
    {"Latvian", "lv"},
    {"Lithuanian", "lt"},
    {"Malay - Brunei", "ms_BN"},
    {"Malay - Malaysia", "ms_MY"},
    {"Malayalam", "ml"},
    {"Maltese", "mt"},
    {"Maori", "mi"},
    {"Marathi", "mr"},
    {"Mongolian", "mn"},
    {"Nepali", "ne"},
    {"Norwegian - Bokml", "nb"},
    {"Norwegian - Nynorsk", "nn"},
    {"Oriya", "or"},
    {"Polish", "pl"},
    {"Portuguese - Brazil", "pt_BR"},
    {"Portuguese - Portugal", "pt_PT"},
    {"Punjabi", "pa"},
    {"Raeto-Romance", "rm"},
    {"Romanian - Moldova", "ro_MO"},
    {"Romanian - Romania", "ro"},
    {"Russian", "ru"},
    {"Russian - Moldova", "ru_MO"},
    {"Sanskrit", "sa"},
    {"Serbian", "sr"},
    {"Setsuana", "tn"},
    {"Sindhi", "sd"},
    {"Sinhala", "si"},
    {"Slovak", "sk"},
    {"Slovenian", "sl"},
    {"Somali", "so"},
    {"Sorbian", "sb"},
    {"Spanish - Argentina", "es_AR"},
    {"Spanish - Bolivia", "es_BO"},
    {"Spanish - Chile", "es_CL"},
    {"Spanish - Colombia", "es_CO"},
    {"Spanish - Costa Rica", "es_CR"},
    {"Spanish - Dominican Republic", "es_DO"},
    {"Spanish - Ecuador", "es_EC"},
    {"Spanish - El Salvador", "es_SV"},
    {"Spanish - Guatemala", "es_GT"},
    {"Spanish - Honduras", "es_HN"},
    {"Spanish - Mexico", "es_MX"},
    {"Spanish - Nicaragua", "es_NI"},
    {"Spanish - Panama", "es_PA"},
    {"Spanish - Paraguay", "es_PY"},
    {"Spanish - Peru", "es_PE"},
    {"Spanish - Puerto Rico", "es_PR"},
    {"Spanish - Spain", "es_ES"},
    {"Spanish - Uruguay", "es_UY"},
    {"Spanish - Venezuela", "es_VE"},
    {"Swahili", "sw"},
    {"Swedish - Finland", "sv_FI"},
    {"Swedish - Sweden", "sv_SE"},
    {"Tajik", "tg"},
    {"Tamil", "ta"},
    {"Tatar", "tt"},
    {"Telugu", "te"},
    {"Thai", "th"},
    {"Tibetan", "bo"},
    {"Tsonga", "ts"},
    {"Turkish", "tr"},
    {"Turkmen", "tk"},
    {"Ukrainian", "uk"},
    {"Urdu", "ur"},
    {"Vietnamese", "vi"},
    {"Welsh", "cy"},
    {"Xhosa", "xh"},
    {"Yiddish", "yi"},
    {"Zulu", "zu"},
};

// Bytes of the whole array divided by the bytes of one row, so adding or removing a row needs no
// other change. This works only while kLocales is a true array and not a pointer.
constexpr int kLocaleCount = int(sizeof(kLocales) / sizeof(kLocales[0]));

} // namespace

int LOCALE_DB::countLocale()
{
    // Valid rows run from 0 to one less than this.
    return kLocaleCount;
}

QString LOCALE_DB::nameNth(int n)
{
    // The range check also covers -1, which a list widget reports when it has no current row.
    return n >= 0 && n < kLocaleCount ? QString::fromLatin1(kLocales[n].name) : QString();
}

QString LOCALE_DB::localeNth(int n)
{
    // Uses the same numbering as nameNth, so one row number gives a matching name and code.
    return n >= 0 && n < kLocaleCount ? QString::fromLatin1(kLocales[n].code) : QString();
}

QString LOCALE_DB::localeByName(const QString &name)
{
    // A plain scan from the top: "German - Austria" gives "de_AT", while "German" alone matches no
    // row and ends at the empty string below.
    for (const LocaleRow &row : kLocales) {
        if (name == QLatin1String(row.name))
            return QString::fromLatin1(row.code);
    }
    // Empty but not null, unlike the result of nameNth for a bad row; isEmpty() holds for both,
    // isNull() only for that one.
    return QStringLiteral("");
}

QString LOCALE_DB::nameByLocale(const QString &code)
{
    // The whole code must match, with no fallback from region to language or back: "gd" finds
    // "Gaelic - Scotland" and "gd_IE" finds "Gaelic - Ireland", but "en" finds nothing because the
    // English rows all carry a region.
    for (const LocaleRow &row : kLocales) {
        if (code == QLatin1String(row.code))
            return QString::fromLatin1(row.name);
    }
    return QStringLiteral("");
}

LocaleDialog::LocaleDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("LOCALE"));
    setMinimumSize(500, 600);
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("locale에 따른 Date/Time Format 테스트"), this));

    mList = new QListWidget(this);
    mList->setObjectName(QStringLiteral("localeList"));
    // The list must keep the table's order; sorting it would make onSelectionChanged show the
    // details of another locale.
    for (int i = 0; i < LOCALE_DB::countLocale(); ++i)
        mList->addItem(LOCALE_DB::nameNth(i));
    connect(mList, &QListWidget::itemSelectionChanged, this, &LocaleDialog::onSelectionChanged);
    layout->addWidget(mList);

    // Placeholder text that stays until the first selection replaces it.
    mDetail = new QLabel(QStringLiteral("DATE/TIME FORMAT..."), this);
    mDetail->setObjectName(QStringLiteral("detailLabel"));
    layout->addWidget(mDetail);

    QStringList lines;
    for (int i = 0; i < LOCALE_DB::countLocale(); ++i) {
        const QString code = LOCALE_DB::localeNth(i);
        // The placeholders are numbered, so the third argument comes first: a format of "dd.MM.yy"
        // for de_DE becomes "dd.MM.yy (de_DE German - Germany)". With the format in front, the
        // sort below brings locales that share one together.
        lines << QStringLiteral("%3 (%1 %2)")
                     .arg(code, LOCALE_DB::nameNth(i), QLocale(code).dateTimeFormat(QLocale::ShortFormat));
    }
    // Ignoring case keeps formats that differ only in letter case, such as "d/M/yy" and "D/M/yy",
    // side by side. The comparison must stay a strict "less than", as std::sort requires.
    std::sort(lines.begin(), lines.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString text;
    // qAsConst keeps the loop on the const iterators, so the list is not detached for mere
    // reading.
    for (const QString &line : qAsConst(lines))
        text += line + QLatin1Char('\n');
    mFormats = new QTextEdit(this);
    mFormats->setObjectName(QStringLiteral("formatView"));
    // Set as plain text, so no character of a format or name can be read as markup.
    mFormats->setPlainText(text);
    layout->addWidget(mFormats);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void LocaleDialog::onSelectionChanged()
{
    // Row 5, for instance, is "Arabic - Egypt" in both the list and the table, and the label then
    // shows "NO: 5" and "LOCALE: ar_EG".
    const int row = mList->currentRow();
    // For a code it does not have, QLocale falls back to a related locale, or to the C locale if
    // the language is unknown too. The label prints the table's code, not the locale actually
    // used.
    const QLocale locale(LOCALE_DB::localeNth(row));
    // Month 5, day 6, hour 7, minute 8 and second 9 are all different single digits, so swapped
    // fields and leading zeros show up: "M/d/yy" gives 5/6/17 and "dd.MM.yy" gives 06.05.17. The
    // text names no offset, so it is taken as local time.
    const QDateTime sample = QDateTime::fromString(QStringLiteral("2017-05-06T07:08:09"), Qt::ISODate);
    const QString shortFormat = locale.dateTimeFormat(QLocale::ShortFormat);
    const QString longFormat = locale.dateTimeFormat(QLocale::LongFormat);
    // Each format is followed by the sample written with it, first short, then long. Passing all
    // six strings to one arg() call replaces the markers in a single pass, so a percent sign
    // inside a value is not taken for a marker; the row is turned into a string because this
    // overload accepts only strings.
    mDetail->setText(QStringLiteral("NO: %1\nLOCALE: %2\nS: %3\nS: %4\nL: %5\nL: %6")
                         .arg(QString::number(row), LOCALE_DB::localeNth(row), shortFormat,
                              locale.toString(sample, shortFormat), longFormat, locale.toString(sample, longFormat)));
}
