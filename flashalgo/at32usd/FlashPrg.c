/* AT32F421 user system data (the user option bytes) at 0x1FFFF800. The
 * buffer is the area as memory shows it: halfwords whose low byte is the data
 * and whose high byte is its complement, which the hardware writes.
 *
 * Decisions taken for this image:
 * - Erase (EraseChip and EraseSector alike) erases the whole area and then
 *   writes the access-protection byte back to its unprotected value when the
 *   target was unprotected before: an erased protection byte means
 *   "protected" at the next reset, and leaving it so would lock the chip and
 *   cost it its flash on the way back.
 * - ProgramPage programs each halfword once: one that already holds the
 *   wanted value is skipped, an erased one (0xFFFF) is programmed, any other
 *   difference returns 1.
 * - Error bits return 1 and are cleared.
 */
#include "FlashOS.h"
#include "keyctl.h"

#define FLASH 0x40022000u
#define USD_KEY (FLASH + 0x08u)
#define STS (FLASH + 0x0Cu)
#define CTRL (FLASH + 0x10u)
#define USD_STATUS (FLASH + 0x1Cu)

#define STS_OBF 0x01u
#define STS_ERRORS 0x14u /* programming error | erase/program protection error */
#define CTRL_USDPRGM 0x10u
#define CTRL_USDERS 0x20u
#define CTRL_ERSTR 0x40u
#define CTRL_OPLK 0x80u
#define CTRL_USDULKS 0x200u
#define USD_STATUS_FAP 0x02u /* access protection active since reset */

#define AREA 0x1FFFF800u
#define AREA_SIZE 0x200u
#define FAP_UNPROTECTED 0x00A5u

static void wait_idle(void)
{
  while (M32(STS) & STS_OBF)
    ;
}

/* Errors of the last operation: cleared, and 1 when there were any. */
static int take_error(void)
{
  if (M32(STS) & STS_ERRORS) {
    M32(STS) = STS_ERRORS;
    return 1;
  }
  return 0;
}

/* Read-modify-write keeps USDULKS set: writing it as 0 would drop the unlock. */
static int program_halfword(uint32_t adr, uint16_t v)
{
  M32(CTRL) |= CTRL_USDPRGM;
  M16(adr) = v & 0xFFu; /* data byte; the complement comes from the hardware */
  wait_idle();
  M32(CTRL) &= ~CTRL_USDPRGM;
  return take_error();
}

static int erase_area(void)
{
  int unprotected = (M32(USD_STATUS) & USD_STATUS_FAP) == 0;
  wait_idle();
  M32(CTRL) |= CTRL_USDERS;
  M32(CTRL) |= CTRL_ERSTR;
  wait_idle();
  M32(CTRL) &= ~CTRL_USDERS;
  if (take_error())
    return 1;
  return unprotected ? program_halfword(AREA, FAP_UNPROTECTED) : 0;
}

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  /* A key written to an unlocked register would lock it until reset. */
  if (M32(CTRL) & CTRL_OPLK)
    fc_unlock(FLASH);
  if (!(M32(CTRL) & CTRL_USDULKS)) {
    write_keys(USD_KEY);
    while (!(M32(CTRL) & CTRL_USDULKS))
      ;
  }
  return 0;
}

int UnInit(uint32_t fnc)
{
  M32(CTRL) |= CTRL_OPLK;
  return 0;
}

int EraseChip(void)
{
  return erase_area();
}

int EraseSector(uint32_t adr)
{
  return erase_area();
}

int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  sz = (sz + 1) & ~1u;
  if ((adr & 1) || outside(adr, sz, AREA, AREA_SIZE))
    return 1;
  wait_idle();
  for (uint32_t i = 0; i < sz; i += 2) {
    uint16_t want = get16(buf + i), have = M16(adr + i);
    if (have == want)
      continue;
    if (have != 0xFFFF || program_halfword(adr + i, want) || M16(adr + i) != want)
      return 1;
  }
  return 0;
}

int BlankCheck(uint32_t adr, uint32_t sz, uint8_t pat)
{
  for (uint32_t i = 0; i < sz; i++) {
    if (M8(adr + i) != pat)
      return 1;
  }
  return 0;
}
