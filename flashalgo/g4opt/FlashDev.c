/* Device records of the STM32G4 option-byte images. */
#include "FlashOS.h"

#if G4OPT_WORDS == 11
FLASH_DEVICE_RECORD("STM32G4xx Flash Options Category_3 (KORVATO)", ONCHIP, 0x1FFF7800, 0x2C, 0x2C, 3000, 3000, 0x2C);
#else
FLASH_DEVICE_RECORD("STM32G4xx Flash Options Category_4 (KORVATO)", ONCHIP, 0x1FFF7800, 0x18, 0x18, 3000, 3000, 0x18);
#endif
