# Writes a small dBase III table with a memo file using the python dbf package (an independent
# writer): a C(100) title, a logical that is true, blank and false, a deleted record, memos.
import sys
import dbf

path = sys.argv[1]
t = dbf.Table(path, 'TITLE C(100); FLAG L; NOTES M', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('Alpha', True, 'first memo'))
t.append(('Beta', None, 'second memo'))
t.append(('Gamma', False, ''))
dbf.delete(t[1])
t.close()
