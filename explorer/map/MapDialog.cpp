/*
 * Shows a position on the map page in a modal dialog and can pass it on to the system browser.
 * exec() stores the position and its public address and loads the page; the marker is set by
 * script once loadFinished reports success. registerService() plugs the dialog into MapService as
 * its show function.
 */
#include "MapDialog.h"

#include "CoLanguage.h"
#include "CoSys.h"
#include "CoWebView.h"
#include "MapPage.h"
#include "MapService.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
const char kSearchPage[] = "https://www.google.com/maps/search/";
} // namespace

MapDialog::MapDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mapDialog"));
    auto *layout = new QVBoxLayout(this);
    mWebView = new CoWebView(this);
    layout->addWidget(mWebView);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    mWebButton = new QPushButton(tr("map/showweb"), this);
    mWebButton->setObjectName(QStringLiteral("webButton"));
    // Keeps Enter on the close button; an auto-default button would take it over when focused.
    mWebButton->setAutoDefault(false);
    auto *close = new QPushButton(tr("close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    row->addWidget(mWebButton);
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    connect(mWebButton, &QPushButton::clicked, this, &MapDialog::onWebButtonClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(mWebView, &CoWebView::loadFinished, this, &MapDialog::onLoadFinished);

    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // Nine tenths of the free screen area, capped at 2000x1600: an area of 1920x1040 gives a
        // minimum of 1728x936.
        setMinimumSize(qMin(int(available.width() * 0.9), 2000), qMin(int(available.height() * 0.9), 1600));
    }
}

QUrl MapDialog::searchUrl(double latitude, double longitude, const QString &configLang)
{
    QString address = QLatin1String(kSearchPage) + QStringLiteral("?api=1&query=")
                      + MapPage::coordinates(latitude, longitude);
    // The configured code is written with a hyphen in the address, so "pt_BR" becomes "&hl=pt-BR".
    if (!configLang.isEmpty())
        address += QStringLiteral("&hl=") + QString(configLang).replace(QLatin1Char('_'), QLatin1Char('-'));
    return QUrl(address, QUrl::TolerantMode);
}

int MapDialog::exec(double latitude, double longitude)
{
    // Set before the page loads, because onLoadFinished() reads them later, from inside the
    // dialog's event loop.
    mLatitude = latitude;
    mLongitude = longitude;
    mUrl = searchUrl(latitude, longitude, CoLanguage::configLang());
    mWebView->loadHtml(MapPage::html(false), QUrl());
    return QDialog::exec();
}

void MapDialog::onLoadFinished(bool ok)
{
    if (ok)
        mWebView->runJavaScript(MapPage::setLocationScript(mLatitude, mLongitude), QString());
}

void MapDialog::onWebButtonClicked()
{
    // Closes the dialog with the Accepted result; the close button gives Rejected.
    accept();
    CoSys::openUrl(mUrl);
}

void MapDialog::registerService()
{
    MapService::setShowFunction([](QWidget *parent, double latitude, double longitude) {
        auto *dialog = new MapDialog(parent);
        const int result = dialog->exec(latitude, longitude);
        // exec() has returned by now and the result is already held, so the dialog can go once
        // control is back in the event loop.
        dialog->deleteLater();
        return result;
    });
}
