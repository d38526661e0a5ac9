/* Device record of the SPIM bank-3 images; SPIM_CHIP names the microcontroller
 * (the code does not depend on it). */
#include "FlashOS.h"

#define STR_(x) #x
#define STR(x) STR_(x)

FLASH_DEVICE_RECORD(STR(SPIM_CHIP) " Ext.Flash(Bank3) Type " STR(SPIM_TYPE) " REMAP" STR(SPIM_REMAP) " " STR(SPIM_SIZE_MB) "MB",
                    EXTSPI, 0x08400000, (uint32_t)SPIM_SIZE_MB << 20, 0x400, 1000, 100000, 0x1000);
