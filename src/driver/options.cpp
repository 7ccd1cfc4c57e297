// The switch table and the option parser: words of the command line or of one options-file line
// become settings of the 51 option slots, each with the level and the file it came from; other
// words are file names. Option errors are fatal system messages naming the options file.
#include "driver.h"

#include <cstring>

optslot *optarray;

// Rows in table order: the parser takes the first row whose letter matches.
const swdef switchtab[] = {
  {"UNIXHELP",    '?', SW_BOOL,              OPT_HELP},
  {"NOI4",        '2', SW_BOOL,              OPT_NOI4},
  {"I4",          ' ', SW_BOOL | SW_INVERT,  OPT_NOI4},
  {"SYSTEM",      'V', SW_ONE,               OPT_SYSTEM},
  {"CPP",         'p', SW_BOOL,              OPT_CPP},
  {"",            '#', SW_ONE,               OPT_CPPPATH},
  {"CPPDEF",      'D', SW_LIST,              OPT_CPPDEF},
  {"PATH",        'I', SW_LIST,              OPT_PATH},
  {"EXTEND",      'e', SW_BOOL,              OPT_EXTEND},
  {"DLINES",      'd', SW_BOOL,              OPT_DLINES},
  {"ANSI",        'a', SW_BOOL,              OPT_ANSI},
  {"PORTABILITY", 'P', SW_LIST,              OPT_PORT},
  {"IMPLICIT",    'm', SW_BOOL,              OPT_IMPLICIT},
  {"WARNINGS",    'w', SW_BOOL,              OPT_WARN},
  {"FYI",         'f', SW_BOOL,              OPT_FYI},
  {"GLOBAL",      'g', SW_BOOL,              OPT_GLOBAL},
  {"USAGE",       'u', SW_BOOL,              OPT_USAGE},
  {"SUPPRESS",    'O', SW_LIST,              OPT_SUPPRESS},
  {"STATISTICS",  's', SW_BOOL,              OPT_STAT},
  {"ASSESS",      'A', SW_ONE,               OPT_ASSESS},
  {"TREE",        'T', SW_OPTVAL,            OPT_TREE},
  {"TREE",        't', SW_BOOL,              OPT_TREE},
  {"XREF",        'X', SW_OPTVAL,            OPT_XREF},
  {"XREF",        'x', SW_BOOL,              OPT_XREF},
  {"",            'o', SW_LIST,              OPT_TMPL},
  {"DATABASE",    'B', SW_ONE,               OPT_DATABASE},
  {"LIBRARY",     'L', SW_ONE,               OPT_LIBRARY},
  {"SUMMARY",     '+', SW_BOOL,              OPT_SUMMARY},
  {"WIDTH",       'W', SW_ONE,               OPT_WIDTH},
  {"LPP",         'Y', SW_ONE,               OPT_LPP},
  {"SPLIT",       'S', SW_ONE,               OPT_SPLIT},
  {"LISTING",     'l', SW_BOOL,              OPT_LIST},
  {"INCLUDE",     'i', SW_BOOL,              OPT_INCLUDE},
  {"FILES",       'E', SW_LIST,              OPT_FILES},
  {"OUTPUT",      ' ', SW_ONE,               OPT_OUTPUT},
  {"INTERNAL",    'Z', SW_LIST,              OPT_INTERNAL},
  {"QUIT",        'q', SW_BOOL,              OPT_QUIT},
  {"FLOW",        'F', SW_LIST,              OPT_FLOW},
  {"CADRE",       'C', SW_LIST,              OPT_CADRE},
  {"FORM",        'R', SW_ONE,               OPT_FORM},
  {"",            '7', SW_BOOL,              OPT_F77},
  {"",            '9', SW_BOOL,              OPT_F90},
  {"",            '3', SW_BOOL,              OPT_F2003},
  {"LANG",        ' ', SW_ONE,               OPT_LANG},
  {"MISC",        'M', SW_LIST,              OPT_MISC},
  {"STDOUT",      'r', SW_ONE,               OPT_STDOUT},
};
const int nswitches = sizeof switchtab / sizeof switchtab[0];

qlist *poolbyname(const char *name)
{
  for (qlist *p = qchain; p; p = p->next)
    if (strcmp(p->name, name) == 0) return p;
  return qcreate(0, name);
}

static qlist *cmdpool()
{
  static qlist *pool;
  if (!pool) pool = qcreate(0, "cmmdline");
  return pool;
}

char *optcopy(const char *text, size_t n)
{
  char *s = (char *)qmalloc(cmdpool(), n + 1);
  if (text) memcpy(s, text, n);
  s[n] = 0;
  return s;
}

static optslot *newslots()
{
  optslot *slots = (optslot *)qcalloc(cmdpool(), NOPTSLOTS * sizeof(optslot));
  for (int i = 0; i < nswitches; i++) slots[switchtab[i].slot].state = OS_OFF;
  return slots;
}

static const swdef *findletter(char c)
{
  for (int i = 0; i < nswitches; i++)
    if (switchtab[i].letter == c) return &switchtab[i];
  return nullptr;
}

char swletter(int slot)
{
  for (int i = 0; i < nswitches; i++)
    if (switchtab[i].slot == slot && switchtab[i].letter != ' ') return switchtab[i].letter;
  return ' ';
}

const char *optfirst(const optslot *opts, int slot)
{
  const optslot &s = opts[slot];
  return s.state == OS_ON && s.values ? s.values->text : nullptr;
}

constexpr int SWERRTEXT = SYSMSGLINE * 4; // an option error: its line, the file and the help

// Appends len characters while the buffer keeps room for its NUL; answers the new length.
static int addtext(char *buf, int n, const char *text, size_t len)
{
  while (len-- > 0 && n < SWERRTEXT - 1) buf[n++] = *text++;
  buf[n] = 0;
  return n;
}

// The first line of the text gets the options file appended; the rest follows as a further
// piece, printed on lines of its own.
void swerror(const char *code, const char *text, const char *where)
{
  char buf[SWERRTEXT];
  int n = 0;
  const char *body = text;
  if (*body == '\n') n = addtext(buf, n, body++, 1);
  const char *nl = strchr(body, '\n');
  n = addtext(buf, n, body, nl ? (size_t)(nl - body) : strlen(body));
  if (where) {
    n = addtext(buf, n, " (in ", 5);
    n = addtext(buf, n, where, strlen(where));
    n = addtext(buf, n, ")", 1);
  }
  if (nl && nl[1] && n < SWERRTEXT - 2) {
    n = addtext(buf, n, "\n", 1);
    buf[n++] = 0;
    n = addtext(buf, n, nl + 1, strlen(nl + 1));
  }
  prtsysmsg(code, buf, (size_t)n);
}

void badswval(int slot, const optval *value, const char *help)
{
  char text[SWERRTEXT];
  snprintf(text, sizeof text, "\nillegal switch value -%c %s\n%s", swletter(slot), value->text,
           help ? help : "");
  swerror("F-IVVALU", text, value->where);
  exitrun(4); // not reached: the error is fatal
}

[[noreturn]] static void fatalletter(const char *code, const char *what, char letter,
                                     const char *where)
{
  char text[80];
  snprintf(text, sizeof text, "\n%s%c", what, letter);
  swerror(code, text, where);
  exitrun(4); // not reached: the error is fatal
}

// No value: on or off. A value: appended to the slot's list (a one-value switch keeps only it).
static int setvalue(const swdef *row, const char *value, size_t n, int on, const char *where,
                    int level, optslot *opts, fifo *names)
{
  optslot &slot = opts[row->slot];
  if (value && (row->flags & SW_BOOL)) return 1;
  if (value && (row->flags & SW_OPTVAL) && n >= 2) {
    if (tokcasecmp(value, "EN", 2) == 0 || tokcasecmp(value, "DI", 2) == 0) {
      on = (value[0] | 0x20) == 'e';
      value = nullptr;
    }
  }
  if (!value) {
    if (row->flags & SW_INVERT) on = !on;
    slot.state = on ? OS_ON : OS_OFF;
    if (!on && !(row->flags & SW_BOOL)) slot.values = nullptr;
    slot.where = where;
    slot.level = (uint8_t)level;
    if (on && row->slot == OPT_F77) opts[OPT_F90].state = opts[OPT_F2003].state = OS_OFF;
    if (on && (row->slot == OPT_F90 || row->slot == OPT_F2003)) opts[OPT_F77].state = OS_OFF;
    return 1;
  }
  optval *v = (optval *)qmalloc(cmdpool(), sizeof(optval));
  v->text = optcopy(value, n);
  v->level = (uint8_t)level;
  v->where = where;
  v->next = nullptr;
  if (row->flags & SW_ONE) slot.values = nullptr;
  optval **tail = &slot.values;
  while (*tail) tail = &(*tail)->next;
  *tail = v;
  slot.state = OS_ON;
  slot.where = where;
  slot.level = (uint8_t)level;
  if (row->slot == OPT_FILES)
    return readcfg(&opts, names, v->text, 1, level == OL_COMMAND ? OL_EXPANDED : level);
  return 1;
}

int setswitch(const swdef *row, const char *value, int n, const char *where, int level,
              optslot *opts, fifo *names)
{
  if (!value) return setvalue(row, nullptr, 0, n != 0, where, level, opts, names);
  return setvalue(row, value, n > 0 ? (size_t)n : strlen(value), 1, where, level, opts, names);
}

// The values in one word: up to each ',' (the -o template keeps its commas). Answers the row
// when a final ',' carries the list on into the next word, else null.
static const swdef *takevalues(const swdef *row, const char *text, const char *where, int level,
                               optslot *opts, fifo *names, int *ok)
{
  if (row->slot == OPT_TMPL) {
    *ok = setvalue(row, text, strlen(text), 1, where, level, opts, names);
    return nullptr;
  }
  for (const char *s = text;;) {
    const char *comma = strchr(s, ',');
    size_t n = comma ? (size_t)(comma - s) : strlen(s);
    if (!(*ok = setvalue(row, s, n, 1, where, level, opts, names))) return nullptr;
    if (!comma) return nullptr;
    s = comma + 1;
    if (!*s) {
      *ok = setvalue(row, s, 0, 1, where, level, opts, names);
      return row;
    }
  }
}

int parseopts(optslot **opts, int argc, char **argv, fifo *names, const char *where, int level)
{
  if (!*opts) *opts = newslots();
  optslot *slots = *opts;
  const swdef *pending = nullptr; // a value switch whose value is still to come
  int ok = 1;
  for (int i = 1; i < argc && ok; i++) {
    const char *w = argv[i];
    if (w[0] == '-') {
      if (pending) fatalletter("F-NOVAL", "Missing value on switch -", pending->letter, where);
      bool off = w[1] == '-';
      for (const char *p = w + (off ? 2 : 1); *p && ok; p++) {
        const swdef *row = findletter(*p);
        if (!row) fatalletter("F-UNKSWT", "unknown switch -", *p, where);
        if (!(row->flags & SW_BOOL) && !off) {
          pending = row;
          if (p[1]) pending = takevalues(row, p + 1, where, level, slots, names, &ok);
          break;
        }
        ok = setvalue(row, nullptr, 0, !off, where, level, slots, names);
      }
    } else if (pending) {
      pending = takevalues(pending, w, where, level, slots, names, &ok);
    } else {
      fifoput(names, poolbyname("file"), qstrdup(poolbyname("file"), w));
    }
  }
  if (!ok) return 0;
  if (slots[OPT_ASSESS].state == OS_ON) slots[OPT_STAT].state = OS_ON;
  if (pending) fatalletter("F-NOVAL", "Missing value on switch -", pending->letter, where);
  return 1;
}
