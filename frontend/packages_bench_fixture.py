# Writes a collection zip of N generated games for the package benchmark: "tarnbox.dbf" with
# one record per game (python dbf) and one Tarnwick zip per game holding file_id.diz and two
# disk folders of small files.  Usage: packages_bench_fixture.py OUTPUT.zip N
import io
import os
import sys
import tempfile
import zipfile

import dbf

out, count = sys.argv[1], int(sys.argv[2])
fields = ('TITLE C(50); COMPANY C(40); YEAR N(4,0); LANGUAGE C(20); TYPE C(30); '
        'SUBTYPE C(30); SIZE N(7,0); DISKS N(2,0); TITLESCRN L; CHEAT L; PROTECTED L; '
        'TARNWICK L; PROBLEMS C(50); UPLOADED C(50); COMMENTS M; DEVELOPER C(50)')
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, 'tarnbox.dbf')
    t = dbf.Table(path, fields, dbf_type='db3', codepage='cp437')
    t.open(dbf.READ_WRITE)
    for i in range(count):
        t.append(('Game %03d' % i, 'Maker %d' % (i % 17), 1984 + i % 10, 'English',
                  ('Arcade', 'Puzzle', 'Adventure')[i % 3], '', 20000, 2, False, False, False,
                  True, '', '', 'Generated game %d' % i, ''))
    t.close()
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with zipfile.ZipFile(out + '.tmp', 'w', zipfile.ZIP_DEFLATED) as z:
        z.write(path, 'tarnbox.dbf')
        z.write(os.path.join(tmp, 'tarnbox.dbt'), 'tarnbox.dbt')
        for i in range(count):
            buf = io.BytesIO()
            with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as g:
                g.writestr('file_id.diz', '-----\r\nTITLE:        Game %03d\r\n' % i)
                for d in (1, 2):
                    for f in range(4):
                        g.writestr('DISK%d/FILE%d.BIN' % (d, f),
                                   bytes((k * 7 + i + f) % 251 for k in range(2500)))
            z.writestr('Game %03d.zip' % i, buf.getvalue())
    os.replace(out + '.tmp', out)
