#!/usr/bin/env python3
"""The fleet summary's bench (scripts/bench.sh, its "fleet summary" part).

    summary_bench.py run RESULTS LABEL REPORTS COMPUTERS ENTRIES COMMAND...
    summary_bench.py table RESULTS

run: runs COMMAND (QZRemove.exe /summary under Wine), and adds one line to RESULTS: the label,
the reports and computers of the folder and the entries of each report, the seconds it took, the
processor seconds it used (user and system: what it cost whatever else ran on the machine) and its
peak working set in KiB: the largest resident size the process reached, as the kernel accounts
it for the child as it is reaped (under Wine the Windows process is that Linux process, with
Wine's own libraries in it; the count starts with this script's own size, about 14 MiB, which the
child shares until it starts the command). Prints the line;
exits with the command's exit code.
table: the medians of each label's runs as a Markdown table, with the working set above the
summary of an empty folder (label "empty": Wine's and the program's own floor).
"""
import os
import statistics
import subprocess
import sys
import time


def run(results, label, reports, computers, entries, command):
    started = time.monotonic()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    # The accounting of this one child, taken as it is reaped.
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    peak_kib = usage.ru_maxrss  # KiB on Linux
    cpu = usage.ru_utime + usage.ru_stime
    line = '%s\t%s\t%s\t%s\t%.3f\t%.3f\t%d\t%d' % (label, reports, computers, entries, seconds,
                                                 cpu, peak_kib, process.returncode)
    with open(results, 'a') as out:
        out.write(line + '\n')
    print(line)
    return process.returncode


def table(results):
    runs = {}
    order = []
    with open(results) as f:
        for line in f:
            label, reports, computers, entries, seconds, cpu, peak, _ = line.rstrip('\n').split('\t')
            if label not in runs:
                order.append(label)
                runs[label] = (int(reports), int(computers), entries, [], [], [])
            runs[label][3].append(float(seconds))
            runs[label][4].append(float(cpu))
            runs[label][5].append(int(peak))
    floor = statistics.median(runs['empty'][5]) if 'empty' in runs else 0
    print('| reports | computers | entries each | median s | processor s | reports/s |'
          ' peak working set MiB | above the empty folder MiB |')
    print('|---:|---:|---:|---:|---:|---:|---:|---:|')
    for label in order:
        reports, computers, entries, seconds, cpus, peaks = runs[label]
        s = statistics.median(seconds)
        peak = statistics.median(peaks)
        rate = '%.0f' % (reports / s) if reports and s > 0 else '-'
        print('| %d | %d | %s | %.3f | %.3f | %s | %.1f | %.1f |' % (
            reports, computers, entries, s, statistics.median(cpus), rate, peak / 1024,
            (peak - floor) / 1024))


def main():
    if len(sys.argv) >= 8 and sys.argv[1] == 'run':
        sys.exit(run(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7:]))
    if len(sys.argv) == 3 and sys.argv[1] == 'table':
        table(sys.argv[2])
        return
    sys.exit(__doc__)


if __name__ == '__main__':
    main()
