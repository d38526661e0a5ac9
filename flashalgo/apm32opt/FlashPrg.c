/* APM32F00x option bytes: 0x18 bytes at 0x20400, halfwords whose low byte is
 * the data and whose high byte is its complement, which the hardware writes.
 *
 * Decisions taken for this image:
 * - EraseChip and EraseSector return 0 untouched (the area only erases as a
 *   whole, and ProgramPage rewrites all of it); BlankCheck returns 1 at once.
 * - ProgramPage reads the current area into a RAM copy, merges the given
 *   bytes at their offset, erases the whole area and programs every halfword
 *   of the copy. What the buffer says of the read-protection byte is written
 *   as given. Halfwords of the copy that read erased (0xFFFF) are left erased:
 *   programming them would store their complement.
 */
#include "FlashOS.h"
#include "keyctl.h"

#define FMC 0x40011000u
#define OBKEY (FMC + 0x08u)
#define STS (FMC + 0x0Cu)
#define CTRL2 (FMC + 0x10u)

#define STS_BUSY 0x01u
#define STS_ERRORS 0x14u /* program error | write-protection error */
#define CTRL2_OBP 0x10u
#define CTRL2_OBE 0x20u
#define CTRL2_STA 0x40u
#define CTRL2_LOCK 0x80u
#define CTRL2_OBWEN 0x200u /* kept set in every write: clearing it drops the unlock */

#define AREA 0x00020400u
#define AREA_SIZE 0x18u

static int finish(void)
{
  while (M32(STS) & STS_BUSY)
    ;
  if (M32(STS) & STS_ERRORS) {
    M32(STS) = STS_ERRORS;
    return 1;
  }
  return 0;
}

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  /* A key written to an unlocked register would lock it until reset. */
  if (M32(CTRL2) & CTRL2_LOCK)
    fc_unlock(FMC);
  if (!(M32(CTRL2) & CTRL2_OBWEN))
    write_keys(OBKEY);
  return 0;
}

int UnInit(uint32_t fnc)
{
  M32(CTRL2) = CTRL2_LOCK;
  return 0;
}

OPTION_AREA_ERASE_AND_BLANKCHECK

int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  if (outside(adr, sz, AREA, AREA_SIZE))
    return 1;
  uint16_t copy[AREA_SIZE / 2];
  for (uint32_t i = 0; i < AREA_SIZE; i += 2)
    copy[i / 2] = M16(AREA + i);
  uint8_t *bytes = (uint8_t *)copy;
  for (uint32_t i = 0; i < sz; i++)
    bytes[adr - AREA + i] = buf[i];

  while (M32(STS) & STS_BUSY)
    ;
  M32(CTRL2) = CTRL2_OBE | CTRL2_OBWEN;
  M32(CTRL2) = CTRL2_OBE | CTRL2_STA | CTRL2_OBWEN;
  int err = finish();
  M32(CTRL2) = CTRL2_OBWEN;
  if (err)
    return 1;

  M32(CTRL2) = CTRL2_OBP | CTRL2_OBWEN;
  for (uint32_t i = 0; i < AREA_SIZE / 2 && !err; i++) {
    if (copy[i] != 0xFFFF) {
      M16(AREA + 2 * i) = copy[i] & 0xFFu;
      err = finish();
    }
  }
  M32(CTRL2) = CTRL2_OBWEN;
  return err;
}
