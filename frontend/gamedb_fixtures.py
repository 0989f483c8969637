# Writes game databases with the python dbf package (an independent dBase III writer) for the
# game-database tests:
#   foreign.dbf/.dbt  COMMENTS as a memo, a C(100) title, no SIZE and no DEVELOPER field,
#                     T/F and blank logicals, a deleted record, OEM (cp437) text, and a last
#                     record cut short;
#   memo.dbf/.dbt     the usual sixteen fields but COMMENTS as a memo, no records.
import os
import sys

import dbf

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

fields = ('TITLE C(100); COMPANY C(40); YEAR N(4,0); LANGUAGE C(20); TYPE C(30); SUBTYPE C(30); '
        'DISKS N(2,0); TITLESCRN L; CHEAT L; PROTECTED L; TARNWICK L; PROBLEMS C(50); '
        'UPLOADED C(50); COMMENTS M')
path = os.path.join(out, 'foreign.dbf')
t = dbf.Table(path, fields, dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
rows = [
    ('Alpha Attack', 'Ocean', 1986, 'English', 'Arcade', 'Shoot', 1, True, True, True, True,
     '', 'Tom', 'Great game'),
    ('Deleted Game', 'Nobody', 1990, 'English', 'Arcade', 'Shoot', 1, True, True, True, True,
     '', '', 'gone'),
    ('Beta', '\u00c9ditions Caf\u00e9', 0, 'Fran\u00e7ais', 'Adventure', '', 2, None, None,
     None, None, 'Needs 128K', '', ''),
    ('L' * 100, 'Long Corp', 1985, 'English', '', 'Puzzle', 1, False, True, False, False,
     '', '', 'x' * 300),
    ('Truncated', 'Cut', 1987, 'English', 'Arcade', '', 1, True, False, False, False, '', '', ''),
]
for r in rows:
    t.append(r)
dbf.delete(t[1])
t.close()
# Cut the last record short (and its end byte with it).
with open(path, 'r+b') as f:
    f.seek(0, 2)
    f.truncate(f.tell() - 30)

t = dbf.Table(os.path.join(out, 'memo.dbf'),
              'TITLE C(50); COMPANY C(40); YEAR N(4,0); LANGUAGE C(20); TYPE C(30); '
              'SUBTYPE C(30); SIZE N(7,0); DISKS N(2,0); TITLESCRN L; CHEAT L; PROTECTED L; '
              'TARNWICK L; PROBLEMS C(50); UPLOADED C(50); COMMENTS M; DEVELOPER C(50)',
              dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.close()
