#!/usr/bin/env python3
"""Writes a large synthetic Fortran program for timing quarn: many files, many units, both source
forms, with a realistic mix of declarations, assignments, IF and DO blocks, CALLs, FORMAT,
comments and continuation lines. Every file is valid Fortran."""
import argparse
import os
import random

FIXED_UNIT = """\
C     Routine {name}: synthetic work, fixed form.
      SUBROUTINE {name}(A, B, N, RES)
      IMPLICIT NONE
      INTEGER N, I, J, K
      REAL A(N), B(N), RES, T, S
      DOUBLE PRECISION ACC
      CHARACTER*16 LABEL
      LOGICAL DONE
      COMMON /BLK{blk}/ T, S
      DATA LABEL /'{name}'/
C     Initialise the accumulators.
      ACC = 0.0D0
      DONE = .FALSE.
      T = 0.0
      S = 1.0
{body}
      RES = REAL(ACC) + T * S
      WRITE (*, 100) LABEL, RES
  100 FORMAT (1X, A16, ' RESULT = ', F12.4,
     &        ' (SYNTHETIC)')
      RETURN
      END
"""

FIXED_BLOCK = """\
      DO {lab} I = 1, N
         IF (A(I) .GT. B(I)) THEN
            ACC = ACC + DBLE(A(I) - B(I)) * {c1}
     &            + DBLE(I) / {c2}
         ELSE IF (A(I) .LT. 0.0) THEN
            T = T + ABS(A(I))
         ELSE
            S = S * 1.0001 + B(I) ** 2
         END IF
         J = MOD(I, {m}) + 1
         K = MAX(J, 2) - MIN(J, 3)
{lab:>5} CONTINUE
C     Pass the partial result on.
      CALL {callee}(A, B, N, T)
"""

FREE_UNIT = """\
! Routine {name}: synthetic work, free form.
subroutine {name}(a, b, n, res)
  implicit none
  integer, intent(in) :: n
  real, intent(inout) :: a(n), b(n)
  real, intent(out) :: res
  integer :: i, j, k
  real :: t, s
  double precision :: acc
  character(len=16) :: label = '{name}'
  logical :: done
  ! Initialise the accumulators.
  acc = 0.0d0
  done = .false.
  t = 0.0
  s = 1.0
{body}
  res = real(acc) + t * s
  write (*, '(1x, a16, " result = ", f12.4)') label, &
       res
end subroutine {name}
"""

FREE_BLOCK = """\
  do i = 1, n
     if (a(i) > b(i)) then
        acc = acc + dble(a(i) - b(i)) * {c1} &
              + dble(i) / {c2}
     else if (a(i) < 0.0) then
        t = t + abs(a(i))
     else
        s = s * 1.0001 + b(i)**2
     end if
     j = mod(i, {m}) + 1
     k = max(j, 2) - min(j, 3)
  end do
  ! Pass the partial result on.
  call {callee}(a, b, n, t)
"""

LEAF_FIXED = """\
      SUBROUTINE {name}(A, B, N, T)
      INTEGER N
      REAL A(N), B(N), T
      T = T + A(1) - B(N)
      END
"""

LEAF_FREE = """\
subroutine {name}(a, b, n, t)
  integer, intent(in) :: n
  real, intent(in) :: a(n), b(n)
  real, intent(inout) :: t
  t = t + a(1) - b(n)
end subroutine {name}
"""


def unit(rng, free, name, callee, blocks, label0):
    parts = []
    for k in range(blocks):
        fmt = FREE_BLOCK if free else FIXED_BLOCK
        parts.append(fmt.format(lab=label0 + 10 * k, c1=rng.randint(2, 99), c2=rng.randint(2, 99),
                                m=rng.randint(2, 9), callee=callee).rstrip("\n"))
    tmpl = FREE_UNIT if free else FIXED_UNIT
    return tmpl.format(name=name, body="\n".join(parts), blk=rng.randint(1, 5))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lines", type=int, default=1_000_000, help="approximate total source lines")
    ap.add_argument("--files", type=int, default=200)
    ap.add_argument("--out", default="bench/out/src")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--fixed", action="store_true", help="fixed form only (default: half free form)")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.out, exist_ok=True)
    per_file = max(1, args.lines // args.files)
    total = 0
    for f in range(args.files):
        free = f % 2 == 1 and not args.fixed
        lines = []
        u = 0
        while len(lines) < per_file:
            name = "R%04d%03d" % (f, u) if not free else "r%04d%03d" % (f, u)
            leaf = ("L%04d%03d" if not free else "l%04d%03d") % (f, u)
            text = unit(rng, free, name, leaf, rng.randint(3, 8), 10)
            text += "\n" + (LEAF_FREE if free else LEAF_FIXED).format(name=leaf)
            lines.extend(text.splitlines())
            u += 1
        path = os.path.join(args.out, "f%04d.%s" % (f, "f90" if free else "f"))
        with open(path, "w") as fp:
            fp.write("\n".join(lines) + "\n")
        total += len(lines)
    print("%d lines in %d files under %s" % (total, args.files, args.out))


if __name__ == "__main__":
    main()
