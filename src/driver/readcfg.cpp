// Options files: the configuration file "quarn.cfg" found through QUARNCFG or DAVAZARED, the one
// of the current directory, and the files named with -E. Each line is cut into words ('!'
// comments, '"' quoting) that go to the option parser at the file's level.
#include "driver.h"

#include <cstring>
#include <sys/stat.h>

constexpr int CFGLINE = 511;  // characters kept of an options-file line
constexpr int CFGDEPTH = 16;  // options files open at once, one -E inside another

struct openfile {
  dev_t dev;
  ino_t ino;
};
static openfile reading[CFGDEPTH]; // the options files being read, outermost first
static int nreading;

// One line into words: blanks, tabs and commas separate them outside quotes; a '"' toggles
// quoting and is dropped. The words are written into out, argv[1..] point at them.
static int splitline(const char *line, char *out, char **argv)
{
  int argc = 1, o = 0;
  bool quoted = false, inword = false;
  for (const char *p = line; *p && *p != '!'; p++) {
    char c = *p == '\t' ? ' ' : *p;
    if (c == '"') {
      quoted = !quoted;
      if (!inword && p[1] == 0) break; // a lone quote at the end of the line starts nothing
    } else if (!quoted && (c == ' ' || c == ',')) {
      if (inword) out[o++] = 0, inword = false;
      continue;
    }
    if (!inword) argv[argc++] = out + o, inword = true;
    if (c != '"') out[o++] = c;
  }
  if (inword) out[o++] = 0;
  return argc;
}

// Reads one line of at most CFGLINE characters, dropping the rest of a longer one.
static bool readline(FILE *fp, char *line)
{
  if (!fgets(line, CFGLINE + 1, fp)) return false;
  size_t n = strlen(line);
  if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
  else
    for (int c; (c = getc(fp)) != EOF && c != '\n';) {}
  if (n > 0 && line[n - 1] == '\r') line[--n] = 0;
  return true;
}

static void enter(FILE *fp, const char *name)
{
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) return;
  for (int i = 0; i < nreading; i++)
    if (reading[i].dev == st.st_dev && reading[i].ino == st.st_ino)
      sysmsg("F-CFGLOOP", "\noptions file %s is named again while it is being read", name);
  if (nreading == CFGDEPTH) sysmsg("F-CFGDEEP", "\noptions files nested too deeply at %s", name);
  reading[nreading++] = {st.st_dev, st.st_ino};
}

static int readlines(FILE *fp, optslot **opts, fifo *names, const char *where, int level)
{
  char line[CFGLINE + 2];
  char words[CFGLINE + 2];
  char *argv[CFGLINE / 2 + 3]; // words are separated, so a line holds at most half as many
  argv[0] = nullptr;
  while (readline(fp, line)) {
    int argc = splitline(line, words, argv);
    if (!parseopts(opts, argc, argv, names, where, level)) return 0;
  }
  return 1;
}

// Reads an open options file; where names it in messages and in the summary.
static int readopen(FILE *fp, optslot **opts, fifo *names, const char *name, const char *where,
                    int level)
{
  enter(fp, name);
  int ok = readlines(fp, opts, names, optcopy(where, strlen(where)), level);
  nreading--;
  fclose(fp);
  return ok;
}

static bool samefile(const char *a, const char *b)
{
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

static const char *basepart(const char *path)
{
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The default file, then the current directory's, which is read once even when the default
// lookup leads to it.
static int readdefault(optslot **opts, fifo *names)
{
  char path[1024];
  int level = cfgfile("quarn.cfg", 0, path, sizeof path) == 0 ? OL_USER : OL_DEFAULT;
  FILE *fp = openregular(path);
  if (!fp) return 1;
  if (samefile(path, "quarn.cfg")) {
    fclose(fp);
    return readcfg(opts, names, "quarn.cfg", 0, OL_LOCAL);
  }
  if (!readopen(fp, opts, names, path, basepart(path), level)) return 0;
  return readcfg(opts, names, "quarn.cfg", 0, OL_LOCAL);
}

int readcfg(optslot **opts, fifo *names, const char *file, int explicitfile, int level)
{
  if (!file) return readdefault(opts, names);
  FILE *fp = openregular(file);
  if (!fp) {
    if (explicitfile) sysmsg("@F-TXTOPN", "\ncan't open config file %s for input", file);
    return 1;
  }
  return readopen(fp, opts, names, file, explicitfile ? file : basepart(file), level);
}
