#pragma once

// The viewer library's part in start-up: it registers the viewer tab, makes the
// file-command table that the explorer and the views ask for, the information
// dialog that the editing screens ask the widget registry for, and the metadata
// dialogs behind the viewer's metadata commands. Start-up calls it explicitly, once,
// before the main window is built.
class ViewerModule
{
public:
    static void registerModule();
};
