/* Device record of the BlueNRG-1 image. */
#include "FlashOS.h"

FLASH_DEVICE_RECORD("ST BlueNRG-1", ONCHIP, 0x10040000, 0x28000, 0x800, 400, 6000, 0x800);
