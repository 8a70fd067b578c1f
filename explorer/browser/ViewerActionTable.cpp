/*
 * Keeps the single table factory of the process and makes tables through it; create() returns null
 * while none is set.
 */
#include "ViewerActionTable.h"

namespace {

ViewerActionTable::Factory &factory()
{
    // Function-local, so it is constructed on first use, however early setFactory() is called.
    static ViewerActionTable::Factory theFactory;
    return theFactory;
}

} // namespace

ViewerActionTable::ViewerActionTable(QObject *parent) : QObject(parent)
{
}

void ViewerActionTable::setFactory(Factory f)
{
    factory() = std::move(f);
}

bool ViewerActionTable::hasFactory()
{
    return bool(factory());
}

ViewerActionTable *ViewerActionTable::create(const QList<int> &excludedCodes, bool shortcuts, QWidget *owner)
{
    return factory() ? factory()(excludedCodes, shortcuts, owner) : nullptr;
}
