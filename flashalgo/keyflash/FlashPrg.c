/* Internal flash behind a key-unlocked controller. One source for three
 * images, selected by the build:
 *   KEYFLASH_GD32E230       64 KB main flash at 0x08000000
 *   KEYFLASH_AT32F421_SYSMEM the 4 KB system-memory area used as application flash
 *   KEYFLASH_APM32F0        32 KB main flash at 0
 */
#include "keyctl.h"

#if defined(KEYFLASH_GD32E230) || defined(KEYFLASH_AT32F421_SYSMEM)
#define FC 0x40022000u
#elif defined(KEYFLASH_APM32F0)
#define FC 0x40011000u
#else
#error "no keyflash image selected"
#endif

#if defined(KEYFLASH_GD32E230)

#define FC_WS 0x00u
#define BANK_SPAN 0x20000u /* pages past this window from the device base are not written */

/* Init's address rounded down to the window. */
static uint32_t dev_base;

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  dev_base = adr & ~(BANK_SPAN - 1);
  M32(FC + FC_WS) = 0x8000;
  fc_unlock(FC);
  wdg_guard();
  return 0;
}

int UnInit(uint32_t fnc)
{
  fc_lock(FC);
  return 0;
}

/* Erase errors (a write-protected page) are reported and cleared like
 * programming errors: left set, they would fail the next ProgramPage of an
 * unprotected page instead. */
int EraseChip(void)
{
  return fc_mass_erase(FC, FC_CR_MER, 1);
}

int EraseSector(uint32_t adr)
{
  return fc_page_erase(FC, adr, 1);
}

/* Programs 8 bytes at a time, so the buffer's tail is padded with 0xFF up to
 * the next multiple of 8 (the caller's buffer changes there). */
int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  uint32_t n = (sz + 7) & ~7u;
  for (uint32_t i = sz; i < n; i++)
    buf[i] = 0xFF;
  if (adr >= dev_base + BANK_SPAN)
    return 0;
  for (uint32_t i = 0; i < n; i += 8) {
    M32(FC + FC_CR) |= FC_CR_PG;
    M32(adr + i) = get32(buf + i);
    M32(adr + i + 4) = get32(buf + i + 4);
    fc_wait(FC, 0);
    M32(FC + FC_CR) &= ~FC_CR_PG;
    if (fc_take_error(FC))
      return 1;
  }
  return 0;
}

#elif defined(KEYFLASH_AT32F421_SYSMEM)

#define FC_SYSMEM_MODE 0x74u
#define SYSMEM_AP 0x01u        /* system memory serves as application flash */
#define SYSMEM_PROTECTED 0x0Cu /* both bits set: the area is protected */
#define SYSMEM_PAGE 0x1FFFE400u
#define RAM_START 0x20000000u

static int sysmem_protected(void)
{
  return (M32(FC + FC_SYSMEM_MODE) & SYSMEM_PROTECTED) == SYSMEM_PROTECTED;
}

static int sysmem_erase(void)
{
  return fc_page_erase(FC, SYSMEM_PAGE, 1);
}

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  rcc_ahb_undivided();
  M32(DBG_CTRL) |= 1u << 12;
  fc_unlock(FC);
  wdg_guard();
  return 0;
}

int UnInit(uint32_t fnc)
{
  M32(DBG_CTRL) &= ~(1u << 12);
  fc_lock(FC);
  return 0;
}

int EraseChip(void)
{
  if ((M32(FC + FC_SYSMEM_MODE) & SYSMEM_AP) == 0)
    return fc_mass_erase(FC, FC_CR_MER, 1);
  if (sysmem_protected())
    return 0;
  return sysmem_erase();
}

/* The area erases as one page, whichever sector the caller names. */
int EraseSector(uint32_t adr)
{
  if (adr >= RAM_START || sysmem_protected())
    return 0;
  return sysmem_erase();
}

int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  sz = (sz + 1) & ~1u;
  if (adr >= RAM_START) {
    for (uint32_t i = 0; i < sz; i += 2)
      M16(adr + i) = get16(buf + i);
    return 0;
  }
  for (uint32_t i = 0; i < sz; i += 2) {
    M32(FC + FC_CR) |= FC_CR_PG;
    M16(adr + i) = get16(buf + i);
    fc_wait(FC, 1);
    M32(FC + FC_CR) &= ~FC_CR_PG;
    wdg_feed();
    if (fc_take_error(FC))
      return 1;
  }
  return 0;
}

#elif defined(KEYFLASH_APM32F0)

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  fc_unlock(FC);
  return 0;
}

int UnInit(uint32_t fnc)
{
  fc_lock(FC);
  return 0;
}

/* The controller may still be busy from an earlier call, so every operation
 * waits before it starts. A write-protected page raises the error bits; they
 * are reported and cleared rather than left to look like success. */
int EraseChip(void)
{
  fc_wait(FC, 0);
  return fc_mass_erase(FC, FC_CR_MER, 0);
}

int EraseSector(uint32_t adr)
{
  fc_wait(FC, 0);
  return fc_page_erase(FC, adr, 0);
}

int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  sz = (sz + 1) & ~1u;
  for (uint32_t i = 0; i < sz; i += 2) {
    fc_wait(FC, 0);
    M32(FC + FC_CR) |= FC_CR_PG;
    M16(adr + i) = get16(buf + i);
    fc_wait(FC, 0);
    M32(FC + FC_CR) &= ~FC_CR_PG;
    if (fc_take_error(FC))
      return 1;
  }
  return 0;
}

/* The flash reads as halfwords, so the pattern is compared in both bytes. */
int BlankCheck(uint32_t adr, uint32_t sz, uint8_t pat)
{
  uint16_t want = (uint16_t)(pat | (pat << 8));
  for (uint32_t i = 0; i < sz; i += 2) {
    if (M16(adr + i) != want)
      return 1;
  }
  return 0;
}

#endif
