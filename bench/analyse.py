#!/usr/bin/env python3
"""The bench's tables: medians and ratios of the raw measurements that scripts/bench.sh records.

    bench/analyse.py RESULTS --reps N --pane-reps N --pane-block N

RESULTS holds one measurement a line, fields separated by tabs:
    walk    <tree size> <keys> <contender> <seconds> <hits>
    pane    <variant> <lines> <first block s> <last block s> <last/first> <all lines s>
    remove  <variant> <keys> <removal s> <plain walk s>
A measurement that failed has "nan" for its seconds. Prints the Markdown tables that
bench/README.md quotes; the header line (machine, Wine, date) is bench.sh's.
"""
import argparse
import math
import sys

CONTENDERS = ['ours', 'plain', 'separate', 'reg', 'regedit']
LABELS = {
    'ours': 'our deep scan (real pane, pump)',
    'plain': 'plain walk (floor)',
    'separate': "plain walk, separate reads (the scan's calls before)",
    'reg': "wine reg query /s + grep",
    'regedit': 'wine regedit /E + iconv + grep',
}


def number(text):
    try:
        return float(text)
    except ValueError:
        return math.nan


def median(values):
    """The median of the measurements that did not fail, as the tables print it: an odd count's
    middle value as it was measured, an even count's mean of the two middle ones to 3 places."""
    good = sorted((v for v in values if not math.isnan(number(v))), key=number)
    if not good:
        return 'nan'
    n = len(good)
    if n % 2:
        return good[n // 2]
    return '%.3f' % ((number(good[n // 2 - 1]) + number(good[n // 2])) / 2)


def ratio(a, b):
    a, b = number(a), number(b)
    if math.isnan(a) or math.isnan(b) or b == 0:
        return 'nan'
    return '%.2f' % (a / b)


def per_second(keys, seconds):
    s = number(seconds)
    if math.isnan(s) or s <= 0:
        return 'nan'
    return '%.0f' % (int(keys) / s)


def read_results(path):
    walks, panes, removes = {}, {}, {}
    sizes, keys, hits, pane_lines, remove_keys = [], {}, {}, {}, {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if fields[0] == 'walk':
                size, count, contender, seconds, found = fields[1:6]
                if size not in sizes:
                    sizes.append(size)
                keys[size] = count
                walks.setdefault((size, contender), []).append(seconds)
                hits[(size, contender)] = found
            elif fields[0] == 'pane':
                variant, lines = fields[1:3]
                pane_lines[variant] = lines
                panes.setdefault(variant, []).append(fields[3:7])
            elif fields[0] == 'remove':
                variant, count = fields[1:3]
                remove_keys[variant] = count
                removes.setdefault(variant, []).append(fields[3:5])
    return sizes, keys, hits, walks, panes, pane_lines, removes, remove_keys


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument('results')
    p.add_argument('--pane-block', type=int, default=0)
    args = p.parse_args()
    sizes, keys, hits, walks, panes, pane_lines, removes, remove_keys = read_results(args.results)

    out = []
    out.append('| tree keys | contender | median s | keys/s | product lines/hits |')
    out.append('|---:|---|---:|---:|---:|')
    med = {}
    for size in sizes:
        for name in CONTENDERS:
            m = median(walks.get((size, name), []))
            med[(size, name)] = m
            out.append('| %s | %s | %s | %s | %s |' % (keys[size], LABELS[name], m,
                                                       per_second(keys[size], m),
                                                       hits.get((size, name), '')))
    out.append('')
    out.append("Speed ratios (the other's median time over ours; above 1 means ours is faster):")
    out.append('')
    out.append('| tree keys | scan | ours/plain | ours/reg | ours/regedit |')
    out.append('|---:|---|---:|---:|---:|')
    for size in sizes:
        ours = med[(size, 'ours')]
        out.append('| %s | ours | %s | %s | %s |' % (keys[size], ratio(med[(size, 'plain')], ours),
                                                      ratio(med[(size, 'reg')], ours),
                                                      ratio(med[(size, 'regedit')], ours)))
    out.append('')
    if panes:
        block = args.pane_block
        out.append('| results pane | lines | first %d lines s | last %d lines s | last/first | '
                   'all lines s |' % (block, block))
        out.append('|---|---:|---:|---:|---:|---:|')
        for variant, runs in panes.items():
            columns = [median([run[i] for run in runs]) for i in range(4)]
            out.append('| AppendResult, real edit control, %s | %s | %s |' %
                       (variant, pane_lines[variant], ' | '.join(columns)))
        out.append('')
    if removes:
        out.append('| key-tree removal, really remove, real pane | keys | RemoveRegistryKeyTree s '
                   '| plain walk s | removal/walk time |')
        out.append('|---|---:|---:|---:|---:|')
        for variant, runs in removes.items():
            removal = median([run[0] for run in runs])
            walk = median([run[1] for run in runs])
            out.append('| %s | %s | %s | %s | %s |' % (variant, remove_keys[variant], removal, walk,
                                                       ratio(removal, walk)))
        out.append('')
    print('\n'.join(out))
    return 0


if __name__ == '__main__':
    sys.exit(main())
