/* Device record of the APM32F00x option-byte image: 0x10-byte sectors in an
 * 0x18-byte area, so the last sector is 8 bytes long. */
#include "FlashOS.h"

FLASH_DEVICE_RECORD("APM32F00x Options,KORVATO", ONCHIP, 0x00020400, 0x18, 0x18, 3000, 3000, 0x10);
