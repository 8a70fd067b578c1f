/*
 * Lets the user choose a position on the map page and reads it back by script. exec() loads the
 * page and onLoadFinished() places the marker at the start position. OK does not close the dialog:
 * onAccept() asks the page for the location, and onJavaScriptFinished() accepts or rejects when
 * the answer arrives.
 */
#include "MapPickerDialog.h"

#include "CoWebView.h"
#include "MapPage.h"

#include <QDialogButtonBox>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {
const char kResultId[] = "result";
} // namespace

MapPickerDialog::MapPickerDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mapPickerDialog"));
    auto *layout = new QVBoxLayout(this);
    mWebView = new CoWebView(this);
    mWebView->setMinimumSize(700, 500);
    layout->addWidget(mWebView);
    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    layout->addWidget(mButtons);
    // Connected to onAccept() and not to accept(), since the position is known only after the
    // script has answered.
    connect(mButtons, &QDialogButtonBox::accepted, this, &MapPickerDialog::onAccept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mWebView, &CoWebView::loadFinished, this, &MapPickerDialog::onLoadFinished);
    connect(mWebView, &CoWebView::javaScriptFinished, this, &MapPickerDialog::onJavaScriptFinished);
}

int MapPickerDialog::exec(double latitude, double longitude)
{
    mLatitude = latitude;
    mLongitude = longitude;
    mWebView->loadHtml(MapPage::html(true), QUrl());
    return QDialog::exec();
}

void MapPickerDialog::onLoadFinished()
{
    mWebView->runJavaScript(MapPage::setLocationScript(mLatitude, mLongitude), QString());
}

void MapPickerDialog::onAccept()
{
    mWebView->runJavaScript(QStringLiteral("getLocation();"), QLatin1String(kResultId));
}

void MapPickerDialog::onJavaScriptFinished(const QString &result, const QString &returnId)
{
    // Other scripts report through the same signal, such as the one that places the marker; only
    // the answer to getLocation() may close the dialog.
    if (returnId != QLatin1String(kResultId))
        return;
    // "48.5,2.25" gives 48.5 and 2.25; fewer than two parts close the dialog as cancelled.
    const QStringList parts = result.split(QLatin1Char(','));
    if (parts.size() < 2) {
        reject();
        return;
    }
    // What comes back is the page's text: a position is taken only when both
    // numbers parse and lie on the globe, else the start position stays.
    bool latOk = false;
    bool lngOk = false;
    const double latitude = parts.at(0).trimmed().toFloat(&latOk);
    const double longitude = parts.at(1).trimmed().toFloat(&lngOk);
    // The finite test is needed for "nan", which parses as a number and passes both range tests
    // because its comparisons are false.
    if (!latOk || !lngOk || !std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90
        || std::abs(longitude) > 180) {
        reject();
        return;
    }
    mLatitude = latitude;
    mLongitude = longitude;
    accept();
}
