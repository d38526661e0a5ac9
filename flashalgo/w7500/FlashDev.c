/* Device record of the W7500 image. */
#include "FlashOS.h"

FLASH_DEVICE_RECORD("W7500 128KB FLASH", ONCHIP, 0x00000000, 0x20000, 0x100, 100, 3000, 0x20000);
