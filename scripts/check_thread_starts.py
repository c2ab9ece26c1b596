#!/usr/bin/env python3
"""Fails when the desktop client starts a thread outside the ways that stop and join it.

Background work of the client's views and dialogs starts through client/net/WorkerLauncher,
which registers each worker with the thread reaper, abandons its REST calls once it is told to
stop, and lets the quit stop and join every worker before the first service is deleted.
Anywhere else in client/ these are refused:
- `new ThreadPassingAnyFunction` (a self-deleting worker nobody stops at the quit);
- a thread of the standard library (std::thread, std::jthread, std::async);
- a start of a framework thread (startThread).
The owners listed below keep threads of their own (the tasks track theirs); each one says who
stops and joins them.
Comments and string literals are not read. Every start found is printed with its place, and
the program exits 1.

  check_thread_starts.py <repository root>
  check_thread_starts.py --self-test
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_outside_input_doors import cases_hold, main, print_violations, strip_comments_and_strings  # noqa: E402

ROOT = "client"

LAUNCHER = "client/net/WorkerLauncher.cpp"

# The files that start threads they own, and who stops and joins them.
OWNERS = {
    "client/app/KorvanthellClientApplication.cpp": "the notifications poller, joined first thing at the quit",
    "client/app/KVLoaderThreads.cpp": "the start-up loaders, each stopped and joined by the quit",
    "client/comm/ChatAttachment.cpp": "a picture's download, joined by its attachment, which the chat views delete",
    "client/comm/ChatFileDownloaderTask.cpp": "an attachment's download, joined by its task (the chat stops its tasks at the quit)",
    "client/comm/ChatManagerRooms.cpp": "the chat's polling threads, stopped and joined by ChatManager::stopWorkers",
    "client/comm/IpcServer.cpp": "the link server's accept thread, stopped and joined by the server",
    "client/comm/KVIpcServer.cpp": "the link's listening thread, stopped and joined by its server",
    "client/library/AudioPlayManager.cpp": "the preview's play threads, joined by the player, deleted before the services",
    "client/library/KVMediaLibFile.cpp": "a deletion joined on the spot (it takes locks the caller may hold)",
    "client/library/MediaLibManagerSync.cpp": "the sync and tag threads, stopped and joined by MediaLibManager::stopWorkers",
    "client/model/UserInfoManagerUsers.cpp": "a user's download, joined by the user-data manager before its records go",
    "client/net/AsyncTask.cpp": "the login's call, joined by the task's owner (the login window)",
    "client/net/MediaLibPullTask.cpp": "a media task's worker and transfers, stopped and joined by the task (stopWorkers at the quit)",
    "client/net/ProjectPushPullTask.cpp": "a project task's worker and short-lived helpers, counted and waited for by the task (stopTasks at the quit)",
    "client/net/ProjectPushPullTaskTransfers.cpp": "a project task's transfers, joined by the task",
    "client/net/ServerTask.cpp": "a task's worker, owned and joined by the task",
    "client/projects/ProjectManagerPostRevision.cpp": "an upload waited for on the spot by the task's worker",
    "client/projects/ProjectManagerSoftware.cpp": "an upload waited for on the spot by the caller",
    "client/projects/ProjectScanner.cpp": "the projects scanner, stopped and joined by its owner",
    "client/projects/RevisionFileList.cpp": "hashing threads joined before the function returns",
    "client/ui/chat/workers/KVChatWorkers.cpp": "the chat views' workers, stopped and joined when the quit deletes them",
    "client/ui/library/binding/KVTagBinding.cpp": "the tag binder's queue thread, joined by the binder",
    "client/ui/library/panel/KVFileManagerReveal.cpp": "a D-Bus call or the desktop opener that uses no service; left to end alone",
    "client/ui/library/panel/KorvanthellMediaLibPanel.cpp": "the panel's command workers, joined by the panel",
    "client/ui/library/panel/KorvanthellMediaLibPanelCommands.cpp": "the panel's job thread, joined by the panel",
    "client/ui/library/panel/KorvanthellMediaLibPanelSearch.cpp": "the panel's search thread, joined by the panel",
    "client/ui/library/rows/SoundsTreeViewItem.cpp": "a favourite mark's worker, joined by its row",
    "client/ui/projects/KVBrowseTab.cpp": "the browse tab's loaders, joined by the tab",
    "client/ui/projects/tree/KVProjectList.cpp": "the project list's reload thread, joined by the list",
}

NEW_WORKER = re.compile(r"\bnew\s+ThreadPassingAnyFunction\b")
STD_THREAD = re.compile(r"\bstd::(?:j?thread\b(?!\s*::)|async\s*\()")
START = re.compile(r"\bstartThread\s*\(")


def violations_in(relative_path, text):
    if relative_path.startswith(LAUNCHER.rsplit(".", 1)[0] + ".") or relative_path in OWNERS:
        return []
    code = strip_comments_and_strings(text)
    found = []

    def line_of(position):
        return code.count("\n", 0, position) + 1

    for m in NEW_WORKER.finditer(code):
        found.append((line_of(m.start()), "worker started outside WorkerLauncher: new ThreadPassingAnyFunction"))
    for m in STD_THREAD.finditer(code):
        found.append((line_of(m.start()), "thread started outside WorkerLauncher: " + m.group(0).rstrip("( ")))
    for m in START.finditer(code):
        found.append((line_of(m.start()), "thread started outside WorkerLauncher: startThread"))
    return found


def check(root):
    failures = print_violations(root, (ROOT,), violations_in)
    for owner in sorted(OWNERS):
        if not os.path.exists(os.path.join(root, owner)):
            print("%s: listed as an owner of threads, but there is no such file" % owner)
            failures += 1
    if failures:
        print("%d thread start(s) outside WorkerLauncher and its listed owners" % failures)
        return 1
    print("every thread of the client starts through WorkerLauncher or a listed owner")
    return 0


def self_test():
    refused = [
        "(new ThreadPassingAnyFunction ([] {}, \"x\", true))->startThread();",
        "auto* w = new  ThreadPassingAnyFunction (f, name, true);",
        "std::thread ([] {}).detach();",
        "std::thread worker (work);",
        "std::vector<std::thread> workers;",
        "std::jthread j ([] {});",
        "auto f = std::async (std::launch::async, work);",
        "loader->startThread();",
        "startThread (juce::Thread::Priority::low);",
    ]
    accepted = [
        "WorkerLauncher::start (\"Delete project\", [] {});",
        "const auto cores = std::thread::hardware_concurrency();",
        "static std::thread::id constructingThread;",
        "// (new ThreadPassingAnyFunction (f, n, true))->startThread();",
        "const char* s = \"startThread ()\";",
        "worker->isThreadRunning();",
    ]
    ok = cases_hold(violations_in, "client/ui/x/Y.cpp", refused, accepted)
    if violations_in(LAUNCHER, refused[0]) or violations_in("client/net/WorkerLauncher.h", refused[7]):
        print("the launcher's own start caught")
        ok = False
    if violations_in("client/net/ServerTask.cpp", refused[7]):
        print("a listed owner's own thread caught")
        ok = False
    print("self-test " + ("passed" if ok else "failed"))
    return 0 if ok else 1


if __name__ == "__main__":
    main(__doc__, check, self_test)
