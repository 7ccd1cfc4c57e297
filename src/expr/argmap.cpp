// HPF mapping of an array argument against its dummy: each dimension's distribution, as the
// callee's global record keeps it, against the actual array's, dimension by dimension.
#include "expr.h"

#include "../driver/driver.h"
#include "../global/global.h"

constexpr uint8_t MAP_CODE = 0x3;     // the mapping code of a dimension byte
constexpr uint8_t MAP_ANY = 0x10;     // the dummy accepts any mapping of this dimension
constexpr uint8_t MAP_INHERITS = 0x20;// the dummy inherits the actual's mapping
constexpr uint8_t MAP_STOP = 0x40;    // nothing more to compare from this dimension on

int chkargmap(locsym *sym, const gloarg *dummy, int explicitintf)
{
  if (!hpflevel || !sym || !dummy) return -2;
  const dimnode *ad = sym->dims;
  for (int i = 0; i < dummy->ndims && i < MAXARGDIMS && ad; i++, ad = ad->next) {
    uint8_t db = dummy->hpfdims[i];
    if (db & MAP_STOP) return 0;
    if ((db & MAP_ANY) || (db & MAP_CODE) == (ad->flags2 & MAP_CODE)) continue;
    if ((db & MAP_INHERITS) && !explicitintf) {
      errmsg(596, "");
      return -2;
    }
    errmsg(597, "");
    return -1;
  }
  return 0;
}
