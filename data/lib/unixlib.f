C     Stubs of the Unix service routines, built into the library
C     unixlib.lbt of the home (quarn -V sun -L unixlib.lbt unixlib.f).
C     With -g and a Unix dialect the library is read after the
C     sources, so that calls of these routines are checked against
C     the dummy arguments below instead of being reported undefined.
C
C     Rules for every stub:
C     - one stub per routine, with its real class (SUBROUTINE or
C       FUNCTION), result type and dummy arguments, typed and shaped
C       as documented; strings are CHARACTER*(*);
C     - an empty body;
C     - every dummy carries a usage annotation (name/letters):
C       R read, S written, L may be left off, V passed by value,
C       Q any type, Z not checked (handlers and the like);
C     - no stub takes the name of an intrinsic of a dialect that
C       loads this library (IARGC, FNUM, IRAND, RAND, SYSTEM, TIME,
C       DATE, IDATE, SECNDS, RAN, EXIT, ABORT, LOC, MALLOC, FREE are
C       left out for that reason).
C
C     Command line and environment
      SUBROUTINE GETARG(K/R, ARG/S)
      INTEGER K
      CHARACTER*(*) ARG
      END
      SUBROUTINE GETENV(ENAME/R, EVALUE/S)
      CHARACTER*(*) ENAME, EVALUE
      END
      SUBROUTINE GETLOG(NAME/S)
      CHARACTER*(*) NAME
      END
      INTEGER FUNCTION HOSTNM(NAME/S)
      CHARACTER*(*) NAME
      END
C     Processes and signals
      INTEGER FUNCTION GETPID()
      END
      INTEGER FUNCTION GETUID()
      END
      INTEGER FUNCTION GETGID()
      END
      INTEGER FUNCTION KILL(PID/R, SIGNUM/R)
      INTEGER PID, SIGNUM
      END
      INTEGER FUNCTION SIGNAL(SIGNUM/R, PROC/Z, FLAG/LR)
      INTEGER SIGNUM, FLAG
      EXTERNAL PROC
      END
      INTEGER FUNCTION ALARM(ISECS/R, PROC/LZ)
      INTEGER ISECS
      EXTERNAL PROC
      END
      SUBROUTINE SLEEP(ISECS/R)
      INTEGER ISECS
      END
C     Times and dates
      CHARACTER*24 FUNCTION CTIME(STIME/R)
      INTEGER STIME
      END
      SUBROUTINE FDATE(STRING/S)
      CHARACTER*(*) STRING
      END
      SUBROUTINE LTIME(STIME/R, TARRAY/S)
      INTEGER STIME, TARRAY(9)
      END
      SUBROUTINE GMTIME(STIME/R, TARRAY/S)
      INTEGER STIME, TARRAY(9)
      END
      SUBROUTINE ITIME(IARRAY/S)
      INTEGER IARRAY(3)
      END
      REAL FUNCTION ETIME(TARRAY/S)
      REAL TARRAY(2)
      END
      REAL FUNCTION DTIME(TARRAY/S)
      REAL TARRAY(2)
      END
C     Files
      INTEGER FUNCTION GETCWD(DIRNAM/S)
      CHARACTER*(*) DIRNAM
      END
      INTEGER FUNCTION CHDIR(DIRNAM/R)
      CHARACTER*(*) DIRNAM
      END
      INTEGER FUNCTION STAT(NAME/R, STATB/S)
      CHARACTER*(*) NAME
      INTEGER STATB(13)
      END
      INTEGER FUNCTION LSTAT(NAME/R, STATB/S)
      CHARACTER*(*) NAME
      INTEGER STATB(13)
      END
      INTEGER FUNCTION FSTAT(LUNIT/R, STATB/S)
      INTEGER LUNIT, STATB(13)
      END
      INTEGER FUNCTION ACCESS(NAME/R, MODE/R)
      CHARACTER*(*) NAME, MODE
      END
      INTEGER FUNCTION CHMOD(NAME/R, MODE/R)
      CHARACTER*(*) NAME, MODE
      END
      INTEGER FUNCTION UNLINK(NAME/R)
      CHARACTER*(*) NAME
      END
      INTEGER FUNCTION RENAME(FROM/R, TO/R)
      CHARACTER*(*) FROM, TO
      END
      INTEGER FUNCTION LINK(NAME1/R, NAME2/R)
      CHARACTER*(*) NAME1, NAME2
      END
      INTEGER FUNCTION SYMLNK(NAME1/R, NAME2/R)
      CHARACTER*(*) NAME1, NAME2
      END
C     Logical units
      SUBROUTINE FLUSH(LUNIT/R)
      INTEGER LUNIT
      END
      LOGICAL FUNCTION ISATTY(LUNIT/R)
      INTEGER LUNIT
      END
      INTEGER FUNCTION FGETC(LUNIT/R, CH/S)
      INTEGER LUNIT
      CHARACTER CH
      END
      INTEGER FUNCTION FPUTC(LUNIT/R, CH/R)
      INTEGER LUNIT
      CHARACTER CH
      END
      INTEGER FUNCTION GETC(CH/S)
      CHARACTER CH
      END
      INTEGER FUNCTION PUTC(CH/R)
      CHARACTER CH
      END
      INTEGER FUNCTION FSEEK(LUNIT/R, OFFSET/R, FROM/R)
      INTEGER LUNIT, OFFSET, FROM
      END
      INTEGER FUNCTION FTELL(LUNIT/R)
      INTEGER LUNIT
      END
C     Errors
      INTEGER FUNCTION IERRNO()
      END
      SUBROUTINE PERROR(STRING/R)
      CHARACTER*(*) STRING
      END
      SUBROUTINE GERROR(STRING/S)
      CHARACTER*(*) STRING
      END
C     Strings and sorting
      INTEGER FUNCTION LNBLNK(STRING/R)
      CHARACTER*(*) STRING
      END
      SUBROUTINE QSORT(ARRAY/QRS, LEN/R, ISIZE/R, COMPAR/Z)
      INTEGER ARRAY(*), LEN, ISIZE
      EXTERNAL COMPAR
      END
