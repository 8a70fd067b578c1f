#include "StripCommandRunner.h"

namespace {
StripCommandRunner::Factory &factory()
{
    static StripCommandRunner::Factory registered;
    return registered;
}
} // namespace

const QStringList &StripCommandRunner::commands()
{
    static const QStringList ids{QStringLiteral("rotate90"),  QStringLiteral("rotate270"), QStringLiteral("grayscale"),
                                 QStringLiteral("sepia"),     QStringLiteral("bandicoot"), QStringLiteral("bw"),
                                 QStringLiteral("negative"),  QStringLiteral("brighten"),  QStringLiteral("darken"),
                                 QStringLiteral("deepen")};
    return ids;
}

void StripCommandRunner::setFactory(Factory f)
{
    factory() = std::move(f);
}

bool StripCommandRunner::hasFactory()
{
    return bool(factory());
}

StripCommandRunner *StripCommandRunner::create(QObject *parent)
{
    return factory() ? factory()(parent) : nullptr;
}
