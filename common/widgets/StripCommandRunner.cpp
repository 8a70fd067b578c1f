/*
 * Holds the fixed list of command ids and the single factory that makes runners. setFactory() must
 * run before create() can return anything but null, and hasFactory() lets a caller find that out
 * without making a runner.
 */
#include "StripCommandRunner.h"

namespace {
StripCommandRunner::Factory &runnerFactory()
{
    // A function-local static, constructed on the first call, so registration does not depend on
    // the initialisation order of other files.
    static StripCommandRunner::Factory registered;
    return registered;
}
} // namespace

const QStringList &StripCommandRunner::commands()
{
    // The order here is the menu order. The list is built once, and the returned reference stays
    // valid until the program exits.
    static const QStringList ids{QStringLiteral("rotate90"),  QStringLiteral("rotate270"), QStringLiteral("grayscale"),
                                 QStringLiteral("sepia"),     QStringLiteral("bandicoot"), QStringLiteral("bw"),
                                 QStringLiteral("negative"),  QStringLiteral("brighten"),  QStringLiteral("darken"),
                                 QStringLiteral("deepen")};
    return ids;
}

void StripCommandRunner::setFactory(Factory f)
{
    runnerFactory() = std::move(f);
}

bool StripCommandRunner::hasFactory()
{
    return bool(runnerFactory());
}

StripCommandRunner *StripCommandRunner::create(QObject *parent)
{
    // The check keeps an empty std::function from being called, which would throw
    // std::bad_function_call.
    return runnerFactory() ? runnerFactory()(parent) : nullptr;
}
