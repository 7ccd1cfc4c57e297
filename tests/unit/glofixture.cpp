// The fixture global store behind the wrapped readers of global records (see glofixture.h).
#include "glofixture.h"

#include <cstring>
#include <map>

extern "C" {
// Keeps hand-made global records in a map and answers the two record readers from it. gloadd lays
// out the bytes of a record, and the __wrap_ functions copy them into the caller's buffer and
// return a pointer to the name inside it. A single stored record cuts off the real store, so
// another number then gives null.
const char *__real__Z10readsymhdrjPh(uint32_t n, unsigned char *buf);
const char *__real__Z8readsymbjPh(uint32_t n, unsigned char *buf);
const char *__wrap__Z10readsymhdrjPh(uint32_t n, unsigned char *buf);
const char *__wrap__Z8readsymbjPh(uint32_t n, unsigned char *buf);
}

static std::map<uint32_t, std::vector<unsigned char>> store;

void gloclear() { store.clear(); }

void gloadd(uint32_t n, const char *name, int sclass, typedesc type, int32_t size,
            const std::vector<uint32_t> &entries)
{
  // Zero-filled, so a field that is not set below reads as 0.
  std::vector<unsigned char> rec(GLOENTOFF + 4 * entries.size() + 4, 0);
  rec[12] = (unsigned char)sclass;
  memcpy(&rec[GLOTYPEOFF], &type, sizeof type);
  memcpy(&rec[GLOSIZEOFF], &size, sizeof size);
  uint32_t count = (uint32_t)entries.size();
  memcpy(&rec[GLONENTOFF], &count, sizeof count);
  strncpy((char *)&rec[GLONAMEOFF], name, 63);
  for (size_t i = 0; i < entries.size(); i++) memcpy(&rec[GLOENTOFF + 4 * i], &entries[i], 4);
  store[n] = rec;
}

static const char *serve(uint32_t n, unsigned char *buf, size_t limit)
{
  auto it = store.find(n);
  if (it == store.end()) return nullptr;
  // Takes the shorter of record and limit, so a long component list is cut at SYMTREC or BIGSYM.
  size_t len = it->second.size() < limit ? it->second.size() : limit;
  memcpy(buf, it->second.data(), len);
  return (const char *)buf + GLONAMEOFF;
}

const char *__wrap__Z10readsymhdrjPh(uint32_t n, unsigned char *buf)
{
  if (store.empty()) return __real__Z10readsymhdrjPh(n, buf);
  return serve(n, buf, SYMTREC);
}

const char *__wrap__Z8readsymbjPh(uint32_t n, unsigned char *buf)
{
  if (store.empty()) return __real__Z8readsymbjPh(n, buf);
  return serve(n, buf, BIGSYM);
}
