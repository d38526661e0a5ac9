/* Nuvoton M031 flash through the FMC's ISP commands. One source for four
 * images, selected by the build:
 *   M031_APROM    application ROM (07)
 *   M031_LDROM    loader ROM, M031_SIZE bytes (08 with M031_BLANKCHECK, 32)
 *   M031_CONFIG   the three CONFIG words (31)
 *
 * Decisions taken for these images:
 * - Every ISP operation runs with the system registers unlocked, the ISP clock
 *   on and the update-enable bit of the image's area set (APUEN, LDUEN or
 *   CFGUEN); the fail flag is checked after each one (write 1 to clear) and
 *   gives 1.
 * - Pages are the record's 0x200 bytes. There is no chip-erase entry: none of
 *   these records lists one, and the loop of page erases it would be is what
 *   the loader does with EraseSector anyway (no undocumented chip-erase
 *   command is used).
 * - The watchdog is fed on every busy-wait turn: a CONFIG0 setting can force
 *   it on, and software cannot stop it then.
 * - CONFIG: one page erase at 0x300000 clears all three words (EraseSector);
 *   programming goes a word at a time; Verify reads through the ISP read
 *   command (the words need not be visible as memory); BlankCheck returns 1
 *   at once and leaves the check to the caller.
 * - Verify and BlankCheck of every image read through the ISP read command,
 *   so no stale cache line can answer for the flash.
 * - UnInit clears ISPEN and the enable bits and locks the system registers.
 */
#include "FlashOS.h"

#define SYS_REGLCTL 0x40000100u
#define CLK_AHBCLK 0x40000204u
#define CLK_ISPCKEN 0x04u
#define WDT_RSTCNT 0x40040008u
#define WDT_FEED 0x00005AA5u

#define FMC 0x4000C000u
#define ISPCTL (FMC + 0x00u)
#define ISPADDR (FMC + 0x04u)
#define ISPDAT (FMC + 0x08u)
#define ISPCMD (FMC + 0x0Cu)
#define ISPTRG (FMC + 0x10u)

#define ISPCTL_ISPEN 0x01u
#define ISPCTL_APUEN 0x08u
#define ISPCTL_CFGUEN 0x10u
#define ISPCTL_LDUEN 0x20u
#define ISPCTL_ISPFF 0x40u

#define CMD_READ 0x00u
#define CMD_PROGRAM 0x21u
#define CMD_PAGE_ERASE 0x22u

#define PAGE 0x200u

#if defined(M031_APROM)
#define UPDATE_EN ISPCTL_APUEN
#elif defined(M031_LDROM)
#define UPDATE_EN ISPCTL_LDUEN
#elif defined(M031_CONFIG)
#define UPDATE_EN ISPCTL_CFGUEN
#define CONFIG_BASE 0x00300000u
#else
#error "no M031 area selected"
#endif

/* One ISP operation; 1 when the controller raised its fail flag. */
static __attribute__((noinline)) int isp(uint32_t cmd, uint32_t adr, uint32_t data)
{
  M32(ISPCMD) = cmd;
  M32(ISPADDR) = adr;
  M32(ISPDAT) = data;
  M32(ISPTRG) = 1;
  while (M32(ISPTRG) & 1)
    M32(WDT_RSTCNT) = WDT_FEED;
  if (M32(ISPCTL) & ISPCTL_ISPFF) {
    M32(ISPCTL) |= ISPCTL_ISPFF;
    return 1;
  }
  return 0;
}

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  /* The unlock sequence only takes when nothing interrupts it; repeat it. */
  do {
    M32(SYS_REGLCTL) = 0x59;
    M32(SYS_REGLCTL) = 0x16;
    M32(SYS_REGLCTL) = 0x88;
  } while (M32(SYS_REGLCTL) == 0);
  M32(CLK_AHBCLK) |= CLK_ISPCKEN;
  M32(ISPCTL) |= ISPCTL_ISPEN | UPDATE_EN;
  return 0;
}

int UnInit(uint32_t fnc)
{
  M32(ISPCTL) &= ~(ISPCTL_ISPEN | ISPCTL_APUEN | ISPCTL_CFGUEN | ISPCTL_LDUEN);
  M32(SYS_REGLCTL) = 0;
  return 0;
}

int EraseSector(uint32_t adr)
{
#if defined(M031_CONFIG)
  adr = CONFIG_BASE;
#endif
  return isp(CMD_PAGE_ERASE, adr & ~(PAGE - 1), 0);
}

/* One word per ISP command; a tail shorter than a word is padded with 0xFF. */
int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  for (uint32_t i = 0; i < sz; i += 4) {
    if (isp(CMD_PROGRAM, adr + i, get32_padded(buf + i, sz - i)))
      return 1;
  }
  return 0;
}

/* Compares the range, as the ISP read command returns it, with `buf` (or
 * with `pat` when there is no buffer): the offset of the first byte that
 * differs, or sz. */
static uint32_t scan(uint32_t adr, uint32_t sz, const uint8_t *buf, uint8_t pat)
{
  uint32_t w = 0;
  for (uint32_t i = 0; i < sz; i++) {
    uint32_t a = adr + i;
    if (i == 0 || (a & 3) == 0) {
      if (isp(CMD_READ, a & ~3u, 0))
        return i;
      w = M32(ISPDAT);
    }
    uint8_t b = (uint8_t)(w >> (8 * (a & 3)));
    if (b != (buf ? buf[i] : pat))
      return i;
  }
  return sz;
}

uint32_t Verify(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  return adr + scan(adr, sz, buf, 0);
}

#if defined(M031_CONFIG)
int BlankCheck(uint32_t adr, uint32_t sz, uint8_t pat)
{
  return 1;
}
#elif defined(M031_BLANKCHECK)
int BlankCheck(uint32_t adr, uint32_t sz, uint8_t pat)
{
  return scan(adr, sz, 0, pat) != sz;
}
#endif
