# Fixtures of the browser tests, made with tools no one here wrote (python dbf, zipfile,
# Pillow), in the folder named by the first argument:
#   coll/            a collection as a folder: tarnbox.dbf with twelve games over three TYPEs
#                    (Arcade also written arcade, one empty SUBTYPE, one empty title, the title
#                    "Rick: Part 2") and a game zip per titled game (file_id.diz, DISK1/GAME.BAS)
#   games.zip        the same collection zipped
#   empty.zip        a collection whose database holds no records
#   deleted.zip      a collection whose second record is deleted
#   broken.zip       a collection whose tarnbox.dbf is no table (brokendir/: the same as a folder)
#   snaps/           a title picture per titled game, each a solid colour of its own with Title
#                    and Author text chunks (Hotel Spy without text); Golf Pro only in
#                    snaps/snap.zip
#   plain/           a plain folder: a collection zip, a text file, a sub-folder with a file and
#                    a link back to its parent
#   colours.txt      "<picture stem>\t<r> <g> <b>" for each picture
#   big/             (with the argument "big") a 10,000-game collection for the benchmark
# The database is read back with dbfread, so a fixture the engine would misread fails here.
import os
import shutil
import struct
import sys
import zipfile

import dbf
import dbfread
from PIL import Image, PngImagePlugin

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

FIELDS = ('TITLE C(50); COMPANY C(40); YEAR N(4,0); LANGUAGE C(20); TYPE C(30); '
          'SUBTYPE C(30); SIZE N(7,0); DISKS N(2,0); TITLESCRN L; CHEAT L; PROTECTED L; '
          'TARNWICK L; PROBLEMS C(50); UPLOADED C(50); COMMENTS M; DEVELOPER C(50)')

# (title, company, year, type, subtype)
GAMES = [
    ('Rick Dangerous', 'Firebird', 1989, 'Arcade', 'Platform'),
    ('Zorblax', 'Ocean', 1986, 'Arcade', 'Shoot'),
    ('Alpha Mine', 'Ocean', 1985, 'Puzzle', 'Logic'),
    ('Rick: Part 2', 'Firebird', 1990, 'arcade', 'platform'),
    ('Beta Quest', 'Loriciels', 1987, 'Adventure', 'Text'),
    ('Gamma Maze', 'Ere', 1988, 'Puzzle', 'Maze'),
    ('Delta Force', 'Ocean', 1987, 'arcade', 'shoot'),
    ('Epsilon', 'Infogrames', 1986, 'Adventure', ''),
    ('Foxtrot', 'Ere', 1989, 'Puzzle', 'Logic'),
    ('Golf Pro', 'Mastertronic', 1985, 'Arcade', 'Sport'),
    ('Hotel Spy', 'Level 9', 1984, 'Adventure', 'Text'),
    ('', 'Nobody', 1984, 'Puzzle', 'Maze'),
]
COLOURS = [(200, 30, 30), (30, 200, 30), (30, 30, 200), (200, 200, 30), (200, 30, 200),
           (30, 200, 200), (120, 60, 10), (10, 120, 60), (60, 10, 120), (250, 128, 0),
           (128, 250, 0), (0, 0, 0)]


def write_table(path, games):
    t = dbf.Table(path, FIELDS, dbf_type='db3', codepage='cp437')
    t.open(dbf.READ_WRITE)
    for title, company, year, type_, subtype in games:
        t.append((title, company, year, 'English', type_, subtype, 0, 1, True, False, False,
                  True, '', '', '', ''))
    t.close()
    got = [(r['TITLE'].strip(), r['TYPE'].strip(), r['SUBTYPE'].strip())
           for r in dbfread.DBF(path, char_decode_errors='strict')]
    want = [(g[0], g[3], g[4]) for g in games]
    if got != want:
        sys.exit('dbfread reads %s differently: %r' % (path, got[:3]))


def game_bas():
    body = bytes([0xBF, 0x20]) + b'"HELLO"' + b'\x00'
    line = struct.pack('<HH', 4 + len(body), 10) + body
    program = line + b'\x00\x00'
    header = bytearray(128)
    header[1:12] = b'GAME    BAS'
    header[21:23] = struct.pack('<H', 0x0170)
    header[24:26] = struct.pack('<H', len(program))
    header[64:67] = struct.pack('<I', len(program))[:3]
    header[67:69] = struct.pack('<H', sum(header[:67]) & 0xFFFF)
    return bytes(header) + program


def game_zip(path, title, type_):
    diz = ('TITLE:        %s\r\nCOMPANY:      Test\r\nTYPE:         %s\r\n' % (title, type_))
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr('file_id.diz', diz)
        z.writestr('DISK1/GAME.BAS', game_bas())


def stem(title):
    return ''.join('_' if c in '\\/:*?"<>|' else c for c in title)


def zip_folder(folder, path):
    with zipfile.ZipFile(path, 'w') as z:
        for name in sorted(os.listdir(folder)):
            z.write(os.path.join(folder, name), name)


def make_small():
    coll = os.path.join(out, 'coll')
    shutil.rmtree(coll, ignore_errors=True)
    os.makedirs(coll)
    write_table(os.path.join(coll, 'tarnbox.dbf'), GAMES)
    for title, _, _, type_, _ in GAMES:
        if title:
            game_zip(os.path.join(coll, stem(title) + '.zip'), title, type_)
    zip_folder(coll, os.path.join(out, 'games.zip'))

    tmp = os.path.join(out, 'tmp')
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    write_table(os.path.join(tmp, 'tarnbox.dbf'), [])
    with zipfile.ZipFile(os.path.join(out, 'empty.zip'), 'w') as z:
        z.write(os.path.join(tmp, 'tarnbox.dbf'), 'tarnbox.dbf')
    with zipfile.ZipFile(os.path.join(out, 'broken.zip'), 'w') as z:
        z.writestr('tarnbox.dbf', b'this is no table at all')
    brokendir = os.path.join(out, 'brokendir')
    shutil.rmtree(brokendir, ignore_errors=True)
    os.makedirs(brokendir)
    with open(os.path.join(brokendir, 'tarnbox.dbf'), 'wb') as f:
        f.write(b'this is no table at all')
    # A collection with a deleted record between two shown ones.
    os.remove(os.path.join(tmp, 'tarnbox.dbf'))
    t = dbf.Table(os.path.join(tmp, 'tarnbox.dbf'), FIELDS, dbf_type='db3', codepage='cp437')
    t.open(dbf.READ_WRITE)
    for title in ('First', 'Deleted', 'Third'):
        t.append((title, '', 0, '', 'Arcade', 'Shoot', 0, 1, False, False, False, False, '', '',
                  '', ''))
    dbf.delete(t[1])
    t.close()
    with zipfile.ZipFile(os.path.join(out, 'deleted.zip'), 'w') as z:
        for name in ('tarnbox.dbf', 'tarnbox.dbt'):
            z.write(os.path.join(tmp, name), name)
    shutil.rmtree(tmp)

    snaps = os.path.join(out, 'snaps')
    shutil.rmtree(snaps, ignore_errors=True)
    os.makedirs(snaps)
    lines = []
    for (title, company, _, _, _), colour in zip(GAMES, COLOURS):
        if not title:
            continue
        info = PngImagePlugin.PngInfo()
        if title != 'Hotel Spy':
            info.add_text('Title', title)
            info.add_text('Author', company)
        name = stem(title) + '.png'
        Image.new('RGB', (64, 40), colour).save(os.path.join(snaps, name), pnginfo=info)
        lines.append('%s\t%d %d %d\n' % (stem(title), *colour))
    with zipfile.ZipFile(os.path.join(snaps, 'snap.zip'), 'w') as z:
        z.write(os.path.join(snaps, 'Golf Pro.png'), 'Golf Pro.png')
    os.remove(os.path.join(snaps, 'Golf Pro.png'))
    with open(os.path.join(out, 'colours.txt'), 'w') as f:
        f.writelines(lines)

    plain = os.path.join(out, 'plain')
    shutil.rmtree(plain, ignore_errors=True)
    os.makedirs(os.path.join(plain, 'inner'))
    shutil.copy(os.path.join(out, 'games.zip'), os.path.join(plain, 'games.zip'))
    with open(os.path.join(plain, 'notes.txt'), 'w') as f:
        f.write('not a package\n')
    with open(os.path.join(plain, 'inner', 'deep.txt'), 'w') as f:
        f.write('deep\n')
    # A link back to the parent folder: the browser's folder tree must not follow it forever.
    os.symlink('..', os.path.join(plain, 'inner', 'loop'))


def make_big():
    big = os.path.join(out, 'big')
    shutil.rmtree(big, ignore_errors=True)
    os.makedirs(big)
    types = ['Arcade', 'Adventure', 'Puzzle', 'Sport', 'Strategy']
    games = [('Game %05d' % i, 'Maker %d' % (i % 37), 1984 + i % 10, types[i % 5],
              'Sub %d' % (i % 7)) for i in range(10000)]
    write_table(os.path.join(big, 'tarnbox.dbf'), games)
    for title, _, _, type_, _ in games[:3]:
        game_zip(os.path.join(big, title + '.zip'), title, type_)
    zip_folder(big, os.path.join(out, 'big.zip'))


if len(sys.argv) > 2 and sys.argv[2] == 'big':
    make_big()
else:
    make_small()
