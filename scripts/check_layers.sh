#!/usr/bin/env bash
# Holds every #include to the library table of docs/architecture.md ("Allowed includes"):
# a file may include headers of its own library and of the libraries its row lists, and
# nothing else; it fails naming the file and line. It also fails when files of different
# libraries include each other in a circle (a strongly connected group of file units, a
# unit being a .h with its .cpp). Inside a library it holds the layers and knots of
# scripts/layers.txt: a file of a layer includes only its own layer and those below, and no
# circle crosses a sub-folder unless that file lists it as known. --report prints the circles
# inside libraries too, --pairs also every pair of units that include each other, --known the
# knots as scripts/layers.txt would list them today; --root DIR checks another tree (its tests).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exec python3 - "$here" "$@" <<'PY'
import os, re, sys, fnmatch
root = sys.argv[1]
args = sys.argv[2:]
pairs_wanted = '--pairs' in args
report = '--report' in args or pairs_wanted
if '--root' in args:
    root = args[args.index('--root') + 1]
doc = open(os.path.join(root, 'docs/architecture.md'), encoding='utf-8').read().split('\n')

# The table: | `files` | `library` | `allowed`, ... |; files is a folder or a glob.
rows, inside = [], False
for line in doc:
    if line.startswith('### Allowed includes'):
        inside = True
        continue
    if inside and line.startswith('#'):
        break
    if inside and line.startswith('|') and '`' in line:
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        names = lambda c: re.findall(r'`([^`]+)`', c)
        for pattern in names(cells[0]):
            rows.append((pattern, names(cells[1])[0], names(cells[2])))
if not rows:
    sys.exit('check_layers: no "Allowed includes" table in docs/architecture.md')
allowed = {}
for _, lib, uses in rows:
    allowed[lib] = set(uses) | {lib}
# Which include roots (the folder under src/) belong to which library.
root_of = {}
# A row naming one header makes that header a library of its own for its includers (a
# record shared across layers), while its folder's row still holds what it includes.
header_of = {}
for pattern, lib, _ in rows:
    if pattern.startswith('src/') and '*' not in pattern:
        if pattern.endswith('.h'):
            header_of[pattern[len('src/'):]] = lib
        else:
            root_of[pattern[len('src/'):].strip('/')] = lib

def library_of(rel):
    # A glob row names single files (checked first), a folder row everything below it.
    for pattern, lib, _ in rows:
        if '*' in pattern and fnmatch.fnmatch(rel, pattern):
            return lib
    best = None
    for pattern, lib, _ in rows:
        if '*' not in pattern and (rel + '/').startswith(pattern.rstrip('/') + '/'):
            if best is None or len(pattern) > len(best[0]):
                best = (pattern, lib)
    return best[1] if best else None

inc = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
files = []
for top in ('src', 'tools'):
    for d, _, names in os.walk(os.path.join(root, top)):
        for n in names:
            if n.endswith(('.h', '.cpp')):
                files.append(os.path.relpath(os.path.join(d, n), root))
files.sort()
failures = []
edges = {}
where = {}
includes_of = {}
unit = lambda rel: os.path.splitext(rel)[0]
for rel in files:
    lib = library_of(rel)
    if lib is None:
        continue
    for number, line in enumerate(open(os.path.join(root, rel), encoding='utf-8', errors='replace'), 1):
        m = inc.match(line)
        if not m:
            continue
        target = m.group(1)
        first = target.split('/')[0]
        if '/' not in target or first not in root_of:
            continue  # a header beside the file, generated, or a tool's own
        # The deepest row that holds the header names its library (src/server/game/ inside src/server/).
        tlib = header_of.get(target) or library_of('src/' + target) or root_of[first]
        if tlib not in allowed[lib]:
            failures.append('%s:%d: %s may not include %s (%s)' % (rel, number, lib, target, tlib))
        edges.setdefault(unit(rel), set()).add(('src/' + unit(target), tlib))
        where.setdefault((unit(rel), 'src/' + unit(target)), []).append((rel, number, target))
        includes_of.setdefault(rel, []).append((number, target))

# Circles: strongly connected groups of units (iterative Tarjan).
units = {}
for rel in files:
    lib = library_of(rel)
    if lib:
        units[unit(rel)] = lib
graph = {u: [t for t, _ in edges.get(u, ()) if t in units and t != u] for u in units}
index, low, on, stack, comps, counter = {}, {}, set(), [], [], [0]
for start in sorted(graph):
    if start in index:
        continue
    work = [(start, iter(graph[start]))]
    index[start] = low[start] = counter[0]; counter[0] += 1; stack.append(start); on.add(start)
    while work:
        v, it = work[-1]
        advanced = False
        for w in it:
            if w not in index:
                index[w] = low[w] = counter[0]; counter[0] += 1; stack.append(w); on.add(w)
                work.append((w, iter(graph[w])))
                advanced = True
                break
            if w in on:
                low[v] = min(low[v], index[w])
        if advanced:
            continue
        work.pop()
        if work:
            low[work[-1][0]] = min(low[work[-1][0]], low[v])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop(); on.discard(w); comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                comps.append(sorted(comp))
for comp in comps:
    libs = sorted({units[u] for u in comp})
    if len(libs) > 1:
        failures.append('circle across %s: %s' % (', '.join(libs), ' '.join(comp)))
# Layers and knots inside libraries (scripts/layers.txt; a tree without it has none):
#   layers FOLDER        every file below FOLDER belongs to one of the layers that follow
#   layer NAME PATTERN.. bottom first; a folder ends in /, a glob names files (and wins)
#   circle N FOLDER..    a circle across these sub-folders, of at most N units, not untied yet
#   wrong FILE HEADER    an include against the layers, not broken yet
layers, within, known_circles, known_wrong = [], [], [], {}
knots = os.path.join(root, 'scripts/layers.txt')
if os.path.exists(knots):
    for number, line in enumerate(open(knots, encoding='utf-8'), 1):
        words = line.split('#')[0].split()
        if not words:
            continue
        if words[0] == 'layers' and len(words) == 2:
            within.append(words[1])
        elif words[0] == 'layer' and len(words) > 2:
            layers.append((words[1], words[2:]))
        elif words[0] == 'circle' and len(words) > 2 and words[1].isdigit():
            known_circles.append((int(words[1]), set(words[2:]), number))
        elif words[0] == 'wrong' and len(words) == 3:
            known_wrong[(words[1], words[2])] = number
        else:
            failures.append('scripts/layers.txt:%d: not understood: %s' % (number, line.strip()))
rank = {name: i for i, (name, _) in enumerate(layers)}

def layer_of(rel):
    for name, patterns in layers:
        if any('*' in p and fnmatch.fnmatch(rel, p) for p in patterns):
            return name
    best = None
    for name, patterns in layers:
        for p in patterns:
            if '*' not in p and rel.startswith(p) and (best is None or len(p) > len(best[0])):
                best = (p, name)
    return best[1] if best else None

seen_wrong = set()
for rel in files:
    if not any(rel.startswith(w) for w in within):
        continue
    mine = layer_of(rel)
    if mine is None:
        failures.append('%s: in no layer of scripts/layers.txt' % rel)
        continue
    for number, target in includes_of.get(rel, ()):
        theirs = layer_of('src/' + target)
        if theirs is None or rank[theirs] <= rank[mine]:
            continue
        if (rel, target) in known_wrong:
            seen_wrong.add((rel, target))
            continue
        failures.append('%s:%d: layer %s may not include %s (layer %s)' % (rel, number, mine, target, theirs))
for (rel, target), number in sorted(known_wrong.items(), key=lambda kv: kv[1]):
    if (rel, target) not in seen_wrong:
        failures.append('scripts/layers.txt:%d: %s no longer includes %s against the layers: drop the line'
                        % (number, rel, target))

# A circle across sub-folders, even inside one library, ties folders that should stand in order.
folder = lambda u: os.path.dirname(u) + '/'
crossing, used_circles = [], set()
for comp in comps:
    folders = {folder(u) for u in comp}
    if len(folders) < 2:
        continue
    crossing.append((comp, folders))
    fits = [k for k in known_circles if folders <= k[1] and len(comp) <= k[0]]
    if fits:
        used_circles.update(k[2] for k in fits)
        continue
    # A known circle that grew is reported here, not also as gone.
    used_circles.update(k[2] for k in known_circles if k[1] & folders)
    members = set(comp)
    sites = ['%s:%d' % (site, number) for u in comp for t, _ in sorted(edges.get(u, ()))
             if t in members and folder(t) != folder(u) for site, number, _ in where.get((u, t), ())]
    failures.append('circle of %d units across %s: %s; its includes across folders: %s'
                    % (len(comp), ', '.join(sorted(folders)), ' '.join(comp), ' '.join(sorted(sites)[:12])))
for count, folders, number in known_circles:
    if number not in used_circles:
        failures.append('scripts/layers.txt:%d: no circle across %s is left: drop the line'
                        % (number, ' '.join(sorted(folders))))
if '--known' in args:
    for comp, folders in sorted(crossing, key=lambda c: -len(c[0])):
        print('circle %d %s' % (len(comp), ' '.join(sorted(folders))))
    for rel in files:
        if not any(rel.startswith(w) for w in within) or layer_of(rel) is None:
            continue
        for number, target in includes_of.get(rel, ()):
            theirs = layer_of('src/' + target)
            if theirs is not None and rank[theirs] > rank[layer_of(rel)]:
                print('wrong %s %s' % (rel, target))
if report:
    pairs = sum(1 for u in graph for t in graph[u] if u < t and u in graph.get(t, ()))
    largest = max((len(c) for c in comps), default=0)
    print('check_layers: %d circles, the largest of %d units; %d mutual unit pairs' % (len(comps), largest, pairs))
    for comp in sorted(comps, key=len, reverse=True)[:5]:
        print('  %d units (%s): %s ...' % (len(comp), units[comp[0]], ' '.join(comp[:6])))
    if pairs_wanted:
        for u in sorted(graph):
            for t in sorted(graph[u]):
                if u < t and u in graph.get(t, ()):
                    print('  pair: %s <-> %s' % (u, t))
for f in failures:
    print(f)
if failures:
    sys.exit('check_layers: %d fault(s) against docs/architecture.md or scripts/layers.txt' % len(failures))
print('check_layers: %d files hold to the library table' % len(files))
PY
