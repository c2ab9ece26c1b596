#!/usr/bin/env python3
"""Fails when code of two folders depends on each other around a loop of includes.

A unit is a .h/.cpp pair (or a lone header). Every #include "a/b/File.h", written from the
repository root, is an edge from the including unit to the included one. Units of one folder
may form a loop (a tight family such as a preset and its regions); a loop through units of two
or more folders means neither folder can be read, built or changed without the other. Each such
loop is printed with the includes that close it, and the program exits 1.
"""
import os
import re
import sys

ROOTS = ("client", "plugin", "platform", "render")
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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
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


if __name__ == "__main__":
    sys.exit(main())
