#!/usr/bin/python3
"""The catalogue is complete: lupdate, run on the sources into a copy of
korvato_en.ts, finds no new source text, and lrelease finds no unfinished
entry. Without --strict the findings are printed and the check passes."""
import argparse
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path


def unfinished_entries(ts):
    out = []
    for ctx in ET.parse(ts).getroot().iter('context'):
        name = ctx.findtext('name')
        for m in ctx.iter('message'):
            t = m.find('translation')
            if t is not None and t.get('type') == 'unfinished':
                out.append(f'{name}: {m.findtext("source")!r}')
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--lupdate', required=True)
    p.add_argument('--lrelease', required=True)
    p.add_argument('--ts', required=True)
    p.add_argument('--sources', required=True, help='file with one source path a line')
    p.add_argument('--strict', action='store_true')
    p.add_argument('options', nargs='*', help='lupdate options, as the build uses them')
    a = p.parse_args()

    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        ts = Path(tmp) / Path(a.ts).name
        shutil.copyfile(a.ts, ts)
        up = subprocess.run([a.lupdate, '@' + a.sources, *a.options, '-ts', str(ts)],
                            capture_output=True, text=True)
        if up.returncode != 0:
            print(up.stdout + up.stderr)
            print('check_catalogue: lupdate failed')
            return 1
        found = re.search(r'Found (\d+) source text\(s\) \((\d+) new and (\d+) already existing\)', up.stdout)
        if not found:
            print(up.stdout + up.stderr)
            print('check_catalogue: lupdate printed no count')
            return 1
        new = int(found.group(2))
        if new:
            problems.append(f'lupdate: {new} source text(s) missing from {Path(a.ts).name}')
        # A tr() whose text lupdate cannot read never reaches the catalogue.
        for line in (up.stdout + up.stderr).splitlines():
            if 'Cannot invoke tr() like this' in line or 'is not a string literal' in line:
                problems.append('lupdate: ' + line.strip())

        rel = subprocess.run([a.lrelease, str(ts), '-qm', str(Path(tmp) / 'check.qm')],
                             capture_output=True, text=True)
        done = re.search(r'Generated (\d+) translation\(s\) \((\d+) finished and (\d+) unfinished\)', rel.stdout)
        ignored = re.search(r'Ignored (\d+) untranslated source text\(s\)', rel.stdout)
        if rel.returncode != 0 or not done:
            print(rel.stdout + rel.stderr)
            print('check_catalogue: lrelease failed')
            return 1
        if int(done.group(3)) or ignored:
            count = int(done.group(3)) + (int(ignored.group(1)) if ignored else 0)
            problems.append(f'lrelease: {count} unfinished entr(ies)')
        entries = unfinished_entries(ts)

    if not problems:
        print(f'check_catalogue: complete, {found.group(1)} texts')
        return 0
    for line in problems + ['  untranslated ' + e for e in entries]:
        print(line)
    print('run `cmake --build build --target update_translations` and translate the new entries '
          'of translations/korvato_en.ts')
    if not a.strict:
        print('check_catalogue: not enforced yet (KORVATO_L10N_STRICT is OFF)')
        return 0
    return 1


if __name__ == '__main__':
    sys.exit(main())
