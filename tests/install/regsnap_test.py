#!/usr/bin/env python3
"""Tests of the snapshot reader and the checks of the real-installation test (regsnap.py): each
check must fail on the fault it is there to catch. Run: python3 tests/install/regsnap_test.py"""
import contextlib
import io
import os
import tempfile
import types
import unittest

import regsnap

# A Wine registry file as wineserver writes it: sections only for keys with values or without
# subkeys, escaped backslashes in names, continued hex lines.
SYSTEM_REG = r'''WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Brindlewick\\The Quazium\\5] 1797394973
#time=1dd8d151eb44ffc
"package"="Onyx"
"version"="4.5"

[Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders] 1797394974
"C:\\Program Files\\The Quazium\\"=""
@="default"
"Blob"=hex:01,02,\
  03,04
'''


def snapshot_file(directory, name, items):
    """items: list of (kind, text, data)"""
    path = os.path.join(directory, name)
    regsnap.write_snapshot(path, {(k, t): d for k, t, d in items})
    return path


def run_check(func, **kwargs):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        ok = func(types.SimpleNamespace(**kwargs))
    return ok, out.getvalue()


class ParseTest(unittest.TestCase):
    def test_wine_registry_file(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 'system.reg')
            with open(path, 'w') as f:
                f.write(SYSTEM_REG)
            items = regsnap.parse_wine_registry(path, 'HKEY_LOCAL_MACHINE')
        folders = 'HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders'
        cases = [
            (('key', 'HKEY_LOCAL_MACHINE\\Software\\Brindlewick'), ''),  # implied by its subkey
            (('key', 'HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\5'), ''),
            (('value', 'HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\5 -> version'),
             '"4.5"'),
            (('value', folders + ' -> C:\\Program Files\\The Quazium\\'), '""'),
            (('value', folders + ' -> '), '"default"'),
            (('value', folders + ' -> Blob'), 'hex:01,02,03,04'),
        ]
        for key, data in cases:
            with self.subTest(key=key):
                self.assertIn(key, items)
                self.assertEqual(items[key], data)
        self.assertNotIn(('key', 'HKEY_LOCAL_MACHINE'), items)


class NamedTest(unittest.TestCase):
    PANE = ('Registry value HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\'
            'Installer\\Folders\\C:\\Program Files\\The Quazium\\\r\n'
            'Registry key HKEY_CLASSES_ROOT\\.qzp\r\n'
            'Folder C:\\Program Files\\The Quazium\r\n'
            'Unable to open registry key HKEY_LOCAL_MACHINE\\Software\\X (RegOpenKeyEx returned 5)\r\n'
            'Unable to remove folder C:\\Program Files (x86)\\The Quazium (errno 41)\r\n'
            'file C:\\Windows\\Installer\\a55.msi\r\n')  # an entry as report_check.py writes it

    def test_items_named_by_a_line_or_a_parent(self):
        folders = 'HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders'
        cases = [
            (('value', folders + ' -> C:\\Program Files\\The Quazium\\'), True),
            (('value', folders + ' -> C:\\Program Files\\The Quazium'), False),  # other form
            (('key', 'HKEY_LOCAL_MACHINE\\Software\\Classes\\.qzp\\shell'), True),  # classes view
            (('file', 'C:\\Program Files\\The Quazium\\Templates\\Default.qzt'), True),
            (('folder', 'C:\\Program Files\\The Quazium Tools'), False),  # only a common prefix
            (('key', 'HKEY_LOCAL_MACHINE\\Software\\X'), True),  # failure lines name items too
            # The detail is cut at the last " (": a path with brackets is named whole.
            (('file', 'C:\\Program Files (x86)\\The Quazium\\Quazapp.exe'), True),
            (('file', 'C:\\Program Files\\Other\\Other.exe'), False),
            (('file', 'C:\\Windows\\Installer\\a55.msi'), True),
        ]
        with tempfile.TemporaryDirectory() as d:
            pane = os.path.join(d, 'pane')
            with open(pane, 'w', newline='') as f:
                f.write(self.PANE)
            names = regsnap.named_paths(pane)
        for item, expected in cases:
            with self.subTest(item=item):
                self.assertEqual(regsnap.is_named(item, names), expected)


class RemovedTest(unittest.TestCase):
    """other: the system and the other product; installed: plus the product; after: a removal."""
    OTHER = [
        ('key', 'HKEY_LOCAL_MACHINE\\Software\\Fernleaf', ''),
        ('value', 'HKEY_LOCAL_MACHINE\\Software\\Fernleaf -> version', '"2.0"'),
        ('file', 'C:\\users\\u\\Desktop\\The Quazium notes.txt', '40 abc'),
    ]
    PRODUCT = [
        ('key', 'HKEY_LOCAL_MACHINE\\Software\\Brindlewick', ''),
        ('key', 'HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium', ''),
        ('file', 'C:\\Program Files\\The Quazium\\Quazapp.exe', '100 def'),
    ]
    EXCEPTIONS = ('kept\tkey HKEY_LOCAL_MACHINE\\Software\\Brindlewick\tthe maker\'s key\n'
                  'tool\tfile C:\\users\\*\\Documents\\QZRemove.txt\tthe log\n')

    def check(self, after, keep=None):
        with tempfile.TemporaryDirectory() as d:
            ex = os.path.join(d, 'exceptions')
            with open(ex, 'w') as f:
                f.write(self.EXCEPTIONS)
            keep_path = None
            if keep:
                keep_path = os.path.join(d, 'keep')
                with open(keep_path, 'w') as f:
                    f.write('\n'.join(keep) + '\n')
            return run_check(regsnap.check_removed, title='t', exceptions=ex, keep=keep_path,
                             other=snapshot_file(d, 'o', self.OTHER),
                             installed=snapshot_file(d, 'i', self.OTHER + self.PRODUCT),
                             after=snapshot_file(d, 'a', after))

    def test_cases(self):
        maker = self.PRODUCT[0]
        log = ('file', 'C:\\users\\u\\Documents\\QZRemove.txt', '10 x')
        changed_note = ('file', 'C:\\users\\u\\Desktop\\The Quazium notes.txt', '0 empty')
        cases = [
            ('all removed but the kept maker key, log written', self.OTHER + [maker, log], True),
            ('product key left behind', self.OTHER + self.PRODUCT, False),
            ('the user\'s note deleted', self.OTHER[:2] + [maker], False),
            ('the user\'s note changed', self.OTHER[:2] + [changed_note, maker], False),
            ('something new appeared', self.OTHER + [maker, ('key', 'HKEY_CURRENT_USER\\New', '')],
             False),
        ]
        for name, after, expected in cases:
            with self.subTest(name):
                ok, out = self.check(after)
                self.assertEqual(ok, expected, out)

    def test_kept_items_must_stay_unchanged(self):
        keep = ['* HKEY_LOCAL_MACHINE\\Software\\Brindlewick*']
        ok, out = self.check(self.OTHER + self.PRODUCT[:2], keep)
        self.assertTrue(ok, out)
        ok, out = self.check(self.OTHER + [self.PRODUCT[0]], keep)
        self.assertFalse(ok, out)
        self.assertIn('should have been kept unchanged: key HKEY_LOCAL_MACHINE\\Software\\'
                      'Brindlewick\\The Quazium', out)


class UnchangedTest(unittest.TestCase):
    def test_noise_and_log_only(self):
        base = [('value', 'HKEY_CURRENT_USER\\A -> b', '"1"')]
        with tempfile.TemporaryDirectory() as d:
            ex = os.path.join(d, 'exceptions')
            with open(ex, 'w') as f:
                f.write('noise\tvalue HKEY_CURRENT_USER\\Noise -> *\tstamps\n')
            a = snapshot_file(d, 'a', base + [('value', 'HKEY_CURRENT_USER\\Noise -> t', '1')])
            same = snapshot_file(d, 'b', base + [('value', 'HKEY_CURRENT_USER\\Noise -> t', '2')])
            changed = snapshot_file(d, 'c', [('value', 'HKEY_CURRENT_USER\\A -> b', '"2"')])
            ok, out = run_check(regsnap.check_unchanged, a=a, b=same, title='t', exceptions=ex)
            self.assertTrue(ok, out)
            ok, out = run_check(regsnap.check_unchanged, a=a, b=changed, title='t', exceptions=ex)
            self.assertFalse(ok, out)
            self.assertIn('changed value HKEY_CURRENT_USER\\A -> b', out)


class SameTest(unittest.TestCase):
    """The round trip of a restore: the state after it against the state before the removal."""
    BEFORE = [
        ('key', 'HKEY_LOCAL_MACHINE\\Software\\Brindlewick', ''),
        ('value', 'HKEY_LOCAL_MACHINE\\Software\\Brindlewick -> Owner', '"B"'),
        ('folder', 'C:\\Program Files\\The Quazium', ''),
        ('file', 'C:\\Program Files\\The Quazium\\Quazapp.exe', '100 def'),
    ]
    EXE = ('file', 'C:\\Program Files\\The Quazium\\Quazapp.exe')
    NOISE = ('value', 'HKEY_LOCAL_MACHINE\\System\\Noise -> t', '1')

    def check(self, func, after, after_times=None):
        with tempfile.TemporaryDirectory() as d:
            ex = os.path.join(d, 'exceptions')
            with open(ex, 'w') as f:
                f.write('noise\tvalue HKEY_LOCAL_MACHINE\\System\\Noise -> *\tstamps\n'
                        'tool\tfile C:\\users\\*\\Documents\\QZRemove.txt\tthe log\n')
            before = os.path.join(d, 'before')
            regsnap.write_snapshot(before, {(k, t): v for k, t, v in self.BEFORE + [self.NOISE]},
                                   {self.EXE: 5})
            path = os.path.join(d, 'after')
            regsnap.write_snapshot(path, {(k, t): v for k, t, v in after},
                                   {self.EXE: 5} if after_times is None else after_times)
            return run_check(func, before=before, after=path, title='t', exceptions=ex)

    def test_registry(self):
        log = ('file', 'C:\\users\\u\\Documents\\QZRemove.txt', '1 x')
        cases = [
            ('the same, noise and files aside', self.BEFORE[:2] + [log], True),
            ('a key missing', self.BEFORE[1:], False),
            ('a value changed', [self.BEFORE[0], (self.BEFORE[1][0], self.BEFORE[1][1], '"C"')],
             False),
            ('a value appeared', self.BEFORE[:2] + [
                ('value', 'HKEY_LOCAL_MACHINE\\Software\\Brindlewick -> New', '"n"')], False),
        ]
        for name, after, expected in cases:
            with self.subTest(name):
                ok, out = self.check(regsnap.check_same_registry, after)
                self.assertEqual(ok, expected, out)

    def test_files_with_their_times(self):
        cases = [
            ('the same', self.BEFORE, None, True),
            ('a file missing', self.BEFORE[:3], None, False),
            ('other bytes', self.BEFORE[:3] + [self.EXE + ('100 abc',)], None, False),
            ('another modification time', self.BEFORE, {self.EXE: 6}, False),
            ('a folder missing, the registry aside', self.BEFORE[:2] + [self.BEFORE[3]], None,
             False),
        ]
        for name, after, times, expected in cases:
            with self.subTest(name):
                ok, out = self.check(regsnap.check_same_files, after, times)
                self.assertEqual(ok, expected, out)


class RestoredLinesTest(unittest.TestCase):
    REMOVAL = ('Removed registry key HKEY_CLASSES_ROOT\\.qzp\r\n'
               'Removed folder C:\\Program Files (x86)\\The Quazium\r\n'
               'Removed folder C:\\Apps\\Tool (2)\r\n'
               'Backup of the removed items: C:\\users\\u\\Documents\\QZRemove Backup\\x\r\n')

    def test_cases(self):
        restored = ('Restored registry key HKEY_CLASSES_ROOT\\.qzp\n'
                    'Restored folder C:\\Program Files (x86)\\The Quazium\n'
                    'Restored folder C:\\Apps\\Tool (2)\n'
                    'Restored file C:\\Program Files (x86)\\The Quazium\\Quazapp.exe\n'
                    'Restore complete\n')
        cases = [
            ('every removed item restored', restored, True),
            ('one missing', restored.split('\n', 1)[1], False),
            ('a folder named with brackets restored as another folder',
             restored.replace('Tool (2)', 'Tool'), False),
            ('one could not be restored',
             restored + 'Unable to restore file C:\\Q\\a.txt (exists)\n', False),
        ]
        with tempfile.TemporaryDirectory() as d:
            removal = os.path.join(d, 'removal')
            with open(removal, 'w', newline='') as f:
                f.write(self.REMOVAL)
            for name, text, expected in cases:
                with self.subTest(name):
                    path = os.path.join(d, 'restore')
                    with open(path, 'w', newline='') as f:
                        f.write(text)
                    ok, out = run_check(regsnap.check_restored_lines, removal=removal,
                                        restore=path, title='t')
                    self.assertEqual(ok, expected, out)


class NothingFoundTest(unittest.TestCase):
    def test_cases(self):
        sep = '-' * 50
        cases = [
            ('only the separator', '\r\n%s\r\n\r\n' % sep, True, True),
            ('a found key', '\r\n%s\r\n\r\nFound registry key HKEY_CURRENT_USER\\Q\r\n' % sep, True,
             False),
            ('no deep scan where one is expected', '', True, False),
            ('empty pane, no deep scan asked', '', False, True),
        ]
        with tempfile.TemporaryDirectory() as d:
            for name, pane, deep, expected in cases:
                with self.subTest(name):
                    path = os.path.join(d, 'pane')
                    with open(path, 'w', newline='') as f:
                        f.write(pane)
                    ok, out = run_check(regsnap.check_nothing_found, results=path, title='t',
                                        expect_deep=deep)
                    self.assertEqual(ok, expected, out)


if __name__ == '__main__':
    unittest.main()
