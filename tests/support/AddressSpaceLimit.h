// Caps the process's address space for a test that needs an allocation to fail.
#pragma once

#include <QFile>
#include <QtGlobal>

#include <sys/resource.h>
#include <unistd.h>

namespace LvTest {

// Caps the process's address space at what it maps now plus headroom while it
// lives, so that a large allocation fails instead of being promised.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(quint64 headroom)
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        const quint64 pages = statm.open(QIODevice::ReadOnly) ? statm.readAll().split(' ').value(0).toULongLong() : 0;
        mSet = pages > 0 && getrlimit(RLIMIT_AS, &mOld) == 0;
        if (mSet) {
            rlimit capped = mOld;
            capped.rlim_cur = rlim_t(pages * quint64(sysconf(_SC_PAGESIZE)) + headroom);
            mSet = setrlimit(RLIMIT_AS, &capped) == 0;
        }
    }
    ~AddressSpaceLimit()
    {
        if (mSet)
            setrlimit(RLIMIT_AS, &mOld);
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;
    bool isSet() const { return mSet; }

private:
    rlimit mOld{};
    bool mSet = false;
};

} // namespace LvTest
