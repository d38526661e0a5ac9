<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CoreTexts</name>
    <message>
        <source>请打开文件！</source>
        <translation>Please open a file!</translation>
    </message>
    <message>
        <source>1.传送文件信息</source>
        <translation>1.Sending the file information</translation>
    </message>
    <message>
        <source>设备无应答</source>
        <translation>No answer from the device</translation>
    </message>
    <message>
        <source> -- 文件信息传送OK</source>
        <translation> -- File information sent OK</translation>
    </message>
    <message>
        <source>2.开始擦除Flash</source>
        <translation>2.Erasing the flash</translation>
    </message>
    <message>
        <source>3.开始传输程序文件...</source>
        <translation>3.Sending the program file...</translation>
    </message>
    <message>
        <source> --程序写入异常</source>
        <translation> --Program write failed</translation>
    </message>
    <message>
        <source> --应答超时</source>
        <translation> --Answer timed out</translation>
    </message>
    <message>
        <source>程序写入异常</source>
        <translation>Program write failed</translation>
    </message>
    <message>
        <source>4.程序传输完成</source>
        <translation>4.Program sent</translation>
    </message>
    <message>
        <source>复位失败</source>
        <translation>Reset failed</translation>
    </message>
    <message>
        <source>5.升级成功，已复位</source>
        <translation>5.Upgrade done, device reset</translation>
    </message>
    <message>
        <source>6.等待USB线移除</source>
        <translation>6.Waiting for the USB cable to be removed</translation>
    </message>
    <message>
        <source>-USB线已经移除</source>
        <translation>-USB cable removed</translation>
    </message>
    <message>
        <source>7.等待USB线插上</source>
        <translation>7.Waiting for the USB cable to be plugged in</translation>
    </message>
    <message>
        <source>--继续重传</source>
        <translation>--Sending again</translation>
    </message>
    <message>
        <source>通信超时 </source>
        <translation>Communication timed out </translation>
    </message>
    <message>
        <source>--通信超时，终止</source>
        <translation>--Communication timed out, stopped</translation>
    </message>
    <message>
        <source>  传输成功</source>
        <translation>  Sent</translation>
    </message>
    <message>
        <source>  文件相同</source>
        <translation>  Same file</translation>
    </message>
    <message>
        <source>下载成功</source>
        <translation>Download done</translation>
    </message>
    <message>
        <source>通信超时，下载失败</source>
        <translation>Communication timed out, download failed</translation>
    </message>
    <message>
        <source>传输成功 (%1 s) 共%2个文件</source>
        <translation>Transfer done (%1 s) %2 files</translation>
    </message>
    <message>
        <source>传输部分失败 (%1 s) 共%2个文件，失败%3个</source>
        <translation>Transfer partly failed (%1 s) %2 files, %3 failed</translation>
    </message>
    <message>
        <source>传输成功 (%1 s) %2KB</source>
        <translation>Transfer done (%1 s) %2KB</translation>
    </message>
    <message>
        <source>进度：%1%</source>
        <translation>Progress: %1%</translation>
    </message>
    <message>
        <source>耗时：%1秒</source>
        <translation>Time: %1 s</translation>
    </message>
    <message>
        <source>执行UserCmd异常</source>
        <translation>UserCmd failed</translation>
    </message>
    <message>
        <source>读取数据异常</source>
        <translation>Reading data failed</translation>
    </message>
    <message>
        <source>分析数据异常</source>
        <translation>Parsing data failed</translation>
    </message>
    <message>
        <source>执行异常 0x%1</source>
        <translation>Exception 0x%1</translation>
    </message>
    <message>
        <source>读取大小须在1KB到16384KB之间</source>
        <translation>The read size must be between 1KB and 16384KB</translation>
    </message>
    <message>
        <source>传输已终止.</source>
        <translation>Transfer stopped.</translation>
    </message>
    <message>
        <source>升级已终止</source>
        <translation>Upgrade stopped</translation>
    </message>
    <message>
        <source>程序文件名:%1</source>
        <translation>Program file: %1</translation>
    </message>
    <message>
        <source> --擦除失败, %1</source>
        <translation> --Erase failed, %1</translation>
    </message>
    <message>
        <source> --擦除扇区成功, %1</source>
        <translation> --Sector erased, %1</translation>
    </message>
    <message>
        <source>路径不在程序目录内 %1</source>
        <translation>Path outside the program folder %1</translation>
    </message>
    <message>
        <source>路径过长 %1</source>
        <translation>Path too long %1</translation>
    </message>
    <message>
        <source>文件打开失败 %1</source>
        <translation>Cannot open the file %1</translation>
    </message>
    <message>
        <source>文件过大 %1</source>
        <translation>File too large %1</translation>
    </message>
    <message>
        <source>通信超时 %1</source>
        <translation>Communication timed out %1</translation>
    </message>
    <message>
        <source>  写入失败 %1</source>
        <translation>  Write failed %1</translation>
    </message>
    <message>
        <source>保存到文件: %1</source>
        <translation>Saved to the file: %1</translation>
    </message>
    <message>
        <source>保存文件失败: %1</source>
        <translation>Cannot save the file: %1</translation>
    </message>
    <message>
        <source>设备拒绝文件信息 (异常 %1)，是否处于Boot模式？</source>
        <translation>The device refused the file information (exception %1); is it in its boot loader?</translation>
    </message>
    <message>
        <source>路径含GBK无法表示的字符 %1</source>
        <translation>Path holds a character GBK cannot represent %1</translation>
    </message>
    <message>
        <source>路径与另一文件重复 %1</source>
        <translation>Path is the same as another file&apos;s %1</translation>
    </message>
    <message>
        <source>文件名含反斜杠 %1</source>
        <translation>File name holds a backslash %1</translation>
    </message>
    <message>
        <source>保存文件失败: %1 (%2)</source>
        <translation>Cannot save the file: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>LuaPageText</name>
    <message>
        <source>打开 UDP 监听端口%1</source>
        <translation>Listen on UDP port %1</translation>
    </message>
    <message>
        <source>UDP %1监听端口已打开</source>
        <translation>UDP listening port %1 open</translation>
    </message>
    <message>
        <source>UDP %1监听端口已关闭</source>
        <translation>UDP listening port %1 closed</translation>
    </message>
    <message>
        <source>… 丢失%1个数据报</source>
        <translation>… %1 datagrams lost</translation>
    </message>
    <message>
        <source>UDP %1监听端口打开失败：%2</source>
        <translation>Cannot open the UDP listening port %1: %2</translation>
    </message>
    <message>
        <source>只显示所选KORVATO发来的打印；已丢弃其他地址的数据报%1个，最后一个来自%2</source>
        <translation>Only prints from the chosen KORVATO are shown; %1 datagram(s) from other addresses dropped, the last from %2</translation>
    </message>
    <message>
        <source>Lua命令过长（%1字节，最多%2字节），未发送</source>
        <translation>Lua command too long (%1 bytes, at most %2), not sent</translation>
    </message>
    <message>
        <source>Lua命令无应答</source>
        <translation>No answer to the Lua command</translation>
    </message>
    <message>
        <source>Lua命令未发送</source>
        <translation>Lua command not sent</translation>
    </message>
    <message>
        <source>Lua程序未发送：已被后来的请求取代</source>
        <translation>Lua program not sent: a later request took its place</translation>
    </message>
    <message>
        <source>1024以下的端口需要权限，执行一次此命令后再打开：%1</source>
        <translation>Ports below 1024 need a privilege; run this command once, then open it again: %1</translation>
    </message>
    <message>
        <source>… 丢失%1字节（一次打印超过接收缓冲区的%2字节）</source>
        <translation>… %1 bytes lost (a print longer than the receive buffer of %2 bytes)</translation>
    </message>
    <message>
        <source>… 较早的%1行已删除（输出框最多保留%2行）</source>
        <translation>… %1 earlier lines removed (the output box keeps at most %2 lines)</translation>
    </message>
</context>
<context>
    <name>LuaTexts</name>
    <message>
        <source>%1  文件打开失败</source>
        <translation>%1  cannot open the file</translation>
    </message>
    <message>
        <source>%1  文件过大(&gt;2M)</source>
        <translation>%1  file too large (&gt;2M)</translation>
    </message>
    <message>
        <source>%1  不在 Programmer 目录内，拒绝读取</source>
        <translation>%1  is outside the Programmer folder; not read</translation>
    </message>
    <message>
        <source>%1  运行超时(&gt;%2ms)，已停止</source>
        <translation>%1  ran too long (&gt;%2ms); stopped</translation>
    </message>
    <message>
        <source>%1  内存超限(&gt;%2M)，已停止</source>
        <translation>%1  used too much memory (&gt;%2M); stopped</translation>
    </message>
    <message>
        <source>%1  内存不足，已停止</source>
        <translation>%1  out of memory; stopped</translation>
    </message>
    <message>
        <source>%1  消息框过多(&gt;%2)，已停止</source>
        <translation>%1  too many message boxes (&gt;%2); stopped</translation>
    </message>
    <message>
        <source>%1  输出过多，其余输出已省略</source>
        <translation>%1  printed too much; the rest of its output was left out</translation>
    </message>
    <message>
        <source>来自 %1：</source>
        <translation>From %1:</translation>
    </message>
</context>
<context>
    <name>ProgrammerTexts</name>
    <message>
        <source>器件 %1：%2</source>
        <translation>Device %1: %2</translation>
    </message>
    <message>
        <source>%1  上次加载未正常结束，本次启动未自动加载</source>
        <translation>%1  did not finish loading last time; not loaded automatically at this start</translation>
    </message>
    <message>
        <source>脚本错误 %1：%2 没有把它设为数值</source>
        <translation>Script error %1: %2 does not set it to a number</translation>
    </message>
    <message>
        <source>不支持的 CHIP_TYPE = %1</source>
        <translation>Unsupported CHIP_TYPE: %1</translation>
    </message>
    <message>
        <source>数值无效 %1 = %2</source>
        <translation>%1 is not a valid number: %2</translation>
    </message>
    <message>
        <source>TVCC须在1.2V到5.0V之间 = %1</source>
        <translation>TVCC must be between 1.2 V and 5.0 V: %1</translation>
    </message>
    <message>
        <source>未选择数据文件 #%1</source>
        <translation>No data file chosen for #%1</translation>
    </message>
    <message>
        <source>数值无效 目标地址 #%1 = %2</source>
        <translation>Invalid target address #%1: %2</translation>
    </message>
    <message>
        <source>算法文件无效 #%1 = %2</source>
        <translation>Invalid algorithm file #%1: %2</translation>
    </message>
    <message>
        <source>读取数据文件失败 #%1: %2</source>
        <translation>Cannot read the data file #%1: %2</translation>
    </message>
    <message>
        <source>文件过大 #%1: %2（最大 %3 字节）</source>
        <translation>File too large #%1: %2 (at most %3 bytes)</translation>
    </message>
    <message>
        <source>未知文件格式 #%1: %2（须为 .bin 或 .hex）</source>
        <translation>Unknown file format #%1: %2 (must be .bin or .hex)</translation>
    </message>
    <message>
        <source>注意 #%1: 数据文件起始地址 %2, 目标地址 %3</source>
        <translation>Note #%1: the data file starts at %2, the target address is %3</translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>Cannot save the file</translation>
    </message>
    <message>
        <source>生成烧录配置文件</source>
        <translation>Programming files generated</translation>
    </message>
    <message>
        <source>输出文件夹: %1</source>
        <translation>Output folder: %1</translation>
    </message>
    <message>
        <source>执行成功!</source>
        <translation>Done!</translation>
    </message>
    <message>
        <source>请将上述文件复制到KORVATO的EMMC磁盘</source>
        <translation>Copy these files to the KORVATO&apos;s EMMC disk</translation>
    </message>
    <message>
        <source>保存文件失败: %1 (%2)</source>
        <translation>Cannot save the file: %1 (%2)</translation>
    </message>
    <message>
        <source>%1 须为 %2 … %3 的整数 = %4</source>
        <translation>%1 must be a whole number from %2 to %3: %4</translation>
    </message>
    <message>
        <source>%1 须为十六进制数（如 0x1FFFF800）= %2</source>
        <translation>%1 must be a hexadecimal number (such as 0x1FFFF800): %2</translation>
    </message>
    <message>
        <source>脚本错误 %1：%2 没有把它设为文本</source>
        <translation>Script error %1: %2 does not set it to a string</translation>
    </message>
    <message>
        <source>数据文件 #%1 超出算法的Flash范围: %2（%3 字节，目标地址 %4）, 算法文件 %5 的Flash为 %6 起 %7 字节</source>
        <translation>Data file #%1 does not fit the algorithm&apos;s flash: %2 (%3 bytes at %4); the flash of algorithm file %5 is %7 bytes from %6</translation>
    </message>
    <message>
        <source>注意 #%1: 程序目录中没有算法文件 %2，未核对数据的大小和地址；KORVATO上须已有此文件</source>
        <translation>Note #%1: the algorithm file %2 is not in the program folder, so the data&apos;s size and address were not checked; the KORVATO must already hold this file</translation>
    </message>
    <message>
        <source>注意 #%1: 算法文件 %2 中没有可读的Flash描述，未核对数据的大小和地址</source>
        <translation>Note #%1: the algorithm file %2 holds no readable flash description, so the data&apos;s size and address were not checked</translation>
    </message>
    <message>
        <source>注意 #%1: 器件文件没有给出 %2 的算法文件路径，未核对数据的大小和地址</source>
        <translation>Note #%1: the device file gives no algorithm file path for %2, so the data&apos;s size and address were not checked</translation>
    </message>
</context>
<context>
    <name>ScopeExport</name>
    <message>
        <source>无法写入文件 %1：
%2</source>
        <translation>Cannot write the file %1:
%2</translation>
    </message>
    <message>
        <source>无法生成图片</source>
        <translation>Cannot make the picture</translation>
    </message>
    <message>
        <source>图片尺寸过大</source>
        <translation>Picture too large</translation>
    </message>
</context>
<context>
    <name>SerialPortText</name>
    <message>
        <source>无校验</source>
        <translation>none</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>even</translation>
    </message>
    <message>
        <source>当前串口已打开:</source>
        <translation>Serial port open: </translation>
    </message>
    <message>
        <source>当前串口已关闭:</source>
        <translation>Serial port closed: </translation>
    </message>
    <message>
        <source> 波特率: </source>
        <translation> Baud rate: </translation>
    </message>
    <message>
        <source>   奇偶校验: </source>
        <translation>   Parity: </translation>
    </message>
    <message>
        <source>无法打开串口 %1：%2</source>
        <translation>Cannot open the serial port %1: %2</translation>
    </message>
    <message>
        <source>关闭串口 %1 时出错：%2</source>
        <translation>Error while closing the serial port %1: %2</translation>
    </message>
    <message>
        <source>串口被其他程序占用，或当前用户无权访问串口。在 Linux 上，用户需要属于 dialout 组：%1，然后重新登录。</source>
        <translation>Another program holds the serial port, or this user may not open it. On Linux the user must be in the dialout group: %1, then log in again.</translation>
    </message>
    <message>
        <source>找不到该串口，请检查USB线和端口名。</source>
        <translation>No such serial port: check the USB cable and the port name.</translation>
    </message>
</context>
<context>
    <name>korvato</name>
    <message>
        <source>“%1”不是有效的整数值</source>
        <translation>“%1” is not a valid integer value</translation>
    </message>
    <message>
        <source>“%1”不是有效的浮点数值</source>
        <translation>“%1” is not a valid floating-point value</translation>
    </message>
    <message>
        <source>“%1”超出范围 %2 … %3</source>
        <translation>“%1” is outside %2 … %3</translation>
    </message>
</context>
<context>
    <name>korvato::ConnectionState</name>
    <message>
        <source>端口已关闭</source>
        <translation>port closed</translation>
    </message>
    <message>
        <source>仪器应答正常</source>
        <translation>the instrument answers</translation>
    </message>
    <message>
        <source>仪器无应答 %1 秒</source>
        <translation>no answer for %1 s</translation>
    </message>
    <message>
        <source>等待应答</source>
        <translation>waiting for an answer</translation>
    </message>
    <message>
        <source>联机状态：%1，%2</source>
        <translation>Connection: %1, %2</translation>
    </message>
    <message>
        <source>仪器在Boot中，未读取</source>
        <translation>in its boot loader, not read</translation>
    </message>
</context>
<context>
    <name>korvato::DataRows</name>
    <message>
        <source>启用</source>
        <translation>On</translation>
    </message>
    <message>
        <source>数据文件</source>
        <translation>Data file</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>算法文件</source>
        <translation>Algorithm file</translation>
    </message>
    <message>
        <source>整片擦除</source>
        <translation>Erase chip</translation>
    </message>
    <message>
        <source>启用 %1</source>
        <translation>On %1</translation>
    </message>
    <message>
        <source>数据文件 %1</source>
        <translation>Data file %1</translation>
    </message>
    <message>
        <source>选择数据文件 %1</source>
        <translation>Choose data file %1</translation>
    </message>
    <message>
        <source>地址 %1</source>
        <translation>Address %1</translation>
    </message>
    <message>
        <source>算法 %1</source>
        <translation>Algorithm %1</translation>
    </message>
    <message>
        <source>整片擦除 %1</source>
        <translation>Erase chip %1</translation>
    </message>
    <message>
        <source>打开数据文件</source>
        <translation>Open a data file</translation>
    </message>
    <message>
        <source>数据文件 (*.bin *.hex);;所有文件 (*)</source>
        <translation>Data files (*.bin *.hex);;All files (*)</translation>
    </message>
</context>
<context>
    <name>korvato::DecodePanel</name>
    <message>
        <source>解码</source>
        <translation>Decode</translation>
    </message>
    <message>
        <source>解码器及其选项，如 uart:ch=1:baud=115200；多个以 ; 分隔；threshold=V 为逻辑门限</source>
        <translation>Decoders and their options, e.g. uart:ch=1:baud=115200; several separated by &quot;;&quot;; threshold=V sets the logic threshold</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>导出解码表…</source>
        <translation>Export decoded…</translation>
    </message>
    <message>
        <source>解码结果</source>
        <translation>Decoded annotations</translation>
    </message>
    <message>
        <source>导出解码表</source>
        <translation>Export the decoded annotations</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>无法写入文件 %1：
%2</source>
        <translation>Cannot write the file %1:
%2</translation>
    </message>
</context>
<context>
    <name>korvato::DecodeTableModel</name>
    <message>
        <source>开始 (s)</source>
        <translation>Start (s)</translation>
    </message>
    <message>
        <source>结束 (s)</source>
        <translation>End (s)</translation>
    </message>
    <message>
        <source>解码器</source>
        <translation>Decoder</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>korvato::GpioPanel</name>
    <message>
        <source>GPIO控制面板</source>
        <translation>GPIO control panel</translation>
    </message>
    <message>
        <source>实时状态</source>
        <translation>Live state</translation>
    </message>
    <message>
        <source>方向设置</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>输出状态</source>
        <translation>Output state</translation>
    </message>
    <message>
        <source>控制按钮</source>
        <translation>Controls</translation>
    </message>
</context>
<context>
    <name>korvato::LuaPage</name>
    <message>
        <source>Lua文件路径：</source>
        <translation>Lua file path:</translation>
    </message>
    <message>
        <source>执行前清屏</source>
        <translation>Clear before run</translation>
    </message>
    <message>
        <source>目前Lua只能在以太网连接下运行</source>
        <translation>Lua runs over Ethernet only for now</translation>
    </message>
    <message>
        <source>注释</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Lua程序</source>
        <translation>Lua program</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>清屏</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>打印文本自动换行</source>
        <translation>Wrap printed text</translation>
    </message>
    <message>
        <source>同步时钟</source>
        <translation>Set clock</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>下载Lua程序</source>
        <translation>Download Lua</translation>
    </message>
    <message>
        <source>Lua程序 1</source>
        <translation>Lua program 1</translation>
    </message>
    <message>
        <source>Lua程序 2</source>
        <translation>Lua program 2</translation>
    </message>
    <message>
        <source>脱机烧录器配置</source>
        <translation>Offline programmer setup</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>文件打开失败</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>文件过大(&gt;32K)</source>
        <translation>File too large (&gt;32K)</translation>
    </message>
    <message>
        <source>文件过大(&gt;64K)</source>
        <translation>File too large (&gt;64K)</translation>
    </message>
    <message>
        <source>保存输出</source>
        <translation>Save output</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>无法写入文件 %1：
%2</source>
        <translation>Cannot write the file %1:
%2</translation>
    </message>
    <message>
        <source>显示时间</source>
        <translation>Time stamps</translation>
    </message>
    <message>
        <source>每行前加上收到的时间（时:分:秒.毫秒）</source>
        <translation>Put the time each line arrived (hours:minutes:seconds.milliseconds) before it</translation>
    </message>
</context>
<context>
    <name>korvato::MeasurementPanel</name>
    <message>
        <source>CH1电压</source>
        <translation>CH1 voltage</translation>
    </message>
    <message>
        <source>CH2电压</source>
        <translation>CH2 voltage</translation>
    </message>
    <message>
        <source>负载电压</source>
        <translation>Load voltage</translation>
    </message>
    <message>
        <source>负载电流</source>
        <translation>Load current</translation>
    </message>
    <message>
        <source>TVCC电压</source>
        <translation>TVCC voltage</translation>
    </message>
    <message>
        <source>TVCC电流</source>
        <translation>TVCC current</translation>
    </message>
    <message>
        <source>电阻档</source>
        <translation>Resistance</translation>
    </message>
    <message>
        <source>%1 原始值</source>
        <translation>%1 raw value</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
</context>
<context>
    <name>korvato::ModePanel</name>
    <message>
        <source>示波器</source>
        <translation>Oscilloscope</translation>
    </message>
    <message>
        <source>高侧电流</source>
        <translation>High-side current</translation>
    </message>
    <message>
        <source>低速多通道</source>
        <translation>Slow multi-channel</translation>
    </message>
    <message>
        <source>测量模式：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>电流量程：</source>
        <translation>Current range:</translation>
    </message>
</context>
<context>
    <name>korvato::OutputsPanel</name>
    <message>
        <source>方波/正弦/三角</source>
        <translation>Square/sine/triangle</translation>
    </message>
    <message>
        <source>直流电压（mV）</source>
        <translation>DC voltage (mV)</translation>
    </message>
    <message>
        <source>直流电流（uA）</source>
        <translation>DC current (uA)</translation>
    </message>
    <message>
        <source>TVCC输出电压（V）：</source>
        <translation>TVCC output (V):</translation>
    </message>
    <message>
        <source>波形类型：</source>
        <translation>Waveform:</translation>
    </message>
    <message>
        <source>幅度Vpp(mV)：</source>
        <translation>Amplitude Vpp (mV):</translation>
    </message>
    <message>
        <source>直流偏移(mV)：</source>
        <translation>DC offset (mV):</translation>
    </message>
    <message>
        <source>频率(Hz)：</source>
        <translation>Frequency (Hz):</translation>
    </message>
    <message>
        <source>占空比：</source>
        <translation>Duty cycle:</translation>
    </message>
    <message>
        <source>波形个数：</source>
        <translation>Periods:</translation>
    </message>
    <message>
        <source>开始输出</source>
        <translation>Start output</translation>
    </message>
    <message>
        <source>停止输出</source>
        <translation>Stop output</translation>
    </message>
    <message>
        <source>输出关闭</source>
        <translation>Output off</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>0-无波形</source>
        <translation>0-None</translation>
    </message>
    <message>
        <source>1-正弦波</source>
        <translation>1-Sine</translation>
    </message>
    <message>
        <source>2-方波</source>
        <translation>2-Square</translation>
    </message>
    <message>
        <source>3-三角波</source>
        <translation>3-Triangle</translation>
    </message>
    <message>
        <source>无限（循环输出）</source>
        <translation>Endless (loop)</translation>
    </message>
    <message>
        <source>“%1”不是有效的波形类型</source>
        <translation>“%1” is not a valid waveform type</translation>
    </message>
    <message>
        <source>输出已打开</source>
        <translation>Output on</translation>
    </message>
    <message>
        <source>输出已关闭</source>
        <translation>Output off</translation>
    </message>
    <message>
        <source>TVCC %1 V 高于 %2 V，可能损坏目标板。仍然输出？</source>
        <translation>TVCC %1 V is above %2 V and may damage the target board. Output it anyway?</translation>
    </message>
</context>
<context>
    <name>korvato::ProgTransferPanel</name>
    <message>
        <source>传送到KORVATO</source>
        <translation>Send to KORVATO</translation>
    </message>
    <message>
        <source>终止传输</source>
        <translation>Stop transfer</translation>
    </message>
    <message>
        <source>显示传输日志</source>
        <translation>Show transfer log</translation>
    </message>
    <message>
        <source>传输进度</source>
        <translation>Transfer progress</translation>
    </message>
    <message>
        <source>读回数据</source>
        <translation>Read back</translation>
    </message>
    <message>
        <source>起始地址：</source>
        <translation>Start address:</translation>
    </message>
    <message>
        <source>偏移：</source>
        <translation>Offset:</translation>
    </message>
    <message>
        <source>大小(KB)：</source>
        <translation>Size (KB):</translation>
    </message>
    <message>
        <source>读数据到文件</source>
        <translation>Read to file</translation>
    </message>
    <message>
        <source>输出文件夹须在程序目录内：
%1</source>
        <translation>The output folder must be inside the program folder:
%1</translation>
    </message>
    <message>
        <source>输出文件夹不存在：
%1</source>
        <translation>The output folder does not exist:
%1</translation>
    </message>
    <message>
        <source>输出文件夹不能是程序目录本身（其中有设置和读回文件）：
%1
请填写其下的文件夹，例如 Programmer/User</source>
        <translation>The output folder cannot be the program folder itself (it holds the settings and read-back files):
%1
Enter a folder inside it, such as Programmer/User</translation>
    </message>
    <message>
        <source>输出文件夹中没有任务 %1，请先“生成配置文件”：
%2</source>
        <translation>The output folder holds no job %1; press “Generate files” first:
%2</translation>
    </message>
    <message>
        <source>%1 与生成时不同或已不存在，请重新“生成配置文件”：
%2</source>
        <translation>%1 differs from what was generated or is gone; press “Generate files” again:
%2</translation>
    </message>
    <message>
        <source>不属于此任务，不传送：%1</source>
        <translation>Not part of this job, not sent: %1</translation>
    </message>
    <message>
        <source>任务加载 %1：不在传送之列，KORVATO上须已有此文件</source>
        <translation>The job loads %1: it is not sent, so the KORVATO must hold it already</translation>
    </message>
    <message>
        <source>读回范围超出0xFFFFFFFF：起始地址加偏移加大小</source>
        <translation>The read-back range goes past 0xFFFFFFFF: start address plus offset plus size</translation>
    </message>
</context>
<context>
    <name>korvato::ScopeControls</name>
    <message>
        <source>自动刷新波形</source>
        <translation>Auto refresh</translation>
    </message>
    <message>
        <source>启动采集</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止采集</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>模拟量校准</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>自动触发</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>普通触发</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>单次触发</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>下降沿</source>
        <translation>Falling</translation>
    </message>
    <message>
        <source>上升沿</source>
        <translation>Rising</translation>
    </message>
    <message>
        <source>采样频率(Hz）：</source>
        <translation>Sample rate (Hz):</translation>
    </message>
    <message>
        <source>采样深度：</source>
        <translation>Depth:</translation>
    </message>
    <message>
        <source>触发通道：</source>
        <translation>Trigger channel:</translation>
    </message>
    <message>
        <source>触发模式：</source>
        <translation>Trigger mode:</translation>
    </message>
    <message>
        <source>触发边沿：</source>
        <translation>Trigger edge:</translation>
    </message>
    <message>
        <source>触发电压：</source>
        <translation>Trigger level:</translation>
    </message>
    <message>
        <source>触发位置：</source>
        <translation>Trigger position:</translation>
    </message>
    <message>
        <source>CH1量程</source>
        <translation>CH1 range</translation>
    </message>
    <message>
        <source>CH2量程</source>
        <translation>CH2 range</translation>
    </message>
    <message>
        <source>高度+</source>
        <translation>Height+</translation>
    </message>
    <message>
        <source>高度-</source>
        <translation>Height-</translation>
    </message>
    <message>
        <source>原始大小</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>高度自适应</source>
        <translation>Auto fit</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>差    值</source>
        <translation>Delta</translation>
    </message>
    <message>
        <source>当前值</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>T1-T2</source>
        <translation>T1-T2</translation>
    </message>
    <message>
        <source>点击后光标跟随鼠标</source>
        <translation>Click, then the cursor follows the mouse</translation>
    </message>
    <message>
        <source>时间差：</source>
        <translation>Δt:</translation>
    </message>
    <message>
        <source>频率：</source>
        <translation>Freq:</translation>
    </message>
</context>
<context>
    <name>korvato::ScopeKeys</name>
    <message>
        <source>示波器按键</source>
        <translation>Oscilloscope keys</translation>
    </message>
    <message>
        <source>空格	运行/停止</source>
        <translation>Space	Run/stop</translation>
    </message>
    <message>
        <source>S	单次采集</source>
        <translation>S	Single capture</translation>
    </message>
    <message>
        <source>←/→	时基</source>
        <translation>←/→	Time base</translation>
    </message>
    <message>
        <source>↑/↓	所选通道的量程</source>
        <translation>↑/↓	Range of the chosen channel</translation>
    </message>
    <message>
        <source>1/2	选择通道</source>
        <translation>1/2	Choose the channel</translation>
    </message>
</context>
<context>
    <name>korvato::ScopePanel</name>
    <message>
        <source>CH1偏移</source>
        <translation>CH1 offset</translation>
    </message>
    <message>
        <source>CH2偏移</source>
        <translation>CH2 offset</translation>
    </message>
    <message>
        <source>导出波形CSV</source>
        <translation>Export waveform CSV</translation>
    </message>
    <message>
        <source>CSV文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>导出波形图片PNG</source>
        <translation>Export waveform PNG</translation>
    </message>
    <message>
        <source>文件：%1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>无法打开文件 %1：
%2</source>
        <translation>Cannot open the file %1:
%2</translation>
    </message>
    <message>
        <source>没有可导出的波形</source>
        <translation>No waveform to export</translation>
    </message>
    <message>
        <source>打开波形</source>
        <translation>Open waveform</translation>
    </message>
    <message>
        <source>波形文件 (*.sr *.csv);;所有文件 (*)</source>
        <translation>Waveform files (*.sr *.csv);;All files (*)</translation>
    </message>
    <message>
        <source>没有可保存的波形</source>
        <translation>No waveform to save</translation>
    </message>
    <message>
        <source>保存波形</source>
        <translation>Save waveform</translation>
    </message>
    <message>
        <source>sigrok会话 (*.sr)</source>
        <translation>sigrok session (*.sr)</translation>
    </message>
    <message>
        <source>导出波形</source>
        <translation>Export waveform</translation>
    </message>
    <message>
        <source>不支持的文件类型：%1（可选 .sr、.csv、.png、.svg）</source>
        <translation>Not a file type this can write: %1 (.sr, .csv, .png or .svg)</translation>
    </message>
    <message>
        <source>sigrok会话 (*.sr);;CSV文件 (*.csv);;PNG图片 (*.png);;SVG图片 (*.svg)</source>
        <translation>sigrok session (*.sr);;CSV files (*.csv);;PNG images (*.png);;SVG images (*.svg)</translation>
    </message>
    <message>
        <source>屏幕大小 (%1×%2)</source>
        <translation>Size on screen (%1×%2)</translation>
    </message>
    <message>
        <source>图片尺寸：</source>
        <translation>Picture size:</translation>
    </message>
</context>
<context>
    <name>korvato::ScopeToolBar</name>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>单次</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>采集状态</source>
        <translation>Capture state</translation>
    </message>
    <message>
        <source>时间自适应</source>
        <translation>Fit time</translation>
    </message>
    <message>
        <source>清除光标</source>
        <translation>Clear cursors</translation>
    </message>
    <message>
        <source>高度按钮和上下键作用的通道</source>
        <translation>The channel the height buttons and the ↑/↓ keys act on</translation>
    </message>
    <message>
        <source>数学：</source>
        <translation>Math:</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>保存参考</source>
        <translation>Save reference</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>等待触发</source>
        <translation>Waiting for trigger</translation>
    </message>
    <message>
        <source>运行中</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>清除参考</source>
        <translation>Clear reference</translation>
    </message>
</context>
<context>
    <name>korvato::ScopeViews</name>
    <message>
        <source>频率</source>
        <translation>Freq.</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>占空比</source>
        <translation>Duty</translation>
    </message>
    <message>
        <source>峰峰值</source>
        <translation>Vpp</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>有效值</source>
        <translation>RMS</translation>
    </message>
    <message>
        <source>上升时间</source>
        <translation>Rise</translation>
    </message>
    <message>
        <source>下降时间</source>
        <translation>Fall</translation>
    </message>
    <message>
        <source>自动测量</source>
        <translation>Automatic measurements</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>频谱</source>
        <translation>Spectrum</translation>
    </message>
</context>
<context>
    <name>korvato::SerialPortDialog</name>
    <message>
        <source>设置串口</source>
        <translation>Serial port settings</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>None</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>串口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>奇偶校验：</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请选择或输入串口</source>
        <translation>Choose or type a serial port</translation>
    </message>
    <message>
        <source>波特率格式错误</source>
        <translation>The baud rate is not a number</translation>
    </message>
</context>
<context>
    <name>korvato::SettingsPage</name>
    <message>
        <source>已扫描到: %1</source>
        <translation>Found: %1</translation>
    </message>
    <message>
        <source>通信接口设置</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>0-以太网</source>
        <translation>0-Ethernet</translation>
    </message>
    <message>
        <source>1-WiFi</source>
        <translation>1-WiFi</translation>
    </message>
    <message>
        <source>2-USB</source>
        <translation>2-USB</translation>
    </message>
    <message>
        <source>通信接口：</source>
        <translation>Interface:</translation>
    </message>
    <message>
        <source>KORVATO IP地址：</source>
        <translation>KORVATO IP address:</translation>
    </message>
    <message>
        <source>以太网和WiFi搜索</source>
        <translation>Ethernet and WiFi search</translation>
    </message>
    <message>
        <source>扫描结果</source>
        <translation>Search results</translation>
    </message>
    <message>
        <source>UDP扫描端口：</source>
        <translation>UDP search port:</translation>
    </message>
    <message>
        <source>设置串口</source>
        <translation>Port setup</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>批量自动升级</source>
        <translation>Batch upgrade</translation>
    </message>
    <message>
        <source>清屏</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>无法打开串口%1：没有访问权限。在 Linux 上用户须属于 dialout 组，请执行 %2 后重新登录。</source>
        <translation>Cannot open the serial port %1: permission denied. On Linux the user must be in the dialout group: run %2, then log in again.</translation>
    </message>
    <message>
        <source>同步时钟</source>
        <translation>Set clock</translation>
    </message>
    <message>
        <source>写寄存器成功</source>
        <translation>Register written</translation>
    </message>
    <message>
        <source>本机IP地址格式错误</source>
        <translation>The IP address is not valid</translation>
    </message>
    <message>
        <source>子网掩码格式错误</source>
        <translation>The subnet mask is not valid</translation>
    </message>
    <message>
        <source>网关地址格式错误</source>
        <translation>The gateway address is not valid</translation>
    </message>
    <message>
        <source>本机端口号格式错误</source>
        <translation>The port is not valid</translation>
    </message>
    <message>
        <source>管理系统IP地址格式错误</source>
        <translation>The server IP address is not valid</translation>
    </message>
    <message>
        <source>管理系统端口号格式错误</source>
        <translation>The server port is not valid</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>CPU ID：</source>
        <translation>CPU ID:</translation>
    </message>
    <message>
        <source>MAC地址：</source>
        <translation>MAC address:</translation>
    </message>
    <message>
        <source>硬件版本：</source>
        <translation>Hardware version:</translation>
    </message>
    <message>
        <source>软件版本：</source>
        <translation>Software version:</translation>
    </message>
    <message>
        <source>本机IP地址：</source>
        <translation>IP address:</translation>
    </message>
    <message>
        <source>子网掩码：</source>
        <translation>Subnet mask:</translation>
    </message>
    <message>
        <source>网关地址：</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>本机端口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>管理系统IP：</source>
        <translation>Server IP:</translation>
    </message>
    <message>
        <source>管理系统端口：</source>
        <translation>Server port:</translation>
    </message>
    <message>
        <source>搜索设备</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>修改IP参数</source>
        <translation>Change IP settings</translation>
    </message>
    <message>
        <source>已关闭自动刷新波形，开始扫描</source>
        <translation>Automatic waveform refresh switched off; searching</translation>
    </message>
    <message>
        <source>通信接口选择以太网或WiFi再开始扫描</source>
        <translation>Choose Ethernet or WiFi as the interface before searching</translation>
    </message>
    <message>
        <source>开始自动搜索KORVATO...</source>
        <translation>Searching for KORVATO...</translation>
    </message>
    <message>
        <source>请选择一个终端</source>
        <translation>Please choose an instrument</translation>
    </message>
    <message>
        <source>1.打开文件</source>
        <translation>1.Open file</translation>
    </message>
    <message>
        <source>2.进入Boot</source>
        <translation>2.Enter boot</translation>
    </message>
    <message>
        <source>3.开始下载</source>
        <translation>3.Download</translation>
    </message>
    <message>
        <source>终止升级</source>
        <translation>Stop upgrade</translation>
    </message>
    <message>
        <source>复位CPU</source>
        <translation>Reset CPU</translation>
    </message>
    <message>
        <source>文件打开失败</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>文件过大：%1（最大 %2 字节）</source>
        <translation>File too large: %1 (at most %2 bytes)</translation>
    </message>
    <message>
        <source>升级固件，需要选择USB通信接口</source>
        <translation>A firmware upgrade needs the USB interface</translation>
    </message>
    <message>
        <source>请打开串口</source>
        <translation>Please open the serial port</translation>
    </message>
    <message>
        <source>请打开文件！</source>
        <translation>Please open a file!</translation>
    </message>
    <message>
        <source>%1 是文本文件，不是固件映像：请选择二进制、Intel HEX 或 S-record 文件</source>
        <translation>%1 is a text file, not a firmware image: choose a binary, Intel HEX or S-record file</translation>
    </message>
    <message>
        <source>固件文件 %1 有误：%2</source>
        <translation>The firmware file %1 is broken: %2</translation>
    </message>
    <message>
        <source>%1 文件已转换为二进制映像：%2 字节，起始地址 0x%3</source>
        <translation>%1 file converted to a binary image: %2 bytes from 0x%3</translation>
    </message>
    <message>
        <source>固件文件 %1，%2 字节，CRC32 0x%3</source>
        <translation>Firmware file %1, %2 bytes, CRC32 0x%3</translation>
    </message>
    <message>
        <source>仪器仍在Boot中：再按“3.开始下载”重新升级，或按“复位CPU”（或重新上电）回到正常运行</source>
        <translation>The instrument stays in its boot loader: press “3.Download” to upgrade again, or “Reset CPU” (or power it off and on) to run normally</translation>
    </message>
    <message>
        <source>将 %1 的网络参数改为 IP %2、掩码 %3、网关 %4？
写入后重新搜索，在新地址上显示它。</source>
        <translation>Change the network parameters of %1 to IP %2, mask %3, gateway %4?
After the write a new search shows it at its new address.</translation>
    </message>
    <message>
        <source>按新的网络参数重新搜索</source>
        <translation>Searching again with the new network parameters</translation>
    </message>
    <message>
        <source>仪器已复位，恢复读取仪器</source>
        <translation>The instrument was reset; reading it again</translation>
    </message>
    <message>
        <source>仪器在Boot中：已关闭自动刷新波形，按“复位CPU”前不再读取仪器</source>
        <translation>The instrument is in its boot loader: automatic waveform reading is off, and the instrument is not read until “Reset CPU”</translation>
    </message>
    <message>
        <source>仪器在Boot中：按“复位CPU”前不再读取仪器</source>
        <translation>The instrument is in its boot loader: it is not read until “Reset CPU”</translation>
    </message>
</context>
<context>
    <name>korvato::TForm1</name>
    <message>
        <source>KORVATO多功能开发工具</source>
        <translation>KORVATO Multi-function Development Tool</translation>
    </message>
    <message>
        <source>示波器</source>
        <translation>Oscilloscope</translation>
    </message>
    <message>
        <source>逻辑分析仪</source>
        <translation>Logic analyzer</translation>
    </message>
    <message>
        <source>Lua小程序</source>
        <translation>Lua scripts</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>操作说明</source>
        <translation>User guide</translation>
    </message>
    <message>
        <source>开源网址</source>
        <translation>Source code</translation>
    </message>
    <message>
        <source>联机状态：</source>
        <translation>Connection:</translation>
    </message>
    <message>
        <source>最近 %2 个应答中丢失 %1 个</source>
        <translation>%1 of the last %2 replies lost</translation>
    </message>
    <message>
        <source>版本：V%1 ,  %2</source>
        <translation>Version: V%1 ,  %2</translation>
    </message>
    <message>
        <source>无法打开浏览器，请复制网址：
%1</source>
        <translation>Cannot open a browser; please copy the address:
%1</translation>
    </message>
    <message>
        <source>语言设置将在下次启动时生效。</source>
        <translation>The language changes at the next start.</translation>
    </message>
    <message>
        <source>工具按钮 %1</source>
        <translation>Tool button %1</translation>
    </message>
    <message>
        <source>导出波形…</source>
        <translation>Export waveform…</translation>
    </message>
    <message>
        <source>设置未能保存：
%1</source>
        <translation>The settings were not saved:
%1</translation>
    </message>
    <message>
        <source>以太网 %1</source>
        <translation>Ethernet %1</translation>
    </message>
</context>
<context>
    <name>korvato::TFormCalib</name>
    <message>
        <source>写入成功. 06H指令, 寄存器0x%1 = 0x%2</source>
        <translation>Written. Function 06H, register 0x%1 = 0x%2</translation>
    </message>
    <message>
        <source>写入成功. 10H指令, 寄存器0x%1</source>
        <translation>Written. Function 10H, register 0x%1</translation>
    </message>
    <message>
        <source>模拟量校准</source>
        <translation>Analog calibration</translation>
    </message>
    <message>
        <source>仪器无应答</source>
        <translation>No answer from the instrument</translation>
    </message>
    <message>
        <source>被其他命令替换, 未发送</source>
        <translation>Replaced by another command, not sent</translation>
    </message>
    <message>
        <source>已取消, 未发送</source>
        <translation>Cancelled, not sent</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <source>复制X1档位的校准参数到其他档位</source>
        <translation>Copy the X1 range calibration to the other ranges</translation>
    </message>
    <message>
        <source>读校准参数成功</source>
        <translation>Calibration read</translation>
    </message>
    <message>
        <source>                x1(adc)      y1(模拟量)   x2(adc)      y2(模拟量)</source>
        <translation>                x1(adc)      y1(analog)   x2(adc)      y2(analog)</translation>
    </message>
    <message>
        <source>写入失败. 寄存器0x%1, %2</source>
        <translation>Write failed. Register 0x%1, %2</translation>
    </message>
    <message>
        <source>读校准参数失败, 回复不是完整的校准参数块</source>
        <translation>Reading the calibration failed: the reply is not a whole calibration block</translation>
    </message>
    <message>
        <source>读校准参数失败, %1</source>
        <translation>Reading the calibration failed, %1</translation>
    </message>
    <message>
        <source>校准点1</source>
        <translation>Point 1</translation>
    </message>
    <message>
        <source>校准点2</source>
        <translation>Point 2</translation>
    </message>
    <message>
        <source>校准点3</source>
        <translation>Point 3</translation>
    </message>
    <message>
        <source>校准点4</source>
        <translation>Point 4</translation>
    </message>
    <message>
        <source>第1点</source>
        <translation>Point 1</translation>
    </message>
    <message>
        <source>第2点</source>
        <translation>Point 2</translation>
    </message>
    <message>
        <source>第3点</source>
        <translation>Point 3</translation>
    </message>
    <message>
        <source>第4点</source>
        <translation>Point 4</translation>
    </message>
    <message>
        <source>CH1电压(V)</source>
        <translation>CH1 voltage (V)</translation>
    </message>
    <message>
        <source>CH2电压(V)</source>
        <translation>CH2 voltage (V)</translation>
    </message>
    <message>
        <source>负载电压(V)</source>
        <translation>Load voltage (V)</translation>
    </message>
    <message>
        <source>负载电流1(120mA档)</source>
        <translation>Load current 1 (120mA)</translation>
    </message>
    <message>
        <source>负载电流2(1200mA档)</source>
        <translation>Load current 2 (1200mA)</translation>
    </message>
    <message>
        <source>TVCC电流(mA)</source>
        <translation>TVCC current (mA)</translation>
    </message>
    <message>
        <source>TVCC电压(V)</source>
        <translation>TVCC voltage (V)</translation>
    </message>
    <message>
        <source>NTC标定电阻(KΩ)</source>
        <translation>NTC reference (KΩ)</translation>
    </message>
    <message>
        <source>CH1电压校准点1: x1=%1, y1=%2</source>
        <translation>CH1 voltage point 1: x1=%1, y1=%2</translation>
    </message>
    <message>
        <source>CH1电压校准点2: x2=%1, y2=%2</source>
        <translation>CH1 voltage point 2: x2=%1, y2=%2</translation>
    </message>
    <message>
        <source>CH2电压校准点1: x1=%1, y1=%2</source>
        <translation>CH2 voltage point 1: x1=%1, y1=%2</translation>
    </message>
    <message>
        <source>CH2电压校准点2: x2=%1, y2=%2</source>
        <translation>CH2 voltage point 2: x2=%1, y2=%2</translation>
    </message>
    <message>
        <source>负载电压校准点1: x1=%1, y1=%2</source>
        <translation>Load voltage point 1: x1=%1, y1=%2</translation>
    </message>
    <message>
        <source>负载电压校准点2: x2=%1, y2=%2</source>
        <translation>Load voltage point 2: x2=%1, y2=%2</translation>
    </message>
    <message>
        <source>负载电流1校准点1: x1=%1, y1=%2</source>
        <translation>Load current 1 point 1: x1=%1, y1=%2</translation>
    </message>
    <message>
        <source>负载电流1校准点2: x2=%1, y2=%2</source>
        <translation>Load current 1 point 2: x2=%1, y2=%2</translation>
    </message>
    <message>
        <source>负载电流1校准点3: x3=%1, y3=%2</source>
        <translation>Load current 1 point 3: x3=%1, y3=%2</translation>
    </message>
    <message>
        <source>负载电流1校准点4: x4=%1, y4=%2</source>
        <translation>Load current 1 point 4: x4=%1, y4=%2</translation>
    </message>
    <message>
        <source>负载电流2校准点1: x1=%1, y1=%2</source>
        <translation>Load current 2 point 1: x1=%1, y1=%2</translation>
    </message>
    <message>
        <source>负载电流2校准点2: x2=%1, y2=%2</source>
        <translation>Load current 2 point 2: x2=%1, y2=%2</translation>
    </message>
    <message>
        <source>负载电流2校准点3: x3=%1, y3=%2</source>
        <translation>Load current 2 point 3: x3=%1, y3=%2</translation>
    </message>
    <message>
        <source>负载电流2校准点4: x4=%1, y4=%2</source>
        <translation>Load current 2 point 4: x4=%1, y4=%2</translation>
    </message>
    <message>
        <source>TVCC电流校准点1: x1=%1, y1=%2</source>
        <translation>TVCC current point 1: x1=%1, y1=%2</translation>
    </message>
    <message>
        <source>TVCC电流校准点2: x2=%1, y2=%2</source>
        <translation>TVCC current point 2: x2=%1, y2=%2</translation>
    </message>
    <message>
        <source>TVCC电流校准点3: x3=%1, y3=%2</source>
        <translation>TVCC current point 3: x3=%1, y3=%2</translation>
    </message>
    <message>
        <source>TVCC电流校准点4: x4=%1, y4=%2</source>
        <translation>TVCC current point 4: x4=%1, y4=%2</translation>
    </message>
    <message>
        <source>TVCC电压校准点1: x1=%1, y1=%2</source>
        <translation>TVCC voltage point 1: x1=%1, y1=%2</translation>
    </message>
    <message>
        <source>TVCC电压校准点2: x2=%1, y2=%2</source>
        <translation>TVCC voltage point 2: x2=%1, y2=%2</translation>
    </message>
    <message>
        <source>NTC电阻准点1: x1=%1, y1=%2</source>
        <translation>NTC resistance point 1: x1=%1, y1=%2</translation>
    </message>
    <message>
        <source>NTC电阻准点2: x2=%1, y2=%2</source>
        <translation>NTC resistance point 2: x2=%1, y2=%2</translation>
    </message>
    <message>
        <source>NTC电阻准点3: x3=%1, y3=%2</source>
        <translation>NTC resistance point 3: x3=%1, y3=%2</translation>
    </message>
    <message>
        <source>NTC电阻准点4: x4=%1, y4=%2</source>
        <translation>NTC resistance point 4: x4=%1, y4=%2</translation>
    </message>
    <message>
        <source>校准TVCC设置（0-127）电压</source>
        <translation>TVCC setting (0-127) voltage</translation>
    </message>
    <message>
        <source>实测电压(V)</source>
        <translation>Measured (V)</translation>
    </message>
    <message>
        <source>设置TVCC</source>
        <translation>Set TVCC</translation>
    </message>
    <message>
        <source>校准DAC(0-4095)输出电压</source>
        <translation>DAC (0-4095) output voltage</translation>
    </message>
    <message>
        <source>实测电压（mV)</source>
        <translation>Measured (mV)</translation>
    </message>
    <message>
        <source>设置DAC</source>
        <translation>Set DAC</translation>
    </message>
    <message>
        <source>校准DAC（0-4095）输出电流</source>
        <translation>DAC (0-4095) output current</translation>
    </message>
    <message>
        <source>实测电流 (uA)</source>
        <translation>Measured (uA)</translation>
    </message>
    <message>
        <source>输入模拟量</source>
        <translation>Analog inputs</translation>
    </message>
    <message>
        <source>输出模拟量</source>
        <translation>Analog outputs</translation>
    </message>
    <message>
        <source>清空校准参数</source>
        <translation>Clear calibration</translation>
    </message>
    <message>
        <source>清屏</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>读校准参数</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>填充到编辑框</source>
        <translation>Fill boxes</translation>
    </message>
    <message>
        <source>打开校准</source>
        <translation>Calibration on</translation>
    </message>
    <message>
        <source>关闭校准</source>
        <translation>Calibration off</translation>
    </message>
    <message>
        <source>校准日志</source>
        <translation>Calibration log</translation>
    </message>
    <message>
        <source>复制到其他量程</source>
        <translation>Copy to other ranges</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>按照理论计算值填充校准参数</source>
        <translation>Fill the calibration with the theoretical values</translation>
    </message>
    <message>
        <source>初始化校准参数</source>
        <translation>Initialise the calibration</translation>
    </message>
    <message>
        <source>初始化话后需要重新进行模拟量校准，否则误差很大</source>
        <translation>After initialising, calibrate again, or the errors are large</translation>
    </message>
    <message>
        <source>初始化</source>
        <translation>Initialise</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1：“%2”不是有效的数值</source>
        <translation>%1: “%2” is not a valid number</translation>
    </message>
    <message>
        <source>%1：“%2”不是有效的整数值</source>
        <translation>%1: “%2” is not a valid integer value</translation>
    </message>
    <message>
        <source>%1：“%2”超出范围 -32768 … 32767</source>
        <translation>%1: “%2” is outside -32768 … 32767</translation>
    </message>
    <message>
        <source>初始化将用理论计算值覆盖仪器中的全部校准参数，之后需要重新进行模拟量校准。
确定要初始化吗？</source>
        <translation>Initialising replaces all the calibration in the instrument with theoretical values; you must calibrate again afterwards.
Initialise now?</translation>
    </message>
    <message>
        <source>%1：“%2”超出范围 -32768 … 65535</source>
        <translation>%1: “%2” is outside -32768 … 65535</translation>
    </message>
</context>
<context>
    <name>korvato::TFormProg</name>
    <message>
        <source>烧录器配置</source>
        <translation>Programmer setup</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>数据文件</source>
        <translation>Data file</translation>
    </message>
    <message>
        <source>芯片</source>
        <translation>Chip</translation>
    </message>
    <message>
        <source>厂商：</source>
        <translation>Maker:</translation>
    </message>
    <message>
        <source>单击重新读取器件库</source>
        <translation>Click to read the device database again</translation>
    </message>
    <message>
        <source>系列：</source>
        <translation>Series:</translation>
    </message>
    <message>
        <source>型号：</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>Lua文件：</source>
        <translation>Lua file:</translation>
    </message>
    <message>
        <source>接口类型：</source>
        <translation>Interface:</translation>
    </message>
    <message>
        <source>说明：</source>
        <translation>Notes:</translation>
    </message>
    <message>
        <source>烧录参数</source>
        <translation>Programming</translation>
    </message>
    <message>
        <source>程序说明：</source>
        <translation>Program notes:</translation>
    </message>
    <message>
        <source>TVCC电压(V)：</source>
        <translation>TVCC (V):</translation>
    </message>
    <message>
        <source>1.2 … 5.0 V</source>
        <translation>1.2 … 5.0 V</translation>
    </message>
    <message>
        <source>校验模式：</source>
        <translation>Verify:</translation>
    </message>
    <message>
        <source>0:自动(FLM提供校验函数或读回)</source>
        <translation>0:Auto (the FLM verifies, else read back)</translation>
    </message>
    <message>
        <source>1:读回</source>
        <translation>1:Read back</translation>
    </message>
    <message>
        <source>2:软件CRC32</source>
        <translation>2:Software CRC32</translation>
    </message>
    <message>
        <source>3:STM32硬件CRC32</source>
        <translation>3:STM32 hardware CRC32</translation>
    </message>
    <message>
        <source>自动解除读保护和写保护</source>
        <translation>Remove read and write protection</translation>
    </message>
    <message>
        <source>编程结束后硬件复位</source>
        <translation>Hardware reset when done</translation>
    </message>
    <message>
        <source>Option Bytes：</source>
        <translation>Option bytes:</translation>
    </message>
    <message>
        <source>OB地址：</source>
        <translation>OB address:</translation>
    </message>
    <message>
        <source>不加密值：</source>
        <translation>Open value:</translation>
    </message>
    <message>
        <source>加密值：</source>
        <translation>Protected value:</translation>
    </message>
    <message>
        <source>0:编程完毕后不写</source>
        <translation>0:Not written</translation>
    </message>
    <message>
        <source>1:写入不加密值</source>
        <translation>1:Write the open value</translation>
    </message>
    <message>
        <source>2:写入加密值</source>
        <translation>2:Write the protected value</translation>
    </message>
    <message>
        <source>复位模式：</source>
        <translation>Reset mode:</translation>
    </message>
    <message>
        <source>0:自动模式</source>
        <translation>0:Auto</translation>
    </message>
    <message>
        <source>1:软件模式</source>
        <translation>1:Software</translation>
    </message>
    <message>
        <source>2:硬件UnderReset</source>
        <translation>2:Hardware UnderReset</translation>
    </message>
    <message>
        <source>SWD时钟延迟(单路)：</source>
        <translation>SWD delay (single):</translation>
    </message>
    <message>
        <source>SWD时钟延迟(1拖4)：</source>
        <translation>SWD delay (1 to 4):</translation>
    </message>
    <message>
        <source>复位后延迟(ms)：</source>
        <translation>Delay after reset (ms):</translation>
    </message>
    <message>
        <source>解除读保护后断电</source>
        <translation>Power off after unprotecting</translation>
    </message>
    <message>
        <source>写完OB延迟(ms)：</source>
        <translation>Delay after OB (ms):</translation>
    </message>
    <message>
        <source>断电时间(ms)：</source>
        <translation>Power-off time (ms):</translation>
    </message>
    <message>
        <source>上电后等待(ms)：</source>
        <translation>Wait after power-on (ms):</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>输出文件夹：</source>
        <translation>Output folder:</translation>
    </message>
    <message>
        <source>文件名：</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>程序目录下的文件夹</source>
        <translation>A folder inside the program folder</translation>
    </message>
    <message>
        <source>选择输出文件夹</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <source>生成配置文件</source>
        <translation>Generate files</translation>
    </message>
    <message>
        <source>  文件打开失败</source>
        <translation>  Cannot open the file</translation>
    </message>
    <message>
        <source>已重新读取 %1：%2 行</source>
        <translation>Read %1 again: %2 rows</translation>
    </message>
</context>
</TS>
