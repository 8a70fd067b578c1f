/*
 * Fills the variables of the bundled map page and builds the text of the script that moves its
 * marker. Both map dialogs load html() first and run setLocationScript() after the page has
 * loaded.
 */
#include "MapPage.h"

#include "CoLanguage.h"
#include "CoResource.h"
#include "TextTemplate.h"

#include <QMap>
#include <QRegularExpression>
#include <QVariant>

namespace MapPage {

namespace {
const char kTileAddress[] = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

// Starts as the public tile address; a replacement affects pages built afterwards, not those
// already loaded.
QString &tileAddress()
{
    static QString address = QLatin1String(kTileAddress);
    return address;
}
} // namespace

void setTileAddressForTesting(const QString &address)
{
    tileAddress() = address.isEmpty() ? QLatin1String(kTileAddress) : address;
}

QString html(bool picker)
{
    // The language code comes from the settings: only the characters of a code
    // reach the page.
    QString lang = CoLanguage::lang();
    lang.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    QMap<QString, QVariant> variables;
    variables.insert(QStringLiteral("lang"), lang.left(32));
    variables.insert(QStringLiteral("picker"), picker ? QStringLiteral("true") : QStringLiteral("false"));
    variables.insert(QStringLiteral("tiles"), tileAddress());
    variables.insert(QStringLiteral("offline"), CoLanguage::value(QStringLiteral("map/offline")).toHtmlEscaped());
    return TextTemplate::loadFile(CoResource::path(QStringLiteral(":/res/html/common/map.html")), variables);
}

QString coordinates(double latitude, double longitude)
{
    // Fixed notation avoids exponents for small values, and arg() with %1 writes a point in any
    // locale, which keeps the comma free as separator: 48.5 and -0.00001 give
    // "48.5000000,-0.0000100".
    return QStringLiteral("%1,%2").arg(latitude, 0, 'f', 7).arg(longitude, 0, 'f', 7);
}

QString setLocationScript(double latitude, double longitude)
{
    return QStringLiteral("setLocation(%1);").arg(coordinates(latitude, longitude));
}

} // namespace MapPage
