# Makes the zip archive that the program carries as its "zip" resource 1051: the empty game
# database TARNBOX.DBF (dBase III, sixteen fields, no records).  Usage: gamedb_template.py ZIP
import struct
import sys
import zipfile

FIELDS = [('TITLE', 'C', 50), ('COMPANY', 'C', 40), ('YEAR', 'N', 4), ('LANGUAGE', 'C', 20),
          ('TYPE', 'C', 30), ('SUBTYPE', 'C', 30), ('SIZE', 'N', 7), ('DISKS', 'N', 2),
          ('TITLESCRN', 'L', 1), ('CHEAT', 'L', 1), ('PROTECTED', 'L', 1), ('TARNWICK', 'L', 1),
          ('PROBLEMS', 'C', 50), ('UPLOADED', 'C', 50), ('COMMENTS', 'C', 50),
          ('DEVELOPER', 'C', 50)]

header_length = 32 + 32 * len(FIELDS) + 1
record_length = 1 + sum(f[2] for f in FIELDS)
head = bytearray(32)
head[0] = 0x03
head[1:4] = bytes([103, 12, 15])           # last change: 2003-12-15
struct.pack_into('<IHH', head, 4, 0, header_length, record_length)
head[29] = 0x58                            # language-driver byte
table = bytes(head)
for name, kind, length in FIELDS:
    d = bytearray(32)
    d[0:len(name)] = name.encode('ascii')
    d[11] = ord(kind)
    d[16] = length
    table += bytes(d)
table += b'\x0d\x1a'
assert len(table) == 546

with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    info = zipfile.ZipInfo('TARNBOX.DBF', date_time=(2003, 12, 15, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(info, table)
