/* WIZnet W7500 internal flash (128 KB at 0) through the ROM's IAP routine.
 *
 * Decisions taken for this image:
 * - Every operation goes through the IAP entry at 0x1FFF1001 with its command
 *   ids, interrupts masked around the call.
 * - EraseSector (the record's single 128 KB sector) and EraseChip erase the
 *   code area.
 * - ProgramPage programs 256-byte pages; a shorter last block is padded with
 *   0xFF in the caller's buffer. The routine reports nothing, so the page is
 *   read back and a difference gives 1.
 */
#include "FlashOS.h"

#define IAP_ENTRY 0x1FFF1001u
#define IAP_ERASE_CODE 0x14u
#define IAP_PROGRAM 0x22u

#define FLASH_SIZE 0x20000u
#define PAGE 0x100u

typedef void (*iap_fn)(uint32_t cmd, uint32_t adr, uint8_t *buf, uint32_t len);

static void iap(uint32_t cmd, uint32_t adr, uint8_t *buf, uint32_t len)
{
  uint32_t primask;
  __asm volatile("mrs %0, primask\n\tcpsid i" : "=r"(primask)::"memory");
  ((iap_fn)IAP_ENTRY)(cmd, adr, buf, len);
  __asm volatile("msr primask, %0" ::"r"(primask) : "memory");
}

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  return 0;
}

int UnInit(uint32_t fnc)
{
  return 0;
}

int EraseChip(void)
{
  iap(IAP_ERASE_CODE, 0, 0, 0);
  return 0;
}

int EraseSector(uint32_t adr)
{
  return EraseChip();
}

int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  if ((adr & (PAGE - 1)) || outside(adr, sz, 0, FLASH_SIZE))
    return 1;
  uint32_t n = (sz + PAGE - 1) & ~(PAGE - 1);
  for (uint32_t i = sz; i < n; i++)
    buf[i] = 0xFF;
  for (uint32_t i = 0; i < n; i += PAGE)
    iap(IAP_PROGRAM, adr + i, buf + i, PAGE);
  for (uint32_t i = 0; i < n; i++) {
    if (M8(adr + i) != buf[i])
      return 1;
  }
  return 0;
}
