#include "PreferencesMaintenance.h"

#include <atomic>

namespace {
// Registered on the GUI thread, read on the job threads.
std::atomic<PreferencesMaintenance *> gInstance{nullptr};
} // namespace

PreferencesMaintenance::~PreferencesMaintenance()
{
    PreferencesMaintenance *self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

void PreferencesMaintenance::setInstance(PreferencesMaintenance *maintenance)
{
    gInstance.store(maintenance);
}

PreferencesMaintenance *PreferencesMaintenance::instance()
{
    return gInstance.load();
}
