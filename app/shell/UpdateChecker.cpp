#include "UpdateChecker.h"

#include "CoConfig.h"

namespace {
const char kBuildNumberKey[] = "Update/BuildNumber";
} // namespace

UpdateChecker *UpdateChecker::instance()
{
    static UpdateChecker *checker = new UpdateChecker;
    return checker;
}

QString UpdateChecker::buildNumber()
{
    return QStringLiteral("293");
}

bool UpdateChecker::isUpdated() const
{
    return CoConfig::stringValue(QLatin1String(kBuildNumberKey), QString()) != buildNumber();
}

bool UpdateChecker::isNewInstall() const
{
    return CoConfig::stringValue(QLatin1String(kBuildNumberKey), QString()).isEmpty();
}

void UpdateChecker::check()
{
    if (mCheckMade)
        return;
    mCheckMade = true;
    CoConfig::setValue(QLatin1String(kBuildNumberKey), buildNumber());
}
