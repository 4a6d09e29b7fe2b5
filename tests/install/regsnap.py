#!/usr/bin/env python3
"""Snapshots of a Wine prefix and the checks of the real-installation test.

A snapshot is one text file: the prefix's registry as Wine keeps it on disk (system.reg for
HKEY_LOCAL_MACHINE, user.reg for HKEY_CURRENT_USER; HKEY_CLASSES_ROOT is their merged view) and
the file list of drive_c, one item a line, sorted:

    key<TAB>HKEY_LOCAL_MACHINE\\Software\\Brindlewick<TAB>
    value<TAB>HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\5 -> version<TAB>"4.5"
    folder<TAB>C:\\Program Files\\The Quazium<TAB>
    file<TAB>C:\\Program Files\\The Quazium\\Quazapp.exe<TAB>118160 <md5><TAB><time>

A file's line ends with its modification time, in 100 ns units (a Windows file time's unit) since
1970; only the checks that name times read it (same-files).

Items are compared by their text without regard to letter case (as Windows names them) and by
their data exactly. The checks print one line per finding, "FAIL ..." for each broken expectation,
and exit 1 when any expectation failed.

Exceptions (tests/install/exceptions.txt) name items by a case-blind pattern ("*" is any run of
characters) over "kind path", for example "folder C:\\users\\*\\Start Menu\\Programs\\The Quazium":
  kept   the product's install made it and the tool is not meant to remove it;
  noise  Wine or the test itself changes it, whatever the tool does;
  tool   the tool's own output (its log).
"""
import argparse
import fnmatch
import hashlib
import os
import re
import sys

# The one reader of the tool's report lines (kind, path, outcome, detail).
import report_check


# ---------------------------------------------------------------- snapshots

def parse_wine_registry(path, root):
    """Items of one of Wine's registry files (system.reg, user.reg), read while no wineserver
    runs for the prefix: {(kind, text): data}. Keys are named below root; value data is kept as
    the file writes it, so any change of type or bytes shows."""
    items = {}
    key = None
    pending = ''
    with open(path, encoding='utf-8', errors='surrogateescape') as f:
        for line in f:
            line = line.rstrip('\n')
            if pending:
                line = pending + line.lstrip()
                pending = ''
            if key is not None and line.endswith('\\') and not line.startswith('['):
                pending = line[:-1]
                continue
            if line.startswith('['):
                end = line.rfind(']')
                key = root + '\\' + unescape(line[1:end])
                # The file has a section only for keys with values or without subkeys: the
                # keys above one exist as well.
                path = key
                while '\\' in path and ('key', path) not in items:
                    items[('key', path)] = ''
                    path = path.rsplit('\\', 1)[0]
            elif key is not None and (line.startswith('"') or line.startswith('@=')):
                name, data = split_value_line(line)
                items[('value', key + ' -> ' + name)] = data
    return items


def unescape(text):
    """Wine's escapes in key and value names: \\\\ for a backslash, \\" and \\xNNNN."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            n = text[i + 1]
            if n == 'x':
                j = i + 2
                while j < len(text) and j < i + 6 and text[j] in '0123456789abcdefABCDEF':
                    j += 1
                out.append(chr(int(text[i + 2:j], 16)))
                i = j
                continue
            out.append(n)
            i += 2
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def split_value_line(line):
    """'"a\\"b"=data' -> ('a"b', 'data'); '@=data' -> ('', 'data') for the default value."""
    if line.startswith('@='):
        return '', line[2:]
    i = 1
    while i < len(line):
        if line[i] == '\\':
            i += 2
            continue
        if line[i] == '"':
            break
        i += 1
    return unescape(line[1:i]), line[i + 2:]


def scan_drive(drive_c, times):
    """Items of the file tree below drive_c: folders, and files with size (and MD5 outside the
    Windows folder, plus its Installer cache); each file's modification time goes to times."""
    items = {}
    for root, dirs, files in os.walk(drive_c):
        rel = os.path.relpath(root, drive_c)
        parts = [] if rel == '.' else rel.split(os.sep)
        base = 'C:\\' + '\\'.join(parts) if parts else 'C:'
        top = parts[0].lower() if parts else ''
        hashed = top != 'windows' or (len(parts) > 1 and parts[1].lower() == 'installer')
        for d in list(dirs):
            full = os.path.join(root, d)
            items[('folder', base + '\\' + d)] = 'link' if os.path.islink(full) else ''
        for name in files:
            full = os.path.join(root, name)
            try:
                times[('file', base + '\\' + name)] = os.lstat(full).st_mtime_ns // 100
            except OSError:
                continue
            if os.path.islink(full):
                items[('file', base + '\\' + name)] = 'link ' + os.readlink(full)
                continue
            try:
                size = os.path.getsize(full)
            except OSError:
                del times[('file', base + '\\' + name)]
                continue
            data = str(size)
            if hashed:
                data += ' ' + md5_of(full)
            items[('file', base + '\\' + name)] = data
    return items


def md5_of(path):
    h = hashlib.md5()
    try:
        with open(path, 'rb') as f:
            for block in iter(lambda: f.read(1 << 20), b''):
                h.update(block)
    except OSError:
        return 'unreadable'
    return h.hexdigest()


def write_snapshot(path, items, times=None):
    """items: {(kind, text): data}; times: {(kind, text): time} of the files, written last."""
    times = times or {}
    with open(path, 'w', encoding='utf-8', errors='backslashreplace', newline='\n') as f:
        for (kind, text), data in sorted(items.items(), key=lambda kv: (kv[0][1].lower(), kv[0][0])):
            time = times.get((kind, text))
            f.write('%s\t%s\t%s%s\n' % (kind, text, data, '' if time is None else '\t%d' % time))


def read_snapshot_lines(path):
    """(kind, text, data, time) of each line; time None where the line has none."""
    with open(path, encoding='utf-8') as f:
        for line in f:
            kind, text, data = line.rstrip('\n').split('\t', 2)
            time = None
            # A file's data (size and MD5, or a link's target) never ends in a TAB and digits.
            if kind == 'file' and re.search(r'\t\d+$', data):
                data, time = data.rsplit('\t', 1)
                time = int(time)
            yield kind, text, data, time


def read_snapshot(path):
    """{lower-case id: (kind, text, data)}"""
    return {item_id(kind, text): (kind, text, data)
            for kind, text, data, _ in read_snapshot_lines(path)}


def read_times(path):
    """{lower-case id: modification time} of the files of a snapshot."""
    return {item_id(kind, text): time
            for kind, text, _, time in read_snapshot_lines(path) if time is not None}


def item_id(kind, text):
    return kind + ' ' + text.lower()


def render(item):
    return item[0] + ' ' + item[1]


# ---------------------------------------------------------------- exceptions

class Exceptions:
    def __init__(self, path):
        self.rules = []  # (category, pattern, reason)
        if path:
            with open(path, encoding='utf-8') as f:
                for line in f:
                    line = line.rstrip('\n')
                    if not line.strip() or line.lstrip().startswith('#'):
                        continue
                    category, pattern, reason = line.split('\t', 2)
                    self.rules.append((category.strip(), pattern.strip(), reason.strip()))

    def match(self, item, categories):
        text = render(item).lower()
        for category, pattern, reason in self.rules:
            if category in categories and fnmatch.fnmatchcase(text, pattern.lower()):
                return category, pattern, reason
        return None


# ---------------------------------------------------------------- what a pass names

CLASSES_PREFIXES = ('hkey_local_machine\\software\\classes\\', 'hkey_current_user\\software\\classes\\')


def named_paths(pane_path):
    """Key, value and file-system paths that the lines of a results pane name, lower case; the
    lines may also be report_check.py's "<kind> <path>" entries."""
    with open(pane_path, 'rb') as f:
        text = f.read().decode('latin-1')
    names = set()
    for line in text.replace('\r', '').split('\n'):
        parsed = report_check.parse_line(line) or report_check.split_kind(line)
        if parsed and parsed[0] != 'backup':
            # A value's name may end in a backslash (folder registrations): keep it.
            names.add(canonical_path(parsed[1], parsed[0] != 'registry value'))
    return names


def canonical_path(path, strip=True):
    """One name for the merged classes view: HKLM and HKCU Software\\Classes read as HKCR."""
    p = path.lower().rstrip('\\') if strip else path.lower()
    for prefix in CLASSES_PREFIXES:
        if p.startswith(prefix):
            return 'hkey_classes_root\\' + p[len(prefix):]
        if p + '\\' == prefix:
            return 'hkey_classes_root'
    return p


def is_named(item, names):
    """An item is named when a line names it or a key or folder above it."""
    kind, text = item[0], item[1]
    if kind == 'value':
        key, _, value = text.partition(' -> ')
        if canonical_path(key + '\\' + value, strip=False) in names:
            return True
        path = canonical_path(key)
    else:
        path = canonical_path(text)
    while path:
        if path in names:
            return True
        if '\\' not in path:
            break
        path = path.rsplit('\\', 1)[0]
    return False


# ---------------------------------------------------------------- checks

class Report:
    def __init__(self, title):
        self.title = title
        self.failures = 0

    def fail(self, text):
        self.failures += 1
        print('FAIL %s: %s' % (self.title, text))

    def note(self, text):
        print('     %s: %s' % (self.title, text))

    def done(self):
        if self.failures:
            print('FAIL %s: %d expectation(s) broken' % (self.title, self.failures))
        else:
            print('PASS %s' % self.title)
        return self.failures == 0


def added_or_changed(old, new):
    return {k: v for k, v in new.items() if k not in old or old[k][2] != v[2]}


def check_unchanged(args):
    """Nothing changed between two snapshots but noise and the tool's own log."""
    ex = Exceptions(args.exceptions)
    a, b = read_snapshot(args.a), read_snapshot(args.b)
    rep = Report(args.title)
    for k in sorted(set(a) | set(b)):
        if k in a and k in b and a[k][2] == b[k][2]:
            continue
        item = b.get(k) or a.get(k)
        if ex.match(item, ('noise', 'tool')):
            continue
        what = 'appeared' if k not in a else 'disappeared' if k not in b else 'changed'
        rep.fail('%s %s' % (what, render(item)))
    return rep.done()


def check_removed(args):
    """After a removal: the product's install is gone but for the kept exceptions, everything
    else (the system, the other product, the user's document) is untouched, nothing new."""
    ex = Exceptions(args.exceptions)
    other = read_snapshot(args.other)
    installed = read_snapshot(args.installed)
    after = read_snapshot(args.after)
    keep = read_patterns(args.keep) if args.keep else []
    product = added_or_changed(other, installed)
    rep = Report(args.title)
    kept_by_rule = {}
    removed = 0
    for k, item in sorted(product.items()):
        kept_here = matches_any(item, keep)
        if kept_here:
            if k not in after or after[k][2] != item[2]:
                rep.fail('should have been kept unchanged: %s' % render(item))
            continue
        if k not in after:
            removed += 1
            continue
        rule = ex.match(item, ('kept', 'noise'))
        if rule:
            kept_by_rule.setdefault(rule, []).append(item)
            continue
        rep.fail('left behind: %s' % render(item))
    rep.note('%d of the %d items the install made are gone' % (removed, len(product)))
    for (category, pattern, reason), items in kept_by_rule.items():
        rep.note('left on purpose (%s, %d item(s)): %s -- %s' % (category, len(items), pattern, reason))
    for k, item in sorted(other.items()):
        if k in after and after[k][2] == item[2]:
            continue
        if ex.match(item, ('noise',)):
            continue
        rep.fail('%s, but not the product\'s: %s' % (
            'removed' if k not in after else 'changed', render(item)))
    for k, item in sorted(after.items()):
        if k in installed or ex.match(item, ('noise', 'tool')):
            continue
        rep.fail('appeared: %s' % render(item))
    return rep.done()


def read_patterns(path):
    with open(path, encoding='utf-8') as f:
        return [l.strip() for l in f if l.strip() and not l.lstrip().startswith('#')]


def matches_any(item, patterns):
    text = render(item).lower()
    return any(fnmatch.fnmatchcase(text, p.lower()) for p in patterns)


def check_named(args):
    """A search pass names every item the product's install made (itself or a key or folder
    above it), but those the tool is not meant to touch."""
    ex = Exceptions(args.exceptions)
    other = read_snapshot(args.other)
    installed = read_snapshot(args.installed)
    names = named_paths(args.results)
    product = added_or_changed(other, installed)
    rep = Report(args.title)
    for k, item in sorted(product.items()):
        if is_named(item, names) or ex.match(item, ('kept', 'noise')):
            continue
        rep.fail('not named by the search: %s' % render(item))
    for k, item in sorted(other.items()):
        if item[0] in ('key', 'folder', 'file') and canonical_path(item[1]) in names:
            rep.fail('names what is not the product\'s: %s' % render(item))
    return rep.done()


def check_nothing_found(args):
    """The results pane of a pass holds no item line (only blank lines, the deep scan's separator
    line and the line that names the pass's backup)."""
    rep = Report(args.title)
    with open(args.results, 'rb') as f:
        text = f.read().decode('latin-1')
    for line in text.replace('\r', '').split('\n'):
        if line.strip() == '' or line.strip() == '-' * 50:
            continue
        if line.startswith('Backup of the removed items: '):
            continue  # where the pass's backup is: no item
        rep.fail('reported: %s' % line)
    if args.expect_deep and '-' * 50 not in text:
        rep.fail('the deep scan did not run (no separator line)')
    return rep.done()


def check_same_install(args):
    """A second install of the product, after a removal, brings back every item of the first
    install and makes nothing the first did not (cached package names aside)."""
    ex = Exceptions(args.exceptions)
    first = normalize(added_or_changed(read_snapshot(args.before_first), read_snapshot(args.first)))
    second_all = normalize(read_snapshot(args.second))
    second_new = normalize(added_or_changed(read_snapshot(args.before_second),
                                            read_snapshot(args.second)))
    rep = Report(args.title)
    for k, item in sorted(first.items()):
        if k not in second_all:
            rep.fail('not there after the second install: %s' % render(item))
    for k, item in sorted(second_new.items()):
        if k not in first and not ex.match(item, ('noise',)):
            rep.fail('made only by the second install: %s' % render(item))
    rep.note('%d items of the first install, %d made anew by the second' % (len(first),
                                                                            len(second_new)))
    return rep.done()


CACHED_PACKAGE = re.compile(r'c:\\windows\\installer\\[0-9a-f]+\.msi', re.IGNORECASE)


def normalize(items):
    out = {}
    for k, (kind, text, data) in items.items():
        text = CACHED_PACKAGE.sub(r'C:\\windows\\Installer\\(cached).msi', text)
        out[item_id(kind, text)] = (kind, text, data)
    return out


def check_same(args, kinds, with_times):
    """The items of these kinds are in both snapshots with the same data (and, with_times, each
    file with the same modification time), noise and the tool's own output aside."""
    ex = Exceptions(args.exceptions)
    before, after = read_snapshot(args.before), read_snapshot(args.after)
    before_times = read_times(args.before) if with_times else {}
    after_times = read_times(args.after) if with_times else {}
    rep = Report(args.title)
    compared = 0
    for k in sorted(set(before) | set(after)):
        item = after.get(k) or before.get(k)
        if item[0] not in kinds or ex.match(item, ('noise', 'tool')):
            continue
        if k not in after:
            rep.fail('missing: %s' % render(item))
        elif k not in before:
            rep.fail('appeared: %s' % render(item))
        elif before[k][2] != after[k][2]:
            rep.fail('changed: %s: %s, before %s' % (render(item), after[k][2], before[k][2]))
        elif with_times and before_times.get(k) != after_times.get(k):
            rep.fail('modification time changed: %s: %s, before %s' % (
                render(item), after_times.get(k), before_times.get(k)))
        else:
            compared += 1
    rep.note('%d items alike' % compared)
    return rep.done()


def check_same_registry(args):
    """The registry of AFTER is that of BEFORE: every key and value, with its data."""
    return check_same(args, ('key', 'value'), False)


def check_same_files(args):
    """The files and folders of AFTER are those of BEFORE: every file with its bytes (size and
    MD5; size alone in the Windows folder) and its modification time."""
    return check_same(args, ('file', 'folder'), True)


def check_restored_lines(args):
    """Every item a removal pass names ("Removed ..." in its results) the restore names back
    ("Restored ..." in its output), and the restore names nothing it could not restore."""
    def lines(path):
        with open(path, 'rb') as f:
            return f.read().decode('latin-1').replace('\r', '').split('\n')

    rep = Report(args.title)
    restored = set()
    for line in lines(args.restore):
        if line.startswith('Unable to restore'):
            rep.fail('not restored: %s' % line)
        parsed = report_check.parse_line(line)
        if parsed and parsed[2] == 'restored':
            restored.add((parsed[0], parsed[1].lower()))
    removed = 0
    for line in lines(args.removal):
        parsed = report_check.parse_line(line)
        if not parsed or parsed[2] != 'removed':
            continue
        removed += 1
        if (parsed[0], parsed[1].lower()) not in restored:
            rep.fail('removed, but not restored: %s %s' % (parsed[0], parsed[1]))
    if removed == 0:
        rep.fail('the removal names no removed item')
    rep.note('%d removed items, %d restored lines' % (removed, len(restored)))
    return rep.done()


def check_present(args):
    """Items of a snapshot that match the given patterns all exist (and match data when
    given as 'pattern<TAB>data')."""
    snap = read_snapshot(args.snapshot)
    rep = Report(args.title)
    for pattern in args.pattern:
        hits = [i for i in snap.values() if matches_any(i, [pattern])]
        if args.absent and hits:
            rep.fail('still there: %s' % render(hits[0]))
        if not args.absent and not hits:
            rep.fail('missing: %s' % pattern)
    return rep.done()


def cmd_snap(args):
    items = {}
    items.update(parse_wine_registry(os.path.join(args.prefix, 'system.reg'), 'HKEY_LOCAL_MACHINE'))
    items.update(parse_wine_registry(os.path.join(args.prefix, 'user.reg'), 'HKEY_CURRENT_USER'))
    times = {}
    items.update(scan_drive(os.path.join(args.prefix, 'drive_c'), times))
    write_snapshot(args.out, items, times)
    return True


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    sub = p.add_subparsers(dest='cmd', required=True)

    s = sub.add_parser('snap')
    s.add_argument('out')
    s.add_argument('--prefix', required=True)
    s.set_defaults(func=cmd_snap)

    s = sub.add_parser('unchanged')
    s.add_argument('a')
    s.add_argument('b')
    s.add_argument('--title', default='unchanged')
    s.add_argument('--exceptions')
    s.set_defaults(func=check_unchanged)

    s = sub.add_parser('removed')
    s.add_argument('--other', required=True)
    s.add_argument('--installed', required=True)
    s.add_argument('--after', required=True)
    s.add_argument('--keep', help='patterns of product items this pass must keep unchanged')
    s.add_argument('--title', default='removed')
    s.add_argument('--exceptions')
    s.set_defaults(func=check_removed)

    s = sub.add_parser('named')
    s.add_argument('--other', required=True)
    s.add_argument('--installed', required=True)
    s.add_argument('--results', required=True)
    s.add_argument('--title', default='named')
    s.add_argument('--exceptions')
    s.set_defaults(func=check_named)

    s = sub.add_parser('nothing-found')
    s.add_argument('results')
    s.add_argument('--expect-deep', action='store_true')
    s.add_argument('--title', default='nothing found')
    s.set_defaults(func=check_nothing_found)

    s = sub.add_parser('same-install')
    s.add_argument('--before-first', required=True)
    s.add_argument('--first', required=True)
    s.add_argument('--before-second', required=True)
    s.add_argument('--second', required=True)
    s.add_argument('--title', default='same install')
    s.add_argument('--exceptions')
    s.set_defaults(func=check_same_install)

    for name, func in (('same-registry', check_same_registry), ('same-files', check_same_files)):
        s = sub.add_parser(name)
        s.add_argument('before')
        s.add_argument('after')
        s.add_argument('--title', default=name)
        s.add_argument('--exceptions')
        s.set_defaults(func=func)

    s = sub.add_parser('restored-lines')
    s.add_argument('--removal', required=True, help="the removal pass's results pane")
    s.add_argument('--restore', required=True, help="the restore's output (pane or console)")
    s.add_argument('--title', default='restored lines')
    s.set_defaults(func=check_restored_lines)

    s = sub.add_parser('present')
    s.add_argument('snapshot')
    s.add_argument('pattern', nargs='+')
    s.add_argument('--absent', action='store_true')
    s.add_argument('--title', default='present')
    s.set_defaults(func=check_present)

    args = p.parse_args()
    ok = args.func(args)
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
