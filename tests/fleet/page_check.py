#!/usr/bin/env python3
"""Checks the fleet summary of the fixture folder tests/fleet/reports (scripts/fleet_e2e.sh).

    page_check.py dom DOM_FILE      the page as a browser rendered it (chromium --dump-dom)
    page_check.py csv CSV_FILE      the table
    page_check.py picture PNG W H   the browser's screenshot
    page_check.py row CSV STATE REPORT [EARLIER]   (the command-line check, on real reports)
        the table has one computer, whose row is the report's: its computer, end, mode, exit
        code, state STATE, its entries counted by outcome, its backup folder; and the page beside
        the table (CSV with .html for .csv) lists EARLIER earlier runs (default 0)

dom: only the page's own elements are there (no script, no element or attribute that a report's
text could have made, no "data-pwned" that its hostile report's script would set had it run), and
the texts read as they should: the counts per state, the computers in the order of severity and
name, the failures by detail, the users by SID, the earlier runs, the unreadable reports, the
hostile texts as text, nothing of the linked folder.
csv: UTF-8 with a byte-order mark, CR LF, the header, one row per computer and per unreadable
report in the page's order, no cell a spreadsheet would take for a formula.
picture: a PNG of W x H pixels that is not blank.
Prints PASS or FAIL per check; exits 1 when any failed.
"""
import csv
import html.parser
import io
import struct
import sys
import zlib

COMPUTERS = [  # (name, state) in the order of severity, then name
    ('ATLAS-01', 'failed'), ('BOREAS-02', 'failed'),
    ('MALLORY-13<script>document.body.dataset.pwned=1</script>', 'failed'),
    ('CETUS-03', 'restart needed'),
    ('DRACO-04', 'traces found'), ('EOS-05', 'traces found'), ('FORNAX-06', 'traces found'),
    ('GEMINI-07', 'not run'), ('HYDRA-08', 'not run'),
    ('IRIS-09', 'cleaned'), ('JUNO-10', 'cleaned'),
    ('KEPLER-11', 'clean'), ('LYRA-12', 'clean'),
]
UNREADABLE = [('ORION-15.json', 'exitCode is not a whole number'),
              ('site-c\\NOVA-14.json', None)]
COUNTS = [('failed', 3), ('restart needed', 1), ('traces found', 3), ('not run', 2),
          ('cleaned', 2), ('clean', 2), ('unreadable report', 2)]
ALLOWED_TAGS = {'html', 'head', 'meta', 'title', 'style', 'body', 'main', 'h1', 'h2', 'p', 'code',
                'div', 'svg', 'text', 'rect', 'table', 'thead', 'tbody', 'tr', 'th', 'td', 'span'}
HOSTILE_TEXTS = [
    'MALLORY-13<script>document.body.dataset.pwned=1</script>',
    '<img src=x onerror="document.body.dataset.pwned=2">',
    '"><svg onload="document.body.dataset.pwned=3">',
    '=HYPERLINK("https://example.invalid/","open")\\u202Etxt.exe',
    'HKEY_CURRENT_USER (the account the tool ran as, <b>mallory</b>)',
]

failures = 0


def check(title, ok, detail=''):
    global failures
    print(('PASS ' if ok else 'FAIL ') + title + ('' if ok or not detail else ': ' + detail))
    if not ok:
        failures += 1


class Page(html.parser.HTMLParser):
    """The elements and attributes of the page, and each table's rows: each cell as its text and
    the text of the smaller line below it (a report's file, a reason), if any."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = set()
        self.attributes = []
        self.tables = {}   # class -> rows -> cells (text, sub)
        self.headings = []
        self.svg_texts = []
        self.text = []
        self._table = None
        self._cell = None
        self._sub = None
        self._in = []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        self.attributes.extend((tag, name, value) for name, value in attrs)
        self._in.append(tag)
        if tag == 'table':
            self._table = dict(attrs).get('class', '')
            self.tables[self._table] = []
        elif tag == 'tr' and self._table is not None:
            self.tables[self._table].append([])
        elif tag in ('td', 'th') and self._table is not None:
            self._cell, self._sub = [], None
        elif tag == 'div' and self._cell is not None and 'sub' in dict(attrs).get('class', ''):
            self._sub = []
        elif tag in ('h2', 'text'):
            self._cell = []

    def handle_endtag(self, tag):
        if self._in and self._in[-1] == tag:
            self._in.pop()
        if tag in ('td', 'th') and self._cell is not None and self._table is not None:
            self.tables[self._table][-1].append((''.join(self._cell), ''.join(self._sub or [])))
            self._cell = self._sub = None
        elif tag == 'h2':
            self.headings.append(''.join(self._cell or []))
            self._cell = None
        elif tag == 'text':
            self.svg_texts.append(''.join(self._cell or []))
            self._cell = None
        elif tag == 'table':
            self._table = None

    def handle_data(self, data):
        if 'style' in self._in or 'title' in self._in:
            return
        self.text.append(data)
        if self._sub is not None:
            self._sub.append(data)
        elif self._cell is not None:
            self._cell.append(data)

    def rows(self, table):
        """The rows of a table below its header, each cell's text alone."""
        return [[text for text, _ in row] for row in self.tables.get(table, [])[1:]]

    def subs(self, table):
        return [[sub for _, sub in row] for row in self.tables.get(table, [])[1:]]


def check_dom(path):
    with open(path, encoding='utf-8') as f:
        dom = f.read()
    page = Page()
    page.feed(dom)
    text = ''.join(page.text)
    check('dom: only the page\'s own elements', page.tags <= ALLOWED_TAGS,
          ', '.join(sorted(page.tags - ALLOWED_TAGS)))
    handlers = [(t, n) for t, n, _ in page.attributes if n.startswith('on') or n.startswith('data-')]
    check('dom: no event handler, and no attribute a script set', not handlers, repr(handlers))
    check('dom: no script ran', 'pwned' not in ''.join(
        '%s=%s' % (n, v) for _, n, v in page.attributes))
    check('dom: the headings', page.headings == ['Computers by state', 'Failures by detail',
                                                 'Users with traces', 'Computers', 'Earlier runs'],
          repr(page.headings))
    bars = [(page.svg_texts[i], int(page.svg_texts[i + 1])) for i in range(0, len(page.svg_texts), 2)]
    check('dom: the chart counts the computers per state', bars == COUNTS, repr(bars))
    check('dom: the summary line', '13 computers from 19 reports' in text)

    rows = page.rows('computers')
    subs = page.subs('computers')
    names = [row[0] for row in rows]
    expected = [name for name, _ in COMPUTERS] + ['', '']
    check('dom: the computers by severity, then name', names == expected, repr(names))
    states = [row[4] for row in rows]
    expected_states = [state for _, state in COMPUTERS] + ['unreadable report'] * 2
    check('dom: each computer\'s state', states == expected_states, repr(states))
    reports = [sub[0] for sub in subs[-2:]]
    check('dom: the unreadable reports by name', reports == [u[0] for u in UNREADABLE], repr(reports))
    check('dom: why a report is unreadable', subs and subs[-2][4] == UNREADABLE[0][1],
          repr(subs[-2] if subs else None))
    by_name = {row[0]: (row, sub) for row, sub in zip(rows, subs)}
    empty = ([''] * 10, [''] * 10)
    check('dom: each computer\'s report', by_name.get('ATLAS-01', empty)[1][0] == 'site-a\\ATLAS-01.json',
          repr(by_name.get('ATLAS-01')))
    check('dom: not run with its reason',
          by_name.get('GEMINI-07', empty)[1][4] == 'another instance of the tool was running')
    check('dom: a restore put the traces back',
          by_name.get('FORNAX-06', empty)[1][4] == 'restored from a backup')
    check('dom: CETUS-03: found, removed, failed, scheduled and its backup folder',
          by_name.get('CETUS-03', empty)[0][5:10] == [
              '0', '3', '0', '2', 'C:\\ProgramData\\Inventory\\QZ\\QZRemove Backup\\2026-12-16 09.31.15'],
          repr(by_name.get('CETUS-03')))

    failures_table = page.rows('failures')
    in_use = [row for row in failures_table if row[0] == 'in use']
    check('dom: "in use" on two computers, first among the failures',
          failures_table[:1] == in_use and in_use and in_use[0][1:] == ['2', '2', 'ATLAS-01, BOREAS-02'],
          repr(failures_table))
    users = [tuple(row) for row in page.rows('users')]
    sid = 'S-1-5-21-1715567821-926492609-3059140843-'
    for wanted in [('ATLAS-01', sid + '1104', '1'), ('BOREAS-02', sid + '1107', '1'),
                   ('DRACO-04', sid + '1001', '2'),
                   ('EOS-05', 'HKEY_CURRENT_USER (the account the tool ran as, anna)', '2')]:
        check('dom: users with traces: %s %s' % wanted[:2], wanted in users, repr(users))
    history = [(row[0], row[2], row[3]) for row in page.rows('history')]
    check('dom: the earlier runs',
          history == [('ATLAS-01', 'search', '1'), ('FORNAX-06', 'remove', '0'),
                      ('IRIS-09', 'search', '1'), ('KEPLER-11', 'remove', '3010')], repr(history))
    for hostile in HOSTILE_TEXTS:
        check('dom: shown as text: ' + hostile[:40], hostile in text)
    check('dom: nothing of the linked folder', 'LINKED-99' not in dom)


def check_csv(path):
    with open(path, 'rb') as f:
        data = f.read()
    check('csv: UTF-8 with a byte-order mark', data.startswith(b'\xef\xbb\xbf'))
    body = data[3:].decode('utf-8')
    lines = body.split('\r\n')
    check('csv: every line ends in CR LF', lines[-1] == '' and '\n' not in ''.join(lines))
    rows = list(csv.reader(io.StringIO(body, newline='')))
    check('csv: the header', rows and rows[0] == [
        'computer', 'last run', 'mode', 'exit code', 'state', 'reason', 'found', 'removed',
        'failed', 'scheduled', 'backup folder', 'report'], repr(rows[:1]))
    rows = rows[1:]
    names = [row[0] for row in rows]
    expected = [name for name, _ in COMPUTERS] + ['', '']
    check('csv: one row per computer and per unreadable report, in order', names == expected,
          repr(names))
    formulas = [cell for row in rows for cell in row if cell[:1] in ('=', '+', '-', '@')]
    check('csv: no cell a spreadsheet takes for a formula', not formulas, repr(formulas))
    mallory = [row for row in rows if row[0].startswith('MALLORY')]
    check('csv: a formula is shown as text',
          mallory and mallory[0][10].startswith("'=HYPERLINK("), repr(mallory))
    check('csv: nothing of the linked folder', 'LINKED-99' not in body)


def check_picture(path, width, height):
    with open(path, 'rb') as f:
        data = f.read()
    ok = data[:8] == b'\x89PNG\r\n\x1a\n' and data[12:16] == b'IHDR'
    check('picture: a PNG', ok)
    if not ok:
        return
    w, h = struct.unpack('>II', data[16:24])
    check('picture: %d x %d pixels' % (width, height), (w, h) == (width, height), '%d x %d' % (w, h))
    # Not blank: the image data holds far more than one colour compresses to.
    chunks, at = [], 8
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        if kind == b'IDAT':
            chunks.append(data[at + 8:at + 8 + length])
        at += 12 + length
    pixels = zlib.decompress(b''.join(chunks))
    check('picture: not blank', len(set(pixels[::97])) > 8)


def check_row(path, state, report_path, earlier):
    import json
    import os
    with open(report_path, encoding='utf-8') as f:
        report = json.load(f)
    with open(path, encoding='utf-8-sig', newline='') as f:
        rows = list(csv.reader(f))[1:]
    count = {outcome: sum(e['outcome'] == outcome for e in report['entries'])
             for outcome in ('found', 'removed', 'failed', 'scheduled')}
    wanted = [report['computerName'], report['endTime'] or '', report['choices']['mode'],
              str(report['exitCode']), state, '', str(count['found']), str(count['removed']),
              str(count['failed']), str(count['scheduled']), report['backupFolder'] or '',
              os.path.basename(report_path)]
    check('row: the report\'s computer, %s' % state, rows == [wanted], '%r, want %r' % (rows, [wanted]))
    page = Page()
    with open(path[:-4] + '.html', encoding='utf-8') as f:
        page.feed(f.read())
    history = page.rows('history')
    check('row: %d earlier runs' % earlier, len(history) == earlier, repr(history))


def main():
    mode = sys.argv[1]
    if mode == 'dom':
        check_dom(sys.argv[2])
    elif mode == 'csv':
        check_csv(sys.argv[2])
    elif mode == 'row':
        check_row(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]) if len(sys.argv) > 5 else 0)
    elif mode == 'picture':
        check_picture(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit('usage: page_check.py dom DOM | csv CSV | picture PNG W H | row CSV STATE REPORT [N]')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
