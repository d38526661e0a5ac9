/* Entry interface and device-description record shared by every flash
 * algorithm image. The images are loaded into target RAM by a debug probe or
 * by the instrument and called through the entry functions below; the loader
 * finds the functions and the record by their symbol names. */
#ifndef KORVATO_FLASHOS_H
#define KORVATO_FLASHOS_H

#include <stdint.h>

#define VERS 0x0101u /* record layout version */

#define UNKNOWN 0
#define ONCHIP 1
#define EXT8BIT 2
#define EXT16BIT 3
#define EXT32BIT 4
#define EXTSPI 5

/* Room for 511 sector runs plus the end marker fills the 0x10A0-byte section. */
#define SECTOR_NUM 512
#define SECTOR_END {0xFFFFFFFFu, 0xFFFFFFFFu}

struct FlashSectors {
  uint32_t szSector;   /* size of each sector of this run */
  uint32_t AddrSector; /* start of the run, offset from DevAdr */
};

struct FlashDevice {
  uint16_t Vers;
  char DevName[128];
  uint16_t DevType;
  uint32_t DevAdr;
  uint32_t szDev;
  uint32_t szPage;   /* largest block one ProgramPage call takes */
  uint32_t Res;
  uint8_t valEmpty;  /* followed by 3 bytes of padding */
  uint32_t toProg;   /* ms */
  uint32_t toErase;  /* ms */
  struct FlashSectors sectors[SECTOR_NUM];
};

_Static_assert(__builtin_offsetof(struct FlashDevice, DevName) == 2, "DevName");
_Static_assert(__builtin_offsetof(struct FlashDevice, DevType) == 130, "DevType");
_Static_assert(__builtin_offsetof(struct FlashDevice, DevAdr) == 132, "DevAdr");
_Static_assert(__builtin_offsetof(struct FlashDevice, szDev) == 136, "szDev");
_Static_assert(__builtin_offsetof(struct FlashDevice, szPage) == 140, "szPage");
_Static_assert(__builtin_offsetof(struct FlashDevice, Res) == 144, "Res");
_Static_assert(__builtin_offsetof(struct FlashDevice, valEmpty) == 148, "valEmpty");
_Static_assert(__builtin_offsetof(struct FlashDevice, toProg) == 152, "toProg");
_Static_assert(__builtin_offsetof(struct FlashDevice, toErase) == 156, "toErase");
_Static_assert(__builtin_offsetof(struct FlashDevice, sectors) == 160, "sectors");
_Static_assert(sizeof(struct FlashDevice) == 0x10A0, "DevDscr section size");

/* Everything but the entry functions and the record is hidden (-fvisibility=
 * hidden), so data is reached PC-relative and no GOT is built. */
#define FLASH_API __attribute__((visibility("default"), used))
#define FLASH_RECORD __attribute__((section("DevDscr"), visibility("default"), used, aligned(4)))

/* Entry functions; 0 = success, 1 = failure. */
FLASH_API int Init(uint32_t adr, uint32_t clk, uint32_t fnc);
FLASH_API int UnInit(uint32_t fnc);
FLASH_API int EraseChip(void);
FLASH_API int EraseSector(uint32_t adr);
FLASH_API int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf);
FLASH_API uint32_t Verify(uint32_t adr, uint32_t sz, uint8_t *buf); /* adr + sz when equal */
FLASH_API int BlankCheck(uint32_t adr, uint32_t sz, uint8_t pat);

/* The record of one image: a single run of equal sectors from offset 0, then
 * the end marker; the rest of the section stays zero. */
#define FLASH_DEVICE_RECORD(name, type, adr, size, page, to_prog, to_erase, sector) \
  const struct FlashDevice FlashDevice FLASH_RECORD = {                        \
      VERS, name, type, adr, size, page, 0, 0xFF, to_prog, to_erase,           \
      {{sector, 0}, SECTOR_END}}

/* Memory-mapped registers and flash cells. */
#define M8(a) (*(volatile uint8_t *)(a))
#define M16(a) (*(volatile uint16_t *)(a))
#define M32(a) (*(volatile uint32_t *)(a))

/* 1 when [adr, adr + sz) is not inside [start, start + size). */
static inline int outside(uint32_t adr, uint32_t sz, uint32_t start, uint32_t size)
{
  return adr < start || sz > size || adr - start > size - sz;
}

/* Option areas whose ProgramPage rewrites the whole area: there is nothing to
 * erase beforehand, and the blank check is left to the caller. */
#define OPTION_AREA_ERASE_AND_BLANKCHECK                                     \
  int EraseChip(void) { return 0; }                                        \
  int EraseSector(uint32_t adr) { return 0; }                              \
  int BlankCheck(uint32_t adr, uint32_t sz, uint8_t pat) { return 1; }

/* The caller's buffer need not be aligned. */
static inline uint16_t get16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static inline uint32_t get32(const uint8_t *p) { return get16(p) | ((uint32_t)get16(p + 2) << 16); }

/* A word of which only `avail` bytes are in the buffer; the rest read 0xFF. */
static inline uint32_t get32_padded(const uint8_t *p, uint32_t avail)
{
  uint32_t w = 0xFFFFFFFFu;
  for (uint32_t k = 0; k < 4 && k < avail; k++)
    w = (w & ~(0xFFu << (8 * k))) | ((uint32_t)p[k] << (8 * k));
  return w;
}

#endif
