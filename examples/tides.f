C     TIDES: reads a day of hourly readings from each tide gauge and
C     prints the mean level and the range of every station.
      PROGRAM TIDES
      INTEGER NST, NHR
      PARAMETER (NST = 4, NHR = 24)
      REAL LEVEL(NHR, NST), DMEAN(NST), DRANGE
      REAL DATUM, SCALE
      INTEGER NREAD, IST, IHR
      COMMON /GAUGE/ DATUM, SCALE, NREAD
C
      DATUM = 2.5
      SCALE = 0.01
      OPEN (UNIT = 10, FILE = 'tides.dat', STATUS = 'OLD')
      DO 20 IST = 1, NST
         READ (10, *) (LEVEL(IHR, IST), IHR = 1, NHR)
   20 CONTINUE
      CLOSE (10)
      NREAD = NST * NHR
C
      DO 30 IST = 1, NST
         CALL DAYSUM(LEVEL(1, IST), NHR, DMEAN(IST), DRANGE)
         WRITE (*, 100) IST, DMEAN(IST), DRANGE
   30 CONTINUE
  100 FORMAT (1X, 'Station ', I2, ':  mean ', F8.3, '  range ', F8.3)
      END
