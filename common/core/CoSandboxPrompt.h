#pragma once

#include <QString>

// What the folder-access grants ask of the user: the access panel (a folder chooser
// that says why access is needed) and the question shown when the chosen folder
// does not cover the one asked for. The dialogs belong to the common widgets
// (CoSandboxPanel), which install themselves here when the library loads; until
// prompts are installed nothing is asked and every prompt counts as cancelled.
// GUI thread only.
class CoSandboxPrompt
{
public:
    virtual ~CoSandboxPrompt() = default;

    // The chosen folder, or an empty string when the user cancelled.
    virtual QString choose(const QString &title, const QString &message, const QString &initialDir) = 0;
    // True when the user wants to choose again.
    virtual bool askRetry(const QString &title, const QString &text) = 0;

    // The installed prompts (never null).
    static CoSandboxPrompt *instance();
    // Installs prompts (null: none); the caller keeps them alive.
    static void setInstance(CoSandboxPrompt *prompt);
};
