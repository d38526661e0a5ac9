#!/usr/bin/python3
"""The catalogue is complete: lupdate, run on the sources into a copy of
korvato_en.ts, finds no new source text, and lrelease finds no unfinished
entry. Besides, no Chinese text in the window sources escapes lupdate (a
literal handed to a helper lupdate cannot see through), unless
not_translated.txt says why it is no window text. Without --strict the
findings are printed and the check passes."""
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


CJK = re.compile('[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]')
ESCAPES = {'n': '\n', 't': '\t', '"': '"', '\\': '\\', "'": "'"}


def literals(line):
    """The string literals of one line of C++, before any // comment."""
    out, i = [], 0
    while i < len(line):
        if line.startswith('//', i):
            break
        if line[i] == "'":  # a character literal
            i = line.find("'", i + 2 if line[i + 1:i + 2] == '\\' else i + 1) + 1 or len(line)
            continue
        if line[i] != '"':
            i += 1
            continue
        text, i = '', i + 1
        while i < len(line) and line[i] != '"':
            if line[i] == '\\' and i + 1 < len(line):
                text += ESCAPES.get(line[i + 1], '\\' + line[i + 1])
                i += 2
            else:
                text += line[i]
                i += 1
        out.append(text)
        i += 1
    return out


def exemptions(path):
    """(file suffix, part of the text) pairs; '#' starts a comment."""
    out = []
    for line in Path(path).read_text(encoding='utf-8').splitlines():
        line = line.split('#', 1)[0].strip()
        if line:
            name, _, part = line.partition(' ')
            out.append((name, part.strip()))
    return out


def unread_literals(sources, catalogued, exempt):
    """Chinese string literals of the sources that are not in the catalogue."""
    found = []
    for f in sources:
        for number, line in enumerate(Path(f).read_text(encoding='utf-8').splitlines(), 1):
            for text in literals(line):
                if not CJK.search(text) or text in catalogued:
                    continue
                if any(f.endswith(name) and part in text for name, part in exempt):
                    continue
                found.append(f'{f}:{number}: {text!r}')
    return found


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--lupdate', required=True)
    p.add_argument('--lrelease', required=True)
    p.add_argument('--ts', required=True)
    p.add_argument('--sources', required=True, help='file with one source path a line')
    p.add_argument('--not-translated', help='texts that are no window text, and why')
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
        catalogued = {m.findtext('source') for m in ET.parse(ts).getroot().iter('message')}

    sources = [l for l in Path(a.sources).read_text(encoding='utf-8').splitlines() if l]
    exempt = exemptions(a.not_translated) if a.not_translated else []
    for literal in unread_literals(sources, catalogued, exempt):
        problems.append('not in the catalogue (no tr() lupdate can read): ' + literal)

    if not problems:
        print(f'check_catalogue: complete, {found.group(1)} texts')
        return 0
    for line in problems + ['  untranslated ' + e for e in entries]:
        print(line)
    print('run `cmake --build build --target update_translations` and translate the new entries '
          'of translations/korvato_en.ts')
    if not a.strict:
        print('check_catalogue: not enforced (KORVATO_L10N_REPORT_ONLY is ON)')
        return 0
    return 1


if __name__ == '__main__':
    sys.exit(main())
