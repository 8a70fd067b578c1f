/*
 * Provides one listener, created on first use, whose signal carries the fixed answer of
 * isTransientStyle().
 */
#include "CoScrollbarStyleListener.h"

#include <QCoreApplication>

CoScrollbarStyleListener *CoScrollbarStyleListener::mInstance = nullptr;

CoScrollbarStyleListener *CoScrollbarStyleListener::instance()
{
    if (!mInstance)
        mInstance = new CoScrollbarStyleListener(QCoreApplication::instance());
    return mInstance;
}

CoScrollbarStyleListener::CoScrollbarStyleListener(QObject *parent) : QObject(parent)
{
}

CoScrollbarStyleListener::~CoScrollbarStyleListener()
{
    // The application deletes the shared object as its child; resetting the pointer keeps
    // instance() from returning a deleted one.
    if (mInstance == this)
        mInstance = nullptr;
}

bool CoScrollbarStyleListener::isTransientStyle() const
{
    return false;
}

void CoScrollbarStyleListener::onScrollbarStyleChanged()
{
    Q_EMIT scrollbarStyleChanged(isTransientStyle());
}
