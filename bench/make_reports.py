#!/usr/bin/env python3
"""Writes synthetic run reports for the fleet summary's bench (scripts/bench.sh).

    make_reports.py FOLDER REPORTS ENTRIES [--computers N] [--seed S]

REPORTS reports of ENTRIES entries each, as QZRemove writes them with /report (the same fields in
the same order, 2-space indentation, UTF-8), below FOLDER in one subfolder per 1,000 reports (a
site each, as a distribution job gathers them). They name N computers (default: one per report),
so that with fewer computers than reports each computer has several runs. The runs are a mix of
what a fleet reports: removals that worked (0), that failed (1603, a tenth of their entries
failed, "in use" or "errno 13"), that wait for a restart (3010), and searches that found traces
(1); every entry names the product's keys and files, a third of them in other users' registries.
Prints "reports=<n> computers=<n> bytes=<total>".
"""
import argparse
import json
import os
import random

KINDS = [
    ('registry key', 'HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\Key {i}'),
    ('registry value', 'HKEY_USERS\\S-1-5-21-3623811015-3361044348-30300820-{u}\\Software\\'
                       'Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs\\.qzp\\{i}'),
    ('file', 'C:\\Program Files\\The Quazium\\Templates\\Template {i}.qzp'),
]
# (mode, exit code, what becomes of the entries): removed, failed (a tenth), scheduled (two) or found
RUNS = [('remove', 0, 'removed'), ('remove', 1603, 'failed'), ('remove', 3010, 'scheduled'),
        ('search', 1, 'found'), ('remove', 0, 'removed')]


def report(computer, number, entries, rng):
    mode, exit_code, outcome = RUNS[number % len(RUNS)]
    items = []
    failures = 0
    for i in range(entries):
        kind, path = KINDS[i % len(KINDS)]
        item_outcome, detail = ('found', '') if outcome == 'found' else ('removed', '')
        if outcome == 'failed' and i % 10 == 0:
            item_outcome, detail = 'failed', rng.choice(['in use', 'errno 13'])
        if outcome == 'scheduled' and i < 2:
            item_outcome, detail = 'scheduled', 'errno 13; removed at the next restart'
        failures += item_outcome in ('failed', 'scheduled')
        items.append({'kind': kind, 'path': path.format(i=i, u=1000 + number % 7),
                      'outcome': item_outcome, 'detail': detail, 'stage': 1 + i % 9})
    minute = number // 60
    choices = {'mode': mode, 'removalType': 'complete', 'applicationFiles': True,
               'deepScan': False, 'quiet': True, 'logFolder': 'C:\\ProgramData\\Inventory\\QZ',
               'reportFile': 'C:\\ProgramData\\Inventory\\QZ\\%s.json' % computer}
    return {
        'tool': 'QZRemove', 'toolVersion': 'V5.0 revision 1 x64 Edition',
        'startTime': '2026-12-16T%02d:%02d:00Z' % (8 + minute // 60 % 12, minute % 60),
        'endTime': '2026-12-16T%02d:%02d:%02dZ' % (8 + minute // 60 % 12, minute % 60, number % 60),
        'computerName': computer, 'userName': 'SYSTEM', 'choices': choices, 'entries': items,
        'failureCount': failures,
        'backupFolder': ('C:\\ProgramData\\Inventory\\QZ\\QZRemove Backup\\2026-12-16 08.00.00'
                         if mode == 'remove' else None),
        'exitCode': exit_code,
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('folder')
    parser.add_argument('reports', type=int)
    parser.add_argument('entries', type=int)
    parser.add_argument('--computers', type=int, default=0)
    parser.add_argument('--seed', type=int, default=20261216)
    args = parser.parse_args()
    computers = args.computers or args.reports
    rng = random.Random(args.seed)
    total = 0
    for number in range(args.reports):
        computer = 'PC-%05d' % (number % computers)
        site = os.path.join(args.folder, 'site-%02d' % (number // 1000))
        os.makedirs(site, exist_ok=True)
        text = json.dumps(report(computer, number, args.entries, rng), indent=2,
                          ensure_ascii=False) + '\n'
        data = text.encode('utf-8')
        with open(os.path.join(site, '%s-%05d.json' % (computer, number)), 'wb') as out:
            out.write(data)
        total += len(data)
    print('reports=%d computers=%d bytes=%d' % (args.reports, computers, total))


if __name__ == '__main__':
    main()
