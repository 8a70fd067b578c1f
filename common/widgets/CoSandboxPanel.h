#pragma once

#include <QString>

#include <functional>

// The prompts of the folder-access grants: the access panel (a folder chooser with
// a banner that says why access is needed) and the question shown when the user
// picked a folder that does not cover the one asked for. Installed as the grants'
// CoSandboxPrompt when the library loads. GUI thread only. Tests answer them
// through the handlers instead of a modal window.
class CoSandboxPanel
{
public:
    // The chosen folder, or an empty string when the user cancelled.
    static QString choose(const QString &title, const QString &message, const QString &initialDir);
    // True when the user wants to choose again.
    static bool askRetry(const QString &title, const QString &text);

    using ChooseHandler = std::function<QString(const QString &title, const QString &message, const QString &initialDir)>;
    using RetryHandler = std::function<bool(const QString &title, const QString &text)>;
    static void setHandlersForTesting(ChooseHandler choose, RetryHandler retry);
};
