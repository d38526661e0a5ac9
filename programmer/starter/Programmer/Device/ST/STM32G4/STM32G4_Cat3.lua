-- STM32G47x/G48x (Category 3): Cortex-M4F, 选项字节 44B @0x1FFF7800
-- 由KORVATO提供, 根据芯片公开的存储器映射编写。文件为GBK编码。
CHIP_TYPE = "SWD"
NOTE_PC = "STM32G4 Category 3: 选项字节 44B @0x1FFF7800 (整区写入); 主Flash无算法"
FLASH_ADDRESS = 0x1FFF7800  -- 数据文件和读回的默认地址

-- 编程算法 (仪器中的路径)
AlgoFile_OPT = "0:/KORVATO/Programmer/Algo/flashalgo-30.FLM"  -- STM32G4xx Flash Options Category_3, 44B

-- 芯片参数, 烧录时由作业脚本的 config_chip1() 调用
function config_cpu()
  CORE_TYPE = "Cortex-M4F"
  RAM_ADDRESS = 0x20000000
  RAM_SIZE = 32 * 1024
  FLASH_SIZE = 512 * 1024
  OB_ADDRESS = "0x1FFF7800"
  OB_SECURE_OFF = "0xAA"  -- RDP: 不加密
  OB_SECURE_ON = "0xBB"   -- RDP: 读保护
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
