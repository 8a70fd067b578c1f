/*
 * Keeps the installed prompts in an atomic pointer and falls back on a static object that cancels
 * everything, so callers can use the result of instance() without a null check.
 */
#include "CoSandboxPrompt.h"

#include <atomic>

namespace {

// Asks nothing: every prompt counts as cancelled.
class NoPrompt : public CoSandboxPrompt
{
public:
    QString choose(const QString &, const QString &, const QString &) override { return QString(); }
    bool askRetry(const QString &, const QString &) override { return false; }
};

NoPrompt gNoPrompt;
std::atomic<CoSandboxPrompt *> gPrompt{nullptr};

} // namespace

CoSandboxPrompt *CoSandboxPrompt::instance()
{
    CoSandboxPrompt *prompt = gPrompt.load();
    return prompt ? prompt : &gNoPrompt;
}

void CoSandboxPrompt::setInstance(CoSandboxPrompt *prompt)
{
    gPrompt.store(prompt);
}
