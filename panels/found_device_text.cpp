#include "found_device_text.h"

#include <QCoreApplication>

#include "link/instrument_state.h"

namespace korvato {

QString FoundDeviceLine(const FoundDevice& e, const QTime& at) {
  return QString::asprintf(
      "%02d:%02d:%02d, MAC = %02X-%02X-%02X-%02X-%02X-%02X,IP = %d.%d.%d.%d,HardVer = %04X,SoftVer = %04X", at.hour(),
      at.minute(), at.second(), e.mac[0], e.mac[1], e.mac[2], e.mac[3], e.mac[4], e.mac[5], e.ip[0], e.ip[1], e.ip[2],
      e.ip[3], e.hardVer, e.softVer);
}

QString FoundCountText(int count) {
  return QCoreApplication::translate("korvato::SettingsPage", "已扫描到: %1").arg(count);
}

}  // namespace korvato
