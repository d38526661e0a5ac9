/* The key-unlocked flash controller shared by several families: a register
 * block of key, status, control and address registers (the same layout for the
 * internal banks and for the SPIM bank 3), plus the independent watchdog that
 * a long erase must keep fed. */
#ifndef KORVATO_KEYCTL_H
#define KORVATO_KEYCTL_H

#include "FlashOS.h"

#define FC_KEY 0x04u
#define FC_SR 0x0Cu
#define FC_CR 0x10u
#define FC_AR 0x14u

#define FC_SR_BSY 0x01u
#define FC_SR_ERR 0x14u /* programming error | write-protection error */

#define FC_CR_PG 0x01u
#define FC_CR_PER 0x02u
#define FC_CR_MER 0x04u
#define FC_CR_STRT 0x40u
#define FC_CR_LOCK 0x80u

#define FC_KEY1 0x45670123u
#define FC_KEY2 0xCDEF89ABu

/* Option status of the main controller: bit 2 clear = the watchdog was started
 * by hardware at reset and cannot be stopped, only slowed and fed. */
#define FC_OPT_STATUS 0x4002201Cu
#define FC_OPT_SWWDG 0x04u

#define WDG_KEY 0x40003000u
#define WDG_PR 0x40003004u
#define WDG_RLR 0x40003008u
#define WDG_FEED 0xAAAAu
#define WDG_ACCESS 0x5555u

#define DBG_CTRL 0xE0042004u

/* Shared steps stay out of line: the images must stay small. */
#define FC_HELPER static __attribute__((noinline, unused))

/* AT32 clock configuration: AHB prescaler field through /2 back to undivided. */
#define RCC_CFG 0x40021004u
static inline void rcc_ahb_undivided(void)
{
  uint32_t cfg = M32(RCC_CFG) & ~0xF0u;
  M32(RCC_CFG) = cfg;
  M32(RCC_CFG) = cfg | 0x80u;
  M32(RCC_CFG) = cfg;
}

static inline void wdg_feed(void) { M32(WDG_KEY) = WDG_FEED; }

/* A hardware-started watchdog gets its longest period, so that an erase that
 * runs for the record's whole erase time-out does not reset the target. */
static inline void wdg_guard(void)
{
  if ((M32(FC_OPT_STATUS) & FC_OPT_SWWDG) == 0) {
    M32(WDG_KEY) = WDG_ACCESS;
    M32(WDG_PR) = 6;
    M32(WDG_RLR) = 0xFFF;
  }
}

/* The same two words open every key register of these controllers (flash,
 * option bytes, user system data). */
static inline void write_keys(uint32_t key_reg)
{
  M32(key_reg) = FC_KEY1;
  M32(key_reg) = FC_KEY2;
}

static inline void fc_unlock(uint32_t fc) { write_keys(fc + FC_KEY); }

static inline void fc_lock(uint32_t fc) { M32(fc + FC_CR) |= FC_CR_LOCK; }

/* No time-out of our own: the caller's time-out bounds a controller that
 * never finishes. */
FC_HELPER void fc_wait(uint32_t fc, int feed)
{
  while (M32(fc + FC_SR) & FC_SR_BSY) {
    if (feed)
      wdg_feed();
  }
}

/* Error bits are write-one-to-clear; returns 1 when there were any. */
FC_HELPER int fc_take_error(uint32_t fc)
{
  uint32_t err = M32(fc + FC_SR) & FC_SR_ERR;
  if (err) {
    M32(fc + FC_SR) = FC_SR_ERR;
    return 1;
  }
  return 0;
}

/* Page erase (`bit` = FC_CR_PER, at `adr`) or whole-array erase (`bit` = the
 * mass-erase bit, `adr` unused). */
FC_HELPER int fc_erase(uint32_t fc, uint32_t bit, uint32_t adr, int feed)
{
  M32(fc + FC_CR) |= bit;
  if (bit == FC_CR_PER)
    M32(fc + FC_AR) = adr;
  M32(fc + FC_CR) |= FC_CR_STRT;
  fc_wait(fc, feed);
  M32(fc + FC_CR) &= ~bit;
  return fc_take_error(fc);
}

#define fc_page_erase(fc, adr, feed) fc_erase(fc, FC_CR_PER, adr, feed)
#define fc_mass_erase(fc, bit, feed) fc_erase(fc, bit, 0, feed)


#endif
