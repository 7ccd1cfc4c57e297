C     A routine whose jumps pass over the setting of a variable: the
C     path analysis (-F) finds the paths that reach its use unset.
      SUBROUTINE JUMPS(N, R)
      INTEGER N
      REAL R, X
      IF (N .GT. 0) GO TO 10
      X = 1.0
   10 R = X
      RETURN
      END
