/*
 * Edits one GPS position and reads positions from text. mLoaded is what the files hold, mCurrent
 * what the editor would write, and mRemembered a place for the map when mCurrent is empty.
 * loadData sets all three; later a paste, a pick from the list or the clear button changes
 * mCurrent and then calls updateButtonText and emitChanged. A timer puts the clipboard through the
 * same parser as the paste button, which is enabled only while the text gives a position. The
 * parser tries degrees and minutes with hemisphere letters, then two decimal numbers, and
 * otherwise finds a reason for the refusal.
 */
#include "MetaDataEditGpsFrame.h"

#include "CoIconButton.h"
#include "CoPopup.h"
#include "HelpUtil.h"
#include "MapService.h"
#include "MimeUtils.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Where the map opens when there is no position at all.
constexpr float kDefaultLatitude = 37.33204f;
constexpr float kDefaultLongitude = -122.02956f;

bool inRange(double latitude, double longitude)
{
    // The limits themselves are allowed. NaN fails every comparison and so is out of range.
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

IMG::ExifGpsTag position(double latitude, double longitude)
{
    IMG::ExifGpsTag gps;
    // Checked in double, before the values are narrowed to float. A pair out of range leaves valid
    // unset, which callers take as no position.
    if (inRange(latitude, longitude)) {
        gps.valid = true;
        gps.latitude = float(latitude);
        gps.longitude = float(longitude);
    }
    return gps;
}

// Degrees, minutes and optional seconds of one coordinate, then its letter.
const QRegularExpression &dmsPattern()
{
    // Used twice, so groups 1 to 4 are degrees, minutes, seconds and letter of the first
    // coordinate and 5 to 8 those of the second. Minutes and whole seconds match up to 69;
    // dmsValue refuses those from 60 on. Only capital hemisphere letters match.
    static const QString coordinate =
        QStringLiteral("\\s*(\\d{1,3})\\s*(?:°|d|º| |g|o)\\s*([0-6]?\\d)\\s*(?:'|m| |´|’|′)\\s*"
                       "(?:([0-6]?\\d(?:[,.]\\d+)?)\\s*(?:\"|''|s|´´|″)?)?\\s*");
    static const QRegularExpression pattern(QStringLiteral("^") + coordinate + QStringLiteral("([NSEOW])[ ,;/]?")
                                            + coordinate + QStringLiteral("([NSEOW])$"));
    return pattern;
}

QString gpsText(const char *key)
{
    // Free functions have no tr(), so the class name is given as the context to find the same
    // translations as the frame.
    return QCoreApplication::translate("MetaDataEditGpsFrame", key);
}

// The signed value of one coordinate rounded to seven decimals; false, with the
// reason in *problem, when a number does not convert or minutes or seconds reach 60.
bool dmsValue(const QString &degrees, const QString &minutes, const QString &seconds, const QString &letter,
              double *value, QString *problem)
{
    bool ok = false;
    const double d = degrees.toDouble(&ok);
    if (!ok) {
        *problem = gpsText("metadata/gpsform");
        return false;
    }
    const double m = minutes.toDouble(&ok);
    if (!ok || m >= 60.0) {
        *problem = gpsText(ok ? "metadata/gpsminutes" : "metadata/gpsform").arg(minutes);
        return false;
    }
    double s = 0;
    if (!seconds.isEmpty()) {
        s = QString(seconds).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || s >= 60.0) {
            *problem = gpsText(ok ? "metadata/gpsseconds" : "metadata/gpsform").arg(seconds);
            return false;
        }
    }
    // For 48, 51, 24 and N this is 48 + 0.85 + 0.0066667, rounded below to 48.8566667. S and W
    // turn the sign; O counts as east, like E.
    double v = d + m / 60.0 + s / 3600.0;
    if (!QStringLiteral("NEO").contains(letter.toUpper()))
        v = -v;
    // In 64 bits: three-digit degrees times 10^7 do not fit an int.
    *value = double(qRound64(v * 10000000.0)) / 10000000.0;
    return true;
}

IMG::ExifGpsTag inRangeOrSay(double latitude, double longitude, QString *problem)
{
    const IMG::ExifGpsTag gps = position(latitude, longitude);
    if (!gps.valid)
        *problem = gpsText("metadata/gpsrange");
    return gps;
}

// Empty when the pattern did not match; *problem says why a match is no position.
IMG::ExifGpsTag parseDms(const QString &text, bool *matched, QString *problem)
{
    const QRegularExpressionMatch match = dmsPattern().match(text);
    *matched = match.hasMatch();
    if (!*matched)
        return IMG::ExifGpsTag();
    double first = 0;
    double second = 0;
    // The first coordinate that fails ends the test, so *problem keeps its reason. *matched stays
    // true, which stops parseGpsText from trying the decimal form.
    if (!dmsValue(match.captured(1), match.captured(2), match.captured(3), match.captured(4), &first, problem)
        || !dmsValue(match.captured(5), match.captured(6), match.captured(7), match.captured(8), &second, problem))
        return IMG::ExifGpsTag();
    auto isNorthSouth = [](const QString &letter) {
        return letter == QLatin1String("N") || letter == QLatin1String("S");
    };
    const bool firstIsLatitude = isNorthSouth(match.captured(4));
    const bool secondIsLatitude = isNorthSouth(match.captured(8));
    // One coordinate must be a latitude and the other a longitude, in either order; N with S, or E
    // with W, is refused.
    if (firstIsLatitude == secondIsLatitude) {
        *problem = gpsText("metadata/gpshemispheres");
        return IMG::ExifGpsTag();
    }
    return firstIsLatitude ? inRangeOrSay(first, second, problem) : inRangeOrSay(second, first, problem);
}

// Empty when the text is not two numbers; *problem says why two numbers are no position.
IMG::ExifGpsTag parseDecimal(const QString &text, bool *matched, QString *problem)
{
    *matched = false;
    // Empty parts are kept so that "1,,2" counts as three and is refused. Decimal commas fail in
    // the same way: "48,85,2,35" has four parts.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return IMG::ExifGpsTag();
    double numbers[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString part = parts.at(i).trimmed();
        bool ok = false;
        numbers[i] = part.toDouble(&ok);
        if (part.isEmpty() || !ok)
            return IMG::ExifGpsTag();
    }
    *matched = true;
    return inRangeOrSay(numbers[0], numbers[1], problem);
}

// The reason for a text that is neither form: the letters it holds that no form
// has (unit marks and hemisphere letters are known), or the forms to use.
QString formProblem(const QString &text)
{
    // Case matters here: a small n is reported as unknown. Each letter is listed once, and "Paris"
    // gives "Pari", because s is also a mark for seconds.
    static const QString known = QStringLiteral("NSEOWdmsgo");
    QString unknown;
    for (const QChar c : text) {
        if (c.isLetter() && !known.contains(c) && !unknown.contains(c))
            unknown += c;
    }
    if (text.trimmed().isEmpty())
        return gpsText("metadata/gpsnoposition");
    // Minutes or seconds of 60 or more in a coordinate of either form's shape.
    static const QRegularExpression part(
        QStringLiteral("\\d{1,3}\\s*(?:°|d|º|g|o)\\s*(\\d+)\\s*(?:'|m|´|’|′)(?:\\s*(\\d+(?:[,.]\\d+)?))?"));
    // Finds numbers that the main pattern does not let through at all: in 48°75'N the 75 cannot
    // match there, so dmsValue never sees it, and the user would get just the general hint.
    for (auto it = part.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).toInt() >= 60)
            return gpsText("metadata/gpsminutes").arg(m.captured(1));
        if (!m.captured(2).isEmpty() && QString(m.captured(2)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() >= 60.0)
            return gpsText("metadata/gpsseconds").arg(m.captured(2));
    }
    return unknown.isEmpty() ? gpsText("metadata/gpsform") : gpsText("metadata/gpsletters").arg(unknown);
}

} // namespace

MetaDataEditGpsFrame::MetaDataEditGpsFrame(const QString &title, QWidget *parent)
    : MetaDataEditBaseFrame(title, parent), mModel(new QStandardItemModel(this))
{
    auto newButton = [this](const char *name, const QString &text) {
        auto *button = new CoIconButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        connect(button, &CoIconButton::clicked, this, &MetaDataEditGpsFrame::onButtonClicked);
        return button;
    };
    mLocationButton = newButton("location", QString());
    mTwin = new CoIconButton(this);
    mTwin->setObjectName(QStringLiteral("twin"));
    mTwin->setEnabled(false);
    mClearButton = newButton("clear", tr("delete"));
    mPasteButton = newButton("paste", tr("filecopy/paste"));
    mHelpButton = newButton("help", QStringLiteral("?"));

    // The location button and its twin share cell 0, 0; modeChanged shows one of them at a time.
    QGridLayout *grid = contentLayout();
    grid->setHorizontalSpacing(4);
    grid->setColumnStretch(0, 1);
    grid->addWidget(mLocationButton, 0, 0);
    grid->addWidget(mTwin, 0, 0);
    grid->addWidget(mClearButton, 0, 1);
    grid->addWidget(mPasteButton, 0, 2);
    grid->addWidget(mHelpButton, 0, 3);
    // Why the paste button is off, under it where the user looks for it; the tool
    // tip alone is not seen on a disabled button.
    mPasteReason = new QLabel(this);
    mPasteReason->setObjectName(QStringLiteral("pasteReason"));
    mPasteReason->setWordWrap(true);
    mPasteReason->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mPasteReason->setEnabled(false);
    grid->addWidget(mPasteReason, 1, 0, 1, 4);

    mTimer = new QTimer(this);
    // The clipboard is polled twice a second for as long as the frame lives, whether or not it is
    // in edit mode.
    mTimer->setInterval(500);
    connect(mTimer, &QTimer::timeout, this, &MetaDataEditGpsFrame::onClipboardTimeout);
    mTimer->start();
    // Both calls come last, since they use the buttons and the reason label made above.
    updateButtonText();
    updatePasteButton();
}

void MetaDataEditGpsFrame::setDisplayMode(bool single)
{
    MetaDataEditBaseFrame::setDisplayMode(single);
    // With many files the mode box offers the deletion; a single file has no mode box, so this
    // button takes its place.
    mClearButton->setVisible(single);
}

bool MetaDataEditGpsFrame::isChanged() const
{
    switch (mode()) {
    case Delete:
        return true;
    case Edit:
        // Writing one position, or none, to files that differ changes at least one of them,
        // whatever mCurrent is.
        if (mMultipleValues)
            return true;
        if (mCurrent.valid != mLoaded.valid)
            return true;
        // Two empty positions are equal, whatever numbers are left in them: the clear button
        // resets only the valid flag.
        if (!mCurrent.valid)
            return false;
        // An exact comparison works for a pick from the list, as the item holds the very value
        // that mLoaded was read from.
        return mCurrent.latitude != mLoaded.latitude || mCurrent.longitude != mLoaded.longitude;
    default:
        return false;
    }
}

QVariant MetaDataEditGpsFrame::value() const
{
    // Deletion is expressed as a tag without a position. LeaveAsIs gives the same, but
    // parameters() does not ask for it, since isChanged is false then.
    return QVariant::fromValue(mode() == Edit ? mCurrent : IMG::ExifGpsTag());
}

void MetaDataEditGpsFrame::loadData(const QVariantMap &map)
{
    mModel->clear();
    mLoaded = IMG::ExifGpsTag();
    // Files without a position count as a value of their own: two files at one place and one with
    // none give a map of size 2, so this is true though the list gets one row.
    mMultipleValues = map.size() > 1;
    bool first = true;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().isEmpty())
            continue;
        const QVariant data = it.value().toMap().value(QStringLiteral("data"));
        auto *item = new QStandardItem(it.key());
        item->setData(data, Qt::UserRole);
        item->setEditable(false);
        mModel->appendRow(item);
        if (first) {
            // The map is sorted by text, so this is the first position in text order, not that of
            // the first file.
            mLoaded = data.value<IMG::ExifGpsTag>();
            first = false;
        }
    }
    mRemembered = mLoaded;
    // With differing values the editor starts empty rather than suggesting one of them;
    // mRemembered still gives the map a place to open. No signal is needed here, because load runs
    // onComboBoxChanged afterwards.
    mCurrent = mMultipleValues ? IMG::ExifGpsTag() : mLoaded;
    updateButtonText();
}

void MetaDataEditGpsFrame::modeChanged(int mode)
{
    const bool editing = mode == Edit;
    mLocationButton->setVisible(editing);
    mPasteButton->setVisible(editing);
    mHelpButton->setVisible(editing);
    // Must agree with the condition in updatePasteButton, which sets the visibility again at each
    // tick of the timer.
    mPasteReason->setVisible(editing && !mPasteReason->text().isEmpty());
    mTwin->setVisible(!editing);
    if (!editing)
        mTwin->setText(statusText(mode, mMultipleValues, mLoaded.toString()));
}

void MetaDataEditGpsFrame::updateButtonText()
{
    const QString text = mCurrent.toString();
    mLocationButton->setText(text.isEmpty() ? tr("cmd/leaveblanktoclear") : text);
}

void MetaDataEditGpsFrame::updatePasteButton()
{
    // A refused text says why, in the button's tool tip and beside the button.
    QString problem;
    // The problem text is empty when a position was found, so the tool tip and the reason vanish
    // as the button becomes enabled.
    mPasteButton->setEnabled(parseGpsFromClipboard(&problem).valid);
    mPasteButton->setToolTip(problem);
    if (mPasteReason->text() != problem)
        mPasteReason->setText(problem);
    mPasteReason->setVisible(mode() == Edit && !problem.isEmpty());
}

void MetaDataEditGpsFrame::onClipboardTimeout()
{
    updatePasteButton();
}

void MetaDataEditGpsFrame::onButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button)
        return;
    if (button == mLocationButton) {
        // The map opens at the current position, else at the remembered one, else at the default
        // place.
        const IMG::ExifGpsTag shown = mCurrent.valid      ? mCurrent
                                      : mRemembered.valid ? mRemembered
                                                          : IMG::ExifGpsTag{true, kDefaultLatitude, kDefaultLongitude};
        MapService::showLocation(window(), double(shown.latitude), double(shown.longitude));
    } else if (button == mClearButton) {
        // mRemembered is left alone, so the map still opens at the former place after clearing.
        mCurrent.valid = false;
        updateButtonText();
        emitChanged();
    } else if (button == mPasteButton) {
        // Parsed again, because the clipboard may have changed since the last tick enabled the
        // button.
        const IMG::ExifGpsTag pasted = parseGpsFromClipboard();
        if (!pasted.valid)
            return;
        mCurrent = pasted;
        mRemembered = pasted;
        updateButtonText();
        emitChanged();
    } else if (button == mHelpButton) {
        HelpUtil::showHelp(QStringLiteral("viewer_setgpslocation"));
    }
}

void MetaDataEditGpsFrame::showMoreMenu()
{
    QListView *list = nullptr;
    QVBoxLayout *column = nullptr;
    CoPopup *popup = newListPopup(mModel, &list, &column);
    list->setWordWrap(true);
    connect(list, &QListView::clicked, this, &MetaDataEditGpsFrame::onListViewClicked);
    showListPopup(popup);
}

void MetaDataEditGpsFrame::onListViewClicked(const QModelIndex &index)
{
    // The item carries the position itself from loadData, so its text is not parsed again.
    mCurrent = index.data(Qt::UserRole).value<IMG::ExifGpsTag>();
    updateButtonText();
    emitChanged();
    // Comes last, as it closes the popup that holds the list and the clicked row.
    hidePopupOf(sender());
}

IMG::ExifGpsTag MetaDataEditGpsFrame::parseGpsText(const QString &text, QString *problem)
{
    QString reason;
    IMG::ExifGpsTag gps;
    // Overlong text is refused before the regular expressions run on it.
    if (text.size() > kMaxTextLength) {
        reason = gpsText("metadata/gpsnoposition");
    } else {
        bool matched = false;
        gps = parseDms(text, &matched, &reason);
        // Only a text that lacks the form goes on to the next one. "95.0,2.35" fails the first
        // form, matches the decimal one and keeps the range reason; formProblem is not asked.
        if (!matched) {
            gps = parseDecimal(text, &matched, &reason);
            if (!matched)
                reason = formProblem(text);
        }
    }
    if (problem)
        *problem = gps.valid ? QString() : reason;
    return gps;
}

IMG::ExifGpsTag MetaDataEditGpsFrame::parseGpsFromClipboard(QString *problem)
{
    // Set in advance for the early returns below; parseGpsText replaces it once there is text to
    // judge.
    if (problem)
        *problem = gpsText("metadata/gpsnoposition");
    const QString type = QStringLiteral("text/plain");
    if (!MimeUtils::hasMimeTypeInClipboard(type))
        return IMG::ExifGpsTag();
    const QMimeData *data = MimeUtils::clipboardMimeData();
    if (!data)
        return IMG::ExifGpsTag();
    const QByteArray bytes = data->data(type);
    // The size is checked before decoding, so a huge clipboard is not converted at every tick.
    if (bytes.size() > kMaxClipboardBytes)
        return IMG::ExifGpsTag();
    // Text ends at the first zero byte, if there is one; a zero left in would keep both forms from
    // matching.
    const int end = bytes.indexOf('\0');
    return parseGpsText(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)), problem);
}
