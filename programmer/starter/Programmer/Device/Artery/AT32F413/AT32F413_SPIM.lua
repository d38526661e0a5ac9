-- AT32F413 系列 + SPIM外部Flash (Bank3 @0x08400000, 扇区4KB)
-- 由KORVATO提供, 根据芯片公开的存储器映射编写。文件为GBK编码。
CHIP_TYPE = "SWD"
NOTE_PC = "AT32F413: SPIM外部Flash @0x08400000 (Bank3), 按Flash类型、引脚映射和容量选择算法; 片内Flash无算法"
FLASH_ADDRESS = 0x08400000  -- 数据文件和读回的默认地址

-- 编程算法 (仪器中的路径)
AlgoFile_SPIM_T1_R0_2MB  = "0:/KORVATO/Programmer/Algo/flashalgo-19.FLM"  -- SPIM Flash Type 1, REMAP0, 2MB
AlgoFile_SPIM_T1_R1_1MB  = "0:/KORVATO/Programmer/Algo/flashalgo-18.FLM"  -- SPIM Flash Type 1, REMAP1, 1MB
AlgoFile_SPIM_T1_R1_4MB  = "0:/KORVATO/Programmer/Algo/flashalgo-12.FLM"  -- SPIM Flash Type 1, REMAP1, 4MB
AlgoFile_SPIM_T1_R1_8MB  = "0:/KORVATO/Programmer/Algo/flashalgo-15.FLM"  -- SPIM Flash Type 1, REMAP1, 8MB
AlgoFile_SPIM_T2_R0_1MB  = "0:/KORVATO/Programmer/Algo/flashalgo-27.FLM"  -- SPIM Flash Type 2, REMAP0, 1MB
AlgoFile_SPIM_T2_R0_8MB  = "0:/KORVATO/Programmer/Algo/flashalgo-21.FLM"  -- SPIM Flash Type 2, REMAP0, 8MB
AlgoFile_SPIM_T2_R0_16MB = "0:/KORVATO/Programmer/Algo/flashalgo-23.FLM"  -- SPIM Flash Type 2, REMAP0, 16MB
AlgoFile_SPIM_T2_R1_1MB  = "0:/KORVATO/Programmer/Algo/flashalgo-17.FLM"  -- SPIM Flash Type 2, REMAP1, 1MB
AlgoFile_SPIM_T2_R1_2MB  = "0:/KORVATO/Programmer/Algo/flashalgo-10.FLM"  -- SPIM Flash Type 2, REMAP1, 2MB
AlgoFile_SPIM_T2_R1_16MB = "0:/KORVATO/Programmer/Algo/flashalgo-09.FLM"  -- SPIM Flash Type 2, REMAP1, 16MB
AlgoFile_List = {
  "AlgoFile_SPIM_T1_R0_2MB",
  "AlgoFile_SPIM_T1_R1_1MB",
  "AlgoFile_SPIM_T1_R1_4MB",
  "AlgoFile_SPIM_T1_R1_8MB",
  "AlgoFile_SPIM_T2_R0_1MB",
  "AlgoFile_SPIM_T2_R0_8MB",
  "AlgoFile_SPIM_T2_R0_16MB",
  "AlgoFile_SPIM_T2_R1_1MB",
  "AlgoFile_SPIM_T2_R1_2MB",
  "AlgoFile_SPIM_T2_R1_16MB",
}

-- 芯片参数, 烧录时由作业脚本的 config_chip1() 调用
function config_cpu()
  CORE_TYPE = "Cortex-M4"
  RAM_ADDRESS = 0x20000000
  RAM_SIZE = 32 * 1024
  FLASH_SIZE = 256 * 1024
  OB_ADDRESS = "0x1FFFF800"
  OB_SECURE_OFF = "0xA5"  -- FAP: 不加密
  OB_SECURE_ON = "0xBB"   -- FAP: 读保护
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
