/* External SPI NOR flash on the SPIM interface, driven by the flash
 * controller as bank 3 at 0x08400000 and programmed like internal flash.
 * Built with three parameters:
 *   SPIM_TYPE     flash-chip type the controller is told (1 or 2)
 *   SPIM_REMAP    pin mapping (0 or 1)
 *   SPIM_SIZE_MB  memory size (1, 2, 4, 8 or 16)
 */
#include "keyctl.h"

#if !defined(SPIM_TYPE) || !defined(SPIM_REMAP) || !defined(SPIM_SIZE_MB)
#error "SPIM_TYPE, SPIM_REMAP and SPIM_SIZE_MB select the image"
#endif

#define BANK3_BASE 0x08400000u
#define BANK3_SIZE ((uint32_t)SPIM_SIZE_MB << 20)
#define BANK3_SECTOR 0x1000u

#define FC3 0x40022080u /* bank-3 register block, same layout as bank 1 */
#define FC3_SELECT 0x40022088u
#define FC3_ERASE_MODE 0x400220CCu
#define ERASE_BY_SECTOR 0x08u

#define RCC_APB2EN 0x40021018u
#define GPIOA_CRH 0x40010804u
#define GPIOB_CRL 0x40010C00u
#define GPIOB_CRH 0x40010C04u
#define AFIO_REMAP 0x40010030u

/* Alternate-function push-pull output, 2 MHz, in every 4-bit field of mask. */
static __attribute__((noinline)) void pins_af(uint32_t reg, uint32_t mask)
{
  M32(reg) = (M32(reg) & ~mask) | (0xAAAAAAAAu & mask);
}

int Init(uint32_t adr, uint32_t clk, uint32_t fnc)
{
  rcc_ahb_undivided();
  M32(DBG_CTRL) |= 1u << 8; /* watchdog stops while the core is halted */
  M32(RCC_APB2EN) = 0x0D;   /* AFIO, GPIOA, GPIOB */
#if SPIM_REMAP == 1
  pins_af(GPIOA_CRH, 0x0000000Fu);  /* PA8 */
  pins_af(GPIOB_CRH, 0xFF00FFF0u);  /* PB9, PB10, PB11, PB14, PB15 */
  M32(AFIO_REMAP) |= 9;
#else
  pins_af(GPIOA_CRH, 0x000FF00Fu);  /* PA8, PA11, PA12 */
  pins_af(GPIOB_CRL, 0xFF0000F0u);  /* PB1, PB6, PB7 */
  M32(AFIO_REMAP) |= 8;
#endif
  M32(FC3_SELECT) = SPIM_TYPE;
  fc_wait(FC3, 1);
  fc_unlock(FC3);
  wdg_guard();
  return 0;
}

int UnInit(uint32_t fnc)
{
  M32(DBG_CTRL) &= ~(1u << 8);
  fc_lock(FC3);
  return 0;
}

int EraseSector(uint32_t adr)
{
  wdg_feed();
  return fc_page_erase(FC3, adr, 1);
}

/* A bank-erase error (write protection) is reported and cleared as well:
 * left set, it would fail the next ProgramPage instead. */
int EraseChip(void)
{
  wdg_feed();
  if (M32(FC3_ERASE_MODE) & ERASE_BY_SECTOR) {
    for (uint32_t a = BANK3_BASE; a < BANK3_BASE + BANK3_SIZE; a += BANK3_SECTOR) {
      if (EraseSector(a))
        return 1;
    }
    return 0;
  }
  return fc_mass_erase(FC3, FC_CR_MER, 1);
}

/* Halfword programming: an odd size takes one more byte from the buffer. */
int ProgramPage(uint32_t adr, uint32_t sz, uint8_t *buf)
{
  sz = (sz + 1) & ~1u;
  for (uint32_t i = 0; i < sz; i += 2) {
    M32(FC3 + FC_CR) |= FC_CR_PG;
    M16(adr + i) = get16(buf + i);
    fc_wait(FC3, 1);
    M32(FC3 + FC_CR) &= ~FC_CR_PG;
    wdg_feed();
    if (fc_take_error(FC3))
      return 1;
  }
  return 0;
}
