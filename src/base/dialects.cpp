// The dialect table: each source dialect and portability target with its bit, the name the -V
// and -P options use, the word of the message file and the name shown in messages and statistics.
#include "base.h"

const dialectrow dialects[NDIALECTS + 1] = {
  {0x1,     "ansi77", "ANSI77",  "ANSI-F77"},
  {0x1000,  "ansi90", "ANSI90",  "ANSI-F90"},
  {0x2,     nullptr,  nullptr,   nullptr},
  {0x4,     "aos",    "AOS",     "AOS"},
  {0x8,     "sun",    "SUN",     "SUN"},
  {0x40,    "os32",   "OS32",    "OS32"},
  {0x80,    "cray",   "CRAY",    "CRAY"},
  {0x100,   "sgi",    "IRIS",    "SGI"},
  {0x200,   "hpux",   "HP",      "HPUX"},
  {0x400,   "ncube",  "NCUBE",   "NCUBE"},
  {0x12,    "ovms",   "VMS",     "OpenVMS"},
  {0x22,    "ultrix", "ULTRIX",  "ULTRIX"},
  {0x4002,  "tru64",  "DECUNIX", "Tru64"},
  {0x20002, "cvf",    "DECNT",   "Compaq VF"},
  {0x2000,  "epc",    "EPC",     "EPC"},
  {0x10000, "lahey",  "LAHEY",   "Lahey"},
  {0x40000, "intel",  "COMPAQ",  "Intel"},
  {0x800,   nullptr,  nullptr,   nullptr},
  {0,       nullptr,  nullptr,   nullptr},
};

static int samenocase(const char *a, const char *b)
{
  for (; *a && *b; a++, b++) {
    int x = *a >= 'A' && *a <= 'Z' ? *a + 32 : *a;
    int y = *b >= 'A' && *b <= 'Z' ? *b + 32 : *b;
    if (x != y) return 0;
  }
  return *a == *b;
}

uint32_t getdialect(const char *name)
{
  if (!name) return 0;
  if (samenocase(name, "ansi")) return 1;
  for (const dialectrow *d = dialects; d->mask; d++)
    if (d->optname && samenocase(name, d->optname)) return d->mask;
  return 0;
}

int isalnumc(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
