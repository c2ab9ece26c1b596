#include "platform/KVDesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

bool kvOpenWithDesktop (const std::string& target)
{
    char* arguments[] = { const_cast<char*> ("xdg-open"), const_cast<char*> (target.c_str()), nullptr };

    pid_t child = -1;
    if (posix_spawnp (&child, "xdg-open", nullptr, nullptr, arguments, environ) != 0)
        return false;

    std::thread ([child] { int status = 0; waitpid (child, &status, 0); }).detach();
    return true;
}
