#!/usr/bin/env python3
"""Checks of the bench's table maker (bench/analyse.py): medians that skip failed runs, ratios
that say nan instead of dividing by nothing, and rows that keep each measurement in its column."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import analyse  # noqa: E402


class Medians(unittest.TestCase):
    def test_cases(self):
        cases = [
            (['3.0', '1.0', '2.0'], '2.0'),  # odd count: the middle value as measured
            (['4', '1', '3', '2'], '2.500'),  # even count: the mean of the middle two
            (['10', '9', '100'], '10'),  # numbers, not texts: "100" is not between "10" and "9"
            (['nan', '2', '4'], '3.000'),  # a failed run does not count
            (['nan'], 'nan'),
            ([], 'nan'),
        ]
        for values, want in cases:
            with self.subTest(values=values):
                self.assertEqual(analyse.median(values), want)

    def test_ratios(self):
        self.assertEqual(analyse.ratio('3', '1.5'), '2.00')
        self.assertEqual(analyse.ratio('3', '0'), 'nan')
        self.assertEqual(analyse.ratio('nan', '2'), 'nan')


class Tables(unittest.TestCase):
    def test_rows(self):
        lines = [
            'walk\t1000\t1001\tours\t2\t12', 'walk\t1000\t1001\tours\t4\t12',
            'walk\t1000\t1001\tplain\t1\t-', 'walk\t1000\t1001\tseparate\t1.5\t-',
            'walk\t1000\t1001\treg\t6\t40', 'walk\t1000\t1001\tregedit\tnan\t',
            'pane\tfull\t100\t0.1\t0.3\t3.0\t1.5',
            'remove\tfull\t30\t0.9\t0.3', 'remove\tbackup\t30\t1.2\t0.4',
        ]
        with tempfile.NamedTemporaryFile('w', suffix='.tsv', delete=False) as f:
            f.write('\n'.join(lines) + '\n')
        out = io.StringIO()
        try:
            with contextlib.redirect_stdout(out):
                sys.argv = ['analyse.py', f.name, '--pane-block', '10']
                self.assertEqual(analyse.main(), 0)
        finally:
            os.unlink(f.name)
        text = out.getvalue().splitlines()
        self.assertIn('| 1001 | our deep scan (real pane, pump) | 3.000 | 334 | 12 |', text)
        self.assertIn('| 1001 | wine regedit /E + iconv + grep | nan | nan |  |', text)
        self.assertIn('| 1001 | ours | 0.33 | 2.00 | nan |', text)
        self.assertIn('| AppendResult, real edit control, full | 100 | 0.1 | 0.3 | 3.0 | 1.5 |', text)
        self.assertIn('| full | 30 | 0.9 | 0.3 | 3.00 |', text)
        self.assertIn('| backup | 30 | 1.2 | 0.4 | 3.00 |', text)


if __name__ == '__main__':
    unittest.main()
