#!/usr/bin/env python3
"""Checks a run report of QZRemove (its /report JSON document) for the command-line check
(scripts/cmdline_e2e.sh) and the demo (scripts/run.sh).

    report_check.py check REPORT --mode search|remove|restore --exit-code N --log LOG
                    [--console OUT] [--pane PANE] [--outcomes removed,found,...] [--empty]
                    [--nonempty] [--entry OUTCOME KIND PATH DETAIL]... [--entries-out FILE]
    report_check.py show REPORT

check: the document has the documented fields in their order and of their types; its exit code is
the one the process ended with; its failure count is that of its failed and scheduled entries;
its stages never go back; and its entries are, one for one and in order, the report lines of the
log's last pass -- and of the results pane (--pane) or the console output (--console) when given.
--entry asks for an entry (path compared without regard to letter case, detail exactly);
--entries-out writes one "<kind> <path>" line per entry, which regsnap.py's "named" check reads
as it reads a results pane.

show: prints the entries, one a line, and the exit code (the demo's output).

The report lines are read as tests/support/report_line.h reads them:
  "Removed <kind> <path>"                      removed
  "<Kind> <path>"                              found (a search)
  "Found registry key|value <path>"            found (the deep scan)
  "Unable to remove|open <kind> <path> (<d>)"  failed, or scheduled when <d> ends with
                                               "removed at the next restart"
  "Restored <kind> <path>"                     restored (a restore)
  "Unable to restore <kind> <path> (<d>)"      failed (a restore)
  "Unable to restore from <folder> (<d>)"      failed, kind "backup" (a restore)
"""
import argparse
import json
import re
import sys

KINDS = ('registry key', 'registry value', 'file', 'folder')
OUTCOMES = ('removed', 'found', 'failed', 'scheduled', 'restored')
RESTORE_UNREADABLE = 'Unable to restore from '  # a restore's backup folder that cannot be read
FIELDS = ['tool', 'toolVersion', 'startTime', 'endTime', 'computerName', 'userName', 'choices',
          'entries', 'failureCount', 'backupFolder', 'exitCode']
ENTRY_FIELDS = ['kind', 'path', 'outcome', 'detail', 'stage']
ISO_TIME = re.compile(r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$')
LOG_STAMP = re.compile(r'^[A-Z][a-z]{2} [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \d{4}\. (.*)$')
LOG_SEPARATOR = '-' * 56
BACKUP_LINE = 'Backup of the removed items: '


def split_kind(item):
    for kind in KINDS:
        if item.startswith(kind + ' ') and len(item) > len(kind) + 1:
            return kind, item[len(kind) + 1:]
    return None


def parse_line(line):
    """(kind, path, outcome, detail) of a report line, or None for any other line."""
    if line.startswith(RESTORE_UNREADABLE):
        cut = line.rfind(' (')
        if not line.endswith(')') or cut < len(RESTORE_UNREADABLE):
            return None
        return ('backup', line[len(RESTORE_UNREADABLE):cut], 'failed', line[cut + 2:-1])
    for prefix in ('Unable to remove ', 'Unable to open ', 'Unable to restore '):
        if not line.startswith(prefix):
            continue
        cut = line.rfind(' (')
        if not line.endswith(')') or cut < len(prefix):
            return None
        detail = line[cut + 2:-1]
        outcome = 'scheduled' if detail.endswith('removed at the next restart') else 'failed'
        split = split_kind(line[len(prefix):cut])
        return (split[0], split[1], outcome, detail) if split else None
    if line.startswith('Restored '):
        split = split_kind(line[len('Restored '):])
        return (split[0], split[1], 'restored', '') if split else None
    if line.startswith('Removed '):
        split = split_kind(line[len('Removed '):])
        return (split[0], split[1], 'removed', '') if split else None
    if line.startswith('Found registry '):
        split = split_kind(line[len('Found '):])
        return (split[0], split[1], 'found', '') if split else None
    if not line or not ('A' <= line[0] <= 'Z'):
        return None
    split = split_kind(line[0].lower() + line[1:])
    return (split[0], split[1], 'found', '') if split else None


def read_text(path):
    """A file of the tool (ANSI, Windows-1252 here) as text with "\\n" line ends."""
    with open(path, 'rb') as f:
        return f.read().decode('cp1252', errors='replace').replace('\r\n', '\n')


def log_pass_lines(path):
    """The stamped lines of the log's last pass, without their stamps."""
    lines = read_text(path).split('\n')
    last = max((i for i, line in enumerate(lines) if line == LOG_SEPARATOR), default=-1)
    texts = []
    for line in lines[last + 1:]:
        m = LOG_STAMP.match(line)
        if m:
            texts.append(m.group(1))
    return texts


def entries_of_lines(lines):
    return [e for e in (parse_line(line) for line in lines) if e]


class Checks:
    def __init__(self, title):
        self.title = title
        self.failures = 0

    def expect(self, ok, text):
        if not ok:
            self.failures += 1
            print('FAIL %s: %s' % (self.title, text))
        return ok

    def same_entries(self, report_entries, other, source):
        if report_entries == other:
            return
        self.expect(False, 'the report has %d entries, %s %d' % (len(report_entries), source,
                                                                  len(other)))
        for i, (a, b) in enumerate(zip(report_entries, other)):
            if a != b:
                self.expect(False, 'entry %d: report %r, %s %r' % (i, a, source, b))
                break

    def done(self):
        if self.failures:
            print('FAIL %s: %d expectation(s) broken' % (self.title, self.failures))
        else:
            print('PASS %s' % self.title)
        return self.failures == 0


def check_document(doc, args, c):
    c.expect(list(doc.keys()) == FIELDS, 'fields %s' % list(doc.keys()))
    c.expect(doc.get('tool') == 'QZRemove', 'tool %r' % doc.get('tool'))
    c.expect(str(doc.get('toolVersion', '')).startswith('V'), 'toolVersion %r' %
             doc.get('toolVersion'))
    for field in ('startTime', 'endTime'):
        c.expect(isinstance(doc.get(field), str) and ISO_TIME.match(doc[field]),
                 '%s %r' % (field, doc.get(field)))
    if isinstance(doc.get('startTime'), str) and isinstance(doc.get('endTime'), str):
        c.expect(doc['startTime'] <= doc['endTime'], 'the run ends before it starts')
    for field in ('computerName', 'userName'):
        c.expect(isinstance(doc.get(field), str) and doc[field] != '', '%s %r' %
                 (field, doc.get(field)))
    choices = doc.get('choices', {})
    c.expect(choices.get('mode') == args.mode, 'mode %r' % choices.get('mode'))
    c.expect(doc.get('exitCode') == args.exit_code,
             'exitCode %r, the process ended with %d' % (doc.get('exitCode'), args.exit_code))
    # A removal that removed something names its backup folder, as its log's last item line does;
    # a search, and a removal that removed nothing, name none.
    backup = doc.get('backupFolder')
    log_lines = log_pass_lines(args.log) if args.log else []
    backup_lines = [line for line in log_lines if line.startswith(BACKUP_LINE)]
    if backup is None:
        c.expect(not backup_lines, 'no backupFolder, yet the log says: %s' % backup_lines)
    else:
        c.expect(args.mode == 'remove', 'backupFolder %r in a %s run' % (backup, args.mode))
        c.expect(backup_lines == [BACKUP_LINE + backup],
                 'backupFolder %r, the log says: %s' % (backup, backup_lines))
    entries = doc.get('entries', [])
    last_stage = 0
    for i, entry in enumerate(entries):
        if not c.expect(list(entry.keys()) == ENTRY_FIELDS, 'entry %d fields %s' %
                        (i, list(entry.keys()))):
            continue
        c.expect(entry['kind'] in KINDS or (args.mode == 'restore' and entry['kind'] == 'backup'),
                 'entry %d kind %r' % (i, entry['kind']))
        c.expect(entry['outcome'] in OUTCOMES, 'entry %d outcome %r' % (i, entry['outcome']))
        c.expect((entry['detail'] == '') == (entry['outcome'] in ('removed', 'found', 'restored')),
                 'entry %d: outcome %r with detail %r' % (i, entry['outcome'], entry['detail']))
        stage = entry['stage']
        c.expect(isinstance(stage, int) and last_stage <= stage <= 9,
                 'entry %d stage %r after stage %r' % (i, stage, last_stage))
        if isinstance(stage, int):
            last_stage = max(last_stage, stage)
    failed = sum(1 for e in entries if e.get('outcome') in ('failed', 'scheduled'))
    c.expect(doc.get('failureCount') == failed,
             'failureCount %r, %d failed or scheduled entries' % (doc.get('failureCount'), failed))


def cmd_check(args):
    c = Checks(args.title or 'report %s' % args.report)
    try:
        with open(args.report, encoding='utf-8') as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        c.expect(False, 'cannot read the report: %s' % e)
        return c.done()
    check_document(doc, args, c)
    entries = [(e.get('kind'), e.get('path'), e.get('outcome'), e.get('detail'))
               for e in doc.get('entries', [])]
    try:
        c.same_entries(entries, entries_of_lines(log_pass_lines(args.log)), 'the log')
        if args.pane:
            c.same_entries(entries, entries_of_lines(read_text(args.pane).split('\n')),
                           'the pane')
        if args.console:
            c.same_entries(entries, entries_of_lines(read_text(args.console).split('\n')),
                           'the console')
    except OSError as e:
        c.expect(False, 'cannot read: %s' % e)
    if args.outcomes:
        allowed = args.outcomes.split(',')
        for e in entries:
            c.expect(e[2] in allowed, 'outcome %s of %s %s' % (e[2], e[0], e[1]))
    if args.empty:
        c.expect(not entries, '%d entries, none expected' % len(entries))
    if args.nonempty:
        c.expect(bool(entries), 'no entries')
    for outcome, kind, path, detail in args.entry or []:
        c.expect(any(e[0] == kind and e[1].lower() == path.lower() and e[2] == outcome and
                     e[3] == detail for e in entries),
                 'no entry %s %s %s (%s)' % (outcome, kind, path, detail))
    if args.entries_out:
        with open(args.entries_out, 'w', encoding='cp1252', errors='replace') as f:
            for e in entries:
                f.write('%s %s\n' % (e[0], e[1]))
    return c.done()


def cmd_show(args):
    with open(args.report, encoding='utf-8') as f:
        doc = json.load(f)
    for e in doc['entries']:
        detail = ' (%s)' % e['detail'] if e['detail'] else ''
        print('  stage %d  %-9s  %s %s%s' % (e['stage'], e['outcome'], e['kind'], e['path'],
                                             detail))
    print('%d entries, %d failures; exit code %d' % (len(doc['entries']), doc['failureCount'],
                                                     doc['exitCode']))
    return True


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    sub = p.add_subparsers(dest='cmd', required=True)
    s = sub.add_parser('check')
    s.add_argument('report')
    s.add_argument('--mode', required=True, choices=('search', 'remove', 'restore'))
    s.add_argument('--exit-code', required=True, type=int)
    s.add_argument('--log', required=True)
    s.add_argument('--console')
    s.add_argument('--pane')
    s.add_argument('--outcomes')
    s.add_argument('--empty', action='store_true')
    s.add_argument('--nonempty', action='store_true')
    s.add_argument('--entry', nargs=4, action='append',
                   metavar=('OUTCOME', 'KIND', 'PATH', 'DETAIL'))
    s.add_argument('--entries-out')
    s.add_argument('--title')
    s.set_defaults(func=cmd_check)
    s = sub.add_parser('show')
    s.add_argument('report')
    s.set_defaults(func=cmd_show)
    args = p.parse_args()
    sys.exit(0 if args.func(args) else 1)


if __name__ == '__main__':
    main()
