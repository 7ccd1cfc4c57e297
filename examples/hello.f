C     A small program to try Quarn-vetter on.
      PROGRAM HELLO
      INTEGER I, N
      REAL X(10)
      N = 10
      DO 10 I = 1, N
        X(I) = REAL(I) * 0.5
   10 CONTINUE
      CALL SHOW(X, N)
      END

      SUBROUTINE SHOW(A, N)
      INTEGER N, I
      REAL A(N)
      WRITE (*, 100) (A(I), I = 1, N)
  100 FORMAT (1X, 5F8.2)
      END
