-- M031 系列 (LDROM 2KB): Cortex-M0, APROM @0x00000000, LDROM @0x00100000, CONFIG @0x00300000, 页512B
-- 由KORVATO提供, 根据芯片公开的存储器映射编写。文件为GBK编码。
CHIP_TYPE = "SWD"
NOTE_PC = "M031: APROM @0x00000000; LDROM 2KB @0x00100000; CONFIG @0x00300000 (请对照数据手册核对LDROM容量)"
FLASH_ADDRESS = 0x00000000  -- 数据文件和读回的默认地址

-- 编程算法 (仪器中的路径)
AlgoFile_AP  = "0:/KORVATO/Programmer/Algo/flashalgo-07.FLM"  -- APROM, 最大512KB
AlgoFile_LD  = "0:/KORVATO/Programmer/Algo/flashalgo-32.FLM"  -- LDROM, 2KB
AlgoFile_CFG = "0:/KORVATO/Programmer/Algo/flashalgo-31.FLM"  -- User Config CONFIG0~2, 12B

-- 芯片参数, 烧录时由作业脚本的 config_chip1() 调用
function config_cpu()
  CORE_TYPE = "Cortex-M0"
  RAM_ADDRESS = 0x20000000
  RAM_SIZE = 2 * 1024
  FLASH_SIZE = 64 * 1024
  OB_ADDRESS = ""
  OB_SECURE_OFF = ""
  OB_SECURE_ON = ""
end

-- PC软件界面的默认值
function pc_default()
  VERIFY_MODE = 1          -- 0:自动 1:读回 2:软件CRC32 3:STM32硬件CRC32
  ERASE_CHIP_MODE = 0      -- 第1行数据文件: 0按扇区擦除, 1整片擦除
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
