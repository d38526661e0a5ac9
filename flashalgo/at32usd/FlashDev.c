/* Device record of the AT32F421 user-option-byte image. */
#include "FlashOS.h"

FLASH_DEVICE_RECORD("AT32F421 Flash User option byte", ONCHIP, 0x1FFFF800, 0x200, 0x400, 40000, 1000, 0x200);
