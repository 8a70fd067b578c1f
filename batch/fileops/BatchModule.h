#pragma once

// The batch library's part in start-up: the viewer's batch service, the tools
// menu's rename window and the batch editor tab. Start-up calls it explicitly,
// once, before the main window is built.
class BatchModule
{
public:
    static void registerModule();
};
