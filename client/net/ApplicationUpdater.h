#pragma once

/**
    The update check that the application asks for once at start-up. On Linux the distribution
    updates the program, so the request is answered by nobody: Init returns at once and
    nothing in the client waits for a result.
*/
class ApplicationUpdater
{
public:
    static void Init();
};
