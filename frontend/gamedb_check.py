# Reads the tables that frontend_gamedb_test wrote (the converter's path, and the empty
# template) with independent readers, dbfread and dbview, and checks fields, values, counts,
# lengths, the header date and the language-driver byte.  Usage: gamedb_check.py OUT_FOLDER
import datetime
import os
import subprocess
import sys

import dbfread

out = sys.argv[1]
failures = []


def check(what, got, want):
    if got != want:
        failures.append('%s: got %r, want %r' % (what, got, want))


FIELDS = [('TITLE', 'C', 50), ('COMPANY', 'C', 40), ('YEAR', 'N', 4), ('LANGUAGE', 'C', 20),
          ('TYPE', 'C', 30), ('SUBTYPE', 'C', 30), ('SIZE', 'N', 7), ('DISKS', 'N', 2),
          ('TITLESCRN', 'L', 1), ('CHEAT', 'L', 1), ('PROTECTED', 'L', 1), ('TARNWICK', 'L', 1),
          ('PROBLEMS', 'C', 50), ('UPLOADED', 'C', 50), ('COMMENTS', 'C', 50),
          ('DEVELOPER', 'C', 50)]

# The games that the test wrote, as a reader with the OEM code page sees them.
GAMES = [
    dict(TITLE='Alpha Attack', COMPANY='Ocean', YEAR=1986, LANGUAGE='English', TYPE='Arcade',
         SUBTYPE='Shoot', SIZE=178000, DISKS=1, TITLESCRN=True, CHEAT=False, PROTECTED=True,
         TARNWICK=True, PROBLEMS='', UPLOADED='Tom', COMMENTS='Great fun', DEVELOPER='J. Smith'),
    dict(TITLE='Caf\u00e9 \u00dcber', COMPANY='\u00c9ditions', YEAR=None, LANGUAGE='Fran\u00e7ais',
         TYPE='Adventure', SUBTYPE='', SIZE=0, DISKS=2, TITLESCRN=False, CHEAT=True,
         PROTECTED=False, TARNWICK=False, PROBLEMS='Needs 128K', UPLOADED='', COMMENTS='',
         DEVELOPER=''),
    dict(TITLE='Gamma', COMPANY='', YEAR=1990, LANGUAGE='', TYPE='', SUBTYPE='Puzzle',
         SIZE=9999999, DISKS=0, TITLESCRN=False, CHEAT=False, PROTECTED=False, TARNWICK=False,
         PROBLEMS='', UPLOADED='', COMMENTS='', DEVELOPER=''),
]


def check_table(name, games, template):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        failures.append('%s was not written' % path)
        return
    raw = open(path, 'rb').read()
    table = dbfread.DBF(path, encoding='cp437', char_decode_errors='strict')
    check(name + ' fields', [(f.name, f.type, f.length) for f in table.fields], FIELDS)
    check(name + ' header length', table.header.headerlen, 545)
    check(name + ' record length', table.header.recordlen, 388)
    check(name + ' count', table.header.numrecords, len(games))
    check(name + ' size', len(raw), 545 + 388 * len(games) + 1)
    check(name + ' end byte', raw[-1], 0x1A)
    check(name + ' language driver', raw[29], 0x58)
    check(name + ' version', raw[0], 0x03)
    date = (raw[1] + 1900, raw[2], raw[3])
    if template:
        check(name + ' date', date, (2003, 12, 15))
    else:
        today = [datetime.datetime.now(datetime.timezone.utc).date(), datetime.date.today()]
        if date not in [(d.year, d.month, d.day) for d in today]:
            failures.append('%s date: %r is not today' % (name, date))
    records = [dict(r) for r in table]
    check(name + ' records', records, games)
    # Logicals are written as Y and N.
    for i in range(len(games)):
        rec = raw[545 + 388 * i: 545 + 388 * (i + 1)]
        check(name + ' record %d logicals' % i, rec[184:188].decode('ascii'),
              ''.join('Y' if games[i][f] else 'N'
                      for f in ('TITLESCRN', 'CHEAT', 'PROTECTED', 'TARNWICK')))

    info = subprocess.run(['dbview', '-i', '-o', path], capture_output=True, text=True,
                          errors='replace')
    check(name + ' dbview status', info.returncode, 0)
    if 'Number of recs: %d' % len(games) not in info.stdout:
        failures.append('%s: dbview reports %r' % (name, info.stdout))
    if 'Header length : 545' not in info.stdout or 'Record length : 388' not in info.stdout:
        failures.append('%s: dbview reports %r' % (name, info.stdout))
    rows = subprocess.run(['dbview', '-b', '-t', '-d', '|', path], capture_output=True)
    lines = [l for l in rows.stdout.split(b'\n') if l]
    check(name + ' dbview rows', len(lines), len(games))
    for line, game in zip(lines, games):
        cells = line.decode('cp437').split('|')
        check(name + ' dbview title', cells[0], game['TITLE'])
        check(name + ' dbview cells', len(cells), 17)


check_table('template.dbf', [], True)
check_table('converted.dbf', GAMES, False)
for f in failures:
    print('FAIL', f)
print('%d failures' % len(failures))
sys.exit(1 if failures else 0)
