#pragma once

/**
    Joins the views to windows that other parts of the client own: the notifications tab's
    list, the chat side menu, the invitation form's contact picker, the invitation form opened from a project row, the scan-folders
    dialog opened from the files table, and the header's project count. The application
    installs them when the launch window is made and removes them before it goes. Message
    thread only.
*/
namespace KVViewHooks
{
    void install();
    void remove();
}
