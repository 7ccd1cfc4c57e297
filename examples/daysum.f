C     DAYSUM: mean and range of one station's readings, in metres
C     above the chart datum.
      SUBROUTINE DAYSUM(H, N, AVG, RNG)
      INTEGER N, I
      REAL H(N)
      DOUBLE PRECISION AVG, RNG, TOTAL, HMIN, HMAX, X
      REAL DATUM, SCALE
      INTEGER NREAD
      COMMON /GAUGE/ DATUM, NREAD, SCALE
C
      TOTAL = 0.0D0
      HMIN = H(1) * SCALE - DATUM
      HMAX = HMIN
      DO 10 I = 1, N
         X = H(I) * SCALE - DATUM
         TOTAL = TOTAL + X
         IF (X .LT. HMIN) HMIN = X
         IF (X .GT. HMAX) HMAX = X
   10 CONTINUE
      AVG = TOTL / N
      RNG = HMAX - HMIN
   90 RETURN
      END
