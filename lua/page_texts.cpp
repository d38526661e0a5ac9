/*
 * Formats the page's messages through tr at the time of each call, so a text follows the
 * translator installed at that moment and one already shown does not change. The functions keep no
 * state.
 */
#include "lua/page_texts.h"

namespace korvato {

QString LuaPageText::ListenerCaption(quint16 port) { return tr("打开 UDP 监听端口%1").arg(port); }

QString LuaPageText::ListenerOpened(quint16 port) { return tr("UDP %1监听端口已打开").arg(port); }

QString LuaPageText::ListenerClosed(quint16 port) { return tr("UDP %1监听端口已关闭").arg(port); }

QStringList LuaPageText::ListenerFailed(quint16 port, const QString& reason, bool needsPrivilege,
                                        const QString& command) {
  // The reason goes in last, so a percent sign inside it is not taken for a marker. The result has
  // one line, or two when a privilege is needed.
  QStringList lines{tr("UDP %1监听端口打开失败：%2").arg(port).arg(reason)};
  if (needsPrivilege) lines << tr("1024以下的端口需要权限，执行一次此命令后再打开：%1").arg(command);
  return lines;
}

QString LuaPageText::StrangersDropped(quint64 count, const QString& lastSender) {
  return tr("只显示所选KORVATO发来的打印；已丢弃其他地址的数据报%1个，最后一个来自%2").arg(count).arg(lastSender);
}

QString LuaPageText::DatagramsLost(quint64 count) { return tr("… 丢失%1个数据报").arg(count); }

QString LuaPageText::BytesLost(qsizetype bytes, qsizetype buffer) {
  return tr("… 丢失%1字节（一次打印超过接收缓冲区的%2字节）").arg(bytes).arg(buffer);
}

QString LuaPageText::LinesTrimmed(int lines, int cap) {
  // Must stay a single line: LuaOutputView::Trim adds the line break itself and counts this text
  // as one line of the box.
  return tr("… 较早的%1行已删除（输出框最多保留%2行）").arg(lines).arg(cap);
}

QString LuaPageText::CommandTooLong(qsizetype bytes, qsizetype limit) {
  return tr("Lua命令过长（%1字节，最多%2字节），未发送").arg(bytes).arg(limit);
}

QString LuaPageText::CommandUnanswered() { return tr("Lua命令无应答"); }

QString LuaPageText::CommandNotSent() { return tr("Lua命令未发送"); }

QString LuaPageText::ImageNotSent() { return tr("Lua程序未发送：已被后来的请求取代"); }

}  // namespace korvato
