/* STM32G4 option bytes, seen as a packed list of option-register values:
 *   OPTR, PCROP1SR, PCROP1ER, WRP1AR, WRP1BR, SEC1R,
 *   PCROP2SR, PCROP2ER, WRP2AR, WRP2BR, SEC2R
 * G4OPT_WORDS = 11 (category 3, dual bank) or 6 (category 4), so the
 * 6-word image is the first part of the 11-word one.
 *
 * Decisions taken for these images:
 * - ProgramPage unlocks the flash and the options, merges the bytes it is
 *   given into the current register values (a partial page keeps the
 *   others), writes the registers, starts the option programming, waits and
 *   checks the error bits including the option-validity error.
 * - It does not set the option-launch bit: that resets the target under the
 *   programmer's feet. The options load at the target's next reset, which the
 *   job's reset step gives.
 * - Verify compares the registers with the buffer; EraseChip and EraseSector
 *   return 0 untouched (programming rewrites the whole area) and BlankCheck
 *   returns 1 at once.
 */
#include "FlashOS.h"
#include "keyctl.h"

#if G4OPT_WORDS != 11 && G4OPT_WORDS != 6
#error "G4OPT_WORDS must be 11 or 6"
#endif

#define FLASH 0x40022000u
#define KEYR (FLASH + 0x08u)
#define OPTKEYR (FLASH + 0x0Cu)
#define SR (FLASH + 0x10u)
#define CR (FLASH + 0x14u)

#define SR_BSY (1u << 16)
/* OPERR, PROGERR, WRPERR, PGAERR, SIZERR, PGSERR, MISERR, FASTERR, RDERR, OPTVERR */
#define SR_ERRORS 0xC3FAu
#define CR_OPTSTRT (1u << 17)
#define CR_OPTLOCK (1u << 30)
#define CR_LOCK (1u << 31)

#define OPT_KEY1 0x08192A3Bu
#define OPT_KEY2 0x4C5D6E7Fu

#define AREA 0x1FFF7800u
#define AREA_SIZE (4u * G4OPT_WORDS)

/* Register offset of each word of the image, in image order. */
static const uint8_t reg_of[11] = {0x20, 0x24, 0x28, 0x2C, 0x30, 0x70, 0x44, 0x48, 0x4C, 0x50, 0x74};

/* Byte `off` of the image, read from its register (word access only). */
static uint8_t image_byte(uint32_t off)
{
  return (uint8_t)(M32(FLASH + reg_of[off >> 2]) >> (8 * (off & 3)));
}

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  return 0;
}

int UnInit(uint32_t fnc)
{
  M32(CR) |= CR_LOCK; /* locks the options as well */
  return 0;
}

OPTION_AREA_ERASE_AND_BLANKCHECK

int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  if (outside(adr, sz, AREA, AREA_SIZE))
    return 1;
  while (M32(SR) & SR_BSY)
    ;
  /* A key written to an unlocked register would lock it until reset. */
  if (M32(CR) & CR_LOCK)
    write_keys(KEYR);
  if (M32(CR) & CR_OPTLOCK) {
    M32(OPTKEYR) = OPT_KEY1;
    M32(OPTKEYR) = OPT_KEY2;
  }
  uint32_t off = adr - AREA;
  for (uint32_t w = off & ~3u; w < off + sz; w += 4) {
    uint32_t v = M32(FLASH + reg_of[w >> 2]);
    for (uint32_t k = 0; k < 4; k++) {
      if (w + k >= off && w + k < off + sz)
        v = (v & ~(0xFFu << (8 * k))) | ((uint32_t)buf[w + k - off] << (8 * k));
    }
    M32(FLASH + reg_of[w >> 2]) = v;
  }
  M32(SR) = SR_ERRORS; /* nothing stale may fail this run */
  M32(CR) |= CR_OPTSTRT;
  while (M32(SR) & SR_BSY)
    ;
  uint32_t err = M32(SR) & SR_ERRORS;
  if (err) {
    M32(SR) = err;
    return 1;
  }
  return 0;
}

uint32_t Verify(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  if (outside(adr, sz, AREA, AREA_SIZE))
    return adr;
  for (uint32_t i = 0; i < sz; i++) {
    if (image_byte(adr - AREA + i) != buf[i])
      return adr + i;
  }
  return adr + sz;
}
