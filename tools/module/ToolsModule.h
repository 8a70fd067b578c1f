#pragma once

// Start-up registration of the tool tabs of the library; called once from the
// program's main() so that the linker keeps them.
class ToolsModule
{
public:
    static void registerModule();
};
