-- W7500: Cortex-M0, 片内Flash 128KB @0x00000000 (经ROM IAP), 扇区256B
-- 由KORVATO提供, 根据芯片公开的存储器映射编写。文件为GBK编码。
CHIP_TYPE = "SWD"
NOTE_PC = "W7500: Flash 128KB @0x00000000, 扇区256B"
FLASH_ADDRESS = 0x00000000  -- 数据文件和读回的默认地址

-- 编程算法 (仪器中的路径)
AlgoFile_FLASH = "0:/KORVATO/Programmer/Algo/flashalgo-39.FLM"  -- W7500 128KB FLASH

-- 芯片参数, 烧录时由作业脚本的 config_chip1() 调用
function config_cpu()
  CORE_TYPE = "Cortex-M0"
  RAM_ADDRESS = 0x20000000
  RAM_SIZE = 16 * 1024
  FLASH_SIZE = 128 * 1024
  OB_ADDRESS = ""
  OB_SECURE_OFF = ""
  OB_SECURE_ON = ""
end

-- PC软件界面的默认值
function pc_default()
  VERIFY_MODE = 1          -- 0:自动 1:读回 2:软件CRC32 3:STM32硬件CRC32
  ERASE_CHIP_MODE = 1      -- 第1行数据文件: 0按扇区擦除, 1整片擦除
  AUTO_REMOVE_PROTECT = 0
  RESET_MODE = 0           -- 0:自动 1:软件 2:硬件UnderReset
  SWD_CLOCK_DELAY_0 = 0    -- 单路烧录
  SWD_CLOCK_DELAY_1 = 0    -- 1拖4烧录
  SWD_RESET_DELAY = 20
  REMOVE_RDP_POWEROFF = 0
  POWEROFF_TIME1 = 0
  POWEROFF_TIME2 = 100
  POWEROFF_TIME3 = 20
end
