/* BlueNRG-1 internal flash (160 KB at 0x10040000, 2 KB pages) through its
 * command engine.
 *
 * Decisions taken for this image:
 * - The address register takes a word offset relative to the flash base.
 * - Programming uses the 16-byte burst write where the address is 16-byte
 *   aligned and a whole burst remains, single-word writes for the rest, and a
 *   tail shorter than a word padded with 0xFF.
 * - Flags are cleared and completion is polled on the raw interrupt register.
 * - Nothing is written into target RAM outside the image and its buffer (no
 *   poking of a RAM word to stop the radio: a loaded algorithm's own code
 *   lives there).
 * - The command-error and illegal-command flags (bits 2 and 3 by the
 *   library's flag order) give 1.
 */
#include "FlashOS.h"

#define FLASH_BASE 0x10040000u
#define FLASH_SIZE 0x28000u
#define PAGE 0x800u

#define CTRL 0x40100000u
#define COMMAND (CTRL + 0x00u)
#define IRQRAW (CTRL + 0x10u)
#define ADDRESS (CTRL + 0x18u)
#define DATA0 (CTRL + 0x40u)

#define CMD_ERASE 0x11u
#define CMD_MASS_ERASE 0x22u
#define CMD_WRITE 0x33u
#define CMD_BURST_WRITE 0xCCu

#define IRQ_CMDDONE 0x01u
#define IRQ_ERRORS 0x0Cu /* CMDERR | ILLCMD */
#define IRQ_ALL 0x3Fu

/* Runs one command at byte offset `off` (DATA registers already loaded). */
static __attribute__((noinline)) int command(uint32_t cmd, uint32_t off)
{
  M32(ADDRESS) = off >> 2;
  M32(COMMAND) = cmd;
  while (!(M32(IRQRAW) & IRQ_CMDDONE))
    ;
  uint32_t err = M32(IRQRAW) & IRQ_ERRORS;
  M32(IRQRAW) = IRQ_ALL;
  return err != 0;
}

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  M32(IRQRAW) = IRQ_ALL;
  return 0;
}

int UnInit(uint32_t fnc)
{
  return 0;
}

int EraseChip(void)
{
  return command(CMD_MASS_ERASE, 0);
}

int EraseSector(uint32_t adr)
{
  return command(CMD_ERASE, (adr - FLASH_BASE) & ~(PAGE - 1));
}

int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  uint32_t off = adr - FLASH_BASE;
  if ((off & 3) || outside(adr, sz, FLASH_BASE, FLASH_SIZE))
    return 1;
  uint32_t i = 0;
  while (i < sz) {
    int burst = ((off + i) & 15) == 0 && sz - i >= 16;
    uint32_t n = burst ? 16 : 4;
    for (uint32_t k = 0; k < n; k += 4)
      M32(DATA0 + k) = get32_padded(buf + i + k, sz - i - k);
    if (command(burst ? CMD_BURST_WRITE : CMD_WRITE, off + i))
      return 1;
    i += n;
  }
  return 0;
}
