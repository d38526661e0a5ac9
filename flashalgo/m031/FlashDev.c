/* Device records of the M031 images. */
#include "FlashOS.h"

#if defined(M031_APROM)
FLASH_DEVICE_RECORD("M031 512kB Flash AP BANK1", ONCHIP, 0x00000000, 0x80000, 0x200, 1000, 3000, 0x200);
#elif defined(M031_LDROM) && M031_SIZE == 0x1000
FLASH_DEVICE_RECORD("M031 4kB Flash LD", ONCHIP, 0x00100000, 0x1000, 0x200, 100, 3000, 0x200);
#elif defined(M031_LDROM) && M031_SIZE == 0x800
FLASH_DEVICE_RECORD("M031 2kB Flash LD", ONCHIP, 0x00100000, 0x800, 0x200, 100, 3000, 0x200);
#elif defined(M031_CONFIG)
FLASH_DEVICE_RECORD("M031 Flash User Config", ONCHIP, 0x00300000, 0xC, 0x8, 100, 3000, 0xC);
#else
#error "no M031 image selected"
#endif
