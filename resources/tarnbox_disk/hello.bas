10 MODE 1:INK 0,1:INK 1,24:BORDER 1
20 PRINT "Tarnwick built-in disk"
30 PRINT:PRINT "RUN";CHR$(34);"COLOURS";CHR$(34);" shows the palette,"
40 PRINT "RUN";CHR$(34);"COUNT";CHR$(34);" counts to ten."
50 PRINT:PRINT "TYPE README.TXT with the CP/M TYPE command."
