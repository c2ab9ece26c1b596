#!/usr/bin/env python3
"""Checks the shape of the code base; each check prints what breaks it and exits 1.

loops (the default): code of two folders must not depend on each other around a loop of
includes. A unit is a .h/.cpp pair (or a lone header). Every #include "a/b/File.h", written from the
repository root, is an edge from the including unit to the included one. Units of one folder
may form a loop (a tight family such as a preset and its regions); a loop through units of two
or more folders means neither folder can be read, built or changed without the other. Each such
loop is printed with the includes that close it.

code-bases: the desktop client (client/) and the plug-in code base (plugin/, render/) never
include each other's headers; what both use lives in common/ or platform/, which include
neither.

compiled-once --build DIR: no source file is compiled into two targets of the build in DIR
(read from its compile_commands.json).

--self-test runs the code-bases and compiled-once checks on small made-up trees.
"""
import json
import shutil
import tempfile
import os
import re
import sys

ROOTS = ("client", "common", "plugin", "platform", "render")

# Which top folders a file under each top folder must not include.
FORBIDDEN = {
    "client": ("plugin", "render"),
    "plugin": ("client",),
    "render": ("client",),
    "common": ("client", "plugin", "render"),
    "platform": ("client", "plugin", "render"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit_graph(root):
    graph, edges = {}, {}
    for top in ROOTS:
        for base, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(base, name)
                unit = os.path.splitext(os.path.relpath(path, root))[0]
                graph.setdefault(unit, set())
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if not os.path.isfile(os.path.join(root, target)):
                        continue
                    other = os.path.splitext(target)[0]
                    if other != unit:
                        graph[unit].add(other)
                        edges.setdefault((unit, other), os.path.relpath(path, root) + " -> " + target)
    return graph, edges


def strongly_connected(graph):
    """Tarjan's algorithm, iterative so deep include chains cannot overflow the stack."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                found.append(sorted(component))
    return found


def loops_check(root):
    graph, edges = unit_graph(root)
    loops = [c for c in strongly_connected(graph) if len({os.path.dirname(u) for u in c}) > 1]
    for component in loops:
        print("Units of different folders include each other around a loop:")
        members = set(component)
        for unit in component:
            for other in sorted(graph.get(unit, ())):
                if other in members:
                    print("    " + edges[(unit, other)])
    if not loops:
        print("No include loop spans two folders.")
    return 1 if loops else 0


def code_bases_check(root):
    wrong = []
    for top, forbidden in sorted(FORBIDDEN.items()):
        for base, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if target.split("/", 1)[0] in forbidden:
                        wrong.append(os.path.relpath(path, root) + " -> " + target)
    for line in wrong:
        print("Includes a header of the other code base: " + line)
    if not wrong:
        print("Neither code base includes the other's headers.")
    return 1 if wrong else 0


def compiled_once_check(build, root):
    """The project's own sources (below root, outside the build folder); the framework's
    modules are compiled once per configuration of the framework, by design."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    root = os.path.realpath(root) + os.sep
    build_dir = os.path.realpath(build) + os.sep
    targets = {}
    for entry in entries:
        source = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
        output = entry.get("output") or entry.get("command", "")
        sources = [source]
        if source.startswith(build_dir) and os.path.basename(source).startswith("unity_"):
            # A batch of a unity build: the sources it includes are compiled by it.
            with open(source, encoding="utf-8", errors="replace") as f:
                sources = [os.path.realpath(i) for i in INCLUDE.findall(f.read())]
        for one in sources:
            if one.startswith(root) and not one.startswith(build_dir):
                targets.setdefault(one, set()).add(output)
    twice = {s: t for s, t in targets.items() if len(t) > 1}
    for source in sorted(twice):
        print("Compiled more than once: " + source)
        for output in sorted(twice[source]):
            print("    " + output)
    if not twice:
        print("Every source is compiled once (%d sources)." % len(targets))
    return 1 if twice else 0


def self_test():
    failures = []
    tree = tempfile.mkdtemp()
    try:
        def write(path, text):
            full = os.path.join(tree, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)

        write("client/a/A.h", '#include "common/x/X.h"\n')
        write("plugin/b/B.cpp", '#include "common/x/X.h"\n#include "platform/P.h"\n')
        write("common/x/X.h", "#pragma once\n")
        write("platform/P.h", "#pragma once\n")
        if code_bases_check(tree) != 0:
            failures.append("a clean tree was refused")
        for path, text in (("plugin/b/C.cpp", '#include "client/a/A.h"\n'),
                           ("render/D.h", '  #  include "client/a/A.h"\n'),
                           ("client/a/E.cpp", '#include "plugin/b/B.h"\n'),
                           ("common/x/F.cpp", '#include "client/a/A.h"\n'),
                           ("platform/G.h", '#include "plugin/b/B.h"\n')):
            write(path, text)
            if code_bases_check(tree) != 1:
                failures.append("not found: " + path)
            os.remove(os.path.join(tree, path))

        commands = [{"directory": tree, "file": "common/x/X.cpp", "output": "common/X.o"},
                    {"directory": tree, "file": os.path.join(tree, "plugin/b/B.cpp"), "output": "plugin/B.o"}]
        build = os.path.join(tree, "build")
        os.makedirs(build)
        commands.append({"directory": tree, "file": "/usr/share/framework/module.cpp", "output": "a/module.o"})
        commands.append({"directory": tree, "file": "/usr/share/framework/module.cpp", "output": "b/module.o"})
        commands.append({"directory": build, "file": "generated.cpp", "output": "a/generated.o"})
        commands.append({"directory": build, "file": "generated.cpp", "output": "b/generated.o"})
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        if compiled_once_check(build, tree) != 0:
            failures.append("sources compiled once were refused")
        commands.append({"directory": os.path.join(tree, "tests"), "file": "../common/x/X.cpp", "output": "tests/X.o"})
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        if compiled_once_check(build, tree) != 1:
            failures.append("a source compiled into two targets was not found")
    finally:
        shutil.rmtree(tree)
    for failure in failures:
        print("SELF-TEST FAILED: " + failure)
    if not failures:
        print("Self-test passed.")
    return 1 if failures else 0


def main():
    args = sys.argv[1:]
    if "--self-test" in args:
        return self_test()
    check = "loops"
    build = None
    rest = []
    i = 0
    while i < len(args):
        if args[i] == "--build":
            build = args[i + 1]
            i += 2
            continue
        if args[i] in ("loops", "code-bases", "compiled-once"):
            check = args[i]
        else:
            rest.append(args[i])
        i += 1
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if check == "code-bases":
        return code_bases_check(root)
    if check == "compiled-once":
        return compiled_once_check(build or os.path.join(root, "build"), root)
    return loops_check(root)


if __name__ == "__main__":
    sys.exit(main())
