-- APM32F030x6: Cortex-M0, 片内Flash 32KB (映射于0x00000000), 页1KB
-- 由KORVATO提供, 根据芯片公开的存储器映射编写。文件为GBK编码。
CHIP_TYPE = "SWD"
NOTE_PC = "APM32F030x6: Flash 32KB @0x00000000, 页1KB"
FLASH_ADDRESS = 0x00000000  -- 数据文件和读回的默认地址

-- 编程算法 (仪器中的路径)
AlgoFile_FLASH = "0:/KORVATO/Programmer/Algo/flashalgo-36.FLM"  -- APM32F0xx 32kB Flash

-- 芯片参数, 烧录时由作业脚本的 config_chip1() 调用
function config_cpu()
  CORE_TYPE = "Cortex-M0"
  RAM_ADDRESS = 0x20000000
  RAM_SIZE = 4 * 1024
  FLASH_SIZE = 32 * 1024
  OB_ADDRESS = "0x1FFFF800"
  OB_SECURE_OFF = "0xAA"  -- READPROT: 不加密
  OB_SECURE_ON = "0xBB"   -- READPROT: 读保护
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
